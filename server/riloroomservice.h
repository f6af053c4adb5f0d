#pragma once
// The room service of rilo-server: the running meetings (RiloRoom each) and the routing of their
// intents. It serves the requests whose call starts with "room_" (every other request goes on to
// the backend) on connections with a session: the member is the session's, never a field of the
// intent. The argument is one object; an intent naming a "room" other than the connection's is
// refused (not in room). "room_join" {"room": meeting id or number} enters the meeting's room
// (made on first entry from the store's meeting, RiloMeeting, whose config a room taken up again
// gets anew); a connection is in one room at a time. A meeting that ended or was cancelled has no
// room to enter; a meeting with a password lets in its host, its invited members and the
// connections that asked to attend it with the right password ("kivo_appdc_conference_attend",
// passed on to the backend as before) and were let in by the backend (answered 0).
//
// Replies: {"id":..,"error":0,"record":{...}} (the join's snapshot, a chat line's id and time, a
// history page), or the room engine's refusal code with a "text" saying why. Events go to the
// members' connections as pushes {"push":"room","event":...,"room":...,"seq":n}, in the room's
// one order, each to the members the room lets see it (a member in the waiting room only what is
// about itself, and the meeting's end). An empty room is forgotten; an ended one at once.
// A snapshot (a join's answer, an admitted member's "snapshot" event) is never larger than the
// server may send one client (RiloServerConfig::largestMessageBytes): its oldest chat lines are
// left out ("chat_more" true: the member pages them from the history), then, only for a room kept
// beyond the module limits (RiloRoomSharing::moduleLimits: room_modules, roomModuleBytesServed()),
// its oldest modules (logged).
//
// Its parts, each with its own contract: the seats and their grace time (RiloRoomSeats), the
// store's pass, commit and take-back (RiloRoomPass: nothing is answered or told before it is in
// the store), the Janus media grants (RiloRoomMedia), and which rooms this server serves and
// takes up from the store (RiloRoomOwnership).
// The store keeps each room's assistants too (those who left for now as well), so a member named
// assistant is one again when it comes back after the room was taken up. The backend's requests
// about a running room (removals, assistants, lock, end: KivoAppDCRooms)
// are decided by a copy of the room here; the meeting's administrators (those of the host's
// company) enter it as such.

#include "server/riloliveroom.h"
#include "server/rilomeeting.h"
#include "server/riloroommedia.h"
#include "server/riloroomownership.h"
#include "server/riloroompass.h"
#include "server/riloroomseats.h"

#include "platform/riloroomcore/riloroom.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPair>
#include <QSet>

#include <functional>

class RiloJanusPool;
class RiloRoomOwners;
class RiloRoomStore;
class RiloServer;
class RiloServerConnection;

class RiloRoomService : public QObject
{
    Q_OBJECT
public:
    using Meeting = RiloMeeting;
    using MeetingLookup = RiloMeeting::Lookup;
    using NameLookup = std::function<QString(quint32 member)>;

    static constexpr int kLostGraceMs = RiloRoomSeats::kLostGraceMs;
    // A room that could not be written to the store is tried again after this pause, doubled
    // after each failure up to the longest; so are the rooms still to be taken out of it, and the
    // reading of the kept rooms when the store could not be read at start. A store that failed
    // for good (RiloRoomPass) is tried no more.
    static constexpr int kSaveRetryMs = RiloBackoff::kFirstMs;
    static constexpr int kLongestRetryMs = RiloBackoff::kLongestMs;
    // What one member's drawing may take in all the rooms of this server together (besides each
    // room's own limit, RiloRoomSharing::kMaxDrawingBytes): a put past it is refused (10005),
    // whichever of its connections sends it (the log tells it once per RiloServer::kNoteIntervalMs
    // for each member and room, with the count). A canvas is read in pages of a quarter of what a
    // connection may be sent at once; a room that goes gives its memory back to the system.
    static constexpr qint64 kMemberDrawingBytes = 16LL * 1024 * 1024;

    // The server's RiloRequestRouter brings it the calls of kCallPrefix (serve) and shows it
    // the attends (noteAttend) before the backend serves them.
    explicit RiloRoomService(RiloServer *server, QObject *parent = nullptr);
    ~RiloRoomService() override;

