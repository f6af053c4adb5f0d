// The application object started as in the program, on the data-collection library's test
// face: start-up up to the home window, the meeting window coming and going, the end of the
// loop without a home window, and the shut-down order.

#include "program/kivodovanentry.h"
#include "home/kivohomecontroller.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "platform/kivomeetingroom/kivomeetingroom.h"
#include "platform/oscompat/kivopaths.h"
#include "platform/kivoutils/kivowindow.h"
#include "room/kivoroomwindowmanager.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoplatformseam.h"
#include "services/kivopreference.h"
#include "settings/kivosettingscontroller.h"
#include "services/kivoroomservice.h"
#include "signin/kivohomeentrywindow.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivomappedlibraries.h"
#include "tests/support/kivoteststart.h"

#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QTabBar>
#include <QWindow>
#include <QFontInfo>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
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

const char kKey[] = "0123456789abcdef";
const char kIv[] = "fedcba9876543210";

// Notes how many log lines there were when a top-level window was first exposed, and whether
// the store's open still waited then.
class FirstExposure : public QObject
{
public:
    explicit FirstExposure(const KivoLogCapture &log)
        : m_log(log)
    {
        qApp->installEventFilter(this);
    }
    int logLines() const { return m_logLines; }
    bool storeWaited() const { return m_storeWaited; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWindow *>(watched);
        if (m_logLines < 0 && event->type() == QEvent::Expose && window && !window->parent() && window->isExposed()) {
            m_logLines = m_log.lines().size();
            m_storeWaited = KivoLocalBackend::isPending() && KivoAppDCTesting::callsOf("kivo_appdc_open_store").isEmpty();
        }
        return false;
    }

private:
    const KivoLogCapture &m_log;
    int m_logLines = -1;
    bool m_storeWaited = false;
};
} // namespace

class TestKivoDovanEntry : public QObject
{
    Q_OBJECT
private slots:
    void startUpShowsHomeWindow();
    void noGlIntegrationUnlessAsked();
    void commonStyle();
    void automaticSignInAnswerSetsLaunchFlag();
    void preferenceUpdateStartsUpgradeCheckOnce();
    void meetingWindowComesAndGoes();
    void settingsWindowPlacement();
    void noHomeWindowEndsLoop();
    void shutDownOrder();

private:
    KivoLogCapture m_log;
};

