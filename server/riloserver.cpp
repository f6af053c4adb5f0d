#include "server/riloserver.h"

#include "platform/kivoappdc/kivoappdcerrors.h"
#include "platform/kivoappdc/kivoappdcwire.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivotimescale.h"
#include "server/riloserverconnection.h"
#include "server/riloserverlistener.h"
#include "server/rilosocketwriters.h"

#include <QCoreApplication>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <utility>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>

namespace {

const char kModule[] = "RiloServer";

QString serverName()
{
    return QStringLiteral("rilo-server %1").arg(QCoreApplication::applicationVersion());
}

// Descriptors kept for everything but connections (the store, the log, Janus, conversions).
int descriptorReserve(qint64 limit)
{
    return int(qBound<qint64>(64, limit / 4, 1024));
}

} // namespace

bool RiloServer::noteDue(qint64 now, qint64 *toldMs, int *untold)
{
    ++*untold;
    if (*toldMs >= 0 && now - *toldMs < kNoteIntervalMs)
        return false;
    *toldMs = now;
    return true;
}

RiloServer::RiloServer(const RiloServerConfig &config, QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_writeHelpers(config.writeHelpers >= 0 ? config.writeHelpers
                                              : RiloSocketWriters::helpersFor(RiloSocketWriters::coresOfProcess()))
{
    m_clock.start();
}

int RiloServer::connectionCapFor(const RiloServerConfig &config)
{
    rlimit limit{};
    qint64 descriptors = 1024;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0)
        descriptors = limit.rlim_cur == RLIM_INFINITY ? qint64(1) << 20 : qint64(limit.rlim_cur);
    const int room = int(qBound<qint64>(16, descriptors - descriptorReserve(descriptors), 1000000));
    return config.maxConnections > 0 ? std::min(config.maxConnections, room) : room;
}

RiloServer::~RiloServer()
{
    stop();
    deleteDropped();
}

bool RiloServer::start(QString *error)
{
    const QString problem = m_config.check();
    if (!problem.isEmpty()) {
        *error = problem;
        return false;
    }
    const bool secure = m_config.secure();
    // The listener takes the connections (and makes the TLS ones' handshake); the WebSocket
    // server makes their WebSocket handshake.
    m_listener = new RiloServerListener(this);
    m_server = new QWebSocketServer(QStringLiteral("rilo-server"), QWebSocketServer::NonSecureMode, this);
    m_server->setHandshakeTimeout(m_config.handshakeTimeoutMs);
    if (secure) {
        QFile certFile(m_config.cert);
        QFile keyFile(m_config.key);
        if (!certFile.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("certificate %1 cannot be read").arg(m_config.cert);
            return false;
        }
        if (!keyFile.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("key %1 cannot be read").arg(m_config.key);
            return false;
        }
        const QList<QSslCertificate> chain = QSslCertificate::fromDevice(&certFile, QSsl::Pem);
        QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);
        if (key.isNull()) {
            keyFile.seek(0);
            key = QSslKey(&keyFile, QSsl::Ec, QSsl::Pem);
        }
        if (chain.isEmpty() || key.isNull()) {
            *error = chain.isEmpty() ? QStringLiteral("certificate %1 holds no PEM certificate").arg(m_config.cert)
                                     : QStringLiteral("key %1 holds no PEM RSA or EC key").arg(m_config.key);
            return false;
        }
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setLocalCertificateChain(chain);
        ssl.setPrivateKey(key);
        ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
        ssl.setProtocol(QSsl::TlsV1_2OrLater);
        m_listener->setSslConfiguration(ssl);
    }
    m_cap = connectionCapFor(m_config);
    m_strangerCap = m_config.strangerConnections > 0 ? std::min(m_config.strangerConnections, m_cap) : std::max(1, m_cap / 2);
    if (m_config.maxConnections > m_cap)
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] max_connections %d is more than the descriptor limit leaves room for: %d",
                      m_config.maxConnections, m_cap);
    if (!m_listener->listen(m_config.address, m_config.port)) {
        *error = QStringLiteral("cannot listen on %1: %2")
                     .arg(m_config.urlFor(m_config.port), m_listener->errorString());
        return false;
    }
    // Events are small and go out at once: no waiting to fill a packet (Nagle), which with the
    // peer's delayed acknowledgements holds a push back for tens of milliseconds. Accepted
    // sockets take the option from the listening one.
    const int noDelay = 1;
    if (::setsockopt(int(m_listener->socketDescriptor()), IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay) != 0)
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] TCP_NODELAY not set: events may wait for acknowledgements");
    connect(m_listener, &RiloServerListener::accepted, this, &RiloServer::onAccepted);
    connect(m_server, &QWebSocketServer::newConnection, this, &RiloServer::onNewConnection);
    // The system refused a connection (no descriptor left, ...): the listener stops taking any;
    // it takes them again after a pause, however many were refused meanwhile.
    connect(m_listener, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError e) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] accepting failed (error %d): accepting again in %d ms", int(e),
                      kAcceptPauseMs);
        m_listener->pauseAccepting();
        QTimer::singleShot(kAcceptPauseMs, this, [this] {
            if (m_listener && m_listener->isListening())
                m_listener->resumeAccepting();
        });
    });
    m_keepAlive = new QTimer(this);
    m_keepAlive->setInterval(kivoScaledMs(kPingIntervalMs, kLeastPingIntervalMs));
    connect(m_keepAlive, &QTimer::timeout, this, &RiloServer::keepAlive);
    m_keepAlive->start();
    KIVO_LOG(kModule, "[%s][%s] listening on %s (at most %d connections at once)", qUtf8Printable(url().toString()),
             m_cap);
    return true;
}

