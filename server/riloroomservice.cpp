#include "server/riloroomservice.h"

#include "platform/kivoappdc/kivoappdcanswer.h"
#include "platform/kivoappdc/kivoappdcerrors.h"
#include "platform/kivoappdc/kivoappdcrooms.h"
#include "platform/kivoappdc/kivoappdcsession.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivolog.h"
#include "server/riloroomstore.h"
#include "server/riloserver.h"
#include "server/riloserverconnection.h"

#include <QJsonDocument>
#include <QThread>
#include <QTimer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

const char kModule[] = "RiloServer";
// The meeting states without a room.
constexpr int kMeetingEnded = 4;
constexpr int kMeetingCancelled = 8;

bool storedMeeting(const QString &meeting, RiloRoomService::Meeting *out)
{
    if (meeting.isEmpty())
        return false;
    QList<QVariantMap> found;
    QList<QVariantMap> invited;
    if (!KivoLocalBackend::exec(
            QStringLiteral("SELECT id, host_id, body, status, password FROM meetings WHERE id = ? OR number = ? OR token_id = ?"),
            {meeting, meeting, meeting}, &found)) {
        out->unreadable = true;
        return false;
    }
    if (found.isEmpty())
        return false;
    const QVariantMap row = found.first();
    out->id = row.value(QStringLiteral("id")).toString();
    out->hostId = row.value(QStringLiteral("host_id")).toUInt();
    const QJsonObject body = KivoJsonReader::read(row.value(QStringLiteral("body")).toString().toUtf8()).object();
    out->waitingRoom = body.value(QStringLiteral("settings")).toObject().value(QStringLiteral("enable_wait")).toBool();
    const int status = row.value(QStringLiteral("status")).toInt();
    out->over = status == kMeetingEnded || status == kMeetingCancelled;
    out->password = row.value(QStringLiteral("password")).toString();
    if (!KivoLocalBackend::exec(QStringLiteral("SELECT member_id FROM meeting_attendees WHERE meeting_id = ? AND member_id != 0"),
                                {out->id}, &invited)) {
        out->unreadable = true;
        return false;
    }
    for (const QVariantMap &r : invited)
        out->invited.insert(r.value(QStringLiteral("member_id")).toUInt());
    if (!KivoAppDCSession::administratorsOf(out->hostId, &out->administrators)) {
        out->unreadable = true;
        return false;
    }
    return true;
}

// Tags what is sent while it lives (see RiloServer::setOutputTag).
class TaggedOutput
{
public:
    TaggedOutput(RiloServer *server, quint64 tag)
        : m_server(server)
    {
        server->setOutputTag(tag);
    }
    ~TaggedOutput() { m_server->setOutputTag(0); }
    TaggedOutput(const TaggedOutput &) = delete;
    TaggedOutput &operator=(const TaggedOutput &) = delete;

private:
    RiloServer *m_server;
};

QString storedName(quint32 member)
{
    return KivoLocalBackend::row(QStringLiteral("SELECT name FROM members WHERE id = ?"), {member})
        .value(QStringLiteral("name"))
        .toString();
}

} // namespace

RiloRoomService::RiloRoomService(RiloServer *server, QObject *parent)
    : QObject(parent)
    , m_server(server)
    , m_meetingLookup(storedMeeting)
    , m_nameLookup(storedName)
    , m_seats(server)
    , m_pass(server, m_rooms)
    , m_media(server, m_rooms)
    , m_ownership(server, m_rooms, &m_seats, &m_pass, &m_media, m_meetingLookup)
{
    m_clock.start();
    connect(server, &RiloServer::connectionClosed, this, &RiloRoomService::onConnectionClosed);
    connect(&m_seats, &RiloRoomSeats::graceOver, this, &RiloRoomService::dropLost);
    connect(&m_pass, &RiloRoomPass::takenBack, this, &RiloRoomService::onTakenBack);
    // An attend with the right password lets the connection in once the backend let it in.
    connect(server, &RiloServer::replied, this, [this](RiloServerConnection *c, qint64 id, int error) {
        const auto attending = m_attending.find(c);
        if (attending == m_attending.end() || !attending->contains(id))
            return;
        const QPair<QString, QString> asked = attending->take(id);
        if (attending->isEmpty())
            m_attending.erase(attending);
        Meeting meeting;
        if (error == 0 && m_meetingLookup(asked.first, &meeting) && !meeting.over
            && (meeting.password.isEmpty() || asked.second == meeting.password))
            m_attended[c].insert(meeting.id);
    });
    RiloRoomSharing::ModuleLimits modules;
    modules.count = server->config().roomModules;
    modules.bytes = server->config().roomModuleBytesServed();
    RiloRoomSharing::setModuleLimits(modules);
    RiloRoomSharing::setCanvasPageBytes(server->config().largestMessageBytes() / 2);
    // The backend's room requests (removals, assistants, lock, end) are decided by these rooms.
    m_backendRooms = KivoAppDCRooms::setSource([this](const QString &meetingId, RiloRoom *out) {
        const RiloRoom *running = QThread::currentThread() == thread() ? room(meetingId) : nullptr;
        if (running)
            *out = *running;
        return running != nullptr;
    });
}

