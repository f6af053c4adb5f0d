#pragma once
// Which server of a cluster serves a running meeting. Servers that share one PostgreSQL store
// serve each running meeting from one of them, its owner: a server owns a meeting while its
// store session holds the meeting's advisory lock (pg_try_advisory_lock, on a key derived from
// the meeting id), which PostgreSQL lets go when that session ends however the server ended
// (killed, or its connection to the store lost). The owner writes its advertised address into
// the table running_owners (RiloRoomStore), where another server finds where to send the
// meeting's members. On a store of one server (SQLite) every meeting is this server's and no
// statement is run.
//
// The claims are the store session's: when the session changes (the connection to the store
// was lost and made again, so PostgreSQL has let the locks go and another server may hold them),
// or the store cannot be reached, every claim is lost (lost(), logged): the room service stops
// serving those rooms at once. A store connection found dead is closed, and made anew at the
// next try (kFirstRetryMs, doubling up to kMostRetryMs; the outage and its end logged once):
// from then on meetings are claimed and taken up in the new session, without a restart. holds() is the fence the store's writes of a room pass first:
// true only while this very session still holds the room's lock (the session is asked once per
// pass of the event loop, however many rooms a job writes). The check runs every
// kCheckMs (scaled), and tells the room service to look for meetings that have no owner (a
// dead server's: takeUpDue(); unowned() tells which of them are worth a claim, so that a server
// keeping many rooms does not ask for every room's lock every second).

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrl>

class RiloRoomStore;

class RiloRoomOwners : public QObject
{
    Q_OBJECT
public:
    static constexpr int kCheckMs = 1000;
    // A store that cannot be reached is tried again after kFirstRetryMs, then at doubled waits
    // up to kMostRetryMs (scaled); meanwhile nothing is claimed and nothing taken up.
    static constexpr int kFirstRetryMs = 500;
    static constexpr int kMostRetryMs = 5000;

    enum class Claim
    {
        Owned,     // this server owns it (now, or since before)
        Elsewhere, // another server owns it: *owner says where its members go
        Failed,    // the store could not tell (or the owner is not known yet): try again
    };

    // `self`: this server's advertised address; `store` not owned, outlives this object.
    RiloRoomOwners(RiloRoomStore *store, const QUrl &self, QObject *parent = nullptr);

    // After the store is open: whether it is shared (PostgreSQL), and from then on checks the
    // claims. Nothing is claimed on a store of one server.
    void start();
    bool shared() const { return m_shared; }
    QUrl self() const { return m_self; }

    Claim claim(const QString &meeting, QUrl *owner = nullptr);
    // Lets the meeting go (its room ended, emptied or was given up).
    void release(const QString &meeting);
    bool owns(const QString &meeting) const { return !m_shared || m_owned.contains(meeting); }
    // Whether a write of the meeting's room may go to the store now (see above).
    bool holds(const QString &meeting);
    // Those of the meetings that no store session holds now (one look at PostgreSQL's lock
    // table, however many are asked about), leaving out those served here: the ones worth a
    // claim() when a dead server's meetings are looked for. A meeting may be taken meanwhile
    // (claim() says so); none when the store cannot tell.
    QStringList unowned(const QStringList &meetings);

signals:
    // The claims of these meetings are gone: their rooms are served here no more.
    void lost(const QStringList &meetings);
    // Time to take up the meetings whose owner is gone.
    void takeUpDue();

private:
    void check();
    // The store session's id; 0 when the store cannot be reached.
    qint64 sessionId() const;
    // Every claim is gone (logged with why).
    void loseAll(const char *why);

    RiloRoomStore *m_store;
    QUrl m_self;
    bool m_shared = false;
    QSet<QString> m_owned;
    qint64 m_session = 0; // the store session the claims were taken in
    bool m_away = false;  // the store could not be reached at the last try
    // The session was asked for in this pass of the event loop (holds() asks once a pass: the
    // rooms a job writes are fenced together).
    bool m_sessionAsked = false;
    int m_retryMs = 0;
    QElapsedTimer m_sinceTry;
    QTimer m_check;
};