void RiloServer::keepAlive()
{
    ++m_keepAliveRounds;
    QList<QWebSocket *> silent;
    for (auto it = m_connections.cbegin(); it != m_connections.cend(); ++it) {
        int &unanswered = m_unanswered[it.value()];
        if (unanswered >= kMissedPings) {
            silent.append(it.key());
            continue;
        }
        ++unanswered;
        it.key()->ping();
    }
    for (QWebSocket *socket : qAsConst(silent)) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] %s answered no ping %d times: taken for gone",
                      qUtf8Printable(m_connections.value(socket)->peer()), kMissedPings);
        socket->abort();
        onDisconnected(socket);
    }
}

void RiloServer::stop()
{
    // What was sent before goes ahead of the close.
    writeQueued();
    const auto sockets = m_connections.keys();
    for (QWebSocket *s : sockets)
        s->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("server is shutting down"));
    for (QWebSocket *s : sockets)
        onDisconnected(s);
    // Connections without a socket end with the server.
    const auto rest = m_live.values();
    for (RiloServerConnection *c : rest)
        dropConnection(c);
    // Those still in their handshake are cut (the WebSocket server deletes those it has).
    const auto shaking = m_handshakes;
    for (auto it = shaking.cbegin(); it != shaking.cend(); ++it) {
        endHandshake(it.key());
        it.key()->abort();
        if (!it->handedOver)
            it.key()->deleteLater();
    }
    if (m_keepAlive)
        m_keepAlive->stop();
    if (m_listener && m_listener->isListening()) {
        m_listener->close();
        KIVO_LOG(kModule, "[%s][%s] stopped");
    }
}

QUrl RiloServer::url() const
{
    return QUrl(m_config.urlFor(port()));
}

quint16 RiloServer::port() const
{
    return m_listener ? m_listener->serverPort() : 0;
}

QList<RiloServerConnection *> RiloServer::connections() const
{
    return m_live.values();
}

