#pragma once
// The backend core served per connection: every connection gets a context of its own
// (KivoAppDCContext: its signed-in member, its session, its per-client state); its requests run
// the data-collection library's own handlers in that context, on the library's thread, and
// their answers and notices come back through the context's outlet to that connection only.
// Identity comes from the session bound to the connection, rights are checked by the handlers.
// A sign-in is answered before anything the connection sent after it: its further requests
// wait (RiloServer::holdRequests) and are then read in the session the sign-in made. Passwords
// are checked and hashed on the library's pool, never on the server's loop nor the library's
// thread: sign-ins, sign-ups, password resets, changes and checks, and the bindings that set a
// password. Each of them holds the connection's further requests as a sign-in does. At most
// password_slots of those that hash a password are with the library at once on the whole
// server (a sign-in by a verification code or a stored session hashes none and takes no slot);
// the others wait, and a free slot goes to the addresses in turn (each address's calls in the
// order they came), so that one address with many connections delays another's by one turn at
// most. One that
// waited longer than password_wait_seconds is refused as busy; a connection that closes
// meanwhile has its request dropped.
//
// The library counts what strangers try (KivoAppDCAttempts, configured from the server's
// config) with each connection's address; its refusals (too frequent, a locked number) are told
// in the log once per RiloServer::kNoteIntervalMs and kind, with their count, and answered only
// kRefusalHoldMs later, so that a guesser waiting for its answers cannot make the server refuse
// as fast as it can; a refused password call gives its slot up at once (its connection's
// further requests still wait for the answer), so held refusals hold no other sign-in up. A
// password try the back-off holds back already (KivoAppDCPasswordTries::heldBack, read from the
// counts before the call waits for a slot) is refused so without waiting for a slot or taking
// one. The store gets the demo
// company only when the config asks for it (demo_data).
// A SQLite store that failed for good (KivoLocalBackend::failStore: a sync or a commit its disk
// refused, whichever writer of the file met it) is told once, as an error asking for a restart;
// from then on every request whose writes the store refused is answered with the store's error
// (-10096), and reads are answered as before.
//
// Pushes: {"push":"session","token":...} when the connection's session changes (sign-in,
// sign-out); {"push":"notice","kind":...,...} for a notice of the library (seq 0);
// {"push":"meeting_changed","meeting":...} to the other connections of the members a meeting
// concerns (host and attendees, before and after) when it was created, changed, deleted or
// ended, and to all the connections of those members (the one that entered too) when an
// entry started it (its status became in progress, "change":"started");
// {"push":"notice","kind":"AppError","error":20,...} and an empty session to the other
// connections of an account that signed in again elsewhere (its earlier sessions end).
// With a relay (setRelay: servers sharing one PostgreSQL store) both reach the connections of
// the other servers too: a meeting's change is published with the members it concerns, and a
// sign-in with its member; a server that hears of one ends those of its connections of that
// member whose session the store no longer holds.

#include "platform/kivoappdc/kivoappdcanswer.h"
#include "platform/localbackend/kivostoreserver.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QSet>

class QTimer;
class QWebSocket;
#include <memory>

class KivoAppDCContext;
class RiloServer;
class RiloPushRelay;
class RiloServerConnection;

class RiloBackendService : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRefusalHoldMs = 250;
    explicit RiloBackendService(RiloServer *server, QObject *parent = nullptr);
    ~RiloBackendService() override;

    // Opens the store in the folder (created owner-only) and starts the library; with a
    // database set, the store is that PostgreSQL database (the folder keeps the library's files).
    bool open(const QString &storeFolder, QString *error);
    bool open(const QString &storeFolder, const KivoStoreServer &database, QString *error);
    void close();
    // Changes are told to the other servers through the relay, and theirs heard (not owned;
    // null: this server alone).
    void setRelay(RiloPushRelay *relay);

    // Serves one call of the data-collection library (the server's RiloRequestRouter routes
    // here the calls no other service takes).
    void dispatch(RiloServerConnection *c, qint64 id, const QString &call, const QJsonArray &args);

    // Sessions ended outside the servers (`rilo-server admin` resetting a password or removing a
    // member deletes them from the store): markSessionsEnded() changes a mark in the store's
    // settings, which every server serving the store (SQLite or PostgreSQL) reads every
    // kSessionsCheckMs; when it changed, each signed-in connection whose session is no longer
    // in the store is told (its session ends, an error notice 1 "session invalid") and closed.
    static bool markSessionsEnded();
    static constexpr int kSessionsCheckMs = 500;

