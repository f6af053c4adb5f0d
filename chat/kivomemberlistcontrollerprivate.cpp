/*
 * Carries two streams of events into the participants panel. Replies of the data-collection
 * library arrive in static callbacks, are re-emitted as memberListEvent and are handed by key to
 * the engine's room manager. Signals of the own user and the current room decide whether the
 * camera and microphone buttons are masked, from the role, the device state and the room's
 * permission. connectCallback starts both streams for the user and room current at that moment,
 * and the destructor calls disconnectCallback because the library holds this object's raw address
 * as user data.
 */
#include "chat/kivomemberlistcontrollerprivate.h"

#include "app/kivouitexts.h"
#include "chat/kivomemberlistcontroller.h"
#include "chat/kivomemberlistwidget.h"
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivolog.h"
#include "services/kivoanalytics.h"
#include "settings/room/kivoroomaccess.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"

#include <QCheckBox>

namespace {

const char *const kModule = "MemberList";


// Library thread: only package the reply.
void onStatusReply(KivoSeq seq, int error, void *userData, int key)
{
    // The user data is the object passed at registration; a reply that comes with null is dropped.
    // The empty map only fills the signal's value argument, which the set-assistant branch of
    // onMemberListEvent does not read.
    if (auto *d = static_cast<KivoMemberListControllerPrivate *>(userData))
        emit d->memberListEvent(seq, error, key, QVariant(QVariantMap()));
}

void onSetAssistantReply(KivoSeq seq, int error, void *userData)
{
    onStatusReply(seq, error, userData, KivoMemberListControllerPrivate::ReplySetAssistant);
}

// The text is copied into a QString before the signal is emitted, so the slot does not depend on
// how long the library keeps its buffer. A null text becomes an empty string.
void onAssistantListReply(KivoSeq seq, int error, const char *text, void *userData)
{
    if (auto *d = static_cast<KivoMemberListControllerPrivate *>(userData))
        emit d->memberListEvent(seq, error, KivoMemberListControllerPrivate::ReplyAssistantList,
                                QVariant(QString::fromUtf8(text ? text : "")));
}

} // namespace

KivoMemberListControllerPrivate::KivoMemberListControllerPrivate(KivoMemberListController *owner)
    : controller(owner)
{
    // The function-local static makes the registration run once per process, however many
    // instances are created; the lambda's return value exists only to initialise it.
    static const bool registered = [] {
        qRegisterMetaType<uint>("uint");
        qRegisterMetaType<QVariant>("QVariant");
        return true;
    }();
    Q_UNUSED(registered);
}

KivoMemberListControllerPrivate::~KivoMemberListControllerPrivate()
{
    // The slot is cut off before the callbacks are cleared, so a reply emitted between the two
    // steps no longer reaches onMemberListEvent.
    disconnect(this, &KivoMemberListControllerPrivate::memberListEvent, this,
               &KivoMemberListControllerPrivate::onMemberListEvent);
    disconnectCallback();
}

// A missing manager, user or room only skips the matching signal connections; the library
// callbacks at the end are registered in every case.
void KivoMemberListControllerPrivate::connectCallback()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    KivoRoomManager *manager = kivoRoomManager();
    const UserModel self = manager ? manager->currentUser() : UserModel();
    const QSharedPointer<KivoRoomModelQt> room = manager ? manager->currentRoom() : QSharedPointer<KivoRoomModelQt>();
    if (self) {
        connect(self.data(), &KivoUserModelQt::videoStateChanged, this,
                &KivoMemberListControllerPrivate::onSelfVideoStateChanged);
        connect(self.data(), &KivoUserModelQt::muteStateChanged, this,
                &KivoMemberListControllerPrivate::onSelfMuteStateChanged);
        // Remembered so that disconnectCallback addresses the object connected here, even if the
        // manager has another current user by then.
        m_followedUser = self.data();
    }
    if (room) {
        connect(room.data(), &KivoRoomModelQt::closeAllCameraTriggered, this,
                &KivoMemberListControllerPrivate::onRoomCloseAllCameraTriggered);
        connect(room.data(), &KivoRoomModelQt::allowControlCamera, this,
                &KivoMemberListControllerPrivate::onRoomAllowControlCamera);
        connect(room.data(), &KivoRoomModelQt::closeAllMicrphoneTriggered, this,
                &KivoMemberListControllerPrivate::onRoomCloseAllMicrphoneTriggered);
        connect(room.data(), &KivoRoomModelQt::openAllMicrphoneTriggered, this,
                &KivoMemberListControllerPrivate::onRoomOpenAllMicrphoneTriggered);
        connect(room.data(), &KivoRoomModelQt::allowControlMicrphone, this,
                &KivoMemberListControllerPrivate::onRoomAllowControlMicrphone);
        connect(room.data(), &KivoRoomModelQt::assistantInfoNotify, this,
                &KivoMemberListControllerPrivate::onAssistantInfoNotify);
        m_followedRoom = room.data();
    }
    kivo_appdc_room_reg_set_assistant_callback(&onSetAssistantReply, this);
    kivo_appdc_room_reg_get_assistant_list_callback(&onAssistantListReply, this);
}

