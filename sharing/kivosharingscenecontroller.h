#pragma once
// Scene controller of the sharing layout ("sharing") of a meeting window.
//
// Least form for now: an empty scene; it keeps the layout mode, whether the video-seats view is
// shown beside the shared content (mode 3) or waits for the room window, and the tool-bar
// controller. The sharing subsystem adds the shared content and raises the requests below.

#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "video/kivoroomscenecontroller.h"

#include <QPointer>
#include <QSharedPointer>
#include <QStringList>
#include <QVariantMap>

class KivoRoomScene;
class KivoSharingModuleModelQt;
class KivoSharingToolController;

class KivoSharingSceneController : public KivoRoomSceneController
{
    Q_OBJECT

public:
    explicit KivoSharingSceneController(QObject *parent);
    ~KivoSharingSceneController() override;

    QString sceneName() override;
    QGraphicsScene *scene() override;
    // Entering the room readies the video beside the shared content (the sharing video
    // controller).
    void onLoadScene(int reason) override;

    // Showing or hiding the video-seats view waits until the room window is shown.
    void setVideoSeatsViewDeferred(bool deferred);
    bool isVideoSeatsViewDeferred() const;
    // Attaches (true) or detaches the video-seats view beside the shared content.
    void showVideoSeatsView(bool show);
    bool isVideoSeatsViewShown() const;
    // Remembers the top-tool-bar controller.
    void setSharingToolController(KivoSharingToolController *controller);
    KivoSharingToolController *sharingToolController() const;
    RoomService::LayoutMode layoutMode() const;
    // The room's sharing state as the window manager last told it.
    void setRoomSharingState(bool sharing);
    bool isRoomSharingState() const;

public slots:
    void onSetRoomToSharingStateFinished(QString toolName, QVariantMap params);
    // Shows the video-seats view for mode 3, hides it otherwise.
    void onLayoutModeChanged(RoomService::LayoutMode mode);

signals:
    void tryStartScreenSharingRequested();
    void screenSharingStateChanged(bool isSharing, bool isSelfScreenSharing);
    void windowsSwitch();
    void sharingRequested(QString toolName, QVariantMap params);
    void requestQuitSharing(bool syncToRemote);
    void roomWindowVisibleRequested(bool visible);
    void showSharingTipInOtherScene(QString tip, bool isErrorStyle);
    void confirmEndMediaSharingForScreenSharing(QString tip, QStringList btns,
                                                QSharedPointer<KivoSharingModuleModelQt> mediaSharingModule);

private:
    KivoRoomScene *m_scene = nullptr;
    bool m_videoSeatsDeferred = false;
    bool m_roomSharingState = false;
    bool m_videoSeatsShown = false;
    QPointer<KivoSharingToolController> m_toolController;
    RoomService::LayoutMode m_layoutMode = RoomService::LayoutModeNone;
};
