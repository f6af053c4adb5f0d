/*
 * Keeps the client's picture of one room: members, room-wide switches, layout and shared module,
 * and reports changes to the windows by signals. Requests of the own user go out through
 * KivoEngineCalls; an allowed one is mostly not written here directly but handed to m_applier as
 * an event, so own and foreign changes take the same way into the apply methods. While such an own
 * event runs, m_applyingOwn is set, and the sharing methods read it to choose their signals.
 * Signals that must not fire inside the caller's call are posted, with a QPointer guarding against
 * a model that is gone by then. m_core is set only for an embedded room; without it the manager's
 * switches are left to the server.
 */
#include "platform/kivoroomengine/kivoroommodelqt.h"

#include "platform/kivoroomengine/kivoenginecalls.h"
#include "platform/kivoroomengine/kivoroomcore.h"
#include "platform/kivoroomengine/kivoroomusersorter.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/oscompat/kivolog.h"

#include <QJsonDocument>
#include <QScopedValueRollback>

#include <algorithm>

namespace {

// One test for managing roles, used both for a member's permissions and for what the own user may
// do to others.
bool isManagerRole(int role) { return RiloRoomProtocol::manages(role); }

} // namespace

KivoRoomModelQt::KivoRoomModelQt(const KivoRoomFacts &facts, QObject *parent)
    : QObject(parent)
    , m_facts(facts)
{
}

KivoRoomModelQt::~KivoRoomModelQt() = default;

QString KivoRoomModelQt::id() const { return m_facts.id; }
QString KivoRoomModelQt::number() const { return m_facts.number; }
QString KivoRoomModelQt::title() const { return m_facts.title; }
QString KivoRoomModelQt::hostId() const { return m_facts.hostId; }
QString KivoRoomModelQt::hostName() const { return m_facts.hostName; }
QString KivoRoomModelQt::password() const { return m_facts.password; }
qint64 KivoRoomModelQt::beginTime() const { return m_facts.beginTime; }
qint64 KivoRoomModelQt::duration() const { return m_facts.durationSeconds; }
UserModel KivoRoomModelQt::self() const { return m_self; }

// The default stands in only for a missing key; a value stored as null or invalid is returned as
// it is.
QVariant KivoRoomModelQt::getRoomConfig(const QString &key, const QVariant &defaultValue) const
{
    auto it = m_config.constFind(key);
    return it == m_config.constEnd() ? defaultValue : it.value();
}

uint KivoRoomModelQt::memberCount() const { return uint(m_members.size()); }

// Counts the members present whose id is marked as skipped. memberCount includes them: with 5
// members of whom 2 are skipped, memberCount gives 5 and this gives 2.
uint KivoRoomModelQt::skipMemberListCount() const
{
    uint n = 0;
    for (const UserModel &m : m_members)
        if (m_skip.contains(m->id()))
            ++n;
    return n;
}

// Skipped members count here too, so valid indexes for memberAt run from 0 to this number minus
// one.
int KivoRoomModelQt::memberListCount() const { return m_members.size(); }

// Gives a null member for an index outside the list. The index follows the sorted order, so it may
// name somebody else after the next addition, removal or sort.
UserModel KivoRoomModelQt::memberAt(int index) const
{
    if (index < 0 || index >= m_members.size())
        return {};
    return m_members.at(index);
}

// Gives a null member for an unknown id. m_byId and m_members must hold the same members;
// addMember and removeMember change both together.
UserModel KivoRoomModelQt::queryMember(const QString &id) const { return m_byId.value(id); }

bool KivoRoomModelQt::isMemberSkip(const UserModel &member) const
{
    return member && m_skip.contains(member->id());
}

// Suspensions nest, so each one needs its own resumeSortMember. Meanwhile resort does nothing: new
// members stay at the end and a role change moves nobody.
void KivoRoomModelQt::suspendSortMember()
{
    KivoEngineCalls::record(KivoRoomOperations::shape(KivoRoomOperations::RoomSuspendSortMember));
    ++m_sortSuspended;
}

// Sorts when the last suspension ends. After two suspends the first resume only brings the counter
// from 2 to 1; the second brings it to 0, sorts and reports the list.
void KivoRoomModelQt::resumeSortMember()
{
    KivoEngineCalls::record(KivoRoomOperations::shape(KivoRoomOperations::RoomResumeSortMember));
    // The counter stops at zero, so a resume without a suspend does not unbalance later pairs; it
    // still sorts and reports the list.
    if (m_sortSuspended > 0)
        --m_sortSuspended;
    if (m_sortSuspended == 0) {
        resort();
        // The list is sorted at once, but the signal is posted, so listeners hear of it only after
        // this call has returned.
        QPointer<KivoRoomModelQt> guard(this);
        KivoEngineCalls::post(this, [guard]() {
            if (guard)
                emit guard->memberListUpdated();
        });
    }
}

bool KivoRoomModelQt::isCloseAllMicrphone() const { return m_muteAll; }
bool KivoRoomModelQt::isCloseAllCamera() const { return m_closeAllCamera; }
bool KivoRoomModelQt::isMuted() const { return m_muteAll; }
bool KivoRoomModelQt::isLocked() const { return m_locked; }

