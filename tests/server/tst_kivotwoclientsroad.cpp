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
// The same through the windows, as the two people use them: the host opens a whiteboard from
// the share menu and draws on it with the pen; B's meeting window shows the whiteboard (not
// the sharing scene's waiting page), and a picture of it shows each stroke's ink. The host
// opens a PDF from its cloud disk in the meeting and turns its page with the page tool bar; B's
// window shows the document, its page bar follows and its picture shows the second page's
// colour. The host shares its screen and stops it; B's window follows, and B's client asks the
// room to destroy nothing it may not. The host ends the meeting with its end button: it leaves
// both home lists.
//
// The server's store: a folder of the test (the SQLite file); with RILO_NET_STORE=postgresql a
// PostgreSQL database of a server the test starts (skipped, saying why, where none can start).
// RILO_NET_SERVER_ARGS adds arguments to the server's command line; with RILO_ROAD_SHOTS set
// to a folder, the clients save pictures of their meeting windows there while the server is
// away and once it is back (for looking at by hand).
//
// The meeting outlives its server: killed in the middle of a meeting and started again, the
// server takes the meeting up from its store; both clients show that they are joining again
// while it is away and that the reconnection succeeded once it is back, without a new sign-in,
// and find the meeting as it was (members, the host's mute of B, the whiteboard with its
// drawing and page, the chat up to the last line acknowledged before the kill), which a late
// joiner gets as well. A client whose own network goes down while the meeting goes on shows
// that it is joining again and catches up with what changed once it is back, sharing, the
// current module and the layout synchronisation switched off meanwhile included. A client that is
// killed leaves the others' member lists within the
// server's grace time; one that leaves while its network is down is out of the meeting at once
// and leaves the others' member lists within the grace time. The recovery times are printed.
//
// Through the windows, as people use them: the participants lists stay open and show the rows'
// microphone and camera icons as each member switches them with the meeting window's tool bar;
// a member who leaves with the leave button and its question is back home and gone from the
// host's room, and comes back; the host's end for everybody (the title bar's end button and
// its question) closes the other member's meeting window, whose home window tells who ended it;
// no dialog of the meeting stays on either screen.
//
// The home lists follow the meeting: the host starting it shows B's row in progress with its
// join button at once, and the host's own row too (its list behind the meeting window); the host
// leaving without ending it leaves both rows in progress, with the button to go back in; its end
// takes the button away from both.
//
// A stroke the host lets go while the server is away (killed with the pen down) goes to the
// server once it is back: the host's, B's and a later joiner's boards end with the server's
// drawing, that stroke included.
//
// The host turns a document's pages: neither window shows a blank page on the way, the new page
// replaces the old one once drawn (the times printed).
//
// The host's meeting window, hidden while it shares its screen, comes back where it stood.
//
// Roles and refusals: the host names B assistant in its participants list; B leaves and joins
// again and is an assistant still, on both screens and at the room (its strokes reach the host's
// board). A stroke B draws while the host takes the role back is refused by the room: B's board
// takes it off and B is told, so both boards end with the room's drawing.
#include "platform/kivoappdc/kivoappdcwire.h"
#include "server/riloroomservice.h"
#include "tests/support/kivoserverlistening.h"
#include "tests/support/kivotestdriverclient.h"
#include "tests/support/kivotestpostgres.h"
#include "tests/support/kivotestrelay.h"
#include "tests/support/kivoteststart.h"
#include "tests/support/kivotestwait.h"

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

// The clock of the driver's timed answers.
const auto monotonicNs = &KivoTestDriverClient::monotonicNs;
const auto answeredNs = &KivoTestDriverClient::answeredNs;

double seconds(qint64 ns)
{
    return double(ns) / 1e9;
}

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
    void theMeetingOutlivesItsServer();
    void theWaitingRoomShowsTheMeetingOnceLetIn();
    void sharedBoardsAndDocumentsReachTheOtherWindow();
    void theWindowsFollowTheMeeting();
    void anAssistantStaysOneOverARejoin();
    void theHomeListsFollowTheMeetingsStatus();
    void strokesShowWhereTheyWereDrawn();
    void aStrokeUnderWayWhenTheServerDiesIsNotLost();
    void documentPagesTurnWithoutABlankPage();
    void theSharersWindowComesBackWhereItWas();

private:
    QTemporaryDir m_dir;
    KivoTestPostgres m_postgres;
    QStringList m_storeArgs;
    std::unique_ptr<QProcess> m_server;
    QUrl m_url;
    bool startServer(const QString &listen);

    bool givePassword(const char *mail, const char *password);
    void startBoth(Client &a, Client &b);
    // Starts both clients in folders of their names, signs them in, A schedules SUBJECT inviting
    // B and both enter it, seeing each other; the meeting's id in *meeting.
    // B reaches the server at bServer when given.
    void meetBoth(Client &a, const QString &aName, Client &b, const QString &bName, const QString &subject, QString *meeting,
                  const QUrl &bServer = QUrl());
    // Bob in a client of his own (folder `name`) joins the meeting and sees the three members.
    void bobJoins(Client &c, const QString &name, const QString &meeting);
};

