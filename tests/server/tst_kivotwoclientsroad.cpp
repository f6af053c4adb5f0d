// Two people meeting through one rilo-server: two real client processes (the program's own
// objects, offscreen, each with its own HOME and per-user folders, steered by the test over
// their standard input) and a real rilo-server on 127.0.0.1. A signs in and schedules a meeting
// inviting B; B, signed in, sees it on the home screen without restarting; B's edit of A's
// meeting is refused; a file A shares on the organisation's cloud disk is listed for B, and a
// document A uploads there (converted by the server) is opened by B with a share token; killing
// the server makes both clients show the network failure, and a restarted server takes both
// back without a new sign-in. Then a meeting of two: A starts the meeting, B joins, each sees
// the other in the member list, chat goes both ways, the host mutes B and B's client shows its
// microphone switched off by another, while B's attempt to mute the host is refused; the host
// opens a whiteboard and draws, and B's canvas holds the same items (B's open whiteboard shows
// each stroke and its undo as they happen), and B's module follows the host's page turns; C, joining later, gets the
// member list, the chat so far and the drawing; a server that dies and
// comes back finds both back in the room; B may not end the meeting, the host ends it for both.
//
// The server's store: a folder of the test (the SQLite file); with RILO_NET_STORE=postgresql a
// PostgreSQL database of a server the test starts (skipped, saying why, where none can start).
// RILO_NET_SERVER_ARGS adds arguments to the server's command line.
#include "platform/kivoappdc/kivoappdcwire.h"
#include "tests/support/kivotestdriverclient.h"
#include "tests/support/kivotestpostgres.h"
#include "tests/support/kivoteststart.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QtTest>

#include <memory>

#include <signal.h>

namespace {

const char *const kDemoMail = "demo@rilo.invalid";
const char *const kDemoPassword = "RoadNet2026a";
const char *const kAliceMail = "alice@rilo.invalid";
const char *const kAlicePassword = "RoadNet2026b";
const char *const kBobMail = "bob@rilo.invalid";
const char *const kBobPassword = "RoadNet2026c";
constexpr int kAliceId = 10002;
constexpr int kDemoId = 10001;
constexpr int kBobId = 10003;
constexpr int kAnswerMs = 60000;

// One client process and its answers.
class Client : public KivoTestDriverClient
{
public:
    explicit Client(const QString &name)
        : KivoTestDriverClient(name, QStringLiteral(RILO_CLIENT_DRIVER))
    {
    }
};

} // namespace

class TestKivoTwoClientsRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void twoPeopleMeetThroughTheServer();
    void aMeetingOfTwo();

private:
    QTemporaryDir m_dir;
    KivoTestPostgres m_postgres;
    QStringList m_storeArgs;
    std::unique_ptr<QProcess> m_server;
    QUrl m_url;
    bool startServer(const QString &listen);
    bool givePassword(const char *mail, const char *password);
    void startBoth(Client &a, Client &b);
};

