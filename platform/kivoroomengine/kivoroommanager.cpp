/*
 * Carries one member through one room at a time: it starts the entry, builds the models of the
 * room and the own member, and turns requests and injected events into model changes and signals.
 * An entry runs from enter or enterWithToken through startEntry and an engine call to finishEntry,
 * which sets m_room and m_self; dropRoom is the way back. Where an answer was not already decided
 * by a room service, KivoRoomCore decides it. Assistant requests go out through registered
 * functions and wait in m_pending, by sequence number, for their callback. Answers that need the
 * manager hold it through a QPointer.
 */
#include "platform/kivoroomengine/kivoroommanager.h"

#include "platform/kivoappdc/kivoappdcrooms.h"
#include "platform/kivoroomengine/kivoenginecalls.h"
#include "platform/kivoroomengine/kivoroomcore.h"
#include "platform/kivoroomengine/kivoroomengineinterceptor.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/localbackend/kivolocalroomtoken.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoroomengine/kivouserinterface.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomask.h"
#include "platform/oscompat/kivotimescale.h"
#include "platform/riloroomcore/riloroomsharing.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Handed to KivoEngineCalls::start with the entry call alone. m_entering stays set for that time,
// so another entry is refused meanwhile and a leave answer has to wait.
constexpr int kEnterDelayMs = 50;

bool isManagerRole(int role) { return RiloRoomProtocol::manages(role); }

} // namespace

KivoRoomManager::KivoRoomManager(QObject *parent)
    : QObject(parent)
{
}

// Pending completions are not answered here and no signal is emitted; that is dropRoom's work.
// Only the ties that reach outside the manager are undone: the registered rooms source and the
// functions set on the room model, which other holders of the shared pointer may keep alive.
KivoRoomManager::~KivoRoomManager()
{
    // Zero means that no source is registered. That is the case before an entry and also after one
    // that a room service decided.
    if (m_roomsSource != 0)
        KivoAppDCRooms::removeSource(m_roomsSource);
    if (m_room)
        m_room->clearRegisteredFuncs();
}

// Enters with facts the caller already knows. The room id serves as the room number too, and host,
// company and begin time stay at their defaults. A return of true only says that the entry has
// started; its outcome comes with enterResult.
bool KivoRoomManager::enter(const QString &roomId, const QString &roomTitle, const QString &userId,
                            const QString &userName, int role)
{
    KIVO_LOG("RoomEngine", "[%s][%s] room id: %s, user id: %s, role: %d", roomId.toUtf8().constData(),
             userId.toUtf8().constData(), role);
    Entry entry;
    entry.roomId = roomId;
    entry.title = roomTitle;
    entry.number = roomId;
    entry.userId = userId;
    entry.userName = userName;
    entry.role = role;
    // The value 1 marks an entry by id and 0 one by token. startEntry derives both the recorded
    // operation and the reported function name from it.
    entry.reportOp = 1;
    // An entry without a room or a user is only recorded: no client report is made and enterResult
    // is not emitted, so the caller has nothing but the return value to go by.
    if (roomId.isEmpty() || userId.isEmpty()) {
        KivoEngineCalls::record(KivoRoomOperations::managerEnter(KivoRoomOperations::ManagerEnter, roomId, userId, role));
        return false;
    }
    return startEntry(entry);
}

// Takes every fact of the entry from the decoded token, then joins the same path as enter. flag1
// is passed on only in the record of a token that cannot be read, and flag2 only appears in the
// log line.
bool KivoRoomManager::enterWithToken(const QString &token, int flag1, int flag2)
{
    KIVO_LOG("RoomEngine", "[%s][%s] token: %s, %d, %d", kivoMask(token).toUtf8().constData(), flag1, flag2);
    KivoLocalRoomToken decoded;
    if (!KivoLocalRoomToken::decode(token.toUtf8(), &decoded)) {
        KivoEngineCalls::record(
            KivoRoomOperations::managerEnter(KivoRoomOperations::ManagerEnterWithToken, QString(), QString(), flag1));
        KIVO_LOG_ERROR("RoomEngine", "[ERROR][%s][%s] the room token cannot be read");
        return false;
    }
    Entry entry;
    entry.roomId = decoded.meetingId;
    entry.title = decoded.title;
    entry.number = decoded.number;
    // A numeric host id of 0 stands for no host and becomes an empty string, not "0", so that it
    // cannot match a user whose id is "0".
    entry.hostId = decoded.hostId ? QString::number(decoded.hostId) : QString();
    entry.hostName = decoded.hostName;
    entry.beginMs = decoded.beginMs;
    entry.companyId = decoded.companyId;
    entry.companyName = decoded.companyName;
    entry.waitingRoom = decoded.waitingRoom;
    // A token that names no user is taken as the host's own, so the host's id and name become the
    // member's.
    if (decoded.userId.isEmpty()) {
        entry.userId = entry.hostId;
        entry.userName = decoded.hostName;
    } else {
        entry.userId = decoded.userId;
        entry.userName = decoded.userName;
    }
    // The role follows from comparing the two ids. With host 7, a token for user "7" or for no
    // user enters as host, and one for user "8" enters as attendee.
    entry.role = entry.userId == entry.hostId ? KivoUserRoleHost : KivoUserRoleAttendee;
    entry.reportOp = 0;
    return startEntry(entry);
}

// Built twice for each successful entry: in startEntry for prepareEntry, and again in finishEntry
// for completeEntry. Between the two, only what startEntry copies back into the entry survives,
// which is the facts and the role. Switches are derived afresh from the entry each time.
KivoRoomEntryPlan KivoRoomManager::entryPlan(const Entry &entry)
{
    KivoRoomEntryPlan plan;
    plan.facts.id = entry.roomId;
    plan.facts.number = entry.number;
    plan.facts.title = entry.title;
    plan.facts.hostId = entry.hostId;
    plan.facts.hostName = entry.hostName;
    plan.facts.beginTime = entry.beginMs;
    plan.role = entry.role;
    // A meeting arranged with a waiting room opens a room that supports attendee waiting.
    if (entry.waitingRoom)
        plan.switches.insert(QStringLiteral("support_wait"), true);
    return plan;
}

