/*
 * Lets a test stand in for the other side of the room engine. Replies scripted per operation are
 * handed out one by one through takeScript(), calls are noted in a journal, and queued functions
 * wait for pump(). Room facts, switches and own-user state gather in template maps that are read
 * back when a room is entered. Changes by other members go from the engine to its manager, the
 * current room and that room's KivoRoomCore, while some events go straight to the manager, the
 * room model or an engine interface. The single process-wide object and its engine pointer are
 * shared by all of this, so setEngine() must come before anything that touches a room.
 */
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"

#include "platform/kivoroomengine/testing/kivoroomengineinterceptortesting.h"

#include "platform/kivoroomengine/kivocanvasitemmanager.h"
#include "platform/kivoroomengine/kivocustomcommandinterface.h"
#include "platform/kivoroomengine/kivoroomcore.h"
#include "platform/kivoroomengine/kivomessagebuilder.h"
#include "platform/kivoroomengine/kivomessageinterface.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroomevents.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivotextmessagemodel.h"
#include "platform/kivoroomengine/kivousermodelqt.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Owned here: instance() creates the object and destroy() deletes it. There is no locking, so both
// belong on one thread.
KivoRoomEngineTesting *g_instance = nullptr;

QSharedPointer<KivoRoomModelQt> currentRoomOf(KivoRoomManager *m)
{
    // Accepts the null that roomManager() gives without an engine, so callers need to test only
    // the room. A room that is not null also proves that the manager was not null.
    return m ? m->currentRoom() : QSharedPointer<KivoRoomModelQt>();
}

QString controlName(RiloRoomProtocol::Control control)
{
    // The keys of switchControls() come from the protocol's own names, so the inject methods need
    // no spelled-out strings.
    return RiloRoomProtocol::name(control);
}

} // namespace

KivoRoomEngineTesting::KivoRoomEngineTesting() = default;
KivoRoomEngineTesting::~KivoRoomEngineTesting() = default;

KivoRoomEngineTesting *KivoRoomEngineTesting::instance()
{
    // Runs on every call and ahead of the creation below, so on the first call active() is still
    // null while this executes.
    KivoRoomEngineInterceptorTesting::installed();
    if (!g_instance)
        g_instance = new KivoRoomEngineTesting();
    return g_instance;
}

// Never creates the object, so asking whether a test face exists does not bring one into being.
KivoRoomEngineTesting *KivoRoomEngineTesting::active() { return g_instance; }

void KivoRoomEngineTesting::destroy()
{
    // Deleting null is harmless, so a second destroy() does nothing. The next instance() starts
    // with no scripts, journal, template or engine until setEngine() is called again.
    delete g_instance;
    g_instance = nullptr;
}

// --- replies -------------------------------------------------------------------------------

void KivoRoomEngineTesting::script(KivoRoomOperations::Operation operation, const KivoScriptedReply &reply)
{
    // Replaces the operation's earlier lasting reply as a whole. Replies queued by scriptOnce()
    // stay and are still used first.
    m_scripts.insert(operation, reply);
}

void KivoRoomEngineTesting::scriptOnce(KivoRoomOperations::Operation operation, const KivoScriptedReply &reply)
{
    // Replies are used in the order they were added: with A and B queued here and C set by
    // script(), four calls get A, B, C, C.
    m_onceScripts[operation].append(reply);
}

void KivoRoomEngineTesting::replyError(KivoRoomOperations::Operation operation, int error, const QVariant &value)
{
    // Starts from a fresh reply, so nothing of an earlier script survives: replyDelay() followed
    // by replyError() for the same operation loses the delay. To combine the two, fill one
    // KivoScriptedReply and pass it to script().
    KivoScriptedReply r;
    r.mode = KivoScriptedReply::Error;
    r.error = error;
    r.value = value;
    script(operation, r);
}

void KivoRoomEngineTesting::replyValue(KivoRoomOperations::Operation operation, const QVariant &value, int error)
{
    // Differs from replyError() only in the mode; the value and the error code are both carried
    // here too.
    KivoScriptedReply r;
    r.mode = KivoScriptedReply::Value;
    r.error = error;
    r.value = value;
    script(operation, r);
}

