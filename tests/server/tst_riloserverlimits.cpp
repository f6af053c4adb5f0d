// rilo-server's limits on what one client may hold, with real sockets on 127.0.0.1: a client
// that stops reading is dropped once the bytes waiting for it pass the send-queue limit, with
// a log line, while another client goes on getting everything it is sent; one that goes away
// (reset) while the server pushes to it closes there and then without harm; a message larger
// than the limit still reaches a client that reads; an address with the
// most connections open is refused a further one with a clear error and the close; an address
// with the most connections in their handshake has a further one cut as it comes, and a
// handshake that takes too long is cut; the server takes no more connections than its cap, which
// stays below the descriptor limit, and says so once for a run of them, while a stranger's new
// connection takes the place of the oldest stranger's, never a guest's; the caps count an IPv6
// host by its /64 network; the limits' config keys.
#include "platform/kivoappdc/kivoappdcerrors.h"
#include "platform/kivoappdc/kivoappdcwire.h"
#include "server/riloserver.h"
#include "server/riloserverconfig.h"
#include "server/riloserverconnection.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivotestrawwireclient.h"
#include "tests/support/kivotestwireclient.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <arpa/inet.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A client on a plain TCP socket with a small receive buffer: it opens the WebSocket, says
// hello and from then on never reads a byte.
class StalledClient
{
public:
    ~StalledClient()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool connectTo(quint16 port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int small = 4096;
        if (m_fd < 0 || ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small) != 0)
            return false;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
            return false;
        const QByteArray upgrade = QByteArrayLiteral("GET / HTTP/1.1\r\nHost: 127.0.0.1:") + QByteArray::number(port)
            + QByteArrayLiteral("\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        return writeAll(upgrade) && writeAll(maskedTextFrame(KivoAppDCWire::hello()));
    }
    // Reads what the server sent until it closes the connection (true) or the time is up.
    bool readUntilClosed(int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        char buffer[4096];
        while (clock.elapsed() < timeoutMs) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0 && ::read(m_fd, buffer, sizeof buffer) <= 0)
                return true;
            QCoreApplication::processEvents();
        }
        return false;
    }
    // Goes away at once: the server's next write to it finds the connection reset.
    void reset()
    {
        const linger abortive{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        ::close(m_fd);
        m_fd = -1;
    }

private:
    // One text frame as a client sends it: masked (with a zero key, which leaves the bytes as they are).
    static QByteArray maskedTextFrame(const QByteArray &payload)
    {
        QByteArray frame;
        frame.append(char(0x81));
        if (payload.size() < 126) {
            frame.append(char(0x80 | payload.size()));
        } else {
            frame.append(char(0x80 | 126));
            frame.append(char((payload.size() >> 8) & 0xff));
            frame.append(char(payload.size() & 0xff));
        }
        frame.append(QByteArray(4, '\0'));
        return frame + payload;
    }
    bool writeAll(const QByteArray &bytes)
    {
        return ::write(m_fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }

    int m_fd = -1;
};

// The config of a command line that names a config file with that text; false with *error
// when it is refused.
bool parsedFile(const QByteArray &ini, RiloServerConfig *config, QString *error)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rilo-server.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(ini) != ini.size()) {
        *error = QStringLiteral("the config file could not be written");
        return false;
    }
    file.close();
    return config->parse({QStringLiteral("rilo-server"), QStringLiteral("--config"), path}, error);
}

RiloServerConfig loopbackConfig()
{
    RiloServerConfig c;
    c.address = QHostAddress(QHostAddress::LocalHost);
    c.port = 0;
    c.requestsPerSecond = 1000;
    c.requestBurst = 1000;
    return c;
}

} // namespace

class TestRiloServerLimits : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void stalledClientIsDroppedAlone();
    void stalledClientResetWhilePushed();
    void largeMessagesPassToAReader();
    void connectionsPerAddress();
    void handshakesPerAddressAndTheirTime();
    void theConnectionCapIsKeptAndTold();
    void capsCountAnIpv6HostByItsNetwork_data();
    void capsCountAnIpv6HostByItsNetwork();
    void theCapStaysBelowTheDescriptorLimit();
    void configKeys_data();
    void configKeys();
    void strangerKeys_data();
    void strangerKeys();

