// unity-build: exclude
// Two people see and hear each other through rilo-server and Janus: inside a private network
// namespace the test makes (skipped, saying why, where it cannot), Janus on a veth address and
// rilo-server with it as its media server; two real client processes (the program's own
// objects, offscreen) sign in, meet, and each receives the other's test picture (the decoded
// frames show its colour bars) and test tone through the room's media grant; one camera
// switched off stops the frames at the other, whose seat stream reports no video, and frames
// come back when it is switched on again.
#include "tests/support/kivotestdriverclient.h"
#include "tests/support/kivotestnetns.h"

#include <QDir>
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

private:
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

void TestKivoMediaRoad::twoPeopleSeeAndHearEachOther()
{
    KivoTestDriverClient a(QStringLiteral("media-a"), QStringLiteral(RILO_CLIENT_DRIVER));
    KivoTestDriverClient b(QStringLiteral("media-b"), QStringLiteral(RILO_CLIENT_DRIVER));
    QVERIFY(a.start(m_dir.filePath(QStringLiteral("a")), m_url));
    QVERIFY(b.start(m_dir.filePath(QStringLiteral("b")), m_url));
    QCOMPARE(a.startSignedIn(QLatin1String(kDemoMail), QLatin1String(kDemoPassword)), QStringLiteral("ok"));
    QCOMPARE(b.startSignedIn(QLatin1String(kAliceMail), QLatin1String(kAlicePassword)), QStringLiteral("ok"));
    QCOMPARE(a.meetWith(b, QStringLiteral("Media-Meet"), QString::number(kDemoId), QString::number(kAliceId),
                        QLatin1String(kAliceMail)),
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

    // B's camera off: no frames at A any more, its seat shows no video; on again: they come back.
    QCOMPARE(b.ask(QStringLiteral("camera 0")), QStringLiteral("ok 0"));
    QCOMPARE(a.ask(QStringLiteral("stills %1").arg(kAliceId)), QStringLiteral("ok"));
    QCOMPARE(b.ask(QStringLiteral("camera 1")), QStringLiteral("ok 0"));
    const QString again = a.ask(QStringLiteral("seen %1").arg(kAliceId));
    QVERIFY2(again.startsWith(QLatin1String("ok ")), qPrintable(again));

    QVERIFY(a.quit());
    QVERIFY(b.quit());
}

QTEST_GUILESS_MAIN(TestKivoMediaRoad)
#include "tst_kivomediaroad.moc"