// A shorthand for updateRoomState with the single switch "locked"; both end in switchByManager, so
// the same rules and logging apply.
void KivoRoomModelQt::updateLockStatus(bool locked)
{
    KivoEngineCalls::record(KivoRoomOperations::roomUpdateLockStatus(locked));
    switchByManager({{QStringLiteral("locked"), locked}});
}

void KivoRoomModelQt::updateRoomState(const QVariantMap &state)
{
    KivoEngineCalls::record(KivoRoomOperations::roomUpdateRoomState(state));
    switchByManager(state);
}

// Sends the embedded room only the switches whose wanted value differs from the present one. With
// nothing locked or muted, {locked: true, mute_all: false} becomes {locked: true}. Keys that
// roomState does not know are dropped.
void KivoRoomModelQt::switchByManager(const QVariantMap &state)
{
    if (!m_core) {
        // The room kept at a server tells its own controls (its events, its snapshot).
        KIVO_LOG("RoomEngine", "[%s][%s] room controls %s left to the server's room",
                 QJsonDocument(QJsonObject::fromVariantMap(state)).toJson(QJsonDocument::Compact).constData());
        return;
    }
    const QString waiting = QStringLiteral("support_wait");
    if (state.contains(waiting)) {
        // The waiting room goes to the core by its own call and is stored here directly, because
        // applyControls ignores this switch and no event would bring it to the model.
        m_core->setWaitingRoom(state.value(waiting).toBool());
        m_supportWait = state.value(waiting).toBool();
    }
    // The switches that change, as the room takes them: its events bring them to the model.
    const QVariantMap now = roomState();
    QJsonObject controls;
    for (auto it = state.constBegin(); it != state.constEnd(); ++it) {
        if (it.key() != waiting && now.contains(it.key()) && now.value(it.key()).toBool() != it.value().toBool())
            controls.insert(it.key(), it.value().toBool());
    }
    // Asking for the state that already holds makes no request to the core.
    if (controls.isEmpty())
        return;
    // On a refusal nothing has to be taken back: the fields behind these switches were not touched
    // here, so they still show the room's state.
    const int error = m_core->switchControls(this, controls).error;
    if (error != 0)
        KIVO_LOG_WARN("RoomEngine", "[WARN][%s][%s] room controls %s refused by the room: %d",
                      QJsonDocument(controls).toJson(QJsonDocument::Compact).constData(), error);
}

// Takes over a state map in which any key may be missing; a missing key keeps its value. Lock,
// mute and the three permissions are compared first, so applying the same map twice emits no
// signal the second time. Lock and mute are reported as not triggered by the own user.
void KivoRoomModelQt::applyRoomState(const QVariantMap &state)
{
    if (state.contains(QStringLiteral("locked")) && state.value(QStringLiteral("locked")).toBool() != m_locked)
        applyLock(state.value(QStringLiteral("locked")).toBool(), false);
    if (state.contains(QStringLiteral("mute_all")) && state.value(QStringLiteral("mute_all")).toBool() != m_muteAll)
        applyMuteAll(state.value(QStringLiteral("mute_all")).toBool(), false);
    // Stored without closeAllCameraTriggered, and it may go back to false here, which
    // applyCloseAllCamera cannot do.
    if (state.contains(QStringLiteral("close_all_camera")))
        m_closeAllCamera = state.value(QStringLiteral("close_all_camera")).toBool();
    if (state.contains(QStringLiteral("allow_control_camera"))
        && state.value(QStringLiteral("allow_control_camera")).toBool() != m_allowCamera)
        applyAllowControlCamera(state.value(QStringLiteral("allow_control_camera")).toBool());
    if (state.contains(QStringLiteral("allow_control_microphone"))
        && state.value(QStringLiteral("allow_control_microphone")).toBool() != m_allowMicrophone)
        applyAllowControlMicrophone(state.value(QStringLiteral("allow_control_microphone")).toBool());
    // The true marks the chat change as coming from remote.
    if (state.contains(QStringLiteral("allow_control_chat"))
        && state.value(QStringLiteral("allow_control_chat")).toBool() != m_allowChat)
        applyAllowControlChat(state.value(QStringLiteral("allow_control_chat")).toBool(), true);
    if (state.contains(QStringLiteral("support_wait")))
        m_supportWait = state.value(QStringLiteral("support_wait")).toBool();
}

// These keys are also the ones switchByManager accepts: a switch missing from this map would be
// dropped there without a request.
QVariantMap KivoRoomModelQt::roomState() const
{
    return {
        {QStringLiteral("locked"), m_locked},
        {QStringLiteral("mute_all"), m_muteAll},
        {QStringLiteral("close_all_camera"), m_closeAllCamera},
        {QStringLiteral("allow_control_camera"), m_allowCamera},
        {QStringLiteral("allow_control_microphone"), m_allowMicrophone},
        {QStringLiteral("allow_control_chat"), m_allowChat},
        {QStringLiteral("support_wait"), m_supportWait},
    };
}

bool KivoRoomModelQt::isAllowControlCamera() const { return m_allowCamera; }
bool KivoRoomModelQt::isAllowControlMicrophone() const { return m_allowMicrophone; }
bool KivoRoomModelQt::isAllowControlChat() const { return m_allowChat; }
bool KivoRoomModelQt::supportAttendeeWait() const { return m_supportWait; }

int KivoRoomModelQt::sharingState() const { return m_sharingState; }

