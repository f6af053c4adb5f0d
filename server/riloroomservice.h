#pragma once
// The room service of rilo-server: the running meetings (RiloRoom each) and the connections of
// their members. It serves the requests whose call starts with "room_" (every other request
// goes on to the backend) on connections with a session: the member is the session's, never a
// field of the intent. The argument is one object; an intent naming a "room" other than the
// connection's is refused (not in room). "room_join" {"room": meeting id or number} enters the
// meeting's room (made on first entry from the store's meeting: its host, whether it has a
// waiting room and the room's configuration the lookup gives, Meeting::config, which a room taken
// up again from the store gets anew); a connection is in one room at a time. A meeting that ended or was cancelled
// has no room to enter; a meeting with a password lets in its host, its invited members and
// the connections that asked to attend it with the right password
// ("kivo_appdc_conference_attend", passed on to the backend as before) and were let in by the
// backend (answered 0: one whose tries it refused is not let in, even with the right password).
//
// Replies: {"id":..,"error":0,"record":{...}} (the join's snapshot, a chat line's id and time,
// a history page), or the room engine's refusal code with a "text" saying why. Events go to
// the members' connections as pushes {"push":"room","event":...,"room":...,"seq":n}, in the
// room's one order, each to the members the room lets see it (a member in the waiting room
// only what is about itself, and the meeting's end). A member whose connection closes stays in the room for a grace time, so a
// connection that comes back and joins again finds everything as it was; after it the member
// has left ("lost"). An empty room is forgotten; an ended one at once.
//
// Media (with setMediaRooms): a running room has a Janus room of its own. A member admitted
// to the room (entered, or let in from the waiting room) is granted a token of its own, and
// only that member's connection is told of the grant, as the push {"push":"media","room":meeting id,
// "janus":Janus's address for clients (where its media goes; its API is the server's alone),
// "janus_plain":whether the config trusts the network to it for plain ws://,"media_room":id,
// "camera":id,"sharing":id} (again to a connection that joins anew; the member's token stays at
// the server, which puts it into the member's relayed requests): "camera" and "sharing" are the
// publisher ids the member publishes under. Nobody is told another member's ids: a member's
// client learns the feeds published in the room from Janus's announcements (relayed, below),
// each under the name the server gave its publisher (the member id, "|aux" after it for the
// sharing stream), as it needs them to receive them. A member whose client finds one of its ids held by
// another participant sends "room_media_taken" {"id": that id}: the holder is put out of the
// Janus room and the member gets a new "media" push with new ids (even when the holder could
// not be put out); "room_media_publishing" {} says the member is in the Janus room under its
// ids (clients send it each time they joined it; it costs nothing otherwise). An id that is not the member's
// now is refused; while its new ids are unconfirmed a report gets the same grant again, and one
// report of a member is served at a time. Both are answered at once (refused without a grant,
// or busy when the meeting's share of the Janus work is full). A granted member's media
// signalling travels as "room_media_signal" {"janus":{...}} (a request of Janus's API), answered
// 0 at once (10002 without a grant, and then Janus's error 403 for its transaction as well), and
// relayed to Janus by RiloJanusRooms::relay() as the member's own; Janus's answers and events
// come back to the member's connection as {"push":"media_signal","room":..,"janus":{...}}.
// Leaving, removal, moving back to the waiting room and a loss after the grace
// time withdraw it; the Janus room goes with the meeting's room. Tokens are never logged nor
// sent to anyone. Without Janus (none configured, down) meetings run as before without
// media and the members see no error; when Janus comes back the running rooms get their media.
// With several Janus instances (RiloJanusPool) the meetings of one that goes away get new media
// rooms on another at once, and their members new grants.
//
// With a store (setStore) every change of a room is written there before its intent is
// answered and its events are sent: the changes made during one pass of the event loop go in
// one transaction (each under a savepoint of its own) committed at the end of the pass, and
// everything the server sends meanwhile (answers, events, other replies) waits until that
// transaction is committed, so that nothing a member is told of is lost when the server dies.
// A store in a SQLite file commits the pass without waiting for the disk and puts it there on a
// thread of its own (RiloRoomStore::syncCommitted) while the event loop reads the next pass:
// what the pass told goes once it is on the disk, in order, ahead of what came after it.
// A change the store refuses is taken back and its intent answered with the store's error
// (KIVO_APPDC_ERR_STORE): nothing of it is told, and the room's later changes are written as
// before. When the pass's commit fails, the rooms it changed are written again at once, whole,
// in one more transaction (each under a savepoint of its own), before anything of them is told;
// when the commit of that one fails too, each of them is written once more in a transaction of
// its own. A room the store refuses then too has the pass's changes taken back (the room and
// its members' seats as the pass found them) and their intents answered with the store's
// error, so nothing answered as done is ever missing from the store. A change that stands
// whatever the store says (leaving, a member lost, the meeting's end) is told and written with
// the whole room by the retries (after a take-back the leavings and losses of the pass are made
// again on the room as it was, and told so). A reading (a chat history, the snapshot of a member
// joining again) of a room the pass changed before waits with the pass's changes: when they are taken back its answer is taken
// back too, and it is answered anew from the room as it is then.
// restoreRooms() takes the rooms up again when the
// server starts: their members are back as members whose connection was lost, so each one
// that connects again within the grace time (the session in the store is still valid) and
// joins finds the meeting as it was; the others leave as lost once it is over. The retries
// come with growing pauses (a further change of the room writes it whole as well); a room that
// ended or emptied meanwhile is taken out by them. A
// kept room is forgotten only when its meeting is known to be over (or gone); when the store
// cannot be read, the rooms stay in it and reading them is tried again.
//
// Servers sharing one store (setOwners, RiloRoomOwners): a meeting's room is served only by
// the server that owns the meeting. A join of a meeting that another server owns is answered
// KIVO_APPDC_ERR_ELSEWHERE with the record {"server": that server's advertised address} (empty
// while it is not known: the client asks again), and nothing changes here; a client then joins
// there (its session is valid at every server of the store). A join of a meeting that nobody
// owns makes this server its owner, taking up what the store keeps of its room (its owner
// died) as restoreRooms() does; so does the regular look for kept rooms without an owner
// (RiloRoomOwners::takeUpDue), so that a dead server's meetings go on within the grace time even
// before a member comes back. A meeting whose room ends or empties is let go once that is in
// the store. Rooms whose claims are lost (the store session ended) are served no more at once:
// their members' connections are closed, and those clients come back through the owner.
//
// A snapshot (a join's answer, an admitted member's "snapshot" event) is never larger than the
// server may send one client (RiloServerConfig::largestMessageBytes), so that a room stays
// joinable whatever it holds: while it is, its oldest chat lines are left out ("chat_more"
// true: the member pages them from the history), then, only for a room kept beyond the module
// limits, its oldest modules (logged). The modules' limits (RiloRoomSharing::moduleLimits) are
// the config's room_modules and roomModuleBytesServed().

