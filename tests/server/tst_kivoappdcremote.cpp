// The data-collection library's remote face against a real rilo-server on 127.0.0.1: with a
// server address the client's requests are answered by the server through the same callbacks
// and thread as the embedded face; a server that stops answering gives the network error after
// the time-out, and one that stays silent longer (no answer to the keep-alive's pings) counts as
// lost and is connected again once it answers; killing the server gives the network error and a meeting-change notice, and a
// restarted server takes the client back without a new sign-in; a sign-in of the same account
// elsewhere ends the session with the library's error notice; an order's payment comes back as
// the query's answer. Nothing the log keeps holds the password or the session token. Room
// messages (intent replies, the connection's loss and return, the network error of an intent
// while it is down) reach the room listener on its context's thread, and nothing once the
// context is gone; the connection's own thread has the crash handler's alternate stack. A
// room's join that the server says another server of the cluster serves moves the connection
// there (presenting the session) when the client knows that server or the connected server names
// it at an address reached no less safely (never a plain one off this machine), and is asked
// again while the server is not known yet (stand-in servers of the test's own).
// A connection the server ends for want of a sign-in is made again only when a request needs it.
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoappdc/kivoappdcremote.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoappdc/kivoappdcwire.h"
#include "platform/oscompat/kivoprocess.h"
#include "tests/support/kivoscopedtimescale.h"
#include "tests/support/kivoserverlistening.h"
#include "tests/support/kivotestdriverclient.h"
#include "tests/support/kivoteststart.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

#include <signal.h>

namespace {

const char *const kDemoMail = "demo@rilo.invalid";
const char *const kDemoPassword = "Remote-Test-2026";
constexpr quint32 kDemoId = 10001;
constexpr int kUnanswered = 1 << 30;

struct Seen
{
    QMutex mutex;
    QList<QPair<KivoSeq, int>> logins;    // (seq, error)
    QList<QPair<KivoSeq, int>> selfInfos; // (seq, error)
    QList<QPair<KivoSeq, int>> orders;    // order query answers (seq, error)
    QByteArray orderText;
    QByteArray createdOrder;
    quint32 selfId = 0;
    int changeNotices = 0;  // meeting-change notices (seq 0)
    QList<int> appErrors;   // error notices
    bool offLibraryThread = false;
};

Seen &seen()
{
    static Seen s;
    return s;
}

void noteThread()
{
    if (std::this_thread::get_id() != KivoAppDCTesting::libraryThreadId())
        seen().offLibraryThread = true;
}

void onLogin(KivoSeq seq, int error, uint32_t, int, const char *, const char *, void *)
{
    noteThread();
    QMutexLocker lock(&seen().mutex);
    seen().logins.append({seq, error});
}

void onSelfInfo(KivoSeq seq, int error, const KivoMemberRecord *record, void *)
{
    noteThread();
    QMutexLocker lock(&seen().mutex);
    seen().selfInfos.append({seq, error});
    seen().selfId = record ? record->id : 0;
}

void onUpdate(KivoSeq seq, int, const char *, void *)
{
    noteThread();
    QMutexLocker lock(&seen().mutex);
    if (seq == 0)
        ++seen().changeNotices;
}

void onAppError(int code, const char *, void *)
{
    noteThread();
    QMutexLocker lock(&seen().mutex);
    seen().appErrors.append(code);
}

void onOrderCreate(KivoSeq, int error, const char *text, void *)
{
    QMutexLocker lock(&seen().mutex);
    seen().createdOrder = error == 0 && text ? QByteArray(text) : QByteArray("failed");
}

void onOrderQuery(KivoSeq seq, int error, const char *text, void *)
{
    noteThread();
    QMutexLocker lock(&seen().mutex);
    seen().orders.append({seq, error});
    seen().orderText = text ? QByteArray(text) : QByteArray();
}

int errorOf(const QList<QPair<KivoSeq, int>> &list, KivoSeq seq)
{
    for (const auto &p : list) {
        if (p.first == seq)
            return p.second;
    }
    return kUnanswered;
}

int loginError(KivoSeq seq)
{
    QMutexLocker lock(&seen().mutex);
    return errorOf(seen().logins, seq);
}

// Room messages as the room engine gets them: through the listener of room pushes, bound to
// this object's thread and lifetime.
// A stand-in server on 127.0.0.1: takes every hello (signed in), answers the room's joins with
// the servers of `elsewhere` in turn (the record's "server" of -10090; empty: not known yet),
// and with 0 once they are used up.
class StandIn : public QObject
{
public:
    StandIn()
        : server(QString(), QWebSocketServer::NonSecureMode)
    {
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QWebSocketServer::newConnection, this, [this] {
            QWebSocket *socket = server.nextPendingConnection();
            socket->setParent(this);
            connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString &text) {
                const QJsonObject m = QJsonDocument::fromJson(text.toUtf8()).object();
                if (m.contains(QStringLiteral("hello"))) {
                    sessions.append(m.value(QStringLiteral("session")).toString());
                    socket->sendTextMessage(QStringLiteral("{\"hello\":\"rilo\",\"version\":\"1.0\",\"signed_in\":true}"));
                    return;
                }
                calls.append(m.value(QStringLiteral("call")).toString());
                if (calls.last() != QLatin1String("room_join"))
                    return;
                ++joins;
                QJsonObject reply{{QStringLiteral("id"), m.value(QStringLiteral("id"))}, {QStringLiteral("error"), 0}};
                if (!elsewhere.isEmpty()) {
                    reply.insert(QStringLiteral("error"), -10090);
                    reply.insert(QStringLiteral("record"), QJsonObject{{QStringLiteral("server"), elsewhere.takeFirst()}});
                }
                socket->sendTextMessage(QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
            });
        });
    }
    QString url() const { return QStringLiteral("ws://127.0.0.1:%1").arg(server.serverPort()); }

    QWebSocketServer server;
    QStringList sessions; // presented by each hello
    int joins = 0;
    QStringList elsewhere;
    QStringList calls; // every request's call, in order
};

