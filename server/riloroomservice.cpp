#include "server/riloroomservice.h"

#include "server/rilojanusrelayrules.h"

#include "platform/kivoappdc/kivoappdcanswer.h"
#include "platform/kivoappdc/kivoappdcerrors.h"
#include "platform/kivoappdc/kivoappdcwire.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivotimescale.h"
#include "server/rilojanusrooms.h"
#include "server/riloroomowners.h"
#include "server/riloroomstore.h"
#include "server/riloserver.h"
#include "server/riloserverconnection.h"

#include <QJsonDocument>
#include <QPointer>
#include <QTimer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

const char kModule[] = "RiloServer";
// The meeting states without a room.
constexpr int kMeetingEnded = 4;
constexpr int kMeetingCancelled = 8;

bool admittedTo(const RiloRoom &room, quint32 member)
{
    const RiloRoom::Member *m = room.member(member);
    return m && m->waitState == 0;
}

bool ownFeed(const RiloJanusRooms::Feeds &own, qint64 feed)
{
    return feed > 0 && (feed == own.camera || feed == own.sharing);
}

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
{
    m_clock.start();
    connect(server, &RiloServer::connectionClosed, this, &RiloRoomService::onConnectionClosed);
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
        if (m_store)
            m_store->tidy();
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    });
}

RiloRoomService::~RiloRoomService() = default;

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

void RiloRoomService::setMediaRooms(RiloJanusPool *media)
{
    if (m_media)
        disconnect(m_media, nullptr, this, nullptr);
    m_media = media && media->isConfigured() ? media : nullptr;
    if (m_media) {
        connect(m_media, &RiloJanusPool::readyChanged, this, &RiloRoomService::onMediaReady);
        connect(m_media, &RiloJanusPool::mediaMoved, this, &RiloRoomService::onMediaMoved);
        connect(m_media, &RiloJanusPool::relayed, this, &RiloRoomService::onMediaRelayed);
    }
}

void RiloRoomService::grantMedia(const std::shared_ptr<Live> &live, quint32 member)
{
    if (!m_media)
        return;
    live->media.insert(member);
    const std::weak_ptr<Live> weak = live;
    QPointer<RiloRoomService> self(this);
    m_media->memberJoined(live->room.id(), RiloRoom::idText(member), [self, weak, member](const RiloJanusRooms::Result &r) {
        const auto live = weak.lock();
        // Without media (Janus down) the member goes on without it; the outage is logged there.
        if (!self || !self->m_media || !live || !r.ok || !live->media.contains(member))
            return;
        self->sendGrant(*live, member, r);
    });
}

bool RiloRoomService::sendGrant(const Live &live, quint32 member, const RiloJanusRooms::Result &r)
{
    // To the member's own connection only. The member's token stays here: the server puts it into
    // the member's relayed requests itself.
    const Seat seat = live.seats.value(member);
    if (!seat.connection)
        return false;
    m_server->sendPush(seat.connection, QStringLiteral("media"),
                       QJsonObject{{QStringLiteral("room"), live.room.id()},
                                   {QStringLiteral("janus"), m_media->clientUrl(live.room.id()).toString()},
                                   {QStringLiteral("janus_plain"), m_media->clientPlainTrusted(live.room.id())},
                                   {QStringLiteral("media_room"), r.room},
                                   {QStringLiteral("camera"), r.camera},
                                   {QStringLiteral("sharing"), r.sharing}});
    return true;
}

