// unity-build: exclude
// Two people see and hear each other through rilo-server and Janus: inside a private network
// namespace the test makes (skipped, saying why, where it cannot), Janus on a veth address and
// rilo-server with it as its media server; two real client processes (the program's own
// objects, offscreen) sign in, meet, and each receives the other's test picture (the decoded
// frames show its colour bars) and test tone through the room's media grant; one camera
// switched off stops the frames at the other, whose seat stream reports no video, and frames
// come back when it is switched on again. Janus killed (SIGKILL) and started again: while it is
// away both seats show no video and the chat goes on; then the server renews the media room and
// the members' grants, the clients join again, and the frames flow both ways again within a
// bound (the recovery time is printed). rilo-server killed (SIGKILL) and started again: it
// takes the meeting up with the same media room (the one the dead server left in Janus,
// reached through the room key), the clients reconnect and get fresh grants, and the frames
// flow both ways again. Clients never reach Janus's API: a stranger's WebSocket to it opens no
// session, and a member's client signals through the server, which lets it publish under its
// own ids only. One holding the server's keys who puts B out of the media room and takes B's
// camera id is put out by the server once B's client, back in, says so, and A receives B again
// under new ids.
// A client makes its meetings' media ready once its home window is on the screen, before the
// sign-in, and the meeting's peer connections use that one DTLS key.
// A member with the microphone or the camera on has a seat at the other member, in any order of
// joining and switching (the camera off with the microphone on, the microphone on with the camera
// never on), and no seat with both off.
// Leaving and ending while the media flows both ways (and a sharing stream besides), through
// the meeting windows' buttons and questions: the one who leaves is back on its home window and
// the other sees it go; the host's end for everybody brings the other member home with the
// notice of who ended it.
// With RILO_ROAD_SHOTS set to a folder, A saves pictures of its meeting
// window while Janus is away and once the media is back (for looking at by hand).
#include "tests/support/kivoserverlistening.h"
#include "tests/support/kivotestdriverclient.h"
#include "tests/platform/kivoroomengine/media/kivotestjanusclient.h"
#include "tests/support/kivotestnetns.h"
#include "server/rilojanusrooms.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QMessageAuthenticationCode>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <signal.h>

namespace {
const char *const kDemoMail = "demo@rilo.invalid";
const char *const kDemoPassword = "MediaRoad2026a";
const char *const kAliceMail = "alice@rilo.invalid";
const char *const kAlicePassword = "MediaRoad2026b";
constexpr int kAliceId = 10002;
constexpr int kDemoId = 10001;

bool answeredOk(const QString &answer)
{
    return answer.startsWith(QLatin1String("ok"));
}
const QString kAdminKey = QStringLiteral("media-road-admin-key-0123456789");
const QString kRoomKey = QStringLiteral("media-road-room-key-0123456789");
} // namespace

class TestKivoMediaRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void twoPeopleSeeAndHearEachOther();
    void theMediaIsReadyBeforeTheSignIn();
    void mediaComesBackAfterJanusRestarts();
    void aRestartedServerTakesItsMediaRoomsUp();
    void aTakenIdIsWonBack();
    void aSeatForEveryoneHeardOrSeen();
    void switchesTheMomentTheWindowShows();
    void leavingWithLiveMedia();
    void endingForEverybodyWithLiveMedia();

private:
    bool startServer(const QString &listen);
    // The media rooms the server's log announced after byte `from`: meeting id -> room.
    QList<QPair<QString, qint64>> mediaRoomsLogged(qint64 from) const;

    // Both clients meet in SUBJECT with camera and microphone on and see and hear each other.
    void meetWithMedia(KivoTestDriverClient &a, KivoTestDriverClient &b, const QString &subject);
    // The two, met, switch camera and microphone on and see and hear each other.
    void seeAndHearEachOther(KivoTestDriverClient &a, KivoTestDriverClient &b);

    QTemporaryDir m_dir;
    KivoTestNetns m_net;
    std::unique_ptr<QProcess> m_server;
    QUrl m_url;
};