// The common path of both ways to enter. It takes the entry by value because the interceptor's
// changes are written into it before it is captured for the answer.
bool KivoRoomManager::startEntry(Entry entry)
{
    // Chosen before anything can fail, so a refused entry is recorded under the same operation as
    // a started one.
    const KivoRoomOperations::Operation operation =
        entry.reportOp == 0 ? KivoRoomOperations::ManagerEnterWithToken : KivoRoomOperations::ManagerEnter;
    // A room the connection lost for good (real disconnect, removal) stays readable until the
    // next entry replaces it.
    if (m_room && m_roomLost && !m_entering)
        dropRoom();
    // There is one room at a time. An entry under way counts as much as a room already entered,
    // because finishEntry would otherwise replace m_room while its hooks and its rooms source are
    // still in place.
    if (m_entering || m_room) {
        KivoEngineCalls::record(KivoRoomOperations::managerEnter(operation, entry.roomId, entry.userId, entry.role));
        KIVO_LOG_WARN("RoomEngine", "[WARN][%s][%s] already entering or in a room");
        return false;
    }
    // The seam plans the room from the caller's facts.
    KivoRoomEntryPlan plan = entryPlan(entry);
    // Runs before the call is described and before the entry is captured, so the engine call, the
    // reports and finishEntry all see the facts as the interceptor left them.
    KivoRoomEngineInterceptor::current()->prepareEntry(&plan);
    entry.roomId = plan.facts.id;
    entry.number = plan.facts.number;
    entry.title = plan.facts.title;
    entry.hostId = plan.facts.hostId;
    entry.hostName = plan.facts.hostName;
    entry.beginMs = plan.facts.beginTime;
    entry.role = plan.role;
    // Set before the call starts, so that anything reacting to the report or to the call already
    // finds the manager entering. finishEntry clears it, or the branch below does when the call is
    // refused.
    m_entering = true;
    if (entry.reportOp >= 0)
        reportCalled(entry.reportOp, entry.reportOp == 0 ? QStringLiteral("kivo_room_enter_with_token")
                                                         : QStringLiteral("kivo_room_enter"));
    QPointer<KivoRoomManager> guard(this);
    // The entry is captured by value, because the local one is gone by the time the answer
    // arrives.
    const uint seq = KivoEngineCalls::start(this, KivoRoomOperations::managerEnter(operation, entry.roomId, entry.userId, entry.role),
                                            [guard, entry](const KivoEngineAnswer &answer) {
        if (guard)
            guard->finishEntry(entry, answer.error, answer.roomService);
    }, kEnterDelayMs);
    // A sequence number of 0 means that the call was not taken. The flag is cleared so that a
    // later entry is possible, and the report opened above is closed with -1 to keep called and
    // finished in pairs.
    if (seq == 0) {
        m_entering = false;
        if (entry.reportOp >= 0)
            reportFinished(entry.reportOp, -1, entry.roomId, QString());
        return false;
    }
    return true;
}

