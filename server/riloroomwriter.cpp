#include "server/riloroomwriter.h"

#include "platform/localbackend/kivolocalbackend.h"
#include "platform/localbackend/kivostoredialect.h"
#include "platform/oscompat/kivolog.h"

#include <QPair>
#include <QSqlDatabase>

#include <utility>

namespace {

const char kModule[] = "RiloServer";

} // namespace

RiloRoomWriter::RiloRoomWriter(QObject *parent, Sync sync)
    : QObject(parent)
    , m_sync(sync ? std::move(sync) : Sync(&RiloRoomStore::syncNow))
{
    m_thread = QThread::create([this] { run(); });
    m_thread->setObjectName(QStringLiteral("room writer"));
    for (int i = 0; i < kSyncsAtOnce; ++i) {
        m_syncThreads.append(QThread::create([this] { syncJobs(); }));
        m_syncThreads.last()->setObjectName(QStringLiteral("room syncer"));
        m_syncThreads.last()->start();
    }
    m_thread->start();
}

RiloRoomWriter::~RiloRoomWriter()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_wake.wakeAll();
    }
    m_thread->wait();
    delete m_thread;
    {
        QMutexLocker lock(&m_mutex);
        m_stoppingSyncs = true;
        m_syncWake.wakeAll();
    }
    for (QThread *thread : qAsConst(m_syncThreads)) {
        thread->wait();
        delete thread;
    }
}

void RiloRoomWriter::submit(Job job)
{
    QMutexLocker lock(&m_mutex);
    m_jobs.append(std::move(job));
    m_wake.wakeAll();
}

void RiloRoomWriter::waitIdle()
{
    QMutexLocker lock(&m_mutex);
    while (m_busy || !m_syncing.isEmpty() || !m_jobs.isEmpty() || !m_written.isEmpty())
        m_idle.wait(&m_mutex);
}

bool RiloRoomWriter::storeFailed()
{
    QMutexLocker lock(&m_mutex);
    return m_storeFailed;
}

QList<RiloRoomWriter::Result> RiloRoomWriter::takeResults()
{
    QMutexLocker lock(&m_mutex);
    return std::exchange(m_results, {});
}

void RiloRoomWriter::run()
{
    {
        // The writer's own store: its batch, statements and connection are this thread's (no
        // fence: the rooms were let through where they changed). Its connection is made by the
        // first job, not here: the writer starts before the server opens (and perhaps makes and
        // migrates) the store, and a second connection then would race the opening.
        RiloRoomStore store;
        serve(store);
    }
    // This thread's statements and connection end here, before those waiting for the thread
    // go on: also when the store was closed meanwhile (as at the server's end), and not as the
    // thread ends, which can be while the program's end closes the connections left.
    KivoLocalBackend::endThread();
}

void RiloRoomWriter::serve(RiloRoomStore &store)
{
    for (;;) {
        QList<Job> jobs;
        {
            QMutexLocker lock(&m_mutex);
            while (m_jobs.isEmpty() && !m_stopping)
                m_wake.wait(&m_mutex);
            if (m_jobs.isEmpty())
                break;
            // Every job waiting goes in one transaction.
            jobs = std::exchange(m_jobs, {});
            m_busy = true;
        }
        bool syncLater = false;
        QList<Done> done = write(store, jobs, &syncLater);
        {
            QMutexLocker lock(&m_mutex);
            for (Done &d : done) {
                d.toSync = syncLater;
                m_written.append(std::move(d));
            }
            m_busy = false;
            m_syncWake.wakeAll();
        }
    }
}

void RiloRoomWriter::syncJobs()
{
    for (;;) {
        quint64 serial = 0;
        bool toSync = false;
        {
            QMutexLocker lock(&m_mutex);
            while (m_written.isEmpty() && !m_stoppingSyncs)
                m_syncWake.wait(&m_mutex);
            if (m_written.isEmpty())
                break;
            // One sync for every transaction committed before it starts.
            Syncing started;
            started.serial = serial = ++m_syncSerial;
            started.jobs = std::exchange(m_written, {});
            for (const Done &d : qAsConst(started.jobs))
                toSync = toSync || d.toSync;
            m_syncing.append(std::move(started));
        }
        const bool synced = !toSync || m_sync();
        // The disk may have dropped the pages it refused while the file still shows them, and a
        // later sync that succeeds does not write them: every commit after that hole in the log
        // may be lost at the next start, whatever syncs say from now on. The store has failed,
        // for every writer of its file (told once). Another writer of the file may have found so.
        if (!synced)
            KivoLocalBackend::failStore(QStringLiteral("the disk did not take the running rooms' changes"));
        const bool failed = !synced || KivoLocalBackend::storeFailed();
        {
            QMutexLocker lock(&m_mutex);
            for (Syncing &s : m_syncing) {
                if (s.serial == serial)
                    s.done = true;
            }
            m_storeFailed = m_storeFailed || failed;
            answerSynced();
        }
        emit written();
    }
}

