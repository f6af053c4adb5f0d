// unity-build: exclude
// Several rilo-servers on one PostgreSQL store serve one room per meeting: inside a private
// network namespace the test makes, one PostgreSQL, one Janus and two rilo-servers on their
// own addresses (KivoTestCluster; skipped, saying why, where the namespace, PostgreSQL or Janus
// cannot be had). Two real clients that know both servers, each connected to another one, meet:
// the one whose server does not serve the meeting is sent to the one that does (also when each
// client is given its own server only, as the documentation shows), and members,
// chat, a mute, a whiteboard stroke and pictures reach both. The server that serves a running
// meeting is killed (SIGKILL): the other takes the meeting up within the grace time, nothing
// acknowledged before the kill is lost and both clients are back in it without a new sign-in
// (the time is printed). Two servers never both serve one room: both are asked at once to let
// the same member into a new meeting, many times, and exactly one of them takes each meeting,
// the other naming it. A server whose store session is ended (by PostgreSQL) gives its meetings
// up: its members' connections are closed, and the other server serves the meeting; the server
// makes its store connection anew by itself and serves meetings again.
//
// The room decides what its managers may, also where the backend is asked: an assistant the
// host names locks the meeting; it leaves and comes back, and is an assistant still, with every
// permission and the right to lock; it leaves again, the meeting's server is killed, and it
// comes back at the server that takes the meeting up as an assistant still, on the room's
// assistant list. An administrator of the host's company ends the meeting, and the backend's end
// of it is answered as done.
#include "platform/kivoappdc/kivoappdcerrors.h"
#include "platform/kivoappdc/kivoappdcwire.h"
#include "platform/riloroomcore/riloroom.h"
#include "server/riloroomservice.h"
#include "tests/support/kivotestcluster.h"
#include "tests/support/kivotestdriverclient.h"
#include "tests/support/kivotestwireclient.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <tuple>


namespace {

const char *const kDemoMail = "demo@rilo.invalid";
const char *const kDemoPassword = "ClusterRoad2026a";
const char *const kAliceMail = "alice@rilo.invalid";
const char *const kAlicePassword = "ClusterRoad2026b";
const char *const kBobMail = "bob@rilo.invalid";
const char *const kBobPassword = "ClusterRoad2026c";
constexpr int kDemoId = 10001;
constexpr int kAliceId = 10002;
const QString kAdminKey = QStringLiteral("cluster-road-admin-key-0123456789");
const QString kRoomKey = QStringLiteral("cluster-road-room-key-0123456789");

// The clock of the driver's timed answers.
const auto monotonicNs = &KivoTestDriverClient::monotonicNs;
const auto answeredNs = &KivoTestDriverClient::answeredNs;

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestRiloClusterRooms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void membersOnTwoServersMeetInOneRoom();
    void clientsGivenOneServerEachMeet();
    void theOwnersDeathMovesItsMeetings();
    void twoServersNeverServeOneRoom();
    void aServerThatLosesItsStoreGivesItsMeetingsUp();
    void theRoomDecidesWhatItsManagersMay();

private:
    // Both clients meet in SUBJECT: A (the host, the demo user) reaches server `aServer` first,
    // B (Alice) server `bServer`; both know both servers (with oneAddress, each knows only its
    // own). The meeting's id.
    QString meet(KivoTestDriverClient &a, int aServer, KivoTestDriverClient &b, int bServer, const QString &subject,
                 QString *failed, bool oneAddress = false);
    // Server i's list of servers, itself first.
    QString serversFrom(int first) const;
    // Alice signs in on a connection of the client's own to server `index`: her session's
    // token (empty when refused).
    QString signInAt(KivoTestWireClient &client, int index, const char *mail = kAliceMail,
                     const char *password = kAlicePassword) const;

    QTemporaryDir m_dir;
    std::unique_ptr<KivoTestCluster> m_cluster;
};

