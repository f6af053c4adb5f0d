/*
 * Sends mute, camera and permission requests for a member through KivoEngineCalls::start and
 * judges each answer when it comes back. The answer's verdict is given a check that asks
 * KivoRoomCore::decide about the room current at that moment, not the one at sending time. A
 * success changes nothing here, except for the own member in the waiting room, who is switched
 * directly. Separately, attachSelf passes the own member's model signals on as this object's
 * signals.
 */
#include "platform/kivoroomengine/kivouserinterface.h"

#include "platform/kivoroomengine/kivoenginecalls.h"
#include "platform/kivoroomengine/kivoroomcore.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/oscompat/kivolog.h"

namespace {

using Intent = RiloRoomProtocol::Intent;

// Gives a null room once the manager is gone, so callers must cope with null; the answer handlers
// pass it on to decide as a null pointer.
QSharedPointer<KivoRoomModelQt> roomOf(const QPointer<KivoRoomManager> &manager)
{
    return manager ? manager->currentRoom() : QSharedPointer<KivoRoomModelQt>();
}

// The own member while it waits in the waiting room, when the intent is about it: its
// microphone and camera are this client's alone then (the room hears of them once it lets the
// member in). Null otherwise.
UserModel ownWhileWaiting(const QSharedPointer<KivoRoomModelQt> &room, const QString &userId)
{
    // Wait state 0 means not waiting: the own id with state 1 returns the member, with state 0
    // null, and another member's id gives null in either case.
    const UserModel self = room ? room->self() : UserModel();
    return self && self->id() == userId && self->waitState() != 0 ? self : UserModel();
}

} // namespace

KivoUserInterface::KivoUserInterface(QObject *parent)
    : QObject(parent)
{
}

KivoUserInterface::~KivoUserInterface() = default;

void KivoUserInterface::setRoomManager(KivoRoomManager *manager) { m_roomManager = manager; }

void KivoUserInterface::attachSelf(const UserModel &self)
{
    // Dropping the old connections first keeps a second attach from announcing every change twice,
    // and a former self from being heard.
    for (const auto &c : m_selfConnections)
        QObject::disconnect(c);
    m_selfConnections.clear();
    if (!self)
        return;
    // Only another member's change of the own microphone or camera is announced: the own
    // clicks and setters, and the room-wide actions (which have their own signals), are not.
    m_selfConnections << connect(self.data(), &KivoUserModelQt::muteStateChanged, this, [this](UserModel user, bool muted) {
        // The flag holds only while the member is emitting, so this slot has to run directly; a
        // queued connection would read it after its reset.
        if (user && user->isChangedByOther())
            emit selfMuteStateChanged(muted);
    });
    m_selfConnections << connect(self.data(), &KivoUserModelQt::videoStateChanged, this,
                                 [this](UserModel user, bool enabled) {
                                     if (user && user->isChangedByOther())
                                         emit selfVideoEnableStateChanged(enabled);
                                 });
    // Permission changes are passed on whoever made them, unlike the two above.
    m_selfConnections << connect(self.data(), &KivoUserModelQt::permissionChanged, this,
                                 [this](UserModel, uint permissions) { emit selfPermissionsChanged(permissions); });
}

bool KivoUserInterface::setMemberMute(const QString &userId, bool mute, Completion completion)
{
    QPointer<KivoUserInterface> guard(this);
    const uint seq = KivoEngineCalls::start(this, KivoRoomOperations::usersSetMemberMute(userId, mute),
                                            [guard, userId, mute, completion](const KivoEngineAnswer &answer) {
        // When this object is gone by the time of the answer, nothing is applied and the
        // completion is not called.
        if (!guard)
            return;
        const auto room = roomOf(guard->m_roomManager);
        const UserModel waiting = ownWhileWaiting(room, userId);
        // For the waiting own member the room's rules are not asked; the plain error of the answer
        // counts.
        const int error = waiting ? answer.error : answer.verdict([&] {
            return KivoRoomCore::decide(room.data(), Intent::Mute, {{QStringLiteral("user"), userId}, {QStringLiteral("mute"), mute}})
                .error;
        });
        if (error == 0 && waiting)
            waiting->applyMute(mute);
        else if (error != 0)
            KIVO_LOG_WARN("RoomEngine", "[WARN][%s][%s] set member mute failed, user: %s, error: %d",
                          userId.toUtf8().constData(), error);
        // The value is the requested state even when error is not 0, unless the answer carries a
        // scripted one, so a completion has to look at error first.
        if (completion)
            completion(error, userId, answer.scriptedValue ? answer.value : QVariant(mute));
    });
    return seq != 0;
}

bool KivoUserInterface::enableMemberVideo(const QString &userId, bool enable, Completion completion)
{
    QPointer<KivoUserInterface> guard(this);
    const uint seq = KivoEngineCalls::start(this, KivoRoomOperations::usersEnableMemberVideo(userId, enable),
                                            [guard, userId, enable, completion](const KivoEngineAnswer &answer) {
        if (!guard)
            return;
        const auto room = roomOf(guard->m_roomManager);
        const UserModel waiting = ownWhileWaiting(room, userId);
        const int error = waiting ? answer.error : answer.verdict([&] {
            return KivoRoomCore::decide(room.data(), Intent::Video,
                                        {{QStringLiteral("user"), userId}, {QStringLiteral("enable"), enable}})
                .error;
        });
        // Outside the waiting room a success leaves the member as it is here; the room's events
        // bring the change.
        if (error == 0 && waiting)
            waiting->applyVideo(enable);
        if (completion)
            completion(error, userId, answer.scriptedValue ? answer.value : QVariant(enable));
    });
    return seq != 0;
}

bool KivoUserInterface::setMemberPermissions(const QString &userId, uint permissions)
{
    QPointer<KivoUserInterface> guard(this);
    const uint seq = KivoEngineCalls::start(this, KivoRoomOperations::usersSetMemberPermissions(userId, permissions),
                                            [guard, userId, permissions](const KivoEngineAnswer &answer) {
        if (!guard)
            return;
        // Permissions are given by hosts, assistants and administrators only, also one's own.
        const auto room = roomOf(guard->m_roomManager);
        const int error = answer.verdict([&] {
            // QJsonValue has no unsigned constructor, and a double holds every 32-bit mask
            // exactly.
            return KivoRoomCore::decide(room.data(), Intent::Permissions,
                                        {{QStringLiteral("user"), userId}, {QStringLiteral("permissions"), double(permissions)}})
                .error;
        });
        // There is no completion for permissions: the caller learns just whether the request was
        // sent, and a refusal shows in this log line.
        if (error != 0)
            KIVO_LOG_WARN("RoomEngine", "[WARN][%s][%s] set member permissions failed, user: %s, error: %d",
                          userId.toUtf8().constData(), error);
    });
    return seq != 0;
}