class RoomInbox : public QObject
{
public:
    RoomInbox()
    {
        KivoAppDCRemote::setPushListener(QLatin1String(KivoAppDCRemote::kRoomPushes), [this](const QJsonObject &m) {
            offThread = offThread || QThread::currentThread() != thread();
            messages.append(m);
        }, this);
    }
    ~RoomInbox() override { KivoAppDCRemote::setPushListener(QLatin1String(KivoAppDCRemote::kRoomPushes), {}); }
    // The first message with the value under the key so far; empty when none came.
    QJsonObject find(const QString &key, const QJsonValue &value) const
    {
        for (const QJsonObject &m : qAsConst(messages)) {
            if (m.value(key) == value)
                return m;
        }
        return QJsonObject();
    }
    QJsonObject waitFor(const QString &key, const QJsonValue &value)
    {
        QJsonObject found;
        (void)QTest::qWaitFor([&] { return !(found = find(key, value)).isEmpty(); }, 20000);
        return found;
    }

    QList<QJsonObject> messages;
    bool offThread = false;
};

int changeNotices()
{
    QMutexLocker lock(&seen().mutex);
    return seen().changeNotices;
}

QList<int> appErrors()
{
    QMutexLocker lock(&seen().mutex);
    return seen().appErrors;
}

} // namespace

class TestKivoAppDCRemote : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void requestsAreServedByTheServer();
    void anUnansweredRequestGetsTheNetworkError();
    void roomRepliesReachTheLivingListenerOnly();
    void aFrameHandedOverIsReadAsTheServers();
    void theConnectionsThreadHasAnAlternateStack();
    void lossAndReturnWithoutANewSignIn();
    void aSilentServerIsTakenForLost();
    void orderPaymentComesBackAsTheQueryAnswer();
    void aSignInElsewhereEndsTheSession();
    void theLogsKeepNoSecret();
    void aJoinElsewhereMovesOnlyToAKnownServer_data();
    void aJoinElsewhereMovesOnlyToAKnownServer();
    void aConnectionWithoutASignInRestsUntilNeeded();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<KivoScopedTimeScale> m_scale;
    QUrl m_url;
    bool startServer(const QString &listen, const QStringList &extra = {});
    void stopServer();
    int selfInfo(quint32 *id, int timeoutMs = 20000);
    bool signIn();
};