void TestRiloClusterRooms::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_cluster = std::make_unique<KivoTestCluster>(QStringLiteral(RILO_SERVER_PROGRAM), m_dir.path());
    QString why;
    bool skip = false;
    if (!m_cluster->prepare(&why, &skip)) {
        if (skip)
            QSKIP(qPrintable(why));
        QFAIL(qPrintable(why));
    }
    if (!m_cluster->startJanus(QStringLiteral(RILO_SOURCE_DIR), kAdminKey, kRoomKey, &why, &skip)) {
        if (skip)
            QSKIP(qPrintable(why));
        QFAIL(qPrintable(why));
    }
    QVERIFY2(m_cluster->start(2, &why), qPrintable(why));
    for (const auto &[mail, password] : {std::make_pair(kDemoMail, kDemoPassword), std::make_pair(kAliceMail, kAlicePassword),
                                         std::make_pair(kBobMail, kBobPassword)})
        QVERIFY(KivoTestDriverClient::givePassword(m_cluster->url(0), m_cluster->outbox(0), mail, password));
}

void TestRiloClusterRooms::cleanupTestCase()
{
    m_cluster.reset();
}

QString TestRiloClusterRooms::serversFrom(int first) const
{
    QStringList urls;
    for (int i = 0; i < m_cluster->count(); ++i)
        urls.append(m_cluster->url((first + i) % m_cluster->count()).toString());
    return urls.join(QLatin1Char(','));
}

QString TestRiloClusterRooms::signInAt(KivoTestWireClient &client, int index, const char *mail, const char *password) const
{
    if (client.connectTo(m_cluster->url(index)).isEmpty()
        || client.code(QStringLiteral("kivo_appdc_user_login_by_mail"), {QString::fromLatin1(mail), QString::fromLatin1(password)})
               != 0)
        return QString();
    return client
        .waitFor([](const QJsonObject &o) { return o.value(QStringLiteral("push")).toString() == QLatin1String("session"); })
        .value(QStringLiteral("token"))
        .toString();
}

QString TestRiloClusterRooms::meet(KivoTestDriverClient &a, int aServer, KivoTestDriverClient &b, int bServer,
                                   const QString &subject, QString *failed, bool oneAddress)
{
    const auto servers = [&](int first) { return oneAddress ? m_cluster->url(first).toString() : serversFrom(first); };
    if (!a.start(m_dir.filePath(QStringLiteral("a-") + subject), servers(aServer))
        || !b.start(m_dir.filePath(QStringLiteral("b-") + subject), servers(bServer))) {
        *failed = QStringLiteral("a client did not start");
        return QString();
    }
    for (const auto &[client, mail, password] :
         {std::make_tuple(&a, kDemoMail, kDemoPassword), std::make_tuple(&b, kAliceMail, kAlicePassword)}) {
        *failed = client->startSignedIn(QLatin1String(mail), QLatin1String(password));
        if (*failed != QLatin1String("ok"))
            return QString();
    }
    const QString scheduled = a.ask(QStringLiteral("schedule %1 %2 %3").arg(subject).arg(kAliceId).arg(QLatin1String(kAliceMail)));
    if (!scheduled.startsWith(QLatin1String("ok "))) {
        *failed = scheduled;
        return QString();
    }
    const QString meeting = scheduled.mid(3);
    const QString both = QStringLiteral("%1|%2").arg(kDemoId).arg(kAliceId);
    for (const auto &[client, command, expected] :
         {std::make_tuple(&a, QStringLiteral("meet ") + meeting, QStringLiteral("ok")),
          std::make_tuple(&b, QStringLiteral("meet ") + meeting, QStringLiteral("ok")),
          std::make_tuple(&a, QStringLiteral("members ") + both, QStringLiteral("ok ") + both),
          std::make_tuple(&b, QStringLiteral("members ") + both, QStringLiteral("ok ") + both)}) {
        *failed = client->ask(command);
        if (*failed != expected) {
            *failed = command + QStringLiteral(": ") + *failed;
            return QString();
        }
    }
    failed->clear();
    return meeting;
}

