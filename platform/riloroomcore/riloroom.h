#pragma once
// One running meeting at rilo-server: the single source of truth of its members, their roles,
// microphone, camera, permissions and waiting state, the room controls, the chat with its
// history and the custom commands between members. No sockets here: every intent of a member
// (the member is who the session says, never a field of the intent) is checked against the
// rights of the member's role and either refused with a code of the room engine (nothing
// changes) or applied, giving the events to send, numbered in the room's one order.
//
// The same rules decide for rilo-server (RiloRoomService) and for the client's embedded room
// (the room engine's KivoRoomCore), so both faces answer every intent alike.
//
// Rights: hosts, administrators and assistants manage (mute or switch off others, permissions,
// room controls, removals, admitting waiting attendees or moving them back); another member's
// camera is switched on only where the room lets managers do so (setManagersOpenCameras: the
// room configuration "host_control_others_camera"). Nobody removes a host or an administrator;
// an assistant removes attendees only; hosts and administrators name assistants (attendees
// become assistants, with every permission bit, and back; a member named assistant stays one
// when it leaves and enters again while the room runs, and when the room comes back from the
// store, until the role is taken back or the member removed); only the host or an
// administrator ends the meeting. Administrators are the members the service names for the
// meeting (setAdministrators: those of the host's company); they enter with every permission
// bit and never wait. Attendees change their own
// microphone and camera (not back on while the room holds them off and does not allow it),
// chat while chat is allowed, and send custom commands. A waiting member may only leave, and
// end the video share (screen or media file) that is the room's current module (its client ends
// it when the member is sent to the waiting room).
//
// What a waiting member sees: its snapshot holds the room's id, host and controls and itself
// only (no other member, chat or sharing), and of the events only those about itself (its
// admission, its move back, its removal) and the meeting's end reach it. When admitted it gets
// the whole room at once: "snapshot" {user, snapshot} right after its "member_state".
//
// Events (each with "room" and "seq"): "member_joined" {member}, "member_left" {user, reason:
// "leave", "kicked", "lost"}, "kicked" {user} to the removed member, "member_state" {user,
// state, by}, "controls" {controls, by}, "chat" {message}, "command" {from, name, content} to
// its addressees (a command naming a member in the waiting room is refused, not found: it could
// not be delivered), "ended" {by}. Member ids are decimal texts on the wire. The sharing modules,
// canvases and layout are RiloRoomSharing's (their intents pass the same membership checks;
// a member's modules made to go with it go when it leaves), and the snapshot holds them as
// "sharing".
//
// A room kept in the store (RiloRoomStore) comes back with restore(): its members, roles,
// states, controls, chat, sharing modules, canvases and event numbers as they were written.

#include "platform/riloroomcore/riloroomprotocol.h"
#include "platform/riloroomcore/riloroomsharing.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QVector>

class RiloRoom
{
public:
    // The room engine's refusal codes.
    static constexpr int kNotInRoom = RiloRoomProtocol::NotInRoom;
    static constexpr int kNoPermission = RiloRoomProtocol::NoPermission;
    static constexpr int kNotFound = RiloRoomProtocol::NotFound;
    static constexpr int kInvalidParam = RiloRoomProtocol::InvalidParam;

    // Roles as the room engine names them.
    static constexpr int kHost = RiloRoomProtocol::RoleHost;
    static constexpr int kAttendee = RiloRoomProtocol::RoleAttendee;
    static constexpr int kAssistant = RiloRoomProtocol::RoleAssistant;
    static constexpr int kAdministrator = RiloRoomProtocol::RoleAdministrator;
    // The most members named assistants at once.
    static constexpr int kMaxAssistants = 4;
    // The permission bits of a host or an assistant.
    static constexpr uint kAllPermissions = 0xFFFFFFFFu;

    // Limits of one chat line and one custom command (characters), of the kept history and of
    // one page of it.
    static constexpr int kMaxChatChars = 4000;
    static constexpr int kMaxCommandChars = 16384;
    static constexpr int kMaxHistory = 5000;
    // The kept history's lines together (their texts and names, in memory) at most: the oldest
    // go first.
    static constexpr qint64 kMaxHistoryBytes = 4LL * 1024 * 1024;
    static constexpr int kMaxHistoryPage = 100;
    // The latest messages a joining member gets with its snapshot.
    static constexpr int kJoinHistory = 100;

    struct Member
    {
        quint32 id = 0;
        QString name;
        int role = kAttendee;
        bool speaking = false; // the microphone is on
        bool video = false;
        uint permissions = 0;
        int waitState = 0;
        qint64 enterMs = 0;
    };

    enum class Audience { All, AllBut, One };
    struct Event
    {
        Audience audience = Audience::All;
        quint32 member = 0;
        QJsonObject body;
    };

    struct Outcome
    {
        int error = 0;
        QString text;       // why, on a refusal
        QJsonObject reply;  // the answer's fields, on success
        QList<Event> events;
        bool ended = false; // the room is over
    };

    // Everything of a room the store keeps: members (memberJson, in the order they entered),
    // controls, chat lines (messageJson, oldest first), the event number and the next chat id,
    // and the sharing side (RiloRoomSharing's state, module records and canvases).
    struct Saved
    {
        QString id;
        quint32 hostId = 0;
        bool waitingRoom = false;
        QJsonArray members;
        QJsonObject controls;
        // The members named assistants (decimal texts), those who left for now too.
        QJsonArray assistants;
        QJsonArray chat;
        qint64 seq = 0;
        qint64 nextMessageId = 1;
        QJsonObject sharing;
        QJsonArray modules;
        QHash<QString, QJsonArray> canvases;
        // Canvases of the room that are not among `canvases` (never written by saved()): their
        // count and bytes (RiloRoomSharing::countOtherCanvases).
        int otherCanvases = 0;
        qint64 otherDrawingBytes = 0;
    };

