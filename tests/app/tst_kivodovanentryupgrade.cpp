// The application object's side of the upgrade: the retry schedule of failed checks, the
// window owed until a meeting ends, the question in the settings window during a meeting,
// the installer started once the meeting windows are gone, and the program that keeps
// running when the installer cannot start.

#include "program/kivodovanentry.h"
#include "app/kivouitexts.h"
#include "services/upgrade/kivoupgradechecker.h"
#include "services/upgrade/kivoupgradeinfowindow.h"
#include "home/kivohomecontroller.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/oscompat/kivodeployment.h"
#include "platform/oscompat/kivotimescale.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "settings/kivosettingscontroller.h"
#include "tests/support/kivofakeprogramrecords.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoscopedtimescale.h"
#include "tests/support/kivoteststart.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
KivoDovanEntry *entry()
{
    return static_cast<KivoDovanEntry *>(QCoreApplication::instance());
}

KivoAppMiscService *appMisc()
{
    return KivoCoreService::instance()->appMiscService();
}

KivoUpgradeChecker *checker()
{
    return appMisc()->upgradeChecker();
}

QByteArray reply(int remindType, bool force = false)
{
    return QString(R"({"ret":{"code":0},"dl_file":"x","local_version":1,"target_version":2,"remind_type":%1,)"
                   R"("force_update":%2})")
        .arg(remindType)
        .arg(force ? "true" : "false")
        .toUtf8();
}

// Runs an event loop until the application is told to quit or the time is up; true on quit.
bool quitsWithin(int ms)
{
    QEventLoop loop;
    bool timedOut = false;
    QTimer::singleShot(ms, &loop, [&]() {
        timedOut = true;
        loop.quit();
    });
    loop.exec();
    if (timedOut)
        return false;
    // A quit stays in force for every later event loop until the application's own loop has
    // run once; let it run and end at once, as a restarted program would start afresh.
    QTimer::singleShot(0, qApp, []() { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    return true;
}
} // namespace

class TestKivoDovanEntryUpgrade : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void failedChecksRetryOnSchedule();
    void windowOwedUntilMeetingEnds();
    void installerFailsOutsideMeeting();
    void manualUpgradeDuringMeetingAsks();
    void declinedForcedUpgradeDuringMeetingQuits();
    void acceptedUpgradeDuringMeeting();

private:
    void openMeeting();
    // Connects the checker to the application object again after a quit removed the wiring.
    void rewire();
    void setInstaller(const QString &path);
    QStringList installerArguments() const;

    QTemporaryDir m_dir;
    QString m_argsFile;
    KivoLogCapture m_log;
};

void TestKivoDovanEntryUpgrade::initTestCase()
{
    QVERIFY(m_dir.isValid());
    kivoSetTimeScale(0.01);
    m_argsFile = m_dir.filePath("installer-args.txt");
    qputenv("RILO_FAKE_INSTALLER_OUT", m_argsFile.toLocal8Bit());
    setInstaller(RILO_FAKE_INSTALLER);

    // Seven automatic checks fail in a row: the first one and its six retries.
    for (int i = 0; i < 7; ++i)
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UpdateCheck, KivoAppDCScript::error(-7));
    entry()->initialize(true);
    QTRY_VERIFY(entry()->currentHomeController());
}

void TestKivoDovanEntryUpgrade::init()
{
    QFile::remove(m_argsFile);
}

void TestKivoDovanEntryUpgrade::setInstaller(const QString &path)
{
    // The program's deployment file with the installer named.
    QFile source(kivoDeploymentFile());
    QByteArray content;
    if (source.open(QIODevice::ReadOnly))
        content = source.readAll();
    content.replace("\nupgrade_installer_path=", "\nupgrade_installer_path_unused=");
    if (!content.contains("[deployment]"))
        content.prepend("[deployment]\n");
    content.append("\nupgrade_installer_path=" + path.toUtf8() + "\n");
    QVERIFY(KivoTestStart::useDeployment(m_dir.path(), content));
    QCOMPARE(kivoDeploymentText("upgrade_installer_path"), path);
}

QStringList TestKivoDovanEntryUpgrade::installerArguments() const
{
    return KivoFakeProgramRecords::installerArguments(m_argsFile);
}

void TestKivoDovanEntryUpgrade::openMeeting()
{
    KivoCoreService::instance()->initRoomService();
    emit entry()->currentHomeController()->roomLoginSucceed();
    QVERIFY(appMisc()->primaryRoomWindow());
}