bool TestKivoAppDCRemote::startServer(const QString &listen, const QStringList &extra)
{
    m_server = std::make_unique<QProcess>();
    m_server->setProcessChannelMode(QProcess::SeparateChannels);
    // The server's payer comes at once.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RILO_TIME_SCALE"), QStringLiteral("0.05"));
    m_server->setProcessEnvironment(env);
    m_server->start(QStringLiteral(RILO_SERVER_PROGRAM),
                    QStringList{QStringLiteral("--listen"), listen, QStringLiteral("--store"), m_dir.filePath(QStringLiteral("store")),
                     QStringLiteral("--log"), m_dir.filePath(QStringLiteral("server.log")), QStringLiteral("--demo-data"),
                     QStringLiteral("--debug")}
                        + extra);
    if (!m_server->waitForStarted())
        return false;
    m_url = kivoServerListeningUrl(*m_server, 20000);
    return !m_url.isEmpty();
}

void TestKivoAppDCRemote::stopServer()
{
    m_server->terminate();
    QVERIFY(m_server->waitForFinished(20000));
}

void TestKivoAppDCRemote::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Requests time out after 15 s / 4 here, the reconnection pauses shrink alike.
    m_scale = std::make_unique<KivoScopedTimeScale>(0.25);
    // The server (a child) reads the same deployment file: no demo password the program would
    // ship; the demo account of its trial store gets one as a user does.
    QVERIFY(KivoTestStart::useDeployment(m_dir.path(), QByteArray("[deployment]\n")));
    QVERIFY(startServer(QStringLiteral("127.0.0.1:0")));
    QVERIFY(KivoTestDriverClient::givePassword(m_url, m_dir.filePath(QStringLiteral("store/verification-outbox.txt")), kDemoMail,
                                               kDemoPassword));
    kivo_appdc_set_server_url(m_url.toString().toUtf8().constData());
    KivoAppDCTesting::reset();
    kivo_appdc_logger_set_folder(m_dir.filePath(QStringLiteral("clientlog")).toUtf8().constData(), 0);
    kivo_appdc_user_reg_login_callback(onLogin, nullptr);
    kivo_appdc_user_reg_self_info_callback(onSelfInfo, nullptr);
    kivo_appdc_conference_reg_update_callback(onUpdate, nullptr);
    kivo_appdc_base_reg_app_error_notify(onAppError, nullptr);
    kivo_appdc_order_reg_create_callback(onOrderCreate, nullptr);
    kivo_appdc_order_reg_query_callback(onOrderQuery, nullptr);
    QVERIFY(kivo_appdc_init("RiloVideoConference", 1, m_dir.filePath(QStringLiteral("misc")).toUtf8().constData()));
}

void TestKivoAppDCRemote::cleanupTestCase()
{
    kivo_appdc_uninit();
    kivo_appdc_user_reg_login_callback(nullptr, nullptr);
    kivo_appdc_user_reg_self_info_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_update_callback(nullptr, nullptr);
    kivo_appdc_base_reg_app_error_notify(nullptr, nullptr);
    kivo_appdc_order_reg_create_callback(nullptr, nullptr);
    kivo_appdc_order_reg_query_callback(nullptr, nullptr);
    kivo_appdc_set_server_url(nullptr);
    if (m_server) {
        ::kill(static_cast<pid_t>(m_server->processId()), SIGCONT);
        m_server->terminate();
        m_server->waitForFinished(20000);
    }
    m_scale.reset();
}

int TestKivoAppDCRemote::selfInfo(quint32 *id, int timeoutMs)
{
    const KivoSeq seq = kivo_appdc_user_get_self_info();
    if (seq == 0)
        return -1;
    int error = kUnanswered;
    (void)QTest::qWaitFor(
        [&] {
            QMutexLocker lock(&seen().mutex);
            error = errorOf(seen().selfInfos, seq);
            *id = seen().selfId;
            return error != kUnanswered;
        },
        timeoutMs);
    return error;
}

bool TestKivoAppDCRemote::signIn()
{
    const KivoSeq seq = kivo_appdc_user_login_by_mail(kDemoMail, kDemoPassword);
    return seq != 0 && QTest::qWaitFor([seq] { return loginError(seq) != kUnanswered; }, 20000) && loginError(seq) == 0;
}

void TestKivoAppDCRemote::requestsAreServedByTheServer()
{
    // Sent at once after the start: it waits for the connection instead of failing.
    QVERIFY(signIn());
    quint32 id = 0;
    QCOMPARE(selfInfo(&id), 0);
    QCOMPARE(id, kDemoId);
    QVERIFY(!seen().offLibraryThread);
    // The server did the work: its log (with a line per request) names the call.
    QFile log(m_dir.filePath(QStringLiteral("server.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("kivo_appdc_user_login_by_mail"));
    // The client's own store answered nothing of it: no session of its own.
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("misc/session-token"))));
}

