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
// bound (the recovery time is printed).
#include "tests/support/kivotestdriverclient.h"
#include "tests/support/kivotestnetns.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
const char *const kDemoMail = "demo@rilo.invalid";
const char *const kDemoPassword = "MediaRoad2026a";
const char *const kAliceMail = "alice@rilo.invalid";
const char *const kAlicePassword = "MediaRoad2026b";
constexpr int kAliceId = 10002;
constexpr int kDemoId = 10001;
const QString kAdminKey = QStringLiteral("media-road-admin-key-0123456789");
} // namespace

class TestKivoMediaRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void twoPeopleSeeAndHearEachOther();
    void mediaComesBackAfterJanusRestarts();

private:
    // Both clients meet in SUBJECT with camera and microphone on and see and hear each other.
    void meetWithMedia(KivoTestDriverClient &a, KivoTestDriverClient &b, const QString &subject);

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
    deployment.write(QByteArray("[deployment]\nlocal_demo_password=") + kDemoPassword + "\n");
    deployment.close();
    // The admin key only in an owner-only config file, never on the command line.
    QFile ini(m_dir.filePath(QStringLiteral("rilo-server.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    QVERIFY(ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ini.write(QStringLiteral("[janus]\nurl=%1\nadmin_key=%2\n").arg(m_net.janusUrl().toString(), kAdminKey).toUtf8());
    ini.close();

    m_server = std::make_unique<QProcess>();
    m_server->setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RILO_DEPLOYMENT_FILE"), deployment.fileName());
    m_server->setProcessEnvironment(env);
    m_server->start(QStringLiteral(RILO_SERVER_PROGRAM),
                    {"--listen", "127.0.0.1:0", "--store", m_dir.filePath(QStringLiteral("store")), "--log",
                     m_dir.filePath(QStringLiteral("server.log")), "--config", ini.fileName()});
    QVERIFY(m_server->waitForStarted(20000));
    QByteArray out;
    QVERIFY(QTest::qWaitFor([&] { return (out += m_server->readAllStandardOutput()).contains('\n'); }, 60000));
    m_url = QUrl(QString::fromUtf8(out.mid(out.indexOf("ws://")).trimmed()));
    QVERIFY(m_url.port() > 0);
    QVERIFY(KivoTestDriverClient::givePassword(m_url, m_dir.filePath(QStringLiteral("store/verification-outbox.txt")),
                                               kAliceMail, kAlicePassword));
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

    // B's camera off: no frames at A any more, its seat shows no video; on again: they come back.
    QCOMPARE(b.ask(QStringLiteral("camera 0")), QStringLiteral("ok 0"));
    QCOMPARE(a.ask(QStringLiteral("stills %1").arg(kAliceId)), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("camera 1")), QStringLiteral("ok 0"));
    const QString again = a.ask(QStringLiteral("seen %1").arg(kAliceId));
    QVERIFY2(again.startsWith(QLatin1String("ok ")), qPrintable(again));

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
    // Bound: Janus's own start (a few seconds), the server's next try, the clients' joins and
    // the first key frame.
    QVERIFY2(recoveryMs < 30000, qPrintable(QString::number(recoveryMs)));

    QVERIFY(a.quit());
    QVERIFY(b.quit());
}

QTEST_GUILESS_MAIN(TestKivoMediaRoad)
#include "tst_kivomediaroad.moc"
