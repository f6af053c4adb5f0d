#pragma once
// Scene controller of the video-only scene ("purevideo"), the scene a meeting window shows
// while nothing is shared: it creates and loads the scene with the room, keeps the
// reduced-traffic list informed of the members' microphone and camera changes, handles the
// window's tools while its scene is current (sharing tools, media file, window switch, camera
// menu) and turns sharing requests into signals for the room window manager and the sharing
// scene controller. GUI thread only.

#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "video/kivoroomscenecontroller.h"
#include "settings/video/kivovideosourcemodel.h"

#include <QMetaObject>
#include <QSharedPointer>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

class KivoPureVideoScene;
class KivoRoomStreamEconomizeTableModel;
class KivoSharingModuleModelQt;
class KivoUserModelQt;

class KivoPureVideoSceneController : public KivoRoomSceneController
{
    Q_OBJECT

public:
    explicit KivoPureVideoSceneController(QObject *parent);
    ~KivoPureVideoSceneController() override;

    QString sceneName() override;
    QGraphicsScene *scene() override;
    void setParentWindow(QWidget *window) override;
    KivoRoomStreamEconomizeTableModel *economizeModel() const;

    // Asks for the media file to share (a file dialog) and requests its sharing.
    void openMediaFile();
    // False (with the no-permission notice) when the own user may not share.
    bool requestSharing(const QString &toolName, const QVariantMap &params);
    // Routes the document lists' and the current-sharing list's requests through the tool.
    void connectCoursewaresSharingRequest(const QString &toolName, bool enabled);

public slots:
    void onConfirmEndMediaSharingForScreenSharing(QString tip, QStringList btns,
                                                  QSharedPointer<KivoSharingModuleModelQt> mediaSharingModule);
    void onLayoutModeChanged(RoomService::LayoutMode mode);
    bool onToolStateChanged(QString toolName, bool state) override;
    bool onToolTriggered(QString toolName, QPoint pos, bool checked) override;
    void onInitScene() override;
    void onUninitScene() override;
    void onLoadScene(int reason) override;
    void onUnloadScene(int reason) override;
    void onSceneActivated() override;
    void onSceneDeactivated() override;
    void handleNetworkBroken(int errorCode) override;
    void handleReconnect(int errorCode) override;

signals:
    void sharingRequested(QString toolName, QVariantMap params);
    void sharingScreenRequested();
    void requestQuitSharing();
    void windowsSwitch();

protected slots:
    void onVideoSourceChanged(QVector<QSharedPointer<KivoVideoSourceModel>> totalSeats,
                              QVector<QSharedPointer<KivoVideoSourceModel>> lineSeats,
                              QVector<QSharedPointer<KivoVideoSourceModel>> stageSeats);
    void onSelfPermissionChanged(QSharedPointer<KivoUserModelQt> user, uint permissions);
    void onSelfNetworkQualityResetResponse();
    void onMemberListUpdated();

private:
    void showCameraMenu(QPoint pos, bool checked);
    void showNoPermissionTip();

    KivoRoomStreamEconomizeTableModel *m_economizeModel = nullptr;
    QVector<QMetaObject::Connection> m_memberStateConnections;
    KivoPureVideoScene *m_pureVideoScene = nullptr;
};