// Works within the call and returns whether the model ends in the wanted state. That needs an
// applier that runs at once: without one, applyOwn only logs, the state stays and the result is
// false.
bool KivoRoomModelQt::setSharingState(bool sharing)
{
    // The state is a number, with anything but 0 counting as sharing. Asking for the state already
    // held answers false, and nothing is recorded or checked.
    if ((m_sharingState != 0) == sharing)
        return false;
    // What the sharing windows see is the own member's intent on the room: the embedded room
    // decides it here, a room kept at a server hears of it (KivoEngineCalls::record carries it).
    // It shows here at once, whatever the room says: a refusal is logged, not told.
    const int refusal = m_sharingRules && !KivoEngineCalls::forwarding()
        ? m_sharingRules(RiloRoomProtocol::Intent::Sharing, {{QStringLiteral("sharing"), sharing}})
        : 0;
    if (refusal != 0)
        KIVO_LOG_WARN("RoomEngine", "[WARN][%s][%s] sharing state %d not kept by the room: %d", int(sharing), refusal);
    KivoEngineCalls::record(KivoRoomOperations::roomSetSharingState(sharing));
    // The state reaches the model as the others hear of it; the windows hear of it after the call.
    const QScopedValueRollback<bool> posted(m_postOwnSignals, true);
    // Passing through the applier ends the call with both flags set, which makes applySharingState
    // post sharingStateChanged and leave out the signal for remote changes.
    applyOwn({{QStringLiteral("event"), RiloRoomProtocol::name(RiloRoomProtocol::Event::Sharing)},
              {QStringLiteral("sharing"), sharing},
              {QStringLiteral("user"), m_self ? m_self->id() : QString()}});
    return (m_sharingState != 0) == sharing;
}

// The variant with an answer: the return value tells only whether the request was started, and the
// state changes when the answer allows it. If the model is gone by then, the completion is not
// called.
bool KivoRoomModelQt::setSharingState(bool sharing, Completion completion)
{
    QPointer<KivoRoomModelQt> guard(this);
    const uint seq = KivoEngineCalls::start(this, KivoRoomOperations::roomSetSharingStateRequest(m_facts.id, sharing),
                                            [guard, sharing, completion](const KivoEngineAnswer &answer) {
        if (!guard)
            return;
        int error = answer.error;
        // An answer of the room service is already the room's decision, so the local rules are
        // asked only for an answer from elsewhere that carries no error.
        if (error == 0 && !answer.roomService && guard->m_sharingRules)
            error = guard->m_sharingRules(RiloRoomProtocol::Intent::Sharing, {{QStringLiteral("sharing"), sharing}});
        // The state as the room took it reaches the model as the others hear of it.
        if (error == 0)
            guard->applyOwn({{QStringLiteral("event"), RiloRoomProtocol::name(RiloRoomProtocol::Event::Sharing)},
                             {QStringLiteral("sharing"), sharing},
                             {QStringLiteral("user"), guard->m_self ? guard->m_self->id() : QString()}});
        // The completion runs after the state was applied, so it can read the new state from the
        // model. On an error the value still carries the wanted state; only the error tells that
        // it was not taken.
        if (guard && completion)
            completion(error, guard->id(), answer.scriptedValue ? answer.value : QVariant(sharing));
    });
    return seq != 0;
}

QString KivoRoomModelQt::currentSharingModuleId() const { return m_currentModuleId; }

// Two ways in. With byMember the rules are asked, a request is started and the choice is applied
// as an own event; otherwise the id is simply written as this client's view. False means that the
// choice was refused or could not be sent, and the current module is then unchanged.
bool KivoRoomModelQt::setCurrentSharingModuleId(const QString &id, bool byMember)
{
    // The own member's choice is the room's to allow; another member's is followed as it came.
    const int refusal = byMember && m_sharingRules && !KivoEngineCalls::forwarding()
        ? m_sharingRules(RiloRoomProtocol::Intent::ModuleCurrent, {{QStringLiteral("id"), id}})
        : 0;
    if (refusal != 0) {
        KIVO_LOG_WARN("RoomEngine", "[WARN][%s][%s] current sharing module %s refused: %d", id.toUtf8().constData(), refusal);
        return false;
    }
    KIVO_LOG("RoomEngine", "[%s][%s] current sharing module: %s -> %s, by member: %d",
             m_currentModuleId.toUtf8().constData(), id.toUtf8().constData(), int(byMember));
    if (!byMember) {
        // Another member's choice followed on this screen: this client's view.
        KivoEngineCalls::record(KivoRoomOperations::roomSetCurrentSharingModuleId(id, byMember));
        // Written without currentSharingModuleChanged; a caller that needs the signal has to go
        // through applyCurrentSharingModule.
        m_currentModuleId = id;
        return true;
    }
    // The choice shows at once; where the room refuses it (its answer), it is taken back to the
    // module shown before, unless the room's current module changed meanwhile.
    const QString previous = m_currentModuleId;
    QPointer<KivoRoomModelQt> guard(this);
    const uint seq = KivoEngineCalls::start(this, KivoRoomOperations::roomSetCurrentSharingModuleId(id, byMember),
                                            [guard, id, previous](const KivoEngineAnswer &answer) {
        // Only a choice that still stands is taken back. If A was shown and B is refused, the
        // model returns to A; if C became current in the meantime, C stays.
        if (!guard || answer.error == 0 || guard->m_currentModuleId != id)
            return;
        KIVO_LOG_WARN("RoomEngine", "[WARN][%s][%s] current sharing module %s refused by the room: %d, back to %s",
                      id.toUtf8().constData(), answer.error, previous.toUtf8().constData());
        // Calls the applier directly instead of applyOwn: with m_applyingOwn set,
        // applyCurrentSharingModule would stay silent and the windows would not learn of the step
        // back.
        if (guard->m_applier)
            guard->m_applier({{QStringLiteral("event"), RiloRoomProtocol::name(RiloRoomProtocol::Event::CurrentModule)},
                              {QStringLiteral("id"), previous}});
    });
    // Nothing has been applied yet, so a request that was not sent needs no undoing.
    if (seq == 0)
        return false;
    // The choice as the room took it reaches the model as the others hear of it.
    applyOwn({{QStringLiteral("event"), RiloRoomProtocol::name(RiloRoomProtocol::Event::CurrentModule)},
              {QStringLiteral("id"), id},
              {QStringLiteral("user"), m_self ? m_self->id() : QString()},
              {QStringLiteral("name"), m_self ? m_self->name() : QString()}});
    return true;
}