void KivoRoomEngineTesting::replyDelay(KivoRoomOperations::Operation operation, int delayMs)
{
    // The mode is left at the default of KivoScriptedReply, so only the timing is scripted.
    KivoScriptedReply r;
    r.delayMs = delayMs;
    script(operation, r);
}

void KivoRoomEngineTesting::replyNever(KivoRoomOperations::Operation operation)
{
    KivoScriptedReply r;
    r.mode = KivoScriptedReply::Never;
    script(operation, r);
}

void KivoRoomEngineTesting::refuse(KivoRoomOperations::Operation operation)
{
    KivoScriptedReply r;
    r.mode = KivoScriptedReply::Refuse;
    script(operation, r);
}

void KivoRoomEngineTesting::clearScript(KivoRoomOperations::Operation operation)
{
    // Both maps have to be cleared, or a queued one-time reply would still answer the next call.
    m_scripts.remove(operation);
    m_onceScripts.remove(operation);
}

void KivoRoomEngineTesting::clearScripts()
{
    // Touches the scripts only; the journal and the functions waiting for pump() remain.
    m_scripts.clear();
    m_onceScripts.clear();
}

// Uses up a one-time reply, so it must be called exactly once per engine call; a second look would
// take the reply meant for the next call.
KivoScriptedReply KivoRoomEngineTesting::takeScript(KivoRoomOperations::Operation operation)
{
    // Uses find() because operator[] would insert an empty list for every operation asked about.
    auto once = m_onceScripts.find(operation);
    if (once != m_onceScripts.end() && !once->isEmpty()) {
        // Taken out by value, since the erase below destroys the list it came from.
        const KivoScriptedReply r = once->takeFirst();
        if (once->isEmpty())
            m_onceScripts.erase(once);
        return r;
    }
    // Gives a default-constructed reply when nothing is scripted for the operation.
    return m_scripts.value(operation);
}

// --- deterministic mode --------------------------------------------------------------------

void KivoRoomEngineTesting::setDeterministic(bool on) { m_deterministic = on; }
// Neither enqueue() nor pump() looks at this flag, so switching the mode off leaves functions
// already queued waiting for the next pump().
bool KivoRoomEngineTesting::isDeterministic() const { return m_deterministic; }

// With A and B queued and A enqueuing C, this runs A, B, C and returns 3. It ends only when the
// functions stop adding new ones.
int KivoRoomEngineTesting::pump()
{
    int n = 0;
    while (!m_queue.empty()) {
        // Moved out and popped before it runs, because the function may enqueue more or call
        // pump() itself; left at the front, it would be found there again by the nested call.
        std::function<void()> fn = std::move(m_queue.front());
        m_queue.pop_front();
        ++n;
        // Calling an empty std::function would throw, so it is skipped, though it has already been
        // counted.
        if (fn)
            fn();
    }
    return n;
}

int KivoRoomEngineTesting::pendingCount() const { return int(m_queue.size()); }

void KivoRoomEngineTesting::enqueue(std::function<void()> fn) { m_queue.push_back(std::move(fn)); }

// --- journal -------------------------------------------------------------------------------

void KivoRoomEngineTesting::recordCall(const KivoRoomOperations::Call &call)
{
    // Appended before the signal goes out, so a directly connected slot already finds this call
    // through lastCall().
    m_journal.append({call.operation, call.fields, call.values()});
    emit callRecorded(call.operation);
}

QList<KivoEngineCall> KivoRoomEngineTesting::journal() const { return m_journal; }

QList<KivoEngineCall> KivoRoomEngineTesting::calls(KivoRoomOperations::Operation operation) const
{
    // Keeps the journal's order, oldest first, which lastCall() depends on when it takes the last
    // entry.
    QList<KivoEngineCall> list;
    for (const KivoEngineCall &c : m_journal)
        if (c.operation == operation)
            list.append(c);
    return list;
}