void TestKivoAppDCRemote::anUnansweredRequestGetsTheNetworkError()
{
    RoomInbox room;
    // A server that holds still: the connection stays, the answer does not come.
    QVERIFY(::kill(static_cast<pid_t>(m_server->processId()), SIGSTOP) == 0);
    QElapsedTimer clock;
    clock.start();
    quint32 id = 0;
    const int error = selfInfo(&id);
    const qint64 waited = clock.elapsed();
    QVERIFY(::kill(static_cast<pid_t>(m_server->processId()), SIGCONT) == 0);
    QCOMPARE(error, -102);
    // Not before the time-out.
    QVERIFY2(waited >= 15000 / 4 - 300, qPrintable(QString::number(waited)));
    // The late answer is dropped, the next request is served again.
    int next = selfInfo(&id);
    if (next == -102) {
        // The server held still about as long as the keep-alive waits for its pongs; on a busy
        // machine a little longer, and then the connection was taken for lost as well (requests
        // get the network error at once until it is back): it was, and it comes back.
        QVERIFY(!room.waitFor(QStringLiteral("link"), QStringLiteral("lost")).isEmpty());
        QVERIFY(!room.waitFor(QStringLiteral("link"), QStringLiteral("back")).isEmpty());
        next = selfInfo(&id);
    }
    QCOMPARE(next, 0);
    QCOMPARE(id, kDemoId);
}

void TestKivoAppDCRemote::roomRepliesReachTheLivingListenerOnly()
{
    {
        RoomInbox inbox;
        const qint64 id = KivoAppDCRemote::sendRoom(QStringLiteral("room_join"), {{"room", "no-such-meeting"}});
        const QJsonObject reply = inbox.waitFor(QStringLiteral("id"), double(id));
        QCOMPARE(reply.value("error").toInt(), 10003);
        QVERIFY(!inbox.offThread);
    }
    // A listener whose context is gone hears nothing more.
    bool heard = false;
    auto gone = std::make_unique<QObject>();
    KivoAppDCRemote::setPushListener(QLatin1String(KivoAppDCRemote::kRoomPushes), [&heard](const QJsonObject &) {
        heard = true;
    }, gone.get());
    gone.reset();
    KivoAppDCRemote::sendRoom(QStringLiteral("room_join"), {{"room", "no-such-meeting"}});
    // The server answers in order: the room reply came before this one's.
    quint32 self = 0;
    QCOMPARE(selfInfo(&self), 0);
    QCoreApplication::processEvents();
    QVERIFY(!heard);
    KivoAppDCRemote::setPushListener(QLatin1String(KivoAppDCRemote::kRoomPushes), {});
}

void TestKivoAppDCRemote::aFrameHandedOverIsReadAsTheServers()
{
    // The test face hands the connection a frame as its server would send it: read by the same
    // reading, in order with what came before, unreadable ones dropped.
    RoomInbox inbox;
    QVERIFY(KivoAppDCTesting::receiveRemoteFrame("{\"push\":\"room\",\"event\":\"chat\",\"n\":1}"));
    QVERIFY(KivoAppDCTesting::receiveRemoteFrame("{\"push\":\"room\",\"event\":\"chat\",\"n\":"));
    QVERIFY(KivoAppDCTesting::receiveRemoteFrame("{\"push\":\"room\",\"event\":\"chat\",\"n\":2}"));
    // A room reply of the server's comes after them.
    const qint64 id = KivoAppDCRemote::sendRoom(QStringLiteral("room_join"), {{"room", "no-such-meeting"}});
    QVERIFY(!inbox.waitFor(QStringLiteral("id"), double(id)).isEmpty());
    QCOMPARE(inbox.messages.size(), 3);
    QCOMPARE(inbox.messages.at(0).value(QStringLiteral("n")).toInt(), 1);
    QCOMPARE(inbox.messages.at(1).value(QStringLiteral("n")).toInt(), 2);
    QVERIFY(!inbox.offThread);
}

