#include "server/riloroompass.h"

#include "platform/kivoappdc/kivoappdcerrors.h"
#include "platform/oscompat/kivolog.h"
#include "server/riloroomstore.h"
#include "server/riloserver.h"
#include "server/riloserverconnection.h"

#include <QTimer>

namespace {

const char kModule[] = "RiloServer";

} // namespace

RiloRoomPass::RiloRoomPass(RiloServer *server, const RiloLiveRoom::Map &rooms, QObject *parent)
    : QObject(parent)
    , m_server(server)
    , m_rooms(rooms)
{
}

bool RiloRoomPass::persist(const std::shared_ptr<RiloLiveRoom> &live, const RiloRoom::Outcome &outcome)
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

RiloRoom::Outcome RiloRoomPass::storeRefused()
{
    RiloRoom::Outcome refused;
    refused.error = KIVO_APPDC_ERR_STORE;
    refused.text = QStringLiteral("the change could not be stored: nothing changed, try again");
    return refused;
}

void RiloRoomPass::retryWhole(const std::shared_ptr<RiloLiveRoom> &live)
{
    live->whole = true;
    if (live->retry.pending)
        return;
    const std::weak_ptr<RiloLiveRoom> weak = live;
    QTimer::singleShot(live->retry.next(), this, [this, weak] { retrySave(weak); });
}

void RiloRoomPass::notePassChange(const std::shared_ptr<RiloLiveRoom> &live, const RiloRoom &before,
                                  const RiloRoom::Outcome &outcome, const RiloLiveRoom::Change &change)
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

void RiloRoomPass::keepStandingChange(const std::shared_ptr<RiloLiveRoom> &live, const RiloRoom &before,
                                      const RiloRoom::Outcome &outcome, RiloLiveRoom::Change::Kind kind,
                                      quint32 member, quint64 tag)
{
    if (!persist(live, outcome))
        retryWhole(live);
    RiloLiveRoom::Change change;
    change.kind = kind;
    change.tag = tag;
    change.member = member;
    notePassChange(live, before, outcome, change);
}

void RiloRoomPass::noteReading(const std::shared_ptr<RiloLiveRoom> &live, const RiloRoom::Outcome &outcome,
                               quint64 tag, RiloServerConnection *c, qint64 id, const QString &call,
                               const QJsonObject &intent)
{
    // A reading before the pass's first change of the room tells nothing that may be taken back.
    if (!live->passRoom || outcome.error != 0 || !outcome.events.isEmpty())
        return;
    RiloLiveRoom::Change reading;
    reading.kind = RiloLiveRoom::Change::Reading;
    reading.tag = tag;
    reading.connection = c;
    reading.id = id;
    reading.member = c->memberId;
    reading.call = call;
    reading.intent = intent;
    live->passChanges.append(reading);
}

void RiloRoomPass::connectionClosed(RiloServerConnection *c)
{
    for (const std::shared_ptr<RiloLiveRoom> &live : qAsConst(m_passRooms)) {
        for (RiloLiveRoom::Change &change : live->passChanges) {
            if (change.connection == c)
                change.connection = nullptr;
        }
        for (RiloLiveRoom::Seat &seat : live->passSeats) {
            if (seat.connection == c)
                seat = RiloLiveRoom::Seat();
        }
    }
}

void RiloRoomPass::writeChanges()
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

void RiloRoomPass::writePass(bool syncLater)
{
    if (!m_store)
        return;
    m_passOpen = false;
    const QList<std::shared_ptr<RiloLiveRoom>> rooms = std::move(m_unwritten);
    m_unwritten.clear();
    const QList<std::shared_ptr<RiloLiveRoom>> changed = std::move(m_passRooms);
    m_passRooms.clear();
    for (const std::shared_ptr<RiloLiveRoom> &live : rooms)
        live->queued = false;
    bool syncing = false;
    const bool committed = !m_store->inBatch() || m_store->commitBatch(syncLater ? &syncing : nullptr);
    QSet<const RiloLiveRoom *> unstored;
    if (!committed) {
        // What the pass wrote is lost. A room that is no longer running (ended, emptied) is
        // taken out by the retries; one running anew since is written by its own changes. The
        // others are written again, whole, in a transaction of their own, before anything of
        // them is told; a room refused again has its changes taken back below.
        QList<std::shared_ptr<RiloLiveRoom>> again;
        for (const std::shared_ptr<RiloLiveRoom> &live : rooms) {
            const QString id = live->room.id();
            if (!m_rooms.contains(id))
                forget(id);
            else if (m_rooms.value(id) == live)
                again.append(live);
        }
        const bool batch = !again.isEmpty() && m_store->beginBatch();
        QList<std::shared_ptr<RiloLiveRoom>> written;
        for (const std::shared_ptr<RiloLiveRoom> &live : qAsConst(again)) {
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
            for (const std::shared_ptr<RiloLiveRoom> &live : qAsConst(written)) {
                if (!m_store->save(live->room))
                    unstored.insert(live.get());
            }
        }
        for (const std::shared_ptr<RiloLiveRoom> &live : qAsConst(again)) {
            if (unstored.contains(live.get()))
                retryWhole(live);
        }
    }
    for (const std::shared_ptr<RiloLiveRoom> &live : rooms) {
        if (!committed && (unstored.contains(live.get()) || m_rooms.value(live->room.id()) != live))
            continue;
        // A room written whole is in the store as it is: its retries are over.
        live->whole = false;
        live->retry.done();
    }
    for (const std::shared_ptr<RiloLiveRoom> &live : changed) {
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

void RiloRoomPass::syncPasses()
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

void RiloRoomPass::releaseWritten()
{
    if (m_passOpen || m_syncing > 0)
        return;
    if (m_server->outputHeld())
        m_server->releaseOutput();
    // The rooms that ended or emptied in the passes are out of the store now.
    emit written();
}

void RiloRoomPass::takeBack(const std::shared_ptr<RiloLiveRoom> &live)
{
    const QList<RiloLiveRoom::Change> changes = live->passChanges;
    QSet<quint64> tags;
    int changed = 0;
    for (const RiloLiveRoom::Change &change : changes) {
        tags.insert(change.tag);
        changed += change.kind == RiloLiveRoom::Change::Reading ? 0 : 1;
    }
    // Nothing the pass's changes told goes out (nor what was read of them).
    m_server->retractOutput(tags);
    KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] room %s: the store took none of its last %d change(s): taken back",
                   qUtf8Printable(live->room.id()), changed);
    live->room = *live->passRoom;
    emit takenBack(live, changes);
}

void RiloRoomPass::retrySave(const std::weak_ptr<RiloLiveRoom> &weak)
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

void RiloRoomPass::forget(const QString &roomId)
{
    if (m_store->forget(roomId))
        return;
    m_toForget.insert(roomId);
    if (!m_forgetRetry.pending)
        QTimer::singleShot(m_forgetRetry.next(), this, &RiloRoomPass::retryForget);
}

void RiloRoomPass::retryForget()
{
    const QSet<QString> rooms = m_toForget;
    for (const QString &id : rooms) {
        // A room of the meeting running again replaces what was kept with its own first write.
        if (m_rooms.contains(id) || m_store->forget(id)) {
            m_toForget.remove(id);
            emit forgotten(id);
        }
    }
    if (m_toForget.isEmpty())
        m_forgetRetry.done();
    else
        QTimer::singleShot(m_forgetRetry.next(), this, &RiloRoomPass::retryForget);
}