void RiloServer::onAccepted(QTcpSocket *socket)
{
    const QString address = RiloServerConnection::addressText(socket->peerAddress());
    const QString network = RiloServerConnection::networkText(socket->peerAddress());
    const int open = m_live.size() + m_handshakes.size();
    bool full = open >= m_cap;
    const bool shakingTooMany = m_handshakesFrom.value(network) >= m_config.handshakesPerAddress;
    // Strangers never take the room members need: past their cap, or past the whole cap while
    // they hold some, a new connection takes the place of the oldest of the address holding most.
    if (!shakingTooMany && (full || strangerCount() >= m_strangerCap) && evictStranger())
        full = false;
    if (full || shakingTooMany) {
        // Cut before any handshake: it costs no more than the accept.
        if (noteDue(m_clock.elapsed(), &m_cutToldMs, &m_cutUntold)) {
            if (full)
                KIVO_LOG_WARN(kModule, "[WARN][%s][%s] %d connections open, the most this server takes: %s cut (%d cut since last told)",
                              open, qUtf8Printable(address), m_cutUntold);
            else
                KIVO_LOG_WARN(kModule, "[WARN][%s][%s] %s has %d connections in their handshake, the most one address may: cut (%d cut since last told)",
                              qUtf8Printable(network), m_config.handshakesPerAddress, m_cutUntold);
            m_cutUntold = 0;
        }
        socket->abort();
        socket->deleteLater();
        return;
    }
    m_handshakes.insert(socket, {address, network, false, m_clock.elapsed()});
    ++m_handshakesFrom[network];
    // A connection that goes before its handshake is over is counted no more; one that takes too
    // long is cut.
    connect(socket, &QAbstractSocket::disconnected, this, [this, socket] { endHandshake(socket); });
    connect(socket, &QObject::destroyed, this, [this, socket] { endHandshake(socket); });
    QTimer::singleShot(m_config.handshakeTimeoutMs, socket, [this, socket] {
        const auto it = m_handshakes.constFind(socket);
        if (it == m_handshakes.constEnd())
            return;
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] %s:%u did not finish its handshake in %d ms: cut",
                      qUtf8Printable(it->address), unsigned(socket->peerPort()), m_config.handshakeTimeoutMs);
        const bool ours = !it->handedOver;
        endHandshake(socket);
        socket->abort();
        if (ours)
            socket->deleteLater();
    });
    auto *tls = qobject_cast<QSslSocket *>(socket);
    if (!tls) {
        m_handshakes[socket].handedOver = true;
        m_server->handleConnection(socket);
        return;
    }
    connect(tls, &QSslSocket::encrypted, this, [this, tls] {
        if (!m_handshakes.contains(tls))
            return;
        m_handshakes[tls].handedOver = true;
        m_server->handleConnection(tls);
    });
    connect(tls, QOverload<const QList<QSslError> &>::of(&QSslSocket::sslErrors), this, [](const QList<QSslError> &errors) {
        for (const QSslError &e : errors)
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] TLS error: %s", qUtf8Printable(e.errorString()));
    });
    // A TLS handshake that fails ends the connection here (the WebSocket server does not have it yet).
    connect(tls, &QAbstractSocket::errorOccurred, this, [this, tls](QAbstractSocket::SocketError) {
        const auto it = m_handshakes.constFind(tls);
        if (it == m_handshakes.constEnd() || it->handedOver)
            return;
        endHandshake(tls);
        tls->abort();
        tls->deleteLater();
    });
}

void RiloServer::endHandshake(QTcpSocket *socket)
{
    const auto it = m_handshakes.find(socket);
    if (it == m_handshakes.end())
        return;
    if (--m_handshakesFrom[it->network] <= 0)
        m_handshakesFrom.remove(it->network);
    m_handshakes.erase(it);
}

int RiloServer::strangerCount() const
{
    int strangers = m_handshakes.size();
    for (const RiloServerConnection *c : m_live)
        strangers += c->known() ? 0 : 1;
    return strangers;
}

bool RiloServer::evictStranger()
{
    // Per address (network): its strangers' connections, and the oldest of them.
    struct Oldest
    {
        int count = 0;
        qint64 sinceMs = 0;
        QTcpSocket *handshake = nullptr;
        RiloServerConnection *connection = nullptr;
    };
    QHash<QString, Oldest> held;
    const qint64 now = m_clock.elapsed();
    const auto note = [&held](const QString &network, qint64 since, QTcpSocket *handshake, RiloServerConnection *c) {
        Oldest &o = held[network];
        if (o.count++ == 0 || since < o.sinceMs) {
            o.sinceMs = since;
            o.handshake = handshake;
            o.connection = c;
        }
    };
    for (auto it = m_handshakes.cbegin(); it != m_handshakes.cend(); ++it)
        note(it->network, it->sinceMs, it.key(), nullptr);
    for (RiloServerConnection *c : qAsConst(m_live)) {
        if (!c->known() && !c->stalled && c->socket())
            note(c->network(), now - c->ageMs(), nullptr, c);
    }
    const Oldest *most = nullptr;
    QString network;
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        if (!most || it->count > most->count || (it->count == most->count && it->sinceMs < most->sinceMs)) {
            most = &it.value();
            network = it.key();
        }
    }
    if (!most)
        return false;
    ++m_evictedUntold;
    if (noteDue(now, &m_evictedToldMs, &m_evictedUntold)) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] %d connections of strangers, the most this server keeps: the oldest of %s (%d) closed for a new one (%d since last told)",
                      strangerCount(), qUtf8Printable(network), most->count, m_evictedUntold);
        m_evictedUntold = 0;
    }
    if (QTcpSocket *socket = most->handshake) {
        const bool ours = !m_handshakes.value(socket).handedOver;
        endHandshake(socket);
        socket->abort();
        if (ours)
            socket->deleteLater();
        return true;
    }
    RiloServerConnection *c = most->connection;
    c->socket()->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("too many connections without sign-in"));
    c->socket()->abort();
    return true;
}

