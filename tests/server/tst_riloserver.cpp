// rilo-server's front with real sockets on 127.0.0.1: the hello and its version, requests
// without a session, malformed messages, an oversized frame, a flood from one connection while
// another is served, a flood that goes on (closed once its refusals pile up, whatever gets
// through meanwhile, and told in the log once for the run) and one that only overshoots (kept),
// arguments kept out of the log, the config's refusals, wss with a certificate, pushes framed for
// the wire once for all their receivers arriving whole at every length a frame header tells
// apart (and past one frame's worth, through the WebSocket), the pushes of one pass (several
// events) in one write to each connection, and the program
// itself ended by SIGTERM; the program writes a line per request only at debug level, and no
// more notice lines a second than its config allows.
#include "platform/kivoappdc/kivoappdcerrors.h"
#include "platform/kivoappdc/kivoappdcwire.h"
#include "server/riloserver.h"
#include "server/riloserverconfig.h"
#include "server/riloserverconnection.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoserverlistening.h"
#include "tests/support/kivotestwireclient.h"

#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>
#include <QtTest>

#include <memory>

namespace {

// A test client: its socket and every message it received.
struct Client
{
    // The constructor's lambdas hold this Client's address, so a Client must stay where it was
    // made. QWebSocket cannot be copied, and as a member it keeps Client from being copied as
    // well.
    QWebSocket socket;
    // In order of arrival. After greet() the answer to the hello is at index 0, which is why the
    // tests wait for 1 + n messages and read their own replies from index 1.
    QList<QJsonObject> received;
    // Set by the first disconnect and not reset, so a Client serves for one connection.
    bool closed = false;

    // Both handlers run from the event loop: nothing is received and no close is noticed until a
    // test waits in waitCount(), a QTRY macro or another call that processes events.
    Client()
    {
        // Text that is no JSON object is appended as an empty object, so the count still grows by
        // one for each message that arrives.
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString &m) {
            received.append(QJsonDocument::fromJson(m.toUtf8()).object());
        });
        QObject::connect(&socket, &QWebSocket::disconnected, [this] { closed = true; });
    }
    bool open(const QUrl &url)
    {
        // The spy is made before open() so that the signal cannot pass unseen.
        QSignalSpy connected(&socket, &QWebSocket::connected);
        socket.open(url);
        // wait() reports only a signal that comes while it waits; the state check covers a socket
        // that is connected all the same. With wss, an untrusted certificate ends here as false,
        // as nobody tells the socket to ignore the error.
        return connected.wait(5000) || socket.state() == QAbstractSocket::ConnectedState;
    }
    // The bytes go out unchecked, so tests use it for broken JSON too. It sends a text message, so
    // the bytes have to be UTF-8.
    void sendJson(const QByteArray &frame) { socket.sendTextMessage(QString::fromUtf8(frame)); }
    // Gives up early when the connection closes, but judges by the count alone: a refusal followed
    // at once by the close still gives true. The count includes the answer to the hello.
    bool waitCount(int n)
    {
        (void)QTest::qWaitFor([&] { return received.size() >= n || closed; }, 5000);
        return received.size() >= n;
    }
    // To be called first on a fresh connection, as it looks at the first message received. A
    // refused hello is answered too, but with "error" in place of "server", and so gives false.
    bool greet()
    {
        sendJson(KivoAppDCWire::hello());
        return waitCount(1) && received.constFirst().value(QStringLiteral("server")).isString();
    }
    // The reply with this id, or an empty object.
    QJsonObject replyTo(qint64 id) const
    {
        // Goes by id because replies may come in another order than the requests. A message
        // without an id, such as the answer to the hello, reads as id 0, so requests are numbered
        // from 1.
        for (const QJsonObject &o : received) {
            if (o.value(QStringLiteral("id")).toDouble() == id)
                return o;
        }
        // The fields of an empty object read as defaults (error 0, empty text), so a missing reply
        // looks like error 0: wait for the count first.
        return {};
    }
};

// The limits that tests count on: a change here shifts the expected numbers in the oversized frame
// and flood tests.
RiloServerConfig loopbackConfig()
{
    RiloServerConfig c;
    c.address = QHostAddress(QHostAddress::LocalHost);
    // Port 0 lets the system pick a free port, so tests can run side by side. The real port is
    // known only after start(), through m_server->url().
    c.port = 0;
    // 65536 bytes: the 102400 letters of the oversized frame test go past it, the other requests
    // stay well below.
    c.maxFrameBytes = 64 * 1024;
    c.requestsPerSecond = 20;
    // A connection may send 40 requests at once and then gains 20 a second; the flood test derives
    // its bounds from this.
    c.requestBurst = 40;
    return c;
}

} // namespace

// Qt Test makes one object and runs the slots on it, those with a _data partner once for each row.
// init() and cleanup() go around every row, so no server or count passes from one row to the next.
class TestRiloServer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void hello_data();
    void hello();
    void requestBeforeHello();
    void requestWithoutSession();
    void malformedMessages_data();
    void malformedMessages();
    void oversizedFrameClosesOnlyThatConnection();
    void floodIsRefusedWhileOthersAreServed();
    void aSustainedFloodIsClosed_data();
    void aSustainedFloodIsClosed();
    void argumentsStayOutOfTheLog();
    void config_data();
    void clusterAddress_data();
    void clusterAddress();
    void documentsFolder_data();
    void documentsFolder();
    void config();
    void configFile();
    void secureHello();
    void pushesArriveWholeAtEverySize_data();
    void pushesArriveWholeAtEverySize();
    void framesOfOnePassGoInOneWrite_data();
    void framesOfOnePassGoInOneWrite();
    void programEndsOnSigterm();
    void programRefusesPlainWsOffLoopback();
    void programLogsRequestsOnlyAtDebugLevel_data();
    void programLogsRequestsOnlyAtDebugLevel();

private:
    // Made by startServer() and dropped by cleanup(). It stays null in the tests that only parse a
    // configuration or run the program as a process of its own.
    std::unique_ptr<RiloServer> m_server;
    // Requests that reached the dispatcher, over all connections. A refused request must not raise
    // it, which is how tests tell a refusal in front of the backend from an error reply.
    int m_dispatched = 0;
    void startServer(const RiloServerConfig &config = loopbackConfig());
    // Opens each client to the server and has each say hello; false when one did not get in.
    bool openGreeted(std::initializer_list<Client *> clients);
    // A wss server with a certificate made in `dir`, and *trust the client's configuration that
    // trusts exactly it; false when none could be made.
    bool startSecureServer(const QTemporaryDir &dir, QSslConfiguration *trust);
};