void KivoMemberListControllerPrivate::disconnectCallback()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // The null signal and slot remove every connection from this user to this object.
    if (m_followedUser)
        disconnect(m_followedUser.data(), nullptr, this, nullptr);
    if (auto *room = qobject_cast<KivoRoomModelQt *>(m_followedRoom.data())) {
        disconnect(room, &KivoRoomModelQt::closeAllCameraTriggered, this, nullptr);
        disconnect(room, &KivoRoomModelQt::allowControlCamera, this, nullptr);
        disconnect(room, &KivoRoomModelQt::closeAllMicrphoneTriggered, this, nullptr);
        disconnect(room, &KivoRoomModelQt::openAllMicrphoneTriggered, this, nullptr);
        disconnect(room, &KivoRoomModelQt::allowControlMicrphone, this, nullptr);
    }
    kivo_appdc_room_reg_set_assistant_callback(nullptr, nullptr);
    kivo_appdc_room_reg_get_assistant_list_callback(nullptr, nullptr);
}

// Failures are not filtered here: the sequence number and error code go to the manager as
// received, which lets it match the reply to its request. Without a manager the reply is dropped,
// and an unknown key is ignored.
void KivoMemberListControllerPrivate::onMemberListEvent(uint seq, int errorCode, int key, QVariant value)
{
    KIVO_LOG(kModule, "[%s][%s] seq:%d, code:%d, key:%d", int(seq), errorCode, key);
    KivoRoomManager *manager = kivoRoomManager();
    if (!manager)
        return;
    switch (key) {
    case ReplySetAssistant:
        manager->onSetAssistantHostCallback(seq, errorCode);
        break;
    case ReplyAssistantList:
        manager->onGetAssistantHostListCallback(seq, errorCode, value.toString());
        break;
    default:
        break;
    }
}

// Without the analytics service nothing is sent; without a room the event still goes out, with an
// empty meeting_id.
void KivoMemberListControllerPrivate::trackManageEvent(const QString &operation)
{
    KivoAnalytics *analytics = KivoCoreService::instance()->analytics();
    if (!analytics)
        return;
    KivoRoomManager *manager = kivoRoomManager();
    const auto room = manager ? manager->currentRoom() : QSharedPointer<KivoRoomModelQt>();
    analytics->trackEventWithMap(QStringLiteral("Meetingroom_Manage"),
                                 {{QStringLiteral("meetingroom_manage_operation"), operation},
                                  {QStringLiteral("meeting_id"), room ? room->number() : QString()},
                                  {QStringLiteral("role"), analytics->selfRoleName()}});
}

void KivoMemberListControllerPrivate::maskCameraButtons(bool mask)
{
    for (const QPointer<KivoToolButton> &button : qAsConst(cameraMaskButtons)) {
        // The list holds guarded pointers, which turn null when a button is destroyed, so entries
        // not yet removed by dropDeadMaskButtons are skipped.
        if (button)
            button->enableMask(mask);
    }
}

void KivoMemberListControllerPrivate::maskMicrophoneButtons(bool mask)
{
    for (const QPointer<KivoToolButton> &button : qAsConst(microphoneMaskButtons)) {
        if (button)
            button->enableMask(mask);
    }
}

void KivoMemberListControllerPrivate::dropDeadMaskButtons()
{
    // A null QPointer compares equal to every entry whose button has been destroyed, so this one
    // call removes them all.
    cameraMaskButtons.removeAll(QPointer<KivoToolButton>());
    microphoneMaskButtons.removeAll(QPointer<KivoToolButton>());
}