int KivoRoomEngineTesting::callCount(KivoRoomOperations::Operation operation) const { return calls(operation).size(); }

KivoEngineCall KivoRoomEngineTesting::lastCall(KivoRoomOperations::Operation operation) const
{
    const QList<KivoEngineCall> list = calls(operation);
    // Without a recorded call the result is a default-constructed entry; use callCount() to tell
    // that from a real one.
    return list.isEmpty() ? KivoEngineCall() : list.last();
}

void KivoRoomEngineTesting::clearJournal() { m_journal.clear(); }

// clearJournal() leaves the reports alone, so they pile up until destroy().
void KivoRoomEngineTesting::recordReport(const KivoEngineClientReport &report) { m_reports.append(report); }
QList<KivoEngineClientReport> KivoRoomEngineTesting::reports() const { return m_reports; }

// --- engine --------------------------------------------------------------------------------

KivoRoomEngine *KivoRoomEngineTesting::engine() const { return m_engine; }
// Held by a QPointer, which turns null when the engine is destroyed; roomManager() then gives null
// and the room methods find no room.
void KivoRoomEngineTesting::setEngine(KivoRoomEngine *engine) { m_engine = engine; }
KivoRoomManager *KivoRoomEngineTesting::roomManager() const { return m_engine ? m_engine->roomManager() : nullptr; }

// --- the room to enter ---------------------------------------------------------------------

void KivoRoomEngineTesting::setRoomFacts(const QVariantMap &facts)
{
    // Merges key by key: facts given earlier stay unless named again. Only resetRoomTemplate()
    // removes one.
    for (auto it = facts.begin(); it != facts.end(); ++it)
        m_facts.insert(it.key(), it.value());
}

void KivoRoomEngineTesting::setRoomConfig(const QString &key, const QVariant &value)
{
    // Kept for the next entry in any case, and also written to the current room if there is one.
    m_config.insert(key, value);
    if (KivoRoomManager *m = roomManager())
        if (auto room = m->currentRoom())
            room->setConfigValue(key, value);
}

void KivoRoomEngineTesting::setRoomSwitch(const QString &name, bool on)
{
    m_switches.insert(name, on);
    // In a room the switch changes at once, announced as the room would.
    if (KivoRoomManager *m = roomManager())
        if (auto room = m->currentRoom()) {
            // This switch does not travel as a room control. It is set on the room model first and
            // then on the core, where the room has one.
            if (name == QLatin1String("support_wait")) {
                room->setSupportAttendeeWait(on);
                if (const std::shared_ptr<KivoRoomCore> core = room->roomCore())
                    core->setWaitingRoom(on);
            } else {
                // The name is used unchanged as the control key. Without a core this changes
                // nothing in the room, but the template above keeps the value.
                switchControls({{name, on}});
            }
        }
}
// The own-user setters fill the template only and do not touch a room already entered;
// setMemberState() and changeRole() do that. They share one map with setSelfState(), so the last
// write of a key wins.
void KivoRoomEngineTesting::setSelfRole(int role) { m_self.insert(QStringLiteral("role"), role); }
void KivoRoomEngineTesting::setSelfPermissions(uint permissions) { m_self.insert(QStringLiteral("permissions"), permissions); }
void KivoRoomEngineTesting::setSelfWaitState(uint waitState) { m_self.insert(QStringLiteral("wait_state"), waitState); }

void KivoRoomEngineTesting::setSelfState(const QVariantMap &state)
{
    for (auto it = state.begin(); it != state.end(); ++it)
        m_self.insert(it.key(), it.value());
}

// Replaces the whole map, unlike setRoomFacts() and setSelfState(), which merge.
void KivoRoomEngineTesting::setEnterExtraInfo(const QVariantMap &extraInfo) { m_extraInfo = extraInfo; }

void KivoRoomEngineTesting::resetRoomTemplate()
{
    // Clears the template for the next entry; the current room keeps what was applied to it.
    m_facts.clear();
    m_config.clear();
    m_switches.clear();
    m_self.clear();
    m_extraInfo.clear();
}