#include "server/rilojanuspool.h"
#include "platform/riloroomcore/riloroom.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPair>
#include <QSet>

#include <functional>
#include <memory>

class RiloRoomOwners;
class RiloRoomStore;
class RiloServer;
class RiloServerConnection;

class RiloRoomService : public QObject
{
    Q_OBJECT
public:
    // What the store says of a meeting.
    struct Meeting
    {
        QString id; // the meeting's own id (numbers and ids name the same room)
        quint32 hostId = 0;
        bool waitingRoom = false;
        bool over = false;       // ended or cancelled
        bool unreadable = false; // not found because the store could not be read (it may exist)
        QString password;        // empty: none
        QSet<quint32> invited;   // members invited to it
        // The room's configuration for the meeting (RiloRoom::setConfig): the room's limits and
        // switches; empty: the defaults.
        QJsonObject config;
    };
    using MeetingLookup = std::function<bool(const QString &meeting, Meeting *out)>;
    using NameLookup = std::function<QString(quint32 member)>;

    static constexpr int kLostGraceMs = 15000;
    // A room that could not be written to the store is tried again after this pause, doubled
    // after each failure up to the longest; so are the rooms still to be taken out of it, and the
    // reading of the kept rooms when the store could not be read at start.
    static constexpr int kSaveRetryMs = 2000;
    static constexpr int kLongestRetryMs = 60000;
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
    void setMediaRooms(RiloJanusPool *media);
    // Where running rooms are kept (null: nowhere); not owned, outlives this service.
    void setStore(RiloRoomStore *store) { m_store = store; }
    // Which server serves each meeting, on a shared store (null: this one serves every
    // meeting); not owned, outlives this service. After setStore().
    void setOwners(RiloRoomOwners *owners);
    // Takes up the rooms the store kept (call it before the server listens); how many. Rooms
    // that could not be read are tried again later.
    int restoreRooms();

