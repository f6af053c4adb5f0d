/*
 * Keeps each room's set of granted members (live->media) in step with the media pool and carries
 * messages between member and pool. A grant asks the pool for a token, and the pool's answer
 * reaches a callback that pushes the ids to the member. Since that answer can come after the room,
 * the grant or this object is gone, such callbacks hold weak references and look at live->media
 * again. Without a pool nothing is granted and serve() refuses.
 */
#include "server/riloroommedia.h"

#include "platform/kivoappdc/kivoappdcanswer.h"
#include "platform/kivoappdc/kivoappdcerrors.h"
#include "platform/kivoappdc/kivoappdcwire.h"
#include "server/rilojanusrelayrules.h"
#include "server/rilojanusrooms.h"
#include "server/riloserver.h"
#include "server/riloserverconnection.h"

#include <QPointer>

namespace {

// The test for above 0 keeps an id that could not be read, which serve() turns into 0, from
// matching an own id that is 0.
bool ownFeed(const RiloJanusRooms::Feeds &own, qint64 feed)
{
    return feed > 0 && (feed == own.camera || feed == own.sharing);
}

} // namespace

RiloRoomMedia::RiloRoomMedia(RiloServer *server, const RiloLiveRoom::Map &rooms, QObject *parent)
    : QObject(parent)
    , m_server(server)
    , m_rooms(rooms)
{
}

void RiloRoomMedia::started(const QString &meetingId)
{
    if (m_media)
        m_media->meetingStarted(meetingId, [](const RiloJanusRooms::Result &) {});
}

void RiloRoomMedia::ended(const QString &meetingId)
{
    if (m_media)
        m_media->meetingEnded(meetingId, [](const RiloJanusRooms::Result &) {});
}

void RiloRoomMedia::setPool(RiloJanusPool *media)
{
    // The old pool's signals are cut before the pointer changes: they must not remake rooms on the
    // new pool, and setting the same pool twice must not run each slot twice.
    if (m_media)
        disconnect(m_media, nullptr, this, nullptr);
    // A pool that is not configured counts as none, so a test of m_media for null is enough
    // elsewhere.
    m_media = media && media->isConfigured() ? media : nullptr;
    if (m_media) {
        connect(m_media, &RiloJanusPool::readyChanged, this, &RiloRoomMedia::onReady);
        connect(m_media, &RiloJanusPool::mediaMoved, this, &RiloRoomMedia::onMoved);
        connect(m_media, &RiloJanusPool::relayed, this, &RiloRoomMedia::onRelayed);
    }
}

void RiloRoomMedia::grant(const std::shared_ptr<RiloLiveRoom> &live, quint32 member)
{
    if (!m_media)
        return;
    // Noted before the pool answers, so a sync() in between asks for no second grant, and one that
    // withdraws the member makes the callback drop the late answer.
    live->media.insert(member);
    const std::weak_ptr<RiloLiveRoom> weak = live;
    QPointer<RiloRoomMedia> self(this);
    m_media->memberJoined(live->room.id(), RiloRoom::idText(member), [self, weak, member](const RiloJanusRooms::Result &r) {
        const auto live = weak.lock();
        // Without media (Janus down) the member goes on without it; the outage is logged there.
        if (!self || !self->m_media || !live || !r.ok || !live->media.contains(member))
            return;
        self->sendGrant(*live, member, r);
    });
}

