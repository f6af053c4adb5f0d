// The media rooms against a real Janus started here on 127.0.0.1 with the config that
// scripts/janus-config writes (skipped where the janus program is missing): a meeting's room
// is made and destroyed, a member's token admits that member and no one else and is withdrawn
// when the member leaves; the admin key and the tokens stay out of both logs; Janus listens on
// loopback only. Without Janus every call answers a clear error at once and the outage is
// logged once; a Janus without the VideoRoom plugin counts as none. A server started anew with
// the same room key reaches the rooms a run that died left: it destroys an ended meeting's room
// and makes a running meeting's room anew (old tokens refused). And the config's [janus]
// group with its refusals, and its list of several instances as a pool. With the room service on real sockets: each member admitted to a
// running meeting gets a token of its own that Janus accepts and no other member sees, leaving,
// a loss after the grace time and the meeting's end withdraw it; a member whose camera id
// another took gets it won back (the holder kicked, new ids, confirmed once it is in under
// them, and told to no other member), and is granted new ids even when the holder cannot be put out (the room gone
// from Janus, Janus stalled); without Janus meetings run as before. Janus's API asks for the
// secret made from the admin key: a stranger (no secret, another one, the admin key itself)
// opens no session. A member's signalling relayed by the server publishes under its own ids and
// name only, in its own room, and may ask nothing that is the server's (lists, kicks, rooms,
// forwarding, another member's handle or feed); a member put out of the meeting loses its
// session at Janus with what it joined, and whatever it signals after is refused.
#include "server/rilojanuslink.h"
#include "server/rilojanuspool.h"
#include "server/rilojanusrelayrules.h"
#include "server/rilojanusrooms.h"
#include "server/riloroomservice.h"
#include "server/rilorequestrouter.h"
#include "server/riloserver.h"
#include "server/riloserverconfig.h"
#include "server/riloserverconnection.h"

#include "platform/oscompat/kivoprocess.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoscopedtimescale.h"
#include "tests/support/kivotestwireclient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <optional>

#include <signal.h>

namespace {

const QString kAdminKey = QStringLiteral("test-admin-key-0123456789abcdef");
// How long the test waits for Janus (a program of its own, through a socket) to answer or to have
// done what the server asked of it: a loaded machine may be slow to run it. The waits end as soon
// as the answer is there.
constexpr int kJanusWaitMs = 20000;

quint16 freePort()
{
    QTcpServer s;
    if (!s.listen(QHostAddress::LocalHost, 0))
        return 0;
    return s.serverPort();
}

// Waits for a call's answer.
std::optional<RiloJanusRooms::Result> await(const std::function<void(RiloJanusRooms::Done)> &call, int ms = 10000)
{
    std::optional<RiloJanusRooms::Result> result;
    call([&](const RiloJanusRooms::Result &r) { result = r; });
    (void)QTest::qWaitFor([&] { return result.has_value(); }, ms);
    return result;
}

// A call's answer when it came at once: with the events already posted, before any timer or
// anything from the network ran (so however late a busy machine runs them); none otherwise.
std::optional<RiloJanusRooms::Result> atOnce(const std::function<void(RiloJanusRooms::Done)> &call)
{
    std::optional<RiloJanusRooms::Result> result;
    call([&](const RiloJanusRooms::Result &r) { result = r; });
    QCoreApplication::sendPostedEvents();
    return result;
}

// A Janus API client of its own: one session, handles on it. With the API secret (made from
// the admin key, as the server has it) it plays one who holds the server's keys; without, a
// stranger.
class JanusProbe
{
public:
    explicit JanusProbe(const QString &apiSecret = RiloJanusRooms::apiSecretFor(kAdminKey))
        : m_apiSecret(apiSecret)
    {
    }
    bool open(const QUrl &url)
    {
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString &m) {
            m_received.append(QJsonDocument::fromJson(m.toUtf8()).object());
        });
        QNetworkRequest request(url);
        request.setRawHeader("Sec-WebSocket-Protocol", "janus-protocol");
        QSignalSpy connected(&m_socket, &QWebSocket::connected);
        m_socket.open(request);
        if (!connected.wait(kJanusWaitMs))
            return false;
        m_session = static_cast<qint64>(call({{"janus", "create"}}).value("data").toObject().value("id").toDouble());
        return m_session != 0;
    }
    qint64 attach()
    {
        return static_cast<qint64>(call({{"janus", "attach"}, {"plugin", "janus.plugin.videoroom"}})
                                       .value("data")
                                       .toObject()
                                       .value("id")
                                       .toDouble());
    }
    // The plugin's data of the answer (synchronous requests) or of the event (asynchronous ones).
    QJsonObject request(qint64 handle, const QJsonObject &body)
    {
        return call({{"janus", "message"}, {"handle_id", handle}, {"body", body}})
            .value("plugindata")
            .toObject()
            .value("data")
            .toObject();
    }
    // The names the room's participants show.
    QStringList participants(qint64 room)
    {
        QStringList names;
        for (const QJsonValue &p : request(attach(), {{"request", "listparticipants"}, {"room", room}}).value("participants").toArray())
            names << p.toObject().value("display").toString();
        return names;
    }
    bool exists(qint64 room)
    {
        const qint64 h = attach();
        return request(h, {{"request", "exists"}, {"room", room}}).value("exists").toBool();
    }
    // A publisher's join with this token (none when empty) and name, on a handle of its own: the
    // plugin's answer ("joined", or an error_code).
    QJsonObject join(qint64 room, const QString &token, const QString &display = QStringLiteral("probe"))
    {
        QJsonObject body{{"request", "join"}, {"ptype", "publisher"}, {"room", room}, {"display", display}};
        if (!token.isEmpty())
            body.insert("token", token);
        return request(attach(), body);
    }

private:
    QJsonObject call(QJsonObject message)
    {
        const QString transaction = QString::number(++m_transaction);
        message.insert("transaction", transaction);
        if (m_session)
            message.insert("session_id", m_session);
        if (!m_apiSecret.isEmpty())
            message.insert("apisecret", m_apiSecret);
        m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
        QJsonObject answer;
        (void)QTest::qWaitFor(
            [&] {
                for (const QJsonObject &o : qAsConst(m_received)) {
                    if (o.value("transaction").toString() == transaction && o.value("janus").toString() != "ack") {
                        answer = o;
                        return true;
                    }
                }
                return false;
            },
            kJanusWaitMs);
        return answer;
    }

    QString m_apiSecret;
    QWebSocket m_socket;
    QList<QJsonObject> m_received;
    qint64 m_session = 0;
    int m_transaction = 0;
};

// Janus with the config scripts/janus-config writes into `config` (its output in the folder
// above, janus.log); without the VideoRoom plugin when !videoRoom. Null when it cannot start.
std::unique_ptr<QProcess> launchJanus(const QString &janus, const QString &config, quint16 port, bool videoRoom)
{
    QProcess writer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RILO_JANUS_ADMIN_KEY"), kAdminKey);
    writer.setProcessEnvironment(env);
    const quint16 rtp = static_cast<quint16>(20000 + (port % 20000));
    writer.start(QStringLiteral("bash"), {QStringLiteral(RILO_SOURCE_DIR "/scripts/janus-config"), config,
                                          QStringLiteral("--ws"), QStringLiteral("127.0.0.1:%1").arg(port),
                                          QStringLiteral("--rtp-ports"), QStringLiteral("%1-%2").arg(rtp).arg(rtp + 99),
                                          QStringLiteral("--ice-interfaces"), QStringLiteral("lo")});
    if (!writer.waitForFinished(30000) || writer.exitCode() != 0) {
        qWarning("janus-config: %s", writer.readAllStandardError().constData());
        return nullptr;
    }
    if (!videoRoom && !QFile::remove(config + QStringLiteral("/plugins/libjanus_videoroom.so")))
        return nullptr;
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardOutputFile(QFileInfo(config).absolutePath() + QStringLiteral("/janus.log"));
    process->start(janus, {QStringLiteral("-C"), config + QStringLiteral("/janus.jcfg"), QStringLiteral("-F"), config});
    if (!process->waitForStarted(5000))
        return nullptr;
    return process;
}

// A rilo-server on 127.0.0.1 with the room service on these media rooms: the session of a
// hello "member-N" is member N's; meeting "mw" has host 1 and a waiting room.
std::unique_ptr<RiloServer> roomServer(RiloJanusRooms *media, std::unique_ptr<RiloRoomService> *service)
{
    RiloServerConfig config;
    config.address = QHostAddress(QHostAddress::LocalHost);
    config.port = 0;
    auto server = std::make_unique<RiloServer>(config);
    server->setResumer([](RiloServerConnection *c, const QByteArray &token) {
        c->memberId = token.startsWith("member-") ? token.mid(7).toUInt() : 0;
        return c->memberId != 0;
    });
    *service = std::make_unique<RiloRoomService>(server.get());
    RiloRequestRouter router(server.get());
    router.serve(QLatin1String(RiloRoomService::kCallPrefix), service->get(), &RiloRoomService::serve);
    router.install();
    (*service)->setMeetingLookup([](const QString &meeting, RiloRoomService::Meeting *out) {
        out->id = meeting;
        out->hostId = 1;
        out->waitingRoom = true;
        return meeting == QLatin1String("mw");
    });
    (*service)->setNameLookup([](quint32 member) { return QStringLiteral("Member %1").arg(member); });
    (*service)->setMediaRooms(new RiloJanusPool(QList<RiloJanusRooms *>{media}, service->get()));
    QString error;
    if (!server->start(&error))
        return nullptr;
    return server;
}