void TestKivoDovanEntryUpgrade::rewire()
{
    QVERIFY(connect(checker(), SIGNAL(appQuitRequest()), entry(), SLOT(onUpgradeRequestAppQuit()), Qt::QueuedConnection));
    QVERIFY(connect(checker(), SIGNAL(finished(bool)), entry(), SLOT(onUpgradeTriggered(bool)), Qt::QueuedConnection));
    QVERIFY(connect(checker(), SIGNAL(checkFinished(bool,bool,int)), entry(),
                    SLOT(onCheckUpgradeFinished(bool,bool,int)), Qt::DirectConnection));
}

void TestKivoDovanEntryUpgrade::failedChecksRetryOnSchedule()
{
    QTRY_VERIFY_WITH_TIMEOUT(
        m_log.contains("[AppEntry][KivoDovanEntry::onCheckUpgradeFinished] upgrade check retry times is more than 5, will not retry again."),
        20000);
    const QStringList retries = m_log.matching("[AppEntry][KivoDovanEntry::onCheckUpgradeFinished] upgrade check failed");
    const int delays[] = {1, 2, 4, 8, 32, 64};
    QCOMPARE(retries.size(), 6);
    for (int i = 0; i < 6; ++i)
        QVERIFY2(retries.at(i).endsWith(QString("count:%1, will retry after %2 s").arg(i).arg(delays[i])),
                 qPrintable(retries.at(i)));
    QVERIFY(m_log.contains("[AppEntry][KivoDovanEntry::onCheckUpgradeFinished] need upgrade:false, is force:false, error code:-7"));
    // The last failure scheduled no further check (it logged "will not retry again").
    QCOMPARE(m_log.matching("[AppEntry][KivoDovanEntry::checkUpgrade] entry").size(), 7);
}

void TestKivoDovanEntryUpgrade::windowOwedUntilMeetingEnds()
{
    openMeeting();
    KivoAppDCTesting::setUpdateFeedReply(reply(2));
    QSignalSpy checked(checker(), &KivoUpgradeChecker::checkFinished);
    checker()->checkUpgrade(false);
    QTRY_COMPARE(checked.size(), 1);
    QCOMPARE(checked.at(0), QVariantList({true, false, 0}));
    QVERIFY(!checker()->mainView());
    QVERIFY(checker()->hasPendingMainView());

    QPointer<QWidget> room = appMisc()->primaryRoomWindow();
    room->close();
    QTRY_VERIFY(checker()->mainView());
    QVERIFY(!checker()->hasPendingMainView());
    QVERIFY(checker()->mainView()->isVisible());

    // Closed without upgrading: nothing more happens.
    m_log.clear();
    QPointer<KivoUpgradeInfoWindow> window = checker()->mainView();
    emit window->closeRequest();
    QTRY_VERIFY(m_log.contains("[AppEntry][KivoDovanEntry::onUpgradeTriggered] no need for upgrade"));
    QVERIFY(window.isNull());
}

void TestKivoDovanEntryUpgrade::installerFailsOutsideMeeting()
{
    setInstaller(m_dir.filePath("missing-installer"));
    // The tip stays for its full time while this test looks at it.
    const KivoScopedTimeScale fullTime(1.0);
    auto restore = qScopeGuard([this]() { setInstaller(RILO_FAKE_INSTALLER); });
    // The widget library's test face records notices from its first use on.
    KivoUtilsTesting::clearNotices();
    KivoAppDCTesting::setUpdateFeedReply(reply(0));
    checker()->checkUpgrade(true);
    QTRY_VERIFY(checker()->mainView());
    QPointer<KivoUpgradeInfoWindow> window = checker()->mainView();
    QTest::mouseClick(window->findChild<KivoToolButton *>("upgrade_now"), Qt::LeftButton);

    // The window goes, the tip shows on the home window, and the program keeps running (the
    // answer to the click comes through the event loop: a slow machine takes its time for it).
    QTRY_VERIFY(m_log.contains("[AppEntry][KivoDovanEntry::onUpgradeTriggered] need upgrade"));
    QTRY_VERIFY(window.isNull());
    QVERIFY(!quitsWithin(300));
    // Nobody is signed in: the sign-in screen of the home window shows the tip.
    const QStringList tips = KivoUtilsTesting::noticeTexts("text_hud");
    QVERIFY(!tips.isEmpty());
    QVERIFY(tips.last().startsWith(kText_upgrade_error_dettach_process_p.left(10)));
    QVERIFY(!QFile::exists(m_argsFile));
}

