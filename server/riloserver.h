#pragma once
// rilo-server's WebSocket front: accepts clients (wss with the configured certificate, plain ws
// only on loopback), checks each one's hello, and reads one JSON request per text frame (see
// KivoAppDCWire for the messages). It refuses, with a clear error reply and without running the
// request: malformed JSON, requests before the hello, requests over the connection's rate
// budget (malformed and binary messages spend it too), and requests that need a session
// on a connection without one. A connection whose refusals pile up (more than
// refusals_before_close unpaid: see RiloServerConnection::unpaidRefusals) is closed; refusals
// are told in the log once per kNoteIntervalMs and connection, with their count. A message
// larger than the frame limit closes the connection
// (close code 1009). The identity of a request is only ever the session bound to its
// connection. Requests that pass go to the dispatcher, which answers through reply().
//
// Descriptors: the server takes at most connectionCap() connections at once, those still in
// their TCP, TLS or WebSocket handshake included (max_connections, never more than the
// descriptor limit leaves room for); one address may have at most handshakes_per_address of
// them in a handshake at once, and a handshake that takes longer than handshake_timeout_seconds
// is cut. The caps per address count an IPv6 address by its /64 network. A connection past a
// cap is cut as it comes, before any handshake, and the log tells it (once per kNoteIntervalMs,
// with the count).
// Strangers' connections (in their handshake, or open without a session and not a guest, see
// setGuestCalls) are held to strangerCap() together (stranger_connections, half the cap unless
// set), so that members always find room: a new connection past it, or past the whole cap while
// strangers hold some, makes room by closing the oldest stranger's connection of the address
// that holds the most of them (told as cuts are). A connection that has neither signed in nor
// joined as a guest within sign_in_seconds is closed.
//
// A client that stops reading is dropped once more than the send-queue limit waits to be sent
// to it when a further message comes (logged; nothing more is queued for it), so it holds at
// most the limit and one message and the others go on being served. An address with the most
// connections allowed open gets for a further one a refusal (error "too many connections", close code 1008) and nothing else.
// Keep-alive: every connection is pinged every kPingIntervalMs; one that answered neither a
// ping nor with any message for kMissedPings pings in a row (a client that hangs, a computer
// that went away without closing its connection) is taken for gone: it is closed and its
// close is told as any other.
// Output may be held back (holdOutput: the answers and events of changes not yet in the store),
// and what is held may be taken back before it goes (retractOutput: those of changes the store
// did not take); a connection's requests may be held back (holdRequests: those after its
// sign-in). Both keep their order and are let go together.

#include "server/riloserverconfig.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <QVector>
#include <QWebSocketProtocol>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QTcpSocket;
class QTimer;
class QWebSocket;
class QWebSocketServer;
class RiloServerConnection;
class RiloServerListener;
class RiloSocketWriters;
struct KivoAppDCAnswer;

class RiloServer : public QObject
{
    Q_OBJECT
public:
    explicit RiloServer(const RiloServerConfig &config, QObject *parent = nullptr);
    ~RiloServer() override;

    // Listens; false with *error (address in use, certificate unreadable ...).
    bool start(QString *error);
    // Closes every connection (going away) and stops listening.
    void stop();
    QUrl url() const;
    quint16 port() const;
    const RiloServerConfig &config() const { return m_config; }
    int connectionCount() const { return m_connections.size(); }
    // Connections still in their handshake.
    int handshakeCount() const { return m_handshakes.size(); }
    // The most connections taken at once (known once started).
    int connectionCap() const { return m_cap; }
    // The most strangers' connections kept at once (known once started), and how many there are.
    int strangerCap() const { return m_strangerCap; }
    int strangerCount() const;
    // The cap a server of that config takes under the process's descriptor limit now.
    static int connectionCapFor(const RiloServerConfig &config);

    // Serves the requests that passed the checks (rilo-server's is its RiloRequestRouter);
    // without one every such request is answered "not signed in" (no session) or "not available".
    using Dispatcher = std::function<void(RiloServerConnection *connection, qint64 id, const QString &call,
                                          const QJsonArray &args)>;
    void setDispatcher(Dispatcher dispatcher) { m_dispatcher = std::move(dispatcher); }
    // Calls a connection may make without a session (the sign-in calls).
    void setOpenCalls(const QStringList &calls) { m_openCalls = calls; }
    // Calls by which a connection without a session joins a meeting as a guest: one answered
    // without error makes it a guest (RiloServerConnection::guest).
    void setGuestCalls(const QStringList &calls) { m_guestCalls = calls; }
    // A hello may name the session token of an earlier connection: true when it binds that
    // session to the new connection.
    using Resumer = std::function<bool(RiloServerConnection *connection, const QByteArray &token)>;
    void setResumer(Resumer resumer) { m_resumer = std::move(resumer); }

