// rilo-server's limits on what one client may hold, with real sockets on 127.0.0.1: a client
// that stops reading is dropped once the bytes waiting for it pass the send-queue limit, with
// a log line, while another client goes on getting everything it is sent; one that goes away
// (reset) while the server pushes to it closes there and then without harm; a message larger
// than the limit still reaches a client that reads; an address with the
// most connections open is refused a further one with a clear error and the close; the limits'
// config keys.
#include "platform/kivoappdc/kivoappdcerrors.h"
#include "platform/kivoappdc/kivoappdcwire.h"
#include "server/riloserver.h"
#include "server/riloserverconfig.h"
#include "server/riloserverconnection.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivotestwireclient.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <arpa/inet.h>
#include <poll.h>
#include <netinet/in.h>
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
    void configKeys_data();
    void configKeys();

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
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rilo-server.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ini);
    file.close();
    RiloServerConfig c;
    QString error;
    const bool ok = c.parse({QStringLiteral("rilo-server"), QStringLiteral("--config"), path}, &error);
    QCOMPARE(ok, problem.isEmpty());
    if (!ok) {
        QVERIFY2(error.contains(problem), qPrintable(error));
        return;
    }
    QCOMPARE(c.sendQueueBytes, queue);
    QCOMPARE(c.connectionsPerAddress, perAddress);
}

QTEST_GUILESS_MAIN(TestRiloServerLimits)
#include "tst_riloserverlimits.moc"