bool TestKivoTwoClientsRoad::startServer(const QString &listen)
{
    m_server = std::make_unique<QProcess>();
    m_server->setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RILO_DEPLOYMENT_FILE"), m_dir.filePath(QStringLiteral("server-deployment.ini")));
    m_server->setProcessEnvironment(env);
    QStringList args{QStringLiteral("--listen"), listen, QStringLiteral("--store"), m_dir.filePath(QStringLiteral("store")),
                     QStringLiteral("--log"), m_dir.filePath(QStringLiteral("server.log")), QStringLiteral("--demo-data"),
                     QStringLiteral("--debug")};
    args += m_storeArgs;
    args += QString::fromLocal8Bit(qgetenv("RILO_NET_SERVER_ARGS")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    m_server->start(QStringLiteral(RILO_SERVER_PROGRAM), args);
    if (!m_server->waitForStarted(20000))
        return false;
    m_url = kivoServerListeningUrl(*m_server, kAnswerMs);
    return !m_url.isEmpty();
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

void TestKivoTwoClientsRoad::meetBoth(Client &a, const QString &aName, Client &b, const QString &bName,
                                      const QString &subject, QString *meeting, const QUrl &bServer)
{
    QVERIFY(a.start(m_dir.filePath(aName), m_url));
    QVERIFY(b.start(m_dir.filePath(bName), bServer.isEmpty() ? m_url : bServer));
    startBoth(a, b);
    if (QTest::currentTestFailed())
        return;
    const QString scheduled = a.ask(QStringLiteral("schedule %1 %2 %3").arg(subject).arg(kAliceId).arg(QLatin1String(kAliceMail)));
    QVERIFY2(scheduled.startsWith(QLatin1String("ok ")), qPrintable(scheduled));
    *meeting = scheduled.mid(3);
    // The host starts the meeting, B joins: each sees both.
    QCOMPARE(a.ask(QStringLiteral("meet %1").arg(*meeting)), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("meet %1").arg(*meeting)), QStringLiteral("ok"));
    const QString both = QStringLiteral("%1|%2").arg(kDemoId).arg(kAliceId);
    QCOMPARE(a.ask(QStringLiteral("members %1").arg(both)), QStringLiteral("ok ") + both);
    QCOMPARE(b.ask(QStringLiteral("members %1").arg(both)), QStringLiteral("ok ") + both);
}

void TestKivoTwoClientsRoad::bobJoins(Client &c, const QString &name, const QString &meeting)
{
    QVERIFY(c.start(m_dir.filePath(name), m_url));
    QCOMPARE(c.ask(QStringLiteral("start")), QStringLiteral("ok"));
    QCOMPARE(c.ask(QStringLiteral("signin %1 %2").arg(QLatin1String(kBobMail), QLatin1String(kBobPassword))), QStringLiteral("ok"));
    QCOMPARE(c.ask(QStringLiteral("meet %1").arg(meeting)), QStringLiteral("ok"));
    const QString three = QStringLiteral("%1|%2|%3").arg(kDemoId).arg(kAliceId).arg(kBobId);
    QCOMPARE(c.ask(QStringLiteral("members %1").arg(three)), QStringLiteral("ok ") + three);
}

void TestKivoTwoClientsRoad::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QFile deployment(m_dir.filePath(QStringLiteral("server-deployment.ini")));
    QVERIFY(deployment.open(QIODevice::WriteOnly));
    // No demo password the program would ship: the store's demo accounts get theirs as users do.
    deployment.write("[deployment]\n");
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
    QVERIFY(givePassword(kDemoMail, kDemoPassword));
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

void TestKivoTwoClientsRoad::theWaitingRoomShowsTheMeetingOnceLetIn()
{
    Client a(QStringLiteral("wa"));
    Client b(QStringLiteral("wb"));
    QVERIFY(a.start(m_dir.filePath(QStringLiteral("wa")), m_url));
    QVERIFY(b.start(m_dir.filePath(QStringLiteral("wb")), m_url));
    startBoth(a, b);
    if (QTest::currentTestFailed())
        return;
    const QString scheduled =
        a.ask(QStringLiteral("schedule-waiting Net-Wait %1 %2").arg(kAliceId).arg(QLatin1String(kAliceMail)));
    QVERIFY2(scheduled.startsWith(QLatin1String("ok ")), qPrintable(scheduled));
    const QString meeting = scheduled.mid(3);

    // The host is in with a chat line and a whiteboard; B arrives in the waiting room and sees
    // nothing of the meeting but itself.
    QCOMPARE(a.ask(QStringLiteral("meet %1").arg(meeting)), QStringLiteral("ok"));
    QCOMPARE(a.ask(QStringLiteral("say Before-you-came")), QStringLiteral("ok 0"));
    const QString board = a.ask(QStringLiteral("whiteboard Canvas_1"));
    QVERIFY2(board.startsWith(QLatin1String("ok ")), qPrintable(board));
    QFile log(m_dir.filePath(QStringLiteral("server.log")));
    const qint64 logBefore = log.size();
    QCOMPARE(b.ask(QStringLiteral("meet %1").arg(meeting)), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("waiting 1")), QStringLiteral("ok 1"));
    const QString micBefore = b.ask(QStringLiteral("mic"));
    QVERIFY2(micBefore == QLatin1String("ok 0") || micBefore == QLatin1String("ok 1"), qPrintable(micBefore));
    // B switches its microphone while it waits: it takes effect on B's side at once.
    const bool micOn = micBefore == QLatin1String("ok 1");
    QCOMPARE(b.ask(QStringLiteral("%1 %2").arg(micOn ? QStringLiteral("mute") : QStringLiteral("unmute")).arg(kAliceId)),
             QStringLiteral("ok 0"));
    const QString bMic = micOn ? QStringLiteral("ok 0") : QStringLiteral("ok 1");
    QCOMPARE(b.ask(QStringLiteral("mic")), bMic);
    const QString both = QStringLiteral("%1|%2").arg(kDemoId).arg(kAliceId);
    QCOMPARE(a.ask(QStringLiteral("members %1").arg(both)), QStringLiteral("ok ") + both);
    QCOMPARE(a.ask(QStringLiteral("say While-you-wait")), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("members")), QStringLiteral("ok %1").arg(kAliceId));

    // Let in: B's client catches up with the members, the chat and the whiteboard at once.
    QCOMPARE(a.ask(QStringLiteral("admit %1").arg(kAliceId)), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("waiting 0")), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("members %1").arg(both)), QStringLiteral("ok ") + both);
    QCOMPARE(b.ask(QStringLiteral("heard Before-you-came")), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("heard While-you-wait")), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("module ") + board.mid(3)), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("say Thanks")), QStringLiteral("ok 0"));
    QCOMPARE(a.ask(QStringLiteral("heard Thanks")), QStringLiteral("ok"));
    // B's client told its microphone and camera only once let in: the server refused none of
    // them while B waited, and the host sees B's microphone as B switched it while waiting.
    QCOMPARE(a.ask(QStringLiteral("mic-of %1 %2").arg(kAliceId).arg(bMic.mid(3))), bMic);
    QVERIFY(log.open(QIODevice::ReadOnly) && log.seek(logBefore));
    const QByteArray lines = log.readAll();
    log.close();
    for (const char *call : {"room_mute", "room_video"})
        QVERIFY2(!lines.contains(QStringLiteral("%1 of member %2 refused").arg(QLatin1String(call)).arg(kAliceId).toUtf8()),
                 lines.constData());

    // Sent back: B's client shows the waiting room again; the meeting's end reaches it there.
    QCOMPARE(a.ask(QStringLiteral("send-back %1").arg(kAliceId)), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("waiting 1")), QStringLiteral("ok 1"));
    QCOMPARE(a.ask(QStringLiteral("end")), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("ended")), QStringLiteral("ok"));
    QVERIFY(a.quit());
    QVERIFY(b.quit());
}