void RiloServer::onNewConnection()
{
    while (QWebSocket *socket = m_server->nextPendingConnection()) {
        // Its handshake is over: it counts as an open connection from here on. The WebSocket
        // goes on on the TCP stream of the handshake, which it owns now.
        QTcpSocket *stream = nullptr;
        for (auto it = m_handshakes.cbegin(); it != m_handshakes.cend(); ++it) {
            if (it.key()->peerPort() == socket->peerPort() && it.key()->peerAddress() == socket->peerAddress()) {
                stream = it.key();
                endHandshake(stream);
                break;
            }
        }
        if (!allowFromAddress(socket))
            continue;
        // Larger messages close the connection before they are kept in memory.
        socket->setMaxAllowedIncomingFrameSize(static_cast<quint64>(m_config.maxFrameBytes));
        socket->setMaxAllowedIncomingMessageSize(static_cast<quint64>(m_config.maxFrameBytes));
        auto *c = new RiloServerConnection(socket, m_config.requestsPerSecond, m_config.requestBurst, stream);
        m_connections.insert(socket, c);
        addConnection(c);
        KIVO_LOG(kModule, "[%s][%s] connection from %s", qUtf8Printable(c->peer()));
        connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString &m) {
            if (RiloServerConnection *c = m_connections.value(socket))
                readMessage(c, m);
        });
        connect(socket, &QWebSocket::binaryMessageReceived, this, [this, socket] { onBinaryMessage(socket); });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] { onDisconnected(socket); });
        // Any sign of life answers the keep-alive.
        connect(socket, &QWebSocket::pong, this, [this, socket] {
            if (RiloServerConnection *c = m_connections.value(socket))
                m_unanswered.insert(c, 0);
        });
        QTimer::singleShot(kHelloTimeoutMs, socket, [this, socket] {
            RiloServerConnection *c = m_connections.value(socket);
            if (c && !c->greeted) {
                KIVO_LOG_WARN(kModule, "[WARN][%s][%s] %s said no hello in time: closed", qUtf8Printable(c->peer()));
                socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("no hello in time"));
            }
        });
        QTimer::singleShot(m_config.signInTimeoutMs, socket, [this, socket] {
            RiloServerConnection *c = m_connections.value(socket);
            if (!c || c->known() || c->stalled)
                return;
            // A sign-in under way (its password takes a while to check on a busy server) gets
            // its answer first: the connection is closed after it unless it signed in.
            if (c->requestsHeld) {
                c->signInOverdue = true;
                return;
            }
            closeWithoutSignIn(c);
        });
    }
}

bool RiloServer::allowFromAddress(QWebSocket *socket)
{
    const QString address = RiloServerConnection::networkText(socket->peerAddress());
    const int limit = m_config.connectionsPerAddress;
    if (limit <= 0 || m_perAddress.value(address) < limit)
        return true;
    // Said once for a run of refusals, then for every thousandth.
    const int refused = ++m_refusedFrom[address];
    if (refused == 1 || refused % 1000 == 0)
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] %s has %d connections open: refused (%d in a row)",
                      qUtf8Printable(address), limit, refused);
    const QString text = QStringLiteral("too many connections from %1: at most %2 at a time").arg(address).arg(limit);
    socket->sendTextMessage(QString::fromUtf8(KivoAppDCWire::errorReply(QJsonValue(), KIVO_APPDC_ERR_BUSY, text)));
    // Held by the server until it goes, so that one still closing when the server ends goes too.
    socket->setParent(this);
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("too many connections"));
    // Nothing is waited for: once the refusal and the close have gone out the connection is
    // cut, so refused connections hold nothing here (also when the peer never answers).
    const auto cut = [socket] {
        if (socket->bytesToWrite() == 0)
            socket->abort();
    };
    connect(socket, &QWebSocket::bytesWritten, socket, cut);
    socket->flush();
    QMetaObject::invokeMethod(socket, cut, Qt::QueuedConnection);
    QTimer::singleShot(kHelloTimeoutMs, socket, [socket] { socket->abort(); });
    return false;
}

void RiloServer::addConnection(RiloServerConnection *connection)
{
    m_live.insert(connection);
    ++m_perAddress[connection->network()];
}