void TestKivoMediaRoad::initTestCase()
{
    QString why;
    if (!KivoTestNetns::enter(&why))
        QSKIP(qPrintable(QStringLiteral("no private network namespace: %1").arg(why)));
    QVERIFY(m_dir.isValid());
    if (!m_net.startJanus(QStringLiteral(RILO_SOURCE_DIR), m_dir.filePath(QStringLiteral("janus")), kAdminKey, &why)) {
        if (why.startsWith(QLatin1String("janus is missing")))
            QSKIP(qPrintable(why));
        QFAIL(qPrintable(why));
    }
    QFile deployment(m_dir.filePath(QStringLiteral("server-deployment.ini")));
    QVERIFY(deployment.open(QIODevice::WriteOnly));
    // No demo password the program would ship: the store's demo accounts get theirs as users do.
    deployment.write("[deployment]\n");
    deployment.close();
    // The admin key only in an owner-only config file, never on the command line.
    QFile ini(m_dir.filePath(QStringLiteral("rilo-server.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    QVERIFY(ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // Janus is reached with plain ws:// inside the namespace, which nothing can leave.
    ini.write(QStringLiteral("[janus]\nurl=%1\nadmin_key=%2\nroom_key=%3\nplain_hosts=%4\n")
                  .arg(m_net.janusUrl().toString(), kAdminKey, kRoomKey, m_net.janusUrl().host())
                  .toUtf8());
    ini.close();
    QVERIFY(startServer(QStringLiteral("127.0.0.1:0")));
    for (const auto &[mail, password] : {std::make_pair(kDemoMail, kDemoPassword), std::make_pair(kAliceMail, kAlicePassword)})
        QVERIFY(KivoTestDriverClient::givePassword(m_url, m_dir.filePath(QStringLiteral("store/verification-outbox.txt")), mail,
                                                   password));
}

bool TestKivoMediaRoad::startServer(const QString &listen)
{
    m_server = std::make_unique<QProcess>();
    m_server->setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RILO_DEPLOYMENT_FILE"), m_dir.filePath(QStringLiteral("server-deployment.ini")));
    m_server->setProcessEnvironment(env);
    m_server->start(QStringLiteral(RILO_SERVER_PROGRAM),
                    {"--listen", listen, "--store", m_dir.filePath(QStringLiteral("store")), "--log",
                     m_dir.filePath(QStringLiteral("server.log")), "--config", m_dir.filePath(QStringLiteral("rilo-server.ini")),
                     "--demo-data"});
    if (!m_server->waitForStarted(20000))
        return false;
    m_url = kivoServerListeningUrl(*m_server, 60000);
    return !m_url.isEmpty();
}

QList<QPair<QString, qint64>> TestKivoMediaRoad::mediaRoomsLogged(qint64 from) const
{
    QFile log(m_dir.filePath(QStringLiteral("server.log")));
    QList<QPair<QString, qint64>> rooms;
    if (!log.open(QIODevice::ReadOnly) || !log.seek(from))
        return rooms;
    static const QRegularExpression made(QStringLiteral("media room (\\d+) for meeting (\\S+)"));
    for (auto it = made.globalMatch(QString::fromUtf8(log.readAll())); it.hasNext();) {
        const auto m = it.next();
        rooms.append({m.captured(2), m.captured(1).toLongLong()});
    }
    return rooms;
}

void TestKivoMediaRoad::cleanupTestCase()
{
    if (m_server) {
        m_server->terminate();
        if (!m_server->waitForFinished(10000))
            m_server->kill();
    }
    m_net.stopJanus();
}

void TestKivoMediaRoad::meetWithMedia(KivoTestDriverClient &a, KivoTestDriverClient &b, const QString &subject)
{
    QVERIFY(a.start(m_dir.filePath(QStringLiteral("a-") + subject), m_url));
    QVERIFY(b.start(m_dir.filePath(QStringLiteral("b-") + subject), m_url));
    QCOMPARE(a.startSignedIn(QLatin1String(kDemoMail), QLatin1String(kDemoPassword)), QStringLiteral("ok"));
    QCOMPARE(b.startSignedIn(QLatin1String(kAliceMail), QLatin1String(kAlicePassword)), QStringLiteral("ok"));
    QCOMPARE(a.meetWith(b, subject, QString::number(kDemoId), QString::number(kAliceId), QLatin1String(kAliceMail)),
             QStringLiteral("ok"));
    seeAndHearEachOther(a, b);
}

void TestKivoMediaRoad::seeAndHearEachOther(KivoTestDriverClient &a, KivoTestDriverClient &b)
{
    // Both switch camera and microphone on, as a person does after joining.
    QCOMPARE(a.ask(QStringLiteral("camera 1")), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("camera 1")), QStringLiteral("ok 0"));
    QCOMPARE(a.ask(QStringLiteral("unmute %1").arg(kDemoId)), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("unmute %1").arg(kAliceId)), QStringLiteral("ok 0"));

    // Each sees and hears the other.
    const QString seenByA = a.ask(QStringLiteral("seen %1").arg(kAliceId));
    QVERIFY2(seenByA.startsWith(QLatin1String("ok ")), qPrintable(seenByA));
    const QString seenByB = b.ask(QStringLiteral("seen %1").arg(kDemoId));
    QVERIFY2(seenByB.startsWith(QLatin1String("ok ")), qPrintable(seenByB));
}

void TestKivoMediaRoad::twoPeopleSeeAndHearEachOther()
{
    KivoTestDriverClient a(QStringLiteral("media-a"), QStringLiteral(RILO_CLIENT_DRIVER));
    KivoTestDriverClient b(QStringLiteral("media-b"), QStringLiteral(RILO_CLIENT_DRIVER));
    meetWithMedia(a, b, QStringLiteral("Media-Meet"));
    if (QTest::currentTestFailed())
        return;

    // B's camera off: B sends no video any more (not only A's seat stops showing it), no frames
    // at A, its seat shows no video; on again: they come back.
    QCOMPARE(b.ask(QStringLiteral("sends-video 1")), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("camera 0")), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("sends-video 0")), QStringLiteral("ok"));
    QCOMPARE(a.ask(QStringLiteral("stills %1").arg(kAliceId)), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("camera 1")), QStringLiteral("ok 0"));
    const QString again = a.ask(QStringLiteral("seen %1").arg(kAliceId));
    QVERIFY2(again.startsWith(QLatin1String("ok ")), qPrintable(again));

    QVERIFY(a.quit());
    QVERIFY(b.quit());
}