QVariantMap KivoRoomEngineTesting::roomFacts() const { return m_facts; }
QVariantMap KivoRoomEngineTesting::roomConfig() const { return m_config; }
QMap<QString, bool> KivoRoomEngineTesting::roomSwitches() const { return m_switches; }
QVariantMap KivoRoomEngineTesting::selfState() const { return m_self; }
QVariantMap KivoRoomEngineTesting::enterExtraInfo() const { return m_extraInfo; }

// --- members -------------------------------------------------------------------------------


// The members the test brings enter the embedded room, and the models follow from what the room
// tells; a room kept at a server has only the members its clients bring.
UserModel KivoRoomEngineTesting::addMember(const QString &id, const QString &name, int role, const QVariantMap &state)
{
    const auto room = currentRoomOf(roomManager());
    const std::shared_ptr<KivoRoomCore> core = room ? room->roomCore() : nullptr;
    // place() also serves to change members who are present, so an id the room already knows is
    // turned away here; otherwise adding would quietly become a change of state.
    if (!core || id.isEmpty() || room->queryMember(id) || core->place(room.data(), id, name, role, state).error != 0)
        return {};
    // Looked up again after placing, so the caller gets the model the room itself made, or null if
    // none appeared.
    return room->queryMember(id);
}

bool KivoRoomEngineTesting::removeMember(const QString &id)
{
    const auto room = currentRoomOf(roomManager());
    const std::shared_ptr<KivoRoomCore> core = room ? room->roomCore() : nullptr;
    if (!core || !room->queryMember(id))
        return false;
    // Succeeds only if the core accepted the removal and the room model has dropped the member as
    // well.
    return core->remove(id).error == 0 && !room->queryMember(id);
}

bool KivoRoomEngineTesting::setMemberState(const QString &id, const QVariantMap &state)
{
    const auto room = currentRoomOf(roomManager());
    const UserModel member = room ? room->queryMember(id) : UserModel();
    if (!member)
        return false;
    // Another member (a host) changes this member's state.
    const std::shared_ptr<KivoRoomCore> core = room->roomCore();
    // Passes the member's present name along, and -1 where addMember() gives a role, since only
    // the state is meant to change.
    return core && core->place(room.data(), id, member->name(), -1, state).error == 0;
}

bool KivoRoomEngineTesting::changeRole(const QString &id, int role)
{
    const auto room = currentRoomOf(roomManager());
    const UserModel member = room ? room->queryMember(id) : UserModel();
    if (!member)
        return false;
    const std::shared_ptr<KivoRoomCore> core = room->roomCore();
    // The new role travels in the state map, with -1 in the role argument as in setMemberState().
    return core && core->place(room.data(), id, member->name(), -1, {{QStringLiteral("role"), role}}).error == 0;
}

int KivoRoomEngineTesting::admitBy(const QString &byId, const QString &memberId, bool wait)
{
    KivoRoomManager *m = roomManager();
    const auto room = m ? m->currentRoom() : QSharedPointer<KivoRoomModelQt>();
    if (!room)
        return RiloRoomProtocol::NotInRoom;
    // With wait false the member is let in, with true it is sent to wait. The decision is made in
    // the name of byId, so a refusal depends on that member.
    const KivoRoomCore::Decision decision = KivoRoomCore::decideBy(
        room.data(), byId, RiloRoomProtocol::Intent::Admit, {{QStringLiteral("user"), memberId}, {QStringLiteral("wait"), wait}});
    // The room tells the own member what became of it, as the remote face applies the server's
    // events.
    return decision.error;
}

int KivoRoomEngineTesting::joinMember(const QString &id, const QString &name)
{
    KivoRoomManager *m = roomManager();
    const auto room = m ? m->currentRoom() : QSharedPointer<KivoRoomModelQt>();
    const std::shared_ptr<KivoRoomCore> core = room ? room->roomCore() : nullptr;
    // Unlike addMember(), this gives no role or state and checks no id beforehand; the core's own
    // answer is returned as it is.
    return core ? core->join(room.data(), id, name).error : RiloRoomProtocol::NotInRoom;
}