// Turns the engine's answer into a room or a failure. The room and the own member are completed in
// local variables first, and m_room and m_self are set only once nothing can refuse the entry any
// more. With decided set, a room service has already let the member in, so no embedded core is
// made and no rooms source is registered.
void KivoRoomManager::finishEntry(const Entry &entry, int error, bool decided)
{
    // Cleared first, because this answer ends the entry whatever its result. A leave that is
    // waiting for the entry can go on from here.
    m_entering = false;
    QSharedPointer<KivoRoomModelQt> room;
    KivoRoomEntryPlan plan;
    if (error == 0) {
        plan = entryPlan(entry);
        // Filled in before the interceptor completes the plan, so it can read or change the
        // company data that enterResult later carries.
        plan.extraInfo = QVariantMap{{QStringLiteral("company_id"), entry.companyId},
                                     {QStringLiteral("company_name"), entry.companyName}};
        KivoRoomEngineInterceptor::current()->completeEntry(&plan);
        room = roomOf(plan);
        // The room decides whether the member enters, and whether it waits in the waiting room
        // (where it lives at a server, the server did, and its answer tells the remote face).
        if (!decided) {
            // The embedded room: its core lives as long as the meeting, on the room model.
            auto core = std::make_shared<KivoRoomCore>(m_applyEvents);
            // May still refuse the entry. Its code replaces the engine's 0 and leads into the
            // common failure branch below.
            const KivoRoomCore::Decision decision = core->enter(room.data(), entry.userId, entry.userName, entry.role);
            room->setRoomCore(core);
            error = decision.error;
            // The own member as the room keeps it (its microphone and camera are this
            // client's), unless the entry's plan says otherwise.
            const QJsonObject own = decision.reply.value(QStringLiteral("self")).toObject();
            // Only these two keys are taken over from the core's answer, and a value the plan
            // already holds wins. If the plan says wait_state 0 and the core says 1, the member
            // starts with 0.
            for (const QString &key : {QStringLiteral("wait_state"), QStringLiteral("permissions")}) {
                if (error == 0 && own.contains(key) && !plan.selfState.contains(key))
                    plan.selfState.insert(key, own.value(key).toVariant());
            }
        }
    }
    // Reached by a failed call and by a refusal of the core alike. m_room is still unset here, so
    // there is nothing to drop; only the half-built room, if one was made, has its functions
    // cleared.
    if (error != 0) {
        if (room)
            room->clearRegisteredFuncs();
        KIVO_LOG_WARN("RoomEngine", "[WARN][%s][%s] enter room: %s failed, error: %d",
                      entry.roomId.toUtf8().constData(), error);
        if (entry.reportOp >= 0)
            reportFinished(entry.reportOp, error, entry.roomId, QString());
        emit enterResult(error, entry.roomId, UserModel(), QVariantMap());
        return;
    }
    const QVariantMap &selfState = plan.selfState;
    const QVariantMap &extraInfo = plan.extraInfo;
    // The last argument marks this as the client's own member; addMember passes false for everyone
    // else.
    UserModel self(new KivoUserModelQt(entry.userId, entry.userName, entry.role, true));
    self->setStreamResolver(m_streamResolver);
    self->setActionsAllowed(true);
    self->setRoomRules(roomRules(room));
    room->setSharingRules(roomRules(room));
    // The function given to the room works on a copy of the applier and does not need the manager.
    // An applier set after this point does not reach it.
    const std::function<void(const QList<QJsonObject> &)> applyEvents = m_applyEvents;
    // The applier takes a list of events while the room hands over one at a time, so each event is
    // wrapped as a list of one.
    room->setEventApplier([applyEvents](const QJsonObject &event) {
        if (applyEvents)
            applyEvents({event});
    });
    room->setSelf(self);
    QPointer<KivoRoomManager> guard(this);
    room->setUserStateHook([guard](const QString &userId) {
        if (guard)
            emit guard->userStateChanged(userId);
    });
    self->setActionHandler([guard](UserModel user, const QString &key, bool checked) {
        if (guard)
            guard->onMemberAction(user, key, checked);
    });
    // The member joins the room before its state is applied. m_room is still unset at this point,
    // so applyMemberState passes over "role" and "skip"; the role was already given to the
    // constructor.
    room->addMember(self);
    applyMemberState(self, selfState);
    // Must follow applyMemberState, because the values placed in the core are read back from the
    // member model.
    if (const std::shared_ptr<KivoRoomCore> core = room->roomCore()) {
        // The own member as the entry made it is the room's own member from now on; its own
        // microphone and camera reach the room as it switches them (once let in).
        core->place(room.data(), self->id(), self->name(), self->role(),
                    {{QStringLiteral("role"), self->role()}, {QStringLiteral("muted"), self->isMuted()},
                     {QStringLiteral("video"), self->isVideoEnabled()}, {QStringLiteral("permissions"), self->permissions()},
                     {QStringLiteral("wait_state"), self->waitState()}},
                    false);
        // The connections below live as long as the member model, which the room itself holds. A
        // strong pointer in them would keep the room alive through its own member.
        const QWeakPointer<KivoRoomModelQt> weak = room;
        const auto follow = [weak] {
            if (const QSharedPointer<KivoRoomModelQt> current = weak.toStrongRef())
                if (const std::shared_ptr<KivoRoomCore> live = current->roomCore())
                    live->followOwnDevices(current.data());
        };
        // All three signals lead to the same function, since being let in matters as much as
        // switching a device: a microphone turned on while waiting has to reach the room once the
        // waiting ends.
        connect(self.data(), &KivoUserModelQt::muteStateChanged, this, follow);
        connect(self.data(), &KivoUserModelQt::videoStateChanged, this, follow);
        connect(self.data(), &KivoUserModelQt::waitStateChanged, this, follow);
    }
    // Set before the reports and signals below, so that whoever reacts to them finds the new room
    // and member through currentRoom and currentUser.
    m_room = room;
    m_self = self;
    if (m_userInterface)
        m_userInterface->attachSelf(self);
    KIVO_LOG("RoomEngine", "[%s][%s] entered room: %s, self: %s, role: %d", entry.roomId.toUtf8().constData(),
             entry.userId.toUtf8().constData(), entry.role);
    if (entry.reportOp >= 0)
        reportFinished(entry.reportOp, 0, entry.roomId, QString());
    if (!decided) {
        // The backend's room requests (removals, assistants, the lock, the end) are decided by
        // this room too.
        QPointer<KivoRoomManager> source(this);
        // Answers only for the current room and only under its own id. For any other meeting, or
        // once the manager or the room is gone, it returns false. The number is kept so that
        // dropRoom and the destructor can remove the source.
        m_roomsSource = KivoAppDCRooms::setSource([source](const QString &meetingId, RiloRoom *out) {
            const QSharedPointer<KivoRoomModelQt> current = source ? source->m_room : QSharedPointer<KivoRoomModelQt>();
            const std::shared_ptr<KivoRoomCore> core = current && current->id() == meetingId ? current->roomCore() : nullptr;
            return core && core->copy(out);
        });
    }
    // The order is fixed: first the new room, then the waiting notice if there is one, and last
    // the result of the entry.
    emit currentRoomChanged(room);
    // Entered into the waiting room: told as the room tells it later (the meeting window shows
    // the waiting view until a host lets the member in).
    if (!decided && m_self == self && self->waitState() != 0) {
        // The comparison of m_self with self covers a receiver of currentRoomChanged that has
        // already left the room; the notice must not go to a member who is no longer the current
        // one.
        KIVO_LOG("RoomEngine", "[%s][%s] waits in the waiting room of %s", entry.roomId.toUtf8().constData());
        injectWaitingRoom(true);
    }
    emit enterResult(0, entry.roomId, self, extraInfo);
}

// Builds the room model from the plan. For the switches locked and support_wait, both true, the
// lock goes through applyLock, support_wait is set as a property, and the state map handed to
// applyRoomState holds support_wait alone.
QSharedPointer<KivoRoomModelQt> KivoRoomManager::roomOf(const KivoRoomEntryPlan &plan)
{
    const QMap<QString, bool> &switches = plan.switches;
    QSharedPointer<KivoRoomModelQt> room(new KivoRoomModelQt(plan.facts));
    room->setConfig(plan.config);
    // The lock is touched only when the plan speaks of it, since a missing key would otherwise
    // read as unlocked.
    if (switches.contains(QStringLiteral("locked")))
        room->applyLock(switches.value(QStringLiteral("locked")), false);
    QVariantMap state;
    for (auto it = switches.begin(); it != switches.end(); ++it)
        if (it.key() != QLatin1String("locked"))
            state.insert(it.key(), it.value());
    // A missing switch reads as false here, so a plan that does not mention waiting turns attendee
    // waiting off.
    room->setSupportAttendeeWait(switches.value(QStringLiteral("support_wait")));
    room->applyRoomState(state);
    return room;
}

