#pragma once
// The writer of rilo-server's running rooms: a thread with a connection to the store of its own,
// so that the event loop that reads and sends never waits for the store. It is given jobs, each
// the writes of the rooms changed since the last (RiloRoomStore::Statements of a room: a change's
// rows, the room whole, the room taken out). The jobs waiting when the writer comes to them are
// written in one transaction, each write under a savepoint of its own: a write the store refuses
// is rolled back alone (logged with the store's reason). When the commit fails (logged), every
// write is tried once more in a transaction of its own. A job is done once its transaction is
// durable (SQLite: on the disk; PostgreSQL: committed). On a SQLite file the commit does not wait
// for the disk: threads of the writer's own put it there while the writer goes on with the next
// jobs, so that several jobs may be in flight. A sync covers every transaction committed before
// it starts; a transaction committed while a sync is under way starts one of its own at once
// (kSyncsAtOnce at most), instead of waiting for that one to end. Jobs are answered one after
// another, in the order given, each once its own sync is done and with the writes the store did
// not take.
// A sync the disk refuses fails the store for good (KivoLocalBackend::failStore: told once, for
// every writer of the file): the pages the disk refused may be missing from the file while
// reading it still shows them, and a later sync may succeed without writing them, so that every
// commit after them is lost at the next start. So does a store that another writer of the file
// found failed. From then on nothing is answered as durable: every write of the jobs not answered
// yet (those of the syncs under way beside it too, whatever they found) and of every later job,
// for every room, is refused, nothing more is written to the store, and storeFailed() says so.
// A room refused in a job is refused in every later job too (its later writes are built on what
// was refused) until a job names it in `reopen` (given once whoever gave the jobs has seen the
// refusal: its writes from then on are built on what the store has).
// When a job fails because PostgreSQL ended the writer's connection (a restart, an
// administrator, the network), the connection is made anew (logged) before the job's writes are
// tried once more, and again by each later job while the store cannot be reached. written() is
// emitted from a thread of the writer's after jobs are done; takeResults() hands the answers over
// on the thread that gave the jobs.

#include "server/riloroomstore.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <QVector>
#include <QWaitCondition>

#include <functional>

class RiloRoomWriter : public QObject
{
    Q_OBJECT
public:
    struct Write
    {
        QString roomId;
        const char *what = "record"; // names the write in the log
        RiloRoomStore::Statements statements;
    };
    struct Job
    {
        quint64 id = 0;
        QVector<Write> writes;
        // Rooms refused before that this job's writes (and the later jobs') may write again.
        QSet<QString> reopen;
    };
    struct Result
    {
        quint64 id = 0;
        // The writes (their indexes in the job) the store did not take.
        QSet<int> refused;
    };

    // What puts the store's committed transactions on the disk (true: done).
    using Sync = std::function<bool()>;
    // Syncs under way at once at most.
    static constexpr int kSyncsAtOnce = 2;

    // `sync`: RiloRoomStore::syncNow unless given (tests hold or fail the syncs).
    explicit RiloRoomWriter(QObject *parent = nullptr, Sync sync = Sync());
    // Writes the jobs already given, then ends the thread.
    ~RiloRoomWriter() override;

    void submit(Job job);
    // Waits until every job given is durable (their results wait in takeResults()).
    void waitIdle();
    QList<Result> takeResults();
    // The store has failed for good: every job from now on is refused.
    bool storeFailed();

signals:
    // A job was written (emitted on the writer's thread).
    void written();

private:
    // A job written, on its way to being durable.
    struct Done
    {
        Result result;
        QStringList rooms; // the rooms of its writes, by index
        bool toSync = false; // committed without waiting for the disk
    };
    void run();
    // Writes the jobs as they come until the writer stops.
    void serve(RiloRoomStore &store);
    // Writes the jobs in one transaction; *syncLater: committed without waiting for the disk.
    QList<Done> write(RiloRoomStore &store, const QList<Job> &jobs, bool *syncLater);
    // A sync started: the jobs written before it, in order.
    struct Syncing
    {
        quint64 serial = 0;
        QList<Done> jobs;
        bool done = false;
    };
    // Puts the jobs committed without the disk there (a thread of several), and answers the
    // jobs in order.
    void syncJobs();
    // Answers the jobs of the syncs done, in order, up to the first still under way.
    void answerSynced();
    // After a failure on PostgreSQL: a connection the store ended is closed, to be made anew at
    // its next use; one made anew meanwhile (the driver may reconnect by itself) holds none of
    // the statements prepared before, and they go.
    void dropIfGone(RiloRoomStore &store);

    Sync m_sync;
    QThread *m_thread = nullptr;
    QList<QThread *> m_syncThreads;
    QMutex m_mutex;
    QWaitCondition m_wake;
    QWaitCondition m_syncWake;
    QWaitCondition m_idle;
    QList<Job> m_jobs;
    // Jobs written, in order, waiting for a sync thread (also those that need no sync: they
    // are answered after the ones before them).
    QList<Done> m_written;
    // The syncs started and not answered yet, in the order started.
    QList<Syncing> m_syncing;
    quint64 m_syncSerial = 0;
    // A sync failed: the store is written no more and every job is refused from then on.
    bool m_storeFailed = false;
    QList<Result> m_results;
    bool m_busy = false;
    bool m_stopping = false;
    bool m_stoppingSyncs = false;
    // Rooms refused in a job and not reopened since (see Job::reopen).
    QSet<QString> m_refused;
    // The writer thread's store session (PostgreSQL; 0: none known).
    qint64 m_session = 0;
};
