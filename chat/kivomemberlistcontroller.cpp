#include "chat/kivomemberlistcontroller.h"

#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "room/kivoroomaccess.h"

KivoMemberListController::KivoMemberListController(QObject *parent)
    : KivoRoomController(QStringLiteral("member_list"), parent)
{
}

KivoMemberListController::~KivoMemberListController() = default;

void KivoMemberListController::followRoom()
{
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    if (!room || m_followedRoom == room.data())
        return;
    if (m_followedRoom)
        m_followedRoom->disconnect(this);
    m_followedRoom = room.data();
    connect(room.data(), &KivoRoomModelQt::allowControlCamera, this, &KivoMemberListController::onRoomAllowControlCamera);
    connect(room.data(), &KivoRoomModelQt::allowControlMicrphone, this,
            &KivoMemberListController::onRoomAllowControlMicrphone);
}

bool KivoMemberListController::cameraMask(bool allowed) const
{
    const QSharedPointer<KivoUserModelQt> self = kivoCurrentUser();
    return self && self->role() == KivoUserRoleAttendee && !self->isVideoEnabled() && !allowed;
}

bool KivoMemberListController::microphoneMask(bool allowed) const
{
    const QSharedPointer<KivoUserModelQt> self = kivoCurrentUser();
    return self && self->role() == KivoUserRoleAttendee && self->isMuted() && !allowed;
}

void KivoMemberListController::dropDeadButtons()
{
    m_cameraButtons.removeAll(QPointer<KivoToolButton>());
    m_microphoneButtons.removeAll(QPointer<KivoToolButton>());
}

void KivoMemberListController::attachCameraMaskButton(KivoToolButton *button)
{
    if (!button)
        return;
    followRoom();
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    button->enableMask(room && cameraMask(room->isAllowControlCamera()));
    dropDeadButtons();
    if (!m_cameraButtons.contains(button))
        m_cameraButtons.append(button);
}

void KivoMemberListController::attachMicrophoneMaskButton(KivoToolButton *button)
{
    if (!button)
        return;
    followRoom();
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    button->enableMask(room && microphoneMask(room->isAllowControlMicrophone()));
    dropDeadButtons();
    if (!m_microphoneButtons.contains(button))
        m_microphoneButtons.append(button);
}

void KivoMemberListController::onRoomAllowControlCamera(bool allowed)
{
    for (const QPointer<KivoToolButton> &button : qAsConst(m_cameraButtons)) {
        if (button)
            button->enableMask(cameraMask(allowed));
    }
}

void KivoMemberListController::onRoomAllowControlMicrphone(bool allowed)
{
    for (const QPointer<KivoToolButton> &button : qAsConst(m_microphoneButtons)) {
        if (button)
            button->enableMask(microphoneMask(allowed));
    }
}