// Starts leaving; the outcome comes with leaveResult. It is accepted while an entry is still open,
// and refused only when there is neither a room nor an entry.
bool KivoRoomManager::leave(const QString &reason, bool flag)
{
    if (!m_room && !m_entering) {
        KivoEngineCalls::record(KivoRoomOperations::managerLeave(reason, flag));
        return false;
    }
    QPointer<KivoRoomManager> guard(this);
    // An answer due while the entry is still open waits for the entry's answer.
    // The function refers to itself weakly: the pending answer (or the posted retry) owns it,
    // so it is freed with them also when no answer ever comes.
    // decided: the room service decided the leaving already (the room lives at a server).
    auto finish = std::make_shared<std::function<void(int, bool)>>();
    // A strong pointer captured by the function would make it own itself, and it would not be
    // freed.
    std::weak_ptr<std::function<void(int, bool)>> self = finish;
    *finish = [guard, self](int error, bool decided) {
        if (!guard)
            return;
        // Posts itself again until finishEntry has run, so the leaving acts on the room that the
        // entry produced. If that entry failed there is no room: an answer of 0 then drops
        // nothing, and leaveResult carries an empty id.
        if (guard->m_entering) {
            if (std::shared_ptr<std::function<void(int, bool)>> again = self.lock())
                KivoEngineCalls::post(guard, [again, error, decided]() { (*again)(error, decided); }, 10);
            return;
        }
        // Read before the room is dropped, because currentRoomId is empty afterwards and
        // leaveResult has to name the room that was left.
        const QString roomId = guard->currentRoomId();
        // The room lets its member go (the modules made to go with it go too).
        if (error == 0 && !decided && guard->m_room)
            error = KivoRoomCore::decide(guard->m_room.data(), RiloRoomProtocol::Intent::Leave, {}).error;
        // A refused leaving keeps the room and its member as they are; leaveResult then carries
        // the error.
        if (error == 0)
            guard->dropRoom();
        emit guard->leaveResult(error, roomId);
    };
    const uint seq = KivoEngineCalls::start(this, KivoRoomOperations::managerLeave(reason, flag),
                                            [finish](const KivoEngineAnswer &answer) {
        if (*finish)
            (*finish)(answer.error, answer.roomService);
    });
    return seq != 0;
}

// The single way in which a room is given up, used by leave, by injectLeaveResult and by
// startEntry for a lost room. It does nothing without a room, so a second call is harmless and
// emits nothing.
void KivoRoomManager::dropRoom()
{
    if (!m_room)
        return;
    // Removed while the room is still set, and the number goes back to 0 so that the destructor
    // does not remove the same source again.
    if (m_roomsSource != 0) {
        KivoAppDCRooms::removeSource(m_roomsSource);
        m_roomsSource = 0;
    }
    // The functions and the hook are taken off before the pointer is released, because other
    // holders may keep the model alive and it must not call back into the manager.
    m_room->clearRegisteredFuncs();
    m_room->setUserStateHook(nullptr);
    if (m_userInterface)
        m_userInterface->attachSelf(UserModel());
    m_room.reset();
    m_self.reset();
    // The mark belongs to the room just dropped. If it stayed, the next entry attempt would
    // discard a healthy new room.
    m_roomLost = false;
    // Each waiting request still gets its answer, with kKivoErrorNotInRoom. The completions are
    // handed to complete, which posts them, so none is called directly while the map is being
    // walked. A callback that arrives later finds no entry in takePending and is ignored.
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (it->completion)
            complete(it->completion, kKivoErrorNotInRoom, QString(), QVariant());
    }
    m_pending.clear();
    emit currentRoomChanged(QSharedPointer<KivoRoomModelQt>());
}

QSharedPointer<KivoRoomModelQt> KivoRoomManager::currentRoom() const { return m_room; }
QSharedPointer<KivoUserModelQt> KivoRoomManager::currentUser() const { return m_self; }
QString KivoRoomManager::currentRoomId() const { return m_room ? m_room->id() : QString(); }
bool KivoRoomManager::isEntering() const { return m_entering; }

// Promises one initializeFinished for each call while the manager lives. Success needs both an
// answer of 0 and a room that is still there when the answer comes.
void KivoRoomManager::initializePostEnter()
{
    QPointer<KivoRoomManager> guard(this);
    const uint seq = KivoEngineCalls::start(this, KivoRoomOperations::shape(KivoRoomOperations::ManagerInitializePostEnter),
                                            [guard](const KivoEngineAnswer &answer) {
        if (guard)
            emit guard->initializeFinished(answer.error == 0 && guard->m_room);
    });
    if (seq == 0) {
        // The answer is promised: a refused initialisation reports failure.
        KivoEngineCalls::post(this, [guard]() {
            if (guard)
                emit guard->initializeFinished(false);
        });
    }
}

// Takes the time from the local clock, in seconds, and makes each result greater than the last. If
// the last value was 1000 and the clock still says 1000, the result is 1001; once the clock says
// 1005, it is 1005 again.
int KivoRoomManager::serverTimestamp()
{
    // The mask keeps the low 31 bits, so the value fits an int and is not negative.
    const int now = int(QDateTime::currentSecsSinceEpoch() & 0x7FFFFFFF);
    m_lastTimestamp = qMax(now, m_lastTimestamp + 1);
    return m_lastTimestamp;
}

// Only the current room can be controlled; for another id the call is recorded and refused, and
// the callback is not called. For keys other than ending the meeting, the engine's code is passed
// on as it is.
bool KivoRoomManager::setRoomControl(const QString &roomId, const QString &key, bool value,
                                     std::function<void(int)> callback)
{
    if (!m_room || roomId != m_room->id()) {
        KivoEngineCalls::record(KivoRoomOperations::managerSetRoomControl(roomId, key, value));
        return false;
    }
    // Ending the meeting for everybody is the room's to allow (the host or an administrator).
    const bool ending = key == kKivoRoomControlEndFlag && value;
    const QWeakPointer<KivoRoomModelQt> room = m_room;
    const uint seq = KivoEngineCalls::start(this, KivoRoomOperations::managerSetRoomControl(roomId, key, value),
                                            [callback, ending, room](const KivoEngineAnswer &answer) {
        int error = answer.error;
        // The core is asked only when the engine agreed and no room service has decided already,
        // so its refusal can replace a 0 but does not hide an earlier error.
        if (error == 0 && ending && !answer.roomService)
            error = KivoRoomCore::decide(room.toStrongRef().data(), RiloRoomProtocol::Intent::End, {}).error;
        if (error != 0 && ending)
            KIVO_LOG_WARN("RoomEngine", "[WARN][%s][%s] end of the meeting refused: %d", error);
        if (callback)
            callback(error);
    });
    return seq != 0;
}