void TestRiloClusterRooms::membersOnTwoServersMeetInOneRoom()
{
    KivoTestDriverClient a(QStringLiteral("one-a"), QStringLiteral(RILO_CLIENT_DRIVER));
    KivoTestDriverClient b(QStringLiteral("one-b"), QStringLiteral(RILO_CLIENT_DRIVER));
    const qint64 logBefore = readAll(m_cluster->logFile(1)).size();
    QString failed;
    const QString meeting = meet(a, 0, b, 1, QStringLiteral("Cluster-Meet"), &failed);
    QVERIFY2(!meeting.isEmpty(), qPrintable(failed));
    // The meeting is served by the host's server; B's server sent B there and holds no room.
    const QByteArray second = readAll(m_cluster->logFile(1)).mid(logBefore);
    QVERIFY2(second.contains(QStringLiteral("room %1: member %2 sent to %3")
                                 .arg(meeting)
                                 .arg(kAliceId)
                                 .arg(m_cluster->url(0).toString())
                                 .toUtf8()),
             second.constData());
    QVERIFY(!second.contains(QStringLiteral("meeting %1 is served here").arg(meeting).toUtf8()));
    QVERIFY(readAll(m_cluster->logFile(0)).contains(QStringLiteral("meeting %1 is served here").arg(meeting).toUtf8()));

    // Chat both ways.
    QCOMPARE(a.ask(QStringLiteral("say Hello-from-A")), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("heard Hello-from-A")), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("say Hello-from-B")), QStringLiteral("ok 0"));
    QCOMPARE(a.ask(QStringLiteral("heard Hello-from-B")), QStringLiteral("ok"));
    // The host mutes B: B's client shows its microphone switched off by another member.
    QCOMPARE(b.ask(QStringLiteral("unmute %1").arg(kAliceId)), QStringLiteral("ok 0"));
    QCOMPARE(a.ask(QStringLiteral("mic-of %1 1").arg(kAliceId)), QStringLiteral("ok 1"));
    QCOMPARE(a.ask(QStringLiteral("mute %1").arg(kAliceId)), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("muted-by-other")), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("mic")), QStringLiteral("ok 0"));
    // A whiteboard stroke of the host reaches B's open board.
    const QString board = a.ask(QStringLiteral("whiteboard Canvas_1"));
    QVERIFY2(board.startsWith(QLatin1String("ok ")), qPrintable(board));
    QCOMPARE(b.ask(QStringLiteral("module ") + board.mid(3)), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("board Canvas_1_a")), QStringLiteral("ok -"));
    QCOMPARE(a.ask(QStringLiteral("draw Canvas_1_a c1")), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("shown Canvas_1_a c1")), QStringLiteral("ok c1"));
    // Pictures and sound both ways: each sees and hears the other.
    QCOMPARE(a.ask(QStringLiteral("camera 1")), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("camera 1")), QStringLiteral("ok 0"));
    QCOMPARE(a.ask(QStringLiteral("unmute %1").arg(kDemoId)), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("unmute %1").arg(kAliceId)), QStringLiteral("ok 0"));
    const QString seenByA = a.ask(QStringLiteral("seen %1").arg(kAliceId));
    QVERIFY2(seenByA.startsWith(QLatin1String("ok ")), qPrintable(seenByA));
    const QString seenByB = b.ask(QStringLiteral("seen %1").arg(kDemoId));
    QVERIFY2(seenByB.startsWith(QLatin1String("ok ")), qPrintable(seenByB));
    // B's other requests still work after the move.
    QCOMPARE(b.ask(QStringLiteral("signed-in")), QStringLiteral("ok 1"));

    QCOMPARE(a.ask(QStringLiteral("end")), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("ended")), QStringLiteral("ok"));
    QVERIFY(a.quit());
    QVERIFY(b.quit());
}

// As the documentation shows: each client is given one server of the cluster. The one whose
// server does not serve the meeting is sent on by it to the one that does, and follows.
void TestRiloClusterRooms::clientsGivenOneServerEachMeet()
{
    KivoTestDriverClient a(QStringLiteral("single-a"), QStringLiteral(RILO_CLIENT_DRIVER));
    KivoTestDriverClient b(QStringLiteral("single-b"), QStringLiteral(RILO_CLIENT_DRIVER));
    const qint64 logBefore = readAll(m_cluster->logFile(1)).size();
    QString failed;
    const QString meeting = meet(a, 0, b, 1, QStringLiteral("Cluster-Single"), &failed, true);
    QVERIFY2(!meeting.isEmpty(), qPrintable(failed));
    QVERIFY(readAll(m_cluster->logFile(1)).mid(logBefore).contains(
        QStringLiteral("room %1: member %2 sent to %3").arg(meeting).arg(kAliceId).arg(m_cluster->url(0).toString()).toUtf8()));
    QCOMPARE(a.ask(QStringLiteral("say Single-from-A")), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("heard Single-from-A")), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("say Single-from-B")), QStringLiteral("ok 0"));
    QCOMPARE(a.ask(QStringLiteral("heard Single-from-B")), QStringLiteral("ok"));
    QCOMPARE(a.ask(QStringLiteral("end")), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("ended")), QStringLiteral("ok"));
    QVERIFY(a.quit());
    QVERIFY(b.quit());
}