void TestKivoDovanEntry::startUpShowsHomeWindow()
{
    KivoAppDCTesting::scriptNext(KivoAppDCReply::Init, KivoAppDCScript::error(5));
    const FirstExposure exposure(m_log);
    entry()->initialize(true);

    QTRY_VERIFY(m_log.contains("[AppEntry][KivoDovanEntry::onAppDCInitFinished] error code:5"));
    // Start-up goes on whatever the library's code: the home window is shown centred.
    KivoHomeController *home = entry()->currentHomeController();
    QVERIFY(home);
    QWidget *view = home->mainView();
    QVERIFY(view);
    QVERIFY(view->isVisible());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(qAbs(view->frameGeometry().center().x() - area.center().x()) <= 1);
    QVERIFY(view->findChild<KivoHomeEntryWindow *>());

    const QString root = kivoUserDataFolder();
    for (const char *name : {"logs", "cache", "misc", "dump"})
        QVERIFY2(QDir(root).exists(name), name);

    const QStringList lines = m_log.lines();
    const int logger = KivoLogCapture::indexOf(lines, "[AppEntry][KivoDovanEntry::initLogger] path: " + root + "/logs");
    QVERIFY(logger >= 0);
    const int ready = KivoLogCapture::indexOf(lines, "error code:5", logger);
    QVERIFY(ready > logger);
    // The start-up after the library's answer, in its order: the preferences, the settings
    // controller, the translators, analytics, the cache, the home window.
    int at = ready;
    for (const char *line : {"[AppEntry][KivoDovanEntry::processAfterAppDCFinished] processing item 1, is ready:true",
                             "[Settings][KivoSettingsController::initialize] entry",
                             "[Settings][KivoSettingsController::initialize] exit",
                             "[AppEntry][KivoDovanEntry::initTranslator] entry",
                             "[CoreService][KivoCoreService::initAnalytics] entry",
                             "[AppEntry][KivoDovanEntry::initCache] exit",
                             "[AppEntry][KivoDovanEntry::showEntryView] show schedule window",
                             "[AppEntry][KivoDovanEntry::showEntryView] exit"}) {
        const int next = KivoLogCapture::indexOf(lines, line, at);
        QVERIFY2(next > at, line);
        at = next;
    }

    // The settings' warm-up starts the media engine once the home window is on screen, and the
    // engine's completion stops it again with nothing shown.
    QTRY_VERIFY(exposure.logLines() >= 0);
    // What only later screens use is not loaded with the first window: the payment code's encoder.
    for (const char *later : {"libKivoQRMatrix", "libqrencode"})
        QVERIFY2(!KivoMappedLibraries::contains(QLatin1String(later)), later);
    KivoSettingsController *settings = appMisc()->settingsController();
    QTRY_VERIFY(!settings->isWarmingUp());
    const QStringList later = m_log.lines();
    const int engineStart = KivoLogCapture::indexOf(
        later, "[Settings][KivoSettingsController::virtualInitSDK] init by appid: 1234567, biz type: 2");
    QVERIFY(engineStart >= exposure.logLines());
    QVERIFY(engineStart > at);
    const int completion =
        KivoLogCapture::indexOf(later, "[Settings][KivoSettingsController::onRoomSDKInitFinished] error code: 0", engineStart);
    QVERIFY(completion > engineStart);
    QVERIFY(KivoLogCapture::indexOf(later, "[Settings][KivoSettingsController::virtualUnitSDK] sdk ready to virtual uninit",
                                    completion)
            > completion);
    QCOMPARE(kivo_base_get_appid(), 0u);
    QVERIFY(!settings->mainView()->isVisible());

    // The system's and the device's description waits for the window to be on screen.
    QTRY_VERIFY(m_log.contains("[AppEntry][KivoDovanEntry::describeDevice] device id:"));
    for (const char *line : {"[AppEntry][KivoDovanEntry::displaySystemInfo] [timezone] id:",
                             "[AppEntry][KivoDovanEntry::describeDevice] device id:"})
        QVERIFY2(KivoLogCapture::indexOf(m_log.lines(), line) >= exposure.logLines(), line);

    // The store (the SQL driver and SQLite with it) opens once the window is on screen. The
    // window's automatic sign-in, asked for before, waited for it: it is answered from the store
    // (no stored session), not refused as too early.
    QVERIFY(exposure.storeWaited());
    QTRY_COMPARE(KivoAppDCTesting::callsOf("kivo_appdc_open_store").size(), 1);
    QVERIFY(!KivoLocalBackend::isPending());
    const QString signInAnswer = QStringLiteral("[Entry][KivoAccountServicePrivate::Callbacks::login] seq: ");
    QTRY_VERIFY(m_log.contains(signInAnswer));
    QVERIFY2(m_log.matching(signInAnswer).first().contains(
                 QStringLiteral(", error: %1,").arg(KIVO_APPDC_ERR_NO_SESSION)),
             qPrintable(m_log.matching(signInAnswer).first()));

    // The meeting layer and with it the document service come once the window is on screen.
    QTRY_VERIFY(KivoCoreService::instance()->documentService());
    QVERIFY(KivoLogCapture::indexOf(m_log.lines(), "[MeetingLayer][KivoMeetingLayerLoader::loadFrom] meeting layer loaded")
            >= exposure.logLines());
}

void TestKivoDovanEntry::noGlIntegrationUnlessAsked()
{
    // The program's environment was prepared before the application object was made.
    const QByteArray before = qgetenv("QT_XCB_GL_INTEGRATION");
    QVERIFY(!before.isEmpty());
    qunsetenv("QT_XCB_GL_INTEGRATION");
    KivoDovanEntry::prepareGraphicsEnvironment();
    QCOMPARE(qgetenv("QT_XCB_GL_INTEGRATION"), QByteArray("none"));
    // A user who asks for a GL integration gets it.
    qputenv("QT_XCB_GL_INTEGRATION", "xcb_glx");
    KivoDovanEntry::prepareGraphicsEnvironment();
    QCOMPARE(qgetenv("QT_XCB_GL_INTEGRATION"), QByteArray("xcb_glx"));
    qputenv("QT_XCB_GL_INTEGRATION", before);
}

void TestKivoDovanEntry::commonStyle()
{
    const QFont font = QApplication::font();
    QCOMPARE(font.pixelSize(), 16);
    QVERIFY(font.families().size() >= 3);
    QCOMPARE(font.families().at(0), QString("Noto Sans CJK SC"));
    QCOMPARE(font.families().at(1), QString("WenQuanYi Micro Hei"));
    QVERIFY(qApp->styleSheet().startsWith("QScrollBar:vertical { width: 6px; background: transparent; border: none; padding-bottom: 6px; }"));
    QVERIFY(qApp->styleSheet().contains("QScrollBar::sub-page:horizontal { background: transparent; border: none; }"));
    // The skin's text roles follow the scroll bars: a rule per role, and the role fonts as the
    // default fonts of the widget classes that carry them; the application font stays.
    QVERIFY(qApp->styleSheet().contains("*[text_role=\"title\"] { font-size: 18px; font-weight: 500; }"));
    QLabel label;
    QTabBar tabs;
    QWidget plain;
    for (QWidget *w : {static_cast<QWidget *>(&label), static_cast<QWidget *>(&tabs), &plain})
        w->ensurePolished();
    QCOMPARE(label.font().pixelSize(), 14);
    QCOMPARE(label.font().families(), font.families());
    QCOMPARE(tabs.font().weight(), int(QFont::Medium));
    QCOMPARE(plain.font().pixelSize(), 16);

    // The CJK font of the install script is the one that renders.
    if (!QFontDatabase().families().contains("WenQuanYi Micro Hei"))
        QSKIP("fonts-wqy-microhei is not installed");
    if (QFontDatabase().families().contains("Noto Sans CJK SC"))
        QCOMPARE(QFontInfo(font).family(), QString("Noto Sans CJK SC"));
    else
        QCOMPARE(QFontInfo(font).family(), QString("WenQuanYi Micro Hei"));
}