void RiloRoomService::serveMedia(RiloServerConnection *c, qint64 id, const QString &call, const QJsonObject &intent,
                                 const std::shared_ptr<Live> &live)
{
    RiloRoom::Outcome outcome;
    const quint32 member = c->memberId;
    const QString memberId = RiloRoom::idText(member);
    const bool granted = m_media && admittedTo(live->room, member) && live->media.contains(member);
    if (RiloRoomProtocol::intentOf(call) == RiloRoomProtocol::Intent::MediaSignal) {
        // The member's media signalling goes to Janus as the member's own, checked there;
        // Janus's answers come back as pushes.
        const QJsonObject message = intent.value(QStringLiteral("janus")).toObject();
        if (!granted) {
            outcome.error = RiloRoom::kNoPermission;
            outcome.text = QStringLiteral("no media grant in this room");
            const QString transaction = message.value(QStringLiteral("transaction")).toString();
            if (!transaction.isEmpty() && transaction.size() <= 64)
                m_server->sendPush(c, QLatin1String(RiloRoomProtocol::kMediaSignalPush),
                                   {{QStringLiteral("room"), live->room.id()},
                                    {QStringLiteral("janus"), RiloJanusRelayRules::errorAnswer(transaction, RiloJanusRelayRules::kRefused,
                                                                                               outcome.text)}});
        }
        answer(c, id, outcome);
        if (granted)
            m_media->relay(live->room.id(), memberId, message);
        return;
    }
    const bool taken = RiloRoomProtocol::intentOf(call) == RiloRoomProtocol::Intent::MediaTaken;
    // A publisher id is a whole number in range; anything else names none (0).
    const QJsonValue feedValue = intent.value(QStringLiteral("id"));
    const qint64 feed = KivoAppDCWire::isExactWhole(feedValue) ? qint64(feedValue.toDouble()) : 0;
    if (!granted) {
        outcome.error = RiloRoom::kNoPermission;
        outcome.text = QStringLiteral("no media grant in this room");
    } else if (taken && !ownFeed(m_media->grantedFeeds(live->room.id(), memberId), feed)) {
        outcome.error = RiloRoom::kInvalidParam;
        outcome.text = QStringLiteral("\"id\" is not one of the member's publisher ids now");
    } else if (m_media->reportsBusy(live->room.id())) {
        // The meeting's share of the media server's work is taken: asked again later.
        outcome.error = KIVO_APPDC_ERR_BUSY;
        outcome.text = QStringLiteral("the media server is busy with this meeting: try again later");
    }
    // Taken up at once; what follows reaches the member as pushes.
    answer(c, id, outcome);
    if (outcome.error != 0)
        return;
    const std::weak_ptr<Live> weak = live;
    QPointer<RiloRoomService> self(this);
    const auto usable = [self, weak, member](const RiloJanusRooms::Result &r) {
        const auto live = weak.lock();
        return self && self->m_media && live && r.ok && live->media.contains(member) ? live : nullptr;
    };
    if (taken) {
        m_media->feedTaken(live->room.id(), memberId, feed, [self, usable, member](const RiloJanusRooms::Result &r) {
            const auto live = usable(r);
            if (!live)
                return;
            self->sendGrant(*live, member, r);
        });
    } else {
        // The others learn a member's feeds from the media room as it publishes them (under the
        // name the server gave it), not from the server: nothing to tell them here.
        m_media->memberPublishing(live->room.id(), memberId, [](const RiloJanusRooms::Result &) {});
    }
}

void RiloRoomService::syncMedia(const std::shared_ptr<Live> &live)
{
    if (!m_media)
        return;
    for (auto it = live->media.begin(); it != live->media.end();) {
        if (admittedTo(live->room, *it)) {
            ++it;
            continue;
        }
        m_media->memberLeft(live->room.id(), RiloRoom::idText(*it), [](const RiloJanusRooms::Result &) {});
        it = live->media.erase(it);
    }
    for (const quint32 member : live->room.memberIds()) {
        if (admittedTo(live->room, member) && !live->media.contains(member))
            grantMedia(live, member);
    }
}

void RiloRoomService::onMediaReady(bool ready)
{
    if (!ready)
        return;
    // Janus is back (perhaps started anew, without the rooms it had): every running meeting
    // gets a media room afresh and its members new tokens.
    for (const std::shared_ptr<Live> &live : qAsConst(m_rooms))
        remakeMedia(live);
}

void RiloRoomService::onMediaMoved(const QStringList &meetingIds)
{
    for (const QString &id : meetingIds) {
        const auto it = m_rooms.constFind(id);
        if (it != m_rooms.constEnd())
            remakeMedia(it.value());
    }
}

void RiloRoomService::onMediaRelayed(const QString &meetingId, const QString &memberId, const QJsonObject &message)
{
    // To the member's own connection only, while it holds its grant.
    const auto live = m_rooms.value(meetingId);
    bool known = false;
    const quint32 member = memberId.toUInt(&known);
    if (!live || !known || !live->media.contains(member))
        return;
    const Seat seat = live->seats.value(member);
    if (seat.connection)
        m_server->sendPush(seat.connection, QLatin1String(RiloRoomProtocol::kMediaSignalPush),
                           {{QStringLiteral("room"), meetingId}, {QStringLiteral("janus"), message}});
}

void RiloRoomService::remakeMedia(const std::shared_ptr<Live> &live)
{
    const QString id = live->room.id();
    m_media->meetingEnded(id, [](const RiloJanusRooms::Result &) {});
    m_media->meetingStarted(id, [](const RiloJanusRooms::Result &) {});
    const QSet<quint32> granted = live->media;
    for (const quint32 member : granted)
        grantMedia(live, member);
}

const RiloRoom *RiloRoomService::room(const QString &id) const
{
    const auto it = m_rooms.constFind(id);
    return it == m_rooms.constEnd() ? nullptr : &it.value()->room;
}