void TestRiloClusterRooms::theOwnersDeathMovesItsMeetings()
{
    KivoTestDriverClient a(QStringLiteral("dies-a"), QStringLiteral(RILO_CLIENT_DRIVER));
    KivoTestDriverClient b(QStringLiteral("dies-b"), QStringLiteral(RILO_CLIENT_DRIVER));
    // Served by server 0 (the host's), B sent there from server 1.
    QString failed;
    const QString meeting = meet(a, 0, b, 1, QStringLiteral("Cluster-Dies"), &failed);
    QVERIFY2(!meeting.isEmpty(), qPrintable(failed));
    const QString both = QStringLiteral("%1|%2").arg(kDemoId).arg(kAliceId);
    const QString board = a.ask(QStringLiteral("whiteboard Canvas_1"));
    QVERIFY2(board.startsWith(QLatin1String("ok ")), qPrintable(board));
    QCOMPARE(b.ask(QStringLiteral("module ") + board.mid(3)), QStringLiteral("ok"));
    QCOMPARE(a.ask(QStringLiteral("draw Canvas_1_a k1")), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("unmute %1").arg(kAliceId)), QStringLiteral("ok 0"));
    QCOMPARE(a.ask(QStringLiteral("mic-of %1 1").arg(kAliceId)), QStringLiteral("ok 1"));
    QCOMPARE(a.ask(QStringLiteral("say Kept-from-A")), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("heard Kept-from-A")), QStringLiteral("ok"));
    // The last line is acknowledged, and the meeting's server is killed right after.
    QCOMPARE(b.ask(QStringLiteral("say Acknowledged-last")), QStringLiteral("ok 0"));
    const qint64 logBefore = readAll(m_cluster->logFile(1)).size();
    const qint64 killedNs = monotonicNs();
    QVERIFY(m_cluster->kill(0));

    // Both clients come back at the other server, in the same meeting, without a new sign-in.
    QVERIFY(answeredNs(a.ask(QStringLiteral("reconnecting"))) != 0);
    QVERIFY(answeredNs(b.ask(QStringLiteral("reconnecting"))) != 0);
    const qint64 aBackNs = answeredNs(a.ask(QStringLiteral("reconnected")));
    const qint64 bBackNs = answeredNs(b.ask(QStringLiteral("reconnected")));
    QVERIFY(aBackNs != 0 && bBackNs != 0);
    const double backSeconds = double(qMax(aBackNs, bBackNs) - killedNs) / 1e9;
    qInfo("both clients back in the meeting %.2f s after its server was killed (A %.2f s, B %.2f s)", backSeconds,
          double(aBackNs - killedNs) / 1e9, double(bBackNs - killedNs) / 1e9);
    QVERIFY2(backSeconds < RiloRoomService::kLostGraceMs / 1000.0, qPrintable(QString::number(backSeconds)));
    QVERIFY(readAll(m_cluster->logFile(1)).mid(logBefore).contains(QStringLiteral("room %1 taken up again").arg(meeting).toUtf8()));
    QCOMPARE(a.ask(QStringLiteral("signed-in")), QStringLiteral("ok 1"));
    QCOMPARE(b.ask(QStringLiteral("signed-in")), QStringLiteral("ok 1"));
    // Nothing acknowledged is lost: members (B still speaking), the drawing, the chat.
    QCOMPARE(a.ask(QStringLiteral("members ") + both), QStringLiteral("ok ") + both);
    QCOMPARE(b.ask(QStringLiteral("members ") + both), QStringLiteral("ok ") + both);
    QCOMPARE(a.ask(QStringLiteral("mic-of %1 1").arg(kAliceId)), QStringLiteral("ok 1"));
    QCOMPARE(b.ask(QStringLiteral("items Canvas_1_a")), QStringLiteral("ok k1"));
    QCOMPARE(a.ask(QStringLiteral("heard Acknowledged-last")), QStringLiteral("ok"));
    QCOMPARE(m_cluster->lookUp(QStringLiteral("SELECT count(*) FROM running_chat WHERE room_id = ? AND body LIKE '%Acknowledged-last%'"),
                               {meeting})
                 .toInt(),
             1);
    // The meeting goes on from the other server.
    QCOMPARE(a.ask(QStringLiteral("draw Canvas_1_a k2")), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("items Canvas_1_a")), QStringLiteral("ok k1|k2"));
    QCOMPARE(b.ask(QStringLiteral("say After-the-move")), QStringLiteral("ok 0"));
    QCOMPARE(a.ask(QStringLiteral("heard After-the-move")), QStringLiteral("ok"));

    QCOMPARE(a.ask(QStringLiteral("end")), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("ended")), QStringLiteral("ok"));
    QVERIFY(a.quit());
    QVERIFY(b.quit());
    QString why;
    QVERIFY2(m_cluster->restart(0, &why), qPrintable(why));
}