bool KivoRoomManager::getRoomControl(const QString &roomId, Completion completion)
{
    if (!m_room || roomId != m_room->id()) {
        KivoEngineCalls::record(KivoRoomOperations::managerRoomRead(KivoRoomOperations::ManagerGetRoomControl, roomId));
        return false;
    }
    QPointer<KivoRoomManager> guard(this);
    const uint seq = KivoEngineCalls::start(this, KivoRoomOperations::managerRoomRead(KivoRoomOperations::ManagerGetRoomControl, roomId),
                                            [guard, roomId, completion](const KivoEngineAnswer &answer) {
        if (!guard || !completion)
            return;
        QVariant value;
        // A scripted value takes precedence over the room's own state, even together with an
        // error. Without one, a failed call gives an invalid QVariant.
        if (answer.scriptedValue)
            value = answer.value;
        else if (answer.error == 0 && guard->m_room)
            value = guard->m_room->roomState();
        completion(answer.error, roomId, value);
    });
    return seq != 0;
}

// The request goes out through the registered function, and its sequence number ties it to
// onGetAssistantHostListCallback. The entry is made after the function returns, so the callback
// has to come later than that return to find it.
bool KivoRoomManager::getAssistantHostList(const QString &roomId, Completion completion)
{
    KivoEngineCalls::record(KivoRoomOperations::managerRoomRead(KivoRoomOperations::ManagerGetAssistantHostList, roomId));
    if (!m_room || !m_assistantListFunc)
        return false;
    const uint seq = m_assistantListFunc(roomId);
    if (seq == 0)
        return false;
    Pending p;
    // Kind 3 marks a list request and kind 2 an assistant change. takePending compares it, so that
    // an answer of one sort cannot finish a request of the other.
    p.kind = 3;
    p.completion = completion;
    m_pending.insert(seq, p);
    return true;
}

// Removal happens in two stages: check looks at the whole list now, and decide acts on each member
// when the engine answers. Rights or members may have changed in between, so the second stage can
// still refuse.
bool KivoRoomManager::kickoutMember(const QStringList &ids, Completion completion)
{
    if (!m_room || ids.isEmpty())
        return false;
    // The engine's own room decides each removal (managers remove members; nobody removes a
    // host, an administrator or oneself; an assistant removes attendees only): refused at once
    // when it would refuse one of them now; a room kept elsewhere decides itself.
    if (!KivoEngineCalls::forwarding()) {
        // The whole list is checked before the call starts, so one member who cannot be removed
        // refuses the request while the others are still untouched.
        for (const QString &id : ids) {
            if (KivoRoomCore::check(m_room.data(), RiloRoomProtocol::Intent::Kick, {{QStringLiteral("user"), id}}) != 0) {
                KIVO_LOG_WARN("RoomEngine", "[WARN][%s][%s] removal of %s refused", id.toUtf8().constData());
                return false;
            }
        }
    }
    QPointer<KivoRoomManager> guard(this);
    const uint seq = KivoEngineCalls::start(this, KivoRoomOperations::managerKickoutMember(ids),
                                            [guard, ids, completion](const KivoEngineAnswer &answer) {
        if (!guard)
            return;
        // The members leave as the room tells (a room kept elsewhere with its own events).
        int error = answer.error;
        // Stops at the first refusal. With ids a, b and c and a refusal for b, a has already been
        // decided and c is not tried; the completion gets b's error along with the full list
        // "a,b,c".
        for (int i = 0; error == 0 && !answer.roomService && guard->m_room && i < ids.size(); ++i)
            error = KivoRoomCore::decide(guard->m_room.data(), RiloRoomProtocol::Intent::Kick,
                                         {{QStringLiteral("user"), ids.at(i)}}).error;
        guard->complete(completion, error, ids.join(QLatin1Char(',')), QVariant(ids));
    });
    return seq != 0;
}

// Sends an assistant change through the registered function. Nothing changes in the room yet: the
// user, the name and the wanted state wait in m_pending until onSetAssistantHostCallback brings
// the code.
bool KivoRoomManager::setAssistantHost(const QString &roomId, const QString &userId, const QString &userName,
                                       bool set, Completion completion)
{
    // Hosts and administrators make attendees assistants and take the role back (the room core
    // decides; a room kept elsewhere decides itself, and hears of a change only once it is not
    // refused here: nothing goes out that this member is told failed).
    if (!m_room || !m_setAssistantFunc || roomId != m_room->id()
        || (!KivoEngineCalls::forwarding()
            && KivoRoomCore::check(m_room.data(), RiloRoomProtocol::Intent::Assistant,
                                   {{QStringLiteral("user"), userId}, {QStringLiteral("set"), set}}) != 0)) {
        KivoEngineCalls::refused(KivoRoomOperations::managerSetAssistantHost(roomId, userId, userName, set));
        KIVO_LOG_WARN("RoomEngine", "[WARN][%s][%s] assistant change of %s refused", userId.toUtf8().constData());
        return false;
    }
    // Recorded before the registered function is called, so a request that the function then turns
    // down with 0 is recorded too.
    KivoEngineCalls::record(KivoRoomOperations::managerSetAssistantHost(roomId, userId, userName, set));
    const uint seq = m_setAssistantFunc(roomId, userId, userName, set);
    if (seq == 0)
        return false;
    Pending p;
    p.kind = 2;
    p.userId = userId;
    p.userName = userName;
    p.set = set;
    p.completion = completion;
    m_pending.insert(seq, p);
    return true;
}

// Has to be set before entering: finishEntry copies the applier into the room, and a later change
// does not reach the copy the current room uses.
void KivoRoomManager::setEventApplier(std::function<void(const QList<QJsonObject> &)> applier)
{
    m_applyEvents = std::move(applier);
}


void KivoRoomManager::registerSetAssistantHostFunc(std::function<uint(QString, QString, QString, bool)> func)
{
    m_setAssistantFunc = std::move(func);
}

void KivoRoomManager::registerGetAssistantHostListFunc(std::function<uint(QString)> func)
{
    m_assistantListFunc = std::move(func);
}

// Hands out a request once and removes it, so a repeated answer finds nothing. If the kind does
// not match, the entry stays in place for the answer it belongs to.
bool KivoRoomManager::takePending(uint seq, int kind, Pending *out)
{
    auto it = m_pending.find(seq);
    if (it == m_pending.end() || it->kind != kind)
        return false;
    *out = it.value();
    m_pending.erase(it);
    return true;
}