void TestKivoMediaRoad::theMediaIsReadyBeforeTheSignIn()
{
    // A client at a server makes its meetings' media ready (GStreamer, the DTLS key) once its
    // home window is on the screen, before anyone signs in; the meeting's peer connections later
    // use that key: no other is made.
    KivoTestDriverClient a(QStringLiteral("media-a"), QStringLiteral(RILO_CLIENT_DRIVER));
    KivoTestDriverClient b(QStringLiteral("media-b"), QStringLiteral(RILO_CLIENT_DRIVER));
    QVERIFY(a.start(m_dir.filePath(QStringLiteral("a-ready")), m_url));
    QVERIFY(b.start(m_dir.filePath(QStringLiteral("b-ready")), m_url));
    QCOMPARE(b.ask(QStringLiteral("start")), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("media-ready")), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("signed-in")), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("signin %1 %2").arg(QLatin1String(kAliceMail), QLatin1String(kAlicePassword))),
             QStringLiteral("ok"));
    QCOMPARE(a.startSignedIn(QLatin1String(kDemoMail), QLatin1String(kDemoPassword)), QStringLiteral("ok"));
    QCOMPARE(a.meetWith(b, QStringLiteral("Ready-Ahead"), QString::number(kDemoId), QString::number(kAliceId),
                        QLatin1String(kAliceMail)),
             QStringLiteral("ok"));
    seeAndHearEachOther(a, b);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(b.ask(QStringLiteral("dtls-keys")), QStringLiteral("ok 1"));

    QVERIFY(a.quit());
    QVERIFY(b.quit());
}