void TestRiloServer::init()
{
    // The test object outlives each test, so the count would otherwise carry over into the next.
    m_dispatched = 0;
}

void TestRiloServer::cleanup()
{
    // Runs after the test function has returned, when its local clients are already gone. It also
    // runs after a failed check, so the next test does not meet an old server.
    m_server.reset();
}

// Returns bool in place of checking by itself, because QVERIFY returns without a value and so fits
// only void functions. Callers wrap it in QVERIFY.
bool TestRiloServer::openGreeted(std::initializer_list<Client *> clients)
{
    // All sockets are opened before the first hello, so the clients are connected together when
    // the greetings start.
    for (Client *client : clients) {
        if (!client->open(m_server->url()))
            return false;
    }
    for (Client *client : clients) {
        if (!client->greet())
            return false;
    }
    return true;
}

void TestRiloServer::startServer(const RiloServerConfig &config)
{
    m_server = std::make_unique<RiloServer>(config);
    // The one call served without a session. Tests use it for their ordinary traffic, which spares
    // them a sign-in; other calls are refused, as requestWithoutSession() checks.
    m_server->setOpenCalls({QStringLiteral("kivo_appdc_user_login")});
    // Stands in for the backend: answers at once, counts what got through.
    m_server->setDispatcher([this](RiloServerConnection *c, qint64 id, const QString &, const QJsonArray &) {
        ++m_dispatched;
        KivoAppDCAnswer a;
        // The mark by which tests tell a request that got through from one refused by the server.
        a.text = "served";
        m_server->reply(c, id, a);
    });
    QString error;
    // A check that fails here leaves only startServer(); the test is recorded as failed although
    // its caller goes on to its next line.
    QVERIFY2(m_server->start(&error), qPrintable(error));
    QCOMPARE(m_server->url().host(), QStringLiteral("127.0.0.1"));
}

void TestRiloServer::hello_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("same") << KivoAppDCWire::version() << true;
    // Only the major number has to agree: 1.9 is taken by a server that speaks 1.x, while 2.0 and
    // 0.3 are turned away.
    QTest::newRow("newer minor") << QStringLiteral("1.9") << true;
    QTest::newRow("other major") << QStringLiteral("2.0") << false;
    QTest::newRow("old major") << QStringLiteral("0.3") << false;
    QTest::newRow("none") << QString() << false;
    QTest::newRow("no number") << QStringLiteral("one") << false;
}

void TestRiloServer::hello()
{
    QFETCH(QString, version);
    QFETCH(bool, accepted);
    startServer();
    Client client;
    QVERIFY(client.open(m_server->url()));
    // Sent by hand and not through greet(), which would report the refusals expected by some rows
    // as a plain failure.
    client.sendJson(KivoAppDCWire::hello(version));
    QVERIFY(client.waitCount(1));
    const QJsonObject answer = client.received.constFirst();
    QCOMPARE(answer.value(QStringLiteral("hello")).toString(), QStringLiteral("rilo"));
    if (accepted) {
        // The server names its own version, not the one it was offered: a client saying 1.9 still
        // gets KivoAppDCWire::version() back.
        QCOMPARE(answer.value(QStringLiteral("version")).toString(), KivoAppDCWire::version());
        QVERIFY(answer.value(QStringLiteral("server")).toString().startsWith(QLatin1String("rilo-server")));
        QVERIFY(!client.closed);
    } else {
        QCOMPARE(answer.value(QStringLiteral("error")).toInt(), KIVO_APPDC_ERR_PROTOCOL);
        QVERIFY2(answer.value(QStringLiteral("text")).toString().contains(QLatin1String("not supported: this server speaks 1.x")),
                 qPrintable(answer.value(QStringLiteral("text")).toString()));
        // The refusal comes as a message before the close, and waitCount() returns on the message,
        // so the close may still be on its way.
        QTRY_VERIFY(client.closed);
        QCOMPARE(client.socket.closeCode(), QWebSocketProtocol::CloseCodeProtocolError);
    }
}

// Uses the call that needs no session, so the refusal can only come from the missing hello. Unlike
// a request without a session, this one costs the client its connection.
void TestRiloServer::requestBeforeHello()
{
    startServer();
    Client client;
    QVERIFY(client.open(m_server->url()));
    client.sendJson(KivoAppDCWire::request(3, QStringLiteral("kivo_appdc_user_login"), {}));
    QVERIFY(client.waitCount(1));
    // The refusal carries the id of the request, so a client can match it even though it never got
    // a greeting.
    QCOMPARE(client.received.constFirst().value(QStringLiteral("id")).toInt(), 3);
    QCOMPARE(client.received.constFirst().value(QStringLiteral("error")).toInt(), KIVO_APPDC_ERR_PROTOCOL);
    QTRY_VERIFY(client.closed);
    QCOMPARE(m_dispatched, 0);
}

void TestRiloServer::requestWithoutSession()
{
    startServer();
    Client client;
    QVERIFY(client.open(m_server->url()));
    QVERIFY(client.greet());
    // This call is not among the open calls set in startServer(), so it needs a session; the one
    // after it does not. Both go out before either answer is awaited.
    client.sendJson(KivoAppDCWire::request(7, QStringLiteral("kivo_appdc_conference_schedule_query"), {QStringLiteral("{}")}));
    client.sendJson(KivoAppDCWire::request(8, QStringLiteral("kivo_appdc_user_login"), {QStringLiteral("a")}));
    // The answer to the hello and one reply for each of the two requests.
    QVERIFY(client.waitCount(3));
    const QJsonObject refused = client.replyTo(7);
    QCOMPARE(refused.value(QStringLiteral("error")).toInt(), KIVO_APPDC_ERR_NOT_SIGNED_IN);
    QVERIFY(refused.value(QStringLiteral("text")).toString().contains(QLatin1String("signed-in session")));
    // The sign-in itself needs no session.
    QCOMPARE(client.replyTo(8).value(QStringLiteral("text")).toString(), QStringLiteral("served"));
    // Only the sign-in was passed on: 7 was refused before the dispatcher.
    QCOMPARE(m_dispatched, 1);
}

