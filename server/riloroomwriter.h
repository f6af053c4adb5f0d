#pragma once
// The writer of rilo-server's running rooms: a thread with a connection to the store of its own,
// so that the event loop that reads and sends never waits for the store. It is given jobs, each
// the writes of the rooms changed since the last (RiloRoomStore::Statements of a room: a change's
// rows, the room whole, the room taken out), and writes each job in one transaction, each write
// under a savepoint of its own: a write the store refuses is rolled back alone (logged with the
// store's reason). When the commit fails (logged), every write of the job is tried once more in a
// transaction of its own. A job is done once its transaction is durable (SQLite: on the disk;
// PostgreSQL: committed); jobs are written one after another, in the order given, and each is
// answered with the writes the store did not take. When a job fails because PostgreSQL ended
// the writer's connection (a restart, an administrator, the network), the connection is made
// anew (logged) before the job's writes are tried once more, and again by each later job while
// the store cannot be reached. written() is emitted from the writer's thread after each job;
// takeResults() hands the answers over on the thread that gave the jobs.

#include "server/riloroomstore.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QThread>
#include <QVector>
#include <QWaitCondition>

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
    };
    struct Result
    {
        quint64 id = 0;
        // The writes (their indexes in the job) the store did not take.
        QSet<int> refused;
    };

    explicit RiloRoomWriter(QObject *parent = nullptr);
    // Writes the jobs already given, then ends the thread.
    ~RiloRoomWriter() override;

    void submit(Job job);
    // Waits until every job given is written (their results wait in takeResults()).
    void waitIdle();
    QList<Result> takeResults();

signals:
    // A job was written (emitted on the writer's thread).
    void written();

private:
    void run();
    // Writes the jobs as they come until the writer stops.
    void serve(RiloRoomStore &store);
    Result write(RiloRoomStore &store, const Job &job);
    // After a failure on PostgreSQL: a connection the store ended is closed, to be made anew at
    // its next use; one made anew meanwhile (the driver may reconnect by itself) holds none of
    // the statements prepared before, and they go.
    void dropIfGone(RiloRoomStore &store);

    QThread *m_thread = nullptr;
    QMutex m_mutex;
    QWaitCondition m_wake;
    QWaitCondition m_idle;
    QList<Job> m_jobs;
    QList<Result> m_results;
    bool m_busy = false;
    bool m_stopping = false;
    // The writer thread's store session (PostgreSQL; 0: none known).
    qint64 m_session = 0;
};