void TestKivoMediaRoad::mediaComesBackAfterJanusRestarts()
{
    KivoTestDriverClient a(QStringLiteral("media-a"), QStringLiteral(RILO_CLIENT_DRIVER));
    KivoTestDriverClient b(QStringLiteral("media-b"), QStringLiteral(RILO_CLIENT_DRIVER));
    meetWithMedia(a, b, QStringLiteral("Janus-Restart"));
    if (QTest::currentTestFailed())
        return;

    QElapsedTimer sinceKill;
    sinceKill.start();
    QVERIFY(m_net.killJanus());
    // Media away: each seat shows no video (no frozen last frame); the meeting itself goes on.
    QCOMPARE(a.ask(QStringLiteral("stills %1").arg(kAliceId)), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("stills %1").arg(kDemoId)), QStringLiteral("ok"));
    QCOMPARE(a.ask(QStringLiteral("say while-the-media-is-away")), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("heard while-the-media-is-away")), QStringLiteral("ok"));
    // The host's right to switch another member's microphone off works as well.
    QCOMPARE(a.ask(QStringLiteral("mute %1").arg(kAliceId)), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("mic-of %1 0").arg(kAliceId)), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("unmute %1").arg(kAliceId)), QStringLiteral("ok 0"));
    QCOMPARE(a.ask(QStringLiteral("mic-of %1 1").arg(kAliceId)), QStringLiteral("ok 1"));
    const QString framesAtA = a.ask(QStringLiteral("frames %1").arg(kAliceId));
    const QString framesAtB = b.ask(QStringLiteral("frames %1").arg(kDemoId));
    QVERIFY2(framesAtA.startsWith(QLatin1String("ok ")) && framesAtB.startsWith(QLatin1String("ok ")),
             qPrintable(framesAtA + QLatin1Char('/') + framesAtB));
    const qint64 awayMs = sinceKill.elapsed();
    const QString shots = QString::fromLocal8Bit(qgetenv("RILO_ROAD_SHOTS"));
    if (!shots.isEmpty())
        QCOMPARE(a.ask(QStringLiteral("grab %1/janus-away-a.png").arg(shots)), QStringLiteral("ok"));

    // Janus back: frames (new ones, of the test picture) and sound flow both ways again.
    QString why;
    QElapsedTimer sinceStart;
    sinceStart.start();
    QVERIFY2(m_net.restartJanus(&why), qPrintable(why));
    const QString backAtA = a.ask(QStringLiteral("seen %1 %2").arg(kAliceId).arg(framesAtA.mid(3)));
    QVERIFY2(backAtA.startsWith(QLatin1String("ok ")), qPrintable(backAtA));
    const QString backAtB = b.ask(QStringLiteral("seen %1 %2").arg(kDemoId).arg(framesAtB.mid(3)));
    QVERIFY2(backAtB.startsWith(QLatin1String("ok ")), qPrintable(backAtB));
    const qint64 recoveryMs = sinceStart.elapsed();
    qInfo("media back both ways %lld ms after Janus was started again (Janus away for %lld ms)",
          static_cast<long long>(recoveryMs), static_cast<long long>(awayMs));
    if (!shots.isEmpty())
        QCOMPARE(a.ask(QStringLiteral("grab %1/janus-back-a.png").arg(shots)), QStringLiteral("ok"));
    // Bound: Janus's own start (a few seconds), the server's next try, the clients' joins and
    // the first key frame.
    QVERIFY2(recoveryMs < 30000, qPrintable(QString::number(recoveryMs)));

    QVERIFY(a.quit());
    QVERIFY(b.quit());
}