// From text that does not parse, through JSON of the wrong shape, to single fields of the wrong
// type. Each row names a part of the refusal's text, so that a message refused for another reason
// fails the row.
void TestRiloServer::malformedMessages_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("says");
    QTest::newRow("cut off") << QByteArray("{\"id\":1,\"call\":\"kivo_appdc") << QStringLiteral("malformed JSON");
    QTest::newRow("not JSON") << QByteArray("hello server") << QStringLiteral("malformed JSON");
    QTest::newRow("array") << QByteArray("[1,2,3]") << QStringLiteral("JSON object is expected");
    QTest::newRow("id is text") << QByteArray("{\"id\":\"1\",\"call\":\"kivo_appdc_user_login\",\"args\":[]}")
                                << QStringLiteral("numeric \"id\"");
    QTest::newRow("no call") << QByteArray("{\"id\":1,\"args\":[]}") << QStringLiteral("\"call\" name");
    QTest::newRow("args no array") << QByteArray("{\"id\":1,\"call\":\"kivo_appdc_user_login\",\"args\":{}}")
                                   << QStringLiteral("\"args\" array");
}

void TestRiloServer::malformedMessages()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, says);
    startServer();
    Client client;
    QVERIFY(client.open(m_server->url()));
    QVERIFY(client.greet());
    client.sendJson(frame);
    QVERIFY(client.waitCount(2));
    // Taken by position and not by id, because several of these messages have no id that could be
    // read.
    const QJsonObject refused = client.received.at(1);
    QCOMPARE(refused.value(QStringLiteral("error")).toInt(), KIVO_APPDC_ERR_BAD_ARGUMENT);
    QVERIFY2(refused.value(QStringLiteral("text")).toString().contains(says),
             qPrintable(refused.value(QStringLiteral("text")).toString()));
    // Checked before the good request below, which does reach the dispatcher.
    QCOMPARE(m_dispatched, 0);
    // The connection goes on serving.
    client.sendJson(KivoAppDCWire::request(9, QStringLiteral("kivo_appdc_user_login"), {}));
    QVERIFY(client.waitCount(3));
    QCOMPARE(client.replyTo(9).value(QStringLiteral("error")).toInt(), 0);
    QVERIFY(!client.closed);
}