void RiloRoomService::answer(RiloServerConnection *c, qint64 id, const RiloRoom::Outcome &outcome)
{
    KivoAppDCAnswer a;
    a.error = outcome.error;
    a.text = outcome.text.toUtf8();
    // The reply goes out as it is: a room's snapshot made over into a map and back cost a
    // member coming back more than the rest of its join.
    m_server->reply(c, id, a, outcome.reply);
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
    const QString roomId = m_roomOf.value(c);
    const auto live = m_rooms.value(roomId);
    RiloRoom::Outcome outcome;
    if (!live || (intent.contains(QStringLiteral("room")) && intent.value(QStringLiteral("room")).toString() != roomId)) {
        outcome.error = RiloRoom::kNotInRoom;
        outcome.text = QStringLiteral("this connection is not in that room");
        answer(c, id, outcome);
        return;
    }
    if (RiloRoomProtocol::isMedia(known)) {
        serveMedia(c, id, call, intent, live);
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
    // The room as it was, taken back when the store refuses the change (cheap: shared data).
    const RiloRoom before = live->room;
    outcome = live->room.apply(c->memberId, call, intent);
    const bool leaving = known == RiloRoomProtocol::Intent::Leave;
    const quint64 tag = tagOutput();
    const TaggedOutput tagged(m_server, tag);
    if (outcome.error == 0) {
        const bool written = persist(live, outcome);
        // Leaving and the meeting's end stand whatever the store says (written or taken out
        // by the retries); any other change is taken back.
        if (!written && !outcome.ended && !leaving) {
            live->room = before;
            outcome = storeRefused();
        } else {
            if (!written)
                retryWhole(live);
            Change change;
            change.kind = leaving ? Change::Leaving : Change::TakenBack;
            change.tag = tag;
            change.connection = c;
            change.id = id;
            change.member = c->memberId;
            notePassChange(live, before, outcome, change);
        }
    }
    noteReading(live, outcome, tag, c, id, call, intent);
    if (outcome.error != 0) {
        KIVO_LOG(kModule, "[%s][%s] room %s: %s of member %u refused (%d)", qUtf8Printable(roomId),
                 qUtf8Printable(call), c->memberId, outcome.error);
    }
    answer(c, id, outcome);
    if (outcome.error == 0 && leaving) {
        live->seats.remove(c->memberId);
        m_roomOf.remove(c);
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
    if (!meeting.over && !serveHere(c, id, meeting))
        return;
    // A member of the running room coming back on a new connection gave the password before.
    const auto running = m_rooms.value(meeting.id);
    const bool admitted = meeting.password.isEmpty() || c->memberId == meeting.hostId
        || meeting.invited.contains(c->memberId) || m_attended.value(c).contains(meeting.id)
        || (running && running->room.contains(c->memberId));
    if (meeting.over || !admitted) {
        if (!running)
            releaseLater(meeting.id);
        outcome.error = RiloRoom::kNoPermission;
        outcome.text = meeting.over ? QStringLiteral("the meeting is over")
                                    : QStringLiteral("the meeting's password was not given");
        answer(c, id, outcome);
        return;
    }
    // One room per connection: entering another leaves the one before.
    const QString before = m_roomOf.value(c);
    if (!before.isEmpty() && before != meeting.id) {
        if (const auto old = m_rooms.value(before)) {
            const RiloRoom was = old->room;
            const RiloRoom::Outcome left = old->room.apply(c->memberId, RiloRoomProtocol::Intent::Leave, {});
            const quint64 tag = tagOutput();
            const TaggedOutput tagged(m_server, tag);
            keepStandingChange(old, was, left, Change::Leaving, c->memberId, tag);
            old->seats.remove(c->memberId);
            broadcast(*old, left.events);
            afterOutcome(before, left);
        }
        m_roomOf.remove(c);
    }
    std::shared_ptr<Live> &live = m_rooms[meeting.id];
    if (!live) {
        live = std::make_shared<Live>(meeting);
        // Its first write replaces whatever the store still has of an earlier room of the meeting.
        live->whole = true;
        m_toForget.remove(meeting.id);
        // The meeting's media room; the members' tokens are granted in it (calls keep their order).
        if (m_media)
            m_media->meetingStarted(meeting.id, [](const RiloJanusRooms::Result &) {});
    }
    const auto keep = live;
    const RiloRoom was = keep->room;
    outcome = keep->room.join(c->memberId, m_nameLookup(c->memberId));
    const quint64 tag = tagOutput();
    const TaggedOutput tagged(m_server, tag);
    // A new room whose first write is refused stays empty, and is forgotten below.
    if (outcome.error == 0 && !persist(keep, outcome)) {
        keep->room = was;
        outcome = storeRefused();
    } else {
        Change change;
        change.tag = tag;
        change.connection = c;
        change.id = id;
        change.member = c->memberId;
        notePassChange(keep, was, outcome, change);
        // A member again in the room gets its snapshot, a reading.
        noteReading(keep, outcome, tag, c, id, RiloRoomProtocol::name(RiloRoomProtocol::Intent::Join), args);
    }
    if (outcome.error == 0) {
        Seat &seat = keep->seats[c->memberId];
        // The member's earlier connection (another device or one not yet seen closed) leaves
        // this room: its events go to the new connection only.
        if (seat.connection && seat.connection != c)
            m_roomOf.remove(seat.connection);
        seat.connection = c;
        seat.lostAt = 0;
        m_roomOf.insert(c, meeting.id);
        KIVO_LOG(kModule, "[%s][%s] room %s: member %u entered (%d member(s))", qUtf8Printable(meeting.id),
                 c->memberId, keep->room.memberIds().size());
        outcome.reply = fitSnapshot(meeting.id, outcome.reply);
    }
    answer(c, id, outcome);
    // A member coming back on a new connection gets its media token there again.
    if (outcome.error == 0 && keep->media.contains(c->memberId))
        grantMedia(keep, c->memberId);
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
        for (auto it = live.seats.cbegin(); it != live.seats.cend(); ++it) {
            if (it->connection && live.room.reaches(e, it.key()))
                m_server->sendPush(it->connection, QStringLiteral("room"), body);
        }
    }
}

void RiloRoomService::afterOutcome(const QString &roomId, const RiloRoom::Outcome &outcome)
{
    const auto live = m_rooms.value(roomId);
    if (!live)
        return;
    // Seats of members the outcome removed (kicked) go with them.
    for (auto it = live->seats.begin(); it != live->seats.end();) {
        if (!live->room.contains(it.key())) {
            if (it->connection)
                m_roomOf.remove(it->connection);
            it = live->seats.erase(it);
        } else {
            ++it;
        }
    }
    if (outcome.ended || live->room.isEmpty()) {
        KIVO_LOG(kModule, "[%s][%s] room %s %s", qUtf8Printable(roomId), outcome.ended ? "ended" : "is empty");
        m_rooms.remove(roomId);
        // Its going out of the store failed: tried again until it is out.
        if (live->retry.pending)
            forget(roomId);
        releaseLater(roomId);
        if (m_media)
            m_media->meetingEnded(roomId, [](const RiloJanusRooms::Result &) {});
        giveMemoryBack();
        return;
    }
    syncMedia(live);
}

void RiloRoomService::onConnectionClosed(RiloServerConnection *c)
{
    m_attended.remove(c);
    m_attending.remove(c);
    // The pass's changes and the seats it found keep no closed connection: it is deleted soon,
    // and a new one may come at its address before the pass is written.
    for (const std::shared_ptr<Live> &live : qAsConst(m_passRooms)) {
        for (Change &change : live->passChanges) {
            if (change.connection == c)
                change.connection = nullptr;
        }
        for (Seat &seat : live->passSeats) {
            if (seat.connection == c)
                seat = Seat();
        }
    }
    const QString roomId = m_roomOf.take(c);
    const auto live = m_rooms.value(roomId);
    if (!live)
        return;
    // The seat this connection holds: its member id may have changed since it joined (a sign-in
    // elsewhere or a sign-out ends the session), so the seat is found by its connection.
    auto seat = live->seats.begin();
    while (seat != live->seats.end() && seat->connection != c)
        ++seat;
    if (seat == live->seats.end())
        return;
    loseSeat(roomId, seat.key(), *seat);
}

void RiloRoomService::loseSeat(const QString &roomId, quint32 member, Seat &seat)
{
    seat.connection = nullptr;
    seat.lostAt = ++m_losses;
    const quint64 lostAt = seat.lostAt;
    QTimer::singleShot(kivoScaledMs(kLostGraceMs), this, [this, roomId, member, lostAt] { dropLost(roomId, member, lostAt); });
}

int RiloRoomService::Backoff::next()
{
    ms = ms == 0 ? kSaveRetryMs : qMin(ms * 2, kLongestRetryMs);
    pending = true;
    return kivoScaledMs(ms);
}

bool RiloRoomService::persist(const std::shared_ptr<Live> &live, const RiloRoom::Outcome &outcome)
{
    // Refusals and readings change nothing.
    if (!m_store || (!live->whole && (outcome.error != 0 || outcome.events.isEmpty())))
        return true;
    // What tells of the change waits for the commit at the end of this pass, so that the
    // changes of every message read in it go in one transaction.
    if (!m_passOpen) {
        m_passOpen = true;
        m_server->holdOutput();
        m_store->beginBatch();
        QMetaObject::invokeMethod(this, [this] { writePass(true); }, Qt::QueuedConnection);
    }
    // Written at once, under a savepoint of its own: a change the store refuses is known
    // before anyone is told of it. A room that the store must take whole (new, or one whose
    // writes were lost) is written whole.
    const bool ok = live->whole ? m_store->save(live->room) : m_store->record(live->room, outcome.events);
    if (ok && !live->queued) {
        live->queued = true;
        m_unwritten.append(live);
    }
    return ok;
}

RiloRoom::Outcome RiloRoomService::storeRefused()
{
    RiloRoom::Outcome refused;
    refused.error = KIVO_APPDC_ERR_STORE;
    refused.text = QStringLiteral("the change could not be stored: nothing changed, try again");
    return refused;
}

void RiloRoomService::retryWhole(const std::shared_ptr<Live> &live)
{
    live->whole = true;
    if (live->retry.pending)
        return;
    const std::weak_ptr<Live> weak = live;
    QTimer::singleShot(live->retry.next(), this, [this, weak] { retrySave(weak); });
}

quint64 RiloRoomService::tagOutput()
{
    return ++m_lastTag;
}

void RiloRoomService::notePassChange(const std::shared_ptr<Live> &live, const RiloRoom &before,
                                     const RiloRoom::Outcome &outcome, const Change &change)
{
    // Outside a batch each write was committed on its own (or refused): nothing to take back.
    if (!m_store || !m_store->inBatch() || outcome.error != 0 || outcome.events.isEmpty())
        return;
    if (!live->passRoom) {
        live->passRoom = std::make_unique<RiloRoom>(before);
        live->passSeats = live->seats;
        m_passRooms.append(live);
    }
    live->passChanges.append(change);
}

void RiloRoomService::keepStandingChange(const std::shared_ptr<Live> &live, const RiloRoom &before,
                                         const RiloRoom::Outcome &outcome, Change::Kind kind, quint32 member,
                                         quint64 tag)
{
    if (!persist(live, outcome))
        retryWhole(live);
    Change change;
    change.kind = kind;
    change.tag = tag;
    change.member = member;
    notePassChange(live, before, outcome, change);
}

void RiloRoomService::noteReading(const std::shared_ptr<Live> &live, const RiloRoom::Outcome &outcome, quint64 tag,
                                  RiloServerConnection *c, qint64 id, const QString &call, const QJsonObject &intent)
{
    // A reading before the pass's first change of the room tells nothing that may be taken back.
    if (!live->passRoom || outcome.error != 0 || !outcome.events.isEmpty())
        return;
    Change reading;
    reading.kind = Change::Reading;
    reading.tag = tag;
    reading.connection = c;
    reading.id = id;
    reading.member = c->memberId;
    reading.call = call;
    reading.intent = intent;
    live->passChanges.append(reading);
}

void RiloRoomService::writeChanges()
{
    writePass(false);
    // What the passes before left to the disk is there once their syncs are done (this pass's
    // commit put all of them there when it had anything to commit).
    if (m_store) {
        m_store->waitForSyncs();
        if (m_unsynced != 0)
            m_store->syncNow();
        m_unsynced = 0;
    }
    if (!m_passOpen && m_server->outputHeld())
        m_server->releaseOutput();
}

void RiloRoomService::writePass(bool syncLater)
{
    if (!m_store)
        return;
    m_passOpen = false;
    const QList<std::shared_ptr<Live>> rooms = std::move(m_unwritten);
    m_unwritten.clear();
    const QList<std::shared_ptr<Live>> changed = std::move(m_passRooms);
    m_passRooms.clear();
    for (const std::shared_ptr<Live> &live : rooms)
        live->queued = false;
    bool syncing = false;
    const bool committed = !m_store->inBatch() || m_store->commitBatch(syncLater ? &syncing : nullptr);
    QSet<const Live *> unstored;
    if (!committed) {
        // What the pass wrote is lost. A room that is no longer running (ended, emptied) is
        // taken out by the retries; one running anew since is written by its own changes. The
        // others are written again, whole, in a transaction of their own, before anything of
        // them is told; a room refused again has its changes taken back below.
        QList<std::shared_ptr<Live>> again;
        for (const std::shared_ptr<Live> &live : rooms) {
            const QString id = live->room.id();
            if (!m_rooms.contains(id))
                forget(id);
            else if (m_rooms.value(id) == live)
                again.append(live);
        }
        const bool batch = !again.isEmpty() && m_store->beginBatch();
        QList<std::shared_ptr<Live>> written;
        for (const std::shared_ptr<Live> &live : qAsConst(again)) {
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] room %s: its changes were not committed: written again before they are told",
                          qUtf8Printable(live->room.id()));
            if (m_store->save(live->room))
                written.append(live);
            else
                unstored.insert(live.get());
        }
        // A refusal at the commit names no room: each is written once more on its own, and
        // only those the store refuses then are taken back.
        if (batch && !m_store->commitBatch()) {
            for (const std::shared_ptr<Live> &live : qAsConst(written)) {
                if (!m_store->save(live->room))
                    unstored.insert(live.get());
            }
        }
        for (const std::shared_ptr<Live> &live : qAsConst(again)) {
            if (unstored.contains(live.get()))
                retryWhole(live);
        }
    }
    for (const std::shared_ptr<Live> &live : rooms) {
        if (!committed && (unstored.contains(live.get()) || m_rooms.value(live->room.id()) != live))
            continue;
        // A room written whole is in the store as it is: its retries are over.
        live->whole = false;
        live->retry.done();
    }
    for (const std::shared_ptr<Live> &live : changed) {
        if (unstored.contains(live.get()) && m_rooms.value(live->room.id()) == live)
            takeBack(live);
        live->passRoom.reset();
        live->passSeats.clear();
        live->passChanges.clear();
    }
    if (!syncing) {
        releaseWritten();
        return;
    }
    // What told of the pass goes once it is on the disk; what came after it waits for its own
    // pass. One sync at a time: the passes committed while one runs go with the next.
    m_unsynced = m_server->sealOutput();
    if (m_syncing == 0)
        syncPasses();
}