void RiloServer::dropConnection(RiloServerConnection *connection)
{
    if (!m_live.remove(connection))
        return;
    m_unanswered.remove(connection);
    const QString address = connection->network();
    if (--m_perAddress[address] <= 0)
        m_perAddress.remove(address);
    m_refusedFrom.remove(address);
    // Nothing more goes to it. It is deleted once the event loop is back: a connection may close
    // inside a call that still holds it (a write that finds the peer gone closes at once).
    connection->stalled = true;
    connection->waiting.clear();
    connection->waitingBytes = 0;
    if (connection->listed) {
        connection->listed = false;
        m_queuedTo.erase(std::find(m_queuedTo.begin(), m_queuedTo.end(), connection));
    }
    m_held.erase(std::remove_if(m_held.begin(), m_held.end(), [connection](const Held &h) { return h.connection == connection; }),
                 m_held.end());
    for (Held &h : m_held)
        std::replace(h.connections.begin(), h.connections.end(), connection, static_cast<RiloServerConnection *>(nullptr));
    emit connectionClosed(connection);
    m_dropped.append(connection);
    if (m_dropped.size() == 1)
        QTimer::singleShot(0, this, &RiloServer::deleteDropped);
}

void RiloServer::deleteDropped()
{
    qDeleteAll(m_dropped);
    m_dropped.clear();
}

void RiloServer::onDisconnected(QWebSocket *socket)
{
    RiloServerConnection *c = m_connections.take(socket);
    if (!c)
        return;
    KIVO_LOG(kModule, "[%s][%s] %s closed (code %d)", qUtf8Printable(c->peer()), int(socket->closeCode()));
    dropConnection(c);
    socket->deleteLater();
}

void RiloServer::send(RiloServerConnection *c, const QByteArray &frame, const QByteArray &wire)
{
    if (c->stalled)
        return;
    if (m_holding) {
        m_held.emplace_back();
        Held &held = m_held.back();
        held.connection = c;
        held.frame = frame;
        held.wire = wire;
        held.tag = m_outputTag;
        held.serial = ++m_heldSerial;
        return;
    }
    sendNow(c, frame, wire);
}

void RiloServer::close(RiloServerConnection *c, QWebSocketProtocol::CloseCode code, const QString &reason)
{
    if (!m_holding) {
        c->close(code, reason);
        return;
    }
    m_held.emplace_back();
    Held &held = m_held.back();
    held.connection = c;
    held.close = true;
    held.code = code;
    held.reason = reason;
    held.serial = ++m_heldSerial;
}

void RiloServer::releaseOutput()
{
    m_holding = false;
    releaseOutputThrough(m_heldSerial);
}

void RiloServer::releaseOutputThrough(quint64 seal)
{
    // One at a time from the front: a connection that closes on the way takes its own out of
    // what is still held (dropConnection).
    while (!m_held.empty() && m_held.front().serial <= seal) {
        const Held held = std::move(m_held.front());
        m_held.pop_front();
        sendHeld(held);
    }
}

void RiloServer::sendHeld(const Held &h)
{
    // Connections that closed meanwhile are left out (dropConnection takes theirs out, and
    // one closing on the way here is stalled: it is deleted only once the event loop is back).
    if (!h.connection) {
        for (RiloServerConnection *c : h.connections) {
            if (c)
                sendNow(c, h.frame, h.wire);
        }
        return;
    }
    if (h.close ? !m_live.contains(h.connection) : h.connection->stalled)
        return;
    if (h.close)
        h.connection->close(h.code, h.reason);
    else
        sendNow(h.connection, h.frame, h.wire);
}

void RiloServer::retractOutput(const QSet<quint64> &tags)
{
    m_held.erase(std::remove_if(m_held.begin(), m_held.end(),
                                [&tags](const Held &h) { return !h.close && h.tag != 0 && tags.contains(h.tag); }),
                 m_held.end());
}

void RiloServer::holdRequests(RiloServerConnection *connection)
{
    connection->requestsHeld = true;
}

void RiloServer::closeWithoutSignIn(RiloServerConnection *c)
{
    KIVO_LOG_WARN(kModule, "[WARN][%s][%s] %s neither signed in nor joined in %d ms: closed", qUtf8Printable(c->peer()),
                  m_config.signInTimeoutMs);
    close(c, QWebSocketProtocol::CloseCodePolicyViolated, QLatin1String(KivoAppDCWire::kNoSignInReason));
}