void TestKivoAppDCRemote::theConnectionsThreadHasAnAlternateStack()
{
    // A listener without a context runs on the connection's own thread: a stack overflow
    // there must still reach the crash handler.
    std::atomic<int> altStack{-1};
    KivoAppDCRemote::setPushListener(QLatin1String(KivoAppDCRemote::kRoomPushes), [&altStack](const QJsonObject &) {
        stack_t current{};
        altStack = ::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) ? 1 : 0;
    });
    KivoAppDCRemote::sendRoom(QStringLiteral("room_join"), {{"room", "no-such-meeting"}});
    QTRY_VERIFY_WITH_TIMEOUT(altStack != -1, 20000);
    KivoAppDCRemote::setPushListener(QLatin1String(KivoAppDCRemote::kRoomPushes), {});
    QCOMPARE(altStack.load(), 1);
}

void TestKivoAppDCRemote::lossAndReturnWithoutANewSignIn()
{
    RoomInbox room;
    quint32 id = 0;
    QCOMPARE(selfInfo(&id), 0);
    const int before = changeNotices();
    const QString listen = QStringLiteral("127.0.0.1:%1").arg(m_url.port());
    stopServer();
    // The loss is told, and requests get the network error at once.
    QTRY_VERIFY_WITH_TIMEOUT(changeNotices() > before, 10000);
    QCOMPARE(selfInfo(&id, 2000), -102);
    // The room hears of it, and its intents get the network error at once.
    QVERIFY(!room.waitFor(QStringLiteral("link"), QStringLiteral("lost")).isEmpty());
    const qint64 intent = KivoAppDCRemote::sendRoom(QStringLiteral("room_chat"), {{"text", "hello"}});
    QCOMPARE(room.waitFor(QStringLiteral("id"), double(intent)).value("error").toInt(), KivoAppDCRemote::kNetworkError);

    const int lost = changeNotices();
    QVERIFY(startServer(listen));
    // Back by itself: told again, and the session holds without a new sign-in.
    QTRY_VERIFY_WITH_TIMEOUT(changeNotices() > lost, 20000);
    QVERIFY(!room.waitFor(QStringLiteral("link"), QStringLiteral("back")).isEmpty());
    QVERIFY(!room.offThread);
    id = 0;
    QCOMPARE(selfInfo(&id), 0);
    QCOMPARE(id, kDemoId);
    QVERIFY(appErrors().isEmpty());
}

void TestKivoAppDCRemote::aSilentServerIsTakenForLost()
{
    RoomInbox room;
    quint32 id = 0;
    QCOMPARE(selfInfo(&id), 0);
    // The server holds still with its connection open: after kMissedPings pings it left
    // unanswered the client takes the connection for lost (the room hears of it), not later.
    // Counted in the client's own pings, not in time: a busy machine runs the keep-alive late,
    // but a client that waits too long sends more of them.
    const pid_t pid = static_cast<pid_t>(m_server->processId());
    QVERIFY(::kill(pid, SIGSTOP) == 0);
    // Stopped for sure: no ping sent from here on is answered.
    QVERIFY(QTest::qWaitFor([pid] { return processStat(pid).state == 'T'; }, 20000));
    const int before = KivoAppDCTesting::remotePingsSent();
    const auto lost = [&] { return !room.find(QStringLiteral("link"), QStringLiteral("lost")).isEmpty(); };
    const auto unanswered = [before] { return KivoAppDCTesting::remotePingsSent() - before; };
    // The bound only ends the wait for a client whose keep-alive stopped altogether.
    (void)QTest::qWaitFor([&] { return lost() || unanswered() > KivoAppDCRemote::kMissedPings; }, 60000);
    const int pings = unanswered();
    const bool heard = lost();
    QVERIFY(::kill(pid, SIGCONT) == 0);
    QVERIFY2(heard, qPrintable(QStringLiteral("not lost after %1 unanswered pings").arg(pings)));
    QVERIFY2(pings <= KivoAppDCRemote::kMissedPings, qPrintable(QStringLiteral("lost after %1 unanswered pings").arg(pings)));
    // It answers again: the connection comes back with the session.
    QVERIFY(!room.waitFor(QStringLiteral("link"), QStringLiteral("back")).isEmpty());
    QCOMPARE(selfInfo(&id), 0);
    QCOMPARE(id, kDemoId);
}