void RiloRoomService::syncPasses()
{
    const quint64 seal = m_unsynced;
    m_unsynced = 0;
    ++m_syncing;
    m_store->syncCommitted(this, [this, seal](bool) {
        --m_syncing;
        m_server->releaseOutputThrough(seal);
        if (m_unsynced != 0)
            syncPasses();
        else
            releaseWritten();
    });
}

void RiloRoomService::releaseWritten()
{
    if (m_passOpen || m_syncing > 0)
        return;
    if (m_server->outputHeld())
        m_server->releaseOutput();
    // The rooms that ended or emptied in the passes are out of the store now.
    if (!m_toRelease.isEmpty())
        releaseEnded();
}

void RiloRoomService::takeBack(const std::shared_ptr<Live> &live)
{
    const QString roomId = live->room.id();
    const QList<Change> changes = live->passChanges;
    QSet<quint64> tags;
    int changed = 0;
    for (const Change &change : changes) {
        tags.insert(change.tag);
        changed += change.kind == Change::Reading ? 0 : 1;
    }
    // Nothing the pass's changes told goes out (nor what was read of them).
    m_server->retractOutput(tags);
    KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] room %s: the store took none of its last %d change(s): taken back",
                   qUtf8Printable(roomId), changed);
    live->room = *live->passRoom;
    // The seats of the members the room has again: as they are now, or as the pass found them
    // while that connection is still open and in no other room (else the member is lost).
    QHash<quint32, Seat> seats;
    QList<quint32> lost;
    for (const quint32 member : live->room.memberIds()) {
        const auto now = live->seats.constFind(member);
        if (now != live->seats.constEnd()) {
            seats.insert(member, *now);
            continue;
        }
        Seat seat = live->passSeats.value(member);
        if (seat.connection && (!m_server->isOpen(seat.connection) || m_roomOf.value(seat.connection, roomId) != roomId)) {
            seat.connection = nullptr;
            seat.lostAt = 0;
        }
        if (!seat.connection && seat.lostAt == 0)
            lost.append(member);
        seats.insert(member, seat);
    }
    for (auto it = live->seats.cbegin(); it != live->seats.cend(); ++it) {
        if (!seats.contains(it.key()) && it->connection && m_roomOf.value(it->connection) == roomId)
            m_roomOf.remove(it->connection);
    }
    live->seats = seats;
    for (auto it = live->seats.cbegin(); it != live->seats.cend(); ++it) {
        if (it->connection)
            m_roomOf.insert(it->connection, roomId);
    }
    for (const quint32 member : lost)
        loseSeat(roomId, member, live->seats[member]);
    // The intents are answered with the store's error; leavings and losses stand: made again
    // on the room as it was, and told.
    RiloRoom::Outcome last;
    for (const Change &change : changes) {
        if (change.kind == Change::TakenBack) {
            if (change.connection)
                answer(change.connection, change.id, storeRefused());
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
                                                                       : storeRefused();
                if (joining && read.error == 0)
                    read.reply = fitSnapshot(roomId, read.reply);
                answer(change.connection, change.id, read);
            }
            continue;
        }
        const RiloRoom::Outcome again = change.kind == Change::Loss
                                            ? live->room.drop(change.member)
                                            : live->room.apply(change.member, RiloRoomProtocol::Intent::Leave, {});
        const Seat seat = live->seats.take(change.member);
        if (seat.connection && m_roomOf.value(seat.connection) == roomId)
            m_roomOf.remove(seat.connection);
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