bool TestKivoTwoClientsRoad::startServer(const QString &listen)
{
    m_server = std::make_unique<QProcess>();
    m_server->setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RILO_DEPLOYMENT_FILE"), m_dir.filePath(QStringLiteral("server-deployment.ini")));
    m_server->setProcessEnvironment(env);
    QStringList args{QStringLiteral("--listen"), listen, QStringLiteral("--store"), m_dir.filePath(QStringLiteral("store")),
                     QStringLiteral("--log"), m_dir.filePath(QStringLiteral("server.log"))};
    args += m_storeArgs;
    args += QString::fromLocal8Bit(qgetenv("RILO_NET_SERVER_ARGS")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    m_server->start(QStringLiteral(RILO_SERVER_PROGRAM), args);
    if (!m_server->waitForStarted(20000))
        return false;
    QByteArray out;
    if (!QTest::qWaitFor([&] { return (out += m_server->readAllStandardOutput()).contains('\n'); }, kAnswerMs))
        return false;
    m_url = QUrl(QString::fromUtf8(out.mid(out.indexOf("ws://")).trimmed()));
    return m_url.port() > 0;
}

// Another person's account gets a password the way a user resets one.
bool TestKivoTwoClientsRoad::givePassword(const char *mail, const char *password)
{
    return KivoTestDriverClient::givePassword(m_url, m_dir.filePath(QStringLiteral("store/verification-outbox.txt")), mail,
                                              password);
}

// Starts both clients side by side and signs A in as the demo user, B as Alice.
void TestKivoTwoClientsRoad::startBoth(Client &a, Client &b)
{
    a.send(QStringLiteral("start"));
    b.send(QStringLiteral("start"));
    QCOMPARE(a.answer(), QStringLiteral("ok"));
    QCOMPARE(b.answer(), QStringLiteral("ok"));
    a.send(QStringLiteral("signin %1 %2").arg(QLatin1String(kDemoMail), QLatin1String(kDemoPassword)));
    b.send(QStringLiteral("signin %1 %2").arg(QLatin1String(kAliceMail), QLatin1String(kAlicePassword)));
    QCOMPARE(a.answer(), QStringLiteral("ok"));
    QCOMPARE(b.answer(), QStringLiteral("ok"));
}

void TestKivoTwoClientsRoad::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QFile deployment(m_dir.filePath(QStringLiteral("server-deployment.ini")));
    QVERIFY(deployment.open(QIODevice::WriteOnly));
    deployment.write(QByteArray("[deployment]\nlocal_demo_password=") + kDemoPassword + "\n");
    deployment.close();
    if (qgetenv("RILO_NET_STORE") == "postgresql") {
        QString why;
        if (!m_postgres.start(&why))
            QSKIP(qPrintable(QStringLiteral("no PostgreSQL for the road against it: ") + why));
        const KivoStoreServer db = m_postgres.createDatabase(QStringLiteral("rilo_road"), &why);
        QVERIFY2(db.isSet(), qPrintable(why));
        // The password only in an owner-only config file, never on the command line.
        const QString config = m_dir.filePath(QStringLiteral("rilo-server.ini"));
        QFile ini(config);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        QVERIFY(ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        ini.write(QStringLiteral("[postgresql]\nhost=%1\nport=%2\ndatabase=%3\nuser=%4\npassword=%5\n")
                      .arg(db.host)
                      .arg(db.port)
                      .arg(db.database, db.user, db.password)
                      .toUtf8());
        ini.close();
        m_storeArgs = QStringList{QStringLiteral("--config"), config};
    }
    QVERIFY(startServer(QStringLiteral("127.0.0.1:0")));
    QVERIFY(givePassword(kAliceMail, kAlicePassword));
    QVERIFY(givePassword(kBobMail, kBobPassword));
}

void TestKivoTwoClientsRoad::cleanupTestCase()
{
    if (m_server && m_server->state() != QProcess::NotRunning) {
        m_server->terminate();
        m_server->waitForFinished(20000);
    }
}

void TestKivoTwoClientsRoad::twoPeopleMeetThroughTheServer()
{
    Client a(QStringLiteral("a"));
    Client b(QStringLiteral("b"));
    QVERIFY(a.start(m_dir.filePath(QStringLiteral("a")), m_url));
    QVERIFY(b.start(m_dir.filePath(QStringLiteral("b")), m_url));
    // Both start and sign in side by side.
    startBoth(a, b);
    if (QTest::currentTestFailed())
        return;

    // A schedules; B's home screen lists it without anything done on B's side.
    const QString scheduled = a.ask(QStringLiteral("schedule Net-Review %1 %2").arg(kAliceId).arg(QLatin1String(kAliceMail)));
    QVERIFY2(scheduled.startsWith(QLatin1String("ok ")), qPrintable(scheduled));
    const QString meeting = scheduled.mid(3);
    QCOMPARE(b.ask(QStringLiteral("listed Net-Review")), QStringLiteral("ok"));
    QCOMPARE(a.ask(QStringLiteral("listed Net-Review")), QStringLiteral("ok"));

    // B may not change A's meeting.
    const QString edited = b.ask(QStringLiteral("edit %1 Net-Hijacked").arg(meeting));
    QVERIFY2(edited.startsWith(QLatin1String("ok ")) && edited != QLatin1String("ok 0"), qPrintable(edited));

    // A file A puts on the organisation's cloud disk and shares is there for B.
    const QString shared = a.ask(QStringLiteral("share-org Net-Plan.txt"));
    QVERIFY2(shared.startsWith(QLatin1String("ok ")) && shared != QLatin1String("ok 0"), qPrintable(shared));
    const QString files = b.ask(QStringLiteral("org-files"));
    QVERIFY2(files.startsWith(QLatin1String("ok ")) && files.mid(3).split(QLatin1Char('|')).contains(QStringLiteral("Net-Plan.txt")),
             qPrintable(files));

    // A real document: A uploads it (the server converts it and tells A the states), shares it
    // on the organisation's cloud disk, and B opens it through the server; without a share
    // token B is refused the same document.
    const QString document = a.ask(QStringLiteral("share-doc Net-Notes.txt"));
    QVERIFY2(document.startsWith(QLatin1String("ok ")) && document.size() == 3 + 32, qPrintable(document));
    QCOMPARE(b.ask(QStringLiteral("load %1").arg(document.mid(3))), QStringLiteral("ok 6"));
    QCOMPARE(b.ask(QStringLiteral("open Net-Notes.txt")), QStringLiteral("ok"));
    QCOMPARE(a.ask(QStringLiteral("load %1").arg(document.mid(3))), QStringLiteral("ok 0"));

    // The server dies: both show the network failure.
    const QString listen = QStringLiteral("127.0.0.1:%1").arg(m_url.port());
    QVERIFY(::kill(static_cast<pid_t>(m_server->processId()), SIGKILL) == 0);
    QVERIFY(m_server->waitForFinished(20000));
    a.send(QStringLiteral("network-lost"));
    b.send(QStringLiteral("network-lost"));
    QCOMPARE(a.answer(), QStringLiteral("ok"));
    QCOMPARE(b.answer(), QStringLiteral("ok"));

    // It comes back: both are still signed in, and the road goes on without a new sign-in.
    QVERIFY(startServer(listen));
    a.send(QStringLiteral("back"));
    b.send(QStringLiteral("back"));
    QCOMPARE(a.answer(), QStringLiteral("ok"));
    QCOMPARE(b.answer(), QStringLiteral("ok"));
    const QString again = a.ask(QStringLiteral("schedule Net-Again %1 %2").arg(kAliceId).arg(QLatin1String(kAliceMail)));
    QVERIFY2(again.startsWith(QLatin1String("ok ")), qPrintable(again));
    QCOMPARE(b.ask(QStringLiteral("listed Net-Again")), QStringLiteral("ok"));
    QCOMPARE(a.ask(QStringLiteral("signed-in")), QStringLiteral("ok 1"));
    QCOMPARE(b.ask(QStringLiteral("signed-in")), QStringLiteral("ok 1"));

    QVERIFY(a.quit());
    QVERIFY(b.quit());
    // The server's log names calls, never the passwords.
    QFile log(m_dir.filePath(QStringLiteral("server.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray lines = log.readAll();
    QVERIFY(!lines.contains(kDemoPassword));
    QVERIFY(!lines.contains(kAlicePassword));
    if (m_postgres.isRunning())
        QVERIFY(!lines.contains(m_postgres.password().toUtf8()));
}

void TestKivoTwoClientsRoad::aMeetingOfTwo()
{
    Client a(QStringLiteral("ma"));
    Client b(QStringLiteral("mb"));
    QVERIFY(a.start(m_dir.filePath(QStringLiteral("ma")), m_url));
    QVERIFY(b.start(m_dir.filePath(QStringLiteral("mb")), m_url));
    startBoth(a, b);
    if (QTest::currentTestFailed())
        return;
    const QString scheduled = a.ask(QStringLiteral("schedule Net-Meet %1 %2").arg(kAliceId).arg(QLatin1String(kAliceMail)));
    QVERIFY2(scheduled.startsWith(QLatin1String("ok ")), qPrintable(scheduled));
    const QString meeting = scheduled.mid(3);

    // The host starts the meeting, B joins: each sees both.
    QCOMPARE(a.ask(QStringLiteral("meet %1").arg(meeting)), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("meet %1").arg(meeting)), QStringLiteral("ok"));
    const QString both = QStringLiteral("%1|%2").arg(kDemoId).arg(kAliceId);
    QCOMPARE(a.ask(QStringLiteral("members %1").arg(both)), QStringLiteral("ok ") + both);
    QCOMPARE(b.ask(QStringLiteral("members %1").arg(both)), QStringLiteral("ok ") + both);

    // Chat both ways.
    QCOMPARE(a.ask(QStringLiteral("say Hello-from-A")), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("heard Hello-from-A")), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("say Hello-from-B")), QStringLiteral("ok 0"));
    QCOMPARE(a.ask(QStringLiteral("heard Hello-from-B")), QStringLiteral("ok"));

    // Each client shows the other's microphone as that client has it.
    const QString hostMic = a.ask(QStringLiteral("mic"));
    QCOMPARE(b.ask(QStringLiteral("mic-of %1 %2").arg(kDemoId).arg(hostMic.mid(3))), hostMic);
    QCOMPARE(a.ask(QStringLiteral("mic-of %1 %2").arg(kAliceId).arg(b.ask(QStringLiteral("mic")).mid(3))),
             b.ask(QStringLiteral("mic")));
    // B may not mute the host: refused, the host's microphone as it was.
    QCOMPARE(b.ask(QStringLiteral("mute %1").arg(kDemoId)), QStringLiteral("ok 10002"));
    QCOMPARE(a.ask(QStringLiteral("mic")), hostMic);
    // The host mutes B: B's client shows its microphone switched off by another member.
    QCOMPARE(b.ask(QStringLiteral("unmute %1").arg(kAliceId)), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("mic")), QStringLiteral("ok 1"));
    QCOMPARE(a.ask(QStringLiteral("mute %1").arg(kAliceId)), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("muted-by-other")), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("mic")), QStringLiteral("ok 0"));
    QCOMPARE(a.ask(QStringLiteral("mic-of %1 0").arg(kAliceId)), QStringLiteral("ok 0"));

    // The host opens a whiteboard and draws, then takes a stroke back: B's canvas holds the
    // same items, in the same order. B may not draw without the permission.
    const QString board = a.ask(QStringLiteral("whiteboard Canvas_1"));
    QVERIFY2(board.startsWith(QLatin1String("ok ")), qPrintable(board));
    QCOMPARE(b.ask(QStringLiteral("module ") + board.mid(3)), QStringLiteral("ok"));
    // B has the whiteboard open: each stroke of the host appears on it, and the one taken back
    // goes, without B reading the canvas again; each came as a change the room announced.
    QCOMPARE(b.ask(QStringLiteral("board Canvas_1_a")), QStringLiteral("ok -"));
    QString drawn;
    for (const char *stroke : {"s1", "s2", "s3"}) {
        QCOMPARE(a.ask(QStringLiteral("draw Canvas_1_a %1").arg(QLatin1String(stroke))), QStringLiteral("ok 0"));
        drawn += (drawn.isEmpty() ? QString() : QStringLiteral("|")) + QLatin1String(stroke);
        QCOMPARE(b.ask(QStringLiteral("shown Canvas_1_a ") + drawn), QStringLiteral("ok ") + drawn);
    }
    QCOMPARE(a.ask(QStringLiteral("undo Canvas_1_a s2")), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("shown Canvas_1_a s1|s3")), QStringLiteral("ok s1|s3"));
    QCOMPARE(b.ask(QStringLiteral("changes Canvas_1_a")), QStringLiteral("ok 4"));
    // The host turns the module's page twice: B's module follows each turn, announced to its
    // views; B may not turn it without the permission.
    QCOMPARE(a.ask(QStringLiteral("page %1 3").arg(board.mid(3))), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("page-of %1 3").arg(board.mid(3))), QStringLiteral("ok 3 1"));
    QCOMPARE(a.ask(QStringLiteral("page %1 5").arg(board.mid(3))), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("page-of %1 5").arg(board.mid(3))), QStringLiteral("ok 5 2"));
    QCOMPARE(b.ask(QStringLiteral("page %1 7").arg(board.mid(3))), QStringLiteral("ok 10002"));
    QCOMPARE(b.ask(QStringLiteral("page-of %1").arg(board.mid(3))), QStringLiteral("ok 5 2"));
    QCOMPARE(b.ask(QStringLiteral("items Canvas_1_a")), QStringLiteral("ok s1|s3"));
    QCOMPARE(a.ask(QStringLiteral("items Canvas_1_a")), QStringLiteral("ok s1|s3"));
    QCOMPARE(b.ask(QStringLiteral("draw Canvas_1_a b1")), QStringLiteral("ok 10002"));

    // A third person joins later: the member list of three, the chat so far and the drawing.
    {
        Client c(QStringLiteral("mc"));
        QVERIFY(c.start(m_dir.filePath(QStringLiteral("mc")), m_url));
        QCOMPARE(c.ask(QStringLiteral("start")), QStringLiteral("ok"));
        QCOMPARE(c.ask(QStringLiteral("signin %1 %2").arg(QLatin1String(kBobMail), QLatin1String(kBobPassword))), QStringLiteral("ok"));
        QCOMPARE(c.ask(QStringLiteral("meet %1").arg(meeting)), QStringLiteral("ok"));
        const QString three = QStringLiteral("%1|%2|%3").arg(kDemoId).arg(kAliceId).arg(kBobId);
        QCOMPARE(c.ask(QStringLiteral("members %1").arg(three)), QStringLiteral("ok ") + three);
        QCOMPARE(a.ask(QStringLiteral("members %1").arg(three)), QStringLiteral("ok ") + three);
        QCOMPARE(c.ask(QStringLiteral("heard Hello-from-A")), QStringLiteral("ok"));
        QCOMPARE(c.ask(QStringLiteral("heard Hello-from-B")), QStringLiteral("ok"));
        QCOMPARE(c.ask(QStringLiteral("module ") + board.mid(3)), QStringLiteral("ok"));
        QCOMPARE(c.ask(QStringLiteral("items Canvas_1_a")), QStringLiteral("ok s1|s3"));
        QVERIFY(c.quit());
    }

    // The server dies and comes back: both rooms report the broken connection, then enter again
    // and meet each other as before.
    const QString listen = QStringLiteral("127.0.0.1:%1").arg(m_url.port());
    QVERIFY(::kill(static_cast<pid_t>(m_server->processId()), SIGKILL) == 0);
    QVERIFY(m_server->waitForFinished(20000));
    a.send(QStringLiteral("room-lost"));
    b.send(QStringLiteral("room-lost"));
    QCOMPARE(a.answer(), QStringLiteral("ok"));
    QCOMPARE(b.answer(), QStringLiteral("ok"));
    QVERIFY(startServer(listen));
    a.send(QStringLiteral("room-back"));
    b.send(QStringLiteral("room-back"));
    QCOMPARE(a.answer(), QStringLiteral("ok"));
    QCOMPARE(b.answer(), QStringLiteral("ok"));
    QCOMPARE(a.ask(QStringLiteral("members %1").arg(both)), QStringLiteral("ok ") + both);
    QCOMPARE(b.ask(QStringLiteral("members %1").arg(both)), QStringLiteral("ok ") + both);
    QCOMPARE(b.ask(QStringLiteral("say Back-again")), QStringLiteral("ok 0"));
    QCOMPARE(a.ask(QStringLiteral("heard Back-again")), QStringLiteral("ok"));
    // B's open whiteboard caught up with the server's drawing when the room came back.
    const QString kept = b.ask(QStringLiteral("items Canvas_1_a"));
    QVERIFY2(kept.startsWith(QLatin1String("ok")), qPrintable(kept));
    const QString keptIds = kept.mid(3).isEmpty() ? QStringLiteral("-") : kept.mid(3);
    QCOMPARE(b.ask(QStringLiteral("shown Canvas_1_a ") + keptIds), QStringLiteral("ok ") + keptIds);

    // Only the host ends the meeting, and then it ends for both.
    QCOMPARE(b.ask(QStringLiteral("end")), QStringLiteral("ok 10002"));
    QCOMPARE(a.ask(QStringLiteral("members %1").arg(both)), QStringLiteral("ok ") + both);
    QCOMPARE(a.ask(QStringLiteral("end")), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("ended")), QStringLiteral("ok"));

    QVERIFY(a.quit());
    QVERIFY(b.quit());
}

QTEST_GUILESS_MAIN(TestKivoTwoClientsRoad)
#include "tst_kivotwoclientsroad.moc"