// Follows the module named by a parameter map. Only the creator's id is passed on as the user; the
// name stays empty.
void KivoRoomModelQt::updateCurrentSharingModuleInner(const QVariantMap &params)
{
    KivoEngineCalls::record(KivoRoomOperations::roomUpdateCurrentSharingModuleInner(params));
    const QVariant id = params.value(kKivoSharingModuleId);
    // Brings the id to one text form before comparing, so 42 and "42" both give "42". A missing
    // id, 0 or text that is no number gives the empty id, which means no current module.
    const QString text = id.isValid() && id.toULongLong() != 0 ? QString::number(id.toULongLong()) : QString();
    if (text == m_currentModuleId)
        return;
    applyCurrentSharingModule(text, params.value(kKivoSharingModuleCreatorId).toString(), QString());
}

KivoRemoteLayoutModeState KivoRoomModelQt::remoteLayoutModeState() const { return m_layout; }

// Sends the layout and, once it is allowed, applies it as an own event. The return value tells
// only whether the request was started. The guard belongs to the caller and covers the completion,
// not the layout itself.
bool KivoRoomModelQt::synchronizeLayout(bool syncing, int mode, const QString &speakerId,
                                        const QString &modifyUserId, QPointer<QObject> guard,
                                        Completion completion)
{
    QPointer<KivoRoomModelQt> self(this);
    // Remembered now because a null guard is ambiguous later: given as null it means that the
    // caller wants no guard, while one that became null means that the caller is gone.
    const bool hasGuard = !guard.isNull();
    const uint seq = KivoEngineCalls::start(this, KivoRoomOperations::roomSynchronizeLayout(syncing, mode, speakerId, modifyUserId),
                                            [self, guard, hasGuard, syncing, mode, speakerId, modifyUserId,
                                             completion](const KivoEngineAnswer &answer) {
        if (!self)
            return;
        int error = answer.error;
        // As with the sharing state, the local rules decide only where the room service has not
        // answered itself.
        if (error == 0 && !answer.roomService && self->m_sharingRules)
            error = self->m_sharingRules(RiloRoomProtocol::Intent::Layout, {{QStringLiteral("syncing"), syncing},
                                                                           {QStringLiteral("mode"), mode},
                                                                           {QStringLiteral("speaker"), speakerId}});
        // The layout as the room took it reaches the model as the others hear of it.
        if (error == 0)
            self->applyOwn({{QStringLiteral("event"), RiloRoomProtocol::name(RiloRoomProtocol::Event::Layout)},
                            {QStringLiteral("layout"), QJsonObject{{QStringLiteral("syncing"), syncing},
                                                                   {QStringLiteral("mode"), mode},
                                                                   {QStringLiteral("speaker"), speakerId},
                                                                   {QStringLiteral("modifier"), modifyUserId}}}});
        // By now an allowed layout is in the model even if the guard object has gone; only the
        // completion is withheld.
        if (!self || (hasGuard && !guard))
            return;
        if (completion)
            completion(error, self->id(), answer.scriptedValue ? answer.value : QVariant(mode));
    });
    return seq != 0;
}

// The rules return 0 to allow an intent and an error code to refuse it. With an empty function no
// local check takes place.
void KivoRoomModelQt::setSharingRules(std::function<int(RiloRoomProtocol::Intent, const QJsonObject &)> rules)
{
    m_sharingRules = std::move(rules);
}

// A null core marks a room kept at a server: switchByManager then changes nothing, and
// configuration stays in this model.
void KivoRoomModelQt::setRoomCore(std::shared_ptr<KivoRoomCore> core)
{
    m_core = std::move(core);
}

void KivoRoomModelQt::setEventApplier(std::function<void(const QJsonObject &)> applier)
{
    m_applier = std::move(applier);
}