    // Writes the changes of the rooms not yet written and sends what waited for them (the end
    // of each pass does it by itself; a server that stops calls it before it closes the store).
    void writeChanges();

    const RiloRoom *room(const QString &id) const;
    int roomCount() const { return m_rooms.size(); }

private:
    // A retry's pause, doubled with each failure (from kSaveRetryMs up to kLongestRetryMs).
    struct Backoff
    {
        int ms = 0;
        bool pending = false; // a retry is on its way
        // Starts (or goes on with) a run of retries: the pause before the next, scaled.
        int next();
        void done() { *this = Backoff(); }
    };
    // A member's connection in a room; null while lost (then `lostAt` names the loss).
    struct Seat
    {
        RiloServerConnection *connection = nullptr;
        quint64 lostAt = 0;
    };
    // One change of a room in this pass: what its output is tagged with, the request it
    // answers (none for a loss or a leaving on the way to another room, nor once its connection
    // has closed), and the member leaving; or a reading of the room after a change of the pass.
    struct Change
    {
        enum Kind
        {
            TakenBack, // taken back when the pass cannot be stored
            Leaving,   // stands: made again after a take-back
            Loss,      // stands likewise
            Reading,   // answered anew from the room as it is after a take-back
        };
        Kind kind = TakenBack;
        quint64 tag = 0;
        RiloServerConnection *connection = nullptr;
        qint64 id = 0;
        quint32 member = 0;
        // A reading's request.
        QString call;
        QJsonObject intent;
    };
    struct Live
    {
        explicit Live(const RiloRoomService::Meeting &m)
            : room(m.id, m.hostId, m.waitingRoom)
        {
            room.setConfig(m.config);
        }
        explicit Live(const RiloRoom::Saved &saved)
            : room(saved)
        {
        }
        RiloRoom room;
        QHash<quint32, Seat> seats;
        QSet<quint32> media; // members granted a media token
        // The next write is the whole room (a new room replaces what was kept; a room whose
        // writes were lost is written afresh).
        bool whole = false;
        // Its writes were lost: it is written whole by the retries (and by its changes).
        Backoff retry;
        // Written in this pass, to be committed (writeChanges).
        bool queued = false;
        // Changed in this pass: the room and its seats as the pass found them (null: not
        // changed yet), and the changes in their order, for a take-back.
        std::unique_ptr<RiloRoom> passRoom;
        QHash<quint32, Seat> passSeats;
        QList<Change> passChanges;
    };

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
    // Writes the change of the room to the store, when there is one, into the pass's batch
    // (committed by writeChanges); false when the store refused it (nothing of it written).
    bool persist(const std::shared_ptr<Live> &live, const RiloRoom::Outcome &outcome);
    // The answer to a change the store refused.
    static RiloRoom::Outcome storeRefused();
    // A tag for the output of the change about to be told (RiloServer::setOutputTag).
    quint64 tagOutput();
    // Notes a change of the room written into the pass's batch (`before`: the room before it;
    // its seats are still as they were); nothing outside a batch.
    void notePassChange(const std::shared_ptr<Live> &live, const RiloRoom &before, const RiloRoom::Outcome &outcome,
                        const Change &change);
    // Writes a change that stands whatever the store says (a member leaving or lost: written whole
    // by the retries if refused) and notes it for the pass under tag.
    void keepStandingChange(const std::shared_ptr<Live> &live, const RiloRoom &before, const RiloRoom::Outcome &outcome,
                            Change::Kind kind, quint32 member, quint64 tag);
    // Notes a reading of the room (a change-free outcome) made after a change of it in this
    // pass: its answer is taken back with that change, and made anew.
    void noteReading(const std::shared_ptr<Live> &live, const RiloRoom::Outcome &outcome, quint64 tag,
                     RiloServerConnection *c, qint64 id, const QString &call, const QJsonObject &intent);
    // The pass's commit failed and the room could not be written alone either: its changes
    // are taken back (their output too), the standing ones made again and told.
    void takeBack(const std::shared_ptr<Live> &live);
    // Commits the pass's changes and tells them: once they are on the disk (a store that syncs
    // apart, syncLater: the event loop goes on meanwhile, and what is sent waits), or at once.
    void writePass(bool syncLater);
    // Puts the passes committed so far on the disk, then sends what told of them.
    void syncPasses();
    // Sends what is held once no pass is open nor waits for the disk.
    void releaseWritten();
    // The room is written whole by the retries (a change of it that must stand was refused,
    // or the pass's commit failed).
    void retryWhole(const std::shared_ptr<Live> &live);
    // Writes a room that could not be written, whole, until it is.
    void retrySave(const std::weak_ptr<Live> &weak);
    // Takes a room that is over out of the store, now or with the retries.
    void forget(const QString &roomId);
    void retryForget();
    void onConnectionClosed(RiloServerConnection *c);
    // The member's seat has no connection now: after the grace time the member is lost.
    void loseSeat(const QString &roomId, quint32 member, Seat &seat);
    void dropLost(const QString &roomId, quint32 member, quint64 lostAt);
    // Makes a running room of what the store kept of it, its members lost (false: it is over,
    // or gone, and was taken out).
    bool takeUpSaved(const RiloRoom::Saved &saved, const Meeting &meeting, bool found);
    // On a shared store: whether this server serves the meeting's room now (taking it up from
    // the store when nobody owned it); otherwise the join is answered here (elsewhere, or the
    // store's error).
    bool serveHere(RiloServerConnection *c, qint64 id, const Meeting &meeting);
    // Takes up the kept rooms that no server owns (a dead server's).
    void takeUpRooms();
    void onOwnersLost(const QStringList &meetings);
    // Lets go of the meetings whose rooms ended or emptied (once that was written).
    void releaseLater(const QString &roomId);
    void releaseEnded();
    // Grants and withdraws media tokens as the room's admitted members are now.
    void syncMedia(const std::shared_ptr<Live> &live);
    void grantMedia(const std::shared_ptr<Live> &live, quint32 member);
    // The "media" push of a grant to the member's connection; false without one.
    bool sendGrant(const Live &live, quint32 member, const RiloJanusRooms::Result &r);
    // "room_media_taken" and "room_media_publishing".
    void serveMedia(RiloServerConnection *c, qint64 id, const QString &call, const QJsonObject &intent,
                    const std::shared_ptr<Live> &live);
    void onMediaReady(bool ready);
    // Those meetings' media server went away: their media rooms are made anew on another.
    void onMediaMoved(const QStringList &meetingIds);
    // Janus's answer or event for a member's media signalling: to that member's connection.
    void onMediaRelayed(const QString &meetingId, const QString &memberId, const QJsonObject &message);
    // Makes the room's media room anew and grants its members new tokens.
    void remakeMedia(const std::shared_ptr<Live> &live);

