#pragma once
// Scene controller of the video-seat layout ("purevideo") of a meeting window.
//
// Least form for now: once the room is entered the video seat controller's seat page covers the
// view that shows the scene while the scene is current, in the layout mode it was handed last
// (the gallery grid until then).
// The video scene subsystem adds the speaker and see-him-only views, the reduced-traffic view
// and raises the requests below.

#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "video/kivoroomscenecontroller.h"

#include <QPointer>
#include <QSharedPointer>
#include <QStringList>
#include <QVariantMap>

class KivoRoomScene;
class QWidget;
class KivoSharingModuleModelQt;

class KivoPureVideoSceneController : public KivoRoomSceneController
{
    Q_OBJECT

public:
    explicit KivoPureVideoSceneController(QObject *parent);
    ~KivoPureVideoSceneController() override;

    QString sceneName() override;
    QGraphicsScene *scene() override;
    void onLoadScene(int reason) override;
    void onUninitScene() override;
    void onSceneActivated() override;
    void onSceneDeactivated() override;
    RoomService::LayoutMode layoutMode() const;

public slots:
    void onConfirmEndMediaSharingForScreenSharing(QString tip, QStringList btns,
                                                  QSharedPointer<KivoSharingModuleModelQt> mediaSharingModule);
    // Hands the layout mode to the video page.
    void onLayoutModeChanged(RoomService::LayoutMode mode);

signals:
    void sharingRequested(QString toolName, QVariantMap params);
    void sharingScreenRequested();
    void requestQuitSharing();
    void windowsSwitch();

private:
    // Puts the seat page on the scene (once) in the current layout mode.
    void attachSeatPage();
    void detachSeatPage();
    void placeSeatPage();

    KivoRoomScene *m_scene = nullptr;
    QPointer<QWidget> m_seatPage;
    bool m_active = false;
    RoomService::LayoutMode m_layoutMode = RoomService::LayoutModeNone;
};