void TestRiloClusterRooms::twoServersNeverServeOneRoom()
{
    // One member on both servers: signed in at server 0, its session presented at server 1.
    KivoTestWireClient first;
    const QString session = signInAt(first, 0);
    QVERIFY(!session.isEmpty());
    KivoTestWireClient second;
    QVERIFY(second.connectTo(m_cluster->url(1), session).value(QStringLiteral("signed_in")).toBool());
    KivoTestWireClient *const clients[] = {&first, &second};

    constexpr int kRounds = 25;
    int won[2] = {0, 0};
    QStringList meetings;
    for (int round = 0; round < kRounds; ++round) {
        const QString meeting = first.scheduleMeetingWithBob(QStringLiteral("Race-%1").arg(round));
        QVERIFY(!meeting.isEmpty());
        meetings.append(meeting);
        // Both servers are asked at the same moment (each round the other one first).
        qint64 ids[2];
        for (const int i : {round % 2, 1 - round % 2}) {
            ids[i] = clients[i]->nextId++;
            clients[i]->socket.sendTextMessage(QString::fromUtf8(
                KivoAppDCWire::request(ids[i], QStringLiteral("room_join"), {QVariantMap{{QStringLiteral("room"), meeting}}})));
        }
        QJsonObject replies[2];
        for (int i = 0; i < 2; ++i) {
            const qint64 id = ids[i];
            replies[i] = clients[i]->waitFor([id](const QJsonObject &o) {
                return !o.contains(QStringLiteral("push")) && o.value(QStringLiteral("id")).toDouble() == id;
            });
            QVERIFY(!replies[i].isEmpty());
        }
        const int errors[2] = {replies[0].value(QStringLiteral("error")).toInt(), replies[1].value(QStringLiteral("error")).toInt()};
        // Exactly one server lets the member in; the other sends it there (or, while the
        // winner has not written its address yet, asks it to come again).
        QVERIFY2((errors[0] == 0) != (errors[1] == 0),
                 qPrintable(QStringLiteral("round %1: %2 and %3").arg(round).arg(errors[0]).arg(errors[1])));
        const int winner = errors[0] == 0 ? 0 : 1;
        const int loser = 1 - winner;
        ++won[winner];
        QCOMPARE(errors[loser], KIVO_APPDC_ERR_ELSEWHERE);
        QString named = replies[loser].value(QStringLiteral("record")).toObject().value(QStringLiteral("server")).toString();
        if (named.isEmpty()) {
            const QJsonObject again = clients[loser]->call(QStringLiteral("room_join"), {QVariantMap{{QStringLiteral("room"), meeting}}});
            QCOMPARE(again.value(QStringLiteral("error")).toInt(), KIVO_APPDC_ERR_ELSEWHERE);
            named = again.value(QStringLiteral("record")).toObject().value(QStringLiteral("server")).toString();
        }
        QCOMPARE(named, m_cluster->url(winner).toString());
        // The winner's room empties: the meeting is let go.
        QCOMPARE(clients[winner]->code(QStringLiteral("room_leave"), {QVariantMap()}), 0);
    }
    qInfo("of %d races server 0 won %d, server 1 %d", kRounds, won[0], won[1]);
    // The logs say the same: each meeting's room was made (or taken up) by one server, once.
    const QByteArray logs = readAll(m_cluster->logFile(0)) + readAll(m_cluster->logFile(1));
    for (const QString &meeting : qAsConst(meetings)) {
        const int served = logs.count(QStringLiteral("meeting %1 is served here").arg(meeting).toUtf8())
                           + logs.count(QStringLiteral("room %1 taken up again").arg(meeting).toUtf8());
        QVERIFY2(served == 1, qPrintable(QStringLiteral("meeting %1 served %2 times").arg(meeting).arg(served)));
    }
}