private:
    struct Pending
    {
        QString call;
        QString meeting;        // meeting calls: the meeting's id or number
        QSet<quint32> concerned; // members the meeting concerned before the call
        int status = -1;         // entering a meeting: its status before the call
    };

    // Hands a request to the library.
    void run(RiloServerConnection *c, qint64 id, const QString &call, const QJsonArray &args);
    // Gives free password slots to the calls that wait, an address at a time.
    void runWaiting();
    // Refuses the calls that waited too long for a slot.
    void refuseOverdue();
    bool resume(RiloServerConnection *c, const QByteArray &token);
    void prepareContext(RiloServerConnection *c);
    // `held`: a refusal already held back for kRefusalHoldMs.
    void deliver(const std::weak_ptr<KivoAppDCContext> &context, KivoAppDCReply kind, KivoSeq seq,
                 const KivoAppDCAnswer &answer, bool held = false);
    void syncSession(RiloServerConnection *c);
    void endSessionsElsewhere(RiloServerConnection *c);
    // Signs the connection out and tells it that its account signed in on another computer.
    void endSession(RiloServerConnection *other, quint32 member);
    // Signs the connection out: its session ends, and it is told with the library's error notice.
    void signOut(RiloServerConnection *c, int error, const char *why);
    void pushMeetingChanged(RiloServerConnection *from, const Pending &pending, const KivoAppDCAnswer &answer);
    // Sends the push to the connections of those members but `from`; how many were told.
    int tellMeetingChanged(RiloServerConnection *from, const QSet<quint32> &members, const QJsonObject &fields);
    // What another server published.
    void heardMeetingChanged(const QJsonObject &notice);
    void heardSignIn(const QJsonObject &notice);
    // The mark of sessions ended outside: when it changed, ends the connections whose sessions went.
    void checkEndedSessions();
    void onConnectionClosed(RiloServerConnection *c);
    // The connection's password call `seq` is done with the library: its slot goes to the next.
    void freeSlot(RiloServerConnection *c, KivoSeq seq);
    // The connection's sign-in `seq` was answered: its requests that waited are read.
    void signInAnswered(RiloServerConnection *c, KivoSeq seq);

    RiloServer *m_server;
    RiloPushRelay *m_relay = nullptr;
    bool m_open = false;

    QHash<RiloServerConnection *, QHash<KivoSeq, Pending>> m_pending;
    // The open connection of each context (with a socket or without one).
    QHash<const KivoAppDCContext *, RiloServerConnection *> m_connectionOf;
    // The sign-in (or other password call) each connection waits for (its further requests
    // wait with it): with the library (running), or waiting for a slot.
    struct SignIn
    {
        KivoSeq seq = 0;
        QString call;
        bool running = false;
    };
    QHash<RiloServerConnection *, SignIn> m_signIns;
    int m_running = 0;
    // Password calls waiting for a slot, by address, and the addresses in the order of their turns.
    struct Waiting
    {
        RiloServerConnection *connection = nullptr;
        qint64 id = 0;
        QString call;
        QJsonArray args;
        qint64 sinceMs = 0;
    };
    QHash<QString, QList<Waiting>> m_waiting;
    QStringList m_turns;
    QTimer *m_overdue = nullptr;
    QTimer *m_sessionsCheck = nullptr;
    QString m_sessionsEndedMark;
    QElapsedTimer m_clock;
    // Refusals of the library's attempt counts, by their code: how many since they were last
    // told, and when that was.
    struct Note
    {
        qint64 toldMs = -1;
        int untold = 0;
    };
    QHash<int, Note> m_refusals;
};