qint64 RiloRoomService::drawingBytesOf(quint32 member) const
{
    const QString author = RiloRoom::idText(member);
    qint64 bytes = 0;
    for (const std::shared_ptr<Live> &live : m_rooms)
        bytes += live->room.sharing().drawingBytesOf(author);
    return bytes;
}

void RiloRoomService::giveMemoryBack()
{
    if (m_givingMemoryBack)
        return;
    m_givingMemoryBack = true;
    // A moment later, once the room's last holders (this pass's callers) have let it go and
    // the pass that took it out of the store is committed.
    QTimer::singleShot(500, this, [this] {
        m_givingMemoryBack = false;
        if (m_pass.store())
            m_pass.store()->tidy();
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    });
}

RiloRoomService::~RiloRoomService()
{
    KivoAppDCRooms::removeSource(m_backendRooms);
}

QJsonObject RiloRoomService::fitSnapshot(const QString &roomId, QJsonObject snapshot) const
{
    const qint64 largest = m_server->config().largestMessageBytes();
    qint64 bytes = QJsonDocument(snapshot).toJson(QJsonDocument::Compact).size();
    if (bytes <= largest)
        return snapshot;
    const qint64 made = bytes;
    // Leaves out the oldest entries of a list while the snapshot is too large.
    const auto trim = [&](QJsonArray *entries) {
        int left = 0;
        for (; bytes > largest && !entries->isEmpty(); ++left) {
            bytes -= QJsonDocument(entries->first().toObject()).toJson(QJsonDocument::Compact).size() + 1;
            entries->removeFirst();
        }
        return left;
    };
    QJsonArray chat = snapshot.value(QStringLiteral("chat")).toArray();
    const int chatLeft = trim(&chat);
    snapshot.insert(QStringLiteral("chat"), chat);
    if (chatLeft > 0)
        snapshot.insert(QStringLiteral("chat_more"), true);
    QJsonObject sharing = snapshot.value(QStringLiteral("sharing")).toObject();
    QJsonArray modules = sharing.value(QStringLiteral("modules")).toArray();
    const int modulesLeft = trim(&modules);
    sharing.insert(QStringLiteral("modules"), modules);
    snapshot.insert(QStringLiteral("sharing"), sharing);
    KIVO_LOG_WARN(kModule,
                  "[WARN][%s][%s] room %s: a snapshot of %lld bytes is over the %lld a member may be sent: %d chat "
                  "line(s) and %d module(s) left out of it",
                  qUtf8Printable(roomId), static_cast<long long>(made), static_cast<long long>(largest), chatLeft,
                  modulesLeft);
    return snapshot;
}

const RiloRoom *RiloRoomService::room(const QString &id) const
{
    const auto it = m_rooms.constFind(id);
    return it == m_rooms.constEnd() ? nullptr : &it.value()->room;
}

void RiloRoomService::answer(RiloServerConnection *c, qint64 id, const RiloRoom::Outcome &outcome)
{
    // The reply goes out as it is: a room's snapshot made over into a map and back cost a
    // member coming back more than the rest of its join.
    m_server->reply(c, id, RiloLiveRoom::answerOf(outcome), outcome.reply);
}

