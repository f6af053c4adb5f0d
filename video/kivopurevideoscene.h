#pragma once
// The graphics scene a meeting window shows while nothing is shared: the video-only page as a
// proxy filling the scene and, on request, the camera menu above it.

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

signals:
    void selfNetworkQualityResetRequest();

public slots:
    void onSceneRectChanged(QRectF rectf);

private:
    void forgetPage();

    QPointer<QWidget> m_cameraMenuView;
    QPointer<KivoPureVideoPage> m_page;
};