void TestKivoMediaRoad::aRestartedServerTakesItsMediaRoomsUp()
{
    KivoTestDriverClient a(QStringLiteral("media-a"), QStringLiteral(RILO_CLIENT_DRIVER));
    KivoTestDriverClient b(QStringLiteral("media-b"), QStringLiteral(RILO_CLIENT_DRIVER));
    const qint64 logged = QFileInfo(m_dir.filePath(QStringLiteral("server.log"))).size();
    meetWithMedia(a, b, QStringLiteral("Server-Restart"));
    if (QTest::currentTestFailed())
        return;
    const auto before = mediaRoomsLogged(logged);
    QVERIFY(!before.isEmpty());
    const QString meeting = before.first().first;
    const qint64 room = before.first().second;

    // The server dies in the middle of the meeting (its room secrets with it) and comes back.
    const qint64 killedAt = QFileInfo(m_dir.filePath(QStringLiteral("server.log"))).size();
    QVERIFY(::kill(static_cast<pid_t>(m_server->processId()), SIGKILL) == 0);
    QVERIFY(m_server->waitForFinished(20000));
    QVERIFY(answeredOk(a.ask(QStringLiteral("reconnecting"))));
    QVERIFY(answeredOk(b.ask(QStringLiteral("reconnecting"))));
    const QString framesAtA = a.ask(QStringLiteral("frames %1").arg(kAliceId));
    const QString framesAtB = b.ask(QStringLiteral("frames %1").arg(kDemoId));
    QVERIFY2(answeredOk(framesAtA) && answeredOk(framesAtB), qPrintable(framesAtA + QLatin1Char('/') + framesAtB));
    QElapsedTimer sinceStart;
    sinceStart.start();
    QVERIFY(startServer(QStringLiteral("127.0.0.1:%1").arg(m_url.port())));
    QVERIFY(answeredOk(a.ask(QStringLiteral("reconnected"))));
    QVERIFY(answeredOk(b.ask(QStringLiteral("reconnected"))));

    // The same media room, made anew (no second room beside the one left behind), and fresh
    // grants: new frames of the test picture both ways.
    QTRY_VERIFY_WITH_TIMEOUT(!mediaRoomsLogged(killedAt).isEmpty(), 30000);
    bool same = false;
    for (const auto &made : mediaRoomsLogged(killedAt))
        same = same || (made.first == meeting && made.second == room);
    QVERIFY2(same, "the meeting's media room was not taken up again");
    const QString backAtA = a.ask(QStringLiteral("seen %1 %2").arg(kAliceId).arg(framesAtA.mid(3)));
    QVERIFY2(backAtA.startsWith(QLatin1String("ok ")), qPrintable(backAtA));
    const QString backAtB = b.ask(QStringLiteral("seen %1 %2").arg(kDemoId).arg(framesAtB.mid(3)));
    QVERIFY2(backAtB.startsWith(QLatin1String("ok ")), qPrintable(backAtB));
    qInfo("media back both ways %lld ms after rilo-server was started again", static_cast<long long>(sinceStart.elapsed()));

    QVERIFY(a.quit());
    QVERIFY(b.quit());
}

