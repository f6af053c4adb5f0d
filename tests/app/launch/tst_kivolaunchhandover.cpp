// Launch-URL hand-over inside the first instance, on the data-collection library's test face:
// a URL from the command line or a datagram waits for start-up and the automatic sign-in
// answer, the last datagram of a batch wins, only loopback senders count, a rejected URL does
// not replay the previous one, file-open events deliver URLs, and an open meeting is brought
// to the front instead of joining another.

#include "program/kivodovanentry.h"
#include "app/kivolaunchhandover.h"
#include "app/kivoprotocolparser.h"
#include "services/upgrade/kivoupgradechecker.h"
#include "app/kivouitexts.h"
#include "home/kivohomecontroller.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/oscompat/kivolocalpeer.h"
#include "platform/oscompat/kivotimescale.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "tests/support/kivologcapture.h"

#include <QFileOpenEvent>
#include <QLabel>
#include <QMessageAuthenticationCode>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QSettings>
#include <QSignalSpy>
#include <QUdpSocket>
#include <QtConcurrent>
#include <QtTest>

namespace {
const char *const kJoinLine = "[HOME][KivoHomeController::tryProtocolQuickJoin] auto trigger:";

KivoDovanEntry *entry()
{
    return static_cast<KivoDovanEntry *>(QCoreApplication::instance());
}

KivoAppMiscService *appMisc()
{
    return KivoCoreService::instance()->appMiscService();
}

KivoProtocolParser *parser()
{
    return appMisc() ? appMisc()->protocolParser() : nullptr;
}

// The file a second process reads the listener's port and secret from.
QString launchSettingsFile()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + "/RiloVideoConference/RiloVideoConference.ini";
}

quint16 storedPort()
{
    return static_cast<quint16>(QSettings(launchSettingsFile(), QSettings::IniFormat).value("url_protocol_port", 0).toInt());
}

// A datagram as a second process of this user sends it.
QByteArray datagramOf(const QString &url)
{
    const QByteArray secret = QSettings(launchSettingsFile(), QSettings::IniFormat).value("url_protocol_secret").toByteArray();
    return KivoLaunchHandover::datagram(secret, url);
}

void sendDatagrams(const QStringList &urls, const QHostAddress &from = QHostAddress(QHostAddress::LocalHost),
                   bool withSecret = true)
{
    QUdpSocket socket;
    QVERIFY(socket.bind(from, 0));
    for (const QString &url : urls) {
        const QByteArray datagram = withSecret ? datagramOf(url) : url.toUtf8();
        QCOMPARE(socket.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost), storedPort()), qint64(datagram.size()));
    }
}
} // namespace

class TestKivoLaunchHandover : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void urlWaitsForStartUpAndSignInAnswer();
    void lastDatagramWins();
    void otherSendersIgnored();
    void datagramsWithoutTheSecretIgnored();
    void answerProvesTheSecret();
    void rejectedUrlIsDropped_data();
    void rejectedUrlIsDropped();
    void fileOpenEventDeliversUrl();
    void openMeetingComesToFront();
    void instanceMessageActivatesWindow();
    void forcedUpgradeJoinsWithoutAutoTrigger();

private:
    KivoLogCapture m_log;
};

void TestKivoLaunchHandover::initTestCase()
{
    // The port is written off the main thread.
    QTRY_VERIFY(storedPort() != 0);
    QCOMPARE(entry()->protocolUrl(), QStringLiteral("rilo://quickjoin?rn=123"));
    // No flag required yet and none set: nothing to wait for on that side.
    QVERIFY(entry()->checkIfProtocolReady());
}

void TestKivoLaunchHandover::urlWaitsForStartUpAndSignInAnswer()
{
    KivoAppDCTesting::scriptNext(KivoAppDCReply::Init, KivoAppDCScript::never());
    entry()->initialize(true);

    // The same link again before the library is ready: parked, nothing joins.
    sendDatagrams({QStringLiteral("rilo://quickjoin?rn=123")});
    QTRY_VERIFY(m_log.contains("[AppEntry][KivoDovanEntry::flushPendingProtocol] appdc is not finished yet, wait for finish..."));
    QCoreApplication::processEvents();
    QVERIFY(!m_log.contains(kJoinLine));
    QVERIFY(entry()->hasProtocolUrl());

    KivoAppDCTesting::injectInitResult(0);
    QTRY_VERIFY(m_log.contains(kJoinLine));
    QCoreApplication::processEvents();
    const QStringList lines = m_log.lines();
    QCOMPARE(m_log.matching(kJoinLine).size(), 1);
    QCOMPARE(m_log.matching(kJoinLine).at(0).endsWith("auto trigger:true"), true);
    const int init = KivoLogCapture::indexOf(lines, "[AppEntry][KivoDovanEntry::onAppDCInitFinished] error code:0");
    const int notReady = KivoLogCapture::indexOf(lines, "[KivoDovanEntry::checkIfProtocolReady] count is not equal 1 : 0", init);
    const int answer = KivoLogCapture::indexOf(lines, "[AppEntry][KivoDovanEntry::updateProtocalFlagValue] flag:1, value:true", init);
    const int join = KivoLogCapture::indexOf(lines, kJoinLine);
    QVERIFY(init >= 0);
    QVERIFY(notReady > init);
    QVERIFY(answer > notReady);
    QVERIFY(join > answer);
    QCOMPARE(parser()->type(), 1);
    QCOMPARE(parser()->roomNumber(), QStringLiteral("123"));
    QVERIFY(!entry()->hasProtocolUrl());
}