    // Answers a request of a connection still open (nothing when it has gone).
    void reply(RiloServerConnection *connection, qint64 id, const KivoAppDCAnswer &answer);
    // The same with the answer's record given as JSON (written as it is).
    void reply(RiloServerConnection *connection, qint64 id, const KivoAppDCAnswer &answer, const QJsonObject &record);
    void sendPush(RiloServerConnection *connection, const QString &kind, const QJsonObject &fields);
    // The same push to each of the open connections given (its text made once; held, it waits
    // as one for all of them).
    void sendPush(const std::vector<RiloServerConnection *> &connections, const QString &kind, const QJsonObject &fields);
    // Output held back: while held, what is sent to the connections (answers, pushes, and the
    // closes that follow them) waits, in order, until releaseOutput() sends it; a connection
    // that closes meanwhile gets none of it. The room service holds what tells of changes that
    // are not in the store yet.
    void holdOutput() { m_holding = true; }
    void releaseOutput();
    bool outputHeld() const { return m_holding; }
    // A mark of what is held now: releaseOutputThrough() sends, in order, what was held up to
    // that mark, and what was held after it stays held.
    quint64 sealOutput() const { return m_heldSerial; }
    void releaseOutputThrough(quint64 seal);
    // What is held from here on carries the tag (0: none), so that it can be taken back before
    // it is sent: retractOutput() drops the held frames of the tags (closes stay).
    void setOutputTag(quint64 tag) { m_outputTag = tag; }
    void retractOutput(const QSet<quint64> &tags);
    // Closes the connection once what was sent to it before has gone (see holdOutput).
    void endConnection(RiloServerConnection *connection, const QString &reason)
    {
        close(connection, QWebSocketProtocol::CloseCodeNormal, reason);
    }
    // Whether the connection is open (not closed nor dropped).
    bool isOpen(RiloServerConnection *connection) const { return m_live.contains(connection); }
    // Requests held back: while held, the connection's further messages wait, in order, until
    // releaseRequests() reads them (their budget is spent as they come; past kMostWaiting
    // messages, or the frame limit in text, they are refused, the refusal sent in their place).
    // A sign-in holds them, so that nothing the connection sent after it overtakes it.
    void holdRequests(RiloServerConnection *connection);
    void releaseRequests(RiloServerConnection *connection);
    QList<RiloServerConnection *> connections() const;
    RiloServerConnection *connectionOf(QWebSocket *socket) const { return m_connections.value(socket); }

    // Reads one text frame of a connection: the hello, or one request checked and dispatched.
    // The sockets' frames come here; so do those of a connection without a socket.
    void readMessage(RiloServerConnection *connection, const QString &message);
    // A connection without a socket (its outlet takes what is sent) is served from here on;
    // the server owns it.
    void addConnection(RiloServerConnection *connection);
    // A connection has closed: it is told (connectionClosed), nothing more is sent to it, and
    // it is deleted once the event loop is back (callers up the stack may still hold it).
    void dropConnection(RiloServerConnection *connection);

    // Without a hello within this time a connection is closed.
    static constexpr int kHelloTimeoutMs = 10000;
    // Refusals (of requests, of connections past a cap) are told at most once so often.
    static constexpr int kNoteIntervalMs = 10000;
    // Whether a note that comes again and again is to be told now (`now` on any steady clock
    // in ms), at most once per kNoteIntervalMs; `untold` counts the times it came since it was
    // last told (the caller zeroes it once told).
    static bool noteDue(qint64 now, qint64 *toldMs, int *untold);
    // After the system refused to accept a connection (no descriptor left), accepting resumes
    // after this pause.
    static constexpr int kAcceptPauseMs = 1000;
    // Messages of one connection that may wait while its requests are held.
    static constexpr int kMostWaiting = 64;
    // Keep-alive (the interval is scaled, see kivoScaledMs, but never below the least).
    static constexpr int kPingIntervalMs = 5000;
    static constexpr int kLeastPingIntervalMs = 1000;
    static constexpr int kMissedPings = 3;
    // Keep-alive rounds so far (each pings every connection).
    int keepAliveRounds() const { return m_keepAliveRounds; }

signals:
    void connectionClosed(RiloServerConnection *connection);
    // A request of a connection still open was answered through reply(), with that error.
    void replied(RiloServerConnection *connection, qint64 id, int error);

private:
    // A TCP connection came: counted while in its handshake, or cut when past a cap.
    void onAccepted(QTcpSocket *socket);
    // A connection's handshake is over (upgraded, failed or cut): it is counted no more.
    void endHandshake(QTcpSocket *socket);
    void onNewConnection();
    void onBinaryMessage(QWebSocket *socket);
    void onDisconnected(QWebSocket *socket);
    void handleHello(RiloServerConnection *c, const QJsonObject &message);
    // `arriving`: read as it came (false: it waited while requests were held, see holdRequests).
    void readMessage(RiloServerConnection *c, const QString &message, bool arriving);
    void handleRequest(RiloServerConnection *c, const QJsonObject &message, bool arriving);
    // `wire`: the frame made for the wire once for all it goes to (empty: made when sent).
    void send(RiloServerConnection *c, const QByteArray &frame, const QByteArray &wire = QByteArray());
    void sendNow(RiloServerConnection *c, const QByteArray &frame, const QByteArray &wire);
    // The connection has frames queued (RiloServerConnection::send): they are written once this
    // pass of the event loop is over, with whatever else the pass sent it (writeQueued).
    void queued(RiloServerConnection *c);
    void writeQueued();
    // Makes the push's text (m_lastPush), unless it is the last one made.
    void makePush(const QString &kind, const QJsonObject &fields);
    // Closes the connection once what was sent to it before has gone (see holdOutput).
    void close(RiloServerConnection *c, QWebSocketProtocol::CloseCode code, const QString &reason);
    // Takes one message from the connection's budget; false (refused, and closed when it
    // keeps flooding) when it is spent.
    bool admit(RiloServerConnection *c, const QJsonValue &id);
    // False (refused, said and closed) when the connection's address has the most open.
    bool allowFromAddress(QWebSocket *socket);
    // Closes the oldest stranger's connection (or handshake) of the address that holds the
    // most of them; false when there is none.
    bool evictStranger();
    // Pings every connection; closes those that stayed silent too long.
    void keepAlive();
    void deleteDropped();

