#pragma once
// Entering and leaving the room, the current room and user, member roster events and the
// room operations that go out through sender functions registered by the client.
//
// Every answer and signal arrives on the GUI thread after the call has returned; each request
// is answered once; a request that is not sent (false) calls nothing.

#include "platform/kivoroomengine/kivoroomenginetypes.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <functional>

class KivoRoomModelQt;
struct KivoRoomEntryPlan;
class KivoUserModelQt;
class KivoUserInterface;
class KivoSharingModuleManager;

// How long a whiteboard number handed out stays taken while its whiteboard is being made.
constexpr int kKivoWhiteboardNumberHoldMs = 30000;

class KivoRoomManager : public QObject
{
    Q_OBJECT

public:
    using Completion = std::function<void(int error, QString text, QVariant value)>;

    explicit KivoRoomManager(QObject *parent = nullptr);
    ~KivoRoomManager() override;

    // True = sent; exactly one enterResult follows. False while entering or in a room (a room
    // lost by a real disconnect or a removal is dropped and replaced). The room decides the entry
    // (the server where it lives there, else the room core): an attendee of a room with a
    // waiting room enters waiting (waitState 1, selfNeedEntryWaitStateNotify(true) before the
    // enterResult) until a host lets it in; the host and assistants enter the meeting.
    bool enter(const QString &roomId, const QString &roomTitle, const QString &userId, const QString &userName,
               int role);
    // The token of the local backend; false when it cannot be read.
    bool enterWithToken(const QString &token, int flag1, int flag2);
    // leaveResult follows; false outside a room.
    bool leave(const QString &reason, bool flag);

    QSharedPointer<KivoRoomModelQt> currentRoom() const;
    QSharedPointer<KivoUserModelQt> currentUser() const;
    QString currentRoomId() const;

    // Answered once by initializeFinished.
    void initializePostEnter();
    // Seconds counter of the room, strictly increasing (used as z-order).
    int serverTimestamp();

    // The end flag (kKivoRoomControlEndFlag, true) ends the meeting for everybody where the
    // room's rules allow it (KivoRoomCore: the host or an administrator); otherwise the callback
    // gets the refusal (kKivoErrorNoPermission).
    bool setRoomControl(const QString &roomId, const QString &key, bool value, std::function<void(int err)> callback);
    // On 0: value = the room-control map (for updateRoomState), text = the room id.
    bool getRoomControl(const QString &roomId, Completion completion);
    bool getAssistantHostList(const QString &roomId, Completion completion);
    // The removal of members, one request of the engine (the room's "room_kick" intent for each
    // id). The engine's own room decides it here: refused (false) unless the room's rules
    // (KivoRoomCore) allow each removal (the own user is host, administrator or assistant, every
    // id names another member of the room that is no host or administrator, and an assistant
    // removes attendees only); allowed, the members leave as the room's events tell. A room kept
    // elsewhere decides itself: its answer completes the request, its events remove the members.
    bool kickoutMember(const QStringList &ids, Completion completion);
    // 20026 = the assistant limit is reached. The engine's own room refuses it (false) unless the
    // room's rules (KivoRoomCore) allow it: the own user is host or administrator and the member
    // is another attendee or assistant of this room; a room kept elsewhere decides itself.
    bool setAssistantHost(const QString &roomId, const QString &userId, const QString &userName, bool set,
                          Completion completion);
    // The client's senders: each returns the sequence number of the sent request, 0 = not sent.
    void registerSetAssistantHostFunc(std::function<uint(QString roomId, QString userId, QString name, bool set)> func);
    void registerGetAssistantHostListFunc(std::function<uint(QString roomId)> func);
    // The replies of those requests; the request with that seq completes (and on 0 takes effect).
    void onSetAssistantHostCallback(uint seq, int code);
    // text: JSON array of the assistants' ids (or objects with "user_id").
    void onGetAssistantHostListCallback(uint seq, int code, const QString &text);
    // The assistants' ids of such a text: a bare array, or an object holding it as
    // "assistant_list" or "list"; anything else names nobody.
    static QSet<QString> assistantIds(const QString &text);

    // value = the current module's parameter map (empty map when none).
    bool getCurrentSharingModule(const QString &roomId, Completion completion);
    // value = {"value": next blank-whiteboard number}: the lowest number that no whiteboard of
    // the room (a courseware module titled "Canvas_<n>") uses and that was not handed out in the
    // last kKivoWhiteboardNumberHoldMs without its whiteboard appearing yet. A whiteboard closed
    // and opened again therefore gets its number, and with it its canvas and drawing, back.
    bool getWhiteboardCounter(const QString &roomId, Completion completion);

    // Called when a reported operation starts and ends (0 = "kivo_room_enter_with_token",
    // 1 = "kivo_room_enter").
    void registerClientReportFunctionCalled(std::function<void(int op, QString name)> func);
    void registerClientReportFunctionFinished(std::function<void(int op, int code, QString first, QString second)> func);