void TestKivoAppDCRemote::orderPaymentComesBackAsTheQueryAnswer()
{
    QVERIFY(kivo_appdc_order_create(R"({"product_id":1})") != 0);
    QByteArray created;
    QTRY_VERIFY_WITH_TIMEOUT((created = [] { QMutexLocker l(&seen().mutex); return seen().createdOrder; }()) != QByteArray(), 20000);
    const QString orderId = QJsonDocument::fromJson(created).object().value(QStringLiteral("order_id")).toString();
    QVERIFY2(!orderId.isEmpty(), created.constData());
    const QByteArray query = QJsonDocument(QJsonObject{{QStringLiteral("order_id"), orderId}}).toJson(QJsonDocument::Compact);
    const KivoSeq seq = kivo_appdc_order_query(query.constData());
    QVERIFY(seq != 0);
    // The server's payer pays; the waiting query answers with the paid state.
    QTRY_VERIFY_WITH_TIMEOUT([seq] { QMutexLocker l(&seen().mutex); return errorOf(seen().orders, seq); }() != kUnanswered, 20000);
    QMutexLocker lock(&seen().mutex);
    QCOMPARE(errorOf(seen().orders, seq), 0);
    QCOMPARE(QJsonDocument::fromJson(seen().orderText).object().value(QStringLiteral("order_id")).toString(), orderId);
}

void TestKivoAppDCRemote::aSignInElsewhereEndsTheSession()
{
    quint32 id = 0;
    QCOMPARE(selfInfo(&id), 0);
    QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("misc/server-session"))));
    // The same account signs in on another computer.
    QWebSocket other;
    QList<QJsonObject> received;
    connect(&other, &QWebSocket::textMessageReceived, this,
            [&](const QString &m) { received.append(QJsonDocument::fromJson(m.toUtf8()).object()); });
    QSignalSpy connected(&other, &QWebSocket::connected);
    other.open(m_url);
    QVERIFY(connected.wait(10000));
    other.sendTextMessage(QString::fromUtf8(KivoAppDCWire::hello()));
    other.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(
        1, QStringLiteral("kivo_appdc_user_login_by_mail"), {QString::fromLatin1(kDemoMail), QString::fromLatin1(kDemoPassword)})));
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(received.begin(), received.end(),
                                         [](const QJsonObject &o) { return o.value(QStringLiteral("id")).toInt() == 1; }),
                             20000);
    // This client hears it through the library's error notice, and its session is gone.
    QTRY_VERIFY_WITH_TIMEOUT(appErrors().contains(20), 10000);
    QCOMPARE(selfInfo(&id), int(KIVO_APPDC_ERR_NOT_SIGNED_IN));
    QTRY_VERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("misc/server-session"))));
    other.close();
    // Signing in again here works (and ends the other one).
    QVERIFY(signIn());
    QCOMPARE(selfInfo(&id), 0);
}

void TestKivoAppDCRemote::theLogsKeepNoSecret()
{
    QFile token(m_dir.filePath(QStringLiteral("misc/server-session")));
    QVERIFY(token.open(QIODevice::ReadOnly));
    const QByteArray session = token.readAll().trimmed();
    QVERIFY(session.size() >= 32);
    QCOMPARE(token.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
    QStringList logs{m_dir.filePath(QStringLiteral("server.log"))};
    const QDir misc(m_dir.filePath(QStringLiteral("misc")));
    for (const QFileInfo &f : misc.entryInfoList({QStringLiteral("*.log"), QStringLiteral("*.txt")}, QDir::Files))
        logs << f.filePath();
    const QDir logDir(m_dir.filePath(QStringLiteral("clientlog")));
    const QFileInfoList clientLogs = logDir.entryInfoList(QDir::Files);
    QVERIFY(!clientLogs.isEmpty());
    for (const QFileInfo &f : clientLogs)
        logs << f.filePath();
    for (const QString &path : qAsConst(logs)) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY2(!text.contains(kDemoPassword), qPrintable(path));
        QVERIFY2(!text.contains(session), qPrintable(path));
    }
}

void TestKivoAppDCRemote::aJoinElsewhereMovesOnlyToAKnownServer_data()
{
    QTest::addColumn<bool>("known");     // the client's list names the owner
    QTest::addColumn<bool>("namedLater"); // the first answer names no server yet
    QTest::addColumn<QString>("named");   // the owner's address as the server names it ("": the stand-in's)
    QTest::addColumn<bool>("followed");
    QTest::newRow("known owner") << true << false << QString() << true;
    QTest::newRow("owner not known yet") << true << true << QString() << true;
    // A client given one address learns the others from the server it trusts with its session.
    QTest::newRow("owner the connected server names") << false << false << QString() << true;
    QTest::newRow("plain address off this machine") << false << false << QStringLiteral("ws://192.0.2.10:8181") << false;
    QTest::newRow("no server address") << false << false << QStringLiteral("http://127.0.0.2:8181") << false;
    QTest::newRow("no address at all") << false << false << QStringLiteral("ws://") << false;
}

