/*
 * Holds the state of one room member and announces its changes by signals. A client setter records
 * the operation, then runs the matching apply method with m_later set, so that its signals are
 * posted and arrive after the setter has returned; an apply method called directly announces
 * before it returns. Apply methods ignore a value that is already set, and those behind an action
 * bring the actions up to date before announcing. The state hook runs after the signals of a
 * change. Play states come from the member's streams and are relayed under the member's own
 * signals.
 */
#include "platform/kivoroomengine/kivousermodelqt.h"

#include "platform/kivoroomengine/kivoenginecalls.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/oscompat/kivolog.h"

#include <QDateTime>
#include <QPointer>

KivoUserModelQt::KivoUserModelQt(const QString &id, const QString &name, int role, bool isCurrentUser,
                                 QObject *parent)
    : QObject(parent)
    , m_id(id)
    , m_name(name)
    , m_role(role)
    , m_isCurrentUser(isCurrentUser)
    , m_enterTime(QDateTime::currentMSecsSinceEpoch())
{
    // Managing roles start with every permission. This happens at construction only: applyRole
    // leaves the permissions as they are.
    if (RiloRoomProtocol::manages(role))
        m_permissions = kKivoPermissionAll;
}

KivoUserModelQt::~KivoUserModelQt() = default;

QString KivoUserModelQt::id() const { return m_id; }
QString KivoUserModelQt::name() const { return m_name; }
int KivoUserModelQt::role() const { return m_role; }
bool KivoUserModelQt::isCurrentUser() const { return m_isCurrentUser; }
bool KivoUserModelQt::isValid() const { return !m_id.isEmpty(); }
qint64 KivoUserModelQt::enterTime() const { return m_enterTime; }