// Finishes a change begun by setAssistantHost. An answer for an unknown number, such as one that
// dropRoom has already closed, is recorded and otherwise ignored.
void KivoRoomManager::onSetAssistantHostCallback(uint seq, int code)
{
    KivoEngineCalls::record(KivoRoomOperations::managerOnSetAssistantHostCallback(seq, code));
    Pending p;
    if (!takePending(seq, 2, &p))
        return;
    if (code == 0 && m_room) {
        // The role and its permission bits are the room's: its events bring them (where the room
        // lives at a server, from there).
        if (!KivoEngineCalls::forwarding())
            code = KivoRoomCore::decide(m_room.data(), RiloRoomProtocol::Intent::Assistant,
                                        {{QStringLiteral("user"), p.userId}, {QStringLiteral("set"), p.set}}).error;
        // The notice is applied only to an accepted change; its last argument is 0 for a member
        // made assistant and 1 for one who lost the role.
        if (code == 0)
            m_room->applyAssistantNotice(p.userId, p.userName, p.set ? 0 : 1);
    }
    // The value is the state that was asked for, also on failure, so the receiver must look at the
    // code before using it.
    complete(p.completion, code, p.userId, QVariant(p.set));
}

// Brings the members' roles in line with the list in one direction only: attendees named in it
// become assistants. Hosts and administrators keep their role, and an assistant missing from the
// list is not taken back.
void KivoRoomManager::onGetAssistantHostListCallback(uint seq, int code, const QString &text)
{
    KivoEngineCalls::record(KivoRoomOperations::managerOnGetAssistantHostListCallback(seq, code, text));
    Pending p;
    if (!takePending(seq, 3, &p))
        return;
    // Where the room lives at a server, the roles are the room's (a member it names assistant
    // enters again as one): a list of the meeting's that differs from it makes no role here.
    if (code == 0 && m_room && !KivoEngineCalls::forwarding()) {
        const QSet<QString> assistants = assistantIds(text);
        const std::shared_ptr<KivoRoomCore> core = m_room->roomCore();
        // Without a core the loop does not run at all, and the completion still receives the text
        // of the list.
        for (int i = 0; core && i < m_room->memberListCount(); ++i) {
            const UserModel m = m_room->memberAt(i);
            if (m && assistants.contains(m->id()) && m->role() == KivoUserRoleAttendee)
                core->place(m_room.data(), m->id(), m->name(), -1, {{QStringLiteral("role"), int(KivoUserRoleAssistant)}});
        }
    }
    complete(p.completion, code, text, QVariant(text));
}

// Collects the ids from either form of entry, an object with "user_id" or a bare value. A text of
// {"assistant_list":[{"user_id":12},"34"]} gives the ids "12" and "34". With neither an array nor
// one of the two keys, the set is empty.
QSet<QString> KivoRoomManager::assistantIds(const QString &text)
{
    const QJsonDocument doc = KivoJsonReader::read(text.toUtf8());
    // A bare array, or an object holding it as "assistant_list" (the data-collection library's
    // answer) or "list".
    const QJsonObject object = doc.object();
    const QJsonArray list = doc.isArray() ? doc.array()
        : object.contains(QStringLiteral("assistant_list")) ? object.value(QStringLiteral("assistant_list")).toArray()
                                                            : object.value(QStringLiteral("list")).toArray();
    QSet<QString> assistants;
    for (const QJsonValue &v : list) {
        // Going through QVariant turns numbers and strings alike into text, which toString on the
        // JSON value would not do for a number.
        if (v.isObject())
            assistants.insert(v.toObject().value(QStringLiteral("user_id")).toVariant().toString());
        else
            assistants.insert(v.toVariant().toString());
    }
    return assistants;
}

// Answers with the parameters of the module being shared. If there is none, or the module manager
// does not know it, the map is empty and the error is still the engine's, so an empty map with 0
// means that nothing was found.
bool KivoRoomManager::getCurrentSharingModule(const QString &roomId, Completion completion)
{
    if (!m_room || roomId != m_room->id()) {
        KivoEngineCalls::record(KivoRoomOperations::managerRoomRead(KivoRoomOperations::ManagerGetCurrentSharingModule, roomId));
        return false;
    }
    QPointer<KivoRoomManager> guard(this);
    const uint seq = KivoEngineCalls::start(
        this, KivoRoomOperations::managerRoomRead(KivoRoomOperations::ManagerGetCurrentSharingModule, roomId),
        [guard, roomId, completion](const KivoEngineAnswer &answer) {
        if (!guard || !completion)
            return;
        QVariantMap params;
        if (answer.scriptedValue) {
            params = answer.value.toMap();
        } else if (answer.error == 0 && guard->m_room && guard->m_moduleManager) {
            // The room keeps the module id as text; text that is not a number converts to 0.
            const SharingModuleModel module = guard->m_moduleManager->queryModule(
                guard->m_room->currentSharingModuleId().toULongLong());
            if (module)
                params = module->params();
        }
        completion(answer.error, roomId, params);
    });
    return seq != 0;
}

// Not a plain read: a successful answer without a scripted value reserves a number through
// takeWhiteboardNumber, so two requests in a row get different numbers.
bool KivoRoomManager::getWhiteboardCounter(const QString &roomId, Completion completion)
{
    if (!m_room || roomId != m_room->id()) {
        KivoEngineCalls::record(KivoRoomOperations::managerRoomRead(KivoRoomOperations::ManagerGetWhiteboardCounter, roomId));
        return false;
    }
    QPointer<KivoRoomManager> guard(this);
    const uint seq = KivoEngineCalls::start(
        this, KivoRoomOperations::managerRoomRead(KivoRoomOperations::ManagerGetWhiteboardCounter, roomId),
        [guard, roomId, completion](const KivoEngineAnswer &answer) {
        if (!guard)
            return;
        QVariant value;
        if (answer.scriptedValue)
            value = answer.value;
        else if (answer.error == 0)
            value = QVariantMap{{QStringLiteral("value"), guard->takeWhiteboardNumber()}};
        if (completion)
            completion(answer.error, roomId, value);
    });
    return seq != 0;
}

void KivoRoomManager::registerClientReportFunctionCalled(std::function<void(int, QString)> func)
{
    m_reportCalled = std::move(func);
}