void TestKivoTwoClientsRoad::sharedBoardsAndDocumentsReachTheOtherWindow()
{
    Client a(QStringLiteral("sa"));
    Client b(QStringLiteral("sb"));
    QString meeting;
    meetBoth(a, QStringLiteral("sa"), b, QStringLiteral("sb"), QStringLiteral("Net-Share"), &meeting);
    if (QTest::currentTestFailed())
        return;
    const QString shots = QString::fromLocal8Bit(qgetenv("RILO_ROAD_SHOTS"));
    const auto shoot = [&](Client &client, const char *name) {
        if (!shots.isEmpty())
            QCOMPARE(client.ask(QStringLiteral("grab %1/%2.png").arg(shots, QLatin1String(name))), QStringLiteral("ok"));
    };
    // "ok COUNT AREA" of the ink commands.
    const auto count = [](const QString &answer) { return answer.section(QLatin1Char(' '), 1, 1).toInt(); };
    const auto area = [](const QString &answer) { return answer.section(QLatin1Char(' '), 2, 2).toInt(); };

    // A whiteboard from the host's share menu: B's sharing scene shows it with its canvas.
    const QString board = a.ask(QStringLiteral("share-board"));
    QVERIFY2(board.startsWith(QLatin1String("ok ")), qPrintable(board));
    const QString boardModule = board.section(QLatin1Char(' '), 1, 1);
    const QString canvas = board.section(QLatin1Char(' '), 2, 2);
    QCOMPARE(b.ask(QStringLiteral("shows ") + boardModule), QStringLiteral("ok"));

    // Two strokes of the host's pen, one below the other: B's canvas holds each, and the
    // picture of B's window shows the ink of the first, then more of it.
    const QString first = a.ask(QStringLiteral("pen-stroke 1"));
    QVERIFY2(first.startsWith(QLatin1String("ok ")), qPrintable(first));
    const QString firstId = first.section(QLatin1Char(' '), 1, 1);
    const QString colour = first.section(QLatin1Char(' '), 2, 2);
    QCOMPARE(b.ask(QStringLiteral("shown %1 %2").arg(canvas, firstId)), QStringLiteral("ok ") + firstId);
    const QString inkOfOne = b.ask(QStringLiteral("ink %1 100").arg(colour));
    QVERIFY2(count(inkOfOne) >= 100, qPrintable(inkOfOne));
    const QString second = a.ask(QStringLiteral("pen-stroke 3"));
    QVERIFY2(second.startsWith(QLatin1String("ok ")), qPrintable(second));
    const QString both = firstId + QLatin1Char('|') + second.section(QLatin1Char(' '), 1, 1);
    QCOMPARE(b.ask(QStringLiteral("shown %1 %2").arg(canvas, both)), QStringLiteral("ok ") + both);
    const int oneStroke = count(inkOfOne);
    const QString inkOfTwo = b.ask(QStringLiteral("ink %1 %2").arg(colour).arg(oneStroke * 3 / 2));
    QVERIFY2(count(inkOfTwo) >= oneStroke * 3 / 2, qPrintable(inkOfTwo));
    shoot(b, "board-b");

    // A PDF of three pages, each of a colour of its own, from the host's cloud disk: B's window
    // shows it on page 1 of 3, in page 1's colour; the host's page turn takes B to page 2.
    QCOMPARE(a.ask(QStringLiteral("upload-pdf Net-Plan.pdf 3")), QStringLiteral("ok"));
    const QString document = a.ask(QStringLiteral("share-file Net-Plan.pdf"));
    QVERIFY2(document.startsWith(QLatin1String("ok ")), qPrintable(document));
    QCOMPARE(b.ask(QStringLiteral("shows ") + document.mid(3)), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("page-shown 1")), QStringLiteral("ok 1/3"));
    const QString pageOne = b.ask(QStringLiteral("page-colour 1")).mid(3);
    const QString pageTwo = b.ask(QStringLiteral("page-colour 2")).mid(3);
    const QString onPageOne = b.ask(QStringLiteral("doc-ink %1 50").arg(pageOne));
    shoot(b, "document-page1-b");
    QVERIFY2(count(onPageOne) * 2 >= area(onPageOne), qPrintable(onPageOne));
    QCOMPARE(a.ask(QStringLiteral("turn-page")), QStringLiteral("ok 2"));
    QCOMPARE(b.ask(QStringLiteral("page-shown 2")), QStringLiteral("ok 2/3"));
    const QString onPageTwo = b.ask(QStringLiteral("doc-ink %1 50").arg(pageTwo));
    shoot(b, "document-page2-b");
    QVERIFY2(count(onPageTwo) * 2 >= area(onPageTwo), qPrintable(onPageTwo));
    // The server handed the document to B through the share token of the host's module.
    QFile log(m_dir.filePath(QStringLiteral("server.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains(QStringLiteral("member %1: kivo_docs_fetch").arg(kAliceId).toUtf8()));
    const qint64 beforeScreen = log.size();
    log.close();

    // The host's screen: B's window shows it while it is shared and goes on without it; B asks
    // the room to destroy nothing, the screen's module least of all.
    QCOMPARE(a.ask(QStringLiteral("share-screen")), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("screen-of %1 1").arg(kDemoId)), QStringLiteral("ok"));
    QCOMPARE(a.ask(QStringLiteral("stop-screen")), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("screen-of %1 0").arg(kDemoId)), QStringLiteral("ok"));
    // B's next request is served after whatever B sent before it.
    QCOMPARE(b.ask(QStringLiteral("say After-the-screen")), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("forced-destroys")), QStringLiteral("ok 0 0"));
    QVERIFY(log.open(QIODevice::ReadOnly) && log.seek(beforeScreen));
    const QByteArray lines = log.readAll();
    log.close();
    QVERIFY2(!lines.contains(QStringLiteral("member %1: room_module_destroy").arg(kAliceId).toUtf8()), lines.constData());
    QCOMPARE(b.ask(QStringLiteral("shows ") + document.mid(3)), QStringLiteral("ok"));

    QCOMPARE(a.ask(QStringLiteral("end")), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("ended")), QStringLiteral("ok"));
    // The meeting ended with its room: it leaves both home lists (none shows it in progress).
    const QString row = QStringLiteral("row-join Net-Share");
    const QString ended = QStringLiteral("ok - 0");
    for (Client *client : {&a, &b})
        QTRY_COMPARE_WITH_TIMEOUT(client->ask(row), ended, kivoTestWaitMs(15000));
    QVERIFY(a.quit());
    QVERIFY(b.quit());
}

void TestKivoTwoClientsRoad::aMeetingOfTwo()
{
    Client a(QStringLiteral("ma"));
    Client b(QStringLiteral("mb"));
    QString meeting;
    meetBoth(a, QStringLiteral("ma"), b, QStringLiteral("mb"), QStringLiteral("Net-Meet"), &meeting);
    if (QTest::currentTestFailed())
        return;
    const QString both = QStringLiteral("%1|%2").arg(kDemoId).arg(kAliceId);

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
        bobJoins(c, QStringLiteral("mc"), meeting);
        if (QTest::currentTestFailed())
            return;
        const QString three = QStringLiteral("%1|%2|%3").arg(kDemoId).arg(kAliceId).arg(kBobId);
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
    QCOMPARE(b.ask(QStringLiteral("end-notice Demo User")),
             QStringLiteral("ok"));

    QVERIFY(a.quit());
    QVERIFY(b.quit());
}