void TestRiloServer::oversizedFrameClosesOnlyThatConnection()
{
    startServer();
    Client big;
    Client other;
    QVERIFY(openGreeted({&big, &other}));
    // 100 * 1024 = 102400 letters against a limit of 65536 bytes, so the frame is too large
    // whatever the JSON around the text adds.
    const QString padding(100 * 1024, QLatin1Char('x'));
    big.sendJson(KivoAppDCWire::request(1, QStringLiteral("kivo_appdc_user_login"), {padding}));
    QTRY_VERIFY_WITH_TIMEOUT(big.closed, 5000);
    // The close code is the only answer the sender gets to look at: the test expects no reply with
    // the request's id.
    QCOMPARE(big.socket.closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
    QCOMPARE(m_dispatched, 0);
    // Retried because the server may drop its side a little after the client has seen the close.
    // One connection left means the other client was not touched.
    QTRY_COMPARE(m_server->connectionCount(), 1);
    other.sendJson(KivoAppDCWire::request(2, QStringLiteral("kivo_appdc_user_login"), {QStringLiteral("small")}));
    QVERIFY(other.waitCount(2));
    QCOMPARE(other.replyTo(2).value(QStringLiteral("text")).toString(), QStringLiteral("served"));
}

// The budget belongs to each connection: one client spends its own many times over while the other
// still gets its single request served.
void TestRiloServer::floodIsRefusedWhileOthersAreServed()
{
    startServer();
    Client flood;
    Client calm;
    QVERIFY(openGreeted({&flood, &calm}));
    // With a burst of 40, some 260 of the 300 are refused. The connection has to survive that many
    // under the default limit on refusals, which loopbackConfig() leaves as it is.
    const int sent = 300;
    for (int i = 1; i <= sent; ++i)
        flood.sendJson(KivoAppDCWire::request(i, QStringLiteral("kivo_appdc_user_login"), {}));
    // Sent behind the whole flood, so its reply shows that the flood does not hold up another
    // connection.
    calm.sendJson(KivoAppDCWire::request(1, QStringLiteral("kivo_appdc_user_login"), {}));
    QVERIFY(calm.waitCount(2));
    QCOMPARE(calm.replyTo(1).value(QStringLiteral("text")).toString(), QStringLiteral("served"));
    // 301 messages: the greeting and one answer for each request, refused or served.
    QVERIFY(flood.waitCount(1 + sent));
    int busy = 0;
    int served = 0;
    for (const QJsonObject &o : qAsConst(flood.received)) {
        if (o.value(QStringLiteral("error")).toInt() == KIVO_APPDC_ERR_BUSY) {
            ++busy;
            QVERIFY(o.value(QStringLiteral("text")).toString().contains(QLatin1String("too many requests")));
        } else if (o.value(QStringLiteral("text")).toString() == QLatin1String("served")) {
            ++served;
        }
    }
    // The burst is served, a few refills besides; the rest is refused, every one answered.
    QVERIFY2(served >= 40 && served < 100, qPrintable(QString::number(served)));
    QCOMPARE(busy + served, sent);
    QVERIFY(!flood.closed);
    // Messages that are no requests at all spend the same budget: refused alike.
    Client garbage;
    // A new connection starts with a full budget, so the flood before it does not count against
    // this one.
    QVERIFY(garbage.open(m_server->url()));
    QVERIFY(garbage.greet());
    for (int i = 0; i < sent; ++i)
        garbage.sendJson("{not json");
    QVERIFY(garbage.waitCount(1 + sent));
    int refused = 0;
    for (const QJsonObject &o : qAsConst(garbage.received))
        refused += o.value(QStringLiteral("error")).toInt() == KIVO_APPDC_ERR_BUSY ? 1 : 0;
    // The first 40 or so are answered as malformed, and from then on as too many. More than 150
    // refusals out of 300 allows for over a hundred refills while the messages are read.
    QVERIFY2(refused > sent / 2, qPrintable(QString::number(refused)));
    // The one besides the flood's is the calm client's request; none of the garbage was passed on.
    QCOMPARE(m_dispatched, served + 1);
}

void TestRiloServer::aSustainedFloodIsClosed_data()
{
    // 0 stands for the slower rhythm that the timer handler in the test makes by itself.
    QTest::addColumn<int>("perTick"); // requests every 50 ms, at a budget of 20 per second
    QTest::addColumn<bool>("closed");
    // Ten times the budget: one request gets through now and then, the refusals pile up.
    QTest::newRow("ten times the rate") << 10 << true;
    // Half as much again as the budget: refusals are paid off as they come.
    QTest::newRow("overshooting") << 0 << false;
}

void TestRiloServer::aSustainedFloodIsClosed()
{
    QFETCH(int, perTick);
    QFETCH(bool, closed);
    // Made before the server so that it sees the log from the start; the checks at the end count
    // lines over the whole run.
    const KivoLogCapture log;
    RiloServerConfig config = loopbackConfig();
    config.requestsPerSecond = 20;
    // A small burst, so that refusals begin almost at once. The greedy client sends 200 a second
    // against 20 allowed, some 180 refusals a second, and has its 100 in under a second.
    config.requestBurst = 5;
    config.refusalsBeforeClose = 100;
    startServer(config);
    Client flood;
    Client calm;
    QVERIFY(openGreeted({&flood, &calm}));
    // The overshooting client sends 3 requests every 100 ms (30 per second).
    int tick = 0;
    // Counts up before each request, so ids begin at 1.
    qint64 sent = 0;
    // Declared after the variables its handler refers to, so the timer is destroyed before them.
    QTimer pace;
    pace.setInterval(50);
    QObject::connect(&pace, &QTimer::timeout, [&] {
        // With perTick 0 only every second tick sends: nothing, 3, nothing, 3. In 2.5 seconds that
        // makes about 75 requests against a budget of 5 + 50, so some 20 are refused.
        const int now = perTick > 0 ? perTick : (++tick % 2 == 0 ? 3 : 0);
        // Stops in the middle of a batch when the connection has closed.
        for (int i = 0; i < now && !flood.closed; ++i)
            flood.sendJson(KivoAppDCWire::request(++sent, QStringLiteral("kivo_appdc_user_login"), {}));
    });
    pace.start();
    // Long enough for the flood to pile up its 100 refusals several times over.
    QElapsedTimer clock;
    clock.start();
    // Ends on the close or after 2.5 seconds, whichever comes first. The 10 seconds are only the
    // outer limit of the macro, which runs the event loop that drives the timer.
    QTRY_VERIFY_WITH_TIMEOUT(flood.closed || clock.elapsed() > 2500, 10000);
    // The wait for the calm client further down runs events again and would otherwise let the
    // flood go on.
    pace.stop();
    QCOMPARE(flood.closed, closed);
    int refused = 0;
    for (const QJsonObject &o : qAsConst(flood.received))
        refused += o.value(QStringLiteral("error")).toInt() == KIVO_APPDC_ERR_BUSY ? 1 : 0;
    if (closed) {
        QCOMPARE(flood.socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
        // Closed within a bounded number of refusals: the limit and what its draining let pass.
        QVERIFY2(refused >= 100 && refused <= 140, qPrintable(QString::number(refused)));
        QCOMPARE(log.matching(QStringLiteral("keeps flooding")).size(), 1);
    } else {
        // Without a refusal the row would prove nothing, as a client within its budget is kept
        // anyway.
        QVERIFY2(refused > 0, "the client never went past its budget");
        QVERIFY(!log.contains(QStringLiteral("keeps flooding")));
    }
    // However often refusals and admissions took turns, they are told once for the run.
    QCOMPARE(log.matching(QStringLiteral("sends too many requests: refusing")).size(), 1);
    // The calm connection stayed open through the flood and still has its own budget.
    calm.sendJson(KivoAppDCWire::request(1, QStringLiteral("kivo_appdc_user_login"), {}));
    QVERIFY(calm.waitCount(2));
    QCOMPARE(calm.replyTo(1).value(QStringLiteral("text")).toString(), QStringLiteral("served"));
}

void TestRiloServer::argumentsStayOutOfTheLog()
{
    KivoLogCapture log;
    startServer();
    Client client;
    QVERIFY(client.open(m_server->url()));
    QVERIFY(client.greet());
    const QString secret = QStringLiteral("Sesame-4711-secret");
    // A well-formed request, with a phone number and a secret that must both stay out of the log.
    client.sendJson(KivoAppDCWire::request(5, QStringLiteral("kivo_appdc_user_login"),
                                           {QStringLiteral("13800000000"), secret}));
    // The closing brace is missing, so this fails to parse with the secret in its text. The line
    // logged about it must not quote the message.
    client.sendJson(QStringLiteral("{\"id\":6,\"password\":\"%1\"").arg(secret).toUtf8()); // malformed
    QVERIFY(client.waitCount(3));
    // These two lines have to be there first: they show that the log was captured and both
    // messages were handled. Without them the checks for absence would pass on an empty log.
    QVERIFY(log.contains(QStringLiteral("kivo_appdc_user_login id 5")));
    QVERIFY(log.contains(QStringLiteral("malformed JSON")));
    QVERIFY(!log.contains(secret));
    QVERIFY(!log.contains(QStringLiteral("13800000000")));
}

void TestRiloServer::config_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("problem"); // empty: accepted
    QTest::addColumn<QString>("url");
    // Only paths: no test file is made there, so a row that is accepted shows that parse() does
    // not need to read them.
    const QString cert = QStringLiteral("/etc/rilo/cert.pem");
    const QString key = QStringLiteral("/etc/rilo/key.pem");
    QTest::newRow("default") << QStringList() << QString() << QStringLiteral("ws://127.0.0.1:8181");
    QTest::newRow("loopback v6") << QStringList{QStringLiteral("--listen"), QStringLiteral("[::1]:9000")} << QString()
                                 << QStringLiteral("ws://[::1]:9000");
    QTest::newRow("plain on all addresses")
        << QStringList{QStringLiteral("--listen"), QStringLiteral("0.0.0.0:9000")}
        << QStringLiteral("plain ws is served only on a loopback address") << QString();
    // Also covers the form with "=" in place of a separate argument. The address is never bound,
    // since config() only parses.
    QTest::newRow("plain on a LAN address")
        << QStringList{QStringLiteral("--listen=192.0.2.10:9000")}
        << QStringLiteral("plain ws is served only on a loopback address") << QString();
    QTest::newRow("tls on all addresses")
        << QStringList{QStringLiteral("--listen"), QStringLiteral("0.0.0.0:9443"), QStringLiteral("--cert"), cert,
                       QStringLiteral("--key"), key}
        << QString() << QStringLiteral("wss://0.0.0.0:9443");
    QTest::newRow("cert without key") << QStringList{QStringLiteral("--cert"), cert}
                                      << QStringLiteral("needs its key") << QString();
    QTest::newRow("bad listen") << QStringList{QStringLiteral("--listen"), QStringLiteral("localhost")}
                                << QStringLiteral("--listen must be ADDRESS:PORT") << QString();
    // 70000 does not fit a port, which ends at 65535. It is refused and not cut down to 16 bits.
    QTest::newRow("port too big") << QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:70000")}
                                  << QStringLiteral("--listen must be ADDRESS:PORT") << QString();
    // A misspelt option is an error that names it; otherwise the server would start on its default
    // address without a word.
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--lisen=127.0.0.1:1")}
                                    << QStringLiteral("lisen") << QString();
    QTest::newRow("missing config") << QStringList{QStringLiteral("--config"), QStringLiteral("/nonexistent/rilo.ini")}
                                    << QStringLiteral("cannot be read") << QString();
}

void TestRiloServer::config()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, problem);
    QFETCH(QString, url);
    RiloServerConfig c;
    QString error;
    // The program's name goes first, as in the arguments of a real process, and is not read as an
    // option.
    const bool ok = c.parse(QStringList{QStringLiteral("rilo-server")} + arguments, &error);
    QCOMPARE(ok, problem.isEmpty());
    // A refused row has no address to compare, so its message is checked in place of it.
    if (ok)
        QCOMPARE(c.urlFor(c.port), url);
    else
        QVERIFY2(error.contains(problem), qPrintable(error));
}