private:
    std::unique_ptr<RiloServer> m_server;
    // The most bytes seen waiting for a connection, by its peer.
    QHash<QString, qint64> m_mostPending;
    // Runs before each "spread" sends its pushes.
    std::function<void()> m_beforeSpread;
    void startServer(const RiloServerConfig &config);
    // Starts a server with that send-queue limit, connects the reader and the stalled client to
    // it and waits for the stalled one's hello: its connection on the server.
    RiloServerConnection *startWithStalled(qint64 sendQueueBytes, KivoTestWireClient &reader, StalledClient &stalled,
                                           const KivoLogCapture &log);
    // The reader asks for pushes of pushChars to everyone, ten at a time and each ten answered,
    // while both are connected (at most mostBatches times): how many it asked for.
    int spreadWhileBoth(KivoTestWireClient &reader, int pushChars, int mostBatches);
};

void TestRiloServerLimits::cleanup()
{
    m_server.reset();
    m_mostPending.clear();
    m_beforeSpread = nullptr;
}

void TestRiloServerLimits::startServer(const RiloServerConfig &config)
{
    m_server = std::make_unique<RiloServer>(config);
    m_server->setOpenCalls({QStringLiteral("spread"), QStringLiteral("ping")});
    m_server->setGuestCalls({QStringLiteral("ping")});
    // "spread" [n]: a push of n characters to every connection; "ping": only the answer.
    m_server->setDispatcher([this](RiloServerConnection *c, qint64 id, const QString &call, const QJsonArray &args) {
        if (call == QLatin1String("spread")) {
            if (m_beforeSpread)
                m_beforeSpread();
            const QJsonObject fields{{QStringLiteral("text"), QString(args.at(0).toInt(), QLatin1Char('x'))},
                                     {QStringLiteral("n"), id}};
            for (RiloServerConnection *to : m_server->connections()) {
                m_server->sendPush(to, QStringLiteral("spread"), fields);
                qint64 &most = m_mostPending[to->peer()];
                most = std::max(most, to->pendingBytes());
            }
        }
        m_server->reply(c, id, KivoAppDCAnswer());
    });
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
}

RiloServerConnection *TestRiloServerLimits::startWithStalled(qint64 sendQueueBytes, KivoTestWireClient &reader,
                                                            StalledClient &stalled, const KivoLogCapture &log)
{
    RiloServerConfig config = loopbackConfig();
    config.sendQueueBytes = sendQueueBytes;
    startServer(config);
    if (!m_server->port() || reader.connectTo(m_server->url()).isEmpty() || !stalled.connectTo(m_server->port())
        || !QTest::qWaitFor([this] { return m_server->connectionCount() == 2; }, 5000))
        return nullptr;
    RiloServerConnection *stalledConnection = nullptr;
    for (RiloServerConnection *c : m_server->connections()) {
        if (c->socket()->peerPort() != reader.socket.localPort())
            stalledConnection = c;
    }
    const QString hello = stalledConnection->peer() + QStringLiteral(" said hello");
    return QTest::qWaitFor([&] { return log.contains(hello); }, 5000) ? stalledConnection : nullptr;
}

int TestRiloServerLimits::spreadWhileBoth(KivoTestWireClient &reader, int pushChars, int mostBatches)
{
    int sent = 0;
    for (int batch = 0; batch < mostBatches && m_server->connectionCount() == 2; ++batch) {
        for (int i = 0; i < 10; ++i)
            reader.socket.sendTextMessage(
                QString::fromUtf8(KivoAppDCWire::request(reader.nextId++, QStringLiteral("spread"), {pushChars})));
        sent += 10;
        const qint64 last = reader.nextId - 1;
        if (reader.waitFor([last](const QJsonObject &o) {
                    return !o.contains(QStringLiteral("push")) && o.value(QStringLiteral("id")).toDouble() == last;
                }).isEmpty())
            return -1;
    }
    return sent;
}