void TestKivoTwoClientsRoad::theMeetingOutlivesItsServer()
{
    Client a(QStringLiteral("ra"));
    Client b(QStringLiteral("rb"));
    // B's network to the server: a relay the test can cut.
    KivoTestRelay network;
    QVERIFY(network.start(quint16(m_url.port())));
    QUrl throughNetwork = m_url;
    throughNetwork.setPort(network.port());
    QString meeting;
    meetBoth(a, QStringLiteral("ra"), b, QStringLiteral("rb"), QStringLiteral("Net-Outlives"), &meeting, throughNetwork);
    if (QTest::currentTestFailed())
        return;
    const QString both = QStringLiteral("%1|%2").arg(kDemoId).arg(kAliceId);

    // The meeting as it runs: the host's whiteboard with a drawing on page 4, B muted by the
    // host and speaking again (a state a member that enters anew does not have), chat both ways.
    const QString board = a.ask(QStringLiteral("whiteboard Canvas_1"));
    QVERIFY2(board.startsWith(QLatin1String("ok ")), qPrintable(board));
    const QString module = board.mid(3);
    QCOMPARE(b.ask(QStringLiteral("module ") + module), QStringLiteral("ok"));
    QCOMPARE(a.ask(QStringLiteral("draw Canvas_1_a k1")), QStringLiteral("ok 0"));
    QCOMPARE(a.ask(QStringLiteral("draw Canvas_1_a k2")), QStringLiteral("ok 0"));
    QCOMPARE(a.ask(QStringLiteral("page %1 4").arg(module)), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("unmute %1").arg(kAliceId)), QStringLiteral("ok 0"));
    QCOMPARE(a.ask(QStringLiteral("mute %1").arg(kAliceId)), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("muted-by-other")), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("unmute %1").arg(kAliceId)), QStringLiteral("ok 0"));
    QCOMPARE(a.ask(QStringLiteral("mic-of %1 1").arg(kAliceId)), QStringLiteral("ok 1"));
    QCOMPARE(a.ask(QStringLiteral("say Kept-from-A")), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("heard Kept-from-A")), QStringLiteral("ok"));
    // The last line is acknowledged, and the server is killed right after.
    QCOMPARE(b.ask(QStringLiteral("say Acknowledged-last")), QStringLiteral("ok 0"));
    const qint64 killedNs = monotonicNs();
    QVERIFY(::kill(static_cast<pid_t>(m_server->processId()), SIGKILL) == 0);
    QVERIFY(m_server->waitForFinished(20000));

    // While it is away both meeting windows show that they are joining again; once it is back
    // both say the reconnection succeeded, without a new sign-in.
    const qint64 aBrokenNs = answeredNs(a.ask(QStringLiteral("reconnecting")));
    const qint64 bBrokenNs = answeredNs(b.ask(QStringLiteral("reconnecting")));
    QVERIFY(aBrokenNs != 0 && bBrokenNs != 0);
    const QString shots = QString::fromLocal8Bit(qgetenv("RILO_ROAD_SHOTS"));
    if (!shots.isEmpty()) {
        QCOMPARE(a.ask(QStringLiteral("grab %1/away-a.png").arg(shots)), QStringLiteral("ok"));
        QCOMPARE(b.ask(QStringLiteral("grab %1/away-b.png").arg(shots)), QStringLiteral("ok"));
    }
    QVERIFY(startServer(QStringLiteral("127.0.0.1:%1").arg(m_url.port())));
    const qint64 startedNs = monotonicNs();
    const qint64 aBackNs = answeredNs(a.ask(QStringLiteral("reconnected")));
    const qint64 bBackNs = answeredNs(b.ask(QStringLiteral("reconnected")));
    QVERIFY(aBackNs != 0 && bBackNs != 0);
    if (!shots.isEmpty()) {
        QCOMPARE(a.ask(QStringLiteral("grab %1/back-a.png").arg(shots)), QStringLiteral("ok"));
        QCOMPARE(b.ask(QStringLiteral("grab %1/back-b.png").arg(shots)), QStringLiteral("ok"));
    }
    QCOMPARE(a.ask(QStringLiteral("signed-in")), QStringLiteral("ok 1"));
    QCOMPARE(b.ask(QStringLiteral("signed-in")), QStringLiteral("ok 1"));

    // The same meeting: members, B speaking (a member entering anew would be muted), the
    // drawing and the page.
    QCOMPARE(a.ask(QStringLiteral("members %1").arg(both)), QStringLiteral("ok ") + both);
    QCOMPARE(b.ask(QStringLiteral("members %1").arg(both)), QStringLiteral("ok ") + both);
    QCOMPARE(a.ask(QStringLiteral("mic-of %1 1").arg(kAliceId)), QStringLiteral("ok 1"));
    QCOMPARE(b.ask(QStringLiteral("mic")), QStringLiteral("ok 1"));
    QCOMPARE(b.ask(QStringLiteral("items Canvas_1_a")), QStringLiteral("ok k1|k2"));
    QCOMPARE(b.ask(QStringLiteral("page-of %1 4").arg(module)), QStringLiteral("ok 4 1"));
    // The meeting goes on: drawing and chat reach the other side.
    QCOMPARE(a.ask(QStringLiteral("draw Canvas_1_a k3")), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("items Canvas_1_a")), QStringLiteral("ok k1|k2|k3"));
    QCOMPARE(b.ask(QStringLiteral("say After-restart")), QStringLiteral("ok 0"));
    QCOMPARE(a.ask(QStringLiteral("heard After-restart")), QStringLiteral("ok"));

    // The host shares the whiteboard as the current module and synchronises the layout.
    QCOMPARE(a.ask(QStringLiteral("sharing 1")), QStringLiteral("ok 0"));
    QCOMPARE(a.ask(QStringLiteral("current ") + module), QStringLiteral("ok"));
    QCOMPARE(a.ask(QStringLiteral("layout-sync 1")), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("sharing-of 1|%1|1").arg(module)), QStringLiteral("ok 1|%1|1").arg(module));

    // B's own network goes down while the meeting goes on: B shows that it is joining again;
    // the host turns the page, draws, and switches sharing, the current module and the layout
    // synchronisation off meanwhile; once B's network is back, B catches up with all of it.
    network.cut();
    QVERIFY(answeredNs(b.ask(QStringLiteral("reconnecting"))) != 0);
    QCOMPARE(a.ask(QStringLiteral("page %1 6").arg(module)), QStringLiteral("ok 0"));
    QCOMPARE(a.ask(QStringLiteral("draw Canvas_1_a k4")), QStringLiteral("ok 0"));
    QCOMPARE(a.ask(QStringLiteral("sharing 0")), QStringLiteral("ok 0"));
    QCOMPARE(a.ask(QStringLiteral("current -")), QStringLiteral("ok"));
    QCOMPARE(a.ask(QStringLiteral("layout-sync 0")), QStringLiteral("ok 0"));
    network.putBack();
    QVERIFY(answeredNs(b.ask(QStringLiteral("reconnected"))) != 0);
    QCOMPARE(b.ask(QStringLiteral("sharing-of 0|-|0")), QStringLiteral("ok 0|-|0"));
    QCOMPARE(b.ask(QStringLiteral("page-of %1 6").arg(module)), QStringLiteral("ok 6 2"));
    QCOMPARE(b.ask(QStringLiteral("items Canvas_1_a")), QStringLiteral("ok k1|k2|k3|k4"));
    QCOMPARE(b.ask(QStringLiteral("members %1").arg(both)), QStringLiteral("ok ") + both);

    // A late joiner gets what the meeting had before the kill, up to the last acknowledged line.
    Client c(QStringLiteral("rc"));
    bobJoins(c, QStringLiteral("rc"), meeting);
    if (QTest::currentTestFailed())
        return;
    const QString three = QStringLiteral("%1|%2|%3").arg(kDemoId).arg(kAliceId).arg(kBobId);
    QCOMPARE(c.ask(QStringLiteral("heard Kept-from-A")), QStringLiteral("ok"));
    QCOMPARE(c.ask(QStringLiteral("heard Acknowledged-last")), QStringLiteral("ok"));
    QCOMPARE(c.ask(QStringLiteral("heard After-restart")), QStringLiteral("ok"));
    QCOMPARE(c.ask(QStringLiteral("module ") + module), QStringLiteral("ok"));
    QCOMPARE(c.ask(QStringLiteral("items Canvas_1_a")), QStringLiteral("ok k1|k2|k3|k4"));
    QCOMPARE(c.ask(QStringLiteral("page-of %1 6").arg(module)), QStringLiteral("ok 6 0"));
    QCOMPARE(a.ask(QStringLiteral("members %1").arg(three)), QStringLiteral("ok ") + three);

    // C's client is killed: the server sees its connection go, and after the grace time both
    // others see C leave.
    QVERIFY(c.killHard());
    const qint64 cKilledNs = monotonicNs();
    const qint64 aSawNs = answeredNs(a.ask(QStringLiteral("left %1").arg(kBobId)));
    const qint64 bSawNs = answeredNs(b.ask(QStringLiteral("left %1").arg(kBobId)));
    QVERIFY(aSawNs != 0 && bSawNs != 0);
    QCOMPARE(a.ask(QStringLiteral("members %1").arg(both)), QStringLiteral("ok ") + both);
    const qint64 leftAfterNs = qMax(aSawNs, bSawNs) - cKilledNs;
    QVERIFY2(leftAfterNs <= qint64(RiloRoomService::kLostGraceMs + 10000) * 1000000,
             qPrintable(QStringLiteral("%1 s").arg(seconds(leftAfterNs))));

    qInfo("recovery: server killed, the rooms reported the break after %.3f s (A) and %.3f s (B); from the new "
          "server's start to the meeting back %.3f s (A) and %.3f s (B), %.3f s from the kill; a killed client left "
          "the others' member lists after %.3f s",
          seconds(aBrokenNs - killedNs), seconds(bBrokenNs - killedNs), seconds(aBackNs - startedNs),
          seconds(bBackNs - startedNs), seconds(qMax(aBackNs, bBackNs) - killedNs), seconds(leftAfterNs));

    // B leaves while its network is down: its meeting is over at once, whatever the network
    // does; the server lets it go once its grace time is over, and it does not come back when
    // the network does.
    network.cut();
    QVERIFY(answeredNs(b.ask(QStringLiteral("reconnecting"))) != 0);
    QCOMPARE(b.ask(QStringLiteral("leave")), QStringLiteral("ok 0 out"));
    network.putBack();
    QVERIFY(answeredNs(a.ask(QStringLiteral("left %1").arg(kAliceId))) != 0);
    QCOMPARE(a.ask(QStringLiteral("members %1").arg(kDemoId)), QStringLiteral("ok %1").arg(kDemoId));

    QCOMPARE(a.ask(QStringLiteral("end")), QStringLiteral("ok 0"));
    QVERIFY(a.quit());
    QVERIFY(b.quit());
}

