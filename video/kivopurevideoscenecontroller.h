#pragma once
// Scene controller of the video-seat layout ("purevideo") of a meeting window.
//
// Least form for now: an empty scene; it keeps the layout mode it was handed last. The video
// scene subsystem fills the seats and raises the requests below.

#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "video/kivoroomscenecontroller.h"

#include <QSharedPointer>
#include <QStringList>
#include <QVariantMap>

class KivoRoomScene;
class KivoSharingModuleModelQt;

class KivoPureVideoSceneController : public KivoRoomSceneController
{
    Q_OBJECT

public:
    explicit KivoPureVideoSceneController(QObject *parent);
    ~KivoPureVideoSceneController() override;

    QString sceneName() override;
    QGraphicsScene *scene() override;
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
    KivoRoomScene *m_scene = nullptr;
    RoomService::LayoutMode m_layoutMode = RoomService::LayoutModeNone;
};