void TestKivoAppDCRemote::aJoinElsewhereMovesOnlyToAKnownServer()
{
    QFETCH(bool, known);
    QFETCH(bool, namedLater);
    QFETCH(QString, named);
    QFETCH(bool, followed);
    StandIn first;
    StandIn owner;
    const QString ownerUrl = named.isEmpty() ? owner.url() : named;
    first.elsewhere = namedLater ? QStringList{QString(), ownerUrl} : QStringList{ownerUrl};
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile token(folder.filePath(QStringLiteral("server-session")));
    QVERIFY(token.open(QIODevice::WriteOnly));
    token.write("stand-in-session");
    token.close();
    KivoAppDCRemote::stop();
    KivoAppDCRemote::setServerUrl(known ? first.url() + QStringLiteral(", ") + owner.url() : first.url());
    KivoAppDCRemote::start(folder.path());
    QTRY_COMPARE_WITH_TIMEOUT(first.sessions.size(), 1, 20000);
    {
        RoomInbox inbox;
        // The meeting's password given first goes to the owner again, before the join.
        KivoAppDCRemote::send(KivoAppDCReply::None, 0, QStringLiteral("kivo_appdc_conference_attend"),
                              {QStringLiteral("m1"), QStringLiteral("pw")});
        const qint64 id = KivoAppDCRemote::sendRoom(QStringLiteral("room_join"), {{"room", "m1"}});
        const QJsonObject reply = inbox.waitFor(QStringLiteral("id"), double(id));
        QCOMPARE(reply.value(QStringLiteral("error")).toInt(), followed ? 0 : -10090);
    }
    QCOMPARE(first.joins, namedLater ? 2 : 1);
    // The session went to the owner only when the client followed it there.
    QCOMPARE(owner.sessions, followed ? QStringList{QStringLiteral("stand-in-session")} : QStringList());
    QCOMPARE(owner.joins, followed ? 1 : 0);
    const QStringList atOwner{QStringLiteral("kivo_appdc_conference_attend"), QStringLiteral("room_join")};
    QCOMPARE(owner.calls, followed ? atOwner : QStringList());
    KivoAppDCRemote::stop();
    kivo_appdc_set_server_url(m_url.toString().toUtf8().constData());
    KivoAppDCRemote::start(m_dir.filePath(QStringLiteral("misc")));
}

void TestKivoAppDCRemote::aConnectionWithoutASignInRestsUntilNeeded()
{
    // The server started again gives a connection a second to sign in; the client comes back
    // without a session.
    const QString listen = QStringLiteral("127.0.0.1:%1").arg(m_url.port());
    stopServer();
    const QString session = m_dir.filePath(QStringLiteral("misc/server-session"));
    QFile::remove(session);
    QVERIFY(!QFile::exists(session));
    QFile ini(m_dir.filePath(QStringLiteral("quick-sign-in.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[server]\nsign_in_seconds=1\n");
    ini.close();
    QVERIFY(startServer(listen, {QStringLiteral("--config"), ini.fileName()}));
    const auto text = [](const QString &folder) {
        QByteArray all;
        for (const QFileInfo &f : QDir(folder).entryInfoList({QStringLiteral("*.log")}, QDir::Files)) {
            QFile file(f.filePath());
            if (file.open(QIODevice::ReadOnly))
                all += file.readAll();
        }
        return all;
    };
    // Ended for want of a sign-in, the connection is not made again at once ...
    QTRY_VERIFY_WITH_TIMEOUT(text(m_dir.filePath(QStringLiteral("clientlog"))).contains("it is made again when needed"), 20000);
    const int connections = text(m_dir.path()).count("connection from");
    // ... but when a request needs it: the sign-in goes through.
    QVERIFY(signIn());
    QCOMPARE(text(m_dir.path()).count("connection from"), connections + 1);
}

QTEST_GUILESS_MAIN(TestKivoAppDCRemote)
#include "tst_kivoappdcremote.moc"