// Reads a config file of that text, written in the folder: whether it was accepted.
static bool parseConfigFile(const QTemporaryDir &dir, const QByteArray &text, RiloServerConfig *c, QString *error)
{
    const QString path = dir.filePath(QStringLiteral("rilo-server.ini"));
    QFile f(path);
    // A file that could not be written gives a message of its own, so a row that expects a refusal
    // does not pass by accident: the message lacks the expected words.
    if (!dir.isValid() || !f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) {
        *error = QStringLiteral("the config file cannot be written");
        return false;
    }
    // Closing writes out what is still buffered; parse() opens the file by its path and would
    // otherwise find it short or empty.
    f.close();
    return c->parse({QStringLiteral("rilo-server"), QStringLiteral("--config"), path}, error);
}

void TestRiloServer::clusterAddress_data()
{
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<QString>("problem"); // empty: accepted
    QTest::addColumn<QUrl>("advertised");
    // One message for a missing port, a wrong scheme, a path and a user: an advertised address is
    // scheme, host and port, nothing more.
    const QString bad = QStringLiteral("advertised_url must be a ws:// or wss:// address with a port");
    QTest::newRow("none") << QByteArray() << QString() << QUrl();
    QTest::newRow("plain") << QByteArray("[cluster]\nadvertised_url=ws://127.0.0.12:8181\n") << QString()
                           << QUrl(QStringLiteral("ws://127.0.0.12:8181"));
    QTest::newRow("tls") << QByteArray("[cluster]\nadvertised_url=wss://rilo-2.example:8443\n") << QString()
                         << QUrl(QStringLiteral("wss://rilo-2.example:8443"));
    // A group after [postgresql] is read as well.
    QTest::newRow("after the database") << QByteArray("[postgresql]\ndatabase=rilo\n[cluster]\nadvertised_url=ws://127.0.0.12:8181\n")
                                        << QString() << QUrl(QStringLiteral("ws://127.0.0.12:8181"));
    QTest::newRow("no port") << QByteArray("[cluster]\nadvertised_url=ws://127.0.0.12\n") << bad << QUrl();
    QTest::newRow("http") << QByteArray("[cluster]\nadvertised_url=http://127.0.0.12:8181\n") << bad << QUrl();
    QTest::newRow("with a path") << QByteArray("[cluster]\nadvertised_url=ws://127.0.0.12:8181/x?token=1\n") << bad << QUrl();
    QTest::newRow("with a user") << QByteArray("[cluster]\nadvertised_url=\"ws://me@127.0.0.12:8181\"\n") << bad << QUrl();
    // A misspelt key is refused with its name and its group, so it cannot pass for a setting that
    // was left out.
    QTest::newRow("unknown key") << QByteArray("[cluster]\nadvertise=ws://127.0.0.12:8181\n")
                                 << QStringLiteral("unknown key \"advertise\" in [cluster]") << QUrl();
}

void TestRiloServer::clusterAddress()
{
    QFETCH(QByteArray, group);
    QFETCH(QString, problem);
    QFETCH(QUrl, advertised);
    QTemporaryDir dir;
    RiloServerConfig c;
    QString error;
    // The row's group is appended to a complete [server] group ending in a line break, so it
    // starts on a line of its own.
    QCOMPARE(parseConfigFile(dir, "[server]\nlisten=127.0.0.1:9100\n" + group, &c, &error), problem.isEmpty());
    if (problem.isEmpty())
        QCOMPARE(c.advertisedUrl, advertised);
    else
        QVERIFY2(error.contains(problem), qPrintable(error));
}

void TestRiloServer::documentsFolder_data()
{
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<QString>("problem"); // empty: accepted
    QTest::addColumn<QString>("folder");  // relative to the config file's folder
    // Without a folder of their own, documents go to the store, which documentsFolder() sets to
    // data/store in every row.
    QTest::newRow("none: the store's") << QByteArray() << QString() << QStringLiteral("data/store");
    QTest::newRow("relative") << QByteArray("[documents]\nfolder=shared/docs\n") << QString() << QStringLiteral("shared/docs");
    QTest::newRow("absolute") << QByteArray("[documents]\nfolder=/srv/rilo/documents\n") << QString()
                              << QStringLiteral("/srv/rilo/documents");
    QTest::newRow("empty: the store's") << QByteArray("[documents]\nfolder=\n") << QString() << QStringLiteral("data/store");
    QTest::newRow("unknown key") << QByteArray("[documents]\npath=/srv\n")
                                 << QStringLiteral("unknown key \"path\" in [documents]") << QString();
}