// Plays a change of the own user through the applier as if it were an event of the room. Without
// an applier the change is lost except for a log line, so the applier must be set before own
// changes are made.
void KivoRoomModelQt::applyOwn(const QJsonObject &event)
{
    if (!m_applier) {
        KIVO_LOG_WARN("RoomEngine", "[WARN][%s][%s] no event applier for the own %s",
                      event.value(QStringLiteral("event")).toString().toUtf8().constData());
        return;
    }
    // Set only while the applier runs, and put back to its former value rather than to false, so
    // an own event raised inside another does not end the outer one's mark.
    const QScopedValueRollback<bool> own(m_applyingOwn, true);
    m_applier(event);
}

std::shared_ptr<KivoRoomCore> KivoRoomModelQt::roomCore() const
{
    return m_core;
}

QString KivoRoomModelQt::localSpeakerId() const { return m_localSpeakerId; }

// The field changes at once and the signal follows later, carrying its own id. After quick changes
// to A and then B, the signal for A still says A while localSpeakerId already returns B. An
// unchanged id posts nothing.
void KivoRoomModelQt::setLocalSpeakerId(const QString &id)
{
    if (m_localSpeakerId == id)
        return;
    m_localSpeakerId = id;
    QPointer<KivoRoomModelQt> guard(this);
    KivoEngineCalls::post(this, [guard, id]() {
        if (guard)
            emit guard->localSpeakerIdChanged(id);
    });
}

QString KivoRoomModelQt::seeHimOnlyId() const { return m_seeHimOnlyId; }

// Same pattern as the local speaker: the new id can be read at once, the signal is posted, and a
// repeated id is ignored.
void KivoRoomModelQt::setSeeHimOnlyId(const QString &id)
{
    if (m_seeHimOnlyId == id)
        return;
    m_seeHimOnlyId = id;
    QPointer<KivoRoomModelQt> guard(this);
    KivoEngineCalls::post(this, [guard, id]() {
        if (guard)
            emit guard->seeHimOnlyUserIdChanged(id);
    });
}

// Creates an action at its first request and returns the same object from then on; an unknown key
// gives a null pointer. The handler refers to the model weakly, because the shared action may be
// held by others after the model is gone.
QSharedPointer<QAction> KivoRoomModelQt::action(const QString &key)
{
    auto it = m_actions.find(key);
    if (it != m_actions.end())
        return it.value();
    // Each key listed here needs its branch in onControlAction, which ignores keys it does not
    // know; such an action would exist but do nothing.
    static const QStringList keys = {kKivoRoomControlLockFlag, kKivoRoomControlAllowControlVideoManually,
                                     kKivoRoomControlAllowControlAudioManually, kKivoRoomControlEnableTalk,
                                     kKivoRoomControlEnableVideo, kKivoRoomControlDisableAudio,
                                     kKivoRoomControlEnableAudio};
    if (!keys.contains(key))
        return {};
    QSharedPointer<QAction> act(new QAction());
    act->setObjectName(key);
    QPointer<KivoRoomModelQt> guard(this);
    // toggled() carries the wanted state of the switches; triggered(bool) the mass actions and
    // the lock. A checkable action emits both: the switches listen to toggled only.
    const bool isSwitch = key == kKivoRoomControlAllowControlVideoManually
        || key == kKivoRoomControlAllowControlAudioManually || key == kKivoRoomControlEnableTalk;
    if (isSwitch) {
        connect(act.data(), &QAction::toggled, this, [guard, key](bool checked) {
            if (guard)
                guard->onControlAction(key, checked);
        });
    } else {
        connect(act.data(), &QAction::triggered, this, [guard, key](bool checked) {
            if (guard)
                guard->onControlAction(key, checked);
        });
    }
    // Stored before the sync, because syncControlActions walks m_actions; this gives the new
    // action its check state before anybody sees it.
    m_actions.insert(key, act);
    syncControlActions();
    return act;
}

// Tells freshly connected windows how microphone and camera start. The values are worked out when
// the posted call runs, so a switch changed in between is already included.
void KivoRoomModelQt::connectUI()
{
    KivoEngineCalls::record(KivoRoomOperations::shape(KivoRoomOperations::RoomConnectUI));
    QPointer<KivoRoomModelQt> guard(this);
    KivoEngineCalls::post(this, [guard]() {
        if (!guard)
            return;
        // Both conditions must hold: with microphones allowed but everybody muted, the window gets
        // false.
        emit guard->initMicrphoneState(guard->m_allowMicrophone && !guard->m_muteAll);
        emit guard->initCameraState(guard->m_allowCamera && !guard->m_closeAllCamera);
    });
}

// Until this is set, selfIsManager answers false and own events carry an empty user id.
void KivoRoomModelQt::setSelf(const UserModel &self) { m_self = self; }
// Replaces the whole configuration, so keys missing from the new map fall back to the defaults
// given to getRoomConfig. A core is told only if it is already set; setRoomCore does not hand over
// earlier values.
void KivoRoomModelQt::setConfig(const QVariantMap &config)
{
    m_config = config;
    if (m_core)
        m_core->configure(QJsonObject::fromVariantMap(config));
}

// Changes one key and leaves the others; the core, if there is one, gets just this key.
void KivoRoomModelQt::setConfigValue(const QString &key, const QVariant &value)
{
    m_config.insert(key, value);
    if (m_core)
        m_core->configure({{key, QJsonValue::fromVariant(value)}});
}