void KivoMemberListControllerPrivate::onSelfVideoStateChanged(QSharedPointer<KivoUserModelQt>, bool videoEnable)
{
    const UserModel self = kivoCurrentUser();
    const auto room = kivoCurrentRoom();
    // For example, an attendee with video off and no permission gets the mask, while the same
    // attendee with video on does not and can still reach the button to switch off. Other roles,
    // or a missing user or room, clear the mask.
    maskCameraButtons(self && room && self->role() == KivoUserRoleAttendee && !videoEnable
                      && !room->isAllowControlCamera());
}

void KivoMemberListControllerPrivate::onRoomCloseAllCameraTriggered(bool)
{
    // Every button until the next own video or permission change evaluates it again.
    const auto room = kivoCurrentRoom();
    // Neither the role nor the own video state is consulted. If the permission is granted or there
    // is no room, this call removes an existing mask.
    maskCameraButtons(room && !room->isAllowControlCamera());
}

void KivoMemberListControllerPrivate::onRoomAllowControlCamera(bool allowed)
{
    const UserModel self = kivoCurrentUser();
    // Uses the value carried by the signal instead of asking the room, so the result does not
    // depend on when the room updates its own flag. A grant clears the mask for every role.
    maskCameraButtons(self && self->role() == KivoUserRoleAttendee && !self->isVideoEnabled() && !allowed);
}

void KivoMemberListControllerPrivate::onSelfMuteStateChanged(QSharedPointer<KivoUserModelQt>, bool muted)
{
    const UserModel self = kivoCurrentUser();
    const auto room = kivoCurrentRoom();
    // Here true means the device is off, the reverse of videoEnable in the camera handler, so
    // muted is tested without negation.
    maskMicrophoneButtons(self && room && self->role() == KivoUserRoleAttendee && muted
                          && !room->isAllowControlMicrophone());
}

void KivoMemberListControllerPrivate::onRoomCloseAllMicrphoneTriggered()
{
    const auto room = kivoCurrentRoom();
    maskMicrophoneButtons(room && !room->isAllowControlMicrophone());
}

void KivoMemberListControllerPrivate::onRoomOpenAllMicrphoneTriggered()
{
    // Clears the mask without looking at the permission. An attendee who is muted later while the
    // permission is still withheld gets it back through onSelfMuteStateChanged.
    maskMicrophoneButtons(false);
}

void KivoMemberListControllerPrivate::onRoomAllowControlMicrphone(bool allowed)
{
    const UserModel self = kivoCurrentUser();
    maskMicrophoneButtons(self && self->role() == KivoUserRoleAttendee && self->isMuted() && !allowed);
}

void KivoMemberListControllerPrivate::onAllowControlChatChanged(bool allowed, bool fromRemote)
{
    Q_UNUSED(fromRemote)
    KIVO_LOG(kModule, "[%s][%s] allow control chat failed, allow changed:%s", allowed ? "true" : "false");
    QCheckBox *box = memberListWidget ? memberListWidget->allowChatCheckBox() : nullptr;
    // Nothing is done before the panel exists or when the box already shows the value.
    if (!box || box->isChecked() == allowed)
        return;
    // Follows another manager's change without sending it back.
    const bool wasBlocked = box->blockSignals(true);
    box->setCheckState(allowed ? Qt::Checked : Qt::Unchecked);
    // Restores the earlier blocking state rather than plain false, so a block set by a caller
    // stays in force.
    box->blockSignals(wasBlocked);
}

// Type 0 announces that the assistant role was given; any other value is treated as its removal.
void KivoMemberListControllerPrivate::onAssistantInfoNotify(QString user_id, QString nick_name, int type)
{
    const UserModel self = kivoCurrentUser();
    QString text;
    if (self && self->id() == user_id) {
        text = type == 0 ? kText_member_list_was_enabled_assistant_tips : kText_member_list_was_disabled_assistant_tips;
    } else {
        // The parentheses make arg apply to whichever text was chosen; without them only the
        // removal text would receive the name. This branch also runs when there is no own user, so
        // the notice then names the member.
        text = (type == 0 ? kText_member_list_enable_assistant_tips_placeholder_p
                          : kText_member_list_disable_assistant_tips_placeholder_p)
                   .arg(nick_name);
    }
    if (controller)
        controller->showNotice(text);
}
