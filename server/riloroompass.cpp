#include "server/riloroompass.h"

#include "platform/kivoappdc/kivoappdcerrors.h"
#include "platform/oscompat/kivolog.h"
#include "server/riloroomstore.h"
#include "server/riloroomwriter.h"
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

RiloRoomPass::~RiloRoomPass() = default;

void RiloRoomPass::setStore(RiloRoomStore *store, std::function<bool()> sync)
{
    m_store = store;
    m_writer.reset();
    if (!store)
        return;
    m_writer = std::make_unique<RiloRoomWriter>(nullptr, std::move(sync));
    connect(m_writer.get(), &RiloRoomWriter::written, this, &RiloRoomPass::takeResults, Qt::QueuedConnection);
}

void RiloRoomPass::openPass()
{
    // What tells of the change waits for the job that writes it, so that the changes of every
    // message read meanwhile go in one transaction.
    m_server->holdOutput();
    if (m_passOpen)
        return;
    m_passOpen = true;
    QMetaObject::invokeMethod(this, &RiloRoomPass::endPass, Qt::QueuedConnection);
}

void RiloRoomPass::queue(const std::shared_ptr<RiloLiveRoom> &live)
{
    if (live->queued)
        return;
    live->queued = true;
    m_open.append({live, live->room.id()});
}

void RiloRoomPass::beforeChange(const std::shared_ptr<RiloLiveRoom> &live)
{
    if (!m_store || live->passRoom)
        return;
    live->passRoom = std::make_unique<RiloRoom>(live->room);
    live->passSeats = live->seats;
}

void RiloRoomPass::persist(const std::shared_ptr<RiloLiveRoom> &live, const RiloRoom::Outcome &outcome)
{
    // Refusals and readings change nothing.
    if (!m_store || (!live->whole && (outcome.error != 0 || outcome.events.isEmpty())))
        return;
    openPass();
    // A room written whole takes its changes with it.
    if (!live->whole && !live->again)
        RiloRoomStore::appendEventStatements(live->room, outcome.events, &live->pending);
    queue(live);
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
    // A store that failed for good takes nothing any more: no retry would be kept.
    if (m_writer && m_writer->storeFailed())
        return;
    live->whole = true;
    live->pending.clear();
    if (live->retry.pending)
        return;
    const std::weak_ptr<RiloLiveRoom> weak = live;
    QTimer::singleShot(live->retry.next(), this, [this, weak] { retrySave(weak); });
}

void RiloRoomPass::notePassChange(const std::shared_ptr<RiloLiveRoom> &live, const RiloRoom::Outcome &outcome,
                                  const RiloLiveRoom::Change &change)
{
    if (!m_store || outcome.error != 0 || outcome.events.isEmpty() || !live->passRoom)
        return;
    live->passChanges.append(change);
}

void RiloRoomPass::keepStandingChange(const std::shared_ptr<RiloLiveRoom> &live, const RiloRoom::Outcome &outcome,
                                      RiloLiveRoom::Change::Kind kind, quint32 member, quint64 tag)
{
    persist(live, outcome);
    RiloLiveRoom::Change change;
    change.kind = kind;
    change.tag = tag;
    change.member = member;
    notePassChange(live, outcome, change);
}

void RiloRoomPass::noteReading(const std::shared_ptr<RiloLiveRoom> &live, const RiloRoom::Outcome &outcome,
                               quint64 tag, RiloServerConnection *c, qint64 id, const QString &call,
                               const QJsonObject &intent)
{
    // A reading before the first change not yet written tells nothing that may be taken back.
    if (!live->passRoom || live->passChanges.isEmpty() || outcome.error != 0 || !outcome.events.isEmpty())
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
    const auto forgetIn = [c](QList<RiloLiveRoom::Change> &changes, QHash<quint32, RiloLiveRoom::Seat> &seats) {
        for (RiloLiveRoom::Change &change : changes) {
            if (change.connection == c)
                change.connection = nullptr;
        }
        for (RiloLiveRoom::Seat &seat : seats) {
            if (seat.connection == c)
                seat = RiloLiveRoom::Seat();
        }
    };
    for (const auto &open : qAsConst(m_open)) {
        if (open.first)
            forgetIn(open.first->passChanges, open.first->passSeats);
    }
    for (Flight &flight : m_flights) {
        for (Entry &entry : flight.entries)
            forgetIn(entry.changes, entry.baseSeats);
    }
}

void RiloRoomPass::endPass()
{
    m_passOpen = false;
    if (!dispatch())
        releaseWritten();
}