    RiloServer *m_server;
    QHash<QString, std::shared_ptr<Live>> m_rooms;
    quint64 m_losses = 0;
    QHash<RiloServerConnection *, QString> m_roomOf;
    // Meetings each connection asked to attend with the right password and was let in to, and
    // those whose answer it still waits for (by request id).
    QHash<RiloServerConnection *, QSet<QString>> m_attended;
    // (the meeting as named and the password given, looked up only once the backend let it in:
    // a guess at a meeting's password costs this thread nothing).
    QHash<RiloServerConnection *, QHash<qint64, QPair<QString, QString>>> m_attending;
    MeetingLookup m_meetingLookup;
    NameLookup m_nameLookup;
    RiloJanusPool *m_media = nullptr;
    RiloRoomStore *m_store = nullptr;
    RiloRoomOwners *m_owners = nullptr;
    QSet<QString> m_toRelease;
    // Drawings refused past a member's limit, told once per RiloServer::kNoteIntervalMs for each
    // member and room with the count since (key: member id and room).
    struct RefusalNote
    {
        qint64 toldMs = -1;
        int untold = 0;
    };
    QHash<QString, RefusalNote> m_drawingRefusals;
    QElapsedTimer m_clock;
    // Rooms over that the store still keeps, and the retries of taking them out.
    QSet<QString> m_toForget;
    Backoff m_forgetRetry;
    // Reading the kept rooms again after the store could not be read.
    Backoff m_restoreRetry;
    // Rooms written in this pass, committed at its end, and the rooms changed in it.
    QList<std::shared_ptr<Live>> m_unwritten;
    QList<std::shared_ptr<Live>> m_passRooms;
    // A pass is open (its writeChanges to come), and the passes committed whose disk sync is
    // under way.
    bool m_passOpen = false;
    int m_syncing = 0;
    // The mark of what the passes committed since the running sync began told (0: none).
    quint64 m_unsynced = 0;
    quint64 m_lastTag = 0;
};