void RiloRoomService::serve(RiloServerConnection *c, qint64 id, const QString &call, const QJsonArray &args)
{
    if (args.size() > 1 || (!args.isEmpty() && !args.at(0).isObject())) {
        RiloRoom::Outcome refused;
        refused.error = RiloRoom::kInvalidParam;
        refused.text = QStringLiteral("a room intent has one object as its argument");
        answer(c, id, refused);
        return;
    }
    const QJsonObject intent = args.isEmpty() ? QJsonObject() : args.at(0).toObject();
    const RiloRoomProtocol::Intent known = RiloRoomProtocol::intentOf(call);
    if (known == RiloRoomProtocol::Intent::Join) {
        join(c, id, intent);
        return;
    }
    const QString roomId = m_seats.roomOf(c);
    const auto live = m_rooms.value(roomId);
    RiloRoom::Outcome outcome;
    if (!live || (intent.contains(QStringLiteral("room")) && intent.value(QStringLiteral("room")).toString() != roomId)) {
        outcome.error = RiloRoom::kNotInRoom;
        outcome.text = QStringLiteral("this connection is not in that room");
        answer(c, id, outcome);
        return;
    }
    if (RiloRoomProtocol::isMedia(known)) {
        m_media.serve(c, id, call, intent, live);
        return;
    }
    // A member's drawing is bounded over all its rooms and connections.
    if (known == RiloRoomProtocol::Intent::CanvasPut) {
        const qint64 growth = live->room.sharing().drawingGrowth(RiloRoom::idText(c->memberId), intent);
        if (growth > 0 && drawingBytesOf(c->memberId) + growth > kMemberDrawingBytes) {
            outcome.error = RiloRoom::kInvalidParam;
            outcome.text = QStringLiteral("a member keeps at most %1 MiB of drawing").arg(kMemberDrawingBytes >> 20);
            noteDrawingRefused(roomId, c->memberId);
            answer(c, id, outcome);
            return;
        }
    }
    // The room as the store has it, for a take-back (once until the change is written).
    m_pass.beforeChange(live);
    outcome = live->room.apply(c->memberId, call, intent);
    const bool leaving = known == RiloRoomProtocol::Intent::Leave;
    const quint64 tag = m_pass.tagOutput();
    const TaggedOutput tagged(m_server, tag);
    if (outcome.error == 0) {
        m_pass.persist(live, outcome);
        // Leaving and the meeting's end stand whatever the store says (written or taken out
        // by the retries); any other change is taken back when the store refuses it.
        Change change;
        change.kind = leaving ? Change::Leaving : Change::TakenBack;
        change.tag = tag;
        change.connection = c;
        change.id = id;
        change.member = c->memberId;
        m_pass.notePassChange(live, outcome, change);
    }
    m_pass.noteReading(live, outcome, tag, c, id, call, intent);
    if (outcome.error != 0) {
        KIVO_LOG(kModule, "[%s][%s] room %s: %s of member %u refused (%d)", qUtf8Printable(roomId),
                 qUtf8Printable(call), c->memberId, outcome.error);
    }
    answer(c, id, outcome);
    if (outcome.error == 0 && leaving) {
        live->seats.remove(c->memberId);
        m_seats.exit(c);
    }
    broadcast(*live, outcome.events);
    afterOutcome(roomId, outcome);
}

void RiloRoomService::noteDrawingRefused(const QString &roomId, quint32 member)
{
    const qint64 now = m_clock.elapsed();
    // Notes of members and rooms quiet for a whole interval are let go now and then.
    if (m_drawingRefusals.size() > 1024) {
        for (auto it = m_drawingRefusals.begin(); it != m_drawingRefusals.end();) {
            if (now - it->toldMs >= RiloServer::kNoteIntervalMs && it->untold == 0)
                it = m_drawingRefusals.erase(it);
            else
                ++it;
        }
    }
    RefusalNote &note = m_drawingRefusals[QString::number(member) + QLatin1Char('/') + roomId];
    if (!RiloServer::noteDue(now, &note.toldMs, &note.untold))
        return;
    KIVO_LOG(kModule, "[%s][%s] room %s: a drawing of member %u past its limit refused (%d refused since last told)",
             qUtf8Printable(roomId), member, note.untold);
    note.untold = 0;
}

void RiloRoomService::noteAttend(RiloServerConnection *c, qint64 id, const QString &, const QJsonArray &args)
{
    const QString meeting = args.at(0).toString().trimmed();
    if (!meeting.isEmpty())
        m_attending[c].insert(id, {meeting, args.at(1).toString()});
}