void TestRiloServer::documentsFolder()
{
    QFETCH(QByteArray, group);
    QFETCH(QString, problem);
    QFETCH(QString, folder);
    QTemporaryDir dir;
    RiloServerConfig c;
    QString error;
    QCOMPARE(parseConfigFile(dir, "[server]\nlisten=127.0.0.1:9100\nstore=data/store\n" + group, &c, &error),
             problem.isEmpty());
    // A relative folder is looked up from the config file's folder, not from the directory the
    // test runs in; an absolute one is taken as it stands.
    if (problem.isEmpty())
        QCOMPARE(c.documentsFolderOrStore(), QDir::isAbsolutePath(folder) ? folder : dir.filePath(folder));
    else
        QVERIFY2(error.contains(problem), qPrintable(error));
}

void TestRiloServer::configFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("rilo-server.ini"));
    // Replaces the whole file each time, so no key of an earlier text is left. The file is closed
    // when the lambda returns, before parse() reads it.
    auto write = [&](const QByteArray &text) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    write("[server]\nlisten=127.0.0.1:9100\nstore=data/store\nmax_frame_bytes=4096\n"
          "requests_per_second=5\nrequest_burst=9\n");
    RiloServerConfig c;
    QString error;
    // The command line wins over the file; relative paths are taken from the file's folder.
    QVERIFY2(c.parse({QStringLiteral("rilo-server"), QStringLiteral("--config"), path, QStringLiteral("--listen"),
                      QStringLiteral("127.0.0.1:9200")},
                     &error),
             qPrintable(error));
    QCOMPARE(c.port, quint16(9200));
    QCOMPARE(c.store, dir.filePath(QStringLiteral("data/store")));
    QCOMPARE(c.maxFrameBytes, qint64(4096));
    QCOMPARE(c.requestsPerSecond, 5);
    QCOMPARE(c.requestBurst, 9);

    write("[server]\nrequests_per_second=-3\n");
    RiloServerConfig bad;
    // Refused for its value; the next one is refused for its key. In both cases the message names
    // the key to look for.
    QVERIFY(!bad.parse({QStringLiteral("rilo-server"), QStringLiteral("--config"), path}, &error));
    QVERIFY2(error.contains(QLatin1String("requests_per_second must be a number")), qPrintable(error));
    write("[server]\nlistne=127.0.0.1:1\n");
    QVERIFY(!bad.parse({QStringLiteral("rilo-server"), QStringLiteral("--config"), path}, &error));
    QVERIFY2(error.contains(QLatin1String("unknown key \"listne\"")), qPrintable(error));

    // The limits on documents and rooms: defaults, the file's values, and values refused.
    const RiloServerConfig defaults;
    // 1 << 30 is 1 GiB and 4 << 20 further down is 4 MiB. The shift is done on qint64, the type of
    // these fields.
    QCOMPARE(defaults.documentQuotaBytes, qint64(1) << 30);
    QCOMPARE(defaults.uploadIdleSeconds, 60);
    QCOMPARE(defaults.conversionSeconds, 60);
    QCOMPARE(defaults.roomModules, 100);
    QCOMPARE(defaults.roomModuleBytes, qint64(4) << 20);
    // check() gives the text of a problem, so empty means that the defaults are accepted together.
    QVERIFY(defaults.check().isEmpty());
    write("[server]\ndocument_quota_bytes=0\nupload_idle_seconds=5\nconversion_seconds=20\nroom_modules=7\n"
          "room_module_bytes=65536\nsend_queue_bytes=262144\n");
    RiloServerConfig limits;
    QVERIFY2(limits.parse({QStringLiteral("rilo-server"), QStringLiteral("--config"), path}, &error), qPrintable(error));
    // 0 is accepted for the quota, while -1 is refused in the list below; for upload_idle_seconds
    // and room_modules 0 is refused already.
    QCOMPARE(limits.documentQuotaBytes, qint64(0));
    QCOMPARE(limits.uploadIdleSeconds, 5);
    QCOMPARE(limits.conversionSeconds, 20);
    QCOMPARE(limits.roomModules, 7);
    QCOMPARE(limits.roomModuleBytes, qint64(65536));
    // Half of the send queue given in the file: 262144 / 2 = 131072.
    QCOMPARE(limits.largestMessageBytes(), qint64(131072));
    // The file's 65536 is exactly a quarter of the queue, 262144 / 4, so here the setting and its
    // cap agree.
    QCOMPARE(limits.roomModuleBytesServed(), qint64(65536));
    // A joining member gets every module in one message: the modules' bytes served stay within
    // a quarter of the send queue.
    limits.roomModuleBytes = 1 << 20;
    // Asking for 1 MiB is not refused: check() accepts it, and only what is served is held down to
    // 65536.
    QVERIFY(limits.check().isEmpty());
    QCOMPARE(limits.roomModuleBytesServed(), qint64(65536));
    // Each line is written as the only key of [server], so a refusal can come from nothing else.
    const struct
    {
        const char *text;
        const char *problem;
    } refused[] = {{"upload_idle_seconds=0", "upload_idle_seconds must be a number"},
                   {"conversion_seconds=x", "conversion_seconds must be a number"},
                   {"room_modules=0", "room_modules must be a number"},
                   {"document_quota_bytes=-1", "document_quota_bytes must be a number"}};
    for (const auto &r : refused) {
        write(QByteArray("[server]\n") + r.text + "\n");
        // A fresh configuration for each line, so that no value of an earlier parse plays a part.
        RiloServerConfig c;
        QVERIFY2(!c.parse({QStringLiteral("rilo-server"), QStringLiteral("--config"), path}, &error), r.text);
        QVERIFY2(error.contains(QLatin1String(r.problem)), qPrintable(error));
    }
}

bool TestRiloServer::startSecureServer(const QTemporaryDir &dir, QSslConfiguration *trust)
{
    const QString cert = dir.filePath(QStringLiteral("cert.pem"));
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-keyout"), key, QStringLiteral("-out"),
                   cert});
    // Also false when there is no openssl program to start; callers then skip the test and do not
    // fail it.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        return false;
    RiloServerConfig c = loopbackConfig();
    c.cert = cert;
    c.key = key;
    startServer(c);
    QFile certFile(cert);
    if (!certFile.open(QIODevice::ReadOnly))
        return false;
    *trust = QSslConfiguration::defaultConfiguration();
    // Replaces the system's list of authorities, so this certificate is the only one accepted.
    trust->setCaCertificates(QSslCertificate::fromDevice(&certFile));
    // Makes the client refuse the connection when the certificate does not check out, so a
    // successful open() proves that it did.
    trust->setPeerVerifyMode(QSslSocket::VerifyPeer);
    return true;
}