// A member of meeting "mw" on a connection of its own, its join answered.
bool enterMeeting(KivoTestWireClient *client, const QUrl &url, quint32 member)
{
    return !client->connectTo(url, QStringLiteral("member-%1").arg(member)).isEmpty()
        && client->code(QStringLiteral("room_join"), {QVariantMap{{"room", "mw"}}}) == 0;
}

// A member's client as the server relays it: requests of Janus's API through
// RiloJanusRooms::relay(), each answered by the relayed message with its transaction.
class RelayedMember
{
public:
    RelayedMember(RiloJanusRooms *rooms, const QString &meeting, const QString &member)
        : m_rooms(rooms)
        , m_meeting(meeting)
        , m_member(member)
    {
        QObject::connect(rooms, &RiloJanusRooms::relayed, &m_context,
                         [this](const QString &meeting, const QString &member, const QJsonObject &message) {
                             if (meeting == m_meeting && member == m_member)
                                 m_received.append(message);
                         });
    }
    // The answer (an acknowledgement only where it is the whole answer); empty when none came.
    QJsonObject call(QJsonObject message, bool ackEnds = false)
    {
        const QString transaction = QStringLiteral("t%1").arg(++m_transaction);
        message.insert("transaction", transaction);
        m_rooms->relay(m_meeting, m_member, message);
        QJsonObject answer;
        (void)QTest::qWaitFor(
            [&] {
                for (const QJsonObject &o : qAsConst(m_received))
                    if (o.value("transaction").toString() == transaction && (ackEnds || o.value("janus").toString() != "ack")) {
                        answer = o;
                        return true;
                    }
                return false;
            },
            kJanusWaitMs);
        return answer;
    }
    qint64 create() { return static_cast<qint64>(call({{"janus", "create"}}).value("data").toObject().value("id").toDouble()); }
    qint64 attach()
    {
        return static_cast<qint64>(
            call({{"janus", "attach"}, {"plugin", "janus.plugin.videoroom"}}).value("data").toObject().value("id").toDouble());
    }
    QJsonObject ask(qint64 handle, const QJsonObject &body)
    {
        return call({{"janus", "message"}, {"handle_id", handle}, {"body", body}});
    }
    // The plugin's data of an answer.
    static QJsonObject data(const QJsonObject &answer)
    {
        return answer.value("plugindata").toObject().value("data").toObject();
    }
    // The error code of an answer (Janus's, else the plugin's; 0 for none).
    static int errorOf(const QJsonObject &answer)
    {
        if (answer.value("janus").toString() == QLatin1String("error"))
            return answer.value("error").toObject().value("code").toInt();
        return data(answer).value("error_code").toInt();
    }

private:
    RiloJanusRooms *m_rooms;
    QString m_meeting;
    QString m_member;
    QObject m_context;
    QList<QJsonObject> m_received;
    int m_transaction = 0;
};

QJsonObject publisherJoin(qint64 room, qint64 id, const QString &display)
{
    return {{"request", "join"}, {"ptype", "publisher"}, {"room", room}, {"id", id}, {"display", display}, {"token", "made-up"}};
}

QJsonObject mediaPush(KivoTestWireClient &client)
{
    return client.waitFor([](const QJsonObject &o) { return o.value("push").toString() == QLatin1String("media"); });
}

bool received(const KivoTestWireClient &client, const QString &text)
{
    for (const QJsonObject &o : client.received) {
        if (QJsonDocument(o).toJson().contains(text.toUtf8()))
            return true;
    }
    return false;
}

void endJanus(QProcess *process)
{
    process->terminate();
    if (!process->waitForFinished(10000))
        process->kill();
    process->waitForFinished(5000);
}

// A link of the test's own: what the rooms send is kept, and answered as Janus answers a
// session's start (info with the VideoRoom plugin, a session, a handle) and every VideoRoom
// request (success), each on the event loop; close() is Janus going away.
class ScriptedLink : public RiloJanusLink
{
public:
    void open(const QNetworkRequest &request) override
    {
        ++opened;
        protocol = request.rawHeader("Sec-WebSocket-Protocol");
        m_open = true;
        QMetaObject::invokeMethod(this, [this] { emit connected(); }, Qt::QueuedConnection);
    }
    bool isClosed() const override { return !m_open; }
    void sendText(const QString &text) override
    {
        const QJsonObject request = QJsonDocument::fromJson(text.toUtf8()).object();
        sent.append(request);
        const QString kind = request.value(QStringLiteral("janus")).toString();
        QJsonObject answer{{QStringLiteral("transaction"), request.value(QStringLiteral("transaction"))}};
        if (kind == QLatin1String("info")) {
            answer.insert(QStringLiteral("janus"), QStringLiteral("server_info"));
            answer.insert(QStringLiteral("plugins"), QJsonObject{{QStringLiteral("janus.plugin.videoroom"), QJsonObject()}});
        } else if (kind == QLatin1String("message")) {
            answer.insert(QStringLiteral("janus"), QStringLiteral("success"));
            answer.insert(QStringLiteral("plugindata"),
                          QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("videoroom"), QStringLiteral("created")},
                                                                          {QStringLiteral("room"), 4242}}}});
        } else {
            answer.insert(QStringLiteral("janus"), QStringLiteral("success"));
            answer.insert(QStringLiteral("data"), QJsonObject{{QStringLiteral("id"), 7000 + sent.size()}});
        }
        const QString reply = QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
        QMetaObject::invokeMethod(this, [this, reply] {
            if (m_open)
                emit textReceived(reply);
        }, Qt::QueuedConnection);
    }
    void abort() override { close(); }
    QString errorString() const override { return QString(); }
    void close()
    {
        if (!std::exchange(m_open, false))
            return;
        emit disconnected();
    }

    int opened = 0;
    QByteArray protocol;
    QList<QJsonObject> sent;

private:
    bool m_open = false;
};

} // namespace

class TestRiloJanusRooms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void roomTokensAndDestroy();
    void callsInARowKeepTheirOrder();
    void meetingMembersGetTokensOfTheirOwn();
    void anIdTakenIsWonBackThroughTheService();
    void anIdTakenIsGrantedAnewWhenItsHolderCannotBePutOut_data();
    void anIdTakenIsGrantedAnewWhenItsHolderCannotBePutOut();
    void meetingsRunWithoutJanus();
    void strangersOpenNoSession_data();
    void strangersOpenNoSession();
    void membersSignalOnlyAsThemselves();
    void aRemovedMemberSignalsNoMore();
    void secretsStayOutOfTheLogs();
    void listensOnLoopbackOnly();
    void roomsOfMeetingsEndedWhileAwayAreDestroyedWhenBack();
    void janusGoneAnswersErrors();
    void aServerStartedAnewReachesTheRoomsItLeft();
    void janusAbsentAnswersAtOnceAndLogsOnce();
    void janusWithoutVideoRoomIsNoMediaServer();
    void aLinkOfTheCallersCarriesJanussMessages();
    void notConfigured();
    void configFile_data();
    void configFile();
    void severalInstancesInTheConfig();

private:
    bool startJanus();
    void stopJanus();
    QString janusState() const;
    // The media rooms' settings for the Janus on that port (0: the shared one).
    RiloJanusRooms::Settings settings(quint16 port = 0) const;

    QTemporaryDir m_dir;
    QString m_janus;
    quint16 m_port = 0;
    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<KivoLogCapture> m_log;
    std::unique_ptr<RiloJanusRooms> m_rooms;
};

RiloJanusRooms::Settings TestRiloJanusRooms::settings(quint16 port) const
{
    RiloJanusRooms::Settings s;
    s.url = QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port ? port : m_port));
    s.adminKey = kAdminKey;
    s.retryMs = 100;
    s.requestTimeoutMs = 5000;
    return s;
}

bool TestRiloJanusRooms::startJanus()
{
    m_process = launchJanus(m_janus, m_dir.filePath(QStringLiteral("janus")), m_port, true);
    return m_process != nullptr;
}

void TestRiloJanusRooms::stopJanus()
{
    if (!m_process)
        return;
    endJanus(m_process.get());
    m_process.reset();
}

// Why Janus may not answer, for a failure's message: whether its process still runs, and the
// end of its log.
QString TestRiloJanusRooms::janusState() const
{
    QString state;
    if (!m_process)
        state = QStringLiteral("janus is not started");
    else if (m_process->state() == QProcess::NotRunning)
        state = QStringLiteral("janus ended (%1, code %2)")
                    .arg(m_process->exitStatus() == QProcess::CrashExit ? QStringLiteral("crashed") : QStringLiteral("exited"))
                    .arg(m_process->exitCode());
    else
        state = QStringLiteral("janus runs as pid %1").arg(m_process->processId());
    QFile log(m_dir.filePath(QStringLiteral("janus.log")));
    if (log.open(QIODevice::ReadOnly)) {
        const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        state += QStringLiteral("; its log ends:\n") + lines.mid(std::max(0, int(lines.size()) - 15)).join(QLatin1Char('\n'));
    }
    return state;
}