void TestRiloClusterRooms::aServerThatLosesItsStoreGivesItsMeetingsUp()
{
    KivoTestWireClient there;
    const QString session = signInAt(there, 0);
    QVERIFY(!session.isEmpty());
    const QString meeting = there.scheduleMeetingWithBob(QStringLiteral("Store-Lost"));
    QVERIFY(!meeting.isEmpty());
    const QVariantList join{QVariantMap{{QStringLiteral("room"), meeting}}};
    QCOMPARE(there.code(QStringLiteral("room_join"), join), 0);
    QCOMPARE(there.code(QStringLiteral("room_chat"), {QVariantMap{{QStringLiteral("text"), QStringLiteral("Before")}}}), 0);
    // PostgreSQL ends the session of server 0 (the one holding the meeting's lock).
    QVERIFY(m_cluster
                ->lookUp(QStringLiteral("SELECT bool_and(pg_terminate_backend(pid)) FROM pg_locks WHERE locktype = 'advisory'"
                                        " AND granted AND pid <> pg_backend_pid()"))
                .toBool());
    // Server 0 gives the meeting up: the member's connection there is closed.
    QTRY_VERIFY_WITH_TIMEOUT(there.closed, 20000);
    QVERIFY(readAll(m_cluster->logFile(0)).contains("running meeting(s) served here are given up"));
    // The member comes back through server 1, which serves the meeting now, as it was.
    KivoTestWireClient back;
    QVERIFY(back.connectTo(m_cluster->url(1), session).value(QStringLiteral("signed_in")).toBool());
    QJsonObject joined;
    QTRY_VERIFY_WITH_TIMEOUT((joined = back.call(QStringLiteral("room_join"), join)).value(QStringLiteral("error")).toInt(-1) == 0,
                             20000);
    QVERIFY2(QJsonDocument(joined).toJson().contains("Before"), QJsonDocument(joined).toJson().constData());
    QCOMPARE(back.code(QStringLiteral("room_leave"), {QVariantMap()}), 0);
    // Server 0 makes its store connection anew by itself: a meeting joined through it is served
    // there again, without a restart.
    KivoTestWireClient later;
    QVERIFY(!signInAt(later, 0).isEmpty());
    const QString next = later.scheduleMeetingWithBob(QStringLiteral("Store-Back"));
    QVERIFY(!next.isEmpty());
    const QVariantList joinNext{QVariantMap{{QStringLiteral("room"), next}}};
    QTRY_COMPARE_WITH_TIMEOUT(later.code(QStringLiteral("room_join"), joinNext), 0, 20000);
    QCOMPARE(later.code(QStringLiteral("room_chat"), {QVariantMap{{QStringLiteral("text"), QStringLiteral("Back")}}}), 0);
    QVERIFY(m_cluster->running(0));
    QCOMPARE(later.code(QStringLiteral("room_leave"), {QVariantMap()}), 0);
}