void TestKivoTwoClientsRoad::theWindowsFollowTheMeeting()
{
    Client a(QStringLiteral("ua"));
    Client b(QStringLiteral("ub"));
    QString meeting;
    meetBoth(a, QStringLiteral("ua"), b, QStringLiteral("ub"), QStringLiteral("Net-Windows"), &meeting);
    if (QTest::currentTestFailed())
        return;
    const QString both = QStringLiteral("%1|%2").arg(kDemoId).arg(kAliceId);

    // The notice that the meeting is ready shows (a window of its own) until it is answered.
    QVERIFY(b.ask(QStringLiteral("dialogs")) != QLatin1String("ok"));

    // Both open the participants list and keep it open while each switches its microphone and
    // camera with its tool bar: both lists show the row's icons as they are now.
    QCOMPARE(a.ask(QStringLiteral("list-open")), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("list-open")), QStringLiteral("ok"));
    // Empty when both show the member's row with those icons, else what each shows.
    const auto rowsShow = [&](int member, const char *icons) {
        const QString ask = QStringLiteral("list-row %1 %2").arg(member).arg(QLatin1String(icons));
        const QString atA = a.ask(ask);
        const QString atB = b.ask(ask);
        const QString want = QStringLiteral("ok ") + QLatin1String(icons);
        return atA == want && atB == want ? QString() : QStringLiteral("A: %1, B: %2").arg(atA, atB);
    };
    QCOMPARE(a.ask(QStringLiteral("own-mic 0")), QStringLiteral("ok 0"));
    QCOMPARE(a.ask(QStringLiteral("own-camera 0")), QStringLiteral("ok 0"));
    QCOMPARE(rowsShow(kDemoId, "0 0"), QString());
    QCOMPARE(a.ask(QStringLiteral("own-mic 1")), QStringLiteral("ok 1"));
    QCOMPARE(rowsShow(kDemoId, "1 0"), QString());
    QCOMPARE(a.ask(QStringLiteral("own-camera 1")), QStringLiteral("ok 1"));
    QCOMPARE(rowsShow(kDemoId, "1 1"), QString());
    QCOMPARE(a.ask(QStringLiteral("own-mic 0")), QStringLiteral("ok 0"));
    QCOMPARE(rowsShow(kDemoId, "0 1"), QString());
    QCOMPARE(b.ask(QStringLiteral("own-mic 1")), QStringLiteral("ok 1"));
    QCOMPARE(b.ask(QStringLiteral("own-camera 0")), QStringLiteral("ok 0"));
    QCOMPARE(rowsShow(kAliceId, "1 0"), QString());
    QCOMPARE(b.ask(QStringLiteral("own-camera 1")), QStringLiteral("ok 1"));
    QCOMPARE(rowsShow(kAliceId, "1 1"), QString());
    QCOMPARE(b.ask(QStringLiteral("own-mic 0")), QStringLiteral("ok 0"));
    QCOMPARE(rowsShow(kAliceId, "0 1"), QString());
    QCOMPARE(rowsShow(kDemoId, "0 1"), QString());

    // B leaves with its leave button and the question: home, and gone from the host's room;
    // nothing of the meeting stays on its screen.
    QCOMPARE(b.ask(QStringLiteral("leave-window")), QStringLiteral("ok"));
    QVERIFY(answeredNs(a.ask(QStringLiteral("left %1").arg(kAliceId))) != 0);
    QCOMPARE(b.ask(QStringLiteral("boxes")), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("dialogs")), QStringLiteral("ok"));
    // B comes back; the host ends the meeting for everybody with the title bar's end button:
    // B's meeting window closes and its home window says who ended the meeting; neither keeps
    // a dialog of the meeting over its home window.
    QCOMPARE(b.ask(QStringLiteral("meet %1").arg(meeting)), QStringLiteral("ok"));
    QCOMPARE(a.ask(QStringLiteral("members %1").arg(both)), QStringLiteral("ok ") + both);
    QCOMPARE(a.ask(QStringLiteral("end-window")), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("end-notice Demo User")),
             QStringLiteral("ok"));
    QCOMPARE(a.ask(QStringLiteral("boxes")), QStringLiteral("ok"));
    QCOMPARE(a.ask(QStringLiteral("dialogs")), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("dialogs")), QStringLiteral("ok"));
    QVERIFY(a.quit());
    QVERIFY(b.quit());
}

