#pragma once
// Test face of the room engine.
//
// KivoRoomEngineTesting is a process-wide control object. While it exists (instance() creates
// it, destroy() removes it) every room engine of the process consults it through the engine's
// seam (KivoRoomEngineInterceptor):
//   - every call is recorded in a journal with its fields (calls(), journal());
//   - every asynchronous request can be scripted: error, value, delay, never, refuse (a refused
//     request returns false/0 and calls nothing);
//   - in deterministic mode, answers and follow-up events wait until pump();
//   - a room can be built before entering (facts, configuration, switches, lock, own user);
//   - other members of the embedded room can be added and removed, their state changed, and
//     what they do in the room played: the room holds it and tells the own member, as a server
//     tells its members (these act at once, on the calling thread, which must be the GUI
//     thread). A room kept at a server changes only by its members' clients: there these
//     change nothing.
// Scripts and the journal name operations by the table of the engine's operations
// (KivoRoomOperations::ManagerEnter, ::ModuleCreate, ...). The room controls behind
// KivoRoomModelQt::action() are RoomLock, RoomAllowControlCamera, RoomAllowControlMicrophone,
// RoomAllowControlChat, RoomCloseAllCamera, RoomMuteAll and RoomUnmuteAll; setSharingState with
// a completion is RoomSetSharingStateRequest. Requests that go out through the client's sender
// functions (kick-out, assistants) complete by the on…Callback calls, not by scripts.
// A value {"big_id": text} scripted for ChatSend makes the send answer with that big id in
// place of the numeric id.

#include "platform/kivoroomengine/kivoroomengineinterceptor.h"
#include "platform/riloroomcore/riloroomprotocol.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QVariant>

#include <deque>
#include <functional>

class KivoRoomEngine;
class KivoRoomManager;

class KivoRoomEngineTesting : public QObject
{
    Q_OBJECT

public:
    static KivoRoomEngineTesting *instance();
    // Null while no test face is installed.
    static KivoRoomEngineTesting *active();
    static void destroy();

    // --- replies ---------------------------------------------------------------------------
    // A script stays until cleared; scriptOnce applies to the next call only (queued per
    // operation, before the lasting script).
    void script(KivoRoomOperations::Operation operation, const KivoScriptedReply &reply);
    void scriptOnce(KivoRoomOperations::Operation operation, const KivoScriptedReply &reply);
    void replyError(KivoRoomOperations::Operation operation, int error, const QVariant &value = QVariant());
    void replyValue(KivoRoomOperations::Operation operation, const QVariant &value, int error = 0);
    void replyDelay(KivoRoomOperations::Operation operation, int delayMs);
    void replyNever(KivoRoomOperations::Operation operation);
    void refuse(KivoRoomOperations::Operation operation);
    void clearScript(KivoRoomOperations::Operation operation);
    void clearScripts();
    // Used through the engine's seam: the script for the next call of the operation.
    KivoScriptedReply takeScript(KivoRoomOperations::Operation operation);

    // --- deterministic mode ------------------------------------------------------------------
    void setDeterministic(bool on);
    bool isDeterministic() const;
    // Runs every queued answer and event, including those queued while pumping; returns how many ran.
    int pump();
    int pendingCount() const;
    void enqueue(std::function<void()> fn);

    // --- journal -------------------------------------------------------------------------------
    void recordCall(const KivoRoomOperations::Call &call);
    QList<KivoEngineCall> journal() const;
    QList<KivoEngineCall> calls(KivoRoomOperations::Operation operation) const;
    int callCount(KivoRoomOperations::Operation operation) const;
    KivoEngineCall lastCall(KivoRoomOperations::Operation operation) const;
    void clearJournal();

    // --- client-report hooks -------------------------------------------------------------------
    void recordReport(const KivoEngineClientReport &report);
    QList<KivoEngineClientReport> reports() const;