void TestRiloClusterRooms::theRoomDecidesWhatItsManagersMay()
{
    // Alice hosts, Bob attends, the demo user administers Alice's company; all at server 0.
    KivoTestWireClient alice;
    KivoTestWireClient bob;
    KivoTestWireClient admin;
    const QString aliceSession = signInAt(alice, 0);
    const QString bobSession = signInAt(bob, 0, kBobMail, kBobPassword);
    const QString adminSession = signInAt(admin, 0, kDemoMail, kDemoPassword);
    QVERIFY(!aliceSession.isEmpty() && !bobSession.isEmpty() && !adminSession.isEmpty());
    const QString meeting = alice.scheduleMeetingWithBob(QStringLiteral("Managers"));
    QVERIFY(!meeting.isEmpty());
    const QVariantList join{QVariantMap{{QStringLiteral("room"), meeting}}};
    const QString bobId = QString::number(KivoTestWireClient::kBob);
    const auto role = [](const QJsonObject &joined) {
        return joined.value(QStringLiteral("record")).toObject().value(QStringLiteral("self")).toObject();
    };
    // Bob locks and unlocks the meeting as his client does: the backend first, then the room.
    const auto locksAndUnlocks = [&](KivoTestWireClient &member) {
        for (const bool locked : {true, false}) {
            const int asked = member.code(locked ? QStringLiteral("kivo_appdc_conference_lock") : QStringLiteral("kivo_appdc_conference_unlock"),
                                          {meeting});
            if (asked != 0)
                return asked;
            const int switched = member.code(QStringLiteral("room_control"),
                                             {QVariantMap{{QStringLiteral("key"), QStringLiteral("locked")},
                                                          {QStringLiteral("value"), locked}}});
            if (switched != 0)
                return switched;
        }
        return 0;
    };
    QCOMPARE(alice.code(QStringLiteral("room_join"), join), 0);
    QCOMPARE(bob.code(QStringLiteral("room_join"), join), 0);
    // An attendee locks nothing.
    QCOMPARE(bob.code(QStringLiteral("kivo_appdc_conference_lock"), {meeting}), KIVO_APPDC_ERR_NOT_ALLOWED);

    // The host names Bob assistant (the room, then the backend, as the host's client asks).
    QCOMPARE(alice.code(QStringLiteral("room_assistant"), {QVariantMap{{QStringLiteral("user"), bobId}, {QStringLiteral("set"), true}}}), 0);
    QCOMPARE(alice.code(QStringLiteral("kivo_appdc_room_set_assistant"), {meeting, bobId, QStringLiteral("Bob Li"), true}), 0);
    QCOMPARE(locksAndUnlocks(bob), 0);

    // Bob leaves and comes back: an assistant still, with its rights.
    QCOMPARE(bob.code(QStringLiteral("room_leave"), {QVariantMap()}), 0);
    QJsonObject self = role(bob.call(QStringLiteral("room_join"), join));
    QCOMPARE(self.value(QStringLiteral("role")).toInt(), int(RiloRoomProtocol::RoleAssistant));
    QCOMPARE(self.value(QStringLiteral("permissions")).toDouble(), double(RiloRoom::kAllPermissions));
    QCOMPARE(locksAndUnlocks(bob), 0);

    // Bob leaves again; the meeting's server dies and the other takes the meeting up.
    QCOMPARE(bob.code(QStringLiteral("room_leave"), {QVariantMap()}), 0);
    QVERIFY(m_cluster->kill(0));
    const auto backAt1 = [&](KivoTestWireClient &client, const QString &session) {
        client.received.clear();
        return client.connectTo(m_cluster->url(1), session).value(QStringLiteral("signed_in")).toBool();
    };
    KivoTestWireClient bobThere;
    QVERIFY(backAt1(bobThere, bobSession));
    QJsonObject joined;
    QTRY_VERIFY_WITH_TIMEOUT((joined = bobThere.call(QStringLiteral("room_join"), join)).value(QStringLiteral("error")).toInt(-1) == 0,
                             20000);
    self = role(joined);
    QCOMPARE(self.value(QStringLiteral("role")).toInt(), int(RiloRoomProtocol::RoleAssistant));
    QCOMPARE(self.value(QStringLiteral("permissions")).toDouble(), double(RiloRoom::kAllPermissions));
    QCOMPARE(locksAndUnlocks(bobThere), 0);
    const QJsonObject listed = bobThere.call(QStringLiteral("kivo_appdc_room_get_assistant_list"), {meeting});
    QCOMPARE(listed.value(QStringLiteral("error")).toInt(-1), 0);
    const QJsonArray assistants =
        QJsonDocument::fromJson(listed.value(QStringLiteral("text")).toString().toUtf8()).object().value(QStringLiteral("assistant_list")).toArray();
    QCOMPARE(assistants.size(), 1);
    QCOMPARE(assistants.first().toObject().value(QStringLiteral("user_id")).toString(), bobId);

    // The administrator enters as one, and ends the meeting: the room, then the backend.
    KivoTestWireClient adminThere;
    QVERIFY(backAt1(adminThere, adminSession));
    self = role(adminThere.call(QStringLiteral("room_join"), join));
    QCOMPARE(self.value(QStringLiteral("role")).toInt(), int(RiloRoomProtocol::RoleAdministrator));
    QCOMPARE(adminThere.code(QStringLiteral("room_end"), {QVariantMap()}), 0);
    QCOMPARE(adminThere.code(QStringLiteral("kivo_appdc_conference_end"), {meeting}), 0);
    QString why;
    QVERIFY2(m_cluster->restart(0, &why), qPrintable(why));
}

QTEST_GUILESS_MAIN(TestRiloClusterRooms)
#include "tst_riloclusterrooms.moc"