void RiloServer::releaseRequests(RiloServerConnection *connection)
{
    if (!m_live.contains(connection))
        return;
    connection->requestsHeld = false;
    // Its time to sign in ran out while a sign-in was checked: that one was answered, no further.
    if (std::exchange(connection->signInOverdue, false) && !connection->known() && !connection->stalled) {
        closeWithoutSignIn(connection);
        return;
    }
    // Read in order until one holds them again (a further sign-in).
    while (!connection->requestsHeld && !connection->waiting.isEmpty() && m_live.contains(connection)) {
        const RiloServerConnection::Waiting next = connection->waiting.takeFirst();
        if (!next.refusal.isEmpty()) {
            send(connection, next.refusal);
            continue;
        }
        connection->waitingBytes -= next.message.toUtf8().size();
        readMessage(connection, next.message, false);
    }
}

void RiloServer::sendNow(RiloServerConnection *c, const QByteArray &frame, const QByteArray &wire)
{
    if (c->stalled)
        return;
    // What waits before this message is what counts: one large answer (a drawing, a document's
    // part) may pass the limit, a client that leaves its messages unread may not.
    if (c->pendingBytesAtMost() <= m_config.sendQueueBytes || c->pendingBytes() <= m_config.sendQueueBytes) {
        if (c->send(frame, wire))
            queued(c);
        return;
    }
    // Messages sent in one go wait in the socket until the event loop writes them: what the
    // network takes now does not count, only what it refuses.
    c->flush();
    // A peer that has gone makes the write fail: the connection closed on the way.
    if (c->stalled)
        return;
    const qint64 pending = c->pendingBytes();
    if (pending <= m_config.sendQueueBytes) {
        if (c->send(frame, wire))
            queued(c);
        return;
    }
    // The peer does not read what it is sent: it is dropped, not given more memory. The socket
    // goes once this call is over, since its callers may still hold the connection.
    c->stalled = true;
    KIVO_LOG_WARN(kModule, "[WARN][%s][%s] %s stopped reading: %lld bytes wait to be sent (at most %lld): dropped",
                  qUtf8Printable(c->peer()), static_cast<long long>(pending),
                  static_cast<long long>(m_config.sendQueueBytes));
    if (QWebSocket *socket = c->socket())
        QMetaObject::invokeMethod(socket, [socket] { socket->abort(); }, Qt::QueuedConnection);
}

void RiloServer::queued(RiloServerConnection *c)
{
    if (c->listed)
        return;
    c->listed = true;
    m_queuedTo.push_back(c);
    if (m_queuedTo.size() == 1)
        QMetaObject::invokeMethod(this, &RiloServer::writeQueued, Qt::QueuedConnection);
}

void RiloServer::writeQueued()
{
    std::vector<RiloServerConnection *> to;
    to.swap(m_queuedTo);
    if (m_writeHelpers == 0 || int(to.size()) < std::max(2, m_config.writesSpreadFrom)) {
        for (RiloServerConnection *c : to) {
            c->listed = false;
            c->writeQueued();
        }
        return;
    }
    // Many at once: what goes straight to the network is written by the helpers and this thread
    // together (this one waits for them), then what the network left goes to the streams here.
    if (!m_writers)
        m_writers = std::make_unique<RiloSocketWriters>(m_writeHelpers);
    m_direct.clear();
    for (RiloServerConnection *c : to) {
        c->listed = false;
        const int descriptor = c->directDescriptor();
        if (descriptor >= 0)
            m_direct.emplace_back(c, descriptor);
    }
    m_writers->run(m_direct.size(), [this](size_t i) { m_direct[i].first->writeDirect(m_direct[i].second); });
    for (RiloServerConnection *c : to)
        c->finishQueued();
}

void RiloServer::onBinaryMessage(QWebSocket *socket)
{
    RiloServerConnection *c = m_connections.value(socket);
    if (c)
        m_unanswered.insert(c, 0);
    if (!c || c->closing || !admit(c, QJsonValue()))
        return;
    KIVO_LOG_WARN(kModule, "[WARN][%s][%s] %s sent a binary message: refused", qUtf8Printable(c->peer()));
    send(c, KivoAppDCWire::errorReply(QJsonValue(), KIVO_APPDC_ERR_PROTOCOL,
                                      QStringLiteral("binary messages are not understood: send JSON text frames")));
}

void RiloServer::readMessage(RiloServerConnection *c, const QString &message)
{
    readMessage(c, message, true);
}