// Refuses a null member and an id already present; in the second case the first object stays and
// no signal is sent.
bool KivoRoomModelQt::addMember(const UserModel &member, bool skip)
{
    if (!member || m_byId.contains(member->id()))
        return false;
    m_members.append(member);
    m_byId.insert(member->id(), member);
    if (skip)
        m_skip.insert(member->id());
    QPointer<KivoRoomModelQt> guard(this);
    // The member reports its state changes through this hook. It holds the model weakly, since a
    // shared member can outlive it.
    member->setStateChangedHook([guard](const QString &userId) {
        if (guard)
            guard->emitUserStateChanged(userId);
    });
    // Sorted before the signals, so a listener that reads the list at once finds the final order.
    // These signals are emitted directly, not posted.
    resort();
    emit memberListUpdated();
    emit memberCountChanged(memberCount());
    return true;
}

// Returns the removed member so that the caller can still use it, or null for an unknown id, with
// no signals then. The others keep their order, so no sort is needed.
UserModel KivoRoomModelQt::removeMember(const QString &id)
{
    UserModel member = m_byId.take(id);
    if (!member)
        return {};
    m_members.removeAll(member);
    m_skip.remove(id);
    // Whoever still holds the member may go on changing it; without the hook those changes no
    // longer reach this room.
    member->setStateChangedHook(nullptr);
    // A member who left cannot stay the local speaker. The signal for this is posted and so comes
    // after the two list signals below.
    if (m_localSpeakerId == id)
        setLocalSpeakerId(QString());
    emit memberListUpdated();
    emit memberCountChanged(memberCount());
    return member;
}

// An unknown id or an unchanged mark is ignored without signals. memberCountChanged carries the
// same number as before, since only skipMemberListCount moves.
void KivoRoomModelQt::setMemberSkip(const QString &id, bool skip)
{
    if (!m_byId.contains(id) || m_skip.contains(id) == skip)
        return;
    if (skip)
        m_skip.insert(id);
    else
        m_skip.remove(id);
    emit memberListUpdated();
    emit memberCountChanged(memberCount());
}

// A stable sort keeps members that compare equal in their present order, so they do not change
// places at each update.
void KivoRoomModelQt::resort()
{
    if (m_sortSuspended > 0)
        return;
    std::stable_sort(m_members.begin(), m_members.end(), KivoRoomUserSorter(true));
}

// The signal goes out first, then the single hook, so slots connected directly have already run
// when the hook is called.
void KivoRoomModelQt::emitUserStateChanged(const QString &userId)
{
    emit userStateChanged(userId);
    if (m_userStateHook)
        m_userStateHook(userId);
}

// The actions are synced before the signals, so a slot that looks at the lock action finds it
// matching the new state. The second argument is true for an own change and false for one from
// elsewhere.
void KivoRoomModelQt::applyLock(bool locked, bool second)
{
    m_locked = locked;
    syncControlActions();
    emit roomLockChanged(locked, second);
    emit roomLockStatusChanged(locked);
}

// Applies switches reported by the room. For lock and permissions an own change is signalled even
// if the value is the same, so that the user's action gets its answer, while one from others is
// signalled only when it differs.
void KivoRoomModelQt::applyControls(const QVariantMap &controls, bool own)
{
    using Control = RiloRoomProtocol::Control;
    for (auto it = controls.constBegin(); it != controls.constEnd(); ++it) {
        const bool value = it.value().toBool();
        switch (RiloRoomProtocol::controlOf(it.key())) {
        case Control::Locked:
            if (own || value != m_locked)
                applyLock(value, own);
            break;
        case Control::MuteAll:
            // Not compared with the present value: a second "mute all" is a new order to members
            // who have unmuted themselves since, so it is signalled again.
            applyMuteAll(value, own);
            break;
        // Only closing is an order with a signal. The value false just clears the flag and opens
        // nobody's camera.
        case Control::CloseAllCamera:
            if (value)
                applyCloseAllCamera(own);
            else
                m_closeAllCamera = false;
            break;
        case Control::AllowControlCamera:
            if (own || value != m_allowCamera)
                applyAllowControlCamera(value);
            break;
        case Control::AllowControlMicrophone:
            if (own || value != m_allowMicrophone)
                applyAllowControlMicrophone(value);
            break;
        case Control::AllowControlChat:
            // The chat signal asks whether the change came from remote, the opposite of own.
            if (own || value != m_allowChat)
                applyAllowControlChat(value, !own);
            break;
        case Control::SupportWait:
        case Control::Unknown:
            break;
        }
    }
}

// Emits on each call, even for an unchanged value; a caller that wants only real changes has to
// compare first, as applyRoomState does.
void KivoRoomModelQt::applyMuteAll(bool muted, bool isSelfTrigger)
{
    m_muteAll = muted;
    if (muted)
        emit closeAllMicrphoneTriggered(isSelfTrigger);
    else
        emit openAllMicrphoneTriggered(isSelfTrigger);
}

// Can only set the flag; clearing it is done in applyControls and applyRoomState.
void KivoRoomModelQt::applyCloseAllCamera(bool isSelfTrigger)
{
    m_closeAllCamera = true;
    emit closeAllCameraTriggered(isSelfTrigger);
}

// The action is brought in line first, with its signals blocked, so the change does not come back
// as a new request.
void KivoRoomModelQt::applyAllowControlCamera(bool allowed)
{
    m_allowCamera = allowed;
    syncControlActions();
    emit allowControlCamera(allowed);
}