void RiloRoomService::retrySave(const std::weak_ptr<Live> &weak)
{
    // A room gone meanwhile is no more written (one that went while refused is forgotten instead).
    const auto live = weak.lock();
    if (!live || !live->retry.pending)
        return;
    KIVO_LOG(kModule, "[%s][%s] room %s: writing it to the store again", qUtf8Printable(live->room.id()));
    if (m_store->save(live->room)) {
        // Within a pass's batch it counts once that is committed.
        if (m_store->inBatch()) {
            if (!live->queued) {
                live->queued = true;
                m_unwritten.append(live);
            }
            return;
        }
        live->whole = false;
        live->retry.done();
        return;
    }
    QTimer::singleShot(live->retry.next(), this, [this, weak] { retrySave(weak); });
}

void RiloRoomService::forget(const QString &roomId)
{
    if (m_store->forget(roomId))
        return;
    m_toForget.insert(roomId);
    if (!m_forgetRetry.pending)
        QTimer::singleShot(m_forgetRetry.next(), this, &RiloRoomService::retryForget);
}

void RiloRoomService::retryForget()
{
    const QSet<QString> rooms = m_toForget;
    for (const QString &id : rooms) {
        // A room of the meeting running again replaces what was kept with its own first write.
        if (m_rooms.contains(id) || m_store->forget(id)) {
            m_toForget.remove(id);
            releaseLater(id);
        }
    }
    if (m_toForget.isEmpty())
        m_forgetRetry.done();
    else
        QTimer::singleShot(m_forgetRetry.next(), this, &RiloRoomService::retryForget);
}