    // --- engine --------------------------------------------------------------------------------
    // The engine created last that still exists.
    KivoRoomEngine *engine() const;
    void setEngine(KivoRoomEngine *engine);
    KivoRoomManager *roomManager() const;

    // --- the room to enter ---------------------------------------------------------------------
    // Facts override what enter()/enterWithToken() give: "id", "number", "title", "host_id",
    // "host_name", "password", "begin_ms", "duration_s", "company_id", "company_name".
    void setRoomFacts(const QVariantMap &facts);
    void setRoomConfig(const QString &key, const QVariant &value);
    // Switches: "locked", "mute_all", "close_all_camera", "allow_control_camera",
    // "allow_control_microphone", "allow_control_chat", "support_wait". In a room the
    // switch changes at once, as another manager switches it (see injectLock).
    void setRoomSwitch(const QString &name, bool on);
    // The own user: role, permissions, wait state, muted, video. A wait state given here stands
    // over the room's decision at entry (0: the member was let in before).
    void setSelfRole(int role);
    void setSelfPermissions(uint permissions);
    void setSelfWaitState(uint waitState);
    void setSelfState(const QVariantMap &state);
    // Extra info of the next successful enterResult, over the room's own (the company the token
    // names, else company id 0 and name "").
    void setEnterExtraInfo(const QVariantMap &extraInfo);
    void resetRoomTemplate();
    QVariantMap roomFacts() const;
    QVariantMap roomConfig() const;
    QMap<QString, bool> roomSwitches() const;
    QVariantMap selfState() const;
    QVariantMap enterExtraInfo() const;

    // --- members of the current room (need a room) ------------------------------------------
    // state keys: "muted", "video", "speaker_muted", "permissions", "wait_state",
    // "enter_time", "skip". In the embedded room the members, their states and roles enter the
    // room itself (KivoRoomCore::place), and the models follow from what the room tells; the
    // room's switches and configuration set here are the room's too. A room kept at a server has
    // only the members its clients bring: these fail there (null, false) and change nothing.
    UserModel addMember(const QString &id, const QString &name, int role = KivoUserRoleAttendee,
                        const QVariantMap &state = QVariantMap());
    bool removeMember(const QString &id);
    // Made by another member: for the own user, the user interface announces the own
    // microphone and camera changes (selfMuteStateChanged, selfVideoEnableStateChanged).
    bool setMemberState(const QString &id, const QVariantMap &state);
    bool changeRole(const QString &id, int role);
    // A member of the room (a host or an assistant the test added, by its id) lets `memberId` in
    // from the waiting room, or moves it there (wait), as it would through a server: the room's
    // rules decide (managers move attendees, nobody moves oneself) and what they change is
    // applied; the own member is told as the room tells it (selfNeedEntryWaitStateNotify).
    // Returns 0 or the room's refusal code (not in the room without a room).
    int admitBy(const QString &byId, const QString &memberId, bool wait = false);
    // A member enters the embedded room as a member's client enters a server's room (an attendee
    // waits where the room has a waiting room; the room's host does not), or acts in it with an
    // intent of the room's words (its fields with member ids as the engine's); what the room
    // tells the own member of it is applied. Returns 0 or the room's refusal code (not in the
    // room without a room kept here).
    int joinMember(const QString &id, const QString &name);
    int actBy(const QString &memberId, RiloRoomProtocol::Intent intent, const QJsonObject &args);

