#include "server/riloroomwriter.h"

#include "platform/localbackend/kivolocalbackend.h"
#include "platform/localbackend/kivostoredialect.h"
#include "platform/oscompat/kivolog.h"

#include <QSqlDatabase>

#include <utility>

namespace {

const char kModule[] = "RiloServer";

} // namespace

RiloRoomWriter::RiloRoomWriter(QObject *parent)
    : QObject(parent)
{
    m_thread = QThread::create([this] { run(); });
    m_thread->setObjectName(QStringLiteral("room writer"));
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
    while (m_busy || !m_jobs.isEmpty())
        m_idle.wait(&m_mutex);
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
    // This thread's connection ends with it.
    QSqlDatabase db = KivoLocalBackend::database();
    if (db.isOpen())
        db.close();
}

void RiloRoomWriter::serve(RiloRoomStore &store)
{
    for (;;) {
        Job job;
        {
            QMutexLocker lock(&m_mutex);
            while (m_jobs.isEmpty() && !m_stopping)
                m_wake.wait(&m_mutex);
            if (m_jobs.isEmpty())
                break;
            job = m_jobs.takeFirst();
            m_busy = true;
        }
        const Result result = write(store, job);
        {
            QMutexLocker lock(&m_mutex);
            m_results.append(result);
            m_busy = false;
            m_idle.wakeAll();
        }
        emit written();
    }
}

RiloRoomWriter::Result RiloRoomWriter::write(RiloRoomStore &store, const Job &job)
{
    Result result;
    result.id = job.id;
    if (m_session == 0) {
        // The first job, or the first since the store could not be reached: the session the
        // connection (made now) holds.
        const QSqlDatabase db = KivoLocalBackend::database();
        if (db.isOpen() && KivoStoreDialect::kindOf(db) == KivoStoreDialect::Kind::PostgreSQL)
            m_session = RiloRoomStore::sessionId();
    }
    const bool batch = store.beginBatch();
    QList<int> taken;
    for (int i = 0; i < job.writes.size(); ++i) {
        const Write &w = job.writes.at(i);
        if (batch && !store.writeStatements(w.roomId, w.what, w.statements)) {
            result.refused.insert(i);
            continue;
        }
        taken.append(i);
    }
    if (batch && store.commitBatch())
        return result;
    dropIfGone(store);
    // Nothing of the job is in the store: each write once more on its own (on a connection made
    // anew when the store had ended the last).
    for (const int i : qAsConst(taken)) {
        const Write &w = job.writes.at(i);
        if (!store.writeStatements(w.roomId, w.what, w.statements))
            result.refused.insert(i);
    }
    return result;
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