bool RiloRoomPass::dispatch()
{
    if (!m_store || m_open.isEmpty())
        return false;
    RiloRoomWriter::Job job;
    job.id = ++m_jobs;
    job.reopen = std::exchange(m_reopen, {});
    std::vector<Entry> flight;
    flight.reserve(size_t(m_open.size()));
    for (const auto &open : qAsConst(m_open)) {
        Entry entry;
        entry.live = open.first;
        entry.roomId = open.second;
        RiloRoomWriter::Write write;
        write.roomId = entry.roomId;
        if (!entry.live) {
            // Taken out: in its place among the writes (a room of the meeting may run anew after).
            write.what = "forget";
            write.statements = RiloRoomStore::forgetStatements(entry.roomId);
        } else {
            RiloLiveRoom &live = *entry.live;
            live.queued = false;
            entry.whole = live.whole;
            entry.again = live.again;
            live.whole = false;
            live.again = false;
            entry.base = std::move(live.passRoom);
            entry.baseSeats = std::move(live.passSeats);
            entry.changes = std::move(live.passChanges);
            live.passSeats.clear();
            live.passChanges.clear();
            if (live.room.isEmpty()) {
                write.what = "forget";
                write.statements = RiloRoomStore::forgetStatements(entry.roomId);
            } else if (entry.whole || entry.again) {
                write.what = "save";
                write.statements = RiloRoomStore::saveStatements(live.room);
            } else {
                write.statements.reserve(live.pending.size() + 1);
                write.statements.append(RiloRoomStore::roomStatement(live.room));
                write.statements += live.pending;
            }
            live.pending.clear();
        }
        // A room this server does not hold any more is not written.
        if (!m_store->mayWrite(entry.roomId)) {
            entry.fenced = true;
            write.statements.clear();
        }
        job.writes.append(std::move(write));
        flight.push_back(std::move(entry));
    }
    m_open.clear();
    m_server->holdOutput();
    Flight f;
    f.id = job.id;
    f.seal = m_server->sealOutput();
    f.entries = std::move(flight);
    m_flights.push_back(std::move(f));
    m_writer->submit(std::move(job));
    return true;
}

void RiloRoomPass::takeResults()
{
    if (!m_writer)
        return;
    for (const RiloRoomWriter::Result &result : m_writer->takeResults()) {
        // Answered in the order given: the result is the first job's with the writer.
        if (m_flights.empty() || result.id != m_flights.front().id)
            continue;
        onResult(result.refused);
    }
}

void RiloRoomPass::onResult(const QSet<int> &refused)
{
    Flight answered = std::move(m_flights.front());
    m_flights.pop_front();
    std::vector<Entry> &flight = answered.entries;
    bool again = false;
    // The store failed for good (told once): a refused change is neither written again nor
    // retried, and is taken back without a log line of its own.
    const bool failed = m_writer->storeFailed();
    for (size_t i = 0; i < flight.size(); ++i) {
        Entry &entry = flight[i];
        if (entry.superseded)
            continue;
        const bool taken = !entry.fenced && !refused.contains(int(i));
        // The writer writes the room's later jobs again once this refusal is seen.
        if (!taken && !entry.fenced)
            m_reopen.insert(entry.roomId);
        if (!entry.live) {
            if (!taken) {
                if (!failed)
                    forgetLater(entry.roomId);
            } else if (m_toForget.remove(entry.roomId)) {
                emit forgotten(entry.roomId);
            }
            continue;
        }
        const std::shared_ptr<RiloLiveRoom> &live = entry.live;
        const bool running = m_rooms.value(entry.roomId) == live;
        if (taken) {
            // A room written whole is in the store as it is: its retries are over.
            if ((entry.whole || entry.again) && !live->whole)
                live->retry.done();
            continue;
        }
        if (!running) {
            // What the job wrote of a room no longer running is lost: one that ended or
            // emptied is taken out by the retries; one running anew is written by its own changes.
            if (!m_rooms.contains(entry.roomId) && !failed)
                forgetLater(entry.roomId);
            continue;
        }
        // What the room's later jobs hold is built on this one: it goes with it.
        Entry laterBase;
        const QList<RiloLiveRoom::Change> later = supersedeLater(live, entry.base ? nullptr : &laterBase);
        if (!entry.base && laterBase.base) {
            entry.base = std::move(laterBase.base);
            entry.baseSeats = std::move(laterBase.baseSeats);
        }
        if (failed) {
            // What was told of it goes back (a change that stands is made again on the room);
            // changes not given to the writer yet go back with their own job.
            if (entry.base)
                takeBack(live, entry, later, false);
            continue;
        }
        if (!entry.base && !live->passRoom) {
            // Nothing told of it waits: written whole by the retries.
            retryWhole(live);
            continue;
        }
        if (!entry.again && !entry.fenced) {
            // Written again, whole, with the next job, before anything of it is told; its
            // changes since go with it, and a take-back goes back to where this job began.
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] room %s: its changes were not committed: written again before they are told",
                          qUtf8Printable(entry.roomId));
            live->again = true;
            live->pending.clear();
            if (entry.base) {
                live->passRoom = std::move(entry.base);
                live->passSeats = entry.baseSeats;
                live->passChanges = entry.changes + later + live->passChanges;
            }
            queue(live);
            again = true;
            continue;
        }
        // Refused again: its changes are taken back. Those that stand are written whole by the retries.
        bool standing = !entry.base;
        const auto stands = [](const QList<RiloLiveRoom::Change> &changes) {
            for (const RiloLiveRoom::Change &change : changes) {
                if (change.kind == RiloLiveRoom::Change::Leaving || change.kind == RiloLiveRoom::Change::Loss)
                    return true;
            }
            return false;
        };
        standing = standing || stands(entry.changes) || stands(later) || stands(live->passChanges);
        // A room whose retries are under way is not in the store as the job found it (its
        // writes were lost before): the retries go on until the store takes it whole.
        if (standing || entry.whole || live->retry.running())
            retryWhole(live);
        if (entry.base)
            takeBack(live, entry, later);
    }
    // What the job told goes now, unless a room of it (or of a job before it) is written again
    // first: then nothing goes before the job that writes it again is durable.
    if (again)
        m_heldUntil = m_jobs + 1;
    else if (answered.id >= m_heldUntil)
        m_server->releaseOutputThrough(answered.seal);
    if (!dispatch() && !m_passOpen)
        releaseWritten();
}

