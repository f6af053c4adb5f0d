#pragma once

#include <QObject>
#include <QString>

// Room controller manager: drives the load and unload phases of the room's controllers.
//
// Least form for now: no room controller is registered yet; the login results are taken
// without effect and the load phases are announced only by the meeting room core later.
class KivoRoomControllerManager : public QObject
{
    Q_OBJECT

public:
    explicit KivoRoomControllerManager(QObject *parent);
    ~KivoRoomControllerManager() override;

public slots:
    void onPreferenceUpdated(bool success);
    void onRoomLoginSucceed();
    void onRoomLoginFailed(int errorCode);
    void onRoomWillLogout();
    void onRoomNetworkBroken(int errorCode);
    void onRoomReconnect(int errorCode);
    void onRoomDisconnect(int errorCode);
    void onRoomKickout(int reason);
    void onRoomConferenceEnd(QString info);

signals:
    void neededRegisterVideoParams();
    void preLoad(int reason, int errorCode);
    void postLoad(int reason, int errorCode);
    void preUnload(int reason, int errorCode);
    void postUnload(int reason, int errorCode);
};