void TestKivoDovanEntry::automaticSignInAnswerSetsLaunchFlag()
{
    // The launch URL of the command line is kept percent-decoded and logged without its token.
    QVERIFY(m_log.contains("[AppEntry][KivoDovanEntry::showEntryView] protocal url:rilo://login?token=***"));
    QVERIFY(!m_log.contains("secret-token"));

    // The home controller answers its automatic sign-in once its window exists; then the URL
    // waits for nothing more and goes to the home controller.
    QTRY_VERIFY(m_log.contains("[AppEntry][KivoDovanEntry::updateProtocalFlagValue] flag:1, value:true"));
    QVERIFY(entry()->checkIfProtocolReady());
    QVERIFY(m_log.contains("[HOME][KivoHomeController::tryProtocolQuickJoin] auto trigger:true"));
    QVERIFY(!entry()->hasProtocolUrl());
}

void TestKivoDovanEntry::preferenceUpdateStartsUpgradeCheckOnce()
{
    // The first update is asked for 20 ms after the library is ready.
    QTRY_COMPARE(m_log.matching("[AppEntry][KivoDovanEntry::onPreferenceUpdated] entry").size(), 1);
    KivoPreference *preference = appMisc()->preference();
    QVERIFY(preference);
    emit preference->updated(true);
    emit preference->updated(false);
    QCoreApplication::processEvents();
    QCOMPARE(m_log.matching("[AppEntry][KivoDovanEntry::onPreferenceUpdated] entry").size(), 1);
    QCOMPARE(m_log.matching("[AppEntry][KivoDovanEntry::checkUpgrade] entry").size(), 1);
}

void TestKivoDovanEntry::meetingWindowComesAndGoes()
{
    KivoCoreService *core = KivoCoreService::instance();
    core->initRoomService();
    QVERIFY(core->roomService());

    m_log.clear();
    emit entry()->currentHomeController()->roomLoginSucceed();
    QVERIFY(m_log.contains("[AppEntry][KivoDovanEntry::showRoomWindow] room service available:true"));
    QPointer<QWidget> room = appMisc()->primaryRoomWindow();
    QVERIFY(room);
    QVERIFY(room->isVisible());

    room->close();
    QTRY_VERIFY(room.isNull());
    QTRY_VERIFY(m_log.contains("[AppEntry][KivoDovanEntry::onPrimaryRoomWindowDestroyedByQueue] exit"));
    QVERIFY(!core->roomService());
    QVERIFY(!appMisc()->primaryRoomWindow());
    const QStringList lines = m_log.lines();
    const int direct = KivoLogCapture::indexOf(lines, "[AppEntry][KivoDovanEntry::onPrimaryRoomWindowDestroyed] exit");
    const int queued = KivoLogCapture::indexOf(lines, "[KivoDovanEntry::onPrimaryRoomWindowDestroyedByQueue] handle room destroy for schedule");
    QVERIFY(direct >= 0);
    QVERIFY(queued > direct);
    // The watchdog reports the end of the meeting window once: its timer ended with the report.
    QVERIFY(m_log.contains("[AppService][KivoAppMiscService::setRoomWindowDestroyedFlag] destroyed flag == false, "
                           "so kill check timer:"));
    QCOMPARE(m_log.matching("[AppEntry][KivoDovanEntry::onPrimaryRoomWindowDestroyed] entry").size(), 1);
    QCOMPARE(m_log.matching("[AppEntry][KivoDovanEntry::onPrimaryRoomWindowDestroyedByQueue] entry").size(), 1);
    QVERIFY(!m_log.contains("home main view is nullptr"));
    QVERIFY(entry()->currentHomeController()->mainView()->isVisible());
}