int KivoRoomEngineTesting::actBy(const QString &memberId, RiloRoomProtocol::Intent intent, const QJsonObject &args)
{
    KivoRoomManager *m = roomManager();
    const auto room = m ? m->currentRoom() : QSharedPointer<KivoRoomModelQt>();
    // A room without a core counts as not being in a room, so decideBy() is reached only where the
    // room is kept here.
    if (!room || !room->roomCore())
        return RiloRoomProtocol::NotInRoom;
    return KivoRoomCore::decideBy(room.data(), memberId, intent, args).error;
}

// --- room events ---------------------------------------------------------------------------

void KivoRoomEngineTesting::injectDisconnect(int errorCode, bool temporaryBroken)
{
    // This and the next four events go to the room manager without passing through the core, so
    // they need an engine but no embedded room.
    if (KivoRoomManager *m = roomManager())
        m->injectDisconnect(errorCode, temporaryBroken);
}

void KivoRoomEngineTesting::injectReconnect(int errorCode)
{
    if (KivoRoomManager *m = roomManager())
        m->injectReconnect(errorCode);
}

void KivoRoomEngineTesting::injectKickout(int reason, const QString &customReason)
{
    if (KivoRoomManager *m = roomManager())
        m->injectKickout(reason, customReason);
}

void KivoRoomEngineTesting::injectConferenceEnd(const QString &info)
{
    if (KivoRoomManager *m = roomManager())
        m->injectConferenceEnd(info);
}

void KivoRoomEngineTesting::injectLeaveResult(int errorCode)
{
    if (KivoRoomManager *m = roomManager())
        m->injectLeaveResult(errorCode);
}

void KivoRoomEngineTesting::injectWaitingRoom(bool moved)
{
    // A manager of the room sends the own member to the waiting room or lets it in: the room
    // holds it so, and the own member hears of it as the room tells it.
    KivoRoomManager *m = roomManager();
    const auto room = currentRoomOf(m);
    // The manager can be used without a test because a room was found through it. A null self also
    // covers the case without a room, so the next condition tests self alone.
    const UserModel self = room ? m->currentUser() : UserModel();
    if (const std::shared_ptr<KivoRoomCore> core = self ? room->roomCore() : nullptr)
        core->place(room.data(), self->id(), self->name(), -1, {{QStringLiteral("wait_state"), moved ? 1 : 0}});
}

void KivoRoomEngineTesting::injectRoomControl(const QString &key, const QVariantMap &value)
{
    // Applied to the room model directly instead of through switchControls(), so it also works in
    // a room without a core.
    if (auto room = currentRoomOf(roomManager()))
        room->applyRoomControl(key, value);
}

namespace {

// The embedded room's core, where the current room has one.
std::shared_ptr<KivoRoomCore> coreOf(KivoRoomManager *manager)
{
    // Handing out the shared pointer lets a caller hold the core for the whole call, even if the
    // room lets go of it meanwhile.
    const auto room = currentRoomOf(manager);
    return room ? room->roomCore() : nullptr;
}

} // namespace

void KivoRoomEngineTesting::injectLayoutSync(bool syncing, int mode, const QString &speakerId,
                                             const QString &modifyUserId)
{
    // The room's layout as a manager synchronised it.
    if (const std::shared_ptr<KivoRoomCore> core = coreOf(roomManager()))
        core->setLayout(syncing, mode, speakerId, modifyUserId);
}

void KivoRoomEngineTesting::injectAssistantNotice(const QString &userId, const QString &nickName, int type)
{
    // Needs only a current room; no core is asked.
    if (auto room = currentRoomOf(roomManager()))
        room->applyAssistantNotice(userId, nickName, type);
}

void KivoRoomEngineTesting::switchControls(const QJsonObject &controls)
{
    // The room is kept in its own variable, not fetched through coreOf(), because the core's call
    // needs both. One object may carry several controls.
    const auto room = currentRoomOf(roomManager());
    if (const std::shared_ptr<KivoRoomCore> core = room ? room->roomCore() : nullptr)
        core->switchControls(room.data(), controls);
}