void TestRiloServerLimits::stalledClientIsDroppedAlone()
{
    KivoLogCapture log;
    const qint64 sendQueueBytes = 1024 * 1024;
    KivoTestWireClient reader;
    StalledClient stalled;
    const RiloServerConnection *stalledConnection = startWithStalled(sendQueueBytes, reader, stalled, log);
    QVERIFY(stalledConnection);
    const QString stalledPeer = stalledConnection->peer();

    // The reader asks for 128 KiB pushes to everyone, ten at a time, until the stalled client is
    // dropped: the kernel's buffers take some megabytes first, then the server's queue fills.
    const int pushChars = 128 * 1024;
    const int sent = spreadWhileBoth(reader, pushChars, 100);
    QVERIFY(sent > 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->connectionCount(), 1, 5000);
    qInfo("dropped after %d pushes; at most %lld bytes waited for it", sent,
          static_cast<long long>(m_mostPending.value(stalledPeer)));
    const QStringList dropped = log.matching(QStringLiteral("stopped reading"));
    QCOMPARE(dropped.size(), 1);
    QVERIFY2(dropped.first().contains(stalledPeer) && dropped.first().contains(QLatin1String("dropped")),
             qPrintable(dropped.first()));
    // What waited for it stayed within the limit and one push.
    QVERIFY2(m_mostPending.value(stalledPeer) <= sendQueueBytes + pushChars + 1024,
             qPrintable(QString::number(m_mostPending.value(stalledPeer))));

    // The reader got every push and every answer, in order, and is served on.
    const QList<QJsonObject> pushes = reader.pushes(QStringLiteral("spread"));
    QCOMPARE(pushes.size(), sent);
    for (int i = 0; i < pushes.size(); ++i)
        QCOMPARE(pushes.at(i).value(QStringLiteral("n")).toInt(), i + 1);
    QCOMPARE(reader.code(QStringLiteral("ping"), {}), 0);
    QVERIFY(!reader.closed);
}

void TestRiloServerLimits::stalledClientResetWhilePushed()
{
    KivoLogCapture log;
    const qint64 sendQueueBytes = 256 * 1024;
    KivoTestWireClient reader;
    StalledClient stalled;
    RiloServerConnection *stalledConnection = startWithStalled(sendQueueBytes, reader, stalled, log);
    QVERIFY(stalledConnection);
    const QString stalledPeer = stalledConnection->peer();

    // Once more waits for the stalled client than the limit, it goes away (reset) while the
    // server is in the middle of pushing: the write that finds it gone closes it there and then,
    // and the pushes to it and to the others go on safely.
    bool wasReset = false;
    m_beforeSpread = [&] {
        if (!wasReset && m_server->connectionCount() == 2 && stalledConnection->pendingBytes() > sendQueueBytes) {
            stalled.reset();
            wasReset = true;
        }
    };
    const int sent = spreadWhileBoth(reader, 64 * 1024, 200);
    QVERIFY(sent > 0);
    QVERIFY(wasReset);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->connectionCount(), 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(stalledPeer + QStringLiteral(" closed")), 5000);
    // It went as the write found it gone, not as a client that stopped reading.
    QVERIFY(!log.contains(QStringLiteral("stopped reading")));
    QCOMPARE(reader.pushes(QStringLiteral("spread")).size(), sent);
    QCOMPARE(reader.code(QStringLiteral("ping"), {}), 0);
    QVERIFY(!reader.closed);
}