QList<RiloLiveRoom::Change> RiloRoomPass::supersedeLater(const std::shared_ptr<RiloLiveRoom> &live, Entry *base)
{
    QList<RiloLiveRoom::Change> changes;
    for (Flight &flight : m_flights) {
        for (Entry &entry : flight.entries) {
            if (entry.live != live || entry.superseded)
                continue;
            entry.superseded = true;
            changes += std::exchange(entry.changes, {});
            if (base && !base->base && entry.base) {
                base->base = std::move(entry.base);
                base->baseSeats = std::move(entry.baseSeats);
            }
        }
    }
    return changes;
}

void RiloRoomPass::writeChanges()
{
    if (!m_store)
        return;
    m_passOpen = false;
    for (;;) {
        dispatch();
        if (m_flights.empty())
            break;
        m_writer->waitIdle();
        takeResults();
    }
    releaseWritten();
}

void RiloRoomPass::releaseWritten()
{
    if (m_passOpen || !m_flights.empty())
        return;
    if (m_server->outputHeld())
        m_server->releaseOutput();
    // The rooms that ended or emptied in the passes are out of the store now.
    emit written();
}

void RiloRoomPass::takeBack(const std::shared_ptr<RiloLiveRoom> &live, Entry &entry,
                            const QList<RiloLiveRoom::Change> &later, bool tell)
{
    // The changes made since the refused job are built on it: they go back with it.
    const QList<RiloLiveRoom::Change> changes = entry.changes + later + live->passChanges;
    QSet<quint64> tags;
    int changed = 0;
    for (const RiloLiveRoom::Change &change : changes) {
        tags.insert(change.tag);
        changed += change.kind == RiloLiveRoom::Change::Reading ? 0 : 1;
    }
    // Nothing the changes told goes out (nor what was read of them).
    m_server->retractOutput(tags);
    if (tell)
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] room %s: the store took none of its last %d change(s): taken back",
                   qUtf8Printable(live->room.id()), changed);
    live->room = *entry.base;
    live->passSeats = entry.baseSeats;
    live->pending.clear();
    live->passRoom.reset();
    live->passChanges.clear();
    emit takenBack(live, changes);
    live->passSeats.clear();
}

void RiloRoomPass::retrySave(const std::weak_ptr<RiloLiveRoom> &weak)
{
    // A room gone meanwhile is no more written (one that went while refused is forgotten instead).
    const auto live = weak.lock();
    if (!live || !live->retry.pending || m_rooms.value(live->room.id()) != live)
        return;
    // The store failed for good meanwhile: the retries are over.
    if (m_writer && m_writer->storeFailed()) {
        live->retry.pending = false;
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] room %s: writing it to the store again", qUtf8Printable(live->room.id()));
    live->retry.pending = false;
    live->whole = true;
    queue(live);
    dispatch();
}

void RiloRoomPass::forget(const QString &roomId)
{
    if (!m_store)
        return;
    m_toForget.insert(roomId);
    m_open.append({nullptr, roomId});
    openPass();
}

void RiloRoomPass::forgetLater(const QString &roomId)
{
    m_toForget.insert(roomId);
    if (!m_forgetRetry.pending && !(m_writer && m_writer->storeFailed()))
        QTimer::singleShot(m_forgetRetry.next(), this, &RiloRoomPass::retryForget);
}

void RiloRoomPass::retryForget()
{
    m_forgetRetry.pending = false;
    // The store failed for good meanwhile: the retries are over.
    if (m_toForget.isEmpty() || (m_writer && m_writer->storeFailed())) {
        m_forgetRetry.done();
        return;
    }
    const QSet<QString> rooms = m_toForget;
    for (const QString &id : rooms) {
        // A room of the meeting running again replaces what was kept with its own first write.
        if (m_rooms.contains(id)) {
            m_toForget.remove(id);
            emit forgotten(id);
            continue;
        }
        m_open.append({nullptr, id});
    }
    if (!m_open.isEmpty())
        openPass();
}