void KivoRoomModelQt::applyAllowControlMicrophone(bool allowed)
{
    m_allowMicrophone = allowed;
    syncControlActions();
    emit allowControlMicrphone(allowed);
}

void KivoRoomModelQt::applyAllowControlChat(bool allowed, bool fromRemote)
{
    m_allowChat = allowed;
    syncControlActions();
    emit allowControlChat(allowed, fromRemote);
}

void KivoRoomModelQt::setSupportAttendeeWait(bool on) { m_supportWait = on; }

bool KivoRoomModelQt::isWithoutMedia() const { return m_withoutMedia; }

// Takes effect once: later calls find the flag set and emit nothing.
void KivoRoomModelQt::applyMediaUnavailable()
{
    if (m_withoutMedia)
        return;
    m_withoutMedia = true;
    emit mediaUnavailable();
}

// Chooses the signals by origin. An own start through the plain setSharingState goes from 0 to 1
// and posts sharingStateChanged(1). An own one through the variant with a completion emits it
// directly. One from another member emits it and then sharingStateChangedByRemote(true).
void KivoRoomModelQt::applySharingState(bool sharing, bool byRemote)
{
    const int state = sharing ? 1 : 0;
    if (m_sharingState == state)
        return;
    m_sharingState = state;
    const bool byOther = byRemote && !m_applyingOwn;
    if (m_postOwnSignals && m_applyingOwn) {
        QPointer<KivoRoomModelQt> guard(this);
        KivoEngineCalls::post(this, [guard, state]() {
            if (guard)
                emit guard->sharingStateChanged(state);
        });
        return;
    }
    emit sharingStateChanged(state);
    if (byOther)
        emit sharingStateChangedByRemote(sharing);
}

// An own choice is stored silently, since its caller already knows it; others are announced with
// the module shown before and the one who chose.
void KivoRoomModelQt::applyCurrentSharingModule(const QString &id, const QString &userId, const QString &userName)
{
    const QString old = m_currentModuleId;
    if (old == id)
        return;
    m_currentModuleId = id;
    if (!m_applyingOwn)
        emit currentSharingModuleChanged(old, id, userId, userName);
}

// Stored before the signal and emitted even when nothing differs, so listeners must cope with
// repeats.
void KivoRoomModelQt::applyLayoutSync(const KivoRemoteLayoutModeState &state)
{
    m_layout = state;
    emit synchronizeLayoutChanged(state.syncing, state.mode, state.speakerId, state.modifyUserId);
}

// Only passes the control on; the model keeps nothing of it, so a listener that connects later
// cannot ask for it.
void KivoRoomModelQt::applyRoomControl(const QString &key, const QVariantMap &value)
{
    emit roomControlChanged(key, value);
}

// Gives a member a new role and brings along what depends on it: permissions, allowed actions and
// list order. An unknown member or an unchanged role does nothing.
void KivoRoomModelQt::applyRole(const QString &userId, int role)
{
    UserModel member = m_byId.value(userId);
    if (!member || member->role() == role)
        return;
    member->applyRole(role);
    // A manager gets all permissions. Losing that role takes full permissions back to none, while
    // a member with only some permissions keeps them when changing between roles that do not
    // manage.
    if (isManagerRole(role))
        member->applyPermissions(kKivoPermissionAll);
    else if (member->permissions() == kKivoPermissionAll)
        member->applyPermissions(kKivoPermissionNone);
    // Runs over all members, because the changed role may be the own user's, and that decides
    // which actions are allowed on everybody. It is read after applyRole so that the new role
    // counts.
    const bool manager = selfIsManager();
    for (const UserModel &m : m_members)
        m->setActionsAllowed(manager);
    resort();
    if (member->isCurrentUser())
        emit currentUserRoleChanged(role);
    emit memberListUpdated();
}

void KivoRoomModelQt::applyAssistantNotice(const QString &userId, const QString &nickName, int type)
{
    emit assistantInfoNotify(userId, nickName, type);
}

void KivoRoomModelQt::applyActionRefused(int error)
{
    emit actionRefused(error);
}

// There is one hook; setting another replaces it, and an empty function removes it.
void KivoRoomModelQt::setUserStateHook(std::function<void(const QString &)> hook)
{
    m_userStateHook = std::move(hook);
}

void KivoRoomModelQt::clearRegisteredFuncs()
{
    for (const UserModel &m : m_members)
        m->clearRegisteredFuncs();
}

// Without an own member the answer is false, so nothing is allowed before the own user is known.
bool KivoRoomModelQt::selfIsManager() const { return m_self && isManagerRole(m_self->role()); }