    // --- engine side -------------------------------------------------------------------------
    void setUserInterface(KivoUserInterface *userInterface);
    void setSharingModuleManager(KivoSharingModuleManager *manager);
    // The room's one event applier (the engine's KivoRoomEvents): the embedded room's core (made
    // at the entry, living as long as the room) tells it the events of the room.
    void setEventApplier(std::function<void(const QList<QJsonObject> &events)> applier);
    // Where members find their streams (the stream manager).
    void setStreamResolver(std::function<StreamModel(const QString &userId, bool main)> resolver);
    // Asked before the own member's action unmutes it: false (no microphone to open) refuses the
    // unmute, the member stays muted; the check reports why.
    void setMicrophoneCheck(std::function<bool()> check);
    // Adds a member to the current room: memberOnline, then memberListUpdated and memberCountChanged.
    UserModel addMember(const QString &id, const QString &name, int role, const QVariantMap &state = QVariantMap());
    bool removeMember(const QString &id);
    void applyMemberState(const UserModel &member, const QVariantMap &state);
    void injectDisconnect(int errorCode, bool temporaryBroken);
    void injectReconnect(int errorCode);
    void injectKickout(int reason, const QString &customReason);
    void injectConferenceEnd(const QString &info);
    void injectWaitingRoom(bool moved);
    bool isEntering() const;

signals:
    void enterResult(int errorCode, const QString &roomId, QSharedPointer<KivoUserModelQt> self,
                     const QVariantMap &extraInfo);
    void leaveResult(int errorCode, const QString &roomId);
    void disconnect(int errorCode, bool temporaryBroken);
    void reconnect(int errorCode);
    void kickout(int reason, const QString &customReason);
    void conferenceEnd(const QString &roomId, const QString &info);
    void selfNeedEntryWaitStateNotify(bool wait);
    void memberOnline(const QString &roomId, const QString &id, const QString &name, int role);
    void memberOffline(const QString &roomId, const QString &id, const QString &name, int role);
    void userStateChanged(const QString &userId);
    void streamAttachToUser(const QString &userId);
    void initializeFinished(bool succeed);
    // The current room was created (after a successful entry) or dropped (after leaving).
    void currentRoomChanged(QSharedPointer<KivoRoomModelQt> room);

private:
    friend class KivoRoomEngineTesting;
    // ---- seam of the test face ----
    // A leave answered with errorCode: on success (0) the room is dropped; leaveResult is
    // emitted at once with the id of the room left.
    void injectLeaveResult(int errorCode);

    // The number of a whiteboard module's title "Canvas_<n>", 0 for other modules (what a
    // whiteboard is is the room core's: RiloRoomSharing::whiteboardNumber).
    static int whiteboardNumberOf(const QVariantMap &params);
    int takeWhiteboardNumber();
    struct Entry
    {
        QString roomId;
        QString title;
        QString number;
        QString hostId;
        QString hostName;
        qint64 beginMs = 0;
        QString userId;
        QString userName;
        int role = KivoUserRoleAttendee;
        int reportOp = -1;
        quint32 companyId = 0;
        QString companyName;
        // The meeting has a waiting room (the room supports attendee waiting).
        bool waitingRoom = false;
    };
    struct Pending
    {
        int kind = 0; // 2 assistant, 3 assistant list
        QStringList ids;
        QString userId;
        QString userName;
        bool set = false;
        Completion completion;
    };

    static KivoRoomEntryPlan entryPlan(const Entry &entry);
    // The room's rules (KivoRoomCore) for the own member's intents on that room: its members
    // and its sharing side.
    static std::function<int(RiloRoomProtocol::Intent, const QJsonObject &)>
    roomRules(const QSharedPointer<KivoRoomModelQt> &room);
    // The room an entry builds, without its members.
    static QSharedPointer<KivoRoomModelQt> roomOf(const KivoRoomEntryPlan &plan);
    bool startEntry(Entry entry);
    // decided: the room service decided the entry already (the room lives at a server).
    void finishEntry(const Entry &entry, int error, bool decided);
    void dropRoom();
    void reportCalled(int op, const QString &name);
    void reportFinished(int op, int code, const QString &first, const QString &second);
    void onMemberAction(UserModel user, const QString &key, bool checked);
    void complete(Completion completion, int error, const QString &text, const QVariant &value);
    // Takes the request of that number out of m_pending when it is of that kind.
    bool takePending(uint seq, int kind, Pending *out);

    QSharedPointer<KivoRoomModelQt> m_room;
    QSharedPointer<KivoUserModelQt> m_self;
    // The backend's way to the embedded room (KivoAppDCRooms), while there is one.
    int m_roomsSource = 0;
    bool m_entering = false;
    // The connection to the current room ended for good (real disconnect or removal).
    bool m_roomLost = false;
    int m_lastTimestamp = 0;
    // Whiteboard numbers handed out whose module has not appeared yet: number -> until (ms).
    QMap<int, qint64> m_whiteboardNumbersHeld;
    std::function<uint(QString, QString, QString, bool)> m_setAssistantFunc;
    std::function<uint(QString)> m_assistantListFunc;
    std::function<void(int, QString)> m_reportCalled;
    std::function<void(int, int, QString, QString)> m_reportFinished;
    QHash<uint, Pending> m_pending;
    QPointer<KivoUserInterface> m_userInterface;
    QPointer<KivoSharingModuleManager> m_moduleManager;
    std::function<void(const QList<QJsonObject> &)> m_applyEvents;
    std::function<StreamModel(const QString &, bool)> m_streamResolver;
    std::function<bool()> m_microphoneCheck;
};