void TestKivoDovanEntry::settingsWindowPlacement()
{
    KivoSettingsController *settings = appMisc()->settingsController();
    QVERIFY(settings);
    // The settings window was built and kept hidden.
    QVERIFY(settings->mainView());
    QVERIFY(!settings->mainView()->isVisible());

    // No meeting window: centred on the home window, halves rounded half up.
    QWidget *home = entry()->currentHomeController()->mainView();
    const QPoint centre = QRect(QPoint(0, 0), home->size()).center();
    QCOMPARE(settings->mainViewPosition(QSize(201, 101)), home->mapToGlobal(centre - QPoint(101, 51)));

    // A visible meeting window: horizontally centred on it, halves truncated.
    KivoCoreService::instance()->initRoomService();
    emit entry()->currentHomeController()->roomLoginSucceed();
    QPointer<QWidget> room = appMisc()->primaryRoomWindow();
    QVERIFY(room);
    room->move(100, 50);
    const QPoint p = room->pos();
    QCOMPARE(settings->mainViewPosition(QSize(201, 101)),
             QPoint(p.x() + room->width() / 2 - 100, p.y() + 50));
    m_log.clear();
    room->close();
    QTRY_VERIFY(m_log.contains("[AppEntry][KivoDovanEntry::onPrimaryRoomWindowDestroyedByQueue] exit"));
    QVERIFY(!KivoCoreService::instance()->roomService());
}

void TestKivoDovanEntry::noHomeWindowEndsLoop()
{
    KivoCoreService *core = KivoCoreService::instance();
    core->initRoomService();
    emit entry()->currentHomeController()->roomLoginSucceed();
    QPointer<QWidget> room = appMisc()->primaryRoomWindow();
    QVERIFY(room);

    // The user closed the home window while the meeting was open.
    entry()->currentHomeController()->closeMainView();
    QVERIFY(!entry()->currentHomeController()->mainView());

    m_log.clear();
    QEventLoop loop;
    bool timedOut = false;
    QTimer::singleShot(0, room, &QWidget::close);
    QTimer::singleShot(10000, &loop, [&]() {
        timedOut = true;
        loop.quit();
    });
    loop.exec();
    QVERIFY(!timedOut);
    QVERIFY(m_log.contains("[AppEntry][KivoDovanEntry::onPrimaryRoomWindowDestroyedByQueue] home main view is nullptr, quit application..."));
}

void TestKivoDovanEntry::shutDownOrder()
{
    KivoCoreService *core = KivoCoreService::instance();
    core->initRoomService();
    m_log.clear();

    // As at the end of the program: aboutToQuit runs the shut-down.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    qApp->exec();

    const QStringList lines = m_log.lines();
    QVERIFY(KivoLogCapture::indexOf(lines, "[AppEntry][KivoDovanEntry::uninitialize] entry") >= 0);
    int at = KivoLogCapture::indexOf(lines, "[AppEntry][KivoDovanEntry::uninitialize] entry");
    for (const char *name : {"uninitRoomService", "uninitAnalytics", "uninitDocumentService",
                             "uninitConferenceService", "uninitAccountService", "uninitClientReport",
                             "uninitAppMiscService"}) {
        const int next = KivoLogCapture::indexOf(lines, QString("[CoreService][KivoCoreService::%1] entry").arg(name), at);
        QVERIFY2(next > at, name);
        at = next;
    }
    QVERIFY(!core->appMiscService());
    QVERIFY(!core->roomService());
    QVERIFY(!entry()->currentHomeController());
    QVERIFY(!entry()->isRestartRequested());
    // Start-up connected every platform entry the services called.
    QCOMPARE(KivoPlatformSeam::unconnectedCalls(), QStringList());
}

int main(int argc, char *argv[])
{
    KivoDovanEntry::prepareEnvironment();
    KivoDovanEntry::connectPlatformLibraries();
    KivoAppDCTesting::reset();
    // A deployment of its own with an application id and sign, so that the settings start the
    // media engine.
    const QString folder = qEnvironmentVariable("RILO_TEST_TMP");
    if (folder.isEmpty()
        || !KivoTestStart::useDeployment(folder, "[deployment]\naes_key=" + QByteArray(kKey) + "\naes_iv=" + kIv
                                                     + "\napp_id_cipher="
                                                     + KivoTestStart::deploymentCipher("1234567", kKey, kIv)
                                                     + "\napp_sign_cipher="
                                                     + KivoTestStart::deploymentCipher("s1gn", kKey, kIv) + "\n"))
        return 1;
    // A launch URL on the command line, percent-encoded as a browser hands it over.
    char url[] = "rilo%3A%2F%2Flogin%3Ftoken%3Dsecret-token";
    int appArgc = 2;
    char *appArgv[] = {argv[0], url, nullptr};
    KivoDovanEntry app(QStringLiteral("{rilo-test-entry}"), appArgc, appArgv);
    if (app.protocolUrl() != QLatin1String("rilo://login?token=secret-token"))
        return 1;
    app.setQuitOnLastWindowClosed(false);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, &KivoDovanEntry::uninitialize, Qt::DirectConnection);
    TestKivoDovanEntry test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_kivodovanentry.moc"