void KivoRoomManager::registerClientReportFunctionFinished(std::function<void(int, int, QString, QString)> func)
{
    m_reportFinished = std::move(func);
}

// The interceptor hears of the report first, and does so even when no client function is
// registered; reportFinished keeps the same order.
void KivoRoomManager::reportCalled(int op, const QString &name)
{
    KivoEngineClientReport r;
    r.operation = op;
    r.first = name;
    KivoRoomEngineInterceptor::current()->reported(r);
    if (m_reportCalled)
        m_reportCalled(op, name);
}

void KivoRoomManager::reportFinished(int op, int code, const QString &first, const QString &second)
{
    KivoEngineClientReport r;
    r.finished = true;
    r.operation = op;
    r.code = code;
    r.first = first;
    r.second = second;
    KivoRoomEngineInterceptor::current()->reported(r);
    if (m_reportFinished)
        m_reportFinished(op, code, first, second);
}

// Asked in onMemberAction only when the own member is about to unmute. Without a check, unmuting
// goes ahead.
void KivoRoomManager::setMicrophoneCheck(std::function<bool()> check)
{
    m_microphoneCheck = std::move(check);
}

// Attaches the current member at once, so an interface set in the middle of a meeting does not
// have to wait for the next entry. Outside a room this attaches an empty model.
void KivoRoomManager::setUserInterface(KivoUserInterface *userInterface)
{
    m_userInterface = userInterface;
    if (m_userInterface)
        m_userInterface->attachSelf(m_self);
}

void KivoRoomManager::setSharingModuleManager(KivoSharingModuleManager *manager)
{
    m_moduleManager = manager;
    if (!manager)
        return;
    // A whiteboard that appeared holds its number from now on through its module.
    connect(manager, &KivoSharingModuleManager::added, this, [this](quint64, const QVariantMap &params) {
        // The hold made by takeWhiteboardNumber is no longer needed once the module exists, since
        // its title now shows that the number is in use. Results of 0 or less belong to no held
        // number and are passed over.
        const int number = whiteboardNumberOf(params);
        if (number > 0)
            m_whiteboardNumbersHeld.remove(number);
    });
}

// Only the type and the title take part in finding the number, so a renamed whiteboard may count
// under another number or under none.
int KivoRoomManager::whiteboardNumberOf(const QVariantMap &params)
{
    return RiloRoomSharing::whiteboardNumber({{kKivoSharingModuleType, params.value(kKivoSharingModuleType).toInt()},
                                              {kKivoSharingModuleTitle, params.value(kKivoSharingModuleTitle).toString()}});
}

// Gives the lowest free number, counting from 1. With 1 held and a module numbered 2 the result is
// 3; once the hold on 1 has run out without a whiteboard appearing, 1 is given again.
int KivoRoomManager::takeWhiteboardNumber()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Two sources make a number used: a hold that has not run out yet, for whiteboards asked for
    // but not yet there, and the modules that exist.
    QSet<int> used;
    for (auto it = m_whiteboardNumbersHeld.cbegin(); it != m_whiteboardNumbersHeld.cend(); ++it)
        if (it.value() > now)
            used.insert(it.key());
    if (m_moduleManager) {
        // A module without a usable number does no harm here, because values below 1 are not
        // reached by the search.
        for (const SharingModuleModel &module : m_moduleManager->enumModuleList(kKivoSharingModuleTypeCourseware))
            if (module)
                used.insert(whiteboardNumberOf(module->params()));
    }
    int number = 1;
    while (used.contains(number))
        ++number;
    // The map holds the time at which the reservation ends. Inserting replaces a hold on the same
    // number that has run out, so old entries need no separate clearing.
    m_whiteboardNumbersHeld.insert(number, now + kivoScaledMs(kKivoWhiteboardNumberHoldMs));
    return number;
}

// The returned function decides on the intent, rather than only checking it, and gives back the
// error code, with 0 for allowed. It is stored in the room and its members, so it refers to the
// room weakly; a strong pointer would let the room own itself.
std::function<int(RiloRoomProtocol::Intent, const QJsonObject &)>
KivoRoomManager::roomRules(const QSharedPointer<KivoRoomModelQt> &room)
{
    const QWeakPointer<KivoRoomModelQt> weak = room;
    return [weak](RiloRoomProtocol::Intent intent, const QJsonObject &args) {
        return KivoRoomCore::decide(weak.toStrongRef().data(), intent, args).error;
    };
}

// Members get the resolver when they are made, so it should be set before entering. A later one
// reaches only members added afterwards.
void KivoRoomManager::setStreamResolver(std::function<StreamModel(const QString &, bool)> resolver)
{
    m_streamResolver = std::move(resolver);
}

// Returns an empty pointer when there is no room, the id is empty or the member is already there,
// so an existing member is not replaced and memberOnline is not emitted twice.
UserModel KivoRoomManager::addMember(const QString &id, const QString &name, int role, const QVariantMap &state)
{
    if (!m_room || id.isEmpty() || m_room->queryMember(id))
        return {};
    UserModel member(new KivoUserModelQt(id, name, role, false));
    member->setStreamResolver(m_streamResolver);
    // Settled from the own role at this moment; a later change of that role is not carried to this
    // member here.
    member->setActionsAllowed(m_self && isManagerRole(m_self->role()));
    member->setRoomRules(roomRules(m_room));
    QPointer<KivoRoomManager> guard(this);
    member->setActionHandler([guard](UserModel user, const QString &key, bool checked) {
        if (guard)
            guard->onMemberAction(user, key, checked);
    });
    applyMemberState(member, state);
    // Emitted before the room takes the member in, so a receiver should use the values in the
    // signal and not look the member up.
    emit memberOnline(m_room->id(), id, name, role);
    m_room->addMember(member, state.value(QStringLiteral("skip")).toBool());
    return member;
}

// The own member cannot be removed this way; it goes with the whole room in dropRoom.
bool KivoRoomManager::removeMember(const QString &id)
{
    if (!m_room || (m_self && id == m_self->id()))
        return false;
    const UserModel member = m_room->queryMember(id);
    if (!member)
        return false;
    // Emitted while the member is still in the room, so a receiver can still look it up by id.
    emit memberOffline(m_room->id(), id, member->name(), member->role());
    m_room->removeMember(id);
    return true;
}