int RiloRoomService::restoreRooms()
{
    if (!m_store)
        return 0;
    // On a shared store only the rooms nobody serves (and the regular look goes on with it).
    if (m_owners && m_owners->shared()) {
        const int before = m_rooms.size();
        takeUpRooms();
        return m_rooms.size() - before;
    }
    m_restoreRetry.pending = false;
    bool read = false;
    const QList<RiloRoom::Saved> kept = m_store->load(&read);
    bool again = !read;
    int restored = 0;
    for (const RiloRoom::Saved &saved : kept) {
        // Running already: taken up before, or entered anew (its first write replaced what was kept).
        if (m_rooms.contains(saved.id))
            continue;
        Meeting meeting;
        const bool found = m_meetingLookup(saved.id, &meeting);
        if (!found && meeting.unreadable) {
            KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] room %s: its meeting cannot be read from the store: kept for later",
                           qUtf8Printable(saved.id));
            again = true;
            continue;
        }
        if (takeUpSaved(saved, meeting, found))
            ++restored;
    }
    if (!again) {
        m_restoreRetry.done();
        return restored;
    }
    // Nothing unread is forgotten: it is read again after a pause.
    const int pause = m_restoreRetry.next();
    KIVO_LOG_WARN(kModule, "[WARN][%s][%s] running rooms left unread: reading them again in %d ms", pause);
    QTimer::singleShot(pause, this, [this] { restoreRooms(); });
    return restored;
}

