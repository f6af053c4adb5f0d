#pragma once
// rilo-server's WebSocket front: accepts clients (wss with the configured certificate, plain ws
// only on loopback), checks each one's hello, and reads one JSON request per text frame (see
// KivoAppDCWire for the messages). It refuses, with a clear error reply and without running the
// request: malformed JSON, requests before the hello, requests over the connection's rate
// budget (malformed and binary messages spend it too; the connection is closed when it keeps
// flooding), and requests that need a session
// on a connection without one. A message larger than the frame limit closes the connection
// (close code 1009). The identity of a request is only ever the session bound to its
// connection. Requests that pass go to the dispatcher, which answers through reply().
//
// A client that stops reading is dropped once more than the send-queue limit waits to be sent
// to it when a further message comes (logged; nothing more is queued for it), so it holds at
// most the limit and one message and the others go on being served. An address with the most
// connections allowed open gets for a further one a refusal (error "too many connections", close code 1008) and nothing else.
// Keep-alive: every connection is pinged every kPingIntervalMs; one that answered neither a
// ping nor with any message for kMissedPings pings in a row (a client that hangs, a computer
// that went away without closing its connection) is taken for gone: it is closed and its
// close is told as any other.

#include "server/riloserverconfig.h"

#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <functional>

class QTimer;
class QWebSocket;
class QWebSocketServer;
class RiloServerConnection;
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
    int connectionCount() const { return m_connections.size(); }

    // Serves the requests that passed the checks; without one every such request is answered
    // "not signed in" (no session) or "not available".
    using Dispatcher = std::function<void(RiloServerConnection *connection, qint64 id, const QString &call,
                                          const QJsonArray &args)>;
    void setDispatcher(Dispatcher dispatcher) { m_dispatcher = std::move(dispatcher); }
    Dispatcher dispatcher() const { return m_dispatcher; }
    // Calls a connection may make without a session (the sign-in calls).
    void setOpenCalls(const QStringList &calls) { m_openCalls = calls; }
    // A hello may name the session token of an earlier connection: true when it binds that
    // session to the new connection.
    using Resumer = std::function<bool(RiloServerConnection *connection, const QByteArray &token)>;
    void setResumer(Resumer resumer) { m_resumer = std::move(resumer); }

    // Answers a request of a connection still open (nothing when it has gone).
    void reply(RiloServerConnection *connection, qint64 id, const KivoAppDCAnswer &answer);
    void sendPush(RiloServerConnection *connection, const QString &kind, const QJsonObject &fields);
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
    // A connection refused this many requests in a row is closed.
    static constexpr int kFloodCloseAfter = 1000;
    // Keep-alive (the interval is scaled, see kivoScaledMs, but never below the least).
    static constexpr int kPingIntervalMs = 5000;
    static constexpr int kLeastPingIntervalMs = 1000;
    static constexpr int kMissedPings = 3;
    // Keep-alive rounds so far (each pings every connection).
    int keepAliveRounds() const { return m_keepAliveRounds; }

signals:
    void connectionClosed(RiloServerConnection *connection);

private:
    void onNewConnection();
    void onBinaryMessage(QWebSocket *socket);
    void onDisconnected(QWebSocket *socket);
    void handleHello(RiloServerConnection *c, const QJsonObject &message);
    void handleRequest(RiloServerConnection *c, const QJsonObject &message);
    void send(RiloServerConnection *c, const QByteArray &frame);
    // Takes one message from the connection's budget; false (refused, and closed when it
    // keeps flooding) when it is spent.
    bool admit(RiloServerConnection *c, const QJsonValue &id);
    // False (refused, said and closed) when the connection's address has the most open.
    bool allowFromAddress(QWebSocket *socket);
    // Pings every connection; closes those that stayed silent too long.
    void keepAlive();
    void deleteDropped();

    RiloServerConfig m_config;
    QWebSocketServer *m_server = nullptr;
    QHash<QWebSocket *, RiloServerConnection *> m_connections;
    QSet<RiloServerConnection *> m_live;
    // Closed connections waiting to be deleted.
    QList<RiloServerConnection *> m_dropped;
    // Open connections per peer address, and connections refused since the last one let in.
    QHash<QString, int> m_perAddress;
    QHash<QString, int> m_refusedFrom;
    Dispatcher m_dispatcher;
    QStringList m_openCalls;
    Resumer m_resumer;
    QTimer *m_keepAlive = nullptr;
    // Pings each connection has left unanswered in a row.
    QHash<RiloServerConnection *, int> m_unanswered;
    int m_keepAliveRounds = 0;
    // The last push made, kept for the next connection it goes to.
    QString m_lastPushKind;
    QJsonObject m_lastPushFields;
    QByteArray m_lastPush;
};