QString KivoUserModelQt::toString() const
{
    return QStringLiteral("{id:%1, name:%2, role:%3, permissions:%4, muted:%5, video:%6, wait:%7}")
        .arg(m_id, m_name)
        .arg(m_role)
        .arg(m_permissions)
        .arg(m_muted ? QStringLiteral("true") : QStringLiteral("false"),
             m_video ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(m_waitState);
}

uint KivoUserModelQt::permissions() const { return m_permissions; }

bool KivoUserModelQt::setPermissions(uint permissions)
{
    // Recorded before the comparison, so a call that changes nothing and returns false is recorded
    // too.
    KivoEngineCalls::record(KivoRoomOperations::userSetPermissions(m_id, permissions));
    if (m_permissions == permissions)
        return false;
    // m_later makes announce post the signals. It has to be cleared right after the apply call, or
    // later changes by others would be delayed as well and lose their mark as made by another.
    m_later = true;
    applyPermissions(permissions);
    m_later = false;
    return true;
}

bool KivoUserModelQt::isMuted() const { return m_muted; }

// Returns whether the state changed. For a muted member setMute(true) gives false; setMute(false)
// gives true, and isMuted() is already false on return while muteStateChanged is still to come.
bool KivoUserModelQt::setMute(bool muted)
{
    KivoEngineCalls::record(KivoRoomOperations::userSwitch(KivoRoomOperations::UserSetMute, m_id, muted));
    if (m_muted == muted)
        return false;
    m_later = true;
    applyMute(muted);
    m_later = false;
    return true;
}

bool KivoUserModelQt::isVideoEnabled() const { return m_video; }

bool KivoUserModelQt::enableVideo(bool enabled)
{
    KivoEngineCalls::record(KivoRoomOperations::userSwitch(KivoRoomOperations::UserEnableVideo, m_id, enabled));
    if (m_video == enabled)
        return false;
    m_later = true;
    applyVideo(enabled);
    m_later = false;
    return true;
}

bool KivoUserModelQt::isSpeakerMuted() const { return m_speakerMuted; }

// The speaker takes the same path as the microphone but has no part in avStateChanged.
bool KivoUserModelQt::setSpeakerMute(bool muted)
{
    KivoEngineCalls::record(KivoRoomOperations::userSwitch(KivoRoomOperations::UserSetSpeakerMute, m_id, muted));
    if (m_speakerMuted == muted)
        return false;
    m_later = true;
    applySpeakerMute(muted);
    m_later = false;
    return true;
}

uint KivoUserModelQt::waitState() const { return m_waitState; }

bool KivoUserModelQt::setWaitStateToRemote(uint waitState, WaitStateCompletion completion)
{
    QPointer<KivoUserModelQt> guard(this);
    // A copy of the id lets the log and the completion name the member even when it no longer
    // exists.
    const QString id = m_id;
    const uint seq = KivoEngineCalls::start(this, KivoRoomOperations::userSetWaitStateToRemote(m_id, waitState),
                                            [guard, id, waitState, completion](const KivoEngineAnswer &answer) {
        // The room decides: managers move attendees in and out; nobody moves oneself. A room
        // kept at a server decided there, and its events move the member.
        const int error = answer.verdict([&] {
            // A member that is gone, or was never given room rules, counts as not in a room.
            if (!guard || !guard->m_roomRules)
                return int(kKivoErrorNotInRoom);
            // The rules see just whether the member is to wait: states 1 and 2 both ask with true.
            // The exact number matters in applyWaitState.
            return guard->m_roomRules(RiloRoomProtocol::Intent::Admit,
                                      {{QStringLiteral("user"), id}, {QStringLiteral("wait"), waitState != 0}});
        });
        if (error == 0 && guard && !answer.roomService)
            guard->applyWaitState(waitState);
        else if (error != 0)
            KIVO_LOG_WARN("RoomEngine", "[WARN][%s][%s] wait state of %s refused, error: %d", id.toUtf8().constData(),
                          error);
        // On success the requested state is reported, even where the room's events have yet to
        // move the member. On refusal it is the present state: a member waiting with 1 whose move
        // to 0 is refused reports 1. If the member is gone, the requested state stands in.
        const uint reported = error == 0 ? waitState : (guard ? guard->waitState() : waitState);
        if (completion)
            completion(error, id, reported);
    });
    return seq != 0;
}

StreamModel KivoUserModelQt::stream(bool main) const
{
    // Index 0 is the main stream, 1 the auxiliary one. A stream set by setStream wins; otherwise
    // the resolver is asked on every call and its result is not kept. Null when there is neither.
    if (m_streams[main ? 0 : 1] || !m_streamResolver)
        return m_streams[main ? 0 : 1];
    return m_streamResolver(m_id, main);
}

void KivoUserModelQt::setRoomRules(std::function<int(RiloRoomProtocol::Intent, const QJsonObject &)> rules)
{
    m_roomRules = std::move(rules);
}

void KivoUserModelQt::setStreamResolver(std::function<StreamModel(const QString &, bool)> resolver)
{
    m_streamResolver = std::move(resolver);
}

int KivoUserModelQt::streamPlayState(bool main) const
{
    const StreamModel s = stream(main);
    if (!s)
        return kKivoStreamPlayStateNone;
    return s->playState();
}

bool KivoUserModelQt::beginPlayStream(bool main)
{
    KivoEngineCalls::record(KivoRoomOperations::userBeginPlayStream(m_id, main));
    const StreamModel s = stream(main);
    if (!s)
        return false;
    // Connected before enablePlay, as states the stream announces during that call would otherwise
    // be missed.
    relayStream(main, s);
    // The stream goes through its play states (1 starting, 2 plays) and the member relays them.
    s->enablePlay(true);
    return true;
}

// The reason goes into the recorded operation and is not handed to the stream. False means there
// was no such stream.
bool KivoUserModelQt::endPlayStream(bool main, int reason)
{
    KivoEngineCalls::record(KivoRoomOperations::userEndPlayStream(m_id, main, reason));
    const StreamModel s = stream(main);
    if (!s)
        return false;
    // Also needed when stopping: playing may have been started without beginPlayStream, and the
    // member should still report the end.
    relayStream(main, s);
    s->enablePlay(false);
    return true;
}

void KivoUserModelQt::relayStream(bool main, const StreamModel &s)
{
    const int i = main ? 0 : 1;
    // A second connection to the same stream would relay every play state twice.
    if (m_relayed[i] == s.data())
        return;
    // With another stream in this place, the former one's states must no longer appear as this
    // member's.
    QObject::disconnect(m_relay[i]);
    m_relayed[i] = s.data();
    QPointer<KivoUserModelQt> guard(this);
    m_relay[i] = connect(s.data(), &KivoStreamModelQt::playStateChanged, this, [guard, main](int state, int error) {
        if (guard)
            guard->applyStreamPlayState(main, state, error);
    });
}

void KivoUserModelQt::updateMainStreamParams()
{
    KivoEngineCalls::record(KivoRoomOperations::userUpdateMainStreamParams(m_id));
    const StreamModel main = stream(true);
    if (!m_streamParamFunc || !main)
        return;
    // The function is called anew each time, so the stream gets the values of this moment.
    main->setStreamParams(m_streamParamFunc());
}

void KivoUserModelQt::registerStreamParamFunc(std::function<QVariantMap()> func)
{
    m_streamParamFunc = std::move(func);
}

void KivoUserModelQt::registerVideoActivePreventer(std::function<bool(QString)> func)
{
    m_videoActivePreventer = std::move(func);
}

QVariantMap KivoUserModelQt::streamParams() const
{
    return m_streamParamFunc ? m_streamParamFunc() : QVariantMap();
}

bool KivoUserModelQt::isVideoActivePrevented() const
{
    // Without a registered preventer nothing is prevented.
    return m_videoActivePreventer && m_videoActivePreventer(m_id);
}

// Actions are made at the first request and kept by name, so later callers share the same object.
// An unknown name gives null and leaves no entry behind.
QSharedPointer<QAction> KivoUserModelQt::action(const QString &name)
{
    auto it = m_actions.find(name);
    if (it != m_actions.end())
        return it.value();
    if (name != kKivoUserVideoAction && name != kKivoUserMuteAction && name != kKivoUserSpeakerMuteAction
        && name != kKivoUserPermissionsAction)
        return {};
    // The shared pointer owns the action; a QObject parent would delete it a second time.
    QSharedPointer<QAction> act(new QAction());
    act->setObjectName(name);
    act->setCheckable(true);
    act->setProperty("isSelf", m_isCurrentUser);
    QPointer<KivoUserModelQt> guard(this);
    // triggered comes from a user's activation, not from setChecked, so syncActions cannot set off
    // the handler.
    connect(act.data(), &QAction::triggered, this, [guard, name](bool checked) {
        if (!guard)
            return;
        if (guard->m_actionHandler)
            guard->m_actionHandler(guard->self(), name, checked);
        else
            guard->syncActions();
    });
    m_actions.insert(name, act);
    // Has to follow the insert, since syncActions walks m_actions; the new action then leaves here
    // with the right check mark.
    syncActions();
    return act;
}

// Emits at once without announce, so a role change is neither postponed nor marked as made by
// another.
void KivoUserModelQt::applyRole(int role)
{
    if (m_role == role)
        return;
    m_role = role;
    emit roleChanged(self(), role);
    notifyState();
}

void KivoUserModelQt::applyPermissions(uint permissions)
{
    if (m_permissions == permissions)
        return;
    m_permissions = permissions;
    syncActions();
    announce([this, permissions]() {
        emit permissionChanged(self(), permissions);
        notifyState();
    });
}

void KivoUserModelQt::applyMute(bool muted)
{
    if (m_muted == muted)
        return;
    // The member has audio or video when the microphone is open or the camera is on. Unmuting with
    // the camera off turns this from false to true and sends avStateChanged(true); with the camera
    // on it stays true and only muteStateChanged is sent.
    const bool avBefore = !m_muted || m_video;
    m_muted = muted;
    syncActions();
    const bool avAfter = !m_muted || m_video;
    // The values are captured, so a postponed announcement reports its own change even if the
    // state has changed again by then.
    announce([this, muted, avBefore, avAfter]() {
        emit muteStateChanged(self(), muted);
        if (avBefore != avAfter)
            emit avStateChanged(self(), avAfter);
        notifyState();
    });
}

void KivoUserModelQt::applyVideo(bool enabled)
{
    if (m_video == enabled)
        return;
    // Switching the camera off while the microphone is open leaves this true; it turns false once
    // both are off.
    const bool avBefore = !m_muted || m_video;
    m_video = enabled;
    syncActions();
    const bool avAfter = !m_muted || m_video;
    announce([this, enabled, avBefore, avAfter]() {
        emit videoStateChanged(self(), enabled);
        if (avBefore != avAfter)
            emit avStateChanged(self(), avAfter);
        notifyState();
    });
}

void KivoUserModelQt::applySpeakerMute(bool muted)
{
    if (m_speakerMuted == muted)
        return;
    m_speakerMuted = muted;
    syncActions();
    announce([this, muted]() {
        emit speakerMuteStateChanged(self(), muted);
        notifyState();
    });
}

void KivoUserModelQt::applyWaitState(uint waitState)
{
    if (m_waitState == waitState)
        return;
    m_waitState = waitState;
    // Sent before this returns, as for the role.
    emit waitStateChanged(self(), waitState);
    notifyState();
}

void KivoUserModelQt::setEnterTime(qint64 ms) { m_enterTime = ms; }
void KivoUserModelQt::setName(const QString &name) { m_name = name; }

void KivoUserModelQt::setStream(bool main, StreamModel stream)
{
    // A null stream makes stream() ask the resolver again. The play state relay stays on the
    // former stream until the next beginPlayStream or endPlayStream.
    m_streams[main ? 0 : 1] = stream;
}

void KivoUserModelQt::applyStreamPlayState(bool main, int state, int error)
{
    if (main)
        emit mainStreamPlayStateChanged(self(), state, error);
    else
        emit auxStreamPlayStateChanged(self(), state, error);
}

void KivoUserModelQt::setStateChangedHook(std::function<void(const QString &)> hook)
{
    m_stateChangedHook = std::move(hook);
}

void KivoUserModelQt::setActionHandler(std::function<void(UserModel, const QString &, bool)> handler)
{
    m_actionHandler = std::move(handler);
}

void KivoUserModelQt::setActionsAllowed(bool allowed)
{
    // Matters for other members' actions; the own member's stay usable either way.
    m_actionsAllowed = allowed;
    syncActions();
}

void KivoUserModelQt::clearRegisteredFuncs()
{
    // Afterwards streamParams() is empty and isVideoActivePrevented() false. The room rules,
    // stream resolver, state hook and action handler stay in place.
    m_streamParamFunc = nullptr;
    m_videoActivePreventer = nullptr;
}

void KivoUserModelQt::syncActions()
{
    for (auto it = m_actions.begin(); it != m_actions.end(); ++it) {
        QAction *act = it.value().data();
        // Copying the state into the action must not look like a change made through it:
        // setChecked would emit toggled.
        const QSignalBlocker blocker(act);
        act->setProperty("allow_use", m_isCurrentUser || m_actionsAllowed);
        if (it.key() == kKivoUserVideoAction) {
            act->setChecked(m_video);
        } else if (it.key() == kKivoUserMuteAction) {
            act->setChecked(m_muted);
        } else if (it.key() == kKivoUserSpeakerMuteAction) {
            act->setChecked(m_speakerMuted);
        } else if (it.key() == kKivoUserPermissionsAction) {
            // One permission out of the mask is enough for the check mark.
            act->setChecked((m_permissions & kKivoPermissionAuthorizedMask) != 0);
        }
    }
}

void KivoUserModelQt::applyByOther(const std::function<void()> &fn)
{
    // Restoring the former value instead of false keeps an outer applyByOther in force after a
    // nested one. The mark covers what fn changes before it returns.
    const bool was = m_byOther;
    m_byOther = true;
    fn();
    m_byOther = was;
}

bool KivoUserModelQt::isChangedByOther() const { return m_announcingByOther; }

void KivoUserModelQt::announce(std::function<void()> fn)
{
    // Settled now, because m_byOther may be reset before a posted announcement runs. m_later wins:
    // a slot that answers another member's change by calling setMute makes an own change.
    const bool byOther = m_byOther && !m_later;
    const auto emitAll = [this, fn, byOther]() {
        // A slot may cause a further change while fn runs; the former value then comes back for
        // the rest of the outer announcement.
        const bool was = m_announcingByOther;
        m_announcingByOther = byOther;
        fn();
        m_announcingByOther = was;
    };
    if (!m_later) {
        emitAll();
        return;
    }
    // A client setter's signals come after the setter has returned.
    QPointer<KivoUserModelQt> guard(this);
    // emitAll uses this, so the guard must be checked first: the member may be destroyed before
    // the posted call runs.
    KivoEngineCalls::post(this, [guard, emitAll]() {
        if (guard)
            emitAll();
    });
}

void KivoUserModelQt::notifyState()
{
    if (m_stateChangedHook)
        m_stateChangedHook(m_id);
}

UserModel KivoUserModelQt::self()
{
    // Works only while a QSharedPointer holds the member, so no signal carrying it can be sent
    // from the constructor.
    UserModel me = sharedFromThis();
    return me;
}