void TestKivoLaunchHandover::lastDatagramWins()
{
    m_log.clear();
    sendDatagrams({QStringLiteral("rilo://quickjoin?rn=111"), QStringLiteral("rilo://quickjoin?rn=222")});
    QTRY_VERIFY(m_log.contains(kJoinLine));
    QCoreApplication::processEvents();
    QCOMPARE(m_log.matching(kJoinLine).size(), 1);
    QCOMPARE(parser()->roomNumber(), QStringLiteral("222"));
    QVERIFY(!m_log.contains("rn=111"));
}

void TestKivoLaunchHandover::otherSendersIgnored()
{
    QHostAddress outside;
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) {
            outside = address;
            break;
        }
    }
    if (outside.isNull())
        QSKIP("no address outside the loopback network on this machine");

    m_log.clear();
    sendDatagrams({QStringLiteral("rilo://quickjoin?rn=444")}, outside);
    const QString dropped = "datagram from " + outside.toString() + " ignored: not a loopback sender";
    const bool droppedSeen = QTest::qWaitFor([&] { return m_log.contains(dropped); }, 2000);
    QVERIFY(!m_log.contains(kJoinLine));
    if (!droppedSeen)
        QSKIP("the system does not deliver datagrams from that address to the loopback address");
    QVERIFY(!m_log.contains("rn=444"));

    // Mixed with a loopback datagram: the loopback one is used even when it comes first.
    m_log.clear();
    QUdpSocket inside;
    QVERIFY(inside.bind(QHostAddress(QHostAddress::LocalHost), 0));
    QUdpSocket other;
    QVERIFY(other.bind(outside, 0));
    inside.writeDatagram(datagramOf("rilo://quickjoin?rn=333"), QHostAddress(QHostAddress::LocalHost), storedPort());
    other.writeDatagram(datagramOf("rilo://quickjoin?rn=444"), QHostAddress(QHostAddress::LocalHost), storedPort());
    QTRY_VERIFY(m_log.contains(kJoinLine));
    QCOMPARE(parser()->roomNumber(), QStringLiteral("333"));
}

void TestKivoLaunchHandover::datagramsWithoutTheSecretIgnored()
{
    // The secret sits in an owner-only file: another local user cannot read it.
    QCOMPARE(QFile::permissions(launchSettingsFile()) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    const QByteArray secret = QSettings(launchSettingsFile(), QSettings::IniFormat).value("url_protocol_secret").toByteArray();
    QCOMPARE(secret.size(), 64);

    const QString before = parser()->roomNumber();
    m_log.clear();
    QByteArray wrong = secret;
    wrong[0] = wrong.at(0) == 'a' ? 'b' : 'a';
    QUdpSocket socket;
    QVERIFY(socket.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const QList<QByteArray> datagrams = {QByteArray("rilo://quickjoin?rn=900000001"),
                                         KivoLaunchHandover::datagram(wrong, "rilo://quickjoin?rn=900000001"),
                                         QByteArray(secret + "rilo://quickjoin?rn=900000001")};
    for (const QByteArray &datagram : datagrams)
        socket.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost), storedPort());
    QTRY_COMPARE(m_log.matching("ignored: it lacks the launch secret").size(), 3);
    QVERIFY(!m_log.contains(kJoinLine));
    QVERIFY(!entry()->hasProtocolUrl());
    QCOMPARE(parser()->roomNumber(), before);

    // The same link with the secret is taken.
    sendDatagrams({QStringLiteral("rilo://quickjoin?rn=900000001")});
    QTRY_VERIFY(m_log.contains(kJoinLine));
    QCOMPARE(parser()->roomNumber(), QStringLiteral("900000001"));
}