void TestRiloJanusRooms::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_janus = QStandardPaths::findExecutable(QStringLiteral("janus"));
    m_port = freePort();
    QVERIFY(m_port != 0);
    if (m_janus.isEmpty())
        return; // the tests that need it skip
    m_log = std::make_unique<KivoLogCapture>();
    QVERIFY(startJanus());
    m_rooms = std::make_unique<RiloJanusRooms>(settings());
    QSignalSpy ready(m_rooms.get(), &RiloJanusRooms::readyChanged);
    m_rooms->start();
    // Ready when Janus answers its API, not when it says its transport started.
    QTRY_VERIFY2_WITH_TIMEOUT(m_rooms->isReady(), qPrintable(janusState()), 15000);
}

void TestRiloJanusRooms::cleanupTestCase()
{
    m_rooms.reset();
    stopJanus();
}

#define NEED_JANUS()                                                                                              \
    do {                                                                                                          \
        if (m_janus.isEmpty())                                                                                    \
            QSKIP("the janus program is missing (Debian package janus; make deps installs it)");                  \
        if (!m_rooms || !m_rooms->isReady())                                                                      \
            QFAIL(qPrintable(janusState()));                                                                      \
    } while (false)

void TestRiloJanusRooms::roomTokensAndDestroy()
{
    NEED_JANUS();
    JanusProbe probe;
    QVERIFY(probe.open(m_rooms->clientUrl()));

    const auto started = await([&](auto done) { m_rooms->meetingStarted(QStringLiteral("m-1"), done); });
    QVERIFY(started && started->ok);
    const qint64 room = started->room;
    QVERIFY(room != 0);
    QCOMPARE(m_rooms->roomOf(QStringLiteral("m-1")), room);
    QVERIFY(probe.exists(room));
    // A meeting that has its room keeps it.
    const auto again = await([&](auto done) { m_rooms->meetingStarted(QStringLiteral("m-1"), done); });
    QVERIFY(again && again->ok);
    QCOMPARE(again->room, room);

    const auto alice = await([&](auto done) { m_rooms->memberJoined(QStringLiteral("m-1"), QStringLiteral("alice"), done); });
    const auto bob = await([&](auto done) { m_rooms->memberJoined(QStringLiteral("m-1"), QStringLiteral("bob"), done); });
    QVERIFY(alice && alice->ok && bob && bob->ok);
    QCOMPARE(alice->room, room);
    QVERIFY(alice->token.size() >= 16);
    QVERIFY(alice->token != bob->token);
    const auto aliceAgain = await([&](auto done) { m_rooms->memberJoined(QStringLiteral("m-1"), QStringLiteral("alice"), done); });
    QVERIFY(aliceAgain && aliceAgain->ok);
    QCOMPARE(aliceAgain->token, alice->token);

    // The room admits a member's own token only.
    QCOMPARE(probe.join(room, alice->token, QStringLiteral("alice")).value("videoroom").toString(), QStringLiteral("joined"));
    QVERIFY(probe.participants(room).contains(QStringLiteral("alice")));
    QCOMPARE(probe.join(room, QStringLiteral("not-a-token")).value("error_code").toInt(), 433);
    QCOMPARE(probe.join(room, QString()).value("error_code").toInt(), 433);
    // A client cannot make rooms: that needs the admin key.
    const qint64 handle = probe.attach();
    QVERIFY(probe.request(handle, {{"request", "create"}}).value("error_code").toInt() != 0);

    // Left: the token no longer admits, and what the member had joined is ended (it hears and
    // sees the meeting no more); the other member's token still admits.
    const auto left = await([&](auto done) { m_rooms->memberLeft(QStringLiteral("m-1"), QStringLiteral("alice"), done); });
    QVERIFY2(left && left->ok, left ? qPrintable(left->error) : "no answer");
    QVERIFY(!probe.participants(room).contains(QStringLiteral("alice")));
    QCOMPARE(probe.join(room, alice->token).value("error_code").toInt(), 433);
    QCOMPARE(probe.join(room, bob->token).value("videoroom").toString(), QStringLiteral("joined"));
    const auto leftAgain = await([&](auto done) { m_rooms->memberLeft(QStringLiteral("m-1"), QStringLiteral("alice"), done); });
    QVERIFY(leftAgain && leftAgain->ok);

    // Another meeting's token does not admit to this room.
    const auto other = await([&](auto done) { m_rooms->meetingStarted(QStringLiteral("m-2"), done); });
    QVERIFY(other && other->ok);
    QVERIFY(other->room != room);
    const auto carol = await([&](auto done) { m_rooms->memberJoined(QStringLiteral("m-2"), QStringLiteral("carol"), done); });
    QVERIFY(carol && carol->ok);
    QCOMPARE(probe.join(room, carol->token).value("error_code").toInt(), 433);

    const auto ended = await([&](auto done) { m_rooms->meetingEnded(QStringLiteral("m-1"), done); });
    QVERIFY(ended && ended->ok);
    QVERIFY(!probe.exists(room));
    QCOMPARE(m_rooms->roomOf(QStringLiteral("m-1")), 0);
    const auto endedAgain = await([&](auto done) { m_rooms->meetingEnded(QStringLiteral("m-1"), done); });
    QVERIFY(endedAgain && endedAgain->ok);
    const auto noRoom = await([&](auto done) { m_rooms->memberJoined(QStringLiteral("m-1"), QStringLiteral("alice"), done); });
    QVERIFY(noRoom && !noRoom->ok);
    QVERIFY2(noRoom->error.contains(QStringLiteral("no media room")), qPrintable(noRoom->error));
    QVERIFY(await([&](auto done) { m_rooms->meetingEnded(QStringLiteral("m-2"), done); })->ok);
}