void TestRiloServer::secureHello()
{
    QTemporaryDir dir;
    QSslConfiguration trust;
    if (!startSecureServer(dir, &trust))
        QSKIP("openssl could not make a test certificate");
    QCOMPARE(m_server->url().scheme(), QStringLiteral("wss"));
    Client client;
    // Has to be set before open(), as the handshake uses the configuration found at that time.
    client.socket.setSslConfiguration(trust);

    QList<QSslError> errors;
    // Only collects the errors and does not ignore them; the list is shown to be empty after the
    // greeting.
    QObject::connect(&client.socket, &QWebSocket::sslErrors, [&](const QList<QSslError> &e) { errors += e; });
    QVERIFY(client.open(m_server->url()));
    QVERIFY(client.greet());
    QVERIFY(errors.isEmpty());

    // A plain ws client gets nothing from a wss server.
    Client plain;
    QUrl plainUrl = m_server->url();
    plainUrl.setScheme(QStringLiteral("ws"));
    plain.socket.open(plainUrl);
    // A connection that never got through its handshake need not report a disconnect, so the state
    // of the socket counts as well.
    QTRY_VERIFY_WITH_TIMEOUT(plain.closed || plain.socket.state() == QAbstractSocket::UnconnectedState, 10000);
    QVERIFY(plain.received.isEmpty());
}

void TestRiloServer::pushesArriveWholeAtEverySize_data()
{
    QTest::addColumn<bool>("secure");
    // Threads that write besides the event loop; with 0 the event loop does the writing alone.
    QTest::addColumn<int>("helpers");
    QTest::newRow("ws") << false << 0;
    QTest::newRow("wss") << true << 0;
    // The writes to the two connections shared with helper threads.
    QTest::newRow("ws, written by helpers") << false << 2;
}

void TestRiloServer::pushesArriveWholeAtEverySize()
{
    QFETCH(bool, secure);
    QFETCH(int, helpers);
    QTemporaryDir dir;
    QSslConfiguration trust;
    Client first;
    Client second;
    if (!secure) {
        RiloServerConfig config = loopbackConfig();
        config.writeHelpers = helpers;
        // Equal to the number of clients in this test, so that two connections are enough for the
        // writes to be shared out.
        config.writesSpreadFrom = 2;
        startServer(config);
    } else {
        if (!startSecureServer(dir, &trust))
            QSKIP("openssl could not make a test certificate");
        first.socket.setSslConfiguration(trust);
        second.socket.setSslConfiguration(trust);
    }
    QVERIFY(openGreeted({&first, &second}));
    // The tests push to the server's own list of connections, so both have to be in it first.
    QTRY_COMPARE(m_server->connections().size(), 2);
    // Text lengths on both sides of each size the header tells in another way (7 bits, 16 bits,
    // 64 bits), and past the largest frame sent as one; one text not ASCII (bytes, not letters).
    const int overhead = KivoAppDCWire::push(QStringLiteral("t"), {{QStringLiteral("text"), QString()}}).size();
    QStringList texts;
    // The first size gives an empty text. The others each get the next letter ('b' for 125, 'c'
    // for 126), so a mixed-up or spliced message differs from the one expected.
    for (const int bytes : {overhead, 125, 126, 127, 65535, 65536, RiloServerConnection::kLargestWireFrame,
                            RiloServerConnection::kLargestWireFrame + 1})
        texts << QString(bytes - overhead, QLatin1Char(char('a' + texts.size())));
    // The letters take two, three and four bytes in UTF-8, so a frame length counted in characters
    // would cut the message short.
    texts << QStringLiteral("\u00fc\u20ac\U0001F600 zw\u00f6lf");
    // Then, in one go, more than the network takes at once (what it leaves waits in the
    // connection's buffer), with a text past one frame among them.
    for (int i = 0; i < 24; ++i)
        texts << QString(i == 12 ? RiloServerConnection::kLargestWireFrame + 1 : 400 * 1024, QLatin1Char(char('A' + i)));
    // Every connection gets the same pushes, in order (the frame made once goes to both).
    for (const QString &text : qAsConst(texts)) {
        // Both connections get a text before the next one begins, and no events run in between, so
        // everything is queued before the clients read.
        for (RiloServerConnection *c : m_server->connections())
            m_server->sendPush(c, QStringLiteral("t"), {{QStringLiteral("text"), text}});
    }
    for (Client *client : {&first, &second}) {
        // Waiting for the first client runs the same event loop that serves the second, so both
        // receive meanwhile.
        QVERIFY(client->waitCount(1 + texts.size()));
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(client->received.at(1 + i).value(QStringLiteral("text")).toString(), texts.at(i));
        QVERIFY(!client->closed);
    }
}

void TestRiloServer::framesOfOnePassGoInOneWrite_data()
{
    QTest::addColumn<int>("helpers");
    QTest::newRow("written by the event loop") << 0;
    QTest::newRow("written by helpers") << 1;
}

void TestRiloServer::framesOfOnePassGoInOneWrite()
{
    QFETCH(int, helpers);
    RiloServerConfig config = loopbackConfig();
    config.writeHelpers = helpers;
    config.writesSpreadFrom = 2;
    startServer(config);
    Client first;
    Client second;
    QVERIFY(openGreeted({&first, &second}));
    QTRY_COMPARE(m_server->connections().size(), 2);
    // Taken once and used to the end, so both clients have to stay connected throughout. The order
    // of the list is also the order of the counts.
    const QList<RiloServerConnection *> connections = m_server->connections();
    const auto writes = [&connections] {
        QList<qint64> counts;
        for (RiloServerConnection *c : connections)
            counts << c->writes();
        return counts;
    };
    // Works on its own copy of the list, so the counts taken at the start stay as they were.
    const auto plus = [](QList<qint64> counts, int n) {
        for (qint64 &count : counts)
            count += n;
        return counts;
    };
    // Three, one and two events, so a pass with a single push is covered as well as those with
    // several.
    const QStringList passes[] = {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                                  {QStringLiteral("d")},
                                  {QStringLiteral("e"), QStringLiteral("f")}};
    // Each pass's pushes (several events) to both connections; each pass is written at its end,
    // in one write to each connection.
    const QList<qint64> before = writes();
    QStringList sent;
    int pass = 0;
    // The first pass makes six pushes, three to each connection, yet each count may rise by one
    // only.
    for (const QStringList &texts : passes) {
        for (const QString &text : texts) {
            for (RiloServerConnection *c : connections)
                m_server->sendPush(c, QStringLiteral("t"), {{QStringLiteral("text"), text}});
        }
        sent += texts;
        // Returning to the event loop is what ends a pass. Run between the pushes, it would split
        // them over several writes.
        QCoreApplication::processEvents();
        // Compared with the counts before the first pass: after the third, each connection stands
        // at its start plus 3.
        QCOMPARE(writes(), plus(before, ++pass));
    }
    // Sharing a write must not merge the messages: each push still arrives as one of its own, in
    // the order sent.
    for (Client *client : {&first, &second}) {
        QVERIFY(client->waitCount(1 + sent.size()));
        QStringList texts;
        for (int i = 1; i < client->received.size(); ++i)
            texts << client->received.at(i).value(QStringLiteral("text")).toString();
        QCOMPARE(texts, sent);
    }
}