void RiloRoomService::join(RiloServerConnection *c, qint64 id, const QJsonObject &args)
{
    Meeting meeting;
    RiloRoom::Outcome outcome;
    if (!m_meetingLookup(args.value(QStringLiteral("room")).toString(), &meeting)) {
        outcome.error = RiloRoom::kNotFound;
        outcome.text = meeting.unreadable ? QStringLiteral("the meeting cannot be read now: try again")
                                          : QStringLiteral("no such meeting");
        answer(c, id, outcome);
        return;
    }
    // On a shared store the meeting's owner serves its room (this server, once it claimed it).
    if (!meeting.over && !m_ownership.serveHere(c, id, meeting))
        return;
    // A member of the running room coming back on a new connection gave the password before.
    const auto running = m_rooms.value(meeting.id);
    const bool admitted = meeting.password.isEmpty() || c->memberId == meeting.hostId
        || meeting.invited.contains(c->memberId) || m_attended.value(c).contains(meeting.id)
        || (running && running->room.contains(c->memberId));
    if (meeting.over || !admitted) {
        if (!running)
            m_ownership.releaseLater(meeting.id);
        outcome.error = RiloRoom::kNoPermission;
        outcome.text = meeting.over ? QStringLiteral("the meeting is over")
                                    : QStringLiteral("the meeting's password was not given");
        answer(c, id, outcome);
        return;
    }
    // One room per connection: entering another leaves the one before.
    const QString before = m_seats.roomOf(c);
    if (!before.isEmpty() && before != meeting.id) {
        if (const auto old = m_rooms.value(before)) {
            m_pass.beforeChange(old);
            const RiloRoom::Outcome left = old->room.apply(c->memberId, RiloRoomProtocol::Intent::Leave, {});
            const quint64 tag = m_pass.tagOutput();
            const TaggedOutput tagged(m_server, tag);
            m_pass.keepStandingChange(old, left, Change::Leaving, c->memberId, tag);
            old->seats.remove(c->memberId);
            broadcast(*old, left.events);
            afterOutcome(before, left);
        }
        m_seats.exit(c);
    }
    std::shared_ptr<Live> &live = m_rooms[meeting.id];
    if (!live) {
        live = std::make_shared<Live>(meeting.id, meeting.hostId, meeting.waitingRoom, meeting.config);
        live->room.setAdministrators(meeting.administrators);
        // Its first write replaces whatever the store still has of an earlier room of the meeting.
        live->whole = true;
        m_pass.keep(meeting.id);
        // The meeting's media room; the members' tokens are granted in it (calls keep their order).
        m_media.started(meeting.id);
    }
    const auto keep = live;
    m_pass.beforeChange(keep);
    outcome = keep->room.join(c->memberId, m_nameLookup(c->memberId));
    const quint64 tag = m_pass.tagOutput();
    const TaggedOutput tagged(m_server, tag);
    // A new room whose first write is refused is taken back empty, and is forgotten.
    if (outcome.error == 0)
        m_pass.persist(keep, outcome);
    Change change;
    change.tag = tag;
    change.connection = c;
    change.id = id;
    change.member = c->memberId;
    m_pass.notePassChange(keep, outcome, change);
    // A member again in the room gets its snapshot, a reading.
    m_pass.noteReading(keep, outcome, tag, c, id, RiloRoomProtocol::name(RiloRoomProtocol::Intent::Join), args);
    if (outcome.error == 0) {
        // The member's earlier connection (another device or one not yet seen closed) leaves
        // this room: its events go to the new connection only.
        m_seats.take(*keep, c->memberId, c);
        KIVO_LOG(kModule, "[%s][%s] room %s: member %u entered (%d member(s))", qUtf8Printable(meeting.id),
                 c->memberId, keep->room.memberIds().size());
        outcome.reply = fitSnapshot(meeting.id, outcome.reply);
    }
    answer(c, id, outcome);
    // A member coming back on a new connection gets its media token there again.
    if (outcome.error == 0 && keep->media.contains(c->memberId))
        m_media.grant(keep, c->memberId);
    broadcast(*keep, outcome.events);
    afterOutcome(meeting.id, outcome);
}