    // --- room events -------------------------------------------------------------------------
    void injectDisconnect(int errorCode, bool temporaryBroken);
    void injectReconnect(int errorCode);
    void injectKickout(int reason, const QString &customReason);
    void injectConferenceEnd(const QString &info);
    void injectLeaveResult(int errorCode);
    void injectWaitingRoom(bool moved);
    void injectRoomControl(const QString &key, const QVariantMap &value);
    void injectLayoutSync(bool syncing, int mode, const QString &speakerId, const QString &modifyUserId);
    void injectAssistantNotice(const QString &userId, const QString &nickName, int type);
    // A manager of the room at another client switches a room control: the room decides it and
    // the models follow from what it tells the own member (in the embedded room its members too:
    // mute all and closing all cameras reach the attendees in the meeting). A room kept at a
    // server hears of a switch from its members' clients only: nothing changes there.
    void injectLock(bool locked);
    void injectMuteAll(bool muted);
    void injectCloseAllCamera();
    void injectAllowControlCamera(bool allowed);
    void injectAllowControlMicrophone(bool allowed);
    void injectAllowControlChat(bool allowed);
    // Sharing modules created, removed and changed by another member, the current module and
    // the sharing state another member chose, and another member's drawing: in the embedded room
    // the room holds them as given (KivoRoomCore::putModule ...) and the models follow from what
    // it tells. A room kept at a server (or no room) changes only by its members' clients: these
    // fail there (0, false) and change nothing. injectModuleAdded returns the module's id (the
    // one given where the room has no module of it; 0 when refused).
    quint64 injectModuleAdded(const QVariantMap &params, const QString &creatorId = QString());
    bool injectModuleRemoved(quint64 id);
    // key: one of the module parameter keys (position, size, z-order, visible, enable,
    // window state, reserved, content, title).
    bool injectModuleChanged(quint64 id, const QString &key, const QVariant &value);
    // The parent window size the module's creator laid it out in (what the engine reports for
    // it by queryParentWindowSizeByModuleId).
    bool injectModuleParentSize(quint64 id, const QSize &size);
    // The drawing the embedded room keeps for a canvas (empty outside it), and another member's
    // drawing put there unannounced (false outside the embedded room).
    QList<QVariantMap> canvasItems(const QString &canvasName) const;
    bool seedCanvasItems(const QString &canvasName, const QList<QVariantMap> &items);
    // Another member drew, erased, undid or cleared while the canvas is open: the canvas's items
    // become `items` and the canvas manager announces the change (false outside the embedded room).
    bool injectCanvasItems(const QString &canvasName, const QList<QVariantMap> &items);
    // Forgets the drawing of every embedded meeting (kept until the meeting ends, past its engines).
    static void forgetCanvasItems();
    void injectCurrentModule(const QString &moduleId, const QString &userId, const QString &userName);
    void injectSharingState(bool sharing);
    // A member of the embedded room says a chat line in it (as actBy): 0 or the room's refusal
    // code. Commands from another member.
    int injectChat(const QString &userId, const QString &text);
    // A system notice (category 2) whose text is {"code": code, "content": content}: this client's
    // own, stored and received as a live message with the engine's next id and the current time
    // (a member's line comes through the room: injectChat).
    MessageModel injectSystemNotice(int code, const QString &content);
    // Lines the embedded room held before this client entered (said by that member, who may
    // have left): they enter the room, and the chat stores them unannounced as a client that
    // enters learns of them; history requests return them.
    void seedHistory(const QString &userId, const QString &userName, const QStringList &texts);
    void injectMoreMessages(qulonglong minId, qulonglong maxId);
    void injectCustomCommand(const QString &fromUserId, const QString &fromUserName, const QString &content);

signals:
    void callRecorded(KivoRoomOperations::Operation operation);

private:
    // The room's controls as a manager at another client switches them (see injectLock).
    void switchControls(const QJsonObject &controls);
    KivoRoomEngineTesting();
    ~KivoRoomEngineTesting() override;

    QMap<KivoRoomOperations::Operation, KivoScriptedReply> m_scripts;
    QMap<KivoRoomOperations::Operation, QList<KivoScriptedReply>> m_onceScripts;
    bool m_deterministic = false;
    std::deque<std::function<void()>> m_queue;
    QList<KivoEngineCall> m_journal;
    QList<KivoEngineClientReport> m_reports;
    QPointer<KivoRoomEngine> m_engine;
    QVariantMap m_facts;
    QVariantMap m_config;
    QMap<QString, bool> m_switches;
    QVariantMap m_self;
    QVariantMap m_extraInfo;
};