void TestRiloServer::programEndsOnSigterm()
{
    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("server.log"));
    QProcess server;
    server.start(QStringLiteral(RILO_SERVER_PROGRAM),
                 {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--store"),
                  dir.filePath(QStringLiteral("store")), QStringLiteral("--log"), logPath});
    QVERIFY(server.waitForStarted());
    QByteArray said;
    // Port 0 leaves the choice to the system, so the address is taken from what the program
    // prints. That output is kept in said to explain a failure.
    const QUrl url = kivoServerListeningUrl(server, 10000, &said);
    QVERIFY2(!url.isEmpty(), said.constData());
    QCOMPARE(url.scheme(), QStringLiteral("ws"));
    QVERIFY(url.port() > 0);

    Client client;
    QVERIFY(client.open(url));
    QVERIFY(client.greet());
    server.terminate(); // SIGTERM
    // Blocks without running this thread's event loop, so the client reads nothing meanwhile. The
    // program has to finish without help from a connected client.
    QVERIFY(server.waitForFinished(10000));
    // A process killed by the signal would count as crashed; a normal exit with 0 shows that it
    // caught the signal and shut down in order.
    QCOMPARE(server.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.exitCode(), 0);
    // The close was sent before the program ended and is read only now, when events run again.
    QTRY_VERIFY(client.closed);
    QCOMPARE(client.socket.closeCode(), QWebSocketProtocol::CloseCodeGoingAway);
    // Read after the exit, when the log is complete.
    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray lines = log.readAll();
    QVERIFY2(lines.contains("said hello"), lines.constData());
    QVERIFY2(lines.contains("signal 15: shutting down"), lines.constData());
    // Neither the group nor others may read the log.
    QCOMPARE(log.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}

void TestRiloServer::programRefusesPlainWsOffLoopback()
{
    QProcess server;
    server.start(QStringLiteral(RILO_SERVER_PROGRAM), {QStringLiteral("--listen"), QStringLiteral("0.0.0.0:0")});
    // The program has to end by itself: nothing stops it here, and a server that did start would
    // run into the 10 seconds.
    QVERIFY(server.waitForFinished(10000));
    // A code of its own for a refused configuration, apart from the 0 of an orderly shutdown.
    QCOMPARE(server.exitCode(), 2);
    QVERIFY(server.readAllStandardError().contains("plain ws is served only on a loopback address"));
}

void TestRiloServer::programLogsRequestsOnlyAtDebugLevel_data()
{
    QTest::addColumn<bool>("debug");
    QTest::newRow("notice") << false;
    QTest::newRow("debug") << true;
}

void TestRiloServer::programLogsRequestsOnlyAtDebugLevel()
{
    QFETCH(bool, debug);
    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("server.log"));
    QFile ini(dir.filePath(QStringLiteral("rilo-server.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The request budget is so large that none of the 200 requests is refused, while 5 log lines a
    // second is low enough for the forty clients to run into.
    ini.write("[server]\nrequests_per_second=100000\nrequest_burst=100000\nlog_lines_per_second=5\n");
    ini.close();
    QStringList args{QStringLiteral("--config"), ini.fileName(), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                     QStringLiteral("--store"), dir.filePath(QStringLiteral("store")), QStringLiteral("--log"), logPath};
    if (debug)
        args << QStringLiteral("--debug");
    QProcess server;
    server.start(QStringLiteral(RILO_SERVER_PROGRAM), args);
    QVERIFY(server.waitForStarted());
    QByteArray said;
    const QUrl url = kivoServerListeningUrl(server, 10000, &said);
    QVERIFY2(!url.isEmpty(), said.constData());
    // Two hundred requests of one client, and forty clients that come and go.
    KivoTestWireClient client;
    QVERIFY(!client.connectTo(url).isEmpty());
    for (int i = 0; i < 200; ++i)
        client.socket.sendTextMessage(QString::fromUtf8(
            KivoAppDCWire::request(client.nextId++, QStringLiteral("kivo_appdc_country_search"), {QStringLiteral("C")})));
    // nextId has already moved past the last request sent.
    const qint64 last = client.nextId - 1;
    // Once the last request is answered, the server has taken in all 200, so their log lines are
    // due by the time the program ends.
    QVERIFY(!client.waitFor([last](const QJsonObject &o) { return o.value(QStringLiteral("id")).toDouble() == last; }).isEmpty());
    for (int i = 0; i < 40; ++i) {
        KivoTestWireClient passing;
        QVERIFY(!passing.connectTo(url).isEmpty());
        passing.socket.close();
        // Each client is seen to close before the next one opens, so the server meets forty
        // separate visits.
        QTRY_VERIFY(passing.closed);
    }
    server.terminate();
    QVERIFY(server.waitForFinished(10000));
    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray lines = log.readAll();
    // All 200 are expected at debug level in spite of the limit of 5 a second, so that limit must
    // not touch the debug lines.
    QCOMPARE(lines.count(": kivo_appdc_country_search id "), debug ? 200 : 0);
    // The hundred and twenty notice lines of the forty clients came faster than five a second.
    QVERIFY2(lines.contains("lines left out (more than 5 a second)"), lines.constData());
}

// Runs on a QCoreApplication, so no display is needed. The moc file is included below because the
// class with Q_OBJECT is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestRiloServer)
#include "tst_riloserver.moc"