    static constexpr const char *kCallPrefix = RiloRoomProtocol::kIntentPrefix;
    static constexpr char kAttendCall[] = "kivo_appdc_conference_attend";
    // Serves one room intent.
    void serve(RiloServerConnection *c, qint64 id, const QString &call, const QJsonArray &args);
    // Takes note of an attend (its meeting and password) before the backend serves it.
    void noteAttend(RiloServerConnection *c, qint64 id, const QString &call, const QJsonArray &args);

    // Default: the meetings and members of the backend's store.
    void setMeetingLookup(MeetingLookup lookup) { m_meetingLookup = std::move(lookup); }
    void setNameLookup(NameLookup lookup) { m_nameLookup = std::move(lookup); }

    // The media rooms of the running meetings (null: none); not owned, outlives this service.
    void setMediaRooms(RiloJanusPool *media) { m_media.setPool(media); }
    // Where running rooms are kept (null: nowhere); not owned, outlives this service. `sync`:
    // what puts the store's commits on the disk (RiloRoomWriter; tests hold or fail it).
    void setStore(RiloRoomStore *store, std::function<bool()> sync = {}) { m_pass.setStore(store, std::move(sync)); }
    // Which server serves each meeting, on a shared store (null: this one serves every
    // meeting); not owned, outlives this service. After setStore().
    void setOwners(RiloRoomOwners *owners) { m_ownership.setOwners(owners); }
    // Takes up the rooms the store kept (call it before the server listens); how many. Rooms
    // that could not be read are tried again later.
    int restoreRooms() { return m_ownership.restoreRooms(); }

    // Writes the changes of the rooms not yet written and sends what waited for them (the end
    // of each pass does it by itself; a server that stops calls it before it closes the store).
    void writeChanges() { m_pass.writeChanges(); }

    const RiloRoom *room(const QString &id) const;
    int roomCount() const { return m_rooms.size(); }

private:
    // The source this service installed for the backend's room requests (KivoAppDCRooms).
    int m_backendRooms = 0;
    using Live = RiloLiveRoom;
    using Change = RiloLiveRoom::Change;

    void join(RiloServerConnection *c, qint64 id, const QJsonObject &args);
    void answer(RiloServerConnection *c, qint64 id, const RiloRoom::Outcome &outcome);
    // The snapshot as it may be sent to a member (see above).
    QJsonObject fitSnapshot(const QString &roomId, QJsonObject snapshot) const;
    void broadcast(Live &live, const QList<RiloRoom::Event> &events);
    void afterOutcome(const QString &roomId, const RiloRoom::Outcome &outcome);
    // The bytes a member has drawn in all running rooms.
    qint64 drawingBytesOf(quint32 member) const;
    // Tells a drawing refused past the member's limit in the log, once per interval for each
    // member and room.
    void noteDrawingRefused(const QString &roomId, quint32 member);
    // Gives the memory of rooms that went back to the system (once per pass of the event loop).
    void giveMemoryBack();
    bool m_givingMemoryBack = false;
    // The pass's changes of the room were taken back (RiloRoomPass::takenBack): their intents
    // are answered with the store's error, the readings anew; leavings and losses stand: made
    // again on the room as it was, and told.
    void onTakenBack(const std::shared_ptr<Live> &live, const QList<Change> &changes);
    void onConnectionClosed(RiloServerConnection *c);
    // A member lost past its grace time leaves the room.
    void dropLost(const QString &roomId, quint32 member, quint64 lostAt);

    RiloServer *m_server;
    RiloLiveRoom::Map m_rooms;
    // Meetings each connection asked to attend with the right password and was let in to, and
    // those whose answer it still waits for (by request id).
    QHash<RiloServerConnection *, QSet<QString>> m_attended;
    // (the meeting as named and the password given, looked up only once the backend let it in:
    // a guess at a meeting's password costs this thread nothing).
    QHash<RiloServerConnection *, QHash<qint64, QPair<QString, QString>>> m_attending;
    MeetingLookup m_meetingLookup;
    NameLookup m_nameLookup;
    RiloRoomSeats m_seats;
    RiloRoomPass m_pass;
    RiloRoomMedia m_media;
    RiloRoomOwnership m_ownership;
    // Drawings refused past a member's limit, told once per RiloServer::kNoteIntervalMs for each
    // member and room with the count since (key: member id and room).
    struct RefusalNote
    {
        qint64 toldMs = -1;
        int untold = 0;
    };
    QHash<QString, RefusalNote> m_drawingRefusals;
    QElapsedTimer m_clock;
};