    RiloRoom(const QString &id, quint32 hostId, bool waitingRoom);
    // A room as the store kept it.
    explicit RiloRoom(const Saved &saved);

    QString id() const { return m_id; }
    quint32 hostId() const { return m_hostId; }
    bool contains(quint32 member) const { return m_members.contains(member); }
    bool isEmpty() const { return m_members.isEmpty(); }
    QList<quint32> memberIds() const { return m_order; }
    const Member *member(quint32 id) const;
    QJsonObject controls() const { return m_controls; }
    qint64 lastSeq() const { return m_seq; }
    bool waitingRoom() const { return m_waitingRoom; }
    // Whether managers may switch another member's camera on (off by default).
    void setManagersOpenCameras(bool allowed) { m_managersOpenCameras = allowed; }
    bool managersOpenCameras() const { return m_managersOpenCameras; }
    // The room's configuration as the service sets it for the meeting (the keys a client reads
    // with the room's getRoomConfig): "host_control_others_camera" (setManagersOpenCameras) and
    // "max_sharing_whiteboards_count" (RiloRoomSharing::setMaxWhiteboards). A key it lacks, or
    // one whose value is no number or switch, keeps its default. The store does not keep it: the
    // meeting gives it again when the room comes back.
    void setConfig(const QJsonObject &config);
    // The meeting's administrators: they enter as such (the store does not keep them either).
    void setAdministrators(const QSet<quint32> &members) { m_administrators = members; }
    // The members named assistants, those who left for now too, in ascending order.
    QList<quint32> assistants() const;
    qint64 nextMessageId() const { return m_nextMessageId; }
    const RiloRoomSharing &sharing() const { return m_sharing; }
    Saved saved() const;

    // A member enters (or enters again after a lost connection: no event then). The reply is
    // the snapshot: self, members, controls, the latest chat and the room's sequence number.
    Outcome join(quint32 member, const QString &name);
    // Every other intent ("room_leave", "room_mute", ...) with its argument object. A history
    // page ("room_chat_history") holds up to "count" lines (20 without it, at most
    // kMaxHistoryPage; 0 gives none) before "before" (0: the latest) or after "after".
    Outcome apply(quint32 member, RiloRoomProtocol::Intent call, const QJsonObject &args);
    Outcome apply(quint32 member, const QString &call, const QJsonObject &args);
    // The member's connection is gone for good.
    Outcome drop(quint32 member);

    QJsonObject snapshot(quint32 forMember) const;
    // Whether an event reaches a member: its audience, and the waiting member's limits above (a
    // member no longer in the room is held to them too).
    bool reaches(const Event &event, quint32 member) const;
    static QJsonObject memberJson(const Member &m);
    static Member memberFrom(const QJsonObject &json);
    static QString idText(quint32 id) { return QString::number(id); }

private:
    struct Message
    {
        qint64 id = 0;
        quint32 from = 0;
        QString name;
        QString text;
        qint64 timeMs = 0;
    };

    static bool manages(int role) { return RiloRoomProtocol::manages(role); }
    static Outcome refuse(int code, const QString &text);
    QJsonObject stamp(QJsonObject body);
    Event toAll(const QJsonObject &body) { return Event{Audience::All, 0, stamp(body)}; }
    Event memberState(quint32 user, const QJsonObject &state, quint32 by);
    Outcome remove(quint32 member, const QString &reason);
    // The target of an intent on another member: 0 with *outcome set when there is none.
    quint32 targetOf(const QJsonObject &args, Outcome *outcome) const;
    static QJsonObject messageJson(const Message &m);

    Outcome leave(quint32 member);
    Outcome end(const Member &actor);
    struct Device;
    Outcome switchDevice(const Member &actor, const QJsonObject &args, const Device &device);
    Outcome mute(const Member &actor, const QJsonObject &args);
    Outcome video(const Member &actor, const QJsonObject &args);
    Outcome permissions(const Member &actor, const QJsonObject &args);
    Outcome control(const Member &actor, const QJsonObject &args);
    Outcome kick(const Member &actor, const QJsonObject &args);
    Outcome admit(const Member &actor, const QJsonObject &args);
    Outcome assistant(const Member &actor, const QJsonObject &args);
    Outcome chat(const Member &actor, const QJsonObject &args);
    // Keeps a line in the history, the oldest going past its limits.
    void keepChatLine(const Message &message);
    Outcome history(const QJsonObject &args) const;
    Outcome command(const Member &actor, const QJsonObject &args);
    Outcome share(const Member &actor, RiloRoomProtocol::Intent call, const QJsonObject &args);

    QString m_id;
    quint32 m_hostId;
    bool m_waitingRoom;
    bool m_managersOpenCameras = false;
    QHash<quint32, Member> m_members;
    // The members named assistants, those who left for now too: they enter as assistants again.
    QSet<quint32> m_assistants;
    QSet<quint32> m_administrators;
    QList<quint32> m_order; // members in the order they entered
    QJsonObject m_controls;
    QVector<Message> m_chat;
    qint64 m_chatBytes = 0;
    RiloRoomSharing m_sharing;
    qint64 m_nextMessageId = 1;
    qint64 m_seq = 0;
};