bool RiloRoomService::takeUpSaved(const RiloRoom::Saved &saved, const Meeting &meeting, bool found)
{
    // A meeting that ended (or went) while the server was down has no room any more.
    if (!found || meeting.over || saved.members.isEmpty() || m_toForget.contains(saved.id)) {
        KIVO_LOG(kModule, "[%s][%s] room %s is over: not taken up again", qUtf8Printable(saved.id));
        forget(saved.id);
        releaseLater(saved.id);
        // Its media room, left in Janus by the server that died, goes as well.
        if (m_media && !m_rooms.contains(saved.id))
            m_media->meetingEnded(saved.id, [](const RiloJanusRooms::Result &) {});
        return false;
    }
    auto live = std::make_shared<Live>(saved);
    live->room.setConfig(meeting.config);
    m_rooms.insert(saved.id, live);
    // Every member is back as one whose connection was lost.
    for (const quint32 member : live->room.memberIds())
        loseSeat(saved.id, member, live->seats[member]);
    if (m_media)
        m_media->meetingStarted(saved.id, [](const RiloJanusRooms::Result &) {});
    syncMedia(live);
    KIVO_LOG(kModule, "[%s][%s] room %s taken up again: %d member(s), %d chat line(s), event %lld",
             qUtf8Printable(saved.id), live->room.memberIds().size(), saved.chat.size(),
             static_cast<long long>(live->room.lastSeq()));
    return true;
}

void RiloRoomService::setOwners(RiloRoomOwners *owners)
{
    if (m_owners)
        disconnect(m_owners, nullptr, this, nullptr);
    m_owners = owners;
    if (!owners)
        return;
    connect(owners, &RiloRoomOwners::lost, this, &RiloRoomService::onOwnersLost);
    connect(owners, &RiloRoomOwners::takeUpDue, this, &RiloRoomService::takeUpRooms);
    // Nothing of a room this server does not hold goes to the store.
    if (m_store)
        m_store->setFence([owners](const QString &roomId) { return owners->holds(roomId); });
}