void TestKivoLaunchHandover::answerProvesTheSecret()
{
    // The process beside the port and secret is this one, written with them.
    const QSettings stored(launchSettingsFile(), QSettings::IniFormat);
    QCOMPARE(stored.value("url_protocol_pid").toLongLong(), QCoreApplication::applicationPid());
    const QByteArray secret = stored.value("url_protocol_secret").toByteArray();

    QUdpSocket socket;
    QVERIFY(socket.bind(QHostAddress(QHostAddress::LocalHost), 0));
    // Without the secret: no answer at all.
    m_log.clear();
    socket.writeDatagram("0000\nrilo://quickjoin?rn=700", QHostAddress(QHostAddress::LocalHost), storedPort());
    QTRY_VERIFY(m_log.contains("ignored: it lacks the launch secret"));
    QCoreApplication::processEvents();
    QVERIFY(!socket.hasPendingDatagrams());

    // With it: the HMAC-SHA256 of the datagram keyed with the secret, to the sender.
    const QByteArray datagram = datagramOf(QStringLiteral("rilo://quickjoin?rn=700"));
    socket.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost), storedPort());
    QTRY_VERIFY(socket.hasPendingDatagrams());
    const QByteArray answer = socket.receiveDatagram().data();
    QCOMPARE(answer, QMessageAuthenticationCode::hash(datagram, secret, QCryptographicHash::Sha256));
    QVERIFY(KivoLaunchHandover::isAnswer(secret, datagram, answer));
    QByteArray other = secret;
    other[0] = other.at(0) == 'a' ? 'b' : 'a';
    QVERIFY(!KivoLaunchHandover::isAnswer(other, datagram, answer));
    QVERIFY(!KivoLaunchHandover::isAnswer(secret, datagram, QByteArrayLiteral("ack")));
    QVERIFY(!KivoLaunchHandover::isAnswer(QByteArray(), datagram, KivoLaunchHandover::answer(QByteArray(), datagram)));
    QTRY_VERIFY(m_log.contains(kJoinLine));
}

void TestKivoLaunchHandover::rejectedUrlIsDropped_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("code");
    QTest::newRow("other host") << "rilo://join?rn=1" << 1;
    QTest::newRow("login without token") << "rilo://login?lang=en" << 2;
    QTest::newRow("empty token") << "rilo://login?token=" << 3;
    QTest::newRow("no number") << "rilo://quickjoin" << 4;
    QTest::newRow("bad number") << "rilo://quickjoin?rn=12a" << 5;
}

void TestKivoLaunchHandover::rejectedUrlIsDropped()
{
    QFETCH(QString, url);
    QFETCH(int, code);
    const QString before = parser()->roomNumber();
    m_log.clear();
    sendDatagrams({url});
    QTRY_VERIFY(m_log.contains(QString("[KivoDovanEntry::flushPendingProtocol] launch url rejected, code:%1").arg(code)));
    QCoreApplication::processEvents();
    // The meeting of the previous link is not joined again.
    QVERIFY(!m_log.contains(kJoinLine));
    QVERIFY(!entry()->hasProtocolUrl());
    QCOMPARE(parser()->roomNumber(), before);
}

void TestKivoLaunchHandover::fileOpenEventDeliversUrl()
{
    m_log.clear();
    QFileOpenEvent open(QUrl("rilo://login?token=tk-555&sign=sg-1&attendType=2"));
    QCoreApplication::sendEvent(qApp, &open);
    QCOMPARE(m_log.matching(kJoinLine).size(), 1);
    QCOMPARE(parser()->type(), 0);
    QCOMPARE(parser()->token(), QStringLiteral("tk-555"));
    QCOMPARE(parser()->attendType(), 2);
    // Tokens and signs stay out of the log.
    QVERIFY(m_log.contains("[AppEntry][KivoDovanEntry::event] file :, url:rilo://login?token=***&sign=***&attendType=2"));
    QVERIFY(!m_log.contains("tk-555"));
    QVERIFY(!m_log.contains("sg-1"));
}

void TestKivoLaunchHandover::openMeetingComesToFront()
{
    KivoCoreService *core = KivoCoreService::instance();
    core->initRoomService();
    KivoRoomManager *manager = core->roomService()->roomEngine()->roomManager();
    QSignalSpy entered(manager, &KivoRoomManager::enterResult);
    QVERIFY(manager->enter("999", "Weekly", "me", "Me", 1));
    QVERIFY(entered.wait(30000));
    QCOMPARE(entered.at(0).at(0).toInt(), 0);
    emit entry()->currentHomeController()->roomLoginSucceed();
    QPointer<QWidget> room = appMisc()->primaryRoomWindow();
    QVERIFY(room);
    QVERIFY(room->isVisible());

    // Nobody is signed in: tips show on the sign-in screen of the home window.
    KivoUtilsTesting::clearNotices();

    // Another meeting: the open one stays, with a tip.
    m_log.clear();
    sendDatagrams({QStringLiteral("rilo://quickjoin?rn=123")});
    QTRY_VERIFY(m_log.contains("[KivoDovanEntry::flushPendingProtocol] is ready:true"));
    QCOMPARE(KivoUtilsTesting::noticeTexts("text_hud"), QStringList{kText_in_another_conference_already});
    QVERIFY(!kText_in_another_conference_already.isEmpty());
    QVERIFY(!m_log.contains(kJoinLine));
    QVERIFY(room->isVisible());

    // The same meeting: brought to the front, no tip.
    KivoUtilsTesting::clearNotices();
    m_log.clear();
    room->showMinimized();
    sendDatagrams({QStringLiteral("rilo://quickjoin?rn=999")});
    QTRY_VERIFY(m_log.contains("[KivoDovanEntry::flushPendingProtocol] is ready:true"));
    QVERIFY(KivoUtilsTesting::noticeTexts("text_hud").isEmpty());
    QVERIFY(!m_log.contains(kJoinLine));
    QVERIFY(!(room->windowState() & Qt::WindowMinimized));

    room->close();
    QTRY_VERIFY(!core->roomService());
}