void TestKivoTwoClientsRoad::anAssistantStaysOneOverARejoin()
{
    Client a(QStringLiteral("va"));
    Client b(QStringLiteral("vb"));
    QString meeting;
    meetBoth(a, QStringLiteral("va"), b, QStringLiteral("vb"), QStringLiteral("Net-Assistant"), &meeting);
    if (QTest::currentTestFailed())
        return;
    const QString both = QStringLiteral("%1|%2").arg(kDemoId).arg(kAliceId);
    const QString assistant = QStringLiteral("ok 4");
    const QString attendee = QStringLiteral("ok 2");

    // The host names B assistant in its participants list; both see B as one.
    QCOMPARE(a.ask(QStringLiteral("list-open")), QStringLiteral("ok"));
    QCOMPARE(a.ask(QStringLiteral("row-menu %1 assistant").arg(kAliceId)), QStringLiteral("ok"));
    QCOMPARE(a.ask(QStringLiteral("role-of %1 4").arg(kAliceId)), assistant);
    QCOMPARE(b.ask(QStringLiteral("role-of %1 4").arg(kAliceId)), assistant);
    const QString board = a.ask(QStringLiteral("share-board"));
    QVERIFY2(board.startsWith(QLatin1String("ok ")), qPrintable(board));
    const QString module = board.section(QLatin1Char(' '), 1, 1);
    const QString canvas = board.section(QLatin1Char(' '), 2, 2);
    QCOMPARE(b.ask(QStringLiteral("shows ") + module), QStringLiteral("ok"));

    // B leaves and joins again: still an assistant, on both screens and at the room, which
    // keeps B's strokes on the host's board.
    QCOMPARE(b.ask(QStringLiteral("leave-window")), QStringLiteral("ok"));
    QVERIFY(answeredNs(a.ask(QStringLiteral("left %1").arg(kAliceId))) != 0);
    QCOMPARE(b.ask(QStringLiteral("meet %1").arg(meeting)), QStringLiteral("ok"));
    QCOMPARE(a.ask(QStringLiteral("members %1").arg(both)), QStringLiteral("ok ") + both);
    QCOMPARE(b.ask(QStringLiteral("role-of %1 4").arg(kAliceId)), assistant);
    QCOMPARE(a.ask(QStringLiteral("role-of %1 4").arg(kAliceId)), assistant);
    QCOMPARE(b.ask(QStringLiteral("shows ") + module), QStringLiteral("ok"));
    const QString stroke = b.ask(QStringLiteral("pen-stroke 1"));
    QVERIFY2(stroke.startsWith(QLatin1String("ok ")), qPrintable(stroke));
    const QString kept = stroke.section(QLatin1Char(' '), 1, 1);
    QCOMPARE(a.ask(QStringLiteral("stroke-shown %1 1").arg(kept)), QStringLiteral("ok 1"));

    // B has the pen down when the host takes the role back: the room refuses the stroke, B's
    // board takes it off again and B is told; the host's board never shows it, and both boards
    // end with the room's drawing.
    QCOMPARE(b.ask(QStringLiteral("pen-down 3")), QStringLiteral("ok"));
    QCOMPARE(a.ask(QStringLiteral("row-menu %1 assistant").arg(kAliceId)), QStringLiteral("ok"));
    QCOMPARE(a.ask(QStringLiteral("role-of %1 2").arg(kAliceId)), attendee);
    QCOMPARE(b.ask(QStringLiteral("role-of %1 2").arg(kAliceId)), attendee);
    const QString refused = b.ask(QStringLiteral("pen-up"));
    QVERIFY2(refused.startsWith(QLatin1String("ok ")), qPrintable(refused));
    QVERIFY2(b.ask(QStringLiteral("refusal-told")).startsWith(QLatin1String("ok ")), "B was not told of the refusal");
    const QString lost = refused.section(QLatin1Char(' '), 1, 1);
    if (lost != QLatin1String("-")) {
        QCOMPARE(b.ask(QStringLiteral("stroke-shown %1 0").arg(lost)), QStringLiteral("ok 0"));
        QCOMPARE(a.ask(QStringLiteral("stroke-shown %1").arg(lost)), QStringLiteral("ok 0"));
    }
    QCOMPARE(b.ask(QStringLiteral("stroke-shown %1 1").arg(kept)), QStringLiteral("ok 1"));
    QCOMPARE(a.ask(QStringLiteral("items ") + canvas), QStringLiteral("ok ") + kept);
    QCOMPARE(b.ask(QStringLiteral("items ") + canvas), QStringLiteral("ok ") + kept);

    QCOMPARE(a.ask(QStringLiteral("end")), QStringLiteral("ok 0"));
    QVERIFY(a.quit());
    QVERIFY(b.quit());
}

