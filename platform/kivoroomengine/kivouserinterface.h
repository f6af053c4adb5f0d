#pragma once
// Member operations: microphone, camera and permissions of the own user or (for hosts,
// assistants and administrators) of other members; and the own user's state signals.

#include "platform/kivoroomengine/kivoroomenginetypes.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>

class KivoRoomManager;

class KivoUserInterface : public QObject
{
    Q_OBJECT

public:
    using Completion = std::function<void(int error, QString userId, QVariant value)>;

    explicit KivoUserInterface(QObject *parent = nullptr);
    ~KivoUserInterface() override;

    // Returns whether the request was sent; the completion runs once (value = the new state).
    // The room core decides (KivoRoomCore, the rules rilo-server decides with): another
    // member's state, and any member's permissions, need the own role host, assistant or
    // administrator; the own microphone (camera) may not be opened while the room forbids it
    // and all are muted (all cameras are closed); another member's camera is switched on only
    // when the room configuration "host_control_others_camera" is true. The member changes as
    // the room's events tell (KivoRoomEvents), before the completion where the room is the
    // engine's own; the own microphone and camera while the own member waits in the waiting
    // room are this client's alone and switch with the answer.
    bool setMemberMute(const QString &userId, bool mute, Completion completion = Completion());
    bool enableMemberVideo(const QString &userId, bool enable, Completion completion = Completion());
    bool setMemberPermissions(const QString &userId, uint permissions);

    // --- engine side -------------------------------------------------------------------------
    void setRoomManager(KivoRoomManager *manager);
    // Follows the own user's state (after entering); null detaches.
    void attachSelf(const UserModel &self);

signals:
    // The own microphone or camera was switched by another member (not by the own client).
    void selfMuteStateChanged(bool muted);
    void selfVideoEnableStateChanged(bool enabled);
    void selfPermissionsChanged(uint permissions);

private:
    QPointer<KivoRoomManager> m_roomManager;
    QList<QMetaObject::Connection> m_selfConnections;
};