void TestRiloServerLimits::largeMessagesPassToAReader()
{
    KivoLogCapture log;
    RiloServerConfig config = loopbackConfig();
    config.sendQueueBytes = 64 * 1024;
    startServer(config);
    KivoTestWireClient reader;
    QVERIFY(!reader.connectTo(m_server->url()).isEmpty());
    // Each push is several times the limit: one at a time passes, and so do the next ones, as
    // the reader takes them.
    const int pushChars = 512 * 1024;
    for (int i = 0; i < 4; ++i)
        reader.socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(reader.nextId++, QStringLiteral("spread"), {pushChars})));
    QCOMPARE(reader.code(QStringLiteral("ping"), {}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(reader.pushes(QStringLiteral("spread")).size(), 4, 5000);
    QCOMPARE(reader.pushes(QStringLiteral("spread")).last().value(QStringLiteral("text")).toString().size(), pushChars);
    QVERIFY(!reader.closed);
    QVERIFY(!log.contains(QStringLiteral("stopped reading")));
}

void TestRiloServerLimits::connectionsPerAddress()
{
    KivoLogCapture log;
    RiloServerConfig config = loopbackConfig();
    config.connectionsPerAddress = 3;
    startServer(config);
    std::vector<std::unique_ptr<KivoTestWireClient>> open;
    for (int i = 0; i < 3; ++i) {
        open.push_back(std::make_unique<KivoTestWireClient>());
        QVERIFY(!open.back()->connectTo(m_server->url()).isEmpty());
    }
    // The fourth (and fifth) from the same address: the refusal says why, then the close.
    for (int i = 0; i < 2; ++i) {
        KivoTestWireClient refused;
        refused.socket.open(m_server->url());
        const QJsonObject said = refused.waitFor([](const QJsonObject &o) { return o.contains(QStringLiteral("error")); });
        QCOMPARE(said.value(QStringLiteral("error")).toInt(), KIVO_APPDC_ERR_BUSY);
        QCOMPARE(said.value(QStringLiteral("text")).toString(),
                 QStringLiteral("too many connections from 127.0.0.1: at most 3 at a time"));
        QTRY_VERIFY_WITH_TIMEOUT(refused.closed, 5000);
        QCOMPARE(refused.socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    }
    // One that never answers the close is cut off all the same, at once.
    StalledClient silent;
    QVERIFY(silent.connectTo(m_server->port()));
    QVERIFY(silent.readUntilClosed(2000));
    QCOMPARE(m_server->connectionCount(), 3);
    QCOMPARE(log.matching(QStringLiteral("has 3 connections open: refused")).size(), 1);
    // The open ones are served; once one closes, a new one is let in.
    for (const auto &client : open)
        QCOMPARE(client->code(QStringLiteral("ping"), {}), 0);
    open.front()->socket.close();
    QTRY_COMPARE_WITH_TIMEOUT(m_server->connectionCount(), 2, 5000);
    KivoTestWireClient again;
    QVERIFY(!again.connectTo(m_server->url()).value(QStringLiteral("server")).toString().isEmpty());
    QCOMPARE(again.code(QStringLiteral("ping"), {}), 0);
}

void TestRiloServerLimits::handshakesPerAddressAndTheirTime()
{
    KivoLogCapture log;
    RiloServerConfig config = loopbackConfig();
    config.handshakesPerAddress = 3;
    // Far beyond any stall of a busy machine: the three below are still in their handshake when
    // the fourth comes, however late that is.
    config.handshakeTimeoutMs = 600000;
    startServer(config);
    const QHostAddress here(QStringLiteral("127.0.0.1"));
    // Three connections that never start their WebSocket handshake are counted as they are.
    std::vector<std::unique_ptr<KivoTestRawWireClient>> halfOpen;
    for (int i = 0; i < 3; ++i) {
        halfOpen.push_back(std::make_unique<KivoTestRawWireClient>());
        QVERIFY(halfOpen.back()->connectBare(m_server->port(), here));
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_server->handshakeCount(), 3, 5000);
    // A fourth from that address is cut as it comes; another address is served meanwhile.
    KivoTestRawWireClient fourth;
    QVERIFY(fourth.connectBare(m_server->port(), here));
    QTRY_VERIFY_WITH_TIMEOUT(fourth.closed, 5000);
    QCOMPARE(log.matching(QStringLiteral("connections in their handshake, the most one address may: cut")).size(), 1);
    KivoTestRawWireClient elsewhere;
    QVERIFY(elsewhere.connectTo(m_server->port(), QHostAddress(QStringLiteral("127.0.0.2"))));
    QCOMPARE(elsewhere.code(QStringLiteral("ping"), {}), 0);

    // On a server that gives a handshake one second, three that never start theirs are cut past
    // that time, each told, and the address is served again.
    halfOpen.clear();
    config.handshakeTimeoutMs = 1000;
    startServer(config);
    for (int i = 0; i < 3; ++i) {
        halfOpen.push_back(std::make_unique<KivoTestRawWireClient>());
        QVERIFY(halfOpen.back()->connectBare(m_server->port(), here));
    }
    for (const auto &client : halfOpen)
        QTRY_VERIFY_WITH_TIMEOUT(client->closed, 20000);
    QCOMPARE(log.matching(QStringLiteral("did not finish its handshake in 1000 ms: cut")).size(), 3);
    QCOMPARE(m_server->handshakeCount(), 0);
    KivoTestWireClient again;
    QVERIFY(!again.connectTo(m_server->url()).isEmpty());
    QCOMPARE(again.code(QStringLiteral("ping"), {}), 0);
}

void TestRiloServerLimits::theConnectionCapIsKeptAndTold()
{
    KivoLogCapture log;
    RiloServerConfig config = loopbackConfig();
    config.maxConnections = 3;
    startServer(config);
    QCOMPARE(m_server->connectionCap(), 3);
    QCOMPARE(m_server->strangerCap(), 1);
    // Three guests (a ping makes one here): the server is full.
    std::vector<std::unique_ptr<KivoTestWireClient>> open;
    for (int i = 0; i < 3; ++i) {
        open.push_back(std::make_unique<KivoTestWireClient>());
        QVERIFY(!open.back()->connectTo(m_server->url()).isEmpty());
        QCOMPARE(open.back()->code(QStringLiteral("ping"), {}), 0);
    }
    QCOMPARE(m_server->strangerCount(), 0);
    // Every further one is cut as it comes, from any address; the log tells it once for the run.
    std::vector<std::unique_ptr<KivoTestRawWireClient>> cut;
    for (int i = 0; i < 12; ++i) {
        cut.push_back(std::make_unique<KivoTestRawWireClient>());
        QVERIFY(cut.back()->connectBare(m_server->port(), QHostAddress(QStringLiteral("127.0.0.%1").arg(3 + i % 3))));
    }
    for (const auto &client : cut)
        QTRY_VERIFY_WITH_TIMEOUT(client->closed, 5000);
    QCOMPARE(log.matching(QStringLiteral("connections open, the most this server takes")).size(), 1);
    QCOMPARE(m_server->connectionCount() + m_server->handshakeCount(), 3);
    for (const auto &client : open)
        QCOMPARE(client->code(QStringLiteral("ping"), {}), 0);
    // Once one goes, a new one is taken: a stranger still in its handshake counts as well.
    open.front()->socket.close();
    open.erase(open.begin());
    QTRY_COMPARE_WITH_TIMEOUT(m_server->connectionCount(), 2, 5000);
    KivoTestRawWireClient shaking;
    QVERIFY(shaking.connectBare(m_server->port(), QHostAddress(QStringLiteral("127.0.0.2"))));
    QTRY_COMPARE_WITH_TIMEOUT(m_server->handshakeCount(), 1, 5000);
    // Each further stranger takes the place of the oldest one, never a guest's; told once.
    cut.clear();
    for (int i = 0; i < 6; ++i) {
        cut.push_back(std::make_unique<KivoTestRawWireClient>());
        QVERIFY(cut.back()->connectBare(m_server->port(), QHostAddress(QStringLiteral("127.0.0.%1").arg(3 + i % 3))));
        QTRY_COMPARE_WITH_TIMEOUT(m_server->handshakeCount(), 1, 5000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(shaking.closed, 5000);
    for (int i = 0; i + 1 < int(cut.size()); ++i)
        QTRY_VERIFY_WITH_TIMEOUT(cut.at(i)->closed, 5000);
    QVERIFY(!cut.back()->closed);
    QCOMPARE(m_server->connectionCount() + m_server->handshakeCount(), 3);
    QCOMPARE(log.matching(QStringLiteral("connections of strangers, the most this server keeps")).size(), 1);
    for (const auto &client : open)
        QCOMPARE(client->code(QStringLiteral("ping"), {}), 0);
}

void TestRiloServerLimits::capsCountAnIpv6HostByItsNetwork_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("network");
    QTest::newRow("IPv4") << "192.0.2.7" << "192.0.2.7";
    QTest::newRow("IPv6") << "2001:db8:1:2:aaaa:bbbb:cccc:dddd" << "[2001:db8:1:2::]/64";
    QTest::newRow("IPv6 loopback") << "::1" << "[::]/64";
    QTest::newRow("IPv4 mapped") << "::ffff:192.0.2.9" << "192.0.2.9";
}

void TestRiloServerLimits::capsCountAnIpv6HostByItsNetwork()
{
    QFETCH(QString, address);
    QFETCH(QString, network);
    QCOMPARE(RiloServerConnection::networkText(QHostAddress(address)), network);
}

void TestRiloServerLimits::theCapStaysBelowTheDescriptorLimit()
{
    rlimit before{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit lowered = before;
    lowered.rlim_cur = std::min<rlim_t>(before.rlim_cur, 300);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    const auto restore = qScopeGuard([before] { ::setrlimit(RLIMIT_NOFILE, &before); });
    RiloServerConfig config = loopbackConfig();
    const int automatic = RiloServer::connectionCapFor(config);
    QVERIFY2(automatic >= 16 && automatic < int(lowered.rlim_cur) - 32, qPrintable(QString::number(automatic)));
    config.maxConnections = 10;
    QCOMPARE(RiloServer::connectionCapFor(config), 10);
    // More than the descriptors allow is lowered to what they do, and said.
    KivoLogCapture log;
    config.maxConnections = 100000;
    startServer(config);
    QCOMPARE(m_server->connectionCap(), automatic);
    QVERIFY(log.contains(QStringLiteral("max_connections 100000 is more than the descriptor limit leaves room for")));
}

void TestRiloServerLimits::configKeys_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("problem"); // empty: read
    QTest::addColumn<qint64>("queue");
    QTest::addColumn<int>("perAddress");
    QTest::newRow("defaults") << QByteArray("[server]\n") << QString() << qint64(16 * 1024 * 1024) << 64;
    QTest::newRow("set") << QByteArray("[server]\nsend_queue_bytes=2097152\nconnections_per_address=5\n") << QString()
                         << qint64(2097152) << 5;
    QTest::newRow("no address limit") << QByteArray("[server]\nconnections_per_address=0\n") << QString()
                                      << qint64(16 * 1024 * 1024) << 0;
    QTest::newRow("queue too small") << QByteArray("[server]\nsend_queue_bytes=100\n")
                                     << QStringLiteral("send_queue_bytes must be a number from 65536") << qint64(0) << 0;
    QTest::newRow("negative address limit") << QByteArray("[server]\nconnections_per_address=-1\n")
                                            << QStringLiteral("connections_per_address must be a number") << qint64(0) << 0;
}

void TestRiloServerLimits::configKeys()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, problem);
    QFETCH(qint64, queue);
    QFETCH(int, perAddress);
    RiloServerConfig c;
    QString error;
    const bool ok = parsedFile(ini, &c, &error);
    QCOMPARE(ok, problem.isEmpty());
    if (!ok) {
        QVERIFY2(error.contains(problem), qPrintable(error));
        return;
    }
    QCOMPARE(c.sendQueueBytes, queue);
    QCOMPARE(c.connectionsPerAddress, perAddress);
}

void TestRiloServerLimits::strangerKeys_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("problem"); // empty: read
    QTest::newRow("defaults") << QByteArray("[server]\n") << QString();
    QTest::newRow("all set")
        << QByteArray("[server]\ndemo_data=true\nmax_connections=500\nhandshakes_per_address=4\n"
                      "handshake_timeout_seconds=2.5\nrefusals_before_close=300\npassword_slots=3\n"
                      "password_wait_seconds=4\ncodes_per_recipient=2\ncodes_per_address=7\n"
                      "code_failures_per_recipient=6\ncode_failures_per_address=9\npassword_failures=4\n"
                      "password_failures_per_address=11\nmeeting_password_failures=3\n"
                      "meeting_password_failures_per_address=13\nattempt_window_seconds=0.5\nbackoff_seconds=0.25\n"
                      "backoff_most_seconds=60\nstranger_connections=12\nsign_in_seconds=7.5\n")
        << QString();
    QTest::newRow("demo data not a bool") << QByteArray("[server]\ndemo_data=yes\n") << QStringLiteral("demo_data must be true or false");
    QTest::newRow("no slots") << QByteArray("[server]\npassword_slots=0\n") << QStringLiteral("password_slots must be a number from 1");
    QTest::newRow("window of no time") << QByteArray("[server]\nattempt_window_seconds=0\n")
                                       << QStringLiteral("attempt_window_seconds must be a number of seconds");
    QTest::newRow("longest back-off below the first") << QByteArray("[server]\nbackoff_seconds=10\nbackoff_most_seconds=5\n")
                                                      << QStringLiteral("backoff_most_seconds must not be less than backoff_seconds");
    QTest::newRow("unknown key") << QByteArray("[server]\ncodes_per_number=3\n") << QStringLiteral("unknown key \"codes_per_number\"");
}