void KivoRoomEngineTesting::injectLock(bool locked)
{
    switchControls({{controlName(RiloRoomProtocol::Control::Locked), locked}});
}

void KivoRoomEngineTesting::injectMuteAll(bool muted)
{
    // Muting and unmuting use the same control, with true or false as its value.
    switchControls({{controlName(RiloRoomProtocol::Control::MuteAll), muted}});
}

void KivoRoomEngineTesting::injectCloseAllCamera()
{
    // Sends true only; setRoomSwitch() is the way to send false.
    switchControls({{controlName(RiloRoomProtocol::Control::CloseAllCamera), true}});
}

void KivoRoomEngineTesting::injectAllowControlCamera(bool allowed)
{
    switchControls({{controlName(RiloRoomProtocol::Control::AllowControlCamera), allowed}});
}

void KivoRoomEngineTesting::injectAllowControlMicrophone(bool allowed)
{
    switchControls({{controlName(RiloRoomProtocol::Control::AllowControlMicrophone), allowed}});
}

void KivoRoomEngineTesting::injectAllowControlChat(bool allowed)
{
    switchControls({{controlName(RiloRoomProtocol::Control::AllowControlChat), allowed}});
}


quint64 KivoRoomEngineTesting::injectModuleAdded(const QVariantMap &params, const QString &creatorId)
{
    const std::shared_ptr<KivoRoomCore> core = coreOf(roomManager());
    if (!core)
        return 0;
    // The parameters are turned into their wire form first, so the core receives JSON as it would
    // from a client.
    const KivoRoomCore::Decision made = core->putModule(KivoRoomOperations::wireValue(params).toObject(), creatorId);
    // The id comes back as a JSON number, a double, which is exact for whole numbers up to 2^53
    // (9007199254740992). A reply without the id yields 0, the same as a refusal.
    return made.error == 0 ? quint64(made.reply.value(QStringLiteral("module_id")).toDouble()) : 0;
}

bool KivoRoomEngineTesting::injectModuleRemoved(quint64 id)
{
    const std::shared_ptr<KivoRoomCore> core = coreOf(roomManager());
    // Reports the core's answer alone; unlike removeMember(), it does not look whether the model
    // followed.
    return core && core->dropModule(id).error == 0;
}

bool KivoRoomEngineTesting::injectModuleChanged(quint64 id, const QString &key, const QVariant &value)
{
    const std::shared_ptr<KivoRoomCore> core = coreOf(roomManager());
    // The value passes through the same wire conversion as the parameters in injectModuleAdded(),
    // so both reach the core in one form.
    return core && core->changeModule(id, key, KivoRoomOperations::wireValue(value)).error == 0;
}

bool KivoRoomEngineTesting::injectModuleParentSize(quint64 id, const QSize &size)
{
    // Asks the engine's module manager, not the core, so the module must already be known to this
    // client: add it first, then set its size.
    if (!m_engine || !m_engine->sharingModuleManager()->queryModule(id))
        return false;
    m_engine->sharingModuleManager()->setModuleParentSize(id, size);
    return true;
}

void KivoRoomEngineTesting::injectCurrentModule(const QString &moduleId, const QString &userId,
                                                const QString &userName)
{
    // The module id is text here, while the other module methods take a number. It is passed on
    // without checking that such a module exists.
    if (const std::shared_ptr<KivoRoomCore> core = coreOf(roomManager()))
        core->setCurrentModule(moduleId, userId, userName);
}

void KivoRoomEngineTesting::injectSharingState(bool sharing)
{
    if (const std::shared_ptr<KivoRoomCore> core = coreOf(roomManager()))
        core->setSharing(sharing, QString());
}

int KivoRoomEngineTesting::injectChat(const QString &userId, const QString &text)
{
    // Goes through actBy(), so outside an embedded room the result is NotInRoom and no line is
    // said.
    return actBy(userId, RiloRoomProtocol::Intent::Chat, {{QStringLiteral("text"), text}});
}