void TestKivoTwoClientsRoad::theHomeListsFollowTheMeetingsStatus()
{
    Client a(QStringLiteral("ta"));
    Client b(QStringLiteral("tb"));
    QVERIFY(a.start(m_dir.filePath(QStringLiteral("ta")), m_url));
    QVERIFY(b.start(m_dir.filePath(QStringLiteral("tb")), m_url));
    startBoth(a, b);
    if (QTest::currentTestFailed())
        return;
    const QString scheduled = a.ask(QStringLiteral("schedule Net-Status %1 %2").arg(kAliceId).arg(QLatin1String(kAliceMail)));
    QVERIFY2(scheduled.startsWith(QLatin1String("ok ")), qPrintable(scheduled));
    const QString meeting = scheduled.mid(3);
    // Not started: neither row has a join button.
    for (Client *client : {&a, &b}) {
        QCOMPARE(client->ask(QStringLiteral("listed Net-Status")), QStringLiteral("ok"));
        QCOMPARE(client->ask(QStringLiteral("row-join Net-Status 0")), QStringLiteral("ok 1 0"));
    }

    // The host starts it: B's row shows it in progress with its join button at once, without
    // anything done on B's side (well before the list's own periodic refresh).
    QCOMPARE(a.ask(QStringLiteral("meet %1").arg(meeting)), QStringLiteral("ok"));
    const qint64 startedNs = monotonicNs();
    QCOMPARE(b.ask(QStringLiteral("row-join Net-Status 1 5000")), QStringLiteral("ok 2 1"));
    const qint64 shownNs = monotonicNs();
    // So does the host's own list, behind its meeting window: its entry started the meeting.
    QCOMPARE(a.ask(QStringLiteral("row-join Net-Status 1 5000")), QStringLiteral("ok 2 1"));

    // The host leaves without ending it: the meeting goes on, both rows keep the button, and the
    // host goes back in with it.
    QCOMPARE(a.ask(QStringLiteral("leave-window")), QStringLiteral("ok"));
    for (Client *client : {&a, &b})
        QCOMPARE(client->ask(QStringLiteral("row-join Net-Status 1 5000")), QStringLiteral("ok 2 1"));
    QCOMPARE(a.ask(QStringLiteral("meet %1").arg(meeting)), QStringLiteral("ok"));

    // The host ends it with the meeting window's end button: both rows lose the button.
    QCOMPARE(a.ask(QStringLiteral("end-window")), QStringLiteral("ok"));
    const qint64 endedNs = monotonicNs();
    const QString ended = b.ask(QStringLiteral("row-join Net-Status 0 5000"));
    QVERIFY2(ended.startsWith(QLatin1String("ok ")) && ended.endsWith(QLatin1String(" 0")), qPrintable(ended));
    qInfo("the invitee's row showed the meeting started %.3f s after the host was in, and ended %.3f s after the host "
          "ended it",
          seconds(shownNs - startedNs), seconds(monotonicNs() - endedNs));
    const QString hostEnded = a.ask(QStringLiteral("row-join Net-Status 0 5000"));
    QVERIFY2(hostEnded.startsWith(QLatin1String("ok ")) && hostEnded.endsWith(QLatin1String(" 0")), qPrintable(hostEnded));
    QVERIFY(a.quit());
    QVERIFY(b.quit());
}

void TestKivoTwoClientsRoad::strokesShowWhereTheyWereDrawn()
{
    Client a(QStringLiteral("pa"));
    Client b(QStringLiteral("pb"));
    QString meeting;
    meetBoth(a, QStringLiteral("pa"), b, QStringLiteral("pb"), QStringLiteral("Net-Place"), &meeting);
    if (QTest::currentTestFailed())
        return;
    const QString board = a.ask(QStringLiteral("share-board"));
    QVERIFY2(board.startsWith(QLatin1String("ok ")), qPrintable(board));
    const QString module = board.section(QLatin1Char(' '), 1, 1);
    QCOMPARE(b.ask(QStringLiteral("shows ") + module), QStringLiteral("ok"));
    const QString stroke = a.ask(QStringLiteral("pen-stroke 2"));
    QVERIFY2(stroke.startsWith(QLatin1String("ok ")), qPrintable(stroke));
    const QString colour = stroke.section(QLatin1Char(' '), 2, 2);
    // Empty when the two answers of ink-box name the same place (within 2 % of the canvas).
    const auto samePlace = [](const QString &one, const QString &other) {
        const QStringList x = one.split(QLatin1Char(' '));
        const QStringList y = other.split(QLatin1Char(' '));
        if (x.size() != 5 || y.size() != 5 || x.at(0) != QLatin1String("ok") || y.at(0) != QLatin1String("ok"))
            return QStringLiteral("%1 | %2").arg(one, other);
        for (int i = 1; i < 5; ++i)
            if (qAbs(x.at(i).toInt() - y.at(i).toInt()) > 20)
                return QStringLiteral("%1 | %2").arg(one, other);
        return QString();
    };
    const QString atHost = a.ask(QStringLiteral("ink-box %1 100").arg(colour));
    QCOMPARE(samePlace(b.ask(QStringLiteral("ink-box %1 100").arg(colour)), atHost), QString());

    // A member who joins after the stroke sees it where the host drew it.
    Client c(QStringLiteral("pc"));
    bobJoins(c, QStringLiteral("pc"), meeting);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(c.ask(QStringLiteral("shows ") + module), QStringLiteral("ok"));
    QCOMPARE(samePlace(c.ask(QStringLiteral("ink-box %1 100").arg(colour)), atHost), QString());

    // After the host shared its screen and stopped, its own board shows the stroke where it was.
    QCOMPARE(a.ask(QStringLiteral("share-screen")), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("screen-of %1 1").arg(kDemoId)), QStringLiteral("ok"));
    QCOMPARE(a.ask(QStringLiteral("stop-screen")), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("screen-of %1 0").arg(kDemoId)), QStringLiteral("ok"));
    QCOMPARE(a.ask(QStringLiteral("shows ") + module), QStringLiteral("ok"));
    QCOMPARE(samePlace(a.ask(QStringLiteral("ink-box %1 100").arg(colour)), atHost), QString());
    QCOMPARE(a.ask(QStringLiteral("end")), QStringLiteral("ok 0"));
    QVERIFY(a.quit());
    QVERIFY(b.quit());
    QVERIFY(c.quit());
}