bool RiloRoomMedia::sendGrant(const RiloLiveRoom &live, quint32 member, const RiloJanusRooms::Result &r)
{
    // To the member's own connection only. The member's token stays here: the server puts it into
    // the member's relayed requests itself.
    const RiloLiveRoom::Seat seat = live.seats.value(member);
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

void RiloRoomMedia::serve(RiloServerConnection *c, qint64 id, const QString &call, const QJsonObject &intent,
                                 const std::shared_ptr<RiloLiveRoom> &live)
{
    RiloRoom::Outcome outcome;
    const quint32 member = c->memberId;
    const QString memberId = RiloRoom::idText(member);
    // Both tests of the member are needed: live->media can still hold one who is no longer
    // admitted, until sync() withdraws the grant. A true value also means m_media is set, on which
    // the branches below rely.
    const bool granted = m_media && live->admitted(member) && live->media.contains(member);
    if (RiloRoomProtocol::intentOf(call) == RiloRoomProtocol::Intent::MediaSignal) {
        // The member's media signalling goes to Janus as the member's own, checked there;
        // Janus's answers come back as pushes.
        const QJsonObject message = intent.value(QStringLiteral("janus")).toObject();
        if (!granted) {
            outcome.error = RiloRoom::kNoPermission;
            outcome.text = QStringLiteral("no media grant in this room");
            const QString transaction = message.value(QStringLiteral("transaction")).toString();
            // The transaction is text from the client, echoed only from 1 to 64 characters; with
            // 65 the member gets just the reply below.
            if (!transaction.isEmpty() && transaction.size() <= 64)
                m_server->sendPush(c, QLatin1String(RiloRoomProtocol::kMediaSignalPush),
                                   {{QStringLiteral("room"), live->room.id()},
                                    {QStringLiteral("janus"), RiloJanusRelayRules::errorAnswer(transaction, RiloJanusRelayRules::kRefused,
                                                                                               outcome.text)}});
        }
        // The answer is sent before the message is relayed, so a push that follows from it does
        // not come first.
        m_server->reply(c, id, RiloLiveRoom::answerOf(outcome), outcome.reply);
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
    m_server->reply(c, id, RiloLiveRoom::answerOf(outcome), outcome.reply);
    if (outcome.error != 0)
        return;
    const std::weak_ptr<RiloLiveRoom> weak = live;
    QPointer<RiloRoomMedia> self(this);
    // Asked when the pool answers, not now: by then the member may have lost its grant. It returns
    // the room locked, so that it cannot vanish while the caller uses it.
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

void RiloRoomMedia::sync(const std::shared_ptr<RiloLiveRoom> &live)
{
    if (!m_media)
        return;
    // Withdrawals come before new grants. erase() gives the next position, so the iterator is
    // advanced only for a member that stays.
    for (auto it = live->media.begin(); it != live->media.end();) {
        if (live->admitted(*it)) {
            ++it;
            continue;
        }
        m_media->memberLeft(live->room.id(), RiloRoom::idText(*it), [](const RiloJanusRooms::Result &) {});
        it = live->media.erase(it);
    }
    // Members already in live->media are passed over; granting them again would ask the pool anew
    // and repeat their push at every sync().
    for (const quint32 member : live->room.memberIds()) {
        if (live->admitted(member) && !live->media.contains(member))
            grant(live, member);
    }
}

void RiloRoomMedia::onReady(bool ready)
{
    // Going down withdraws nothing: live->media keeps its members, and remake() reads from it whom
    // to grant again.
    if (!ready)
        return;
    // Janus is back (perhaps started anew, without the rooms it had): every running meeting
    // gets a media room afresh and its members new tokens.
    for (const std::shared_ptr<RiloLiveRoom> &live : qAsConst(m_rooms))
        remake(live);
}

void RiloRoomMedia::onMoved(const QStringList &meetingIds)
{
    for (const QString &id : meetingIds) {
        const auto it = m_rooms.constFind(id);
        if (it != m_rooms.constEnd())
            remake(it.value());
    }
}

void RiloRoomMedia::onRelayed(const QString &meetingId, const QString &memberId, const QJsonObject &message)
{
    // To the member's own connection only, while it holds its grant.
    const auto live = m_rooms.value(meetingId);
    // toUInt() gives 0 for text that is no number, so the flag tells such an id apart and the
    // message is dropped.
    bool known = false;
    const quint32 member = memberId.toUInt(&known);
    if (!live || !known || !live->media.contains(member))
        return;
    const RiloLiveRoom::Seat seat = live->seats.value(member);
    if (seat.connection)
        m_server->sendPush(seat.connection, QLatin1String(RiloRoomProtocol::kMediaSignalPush),
                           {{QStringLiteral("room"), meetingId}, {QStringLiteral("janus"), message}});
}

// m_media is not tested here: both callers are slots connected only to the pool that is set. The
// old media room is ended before the new one is made under the same meeting id, and the grants
// come last, since they are made in the new room.
void RiloRoomMedia::remake(const std::shared_ptr<RiloLiveRoom> &live)
{
    const QString id = live->room.id();
    m_media->meetingEnded(id, [](const RiloJanusRooms::Result &) {});
    m_media->meetingStarted(id, [](const RiloJanusRooms::Result &) {});
    // A copy, because grant() inserts into live->media, which could disturb a loop over that set
    // itself.
    const QSet<quint32> granted = live->media;
    for (const quint32 member : granted)
        grant(live, member);
}