void TestRiloServerLimits::strangerKeys()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, problem);
    RiloServerConfig c;
    QString error;
    const bool ok = parsedFile(ini, &c, &error);
    QCOMPARE(ok, problem.isEmpty());
    if (!ok) {
        QVERIFY2(error.contains(problem), qPrintable(error));
        return;
    }
    const KivoAppDCAttempts::Settings &a = c.attempts;
    QVERIFY(a.enabled);
    if (QByteArray(QTest::currentDataTag()) == "defaults") {
        QVERIFY(!c.demoData);
        QCOMPARE(c.maxConnections, 0);
        QCOMPARE(c.handshakesPerAddress, 8);
        QCOMPARE(c.handshakeTimeoutMs, 5000);
        QCOMPARE(c.strangerConnections, 0);
        QCOMPARE(c.signInTimeoutMs, 30000);
        QCOMPARE(c.refusalsBeforeClose, 1000);
        QCOMPARE(c.passwordSlots, 8);
        QCOMPARE(c.passwordWaitMs, 10000);
        QCOMPARE(a.codesPerTarget, 5);
        QCOMPARE(a.windowMs, qint64(3600000));
        QCOMPARE(a.backoffMostMs, qint64(900000));
        return;
    }
    QVERIFY(c.demoData);
    QCOMPARE(c.maxConnections, 500);
    QCOMPARE(c.handshakesPerAddress, 4);
    QCOMPARE(c.handshakeTimeoutMs, 2500);
    QCOMPARE(c.strangerConnections, 12);
    QCOMPARE(c.signInTimeoutMs, 7500);
    QCOMPARE(c.refusalsBeforeClose, 300);
    QCOMPARE(c.passwordSlots, 3);
    QCOMPARE(c.passwordWaitMs, 4000);
    QCOMPARE(a.codesPerTarget, 2);
    QCOMPARE(a.codesPerAddress, 7);
    QCOMPARE(a.codeFailuresPerTarget, 6);
    QCOMPARE(a.codeFailuresPerAddress, 9);
    QCOMPARE(a.passwordFailures, 4);
    QCOMPARE(a.passwordFailuresPerAddress, 11);
    QCOMPARE(a.meetingFailures, 3);
    QCOMPARE(a.meetingFailuresPerAddress, 13);
    QCOMPARE(a.windowMs, qint64(500));
    QCOMPARE(a.backoffMs, qint64(250));
    QCOMPARE(a.backoffMostMs, qint64(60000));
    // The command line asks for demo data too.
    RiloServerConfig line;
    QVERIFY(line.parse({QStringLiteral("rilo-server"), QStringLiteral("--demo-data")}, &error));
    QVERIFY(line.demoData);
}

QTEST_GUILESS_MAIN(TestRiloServerLimits)
#include "tst_riloserverlimits.moc"
