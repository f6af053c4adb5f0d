#include "platform/kivoroomengine/kivouserinterface.h"

#include "platform/kivoroomengine/kivoenginecalls.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/oscompat/kivolog.h"

namespace {

bool isManagerRole(int role)
{
    return role == KivoUserRoleHost || role == KivoUserRoleAssistant || role == KivoUserRoleAdministrator;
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
    for (const auto &c : m_selfConnections)
        QObject::disconnect(c);
    m_selfConnections.clear();
    if (!self)
        return;
    // Only another member's change of the own microphone or camera is announced: the own
    // clicks and setters, and the room-wide actions (which have their own signals), are not.
    m_selfConnections << connect(self.data(), &KivoUserModelQt::muteStateChanged, this, [this](UserModel user, bool muted) {
        if (user && user->isChangedByOther())
            emit selfMuteStateChanged(muted);
    });
    m_selfConnections << connect(self.data(), &KivoUserModelQt::videoStateChanged, this,
                                 [this](UserModel user, bool enabled) {
                                     if (user && user->isChangedByOther())
                                         emit selfVideoEnableStateChanged(enabled);
                                 });
    m_selfConnections << connect(self.data(), &KivoUserModelQt::permissionChanged, this,
                                 [this](UserModel, uint permissions) { emit selfPermissionsChanged(permissions); });
}

int KivoUserInterface::checkRequest(const QString &userId, bool *isSelf) const
{
    *isSelf = false;
    const auto room = m_roomManager ? m_roomManager->currentRoom() : QSharedPointer<KivoRoomModelQt>();
    if (!room)
        return kKivoErrorNotInRoom;
    const UserModel member = room->queryMember(userId);
    if (!member)
        return kKivoErrorNotFound;
    const UserModel self = room->self();
    *isSelf = member == self;
    if (!*isSelf && !(self && isManagerRole(self->role())))
        return kKivoErrorNoPermission;
    return 0;
}

bool KivoUserInterface::setMemberMute(const QString &userId, bool mute, Completion completion)
{
    QPointer<KivoUserInterface> guard(this);
    const uint seq = KivoEngineCalls::start(this, QStringLiteral("KivoUserInterface::setMemberMute"), {userId, mute},
                                            [guard, userId, mute, completion](const KivoEngineAnswer &answer) {
        if (!guard)
            return;
        bool isSelf = false;
        int error = answer.error != 0 ? answer.error : guard->checkRequest(userId, &isSelf);
        const auto room = guard->m_roomManager ? guard->m_roomManager->currentRoom() : QSharedPointer<KivoRoomModelQt>();
        if (error == 0 && isSelf && !mute && room && room->self() && !isManagerRole(room->self()->role())
            && !room->isAllowControlMicrophone() && room->isMuted())
            error = kKivoErrorNoPermission;
        if (error == 0)
            room->queryMember(userId)->applyMute(mute);
        else
            KIVO_LOG_WARN("RoomEngine", "[WARN][%s][%s] set member mute failed, user: %s, error: %d",
                          userId.toUtf8().constData(), error);
        if (completion)
            completion(error, userId, answer.scriptedValue ? answer.value : QVariant(mute));
    });
    return seq != 0;
}

bool KivoUserInterface::enableMemberVideo(const QString &userId, bool enable, Completion completion)
{
    QPointer<KivoUserInterface> guard(this);
    const uint seq = KivoEngineCalls::start(this, QStringLiteral("KivoUserInterface::enableMemberVideo"),
                                            {userId, enable},
                                            [guard, userId, enable, completion](const KivoEngineAnswer &answer) {
        if (!guard)
            return;
        bool isSelf = false;
        int error = answer.error != 0 ? answer.error : guard->checkRequest(userId, &isSelf);
        const auto room = guard->m_roomManager ? guard->m_roomManager->currentRoom() : QSharedPointer<KivoRoomModelQt>();
        if (error == 0 && isSelf && enable && room && room->self() && !isManagerRole(room->self()->role())
            && !room->isAllowControlCamera() && room->isCloseAllCamera())
            error = kKivoErrorNoPermission;
        // Another member's camera is switched on only where the room lets managers do so.
        if (error == 0 && !isSelf && enable && room
            && !room->getRoomConfig(QStringLiteral("host_control_others_camera"), 0).toBool())
            error = kKivoErrorNoPermission;
        if (error == 0)
            room->queryMember(userId)->applyVideo(enable);
        if (completion)
            completion(error, userId, answer.scriptedValue ? answer.value : QVariant(enable));
    });
    return seq != 0;
}

bool KivoUserInterface::setMemberPermissions(const QString &userId, uint permissions)
{
    QPointer<KivoUserInterface> guard(this);
    const uint seq = KivoEngineCalls::start(this, QStringLiteral("KivoUserInterface::setMemberPermissions"),
                                            {userId, permissions},
                                            [guard, userId, permissions](const KivoEngineAnswer &answer) {
        if (!guard)
            return;
        bool isSelf = false;
        int error = answer.error != 0 ? answer.error : guard->checkRequest(userId, &isSelf);
        // Permissions are given by hosts, assistants and administrators only, also one's own.
        const auto room = guard->m_roomManager ? guard->m_roomManager->currentRoom() : QSharedPointer<KivoRoomModelQt>();
        if (error == 0 && isSelf && !(room && room->self() && isManagerRole(room->self()->role())))
            error = kKivoErrorNoPermission;
        if (error != 0) {
            KIVO_LOG_WARN("RoomEngine", "[WARN][%s][%s] set member permissions failed, user: %s, error: %d",
                          userId.toUtf8().constData(), error);
            return;
        }
        guard->m_roomManager->currentRoom()->queryMember(userId)->applyPermissions(permissions);
    });
    return seq != 0;
}