void RiloServer::readMessage(RiloServerConnection *c, const QString &message, bool arriving)
{
    if (c->stalled || c->closing)
        return;
    if (arriving)
        m_unanswered.insert(c, 0);
    if (c->requestsHeld) {
        // Waits for the request before it; it spends the budget now, as it comes.
        if (!admit(c, QJsonValue()))
            return;
        // At most kMostWaiting messages, and no more text than one message may hold (in UTF-8
        // bytes, as a frame counts them); the others are refused, in their place (the budget
        // bounds how many).
        RiloServerConnection::Waiting waiting;
        const qint64 bytes = message.toUtf8().size();
        if (c->waiting.size() >= kMostWaiting || c->waitingBytes + bytes > m_config.maxFrameBytes) {
            // Said once for a run of refusals.
            if (c->waiting.isEmpty() || c->waiting.last().refusal.isEmpty())
                KIVO_LOG_WARN(kModule, "[WARN][%s][%s] %s sends more than %d messages or %lld bytes while its sign-in runs: refusing",
                              qUtf8Printable(c->peer()), kMostWaiting, static_cast<long long>(m_config.maxFrameBytes));
            QString unreadable;
            waiting.refusal = KivoAppDCWire::errorReply(KivoAppDCWire::parse(message.toUtf8(), &unreadable).value(QStringLiteral("id")),
                                                        KIVO_APPDC_ERR_BUSY,
                                                        QStringLiteral("too many requests wait for the one before them"));
        } else {
            waiting.message = message;
            c->waitingBytes += bytes;
        }
        c->waiting.append(waiting);
        return;
    }
    QString parseError;
    const QJsonObject o = KivoAppDCWire::parse(message.toUtf8(), &parseError);
    if (!parseError.isEmpty()) {
        // Messages that are no request spend the budget as well: a flood of them is refused alike.
        if (arriving && !admit(c, QJsonValue()))
            return;
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] %s: %s", qUtf8Printable(c->peer()), qUtf8Printable(parseError));
        send(c, KivoAppDCWire::errorReply(QJsonValue(), KIVO_APPDC_ERR_BAD_ARGUMENT, parseError));
        return;
    }
    if (!c->greeted) {
        handleHello(c, o);
        return;
    }
    handleRequest(c, o, arriving);
}

void RiloServer::handleHello(RiloServerConnection *c, const QJsonObject &message)
{
    if (message.value(QStringLiteral("hello")).toString() != QLatin1String("rilo")) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] %s sent a request before its hello: closed", qUtf8Printable(c->peer()));
        send(c, KivoAppDCWire::errorReply(message.value(QStringLiteral("id")), KIVO_APPDC_ERR_PROTOCOL,
                                          QStringLiteral("say hello first: {\"hello\":\"rilo\",\"version\":\"%1\"}")
                                              .arg(KivoAppDCWire::version())));
        close(c, QWebSocketProtocol::CloseCodeProtocolError, QStringLiteral("no hello"));
        return;
    }
    const QString version = message.value(QStringLiteral("version")).toString();
    const int major = KivoAppDCWire::majorOf(version);
    if (major != KivoAppDCWire::kMajor) {
        const QString text = QStringLiteral("protocol version %1 is not supported: this server speaks %2.x")
                                 .arg(version.isEmpty() ? QStringLiteral("(none)") : version.left(20))
                                 .arg(KivoAppDCWire::kMajor);
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] %s: %s", qUtf8Printable(c->peer()), qUtf8Printable(text));
        send(c, KivoAppDCWire::helloRefused(KIVO_APPDC_ERR_PROTOCOL, text));
        close(c, QWebSocketProtocol::CloseCodeProtocolError, text);
        return;
    }
    c->greeted = true;
    KIVO_LOG(kModule, "[%s][%s] %s said hello (version %s)", qUtf8Printable(c->peer()), qUtf8Printable(version));
    // The token itself is never logged.
    const QByteArray token = message.value(QStringLiteral("session")).toString().toLatin1().left(256);
    const bool resumed = !token.isEmpty() && m_resumer && m_resumer(c, token);
    send(c, KivoAppDCWire::helloAccepted(serverName(), resumed));
}