    RiloServerConfig m_config;
    RiloServerListener *m_listener = nullptr;
    QWebSocketServer *m_server = nullptr;
    QElapsedTimer m_clock;
    int m_cap = 0;
    int m_strangerCap = 0;
    // Connections in their handshake: their address and what the caps count them by, whether the
    // WebSocket server has them (it then deletes them; before, this server does), when they came
    // (m_clock), and their count per address.
    struct Handshake
    {
        QString address;
        QString network;
        bool handedOver = false;
        qint64 sinceMs = 0;
    };
    QHash<QTcpSocket *, Handshake> m_handshakes;
    QHash<QString, int> m_handshakesFrom;
    // Connections cut at accept since the last time that was told, and when it was.
    int m_cutUntold = 0;
    qint64 m_cutToldMs = -1;
    // Strangers' connections closed to make room since the last time that was told, and when.
    int m_evictedUntold = 0;
    qint64 m_evictedToldMs = -1;
    QHash<QWebSocket *, RiloServerConnection *> m_connections;
    QSet<RiloServerConnection *> m_live;
    // Closed connections waiting to be deleted.
    QList<RiloServerConnection *> m_dropped;
    // Open connections per peer address, and connections refused since the last one let in.
    QHash<QString, int> m_perAddress;
    QHash<QString, int> m_refusedFrom;
    Dispatcher m_dispatcher;
    QStringList m_openCalls;
    QStringList m_guestCalls;
    Resumer m_resumer;
    QTimer *m_keepAlive = nullptr;
    // Pings each connection has left unanswered in a row.
    QHash<RiloServerConnection *, int> m_unanswered;
    int m_keepAliveRounds = 0;
    // The last push made, kept for the next connection it goes to.
    QString m_lastPushKind;
    QJsonObject m_lastPushFields;
    QByteArray m_lastPush;
    QByteArray m_lastPushWire;
    // Output held back (holdOutput): frames, and closes (a reason without a frame). A frame
    // goes to its connection, or to each of `connections` (one of them null once it closed).
    struct Held
    {
        RiloServerConnection *connection = nullptr;
        std::vector<RiloServerConnection *> connections;
        QByteArray frame;
        QByteArray wire;
        bool close = false;
        QWebSocketProtocol::CloseCode code = QWebSocketProtocol::CloseCodeNormal;
        QString reason;
        quint64 tag = 0;
        quint64 serial = 0; // in the order held
    };
    // Sends one held frame or close to its connection, when it is still open.
    void sendHeld(const Held &held);
    // Closes a connection that neither signed in nor joined in time.
    void closeWithoutSignIn(RiloServerConnection *c);
    bool m_holding = false;
    quint64 m_outputTag = 0;
    quint64 m_heldSerial = 0;
    // Taken from the front as it goes: nothing held is copied on the way.
    std::deque<Held> m_held;
    // Connections with frames queued, written together at the end of the pass.
    std::vector<RiloServerConnection *> m_queuedTo;
    // Helpers of a pass's writes to many connections, made when first needed, and the
    // connections of the pass written straight to the network with their descriptors.
    int m_writeHelpers = 0;
    std::unique_ptr<RiloSocketWriters> m_writers;
    std::vector<std::pair<RiloServerConnection *, int>> m_direct;
};