void TestKivoLaunchHandover::instanceMessageActivatesWindow()
{
    // The home window is the activation window again once the meeting window is gone.
    QWidget *home = entry()->currentHomeController()->mainView();
    QVERIFY(home);
    QTRY_VERIFY(!appMisc()->primaryRoomWindow());
    home->showMinimized();
    QVERIFY(home->windowState() & Qt::WindowMinimized);
    QSignalSpy relayed(entry(), &KivoDovanEntry::messageReceived);
    // A second start's peer sends the instance message.
    QFuture<bool> sent = QtConcurrent::run([]() {
        KivoLocalPeer other(nullptr, QStringLiteral("{rilo-test-launch}"));
        return other.isClient() && other.sendMessage(QStringLiteral("message from other instance."), 5000);
    });
    QTRY_COMPARE(relayed.size(), 1);
    QTRY_VERIFY(sent.isFinished());
    QVERIFY(sent.result());
    QCOMPARE(relayed.at(0).at(0).toString(), QStringLiteral("message from other instance."));
    QVERIFY(!(home->windowState() & Qt::WindowMinimized));
    QVERIFY(home->isVisible());
}

void TestKivoLaunchHandover::forcedUpgradeJoinsWithoutAutoTrigger()
{
    // The update feed asks for a forced upgrade to a newer version.
    KivoUpgradeChecker *checker = appMisc()->upgradeChecker();
    QVERIFY(checker);
    const auto feed = [](bool force) {
        return QString(R"({"ret":{"code":0},"dl_file":"x","local_version":1,"target_version":2,)"
                       R"("remind_type":0,"force_update":%1})")
            .arg(force ? "true" : "false")
            .toUtf8();
    };
    KivoAppDCTesting::setUpdateFeedReply(feed(true));
    checker->checkUpgrade(false);
    QTRY_VERIFY(checker->isForceUpgradeRequired());

    // The home controller is asked to join, but not to start at once.
    m_log.clear();
    sendDatagrams({QStringLiteral("rilo://quickjoin?rn=555")});
    QTRY_VERIFY(m_log.contains(kJoinLine));
    QCOMPARE(m_log.matching(kJoinLine).size(), 1);
    QVERIFY(m_log.matching(kJoinLine).at(0).endsWith("auto trigger:false"));
    QCOMPARE(parser()->roomNumber(), QStringLiteral("555"));

    // An upgrade that is offered, not forced, leaves the join automatic.
    KivoAppDCTesting::setUpdateFeedReply(feed(false));
    checker->checkUpgrade(false);
    QTRY_VERIFY(!checker->isForceUpgradeRequired());
    m_log.clear();
    sendDatagrams({QStringLiteral("rilo://quickjoin?rn=556")});
    QTRY_VERIFY(m_log.contains(kJoinLine));
    QVERIFY(m_log.matching(kJoinLine).at(0).endsWith("auto trigger:true"));
    KivoAppDCTesting::setUpdateFeedReply(QByteArray());
}

int main(int argc, char *argv[])
{
    KivoDovanEntry::prepareEnvironment();
    KivoDovanEntry::connectPlatformLibraries();
    KivoAppDCTesting::reset();
    kivoSetTimeScale(0.01);
    char url[] = "rilo://quickjoin?rn=123";
    int appArgc = 2;
    char *appArgv[] = {argv[0], url, nullptr};
    KivoDovanEntry app(QStringLiteral("{rilo-test-launch}"), appArgc, appArgv);
    QCoreApplication::setApplicationName(QStringLiteral("RiloVideoConference"));
    if (app.isRunning())
        return 1;
    app.enableProtocolSocket(true, true);
    app.setQuitOnLastWindowClosed(false);
    TestKivoLaunchHandover test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_kivolaunchhandover.moc"