void TestKivoTwoClientsRoad::aStrokeUnderWayWhenTheServerDiesIsNotLost()
{
    Client a(QStringLiteral("ka"));
    Client b(QStringLiteral("kb"));
    QString meeting;
    meetBoth(a, QStringLiteral("ka"), b, QStringLiteral("kb"), QStringLiteral("Net-Killed"), &meeting);
    if (QTest::currentTestFailed())
        return;
    const QString board = a.ask(QStringLiteral("share-board"));
    QVERIFY2(board.startsWith(QLatin1String("ok ")), qPrintable(board));
    const QString module = board.section(QLatin1Char(' '), 1, 1);
    const QString canvas = board.section(QLatin1Char(' '), 2, 2);
    QCOMPARE(b.ask(QStringLiteral("shows ") + module), QStringLiteral("ok"));
    const QString before = a.ask(QStringLiteral("pen-stroke 1"));
    QVERIFY2(before.startsWith(QLatin1String("ok ")), qPrintable(before));
    const QString kept = before.section(QLatin1Char(' '), 1, 1);

    // The host has the pen down when the server dies, and lets it go while the server is away:
    // the stroke never reached the server.
    QCOMPARE(a.ask(QStringLiteral("pen-down 3")), QStringLiteral("ok"));
    QVERIFY(::kill(static_cast<pid_t>(m_server->processId()), SIGKILL) == 0);
    QVERIFY(m_server->waitForFinished(20000));
    QVERIFY(answeredNs(a.ask(QStringLiteral("reconnecting"))) != 0);
    const QString under = a.ask(QStringLiteral("pen-up"));
    QVERIFY2(under.startsWith(QLatin1String("ok ")) && !under.contains(QLatin1String(" - ")), qPrintable(under));
    const QString unacknowledged = under.section(QLatin1Char(' '), 1, 1);

    // The server comes back: the stroke goes to it, and every board ends with the server's
    // drawing: the host's, B's and a later joiner's show both strokes.
    QVERIFY(startServer(QStringLiteral("127.0.0.1:%1").arg(m_url.port())));
    QVERIFY(answeredNs(a.ask(QStringLiteral("reconnected"))) != 0);
    QVERIFY(answeredNs(b.ask(QStringLiteral("reconnected"))) != 0);
    const QString both = kept + QLatin1Char('|') + unacknowledged;
    QCOMPARE(b.ask(QStringLiteral("stroke-shown %1 1").arg(unacknowledged)), QStringLiteral("ok 1"));
    QCOMPARE(a.ask(QStringLiteral("stroke-shown %1 1").arg(unacknowledged)), QStringLiteral("ok 1"));
    QCOMPARE(a.ask(QStringLiteral("items ") + canvas), QStringLiteral("ok ") + both);
    QCOMPARE(b.ask(QStringLiteral("items ") + canvas), QStringLiteral("ok ") + both);
    Client c(QStringLiteral("kc"));
    bobJoins(c, QStringLiteral("kc"), meeting);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(c.ask(QStringLiteral("shows ") + module), QStringLiteral("ok"));
    QCOMPARE(c.ask(QStringLiteral("stroke-shown %1 1").arg(unacknowledged)), QStringLiteral("ok 1"));
    QCOMPARE(c.ask(QStringLiteral("items ") + canvas), QStringLiteral("ok ") + both);
    QCOMPARE(a.ask(QStringLiteral("end")), QStringLiteral("ok 0"));
    QVERIFY(a.quit());
    QVERIFY(b.quit());
    QVERIFY(c.quit());
}

void TestKivoTwoClientsRoad::documentPagesTurnWithoutABlankPage()
{
    Client a(QStringLiteral("da"));
    Client b(QStringLiteral("db"));
    QString meeting;
    meetBoth(a, QStringLiteral("da"), b, QStringLiteral("db"), QStringLiteral("Net-Pages"), &meeting);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(a.ask(QStringLiteral("upload-pdf Net-Pages.pdf 3")), QStringLiteral("ok"));
    const QString document = a.ask(QStringLiteral("share-file Net-Pages.pdf"));
    QVERIFY2(document.startsWith(QLatin1String("ok ")), qPrintable(document));
    QCOMPARE(b.ask(QStringLiteral("shows ") + document.mid(3)), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("page-watch 1")).section(QLatin1Char(' '), 0, 0), QStringLiteral("ok"));
    QCOMPARE(a.ask(QStringLiteral("page-watch 1")).section(QLatin1Char(' '), 0, 0), QStringLiteral("ok"));
    // Each turn of the host: neither window shows a blank document on the way to the new page.
    for (const int page : {2, 3}) {
        b.send(QStringLiteral("page-watch %1").arg(page));
        a.send(QStringLiteral("turn-page-watch %1").arg(page));
        const QString atHost = a.answer();
        const QString atMember = b.answer();
        QVERIFY2(atHost.startsWith(QLatin1String("ok ")) && atHost.endsWith(QLatin1String(" 0")), qPrintable(atHost));
        QVERIFY2(atMember.startsWith(QLatin1String("ok ")) && atMember.endsWith(QLatin1String(" 0")), qPrintable(atMember));
        qInfo("page %d: shown at the host %s ms after the click, at the member %s ms after it began to look", page,
              qPrintable(atHost.section(QLatin1Char(' '), 1, 1)), qPrintable(atMember.section(QLatin1Char(' '), 1, 1)));
    }
    QCOMPARE(a.ask(QStringLiteral("end")), QStringLiteral("ok 0"));
    QVERIFY(a.quit());
    QVERIFY(b.quit());
}

void TestKivoTwoClientsRoad::theSharersWindowComesBackWhereItWas()
{
    Client a(QStringLiteral("wwa"));
    Client b(QStringLiteral("wwb"));
    QString meeting;
    meetBoth(a, QStringLiteral("wwa"), b, QStringLiteral("wwb"), QStringLiteral("Net-Window"), &meeting);
    if (QTest::currentTestFailed())
        return;
    // The host puts its meeting window somewhere off the middle, shares its screen and stops:
    // the window comes back there, as large as it was.
    const QString placed = a.ask(QStringLiteral("window-place 37 41"));
    QVERIFY2(placed.startsWith(QLatin1String("ok 37 41 ")), qPrintable(placed));
    QCOMPARE(a.ask(QStringLiteral("share-screen")), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("screen-of %1 1").arg(kDemoId)), QStringLiteral("ok"));
    QCOMPARE(a.ask(QStringLiteral("stop-screen")), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("screen-of %1 0").arg(kDemoId)), QStringLiteral("ok"));
    QCOMPARE(a.ask(QStringLiteral("window-place at 37 41")), placed);
    QCOMPARE(a.ask(QStringLiteral("end")), QStringLiteral("ok 0"));
    QVERIFY(a.quit());
    QVERIFY(b.quit());
}

QTEST_GUILESS_MAIN(TestKivoTwoClientsRoad)
#include "tst_kivotwoclientsroad.moc"
