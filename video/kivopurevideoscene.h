#pragma once
// The graphics scene a meeting window shows while nothing is shared: the video-only page laid
// over its host view's viewport, filling it, and, on request, the camera menu above the page.
// Both are widgets of the viewport, not items: the seats paint straight into the window, each
// only where its frame changed. Without a host view they are kept hidden.

#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "video/kivoroomscene.h"
#include "settings/video/kivovideosourcemodel.h"

#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QSharedPointer>

class KivoPureVideoPage;
class KivoRoomStreamEconomizeTableModel;
class QAction;
class QWidget;

class KivoPureVideoScene : public KivoRoomScene
{
    Q_OBJECT

public:
    explicit KivoPureVideoScene(QObject *parent);
    ~KivoPureVideoScene() override;

    void createPage();
    void destroyPage();
    KivoPureVideoPage *page() const;
    void setPageVisible(bool visible);
    void updateVideoSources(const videoSourceVector &sources, const videoSourceVector &filtered, bool fillMode);
    void setLayoutMode(const RoomService::LayoutMode &mode);
    void reapplyLayoutMode(bool reapply);
    void setStreamEconomizeAction(QSharedPointer<QAction> action);
    void setStreamEconomizeModel(KivoRoomStreamEconomizeTableModel *model);

    // Places the menu widget at the position (null removes the placed one).
    void attachCameraMenu(QWidget *menu, QPoint position);
    void detachCameraMenu() override;
    QWidget *cameraMenuView() const;

    void setHostView(QGraphicsView *view) override;

signals:
    void selfNetworkQualityResetRequest();

public slots:
    void onSceneRectChanged(QRectF rectf);

protected:
    QWidget *overlaidPage() const override;

private:
    void forgetPage();
    // Puts the page into the host view's viewport (or out of sight without one) and shows it as
    // asked; the camera menu likewise, above the page.
    void placePage();
    void placeCameraMenu(QPoint position);

    QPointer<QWidget> m_cameraMenuView;
    QPointer<KivoPureVideoPage> m_page;
    bool m_pageVisible = true;
};
