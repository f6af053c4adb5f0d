#include "server/riloroomownership.h"

#include "platform/kivoappdc/kivoappdcanswer.h"
#include "platform/kivoappdc/kivoappdcerrors.h"
#include "platform/oscompat/kivolog.h"
#include "server/riloroommedia.h"
#include "server/riloroomowners.h"
#include "server/riloroompass.h"
#include "server/riloroomseats.h"
#include "server/riloroomstore.h"
#include "server/riloserver.h"
#include "server/riloserverconnection.h"

#include <QTimer>

namespace {

const char kModule[] = "RiloServer";

} // namespace

RiloRoomOwnership::RiloRoomOwnership(RiloServer *server, RiloLiveRoom::Map &rooms, RiloRoomSeats *seats,
                                     RiloRoomPass *pass, RiloRoomMedia *media, const RiloMeeting::Lookup &lookup,
                                     QObject *parent)
    : QObject(parent)
    , m_server(server)
    , m_rooms(rooms)
    , m_seats(seats)
    , m_pass(pass)
    , m_media(media)
    , m_meetingLookup(lookup)
{
    connect(pass, &RiloRoomPass::forgotten, this, &RiloRoomOwnership::releaseLater);
    connect(pass, &RiloRoomPass::written, this, [this] {
        if (!m_toRelease.isEmpty())
            releaseEnded();
    });
}

int RiloRoomOwnership::restoreRooms()
{
    if (!m_pass->store())
        return 0;
    // On a shared store only the rooms nobody serves (and the regular look goes on with it).
    if (m_owners && m_owners->shared()) {
        const int before = m_rooms.size();
        takeUpRooms();
        return m_rooms.size() - before;
    }
    m_restoreRetry.pending = false;
    bool read = false;
    const QList<RiloRoom::Saved> kept = m_pass->store()->load(&read);
    bool again = !read;
    int restored = 0;
    for (const RiloRoom::Saved &saved : kept) {
        // Running already: taken up before, or entered anew (its first write replaced what was kept).
        if (m_rooms.contains(saved.id))
            continue;
        RiloMeeting meeting;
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

bool RiloRoomOwnership::takeUpSaved(const RiloRoom::Saved &saved, const RiloMeeting &meeting, bool found)
{
    // A meeting that ended (or went) while the server was down has no room any more.
    if (!found || meeting.over || saved.members.isEmpty() || m_pass->forgetting(saved.id)) {
        KIVO_LOG(kModule, "[%s][%s] room %s is over: not taken up again", qUtf8Printable(saved.id));
        m_pass->forget(saved.id);
        releaseLater(saved.id);
        // Its media room, left in Janus by the server that died, goes as well.
        if (!m_rooms.contains(saved.id))
            m_media->ended(saved.id);
        return false;
    }
    auto live = std::make_shared<RiloLiveRoom>(saved);
    live->room.setConfig(meeting.config);
    live->room.setAdministrators(meeting.administrators);
    m_rooms.insert(saved.id, live);
    // Every member is back as one whose connection was lost.
    for (const quint32 member : live->room.memberIds())
        m_seats->lose(saved.id, member, live->seats[member]);
    m_media->started(saved.id);
    m_media->sync(live);
    KIVO_LOG(kModule, "[%s][%s] room %s taken up again: %d member(s), %d chat line(s), event %lld",
             qUtf8Printable(saved.id), live->room.memberIds().size(), saved.chat.size(),
             static_cast<long long>(live->room.lastSeq()));
    return true;
}

void RiloRoomOwnership::setOwners(RiloRoomOwners *owners)
{
    if (m_owners)
        disconnect(m_owners, nullptr, this, nullptr);
    m_owners = owners;
    if (!owners)
        return;
    connect(owners, &RiloRoomOwners::lost, this, &RiloRoomOwnership::onOwnersLost);
    connect(owners, &RiloRoomOwners::takeUpDue, this, &RiloRoomOwnership::takeUpRooms);
    // Nothing of a room this server does not hold goes to the store.
    if (m_pass->store())
        m_pass->store()->setFence([owners](const QString &roomId) { return owners->holds(roomId); });
}

bool RiloRoomOwnership::serveHere(RiloServerConnection *c, qint64 id, const RiloMeeting &meeting)
{
    if (!m_owners || !m_owners->shared() || m_rooms.contains(meeting.id))
        return true;
    QUrl owner;
    if (m_owners->claim(meeting.id, &owner) == RiloRoomOwners::Claim::Owned) {
        // What the store keeps of the room (its owner died) is taken up first.
        RiloRoom::Saved saved;
        bool found = false;
        if (m_pass->store()->loadRoom(meeting.id, &saved, &found)) {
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

void RiloRoomOwnership::takeUpRooms()
{
    if (!m_pass->store() || !m_owners || !m_owners->shared())
        return;
    QStringList kept;
    if (!m_pass->store()->keptRoomIds(&kept))
        return; // the next look tries again
    // Only those no server holds are worth a claim.
    const QStringList free = m_owners->unowned(kept);
    for (const QString &id : free) {
        if (m_rooms.contains(id) || m_pass->forgetting(id) || m_owners->owns(id))
            continue;
        if (m_owners->claim(id) != RiloRoomOwners::Claim::Owned)
            continue;
        RiloRoom::Saved saved;
        bool found = false;
        RiloMeeting meeting;
        if (!m_pass->store()->loadRoom(id, &saved, &found)) {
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

void RiloRoomOwnership::onOwnersLost(const QStringList &meetings)
{
    for (const QString &id : meetings) {
        m_pass->keep(id);
        m_toRelease.remove(id);
        const auto live = m_rooms.take(id);
        if (!live)
            continue;
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] room %s is served here no more: its members come back through its new owner",
                      qUtf8Printable(id));
        m_seats->vacate(*live);
    }
}

void RiloRoomOwnership::releaseLater(const QString &roomId)
{
    if (!m_owners || !m_owners->shared())
        return;
    m_toRelease.insert(roomId);
    // After the end of this pass, whose commit takes the room out of the store.
    QMetaObject::invokeMethod(this, &RiloRoomOwnership::releaseEnded, Qt::QueuedConnection);
}

void RiloRoomOwnership::releaseEnded()
{
    const QSet<QString> ids = m_toRelease;
    for (const QString &id : ids) {
        // Running again, or still to be taken out of the store: held on.
        if (m_rooms.contains(id)) {
            m_toRelease.remove(id);
            continue;
        }
        // Once the pass that takes it out of the store is written (writeChanges comes back).
        if (m_pass->forgetting(id) || m_server->outputHeld())
            continue;
        m_toRelease.remove(id);
        m_owners->release(id);
    }
}