void TestRiloJanusRooms::meetingMembersGetTokensOfTheirOwn()
{
    NEED_JANUS();
    std::unique_ptr<RiloRoomService> service;
    const std::unique_ptr<RiloServer> server = roomServer(m_rooms.get(), &service);
    QVERIFY(server);
    JanusProbe probe;
    QVERIFY(probe.open(m_rooms->clientUrl()));

    KivoTestWireClient host, guest;
    QVERIFY(enterMeeting(&host, server->url(), 1));
    const QJsonObject hostMedia = mediaPush(host);
    QCOMPARE(hostMedia.value("room").toString(), QStringLiteral("mw"));
    QCOMPARE(hostMedia.value("janus").toString(), m_rooms->clientUrl().toString());
    const qint64 room = static_cast<qint64>(hostMedia.value("media_room").toDouble());
    QVERIFY(room != 0);
    QCOMPARE(m_rooms->roomOf(QStringLiteral("mw")), room);
    // The token stays at the server (which puts it into the member's relayed requests).
    QVERIFY(!hostMedia.contains("token"));
    const QString hostToken = m_rooms->tokenOf(QStringLiteral("mw"), QStringLiteral("1"));
    QCOMPARE(probe.join(room, hostToken).value("videoroom").toString(), QStringLiteral("joined"));

    // A waiting member has no token until it is let in.
    QVERIFY(enterMeeting(&guest, server->url(), 2));
    QCOMPARE(host.code(QStringLiteral("room_chat"), {QVariantMap{{"text", "hello"}}}), 0);
    QVERIFY(guest.pushes("media").isEmpty());
    QCOMPARE(host.code(QStringLiteral("room_admit"), {QVariantMap{{"user", "2"}}}), 0);
    const QJsonObject guestMedia = mediaPush(guest);
    QCOMPARE(static_cast<qint64>(guestMedia.value("media_room").toDouble()), room);
    const QString guestToken = m_rooms->tokenOf(QStringLiteral("mw"), QStringLiteral("2"));
    QVERIFY(guestToken.size() >= 16 && guestToken != hostToken);
    QCOMPARE(probe.join(room, guestToken).value("videoroom").toString(), QStringLiteral("joined"));
    // Each member was told of its grant once, and no token went to anyone.
    QCOMPARE(host.pushes("media").size(), 1);
    for (const QString &token : {hostToken, guestToken})
        QVERIFY(!received(host, token) && !received(guest, token));

    // The same member on a new connection gets its token there again.
    KivoTestWireClient hostAgain;
    QVERIFY(enterMeeting(&hostAgain, server->url(), 1));
    QVERIFY(!mediaPush(hostAgain).isEmpty());
    QCOMPARE(m_rooms->tokenOf(QStringLiteral("mw"), QStringLiteral("1")), hostToken);

    // Back to the waiting room: refused; let in again: a new token.
    QCOMPARE(hostAgain.code(QStringLiteral("room_admit"), {QVariantMap{{"user", "2"}, {"wait", true}}}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(probe.join(room, guestToken).value("error_code").toInt(), 433, kJanusWaitMs);
    QCOMPARE(hostAgain.code(QStringLiteral("room_admit"), {QVariantMap{{"user", "2"}}}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(guest.pushes("media").size(), 2, kJanusWaitMs);
    const QString guestAgain = m_rooms->tokenOf(QStringLiteral("mw"), QStringLiteral("2"));
    QVERIFY(!guestAgain.isEmpty() && guestAgain != guestToken);
    QCOMPARE(probe.join(room, guestAgain).value("videoroom").toString(), QStringLiteral("joined"));

    // Left: the token is refused; the host's still admits.
    QCOMPARE(guest.code(QStringLiteral("room_leave"), {QVariantMap()}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(probe.join(room, guestAgain).value("error_code").toInt(), 433, kJanusWaitMs);
    QCOMPARE(probe.join(room, hostToken).value("videoroom").toString(), QStringLiteral("joined"));

    // Lost after the grace time: refused as well.
    {
        const KivoScopedTimeScale fast(0.02);
        KivoTestWireClient lost;
        QVERIFY(enterMeeting(&lost, server->url(), 3));
        QCOMPARE(hostAgain.code(QStringLiteral("room_admit"), {QVariantMap{{"user", "3"}}}), 0);
        QVERIFY(!mediaPush(lost).isEmpty());
        const QString lostToken = m_rooms->tokenOf(QStringLiteral("mw"), QStringLiteral("3"));
        QVERIFY(!lostToken.isEmpty());
        QVERIFY(!received(hostAgain, lostToken));
        lost.socket.close();
        QTRY_COMPARE_WITH_TIMEOUT(probe.join(room, lostToken).value("error_code").toInt(), 433, kJanusWaitMs);
    }

    // Janus started anew (without its rooms): the running meeting gets a media room again and
    // its member a new token.
    stopJanus();
    QTRY_VERIFY_WITH_TIMEOUT(!m_rooms->isReady(), 10000);
    QVERIFY(startJanus());
    QTRY_VERIFY2_WITH_TIMEOUT(m_rooms->isReady(), qPrintable(janusState()), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(hostAgain.pushes("media").size(), 2, 10000);
    const QJsonObject renewed = hostAgain.pushes("media").last();
    const qint64 newRoom = static_cast<qint64>(renewed.value("media_room").toDouble());
    JanusProbe after;
    QVERIFY(after.open(m_rooms->clientUrl()));
    QCOMPARE(after.join(newRoom, m_rooms->tokenOf(QStringLiteral("mw"), QStringLiteral("1"))).value("videoroom").toString(),
             QStringLiteral("joined"));

    // The meeting's end takes its media room with it.
    QCOMPARE(hostAgain.code(QStringLiteral("room_end"), {QVariantMap()}), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!after.exists(newRoom), kJanusWaitMs);
    QCOMPARE(m_rooms->roomOf(QStringLiteral("mw")), 0);
    for (const QString &token : {hostToken, guestToken, guestAgain})
        QVERIFY(!m_log->lines().join(QLatin1Char('\n')).contains(token));
}

void TestRiloJanusRooms::anIdTakenIsWonBackThroughTheService()
{
    NEED_JANUS();
    // A Janus of its own: Debian's Janus (1.1.2) now and then crashes as the sessions go after a
    // join was refused for an id another participant holds (a use-after-free of Janus's), and the
    // tests after this one need the shared one alive.
    QTemporaryDir dir;
    const quint16 port = freePort();
    const std::unique_ptr<QProcess> janus = launchJanus(m_janus, dir.filePath(QStringLiteral("janus")), port, true);
    QVERIFY(janus);
    const std::unique_ptr<QProcess, void (*)(QProcess *)> ending(janus.get(), endJanus);
    RiloJanusRooms media(settings(port));
    media.start();
    QTRY_VERIFY_WITH_TIMEOUT(media.isReady(), 15000);
    std::unique_ptr<RiloRoomService> service;
    const std::unique_ptr<RiloServer> server = roomServer(&media, &service);
    QVERIFY(server);
    KivoTestWireClient host, guest;
    QVERIFY(enterMeeting(&host, server->url(), 1));
    QVERIFY(enterMeeting(&guest, server->url(), 2));
    QCOMPARE(host.code(QStringLiteral("room_admit"), {QVariantMap{{"user", "2"}}}), 0);
    const QJsonObject hostMedia = mediaPush(host);
    const QJsonObject guestMedia = mediaPush(guest);
    const qint64 room = static_cast<qint64>(hostMedia.value("media_room").toDouble());
    const qint64 camera = static_cast<qint64>(hostMedia.value("camera").toDouble());
    QVERIFY(room != 0 && camera != 0);
    const auto publisher = [room](const QString &token, qint64 id) {
        return QJsonObject{{"request", "join"}, {"ptype", "publisher"}, {"room", room}, {"display", "1"}, {"id", id}, {"token", token}};
    };
    // The guest, knowing the host's ids, joins under the host's camera id with its own token
    // before the host does: the host's own join is refused.
    JanusProbe squatter, owner;
    QVERIFY(squatter.open(media.clientUrl()) && owner.open(media.clientUrl()));
    const QString hostToken = media.tokenOf(QStringLiteral("mw"), QStringLiteral("1"));
    QCOMPARE(squatter.request(squatter.attach(), publisher(media.tokenOf(QStringLiteral("mw"), QStringLiteral("2")), camera))
                 .value("videoroom").toString(),
             QStringLiteral("joined"));
    QCOMPARE(owner.request(owner.attach(), publisher(hostToken, camera)).value("error_code").toInt(), 436);

    // The host says so: the squatter is put out, the host gets new ids under its own token,
    // which the server tells nobody else (members learn feeds from the media room as they are
    // published, under the names the server gives their publishers).
    QVERIFY(!guestMedia.contains(QStringLiteral("feeds")) && !hostMedia.contains(QStringLiteral("feeds")));
    const auto taken = [&host](qint64 id) { return host.code(QStringLiteral("room_media_taken"), {QVariantMap{{"id", id}}}); };
    // Only an id of the host's own is reported, and one report is served at a time.
    const qint64 guestCamera = static_cast<qint64>(guestMedia.value("camera").toDouble());
    for (const qint64 notOwn : {qint64(0), guestCamera, camera + 1})
        QCOMPARE(taken(notOwn), RiloRoom::kInvalidParam);
    QCOMPARE(host.code(QStringLiteral("room_media_taken"), {QVariantMap()}), RiloRoom::kInvalidParam);
    QCOMPARE(taken(camera), 0);
    // Repeated: served once (refused once the id is no longer the host's).
    for (int i = 0; i < 20; ++i) {
        const int code = taken(camera);
        QVERIFY2(code == 0 || code == RiloRoom::kInvalidParam, qPrintable(QString::number(code)));
    }
    QTRY_COMPARE_WITH_TIMEOUT(host.pushes("media").size(), 2, 10000);
    const QJsonObject fresh = host.pushes("media").last();
    const qint64 newCamera = static_cast<qint64>(fresh.value("camera").toDouble());
    QVERIFY(newCamera != 0 && newCamera != camera);
    QCOMPARE(media.tokenOf(QStringLiteral("mw"), QStringLiteral("1")), hostToken);
    QVERIFY(!owner.participants(room).contains(QStringLiteral("1")));
    QVERIFY(!received(guest, QString::number(newCamera)));
    // The old id is no longer the host's; the new ones, unconfirmed, only bring the same grant
    // again, and nothing to the guest.
    QCOMPARE(taken(camera), RiloRoom::kInvalidParam);
    for (int i = 0; i < 20; ++i)
        QCOMPARE(taken(newCamera), 0);
    QTRY_COMPARE_WITH_TIMEOUT(host.pushes("media").size(), 22, 10000);
    for (const QJsonObject &again : host.pushes("media").mid(2))
        QCOMPARE(static_cast<qint64>(again.value("camera").toDouble()), newCamera);
    QCOMPARE(guest.code(QStringLiteral("room_chat"), {QVariantMap{{"text", "after the reports"}}}), 0);
    QCOMPARE(host.pushes("media").size(), 22);
    // Asked before it is in under them: still unconfirmed.
    QCOMPARE(host.code(QStringLiteral("room_media_publishing"), {QVariantMap()}), 0);
    QCOMPARE(guest.code(QStringLiteral("room_chat"), {QVariantMap{{"text", "round trip"}}}), 0);
    QVERIFY(!media.feedsOf(QStringLiteral("mw")).contains(QStringLiteral("1")));
    // In under them: confirmed, and still told to nobody.
    QCOMPARE(owner.request(owner.attach(), publisher(hostToken, newCamera)).value("videoroom").toString(),
             QStringLiteral("joined"));
    QCOMPARE(host.code(QStringLiteral("room_media_publishing"), {QVariantMap()}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(media.feedsOf(QStringLiteral("mw")).value(QStringLiteral("1")).camera, newCamera, 10000);
    QCOMPARE(guest.code(QStringLiteral("room_chat"), {QVariantMap{{"text", "after publishing"}}}), 0);
    QVERIFY(!received(guest, QString::number(newCamera)));
    QVERIFY(guest.pushes("media_feeds").isEmpty());
    QCOMPARE(host.code(QStringLiteral("room_end"), {QVariantMap()}), 0);
}

void TestRiloJanusRooms::anIdTakenIsGrantedAnewWhenItsHolderCannotBePutOut_data()
{
    QTest::addColumn<bool>("stalled");
    // Janus answers the room's list with an error: another server with the same key ended the
    // meeting there, so the room is gone.
    QTest::newRow("room gone") << false;
    // Janus does not answer at all (a stalled process).
    QTest::newRow("Janus stalled") << true;
}

void TestRiloJanusRooms::anIdTakenIsGrantedAnewWhenItsHolderCannotBePutOut()
{
    NEED_JANUS();
    QFETCH(bool, stalled);
    // A connection of its own that gives up on Janus after a second.
    RiloJanusRooms::Settings s = settings();
    s.requestTimeoutMs = 1000;
    RiloJanusRooms rooms(s);
    rooms.start();
    QTRY_VERIFY2_WITH_TIMEOUT(rooms.isReady(), qPrintable(janusState()), 15000);
    const QString meeting = QStringLiteral("m-taken-%1").arg(QTest::currentDataTag());
    const QString member = QStringLiteral("1");
    const auto started = await([&](auto done) { rooms.meetingStarted(meeting, done); });
    QVERIFY(started && started->ok);
    const auto joined = await([&](auto done) { rooms.memberJoined(meeting, member, done); });
    QVERIFY(joined && joined->ok && joined->camera != 0);

    const auto janus = static_cast<pid_t>(m_process->processId());
    const std::unique_ptr<void, std::function<void(void *)>> resume(this, [janus, stalled](void *) {
        if (stalled)
            ::kill(janus, SIGCONT);
    });
    if (stalled) {
        QCOMPARE(::kill(janus, SIGSTOP), 0);
        QTRY_COMPARE_WITH_TIMEOUT(processStat(janus).state, 'T', 10000);
    } else {
        RiloJanusRooms other(s);
        other.start();
        QTRY_VERIFY2_WITH_TIMEOUT(other.isReady(), qPrintable(janusState()), 15000);
        const auto ended = await([&](auto done) { other.meetingEnded(meeting, done); });
        QVERIFY(ended && ended->ok);
    }
    m_log->clear();

    // The holder of the member's ids cannot be put out: the member is granted new ids all the
    // same, under its own token, and the failure is logged.
    const auto granted = await([&](auto done) { rooms.feedTaken(meeting, member, joined->camera, done); });
    QVERIFY2(granted && granted->ok, granted ? qPrintable(granted->error) : "no answer");
    QCOMPARE(granted->room, started->room);
    QCOMPARE(granted->token, joined->token);
    QVERIFY(granted->camera != 0 && granted->camera != joined->camera && granted->camera != joined->sharing);
    QVERIFY(granted->sharing != 0 && granted->sharing != joined->sharing && granted->sharing != granted->camera);
    QVERIFY(granted->announced);
    QCOMPARE(rooms.grantedFeeds(meeting, member).camera, granted->camera);
    QVERIFY(!rooms.feedsOf(meeting).contains(member));
    QVERIFY(m_log->contains(QStringLiteral("the holder of member 1's old ids not put out")));
    // The report is served: the next one is taken up (the new ids only bring the grant again).
    QVERIFY(!rooms.reportsBusy(meeting));
    const auto again = await([&](auto done) { rooms.feedTaken(meeting, member, granted->camera, done); });
    QVERIFY2(again && again->ok, again ? qPrintable(again->error) : "no answer");
    QCOMPARE(again->camera, granted->camera);

    if (stalled) {
        QCOMPARE(::kill(janus, SIGCONT), 0);
        QTRY_VERIFY2_WITH_TIMEOUT(rooms.isReady(), qPrintable(janusState()), 15000);
    }
    const auto ended = await([&](auto done) { rooms.meetingEnded(meeting, done); });
    QVERIFY(ended);
}

void TestRiloJanusRooms::strangersOpenNoSession_data()
{
    QTest::addColumn<QString>("secret");
    QTest::newRow("without the API secret") << QString();
    QTest::newRow("with another secret") << QStringLiteral("0123456789abcdef0123456789abcdef");
    QTest::newRow("with the admin key") << kAdminKey;
}

void TestRiloJanusRooms::strangersOpenNoSession()
{
    NEED_JANUS();
    QFETCH(QString, secret);
    // Janus's API answers a stranger's WebSocket with no session, so no handle, room or list.
    JanusProbe stranger(secret);
    QVERIFY(!stranger.open(m_rooms->clientUrl()));
    QCOMPARE(stranger.attach(), 0);
    // The server's secret opens one.
    JanusProbe server;
    QVERIFY(server.open(m_rooms->clientUrl()));
}

void TestRiloJanusRooms::membersSignalOnlyAsThemselves()
{
    NEED_JANUS();
    const QString meeting = QStringLiteral("m-relay");
    const auto started = await([&](auto done) { m_rooms->meetingStarted(meeting, done); });
    QVERIFY(started && started->ok);
    const auto x = await([&](auto done) { m_rooms->memberJoined(meeting, QStringLiteral("x"), done); });
    const auto y = await([&](auto done) { m_rooms->memberJoined(meeting, QStringLiteral("y"), done); });
    QVERIFY(x && x->ok && y && y->ok);
    const qint64 room = started->room;
    RelayedMember memberX(m_rooms.get(), meeting, QStringLiteral("x"));
    RelayedMember memberY(m_rooms.get(), meeting, QStringLiteral("y"));
    QVERIFY(memberX.create() != 0);
    QVERIFY(memberY.create() != 0);
    const qint64 handleY = memberY.attach();
    QVERIFY(handleY != 0);
    JanusProbe insider;
    QVERIFY(insider.open(m_rooms->clientUrl()));

    // y joins under its camera id, naming another room, token and display: it is in the
    // meeting's room under its own name.
    const QJsonObject joined = memberY.ask(handleY, publisherJoin(room + 1, y->camera, QStringLiteral("x")));
    QCOMPARE(RelayedMember::data(joined).value("videoroom").toString(), QStringLiteral("joined"));
    QCOMPARE(static_cast<qint64>(RelayedMember::data(joined).value("id").toDouble()), y->camera);
    QCOMPARE(insider.participants(room), QStringList{QStringLiteral("y")});

    // x under y's ids, or an id of nobody: refused, whatever it calls itself.
    for (const qint64 id : {y->camera, y->sharing, x->camera + x->sharing, qint64(0)}) {
        const qint64 handle = memberX.attach();
        QVERIFY(handle != 0);
        QCOMPARE(RelayedMember::errorOf(memberX.ask(handle, publisherJoin(room, id, QStringLiteral("y")))),
                 int(RiloJanusRelayRules::kRefused));
    }
    // Nor on y's handle, nor what only the server may ask.
    QCOMPARE(RelayedMember::errorOf(memberX.ask(handleY, {{"request", "leave"}})), 459);
    const qint64 handleX = memberX.attach();
    const QList<QJsonObject> serversOwn{
        {{"request", "listparticipants"}, {"room", room}},
        {{"request", "kick"}, {"room", room}, {"id", y->camera}, {"secret", "guess"}},
        {{"request", "create"}, {"room", room + 7}, {"admin_key", kAdminKey}},
        {{"request", "destroy"}, {"room", room}},
        {{"request", "allowed"}, {"room", room}, {"action", "add"}, {"allowed", QJsonArray{"mine"}}},
        {{"request", "rtp_forward"}, {"room", room}, {"publisher_id", y->camera}, {"host", "127.0.0.1"}},
        {{"request", "configure"}, {"display", "y"}},
        {{"request", "join"}, {"ptype", "subscriber"}, {"room", room}, {"streams", QJsonArray{QJsonObject{{"feed", 4242}}}}},
    };
    for (const QJsonObject &body : serversOwn)
        QVERIFY2(RelayedMember::errorOf(memberX.ask(handleX, body)) == RiloJanusRelayRules::kRefused,
                 qPrintable(body.value("request").toString()));
    // No session but its own: a stranger's session id or Janus's own requests are no way round.
    QCOMPARE(RelayedMember::errorOf(memberX.call({{"janus", "info"}})), int(RiloJanusRelayRules::kRefused));
    QCOMPARE(RelayedMember::errorOf(memberX.call({{"janus", "claim"}, {"session_id", 1}})), int(RiloJanusRelayRules::kRefused));
    QCOMPARE(insider.participants(room), QStringList{QStringLiteral("y")});
    // x in under its own camera id is named as itself.
    QCOMPARE(RelayedMember::data(memberX.ask(handleX, publisherJoin(room, x->camera, QStringLiteral("y")))).value("videoroom").toString(),
             QStringLiteral("joined"));
    QStringList names = insider.participants(room);
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    QVERIFY(await([&](auto done) { m_rooms->meetingEnded(meeting, done); })->ok);
    QCOMPARE(m_rooms->relaySessions(), 0);
}

void TestRiloJanusRooms::aRemovedMemberSignalsNoMore()
{
    NEED_JANUS();
    std::unique_ptr<RiloRoomService> service;
    const std::unique_ptr<RiloServer> server = roomServer(m_rooms.get(), &service);
    QVERIFY(server);
    KivoTestWireClient host, guest;
    QVERIFY(enterMeeting(&host, server->url(), 1));
    QVERIFY(enterMeeting(&guest, server->url(), 2));
    QCOMPARE(host.code(QStringLiteral("room_admit"), {QVariantMap{{"user", "2"}}}), 0);
    const qint64 room = static_cast<qint64>(mediaPush(guest).value("media_room").toDouble());
    const qint64 camera = static_cast<qint64>(mediaPush(guest).value("camera").toDouble());
    // The guest's signalling over its own connection: answered as pushes.
    int transaction = 0;
    const auto signal = [&](QJsonObject message) {
        const QString t = QString::number(++transaction);
        message.insert("transaction", t);
        const int code = guest.code(QStringLiteral("room_media_signal"), {QVariantMap{{"janus", message.toVariantMap()}}});
        const QJsonObject push = guest.waitFor([&](const QJsonObject &o) {
            const QJsonObject janus = o.value("janus").toObject();
            return o.value("push").toString() == QLatin1String("media_signal") && janus.value("transaction").toString() == t
                && janus.value("janus").toString() != QLatin1String("ack");
        });
        return std::make_pair(code, push.value("janus").toObject());
    };
    const int before = m_rooms->relaySessions();
    const auto created = signal({{"janus", "create"}});
    QCOMPARE(created.first, 0);
    QVERIFY(created.second.value("data").toObject().value("id").toDouble() != 0);
    QCOMPARE(m_rooms->relaySessions(), before + 1);
    const qint64 handle = static_cast<qint64>(signal({{"janus", "attach"}, {"plugin", "janus.plugin.videoroom"}}).second
                                                  .value("data").toObject().value("id").toDouble());
    QVERIFY(handle != 0);
    const auto joined = signal({{"janus", "message"}, {"handle_id", handle}, {"body", publisherJoin(room, camera, QStringLiteral("2"))}});
    QCOMPARE(RelayedMember::data(joined.second).value("videoroom").toString(), QStringLiteral("joined"));
    JanusProbe insider;
    QVERIFY(insider.open(m_rooms->clientUrl()));
    QVERIFY(insider.participants(room).contains(QStringLiteral("2")));
    // The host puts the guest out: its session at Janus goes, and with it what it joined.
    QCOMPARE(host.code(QStringLiteral("room_kick"), {QVariantMap{{"user", "2"}}}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_rooms->relaySessions(), before, kJanusWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!insider.participants(room).contains(QStringLiteral("2")), kJanusWaitMs);
    // Whatever it signals now is refused, and opens nothing at Janus.
    QVERIFY(guest.code(QStringLiteral("room_media_signal"), {QVariantMap{{"janus", QVariantMap{{"janus", "create"}, {"transaction", "late"}}}}}) != 0);
    QCOMPARE(m_rooms->relaySessions(), before);
    QCOMPARE(host.code(QStringLiteral("room_end"), {QVariantMap()}), 0);
}

void TestRiloJanusRooms::meetingsRunWithoutJanus()
{
    RiloJanusRooms::Settings s = settings();
    s.url = QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(freePort())); // nothing listens there
    RiloJanusRooms absent(s);
    absent.start();
    RiloJanusRooms none{RiloJanusRooms::Settings{}};
    for (RiloJanusRooms *media : {&absent, &none}) {
        std::unique_ptr<RiloRoomService> service;
        const std::unique_ptr<RiloServer> server = roomServer(media, &service);
        QVERIFY(server);
        KivoTestWireClient host, guest;
        QVERIFY(enterMeeting(&host, server->url(), 1));
        QVERIFY(enterMeeting(&guest, server->url(), 2));
        QCOMPARE(host.code(QStringLiteral("room_admit"), {QVariantMap{{"user", "2"}}}), 0);
        QCOMPARE(host.code(QStringLiteral("room_chat"), {QVariantMap{{"text", "no media today"}}}), 0);
        QVERIFY(!guest.waitFor([](const QJsonObject &o) { return o.value("event").toString() == QLatin1String("chat"); }).isEmpty());
        // No media and no error for the members: only the room's own events reached them.
        for (const KivoTestWireClient *c : {&host, &guest}) {
            for (const QJsonObject &o : c->received)
                QVERIFY2(!o.contains("push") || o.value("push").toString() == QLatin1String("room"),
                         QJsonDocument(o).toJson().constData());
        }
        QCOMPARE(host.code(QStringLiteral("room_end"), {QVariantMap()}), 0);
    }
}

void TestRiloJanusRooms::callsInARowKeepTheirOrder()
{
    NEED_JANUS();
    // The room service may grant a member before the room's creation is answered.
    QList<RiloJanusRooms::Result> results;
    const auto keep = [&](const RiloJanusRooms::Result &r) { results.append(r); };
    bool answeredAtOnce = false;
    m_rooms->meetingStarted(QStringLiteral("m-3"), [&](const RiloJanusRooms::Result &r) {
        results.append(r);
        answeredAtOnce = true;
    });
    QVERIFY(!answeredAtOnce); // never before the call returns
    m_rooms->memberJoined(QStringLiteral("m-3"), QStringLiteral("dave"), keep);
    m_rooms->memberLeft(QStringLiteral("m-3"), QStringLiteral("dave"), keep);
    m_rooms->meetingEnded(QStringLiteral("m-3"), keep);
    QTRY_COMPARE_WITH_TIMEOUT(results.size(), 4, 10000);
    for (const RiloJanusRooms::Result &r : qAsConst(results))
        QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(results.at(1).room, results.at(0).room);
    QVERIFY(!results.at(1).token.isEmpty());
    JanusProbe probe;
    QVERIFY(probe.open(m_rooms->clientUrl()));
    QVERIFY(!probe.exists(results.at(0).room));
}

void TestRiloJanusRooms::secretsStayOutOfTheLogs()
{
    NEED_JANUS();
    const auto started = await([&](auto done) { m_rooms->meetingStarted(QStringLiteral("m-4"), done); });
    const auto erin = await([&](auto done) { m_rooms->memberJoined(QStringLiteral("m-4"), QStringLiteral("erin"), done); });
    QVERIFY(started && started->ok && erin && erin->ok);
    QVERIFY(await([&](auto done) { m_rooms->meetingEnded(QStringLiteral("m-4"), done); })->ok);
    QVERIFY(m_log->contains(QStringLiteral("media room %1 for meeting m-4").arg(started->room)));
    QFile janusLog(m_dir.filePath(QStringLiteral("janus.log")));
    QVERIFY(janusLog.open(QIODevice::ReadOnly));
    const QByteArray janusText = janusLog.readAll();
    QVERIFY(janusText.contains("VideoRoom"));
    for (const QString &secret : {kAdminKey, erin->token}) {
        QVERIFY(!m_log->lines().join(QLatin1Char('\n')).contains(secret));
        QVERIFY(!janusText.contains(secret.toUtf8()));
    }
    QVERIFY(!m_log->lines().join(QLatin1Char('\n')).contains(RiloJanusRooms::apiSecretFor(kAdminKey)));
    // The generated config is owner-only.
    const QFileInfo config(m_dir.filePath(QStringLiteral("janus/janus.plugin.videoroom.jcfg")));
    QCOMPARE(config.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}

void TestRiloJanusRooms::listensOnLoopbackOnly()
{
    NEED_JANUS();
    QProcess ss;
    ss.start(QStringLiteral("ss"), {QStringLiteral("-H"), QStringLiteral("-tunap")});
    if (!ss.waitForFinished(10000) || ss.exitCode() != 0)
        QSKIP("ss (iproute2) is not available");
    const QString pid = QStringLiteral("pid=%1,").arg(m_process->processId());
    int mine = 0;
    for (const QString &line : QString::fromUtf8(ss.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (!line.contains(pid))
            continue;
        ++mine;
        const QStringList cols = line.simplified().split(QLatin1Char(' '));
        QVERIFY2(cols.size() > 4, qPrintable(line));
        QVERIFY2(cols.at(4).startsWith(QLatin1String("127.0.0.1:")), qPrintable(line));
    }
    QVERIFY(mine >= 1); // the WebSocket API
}

// Rooms of meetings that ended, or whose media moved, while Janus was away are destroyed once
// it is back, and the log says which of the two each was.
void TestRiloJanusRooms::roomsOfMeetingsEndedWhileAwayAreDestroyedWhenBack()
{
    NEED_JANUS();
    // A connection of its own that gives up on Janus after a second.
    RiloJanusRooms::Settings s = settings();
    s.requestTimeoutMs = 1000;
    RiloJanusRooms rooms(s);
    rooms.start();
    QTRY_VERIFY2_WITH_TIMEOUT(rooms.isReady(), qPrintable(janusState()), 15000);
    QList<qint64> made;
    for (const char *meeting : {"m-away-1", "m-away-2", "m-away-moved"}) {
        const auto started = await([&](auto done) { rooms.meetingStarted(QString::fromLatin1(meeting), done); });
        QVERIFY(started && started->ok);
        made << started->room;
    }
    // Janus stops answering (a stalled process, a cut connection) but keeps its rooms: one
    // meeting ends while its room's destruction is under way, the other after Janus is away.
    const auto janus = static_cast<pid_t>(m_process->processId());
    QCOMPARE(::kill(janus, SIGSTOP), 0);
    const std::unique_ptr<void, std::function<void(void *)>> resume(this, [janus](void *) { ::kill(janus, SIGCONT); });
    // Stopped for sure before it is asked anything.
    QTRY_COMPARE_WITH_TIMEOUT(processStat(janus).state, 'T', 10000);
    const auto underWay = await([&](auto done) { rooms.meetingEnded(QStringLiteral("m-away-1"), done); });
    QVERIFY2(underWay && !underWay->ok, underWay ? "destroyed while Janus was stopped" : "no answer");
    QVERIFY(!rooms.isReady());
    const auto away = await([&](auto done) { rooms.meetingEnded(QStringLiteral("m-away-2"), done); });
    QVERIFY(away && !away->ok);
    QCOMPARE(rooms.roomOf(QStringLiteral("m-away-2")), 0);
    // A third goes on: its media are made anew elsewhere (the pool moves them).
    rooms.meetingMediaMoved(QStringLiteral("m-away-moved"));
    QCOMPARE(rooms.roomOf(QStringLiteral("m-away-moved")), 0);
    m_log->clear();

    // Back: both rooms are destroyed before the service hears that media is ready again.
    QSignalSpy ready(&rooms, &RiloJanusRooms::readyChanged);
    QCOMPARE(::kill(janus, SIGCONT), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!ready.isEmpty(), 15000);
    const auto marker = await([&](auto done) { rooms.meetingStarted(QStringLiteral("m-away-3"), done); });
    QVERIFY(marker && marker->ok);
    JanusProbe probe;
    QVERIFY(probe.open(rooms.clientUrl()));
    for (const qint64 room : made)
        QVERIFY2(!probe.exists(room), qPrintable(QString::number(room)));
    QVERIFY(await([&](auto done) { rooms.meetingEnded(QStringLiteral("m-away-3"), done); })->ok);
    QVERIFY(!probe.exists(marker->room));
    // The log tells the ended meetings' rooms from the one of a meeting that goes on.
    for (const QString &line : {QStringLiteral("destroying media room %1 of meeting m-away-2, which ended while").arg(made.at(1)),
                                QStringLiteral("destroying media room %1 that meeting m-away-moved had before the media server "
                                               "went away (the meeting goes on")
                                    .arg(made.at(2))})
        QVERIFY2(m_log->contains(line), qPrintable(m_log->lines().join(QLatin1Char('\n'))));
    QVERIFY(!m_log->contains(QStringLiteral("m-away-moved, which ended")));
}

void TestRiloJanusRooms::aServerStartedAnewReachesTheRoomsItLeft()
{
    NEED_JANUS();
    JanusProbe probe;
    QVERIFY(probe.open(m_rooms->clientUrl()));
    RiloJanusRooms::Settings keyed = settings();
    keyed.roomKey = "room-key-of-this-server-0123456789";
    // A first run of the server: a meeting that goes on and one that ends while no server runs.
    auto first = std::make_unique<RiloJanusRooms>(keyed);
    first->start();
    QTRY_VERIFY2_WITH_TIMEOUT(first->isReady(), qPrintable(janusState()), 15000);
    const auto running = await([&](auto done) { first->meetingStarted(QStringLiteral("m-kept"), done); });
    const auto over = await([&](auto done) { first->meetingStarted(QStringLiteral("m-over"), done); });
    QVERIFY(running && running->ok && over && over->ok);
    QVERIFY(running->room != over->room);
    const auto before = await([&](auto done) { first->memberJoined(QStringLiteral("m-kept"), QStringLiteral("alice"), done); });
    QVERIFY(before && before->ok);
    // It dies (nothing said to Janus): its rooms stay there, the secrets gone with it.
    first.reset();
    QVERIFY(probe.exists(running->room));
    QVERIFY(probe.exists(over->room));

    // Started anew with the same key: the room of the ended meeting is destroyed once Janus
    // answers, the running meeting's room is made anew, and only tokens granted now admit.
    RiloJanusRooms second(keyed);
    const auto gone = await([&](auto done) { second.meetingEnded(QStringLiteral("m-over"), done); });
    QVERIFY(gone && !gone->ok); // not ready yet: destroyed when it is
    second.start();
    QTRY_VERIFY2_WITH_TIMEOUT(second.isReady(), qPrintable(janusState()), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!probe.exists(over->room), 10000);
    const auto again = await([&](auto done) { second.meetingStarted(QStringLiteral("m-kept"), done); });
    QVERIFY(again && again->ok);
    QCOMPARE(again->room, running->room);
    QCOMPARE(probe.join(again->room, before->token).value("error_code").toInt(), 433);
    const auto now = await([&](auto done) { second.memberJoined(QStringLiteral("m-kept"), QStringLiteral("alice"), done); });
    QVERIFY(now && now->ok);
    QVERIFY(now->token != before->token);
    QCOMPARE(probe.join(again->room, now->token).value("videoroom").toString(), QStringLiteral("joined"));

    // Another key reaches none of these rooms.
    RiloJanusRooms::Settings other = keyed;
    other.roomKey = "another-servers-room-key-0123456";
    RiloJanusRooms stranger(other);
    stranger.start();
    QTRY_VERIFY2_WITH_TIMEOUT(stranger.isReady(), qPrintable(janusState()), 15000);
    const auto foreign = await([&](auto done) { stranger.meetingEnded(QStringLiteral("m-kept"), done); });
    QVERIFY(foreign && foreign->ok); // its own (absent) room: nothing to destroy
    QVERIFY(probe.exists(again->room));

    const auto ended = await([&](auto done) { second.meetingEnded(QStringLiteral("m-kept"), done); });
    QVERIFY(ended && ended->ok);
    QVERIFY(!probe.exists(again->room));
}

void TestRiloJanusRooms::janusGoneAnswersErrors()
{
    NEED_JANUS();
    const auto started = await([&](auto done) { m_rooms->meetingStarted(QStringLiteral("m-5"), done); });
    QVERIFY(started && started->ok);
    QSignalSpy ready(m_rooms.get(), &RiloJanusRooms::readyChanged);
    stopJanus();
    QTRY_VERIFY_WITH_TIMEOUT(!m_rooms->isReady(), 10000);
    QCOMPARE(ready.size(), 1);
    const auto join = atOnce([&](auto done) { m_rooms->memberJoined(QStringLiteral("m-5"), QStringLiteral("frank"), done); });
    QVERIFY(join && !join->ok);
    QVERIFY2(join->error.contains(QStringLiteral("not reachable")), qPrintable(join->error));
    const auto ended = atOnce([&](auto done) { m_rooms->meetingEnded(QStringLiteral("m-5"), done); });
    QVERIFY(ended && !ended->ok);
    QCOMPARE(m_rooms->roomOf(QStringLiteral("m-5")), 0);

    // Janus back: the connection comes back by itself.
    QVERIFY(startJanus());
    QTRY_VERIFY2_WITH_TIMEOUT(m_rooms->isReady(), qPrintable(janusState()), 15000);
    const auto after = await([&](auto done) { m_rooms->meetingStarted(QStringLiteral("m-6"), done); });
    QVERIFY(after && after->ok);
    QVERIFY(await([&](auto done) { m_rooms->meetingEnded(QStringLiteral("m-6"), done); })->ok);
}

void TestRiloJanusRooms::aLinkOfTheCallersCarriesJanussMessages()
{
    // Janus reached another way than by the rooms' own WebSocket: the same messages, the same
    // life cycle (ready once the session and handle are made, down and opened again when the
    // link closes).
    RiloJanusRooms::Settings s = settings(1);
    s.retryMs = 1;
    auto *link = new ScriptedLink;
    RiloJanusRooms rooms(s, link);
    QSignalSpy ready(&rooms, &RiloJanusRooms::readyChanged);
    rooms.start();
    QTRY_VERIFY(rooms.isReady());
    QCOMPARE(link->opened, 1);
    QCOMPARE(link->protocol, QByteArray("janus-protocol"));
    QStringList kinds;
    for (const QJsonObject &o : qAsConst(link->sent)) {
        kinds.append(o.value(QStringLiteral("janus")).toString());
        QCOMPARE(o.value(QStringLiteral("apisecret")).toString(), RiloJanusRooms::apiSecretFor(kAdminKey));
    }
    QCOMPARE(kinds, (QStringList{QStringLiteral("info"), QStringLiteral("create"), QStringLiteral("attach")}));

    const auto started = await([&](auto done) { rooms.meetingStarted(QStringLiteral("m-9"), done); }, 5000);
    QVERIFY(started && started->ok);
    const QJsonObject create = link->sent.last().value(QStringLiteral("body")).toObject();
    QCOMPARE(create.value(QStringLiteral("request")).toString(), QStringLiteral("create"));
    QCOMPARE(create.value(QStringLiteral("admin_key")).toString(), kAdminKey);

    link->close();
    QVERIFY(!rooms.isReady());
    QTRY_COMPARE(link->opened, 2);
    QTRY_VERIFY(rooms.isReady());
    QCOMPARE(ready.size(), 3); // up, down, up again
}

void TestRiloJanusRooms::janusAbsentAnswersAtOnceAndLogsOnce()
{
    KivoLogCapture log;
    // No Janus there: whatever connects is closed at once, and each try is counted.
    QTcpServer nobody;
    QVERIFY(nobody.listen(QHostAddress::LocalHost));
    int tries = 0;
    QObject::connect(&nobody, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = nobody.nextPendingConnection()) {
            ++tries;
            socket->abort();
            socket->deleteLater();
        }
    });
    RiloJanusRooms::Settings s = settings(nobody.serverPort());
    // Far beyond any wait of a busy machine: an answer before it is one that did not wait.
    s.requestTimeoutMs = 60000;
    RiloJanusRooms rooms(s);
    rooms.start();
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("not reachable")), 5000);
    const auto started = atOnce([&](auto done) { rooms.meetingStarted(QStringLiteral("m-7"), done); });
    QVERIFY(started && !started->ok);
    QVERIFY2(started->error.contains(QStringLiteral("media server at %1 not reachable").arg(s.url.toString())),
             qPrintable(started->error));
    const auto joined = await([&](auto done) { rooms.memberJoined(QStringLiteral("m-7"), QStringLiteral("x"), done); }, 5000);
    QVERIFY(joined && !joined->ok);
    // It keeps trying (every 100 ms here) without a line per try.
    const int before = tries;
    QTRY_VERIFY(tries >= before + 5);
    QCOMPARE(log.matching(QStringLiteral("not reachable")).size(), 1);
    QVERIFY(!rooms.isReady());
}

void TestRiloJanusRooms::janusWithoutVideoRoomIsNoMediaServer()
{
    if (m_janus.isEmpty())
        QSKIP("the janus program is missing (Debian package janus; make deps installs it)");
    QTemporaryDir dir;
    const quint16 port = freePort();
    const std::unique_ptr<QProcess> bare = launchJanus(m_janus, dir.filePath(QStringLiteral("janus")), port, false);
    QVERIFY(bare);
    KivoLogCapture log;
    RiloJanusRooms rooms(settings(port));
    rooms.start();
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("Janus runs without the VideoRoom plugin")), 15000);
    QVERIFY(!rooms.isReady());
    const auto started = await([&](auto done) { rooms.meetingStarted(QStringLiteral("m-9"), done); }, 5000);
    QVERIFY(started && !started->ok);
    endJanus(bare.get());
}

void TestRiloJanusRooms::notConfigured()
{
    KivoLogCapture log;
    RiloJanusRooms rooms(RiloJanusRooms::Settings{});
    rooms.start();
    QVERIFY(!rooms.isConfigured());
    QVERIFY(log.contains(QStringLiteral("no media server configured")));
    const auto started = await([&](auto done) { rooms.meetingStarted(QStringLiteral("m-8"), done); }, 5000);
    QVERIFY(started && !started->ok);
    QCOMPARE(started->error, QStringLiteral("no media server configured"));
}

void TestRiloJanusRooms::configFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("problem"); // empty: accepted
    QTest::newRow("url and key, owner-only") << QByteArray("url=ws://127.0.0.1:8188\nadmin_key=k3y-k3y-k3y-k3y-k3y\n")
                                             << 0600 << QString();
    QTest::newRow("client url") << QByteArray("url=ws://127.0.0.1:8188\nclient_url=wss://media.example.org/janus\n")
                                << 0644 << QString();
    QTest::newRow("key readable by others") << QByteArray("url=ws://127.0.0.1:8188\nadmin_key=k3y-k3y-k3y-k3y-k3y\n")
                                            << 0644 << QStringLiteral("holds the Janus admin key but others may read");
    QTest::newRow("room key, owner-only") << QByteArray("url=ws://127.0.0.1:8188\nroom_key=k3y-k3y-k3y-k3y-k3y\n")
                                          << 0600 << QString();
    QTest::newRow("room key readable by others") << QByteArray("url=ws://127.0.0.1:8188\nroom_key=k3y-k3y-k3y-k3y-k3y\n")
                                                 << 0644 << QStringLiteral("holds the media room key but others may read");
    QTest::newRow("room key too short") << QByteArray("url=ws://127.0.0.1:8188\nroom_key=k3y\n") << 0600
                                        << QStringLiteral("room_key must hold 16 or more characters");
    QTest::newRow("not a ws url") << QByteArray("url=http://127.0.0.1:8188\n") << 0600
                                  << QStringLiteral("[janus] url must be a ws:// or wss:// address");
    QTest::newRow("no url") << QByteArray("admin_key=k3y\n") << 0600 << QStringLiteral("[janus] names no url");
    QTest::newRow("plain ws to another host") << QByteArray("url=ws://127.0.0.1:8188\nclient_url=ws://192.0.2.7:8188\n") << 0600
                                              << QStringLiteral("client_url is a plain ws:// address of 192.0.2.7");
    QTest::newRow("plain ws from the server to another host") << QByteArray("url=ws://192.0.2.7:8188\nplain_hosts=192.0.2.8\n") << 0600
                                                              << QStringLiteral("url is a plain ws:// address of 192.0.2.7");
    QTest::newRow("unknown key") << QByteArray("url=ws://127.0.0.1:8188\napi=1\n") << 0600
                                 << QStringLiteral("unknown key \"api\" in [janus]");
    // Several instances.
    QTest::newRow("client urls fewer than urls")
        << QByteArray("url=ws://127.0.0.1:8188, ws://127.0.0.2:8188\nclient_url=wss://media.example.org/janus\n") << 0600
        << QStringLiteral("client_url names 1 address(es) for 2 in url");
    QTest::newRow("one instance twice") << QByteArray("url=ws://127.0.0.1:8188, ws://127.0.0.1:8188\n") << 0600
                                        << QStringLiteral("url names ws://127.0.0.1:8188 twice");
    QTest::newRow("a later instance plain to another host")
        << QByteArray("url=ws://127.0.0.1:8188, ws://192.0.2.7:8188\n") << 0600
        << QStringLiteral("url is a plain ws:// address of 192.0.2.7");
    QTest::newRow("a later instance not ws") << QByteArray("url=ws://127.0.0.1:8188, http://127.0.0.2:8188\n") << 0600
                                             << QStringLiteral("[janus] url must be a ws:// or wss:// address");
}

void TestRiloJanusRooms::severalInstancesInTheConfig()
{
    const QString path = m_dir.filePath(QStringLiteral("pool.ini"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // After a [postgresql] group too (the servers that share a store are the ones with several).
    f.write("[server]\nlisten=127.0.0.1:0\n[postgresql]\nhost=/run/postgresql\ndatabase=rilo\n"
            "[janus]\nurl=ws://127.0.0.1:8188, ws://192.0.2.3:8188 ,wss://media.example.org/j\n"
            "client_url=wss://a.example.org/j, wss://b.example.org/j, wss://c.example.org/j\nplain_hosts=192.0.2.3\n"
            "admin_key=k3y-k3y-k3y-k3y-k3y\nroom_key=r00m-r00m-r00m-r00m\n");
    f.close();
    QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    RiloServerConfig config;
    QString error;
    QVERIFY2(config.parse({QStringLiteral("rilo-server"), QStringLiteral("--config"), path}, &error), qPrintable(error));
    QCOMPARE(config.database.database, QStringLiteral("rilo"));
    const QList<RiloJanusRooms::Settings> instances = config.janusInstances();
    QCOMPARE(instances.size(), 3);
    const QStringList urls{QStringLiteral("ws://127.0.0.1:8188"), QStringLiteral("ws://192.0.2.3:8188"),
                           QStringLiteral("wss://media.example.org/j")};
    const QStringList clientUrls{QStringLiteral("wss://a.example.org/j"), QStringLiteral("wss://b.example.org/j"),
                                 QStringLiteral("wss://c.example.org/j")};
    for (int i = 0; i < instances.size(); ++i) {
        QCOMPARE(instances.at(i).url, QUrl(urls.at(i)));
        QCOMPARE(instances.at(i).clientUrl, QUrl(clientUrls.at(i)));
        // The keys are the same for every instance.
        QCOMPARE(instances.at(i).adminKey, QStringLiteral("k3y-k3y-k3y-k3y-k3y"));
        QCOMPARE(instances.at(i).roomKey, QByteArray("r00m-r00m-r00m-r00m"));
    }
    // A pool of them, none reachable yet: no meeting has an instance, and a member is told why.
    RiloJanusPool pool(instances);
    QVERIFY(pool.isConfigured());
    QVERIFY(!pool.isReady());
    QCOMPARE(pool.instances().size(), 3);
    const auto granted = await([&](auto done) { pool.memberJoined(QStringLiteral("m-9"), QStringLiteral("7"), done); }, 5000);
    QVERIFY(granted && !granted->ok);
    QVERIFY2(granted->error.contains(QStringLiteral("no media server was reachable")), qPrintable(granted->error));
    QVERIFY(pool.clientUrl(QStringLiteral("m-9")).isEmpty());
}

void TestRiloJanusRooms::configFile()
{
    QFETCH(QByteArray, text);
    QFETCH(int, mode);
    QFETCH(QString, problem);
    // A file of its own for each row: QSettings keeps what it read of a file and reads it again
    // only when its time or size changed, and two rows of the same length may be written
    // within one tick of the file clock.
    static int row = 0;
    const QString path = m_dir.filePath(QStringLiteral("server-%1.ini").arg(++row));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[server]\nlisten=127.0.0.1:0\n[janus]\n" + text);
    f.close();
    QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
    if (mode & 0044)
        p |= QFile::ReadGroup | QFile::ReadOther;
    QVERIFY(f.setPermissions(p));
    RiloServerConfig config;
    QString error;
    const bool ok = config.parse({QStringLiteral("rilo-server"), QStringLiteral("--config"), path}, &error);
    if (problem.isEmpty()) {
        QVERIFY2(ok, qPrintable(error));
        QCOMPARE(config.janus.url, QUrl(QStringLiteral("ws://127.0.0.1:8188")));
        RiloJanusRooms rooms(config.janus);
        QVERIFY(rooms.isConfigured());
        if (text.contains("client_url"))
            QCOMPARE(rooms.clientUrl(), QUrl(QStringLiteral("wss://media.example.org/janus")));
        else
            QCOMPARE(rooms.clientUrl(), config.janus.url);
    } else {
        QVERIFY(!ok);
        QVERIFY2(error.contains(problem), qPrintable(error));
        QVERIFY(!error.contains(QStringLiteral("k3y")));
    }
}

QTEST_GUILESS_MAIN(TestRiloJanusRooms)
#include "tst_rilojanusrooms.moc"