// Turns a triggered action into a request. The key yields the operation with its wanted value for
// the request, and the control with its value for the rules. No field changes here: success
// arrives as an event, and a refusal puts the action back and emits the matching failure signal.
void KivoRoomModelQt::onControlAction(const QString &key, bool checked)
{
    using Control = RiloRoomProtocol::Control;
    KivoRoomOperations::Operation operation = KivoRoomOperations::NoOperation;
    bool wanted = checked;
    Control control = Control::Unknown;
    bool value = checked;
    if (key == kKivoRoomControlLockFlag) {
        operation = KivoRoomOperations::RoomLock;
        // The lock works as a push button: the wanted value is the opposite of the present state,
        // whatever the check state says. An unlocked room gives true, a locked one false.
        wanted = !m_locked;
        control = Control::Locked;
        value = wanted;
    } else if (key == kKivoRoomControlAllowControlVideoManually) {
        operation = KivoRoomOperations::RoomAllowControlCamera;
        control = Control::AllowControlCamera;
    } else if (key == kKivoRoomControlAllowControlAudioManually) {
        operation = KivoRoomOperations::RoomAllowControlMicrophone;
        control = Control::AllowControlMicrophone;
    } else if (key == kKivoRoomControlEnableTalk) {
        operation = KivoRoomOperations::RoomAllowControlChat;
        control = Control::AllowControlChat;
    } else if (key == kKivoRoomControlEnableVideo) {
        operation = KivoRoomOperations::RoomCloseAllCamera;
        // Its effect is closing all cameras, whatever the check state (so the request says).
        wanted = true;
        control = Control::CloseAllCamera;
        value = true;
    } else if (key == kKivoRoomControlDisableAudio) {
        operation = KivoRoomOperations::RoomMuteAll;
        wanted = true;
        control = Control::MuteAll;
        value = true;
    } else if (key == kKivoRoomControlEnableAudio) {
        operation = KivoRoomOperations::RoomUnmuteAll;
        // Unmuting is the mute-all control with the value false, not a control of its own.
        wanted = false;
        control = Control::MuteAll;
        value = false;
    } else {
        return;
    }
    KIVO_LOG("RoomEngine", "[%s][%s] room control: %s, value: %d", key.toUtf8().constData(), int(wanted));
    QPointer<KivoRoomModelQt> guard(this);
    const QJsonObject intent{{QStringLiteral("key"), RiloRoomProtocol::name(control)}, {QStringLiteral("value"), value}};
    const uint seq = KivoEngineCalls::start(this, KivoRoomOperations::roomControl(operation, m_facts.id, wanted),
                                            [guard, key, intent](const KivoEngineAnswer &answer) {
        if (!guard)
            return;
        // The room decides as it is when the switch reaches it (managers change room-wide
        // controls) and tells the members it switches; a room kept elsewhere decides itself.
        const int error = answer.verdict(
            [&] { return KivoRoomCore::decide(guard.data(), RiloRoomProtocol::Intent::Control, intent).error; });
        if (error != 0)
            KIVO_LOG_WARN("RoomEngine", "[WARN][%s][%s] room control: %s failed, error: %d",
                          key.toUtf8().constData(), error);
        // A switch the room made reaches the models with the room's event (the own member's
        // "controls", and the members it switched); a refusal is told here.
        if (error == 0)
            return;
        // Qt has already changed the check state of a checkable action when the user clicked, so
        // after a refusal it must be set back to the room's value. The signal carries the lock
        // state that remains.
        if (key == kKivoRoomControlLockFlag) {
            guard->syncControlActions();
            emit guard->roomLockFailed(guard->m_locked, error);
        } else if (key == kKivoRoomControlAllowControlVideoManually) {
            guard->syncControlActions();
            emit guard->allowControlCameraFailed(error);
        } else if (key == kKivoRoomControlAllowControlAudioManually) {
            guard->syncControlActions();
            emit guard->allowControlMicrphoneFailed(error);
        } else if (key == kKivoRoomControlEnableTalk) {
            guard->syncControlActions();
            emit guard->allowControlChatFailed(error);
        } else if (key == kKivoRoomControlEnableVideo) {
            // The mass actions have no check state that follows the room, so the failure signal is
            // enough.
            emit guard->closeAllCameraFailed(error);
        } else if (key == kKivoRoomControlDisableAudio) {
            emit guard->closeAllMicrphoneFailed(error);
        } else if (key == kKivoRoomControlEnableAudio) {
            emit guard->openAllMicrphoneFailed(error);
        }
    });
    // No answer will follow a request that was not sent, so the switch the user has just moved is
    // put back here, without a failure signal.
    if (seq == 0)
        syncControlActions();
}

// Makes the existing actions show the fields. The mass actions have no branch here and stay as
// they are.
void KivoRoomModelQt::syncControlActions()
{
    for (auto it = m_actions.begin(); it != m_actions.end(); ++it) {
        QAction *act = it.value().data();
        // Without the blocker setChecked would emit toggled, which onControlAction takes for a
        // user's wish and sends out as a new request.
        const QSignalBlocker blocker(act);
        if (it.key() == kKivoRoomControlAllowControlVideoManually) {
            // A new QAction is not checkable, and toggled comes only from a checkable one, so this
            // is what makes the switches work at all.
            act->setCheckable(true);
            act->setChecked(m_allowCamera);
        } else if (it.key() == kKivoRoomControlAllowControlAudioManually) {
            act->setCheckable(true);
            act->setChecked(m_allowMicrophone);
        } else if (it.key() == kKivoRoomControlEnableTalk) {
            act->setCheckable(true);
            act->setChecked(m_allowChat);
        } else if (it.key() == kKivoRoomControlLockFlag && act->isCheckable()) {
            // The lock action is not made checkable here; its mark follows m_locked only if
            // somebody else has made it so.
            act->setChecked(m_locked);
        }
    }
}