MessageModel KivoRoomEngineTesting::injectSystemNotice(int code, const QString &content)
{
    // Category, status and text are all set before delivery, so receivers see a finished message.
    // The static cast below relies on the text type asked for here.
    auto message = KivoMessageBuilder::create(KivoMessageTypeText);
    message->setCategory(KivoMessageCategorySystem);
    message->setStatus(eMessageSent);
    // Code 5 with content "hi" becomes the text {"code":5,"content":"hi"}.
    const QJsonObject notice{{QStringLiteral("code"), code}, {QStringLiteral("content"), content}};
    message.staticCast<KivoTextMessageModel>()->setText(
        QString::fromUtf8(QJsonDocument(notice).toJson(QJsonDocument::Compact)));
    // Without an engine the message is still built and returned, but delivered nowhere.
    if (m_engine)
        m_engine->messageInterface()->deliverMessage(message);
    return message;
}

void KivoRoomEngineTesting::seedHistory(const QString &userId, const QString &userName, const QStringList &texts)
{
    const auto room = currentRoomOf(roomManager());
    const std::shared_ptr<KivoRoomCore> core = room ? room->roomCore() : nullptr;
    // Both are checked before anything is written, so the core never holds lines that the message
    // interface could not store.
    if (!m_engine || !core)
        return;
    QJsonArray lines;
    for (const QString &text : texts)
        lines.append(QJsonObject{{QStringLiteral("from"), userId}, {QStringLiteral("name"), userName}, {QStringLiteral("text"), text}});
    // Goes through what holdChat() returns, not the lines passed in, so the stored messages match
    // those the core holds.
    for (const QJsonValue &line : core->holdChat(lines))
        m_engine->messageInterface()->storeMessage(KivoRoomEvents::messageFrom(line.toObject()));
}

void KivoRoomEngineTesting::injectMoreMessages(qulonglong minId, qulonglong maxId)
{
    // Only makes the announcement; no messages are stored here, and the two ids are passed on
    // without comparing them.
    if (m_engine)
        m_engine->messageInterface()->announceMoreMessages(minId, maxId);
}

void KivoRoomEngineTesting::injectCustomCommand(const QString &fromUserId, const QString &fromUserName,
                                                const QString &content)
{
    // Handed straight to the command interface, so it works without a room and the sender is not
    // looked up among the members.
    if (m_engine)
        m_engine->customCommandInterface()->deliver(fromUserId, fromUserName, content);
}

QList<QVariantMap> KivoRoomEngineTesting::canvasItems(const QString &canvasName) const
{
    // Keeps the core's order, with one map per item; an entry that is not a JSON object becomes an
    // empty map. Without a core the list is empty.
    QList<QVariantMap> items;
    if (const std::shared_ptr<KivoRoomCore> core = coreOf(roomManager()))
        for (const QJsonValue &item : core->canvas(canvasName))
            items.append(item.toObject().toVariantMap());
    return items;
}

bool KivoRoomEngineTesting::seedCanvasItems(const QString &canvasName, const QList<QVariantMap> &items)
{
    const std::shared_ptr<KivoRoomCore> core = coreOf(roomManager());
    if (!core)
        return false;
    // The whole array is handed over at once, so an empty list reaches the core as an empty
    // drawing.
    QJsonArray held;
    for (const QVariantMap &item : items)
        held.append(QJsonObject::fromVariantMap(item));
    return core->setCanvas(canvasName, held);
}

bool KivoRoomEngineTesting::injectCanvasItems(const QString &canvasName, const QList<QVariantMap> &items)
{
    // The room's drawing becomes them; the canvas shown here follows the room.
    if (!m_engine || !seedCanvasItems(canvasName, items))
        return false;
    // Comes after the core has accepted the drawing, so a refused one never reaches the canvas
    // shown here and the two do not drift apart.
    m_engine->canvasItemManager()->applyOthersItems(canvasName, items);
    return true;
}

void KivoRoomEngineTesting::forgetCanvasItems()
{
    // Works on KivoRoomCore as a whole and uses no member of this class, so it can be called
    // without an engine and even after destroy().
    KivoRoomCore::forgetMeetings();
}