void RiloRoomService::broadcast(Live &live, const QList<RiloRoom::Event> &events)
{
    for (const RiloRoom::Event &e : events) {
        QJsonObject body = e.body;
        // An admitted member's snapshot.
        if (RiloRoomProtocol::eventOf(body) == RiloRoomProtocol::Event::Snapshot)
            body.insert(QStringLiteral("snapshot"), fitSnapshot(live.room.id(), body.value(QStringLiteral("snapshot")).toObject()));
        // Its receivers, found once: the push is made and held once for all of them.
        std::vector<RiloServerConnection *> to;
        to.reserve(size_t(live.seats.size()));
        for (auto it = live.seats.cbegin(); it != live.seats.cend(); ++it) {
            if (it->connection && live.room.reaches(e, it.key()))
                to.push_back(it->connection);
        }
        m_server->sendPush(to, QStringLiteral("room"), body);
    }
}

void RiloRoomService::afterOutcome(const QString &roomId, const RiloRoom::Outcome &outcome)
{
    const auto live = m_rooms.value(roomId);
    if (!live)
        return;
    // Seats of members the outcome removed (kicked) go with them.
    m_seats.freeRemoved(*live);
    if (outcome.ended || live->room.isEmpty()) {
        KIVO_LOG(kModule, "[%s][%s] room %s %s", qUtf8Printable(roomId), outcome.ended ? "ended" : "is empty");
        m_rooms.remove(roomId);
        // Its going out of the store failed: tried again until it is out.
        if (live->retry.pending)
            m_pass.forget(roomId);
        m_ownership.releaseLater(roomId);
        m_media.ended(roomId);
        giveMemoryBack();
        return;
    }
    m_media.sync(live);
}

void RiloRoomService::onConnectionClosed(RiloServerConnection *c)
{
    m_attended.remove(c);
    m_attending.remove(c);
    m_pass.connectionClosed(c);
    m_seats.connectionClosed(c, m_rooms);
}

void RiloRoomService::onTakenBack(const std::shared_ptr<Live> &live, const QList<Change> &changes)
{
    const QString roomId = live->room.id();
    m_seats.takeBack(*live);
    // The intents are answered with the store's error; leavings and losses stand: made again
    // on the room as it was, and told.
    RiloRoom::Outcome last;
    for (const Change &change : changes) {
        if (change.kind == Change::TakenBack) {
            if (change.connection)
                answer(change.connection, change.id, RiloRoomPass::storeRefused());
            continue;
        }
        if (change.kind == Change::Reading) {
            // Read from a copy: a reading changes nothing. A member whose entry was taken back
            // has no snapshot.
            RiloRoom now = live->room;
            if (change.connection) {
                const bool joining = RiloRoomProtocol::intentOf(change.call) == RiloRoomProtocol::Intent::Join;
                RiloRoom::Outcome read = !joining                      ? now.apply(change.member, change.call, change.intent)
                                         : now.contains(change.member) ? now.join(change.member, QString())
                                                                       : RiloRoomPass::storeRefused();
                if (joining && read.error == 0)
                    read.reply = fitSnapshot(roomId, read.reply);
                answer(change.connection, change.id, read);
            }
            continue;
        }
        const RiloRoom::Outcome again = change.kind == Change::Loss
                                            ? live->room.drop(change.member)
                                            : live->room.apply(change.member, RiloRoomProtocol::Intent::Leave, {});
        m_seats.free(*live, change.member);
        // A member that was not in the room as it was has left it all the same.
        if (change.connection)
            answer(change.connection, change.id, again.error == 0 ? again : RiloRoom::Outcome());
        if (again.error != 0)
            continue;
        broadcast(*live, again.events);
        last = again;
    }
    afterOutcome(roomId, last);
}

void RiloRoomService::dropLost(const QString &roomId, quint32 member, quint64 lostAt)
{
    const auto live = m_rooms.value(roomId);
    if (!live)
        return;
    const auto seat = live->seats.constFind(member);
    if (seat == live->seats.constEnd() || seat->connection || seat->lostAt != lostAt)
        return;
    m_pass.beforeChange(live);
    const RiloRoom::Outcome outcome = live->room.drop(member);
    KIVO_LOG(kModule, "[%s][%s] room %s: member %u lost", qUtf8Printable(roomId), member);
    const quint64 tag = m_pass.tagOutput();
    const TaggedOutput tagged(m_server, tag);
    m_pass.keepStandingChange(live, outcome, Change::Loss, member, tag);
    live->seats.remove(member);
    broadcast(*live, outcome.events);
    afterOutcome(roomId, outcome);
}