void RiloServer::handleRequest(RiloServerConnection *c, const QJsonObject &message, bool arriving)
{
    const QJsonValue id = message.value(QStringLiteral("id"));
    const QJsonValue call = message.value(QStringLiteral("call"));
    const QJsonValue args = message.value(QStringLiteral("args"));
    // An id is a whole number a double holds exactly (others would not read back as sent).
    if (!KivoAppDCWire::isExactWhole(id) || !call.isString() || call.toString().isEmpty() || !(args.isArray() || args.isUndefined())) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] %s sent a message that is no request", qUtf8Printable(c->peer()));
        send(c, KivoAppDCWire::errorReply(id, KIVO_APPDC_ERR_BAD_ARGUMENT,
                                          QStringLiteral("a request needs a numeric \"id\", a \"call\" name and an "
                                                         "\"args\" array")));
        return;
    }
    const qint64 requestId = static_cast<qint64>(id.toDouble());
    const QString name = call.toString().left(80);
    // One that waited (holdRequests) spent the budget when it came.
    if (arriving && !admit(c, id))
        return;
    // Only the name and the id: arguments may hold passwords and codes. A line per request, at
    // debug level.
    KIVO_LOG_DEBUG(kModule, "[%s][%s] %s member %u: %s id %lld", qUtf8Printable(c->peer()), c->memberId,
                   qUtf8Printable(name), static_cast<long long>(requestId));
    if (c->memberId == 0 && m_guestCalls.contains(name))
        c->guestJoins.append(requestId);
    if (c->memberId == 0 && !m_openCalls.contains(name)) {
        send(c, KivoAppDCWire::errorReply(id, KIVO_APPDC_ERR_NOT_SIGNED_IN,
                                          QStringLiteral("%1 needs a signed-in session").arg(name)));
        return;
    }
    if (!m_dispatcher) {
        send(c, KivoAppDCWire::errorReply(id, KIVO_APPDC_ERR_NOT_AVAILABLE,
                                          QStringLiteral("%1 is not served here").arg(name)));
        return;
    }
    m_dispatcher(c, requestId, name, args.toArray());
}

bool RiloServer::admit(RiloServerConnection *c, const QJsonValue &id)
{
    if (c->admit())
        return true;
    if (noteDue(m_clock.elapsed(), &c->refusalToldMs, &c->refusedUntold)) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] %s sends too many requests: refusing (%d refused since last told)",
                      qUtf8Printable(c->peer()), c->refusedUntold);
        c->refusedUntold = 0;
    }
    send(c, KivoAppDCWire::errorReply(id, KIVO_APPDC_ERR_BUSY,
                                      QStringLiteral("too many requests: at most %1 per second").arg(m_config.requestsPerSecond)));
    if (c->unpaidRefusals() >= m_config.refusalsBeforeClose) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] %s keeps flooding (%d refusals unpaid): closed", qUtf8Printable(c->peer()),
                      m_config.refusalsBeforeClose);
        // What it still sends is not read, answered or told.
        c->closing = true;
        close(c, QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("too many requests"));
    }
    return false;
}

void RiloServer::reply(RiloServerConnection *connection, qint64 id, const KivoAppDCAnswer &answer)
{
    reply(connection, id, answer, QJsonObject());
}

void RiloServer::reply(RiloServerConnection *connection, qint64 id, const KivoAppDCAnswer &answer, const QJsonObject &record)
{
    if (!m_live.contains(connection))
        return;
    if (connection->guestJoins.removeOne(id) && answer.error == 0)
        connection->guest = true;
    send(connection, record.isEmpty() ? KivoAppDCWire::reply(id, answer) : KivoAppDCWire::reply(id, answer, record));
    emit replied(connection, id, answer.error);
}

void RiloServer::sendPush(RiloServerConnection *connection, const QString &kind, const QJsonObject &fields)
{
    if (!m_live.contains(connection))
        return;
    makePush(kind, fields);
    send(connection, m_lastPush, m_lastPushWire);
}

void RiloServer::sendPush(const std::vector<RiloServerConnection *> &connections, const QString &kind,
                          const QJsonObject &fields)
{
    if (connections.empty())
        return;
    makePush(kind, fields);
    if (!m_holding) {
        for (RiloServerConnection *c : connections)
            sendNow(c, m_lastPush, m_lastPushWire);
        return;
    }
    m_held.emplace_back();
    Held &held = m_held.back();
    // Those closing now are left out (the others are taken out as they close: dropConnection).
    held.connections.reserve(connections.size());
    for (RiloServerConnection *c : connections) {
        if (!c->stalled)
            held.connections.push_back(c);
    }
    held.frame = m_lastPush;
    held.wire = m_lastPushWire;
    held.tag = m_outputTag;
    held.serial = ++m_heldSerial;
}

void RiloServer::makePush(const QString &kind, const QJsonObject &fields)
{
    // A room event goes to every member with the same fields: its text is made once.
    if (kind != m_lastPushKind || fields != m_lastPushFields) {
        m_lastPushKind = kind;
        m_lastPushFields = fields;
        m_lastPush = KivoAppDCWire::push(kind, fields);
        m_lastPushWire = RiloServerConnection::wireFrame(m_lastPush);
    }
}