void TestKivoMediaRoad::aTakenIdIsWonBack()
{
    KivoTestDriverClient a(QStringLiteral("media-a"), QStringLiteral(RILO_CLIENT_DRIVER));
    KivoTestDriverClient b(QStringLiteral("media-b"), QStringLiteral(RILO_CLIENT_DRIVER));
    const qint64 logged = QFileInfo(m_dir.filePath(QStringLiteral("server.log"))).size();
    meetWithMedia(a, b, QStringLiteral("Id-Taken"));
    if (QTest::currentTestFailed())
        return;
    const auto rooms = mediaRoomsLogged(logged);
    QVERIFY(!rooms.isEmpty());
    const qint64 room = rooms.first().second;
    // The clients hold no connection to Janus's API (the process name as the kernel keeps it:
    // 15 characters), and a stranger's WebSocket to it gets no session.
    QProcess list;
    list.start(QStringLiteral("ss"), {"-tnpH", "dst", m_net.janusUrl().host(), "dport", "=",
                                      QStringLiteral(":%1").arg(m_net.janusUrl().port())});
    QVERIFY(list.waitForFinished(10000) && list.exitCode() == 0);
    const QString toJanus = QString::fromUtf8(list.readAllStandardOutput());
    QVERIFY2(!toJanus.contains(QLatin1String("\"riloclientdri")), qPrintable(toJanus));
    QVERIFY2(toJanus.contains(QLatin1String("\"rilo-server\"")), qPrintable(toJanus));
    KivoTestJanusClient stranger;
    QVERIFY(!stranger.open(m_net.janusUrl(), QString()));

    // Someone holding the server's keys (Janus's API secret follows from the admin key, the
    // room's secret from the room key: nobody else reaches Janus's API) learns B's camera id from
    // the room's participants and gives itself a token.
    const QString secret = QString::fromLatin1(
        QMessageAuthenticationCode::hash("rilo media room secret\n" + QByteArray::number(room), kRoomKey.toUtf8(),
                                         QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    const QString token = QStringLiteral("media-road-squatter-token");
    const auto cameraOf = [room](KivoTestJanusClient &client, const QString &member) {
        for (const QJsonValue &p : client.ask({{"request", "listparticipants"}, {"room", room}}).data.value("participants").toArray())
            if (p.toObject().value("display").toString() == member)
                return qint64(p.toObject().value("id").toDouble());
        return qint64(0);
    };
    KivoTestJanusClient first;
    QVERIFY(first.open(m_net.janusUrl(), RiloJanusRooms::apiSecretFor(kAdminKey)));
    QVERIFY(first.ask({{"request", "allowed"}, {"secret", secret}, {"room", room}, {"action", "add"}, {"allowed", QJsonArray{token}}}).ok);
    const qint64 camera = cameraOf(first, QString::number(kAliceId));
    QVERIFY(camera != 0);
    // A, knowing it, cannot publish under B's camera id through its own signalling (the server
    // refuses it), nor under an id of nobody; B stays in under its id and A still receives it.
    QCOMPARE(a.ask(QStringLiteral("publish-as %1 %2").arg(camera).arg(kAliceId)), QStringLiteral("ok 403"));
    QCOMPARE(a.ask(QStringLiteral("publish-as %1 %2").arg(camera + 1).arg(kAliceId)), QStringLiteral("ok 403"));
    QCOMPARE(cameraOf(first, QString::number(kAliceId)), camera);
    QString framesAtA = a.ask(QStringLiteral("frames %1").arg(kAliceId));
    QVERIFY(answeredOk(framesAtA));
    const QString stillSeen = a.ask(QStringLiteral("seen %1 %2").arg(kAliceId).arg(framesAtA.mid(3)));
    QVERIFY2(stillSeen.startsWith(QLatin1String("ok ")), qPrintable(stillSeen));
    framesAtA = a.ask(QStringLiteral("frames %1").arg(kAliceId));
    QVERIFY(answeredOk(framesAtA));

    // The clients reach no Janus API (their signalling goes through the server): B's publisher
    // is put out of the room, and before B is back the squatter takes B's camera id.
    KivoTestJanusClient squatter;
    QVERIFY(squatter.open(m_net.janusUrl(), RiloJanusRooms::apiSecretFor(kAdminKey)));
    QVERIFY(first.ask({{"request", "kick"}, {"secret", secret}, {"room", room}, {"id", camera}}).ok);
    const KivoJanusSession::Answer taken = squatter.ask({{"request", "join"}, {"ptype", "publisher"}, {"room", room},
                                                          {"display", QString::number(kAliceId)}, {"id", camera}, {"token", token}});
    QVERIFY2(taken.ok, qPrintable(taken.error));

    // B's client finds its id taken and tells the server, which puts the squatter out and gives
    // B new ids; A receives B again under them.
    const QString back = a.ask(QStringLiteral("seen %1 %2").arg(kAliceId).arg(framesAtA.mid(3)));
    QVERIFY2(back.startsWith(QLatin1String("ok ")), qPrintable(back));
    QFile log(m_dir.filePath(QStringLiteral("server.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains(QStringLiteral("member %1 found its publisher id taken").arg(kAliceId).toUtf8()));
    const qint64 now = cameraOf(squatter, QString::number(kAliceId));
    QVERIFY(now != 0 && now != camera);
    // The same media room all along: nothing but the squatter was put out.
    QCOMPARE(mediaRoomsLogged(logged).size(), rooms.size());
    QVERIFY(a.quit());
    QVERIFY(b.quit());
}

void TestKivoMediaRoad::aSeatForEveryoneHeardOrSeen()
{
    KivoTestDriverClient a(QStringLiteral("media-a"), QStringLiteral(RILO_CLIENT_DRIVER));
    KivoTestDriverClient b(QStringLiteral("media-b"), QStringLiteral(RILO_CLIENT_DRIVER));
    QVERIFY(a.start(m_dir.filePath(QStringLiteral("a-seats")), m_url));
    QVERIFY(b.start(m_dir.filePath(QStringLiteral("b-seats")), m_url));
    QCOMPARE(a.startSignedIn(QLatin1String(kDemoMail), QLatin1String(kDemoPassword)), QStringLiteral("ok"));
    QCOMPARE(b.startSignedIn(QLatin1String(kAliceMail), QLatin1String(kAlicePassword)), QStringLiteral("ok"));
    const QString scheduled = a.ask(QStringLiteral("schedule Seats %1 %2").arg(kAliceId).arg(QLatin1String(kAliceMail)));
    QVERIFY2(scheduled.startsWith(QLatin1String("ok ")), qPrintable(scheduled));
    const QString meet = QStringLiteral("meet ") + scheduled.mid(3);
    const QString demo = QString::number(kDemoId);
    const QString alice = QString::number(kAliceId);
    const QString both = demo + QLatin1Char('|') + alice;
    // What B's meeting has as seats and what its window shows: empty when both are IDS.
    const auto seatsAtB = [&b](const QString &ids) {
        const QString seats = b.ask(QStringLiteral("seats ") + ids);
        const QString cells = b.ask(QStringLiteral("seat-cells ") + ids);
        const QString want = QStringLiteral("ok ") + ids;
        return seats == want && cells == want ? QString() : QStringLiteral("seats: %1, cells: %2").arg(seats, cells);
    };

    // B is first in the room and switches its microphone on; the host joins and switches its
    // microphone on with the camera off: B has a seat for both.
    QCOMPARE(b.ask(meet), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("own-camera 0")), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("own-mic 1")), QStringLiteral("ok 1"));
    QCOMPARE(a.ask(meet), QStringLiteral("ok"));
    QCOMPARE(a.ask(QStringLiteral("members ") + both), QStringLiteral("ok ") + both);
    QCOMPARE(a.ask(QStringLiteral("own-camera 0")), QStringLiteral("ok 0"));
    QCOMPARE(a.ask(QStringLiteral("own-mic 1")), QStringLiteral("ok 1"));
    QCOMPARE(seatsAtB(both), QString());
    QVERIFY(answeredOk(a.ask(QStringLiteral("seats ") + both)));
    // The host's camera on, then off again with the microphone on: the seat stays.
    QCOMPARE(a.ask(QStringLiteral("own-camera 1")), QStringLiteral("ok 1"));
    QVERIFY(answeredOk(b.ask(QStringLiteral("seen %1").arg(kDemoId))));
    QCOMPARE(a.ask(QStringLiteral("own-camera 0")), QStringLiteral("ok 0"));
    QCOMPARE(seatsAtB(both), QString());
    // Both off: no seat; the microphone on again: the seat is back.
    QCOMPARE(a.ask(QStringLiteral("own-mic 0")), QStringLiteral("ok 0"));
    QCOMPARE(seatsAtB(alice), QString());
    QCOMPARE(a.ask(QStringLiteral("own-mic 1")), QStringLiteral("ok 1"));
    QCOMPARE(seatsAtB(both), QString());
    // B joins again while the host's microphone is on and its camera off (never on since).
    QCOMPARE(b.ask(QStringLiteral("leave-window")), QStringLiteral("ok"));
    QCOMPARE(b.ask(meet), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("members ") + both), QStringLiteral("ok ") + both);
    QCOMPARE(b.ask(QStringLiteral("own-mic 1")), QStringLiteral("ok 1"));
    QCOMPARE(seatsAtB(both), QString());
    QCOMPARE(a.ask(QStringLiteral("seats ") + both), QStringLiteral("ok ") + both);
    QVERIFY(a.quit());
    QVERIFY(b.quit());
}

void TestKivoMediaRoad::switchesTheMomentTheWindowShows()
{
    KivoTestDriverClient a(QStringLiteral("media-a"), QStringLiteral(RILO_CLIENT_DRIVER));
    KivoTestDriverClient b(QStringLiteral("media-b"), QStringLiteral(RILO_CLIENT_DRIVER));
    QVERIFY(a.start(m_dir.filePath(QStringLiteral("a-early")), m_url));
    QVERIFY(b.start(m_dir.filePath(QStringLiteral("b-early")), m_url));
    QCOMPARE(a.startSignedIn(QLatin1String(kDemoMail), QLatin1String(kDemoPassword)), QStringLiteral("ok"));
    QCOMPARE(b.startSignedIn(QLatin1String(kAliceMail), QLatin1String(kAlicePassword)), QStringLiteral("ok"));
    const QString scheduled = a.ask(QStringLiteral("schedule Early %1 %2").arg(kAliceId).arg(QLatin1String(kAliceMail)));
    QVERIFY2(scheduled.startsWith(QLatin1String("ok ")), qPrintable(scheduled));
    const QString meeting = scheduled.mid(3);
    const QString alice = QString::number(kAliceId);
    QCOMPARE(a.ask(QStringLiteral("meet ") + meeting), QStringLiteral("ok"));

    // B joins with camera and microphone on (the join's choice) and, as soon as its meeting
    // window shows them, switches both off with its buttons, while the room is still being
    // prepared and the media is starting: that is what stays.
    QCOMPARE(b.ask(QStringLiteral("meet-clicking %1 camera_device microphone_device").arg(meeting)), QStringLiteral("ok 0 0"));
    QCOMPARE(b.ask(QStringLiteral("members %1|%2").arg(kDemoId).arg(alice)), QStringLiteral("ok %1|%2").arg(kDemoId).arg(alice));
    // A sees it so, and B's publisher sends no picture.
    QCOMPARE(a.ask(QStringLiteral("camera-of %1 0").arg(alice)), QStringLiteral("ok 0"));
    QCOMPARE(a.ask(QStringLiteral("mic-of %1 0").arg(alice)), QStringLiteral("ok 0"));
    QCOMPARE(b.ask(QStringLiteral("sends-video 0")), QStringLiteral("ok"));
    QCOMPARE(a.ask(QStringLiteral("camera-of %1").arg(alice)), QStringLiteral("ok 0"));
    QVERIFY(a.quit());
    QVERIFY(b.quit());
}

void TestKivoMediaRoad::leavingWithLiveMedia()
{
    KivoTestDriverClient a(QStringLiteral("media-a"), QStringLiteral(RILO_CLIENT_DRIVER));
    KivoTestDriverClient b(QStringLiteral("media-b"), QStringLiteral(RILO_CLIENT_DRIVER));
    meetWithMedia(a, b, QStringLiteral("Live-Leave"));
    if (QTest::currentTestFailed())
        return;
    // A shares its screen as well: B receives A's camera and A's sharing stream.
    QCOMPARE(a.ask(QStringLiteral("capture 1")), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("sharing-stream-of %1 1").arg(kDemoId)), QStringLiteral("ok 1"));

    // B leaves with its meeting window's leave button while everything flows: B is home (its
    // room and media let go), and A sees B go and still has its own picture.
    QCOMPARE(b.ask(QStringLiteral("leave-window")), QStringLiteral("ok"));
    QVERIFY(answeredOk(a.ask(QStringLiteral("left %1").arg(kAliceId))));
    QCOMPARE(b.ask(QStringLiteral("signed-in")), QStringLiteral("ok 1"));
    QCOMPARE(b.ask(QStringLiteral("dialogs")), QStringLiteral("ok"));
    // The host leaves the same way.
    QCOMPARE(a.ask(QStringLiteral("leave-window")), QStringLiteral("ok"));
    QCOMPARE(a.ask(QStringLiteral("dialogs")), QStringLiteral("ok"));
    QVERIFY(a.quit());
    QVERIFY(b.quit());
}

void TestKivoMediaRoad::endingForEverybodyWithLiveMedia()
{
    KivoTestDriverClient a(QStringLiteral("media-a"), QStringLiteral(RILO_CLIENT_DRIVER));
    KivoTestDriverClient b(QStringLiteral("media-b"), QStringLiteral(RILO_CLIENT_DRIVER));
    meetWithMedia(a, b, QStringLiteral("Live-End"));
    if (QTest::currentTestFailed())
        return;
    // B shares its screen: A receives B's camera and sharing stream.
    QCOMPARE(b.ask(QStringLiteral("capture 1")), QStringLiteral("ok"));
    QCOMPARE(a.ask(QStringLiteral("sharing-stream-of %1 1").arg(kAliceId)), QStringLiteral("ok 1"));

    // The host ends the meeting for everybody with its title bar's end button: both are home,
    // and B's home window tells who ended it.
    QCOMPARE(a.ask(QStringLiteral("end-window")), QStringLiteral("ok"));
    const QString notice = b.ask(QStringLiteral("end-notice Demo User"));
    QCOMPARE(notice, QStringLiteral("ok"));
    // The host is told nothing of its own end; no dialog of the meeting stays on either screen.
    QCOMPARE(a.ask(QStringLiteral("boxes")), QStringLiteral("ok"));
    QCOMPARE(a.ask(QStringLiteral("dialogs")), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("dialogs")), QStringLiteral("ok"));
    QVERIFY(a.quit());
    QVERIFY(b.quit());
}

QTEST_GUILESS_MAIN(TestKivoMediaRoad)
#include "tst_kivomediaroad.moc"