bool RiloRoomService::serveHere(RiloServerConnection *c, qint64 id, const Meeting &meeting)
{
    if (!m_owners || !m_owners->shared() || m_rooms.contains(meeting.id))
        return true;
    QUrl owner;
    if (m_owners->claim(meeting.id, &owner) == RiloRoomOwners::Claim::Owned) {
        // What the store keeps of the room (its owner died) is taken up first.
        RiloRoom::Saved saved;
        bool found = false;
        if (m_store->loadRoom(meeting.id, &saved, &found)) {
            if (!found || !takeUpSaved(saved, meeting, true))
                KIVO_LOG(kModule, "[%s][%s] meeting %s is served here", qUtf8Printable(meeting.id));
            return true;
        }
        m_owners->release(meeting.id);
    }
    KivoAppDCAnswer a;
    a.error = KIVO_APPDC_ERR_ELSEWHERE;
    a.text = owner.isEmpty() ? QByteArray("the server that serves this meeting is not known yet: try again")
                             : QByteArray("another server serves this meeting");
    a.record = QVariantMap{{QStringLiteral("server"), owner.toString()}};
    KIVO_LOG(kModule, "[%s][%s] room %s: member %u sent to %s", qUtf8Printable(meeting.id), c->memberId,
             owner.isEmpty() ? "(not known yet)" : qUtf8Printable(owner.toString()));
    m_server->reply(c, id, a);
    return false;
}

void RiloRoomService::takeUpRooms()
{
    if (!m_store || !m_owners || !m_owners->shared())
        return;
    QStringList kept;
    if (!m_store->keptRoomIds(&kept))
        return; // the next look tries again
    // Only those no server holds are worth a claim.
    const QStringList free = m_owners->unowned(kept);
    for (const QString &id : free) {
        if (m_rooms.contains(id) || m_toForget.contains(id) || m_owners->owns(id))
            continue;
        if (m_owners->claim(id) != RiloRoomOwners::Claim::Owned)
            continue;
        RiloRoom::Saved saved;
        bool found = false;
        Meeting meeting;
        if (!m_store->loadRoom(id, &saved, &found)) {
            m_owners->release(id);
            continue;
        }
        const bool known = found && m_meetingLookup(id, &meeting);
        if (found && !known && meeting.unreadable) {
            m_owners->release(id);
            continue;
        }
        if (!found)
            releaseLater(id);
        else
            takeUpSaved(saved, meeting, known);
    }
}

void RiloRoomService::onOwnersLost(const QStringList &meetings)
{
    for (const QString &id : meetings) {
        m_toForget.remove(id);
        m_toRelease.remove(id);
        const auto live = m_rooms.take(id);
        if (!live)
            continue;
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] room %s is served here no more: its members come back through its new owner",
                      qUtf8Printable(id));
        for (auto it = live->seats.begin(); it != live->seats.end(); ++it) {
            RiloServerConnection *c = it->connection;
            if (!c)
                continue;
            m_roomOf.remove(c);
            c->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("the meeting moved to another server"));
        }
    }
}

void RiloRoomService::releaseLater(const QString &roomId)
{
    if (!m_owners || !m_owners->shared())
        return;
    m_toRelease.insert(roomId);
    // After the end of this pass, whose commit takes the room out of the store.
    QMetaObject::invokeMethod(this, &RiloRoomService::releaseEnded, Qt::QueuedConnection);
}

void RiloRoomService::releaseEnded()
{
    const QSet<QString> ids = m_toRelease;
    for (const QString &id : ids) {
        // Running again, or still to be taken out of the store: held on.
        if (m_rooms.contains(id)) {
            m_toRelease.remove(id);
            continue;
        }
        // Once the pass that takes it out of the store is written (writeChanges comes back).
        if (m_toForget.contains(id) || m_server->outputHeld())
            continue;
        m_toRelease.remove(id);
        m_owners->release(id);
    }
}

void RiloRoomService::dropLost(const QString &roomId, quint32 member, quint64 lostAt)
{
    const auto live = m_rooms.value(roomId);
    if (!live)
        return;
    const auto seat = live->seats.constFind(member);
    if (seat == live->seats.constEnd() || seat->connection || seat->lostAt != lostAt)
        return;
    const RiloRoom before = live->room;
    const RiloRoom::Outcome outcome = live->room.drop(member);
    KIVO_LOG(kModule, "[%s][%s] room %s: member %u lost", qUtf8Printable(roomId), member);
    const quint64 tag = tagOutput();
    const TaggedOutput tagged(m_server, tag);
    keepStandingChange(live, before, outcome, Change::Loss, member, tag);
    live->seats.remove(member);
    broadcast(*live, outcome.events);
    afterOutcome(roomId, outcome);
}