void TestKivoDovanEntryUpgrade::manualUpgradeDuringMeetingAsks()
{
    openMeeting();
    KivoSettingsController *settings = appMisc()->settingsController();
    settings->mainView()->show();
    KivoAppDCTesting::setUpdateFeedReply(reply(0));

    // Cancel: the new-version window closes.
    checker()->checkUpgrade(true);
    QTRY_VERIFY(checker()->mainView());
    QPointer<KivoUpgradeInfoWindow> window = checker()->mainView();
    QTest::mouseClick(window->findChild<KivoToolButton *>("upgrade_now"), Qt::LeftButton);
    QTRY_VERIFY(KivoUtilsTesting::findDialog("dialog_common", settings->mainView()));
    QVERIFY(window && !window->isVisible());
    QVERIFY(KivoUtilsTesting::clickDialogButton("dialog_common", kText_cancel, settings->mainView()));
    QTRY_VERIFY(window.isNull());
    QVERIFY(appMisc()->primaryRoomWindow());

    // Confirm: the meeting windows close, then the installer starts and the program quits.
    checker()->checkUpgrade(true);
    QTRY_VERIFY(checker()->mainView());
    window = checker()->mainView();
    QTest::mouseClick(window->findChild<KivoToolButton *>("upgrade_now"), Qt::LeftButton);
    QTRY_VERIFY(KivoUtilsTesting::findDialog("dialog_common", settings->mainView()));
    m_log.clear();
    QVERIFY(KivoUtilsTesting::clickDialogButton("dialog_common", kText_confirm, settings->mainView()));
    QVERIFY(quitsWithin(10000));
    QTRY_VERIFY(QFile::exists(m_argsFile));
    QCOMPARE(installerArguments().size(), 6);
    QVERIFY(!appMisc()->primaryRoomWindow());
    const QStringList lines = m_log.lines();
    const int closing = KivoLogCapture::indexOf(lines, "[AppEntry][KivoDovanEntry::onUpgradeTriggered] try force close all room window.");
    const int started = KivoLogCapture::indexOf(lines, "[Upgrade][KivoUpgradeChecker::runProcess] start detach: true");
    QVERIFY(closing >= 0);
    QVERIFY(started > closing);
    settings->closeMainView();
    rewire();
}

void TestKivoDovanEntryUpgrade::declinedForcedUpgradeDuringMeetingQuits()
{
    openMeeting();
    KivoAppDCTesting::setUpdateFeedReply(reply(0, true));
    checker()->checkUpgrade(true);
    QTRY_VERIFY(checker()->mainView());
    QVERIFY(checker()->isForceUpgradeRequired());
    QPointer<QWidget> room = appMisc()->primaryRoomWindow();
    m_log.clear();
    emit checker()->mainView()->closeRequest();
    QVERIFY(quitsWithin(10000));
    QVERIFY(room.isNull());
    QVERIFY(m_log.contains("[AppEntry][KivoDovanEntry::onUpgradeRequestAppQuit] try force close all room window."));
    // No installer was started.
    QVERIFY(!m_log.contains("ready detach process"));
    QVERIFY(!QFile::exists(m_argsFile));
    rewire();
}

void TestKivoDovanEntryUpgrade::acceptedUpgradeDuringMeeting()
{
    // An automatic prompt accepted during a meeting.
    openMeeting();
    KivoAppDCTesting::setUpdateFeedReply(reply(2));
    checker()->checkUpgrade(false);
    QTRY_VERIFY(checker()->hasPendingMainView());
    checker()->clearPendingMainView();
    checker()->showMainView();
    QPointer<QWidget> room = appMisc()->primaryRoomWindow();
    m_log.clear();
    QTest::mouseClick(checker()->mainView()->findChild<KivoToolButton *>("upgrade_now"), Qt::LeftButton);
    QVERIFY(quitsWithin(10000));
    QVERIFY(room.isNull());
    QVERIFY(!checker()->mainView());
    QTRY_VERIFY(QFile::exists(m_argsFile));
    const QStringList args = installerArguments();
    QCOMPARE(args.size(), 6);
    QCOMPARE(args.at(4), QString("--process_should_kill=KivoRecord%2CKivoErrorReport"));
    QVERIFY(args.at(5).startsWith("--response_json=%7B%22"));
}

int main(int argc, char *argv[])
{
    KivoDovanEntry::prepareEnvironment();
    KivoDovanEntry::connectPlatformLibraries();
    KivoAppDCTesting::reset();
    int appArgc = 1;
    char *appArgv[] = {argv[0], nullptr};
    KivoDovanEntry app(QStringLiteral("{rilo-test-entry-upgrade}"), appArgc, appArgv);
    app.setQuitOnLastWindowClosed(false);
    TestKivoDovanEntryUpgrade test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_kivodovanentryupgrade.moc"