// Applies only the keys that are present; whatever the map leaves out stays as it is. The role
// comes before the permissions, so bits given explicitly are applied after the role change.
void KivoRoomManager::applyMemberState(const UserModel &member, const QVariantMap &state)
{
    if (!member)
        return;
    if (state.contains(QStringLiteral("name")))
        member->setName(state.value(QStringLiteral("name")).toString());
    if (state.contains(QStringLiteral("enter_time")))
        member->setEnterTime(state.value(QStringLiteral("enter_time")).toLongLong());
    // The role is changed through the room and not on the member itself, so without a current room
    // this key has no effect.
    if (state.contains(QStringLiteral("role")) && m_room)
        m_room->applyRole(member->id(), state.value(QStringLiteral("role")).toInt());
    if (state.contains(QStringLiteral("permissions")))
        member->applyPermissions(state.value(QStringLiteral("permissions")).toUInt());
    if (state.contains(QStringLiteral("muted")))
        member->applyMute(state.value(QStringLiteral("muted")).toBool());
    if (state.contains(QStringLiteral("video")))
        member->applyVideo(state.value(QStringLiteral("video")).toBool());
    if (state.contains(QStringLiteral("speaker_muted")))
        member->applySpeakerMute(state.value(QStringLiteral("speaker_muted")).toBool());
    if (state.contains(QStringLiteral("wait_state")))
        member->applyWaitState(state.value(QStringLiteral("wait_state")).toUInt());
    if (state.contains(QStringLiteral("skip")) && m_room)
        m_room->setMemberSkip(member->id(), state.value(QStringLiteral("skip")).toBool());
}

// Handles a click on one of a member's actions. The wanted state is derived from the model and not
// from the checked flag, which the click may already have switched. Every branch brings the action
// back in line with the model through syncActions, at once or when the answer comes.
void KivoRoomManager::onMemberAction(UserModel user, const QString &key, bool checked)
{
    if (!user)
        return;
    Q_UNUSED(checked)
    if (key == kKivoUserMuteAction && m_userInterface) {
        // For a muted member want is false, a request to unmute. If that is the own member and the
        // microphone check fails, no request goes out and the action is set back.
        const bool want = !user->isMuted();
        if (!want && user->isCurrentUser() && m_microphoneCheck && !m_microphoneCheck()) {
            user->syncActions();
            return;
        }
        // The member may leave before the answer arrives, so the completion holds it weakly.
        QPointer<KivoUserModelQt> u(user.data());
        // A return of false means that the request was not taken, so the action is set back right
        // here instead of waiting for the completion.
        if (!m_userInterface->setMemberMute(user->id(), want, [u](int, QString, QVariant) {
                if (u)
                    u->syncActions();
            }))
            user->syncActions();
    } else if (key == kKivoUserVideoAction && m_userInterface) {
        const bool want = !user->isVideoEnabled();
        QPointer<KivoUserModelQt> u(user.data());
        if (!m_userInterface->enableMemberVideo(user->id(), want, [u](int, QString, QVariant) {
                if (u)
                    u->syncActions();
            }))
            user->syncActions();
    } else if (key == kKivoUserSpeakerMuteAction) {
        // The loudspeaker can be switched only by the member it belongs to; for anyone else the
        // action just falls back to the model's state.
        if (user->isCurrentUser())
            user->setSpeakerMute(!user->isSpeakerMuted());
        user->syncActions();
    } else if (key == kKivoUserPermissionsAction && m_userInterface) {
        // One set bit of the mask is enough to count as authorized. A member with some of the bits
        // therefore loses them all on the first click and gets the full mask on the next.
        const bool authorized = (user->permissions() & kKivoPermissionAuthorizedMask) != 0;
        // No completion is passed to the request below, so the action is brought back to the
        // model's state first.
        user->syncActions();
        m_userInterface->setMemberPermissions(user->id(), authorized ? kKivoPermissionNone
                                                                     : kKivoPermissionAuthorizedMask);
    } else {
        // Also reached by the mute, video and permission actions while no user interface is set.
        user->syncActions();
    }
}

// Posts the completion instead of calling it, so callers such as dropRoom can finish their own
// work first. An empty completion is accepted and ignored.
void KivoRoomManager::complete(Completion completion, int error, const QString &text, const QVariant &value)
{
    if (!completion)
        return;
    KivoEngineCalls::post(this, [completion, error, text, value]() { completion(error, text, value); });
}

// The room model stays set in both cases, only without its functions. A lasting loss marks it,
// which lets startEntry replace the room; after a temporary one a new entry is still refused.
void KivoRoomManager::injectDisconnect(int errorCode, bool temporaryBroken)
{
    if (m_room)
        m_room->clearRegisteredFuncs();
    if (!temporaryBroken)
        m_roomLost = true;
    emit disconnect(errorCode, temporaryBroken);
}

void KivoRoomManager::injectReconnect(int errorCode)
{
    // The room counts as live again, so a new entry is refused until it has been left.
    m_roomLost = false;
    emit reconnect(errorCode);
}

// Works like a lasting disconnect: the room stays readable through currentRoom until the next
// entry replaces it or a leave drops it.
void KivoRoomManager::injectKickout(int reason, const QString &customReason)
{
    if (m_room)
        m_room->clearRegisteredFuncs();
    m_roomLost = true;
    emit kickout(reason, customReason);
}

// Only tells of the end; the room stays set until a leave or a replacing entry drops it.
void KivoRoomManager::injectConferenceEnd(const QString &info) { emit conferenceEnd(currentRoomId(), info); }

void KivoRoomManager::injectLeaveResult(int errorCode)
{
    // Taken before dropRoom, as in leave, so that the signal still names the room.
    const QString roomId = currentRoomId();
    if (errorCode == 0)
        dropRoom();
    emit leaveResult(errorCode, roomId);
}

// Used when the member is moved in or out of the waiting room, and by finishEntry for a member who
// starts there. The wait state is applied before the signal, so receivers already read the new
// value from the member.
void KivoRoomManager::injectWaitingRoom(bool moved)
{
    if (m_self)
        m_self->applyWaitState(moved ? 1 : 0);
    emit selfNeedEntryWaitStateNotify(moved);
}