void RiloRoomWriter::answerSynced()
{
    while (!m_syncing.isEmpty() && m_syncing.constFirst().done) {
        Syncing s = m_syncing.takeFirst();
        for (Done &d : s.jobs) {
            // Once a sync failed, nothing answered counts as durable: the syncs under way beside
            // it, whatever they found, and every job after it.
            if (m_storeFailed) {
                // None of its writes counts as taken.
                for (int i = 0; i < d.rooms.size(); ++i)
                    d.result.refused.insert(i);
            }
            m_results.append(std::move(d.result));
        }
    }
    m_idle.wakeAll();
}

QList<RiloRoomWriter::Done> RiloRoomWriter::write(RiloRoomStore &store, const QList<Job> &jobs, bool *syncLater)
{
    QList<Done> done;
    done.reserve(jobs.size());
    // The rooms refused before, as each job finds them (a job reopens some).
    QSet<QString> refusedAtStart;
    // Another writer of the file may have found the store failed.
    const bool failed = KivoLocalBackend::storeFailed();
    {
        QMutexLocker lock(&m_mutex);
        m_storeFailed = m_storeFailed || failed;
        if (m_storeFailed) {
            // The store failed: nothing more goes into it (answerSynced refuses the jobs).
            for (const Job &job : jobs) {
                Done d;
                d.result.id = job.id;
                for (const Write &w : job.writes)
                    d.rooms.append(w.roomId);
                done.append(std::move(d));
            }
            return done;
        }
        refusedAtStart = m_refused;
    }
    if (m_session == 0) {
        // The first job, or the first since the store could not be reached: the session the
        // connection (made now) holds.
        const QSqlDatabase db = KivoLocalBackend::database();
        if (db.isOpen() && KivoStoreDialect::kindOf(db) == KivoStoreDialect::Kind::PostgreSQL)
            m_session = RiloRoomStore::sessionId();
    }
    const bool batch = store.beginBatch();
    // The writes the batch took, by job and index.
    QList<QPair<int, int>> taken;
    QSet<QString> refused = refusedAtStart;
    for (int j = 0; j < jobs.size(); ++j) {
        const Job &job = jobs.at(j);
        Done d;
        d.result.id = job.id;
        for (const QString &room : job.reopen)
            refused.remove(room);
        for (int i = 0; i < job.writes.size(); ++i) {
            const Write &w = job.writes.at(i);
            d.rooms.append(w.roomId);
            // A write built on a refused one is refused with it.
            if (refused.contains(w.roomId) || (batch && !store.writeStatements(w.roomId, w.what, w.statements))) {
                d.result.refused.insert(i);
                refused.insert(w.roomId);
                continue;
            }
            taken.append({j, i});
        }
        done.append(std::move(d));
    }
    if (batch && store.commitBatch(syncLater)) {
        QMutexLocker lock(&m_mutex);
        m_refused = refused;
        return done;
    }
    *syncLater = false;
    dropIfGone(store);
    // Nothing of the jobs is in the store: each write once more on its own (on a connection made
    // anew when the store had ended the last), in order, a room refused refusing its later writes.
    refused = refusedAtStart;
    int next = 0;
    for (int j = 0; j < jobs.size(); ++j) {
        const Job &job = jobs.at(j);
        Done &d = done[j];
        for (const QString &room : job.reopen)
            refused.remove(room);
        for (; next < taken.size() && taken.at(next).first == j; ++next) {
            const int i = taken.at(next).second;
            const Write &w = job.writes.at(i);
            if (refused.contains(w.roomId) || !store.writeStatements(w.roomId, w.what, w.statements)) {
                d.result.refused.insert(i);
                refused.insert(w.roomId);
            }
        }
        // Refused in the batch: refused still (its later writes with it).
        for (const int i : qAsConst(d.result.refused))
            refused.insert(job.writes.at(i).roomId);
    }
    QMutexLocker lock(&m_mutex);
    m_refused = refused;
    return done;
}

void RiloRoomWriter::dropIfGone(RiloRoomStore &store)
{
    const QSqlDatabase db = KivoLocalBackend::database();
    // Closed already (the store could not be reached the last time): the next use tries again.
    if (!db.isOpen() || KivoStoreDialect::kindOf(db) != KivoStoreDialect::Kind::PostgreSQL)
        return;
    const qint64 session = RiloRoomStore::sessionId();
    if (session != 0 && session == m_session)
        return;
    if (m_session != 0)
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] the room writer's connection to the store is gone: it is made anew");
    store.dropConnection();
    // Made anew at once (0 while the store cannot be reached: tried again by the next job).
    m_session = RiloRoomStore::sessionId();
}
