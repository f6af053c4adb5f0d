/*
 * Application object that brings the client up in two stages and takes it down again. initialize()
 * creates the first services, then start-up pauses until the data-collection library reports in;
 * processAfterAppDCFinished() does the rest and opens the home window. A launch URL can arrive at
 * any time, so it waits in launchUrl until the library is ready and the automatic sign-in has been
 * answered. Opening or destroying the room window moves the activation target and refreshes the
 * crash reporter's arguments, and uninitialize() ends the services, the app-misc service last.
 */
#include "app/kivodovanentry.h"

#include "app/kivoerrorreportcommand.h"
#include "app/kivouitexts.h"
#include "courseware/kivodocumentservice.h"
#include "home/kivohomecontroller.h"
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivomeetingroom/kivomeetingroom.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoutils/kivoresource.h"
#include "platform/kivoutils/kivosecurity.h"
#include "platform/kivoutils/kivoswipegesturerecognizer.h"
#include "platform/oscompat/kivocrashhandler.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomask.h"
#include "platform/oscompat/kivopaths.h"
#include "room/kivoroomwindowmanager.h"
#include "services/kivoaccountservice.h"
#include "services/kivoanalytics.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoplatformseam.h"
#include "services/kivopreference.h"
#include "services/kivoroomservice.h"
#include "settings/kivosettingscontroller.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QFont>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>

#include <cmath>

namespace {
const char *const kModule = "AppEntry";
const char *const kBoolText[] = {"false", "true"};

// Launch-URL flag set once the automatic sign-in has been answered.
constexpr int kLaunchFlagAutoLogin = 1;
// Keys of the work that waits for the data-collection library.
constexpr int kPendingLaunchUrl = 0;
constexpr int kPendingPreference = 1;

constexpr int kPreferenceUpdateDelayMs = 20;
constexpr int kAnalyticsFlushCount = 100;

const char *const kAppStyleSheet =
    "QScrollBar:vertical { width: 6px; background: transparent; border: none; padding-bottom: 6px; }"
    "QScrollBar:horizontal{ height: 6px; background: transparent; border: none; }"
    "QScrollBar::handle:vertical { min-height:20; }"
    "QScrollBar::handle:horizontal { min-width:20; }"
    "QScrollBar::handle:vertical, QScrollBar::handle:horizontal { background: rgba(120,120,120,40%); border-radius: 2px; }"
    "QScrollBar::handle:vertical:hover, QScrollBar::handle:horizontal:hover { background: rgba(120,120,120,80%); }"
    "QScrollBar::sub-line:vertical, QScrollBar::add-line:vertical, QScrollBar::sub-line:horizontal, "
    "QScrollBar::add-line:horizontal { background: transparent; border: none; width: 0; height: 0;}"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical, QScrollBar::add-page:horizontal, "
    "QScrollBar::sub-page:horizontal { background: transparent; border: none; }";

// CJK-capable families first; the platform default family closes the list.
const char *const kAppFontFamilies[] = {"Noto Sans CJK SC", "WenQuanYi Micro Hei"};
constexpr int kAppFontPixelSize = 16;

KivoAppMiscService *appMisc()
{
    return KivoCoreService::instance()->appMiscService();
}

KivoSettingsController *settingsController()
{
    KivoAppMiscService *misc = appMisc();
    return misc ? misc->settingsController() : nullptr;
}

// The per-user data folder; the app-misc service's answer once it exists.
QString dataFolder()
{
    KivoAppMiscService *misc = appMisc();
    return misc ? misc->appDataFolder() : kivoUserDataFolder();
}

QString dataSubFolder(const QString &name)
{
    return dataFolder() + QDir::separator() + name;
}
} // namespace

// QApplication takes its own options out of argc and argv first, so argv[1] is then the first
// argument that Qt did not use. The percent codes are turned into bytes before the UTF-8 decoding,
// because one character can span several codes: "%C3%A9" becomes two bytes and then a single
// letter.
KivoDovanEntry::KivoDovanEntry(const QString &appId, int &argc, char **argv)
    : QApplication(argc, argv)
{
    sysInit(appId);
    if (argc > 1 && argv[1])
        launchUrl = QString::fromUtf8(QByteArray::fromPercentEncoding(QByteArray(argv[1])));
}

KivoDovanEntry::~KivoDovanEntry()
{
    KIVO_LOG(kModule, "[%s][%s] app destruct");
    // initBreakpad() gave the crash handler the address of this member, which is about to end with
    // the object, so the address is taken back.
    KivoCrashHandler::releaseReportedFlag(&crashReported);
}

// Has to be called before the application object is constructed, because Qt reads the high-DPI
// attributes and the rounding policy at that point.
void KivoDovanEntry::prepareEnvironment()
{
    // A timeout of -1 turns off the periodic interface polling of Qt's bearer plugins.
    qputenv("QT_BEARER_POLL_TIMEOUT", "-1");
    // PassThrough keeps fractional factors, so a screen at 150% is drawn at 1.5 and not rounded to
    // a whole factor.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
}

// Turns the pixel ratio into a percentage and picks the first step that is not below it: 1.3 gives
// 130, which is over 125 and within 150, so "15". Anything above 175 gives "20", also a ratio of
// 3.
QString KivoDovanEntry::scaleFactorText(qreal devicePixelRatio)
{
    // The detour through text with six digits drops rounding noise, so 125.00001 becomes 125 and
    // stays in the "12" step.
    const double v = QString::number(devicePixelRatio * 100, 'g', 6).toDouble();
    if (v <= 100)
        return "10";
    if (v <= 125)
        return "12";
    if (v <= 150)
        return "15";
    if (v <= 175)
        return "17";
    return "20";
}

void KivoDovanEntry::recordScaleFactor()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    setProperty("scale_factor", scaleFactorText(ratio));
}

void KivoDovanEntry::initialize(bool firstInstance)
{
    // Set before the services start, because a new path does not affect QSettings objects that
    // already exist.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       kivoUserDataFolder() + QDir::separator() + ".settings");

    KivoRoomEngine::registerMetaType();
    // "CoursewareModel" (QSharedPointer<KivoCoursewareModel>) joins here with the courseware model.
    kivo_appdc_set_first_app_instance(firstInstance);

    KivoCoreService *core = KivoCoreService::instance();
    // Comes first because dataFolder(), which initLogger() and later initBreakpad() rely on, asks
    // this service for the folder.
    core->initAppMiscService();
    KivoAppMiscService *misc = core->appMiscService();

    initLogger();
    displaySystemInfo();
    displayAppInfo();

    misc->initialize();

    hookUpgradeChecker();

    // Entered here so that processAfterAppDCFinished() finds the preference work when the library
    // reports.
    appDcPendingWork[kPendingPreference] = true;

    connect(misc, &KivoAppMiscService::appdcInitFinished, this, &KivoDovanEntry::onAppDCInitFinished,
            Qt::DirectConnection);
    // One signal drives two handlers: the direct one runs while the signal is being emitted and
    // ends the room service, the queued one runs from the event loop afterwards, when that is
    // done.
    connect(misc, &KivoAppMiscService::primaryRoomWindowDestroyed, this,
            &KivoDovanEntry::onPrimaryRoomWindowDestroyed, Qt::DirectConnection);
    connect(misc, &KivoAppMiscService::primaryRoomWindowDestroyed, this,
            &KivoDovanEntry::onPrimaryRoomWindowDestroyedByQueue, Qt::QueuedConnection);

    core->initAccountService();
    core->initConferenceService();
    if (KivoDocumentService *documents = core->documentService())
        documents->initialize();

    core->initClientReport();

    initAppCommonStyle();
    // Needs the account service created above, because it connects to that service's signals and
    // skips them when there is none.
    initBreakpad();
    initResources();
}

// An error code is logged but does not stop start-up: the home window opens even when the library
// failed.
void KivoDovanEntry::onAppDCInitFinished(int errorCode)
{
    KIVO_LOG(kModule, "[%s][%s] error code:%d", errorCode);
    appDcReady = true;
    if (KivoAppMiscService *misc = appMisc()) {
        kivo_appdc_set_distribution_number(static_cast<int>(misc->distributionNumber()));
        misc->getAppSign();
    }
    processAfterAppDCFinished();
}

// Second stage of start-up. The order matters: the texts are filled before the home window is
// built, the cache folder is set before the document service starts, and a waiting URL comes last
// because it needs the home controller.
void KivoDovanEntry::processAfterAppDCFinished()
{
    KIVO_LOG(kModule, "[%s][%s] size:%d", static_cast<int>(appDcPendingWork.size()));

    bool flushLaunchUrl = false;
    const QMap<int, bool> work = appDcPendingWork;
    for (auto it = work.constBegin(); it != work.constEnd(); ++it) {
        KIVO_LOG(kModule, "[%s][%s] processing item %d, is ready:%s", it.key(), kBoolText[it.value()]);
        // The key alone counts, its bool is only logged. Handling is put off to the end, as the
        // home controller does not exist yet.
        if (it.key() == kPendingLaunchUrl) {
            flushLaunchUrl = true;
        } else if (it.key() == kPendingPreference) {
            KivoAppMiscService *misc = appMisc();
            KivoPreference *preference = misc ? misc->preference() : nullptr;
            if (preference) {
                preference->initialize();
                connect(preference, &KivoPreference::updated, this, &KivoDovanEntry::onPreferenceUpdated,
                        Qt::QueuedConnection);
                QPointer<KivoPreference> guard(preference);
                // Cancelled by Qt if this object goes first; the guard covers a preference object
                // that is destroyed within the 20 ms.
                QTimer::singleShot(kPreferenceUpdateDelayMs, this, [guard]() {
                    if (guard)
                        guard->update();
                });
            }
        }
    }

    if (KivoSettingsController *settings = settingsController())
        settings->initialize();

    initTranslator();
    initCountryCodes();

    initAnalytics();

    initDeviceInfo();
    crashCallback();

    initCache();

    showEntryView();

    KivoCoreService *core = KivoCoreService::instance();
    core->initDocumentService();
    if (KivoDocumentService *documents = core->documentService())
        documents->initialize();

    if (flushLaunchUrl)
        flushPendingProtocol();
}

void KivoDovanEntry::showEntryView()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    KIVO_LOG(kModule, "[%s][%s] protocal url:%s", kivoMaskUrl(launchUrl).toUtf8().constData());
    KIVO_LOG(kModule, "[%s][%s] show schedule window");

    requiredLaunchFlags.append(kLaunchFlagAutoLogin);

    homeController = new KivoHomeController(nullptr);
    connect(homeController, &KivoHomeController::loginResponse, this,
            [this](bool success) { onLoginResponse(success); }, Qt::QueuedConnection);
    connect(homeController, &KivoHomeController::logoutResponse, this,
            []() { KIVO_LOG(kModule, "[%s][%s] entry"); }, Qt::QueuedConnection);
    connect(homeController, &KivoHomeController::autoLoginResponse, this,
            [this](bool) {
                KIVO_LOG(kModule, "[%s][%s] entry");
                // Set to true whatever the result was, so a failed automatic sign-in does not hold
                // a launch URL for ever.
                updateProtocalFlagValue(kLaunchFlagAutoLogin, true);
            },
            Qt::QueuedConnection);
    connect(homeController, &KivoHomeController::roomLoginSucceed, this, &KivoDovanEntry::showRoomWindow,
            Qt::DirectConnection);

    homeController->showMainView(true, true);
    setActivationWindow(homeController->mainView(), true);

    if (KivoSettingsController *settings = settingsController()) {
        settings->setMainViewPositionFunc([this](const QSize &size) { return settingsWindowPosition(size); });
        if (QWidget *view = settings->mainView())
            view->hide();
    }

    KIVO_LOG(kModule, "[%s][%s] exit");
}

// A failed sign-in leaves the launch URL where it is, and a later successful one tries it again.
void KivoDovanEntry::onLoginResponse(bool success)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!success)
        return;
    flushPendingProtocol();
    setAnalyticsIdentity();
}

// Looks for a window to place the settings view against: a visible room window first, then the
// home view, otherwise the point (0, 0). With the room at x 100 and 1000 wide, a 400 wide view
// starts at 100 + 500 - 200 = 400.
QPoint KivoDovanEntry::settingsWindowPosition(const QSize &size) const
{
    KivoAppMiscService *misc = appMisc();
    QWidget *room = misc ? misc->primaryRoomWindow() : nullptr;
    if (room && room->isVisible()) {
        const QPoint p = room->pos();
        return QPoint(p.x() + room->width() / 2 - size.width() / 2, p.y() + size.height() / 2);
    }
    if (homeController) {
        QWidget *home = homeController->mainView();
        if (home) {
            const int halfWidth = static_cast<int>(std::floor(size.width() * 0.5 + 0.5));
            const int halfHeight = static_cast<int>(std::floor(size.height() * 0.5 + 0.5));
            // QRect::center() of a 1000 by 700 view is (499, 349); a 400 by 300 settings view then
            // starts at (299, 199) inside the home view, which mapToGlobal() turns into screen
            // coordinates.
            const QPoint c = QRect(QPoint(0, 0), home->size()).center();
            return home->mapToGlobal(QPoint(c.x() - halfWidth, c.y() - halfHeight));
        }
    }
    return QPoint(0, 0);
}

void KivoDovanEntry::showRoomWindow()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    KIVO_LOG(kModule, "[%s][%s] room service available:%s", kBoolText[room != nullptr]);
    if (room) {
        if (KivoRoomWindowManager *windows = room->roomWindowManager())
            windows->showRoomWindow();
    }
    if (KivoSettingsController *settings = settingsController())
        settings->onRoomWindowChanging(false);
    flushAnalytics(kAnalyticsFlushCount);
    KivoAppMiscService *misc = appMisc();
    // Read only after showRoomWindow() above has run, so that a window made by it is found; with
    // no room window the target becomes null and activateWindow() does nothing.
    setActivationWindow(misc ? misc->primaryRoomWindow() : nullptr, true);
    crashCallback();
    KIVO_LOG(kModule, "[%s][%s] exit");
}

// Runs inside the signal's emission. The activation target moves to the home view first, so a
// message that arrives later does not go to the room window that is ending.
void KivoDovanEntry::onPrimaryRoomWindowDestroyed()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    setActivationWindow(homeController ? homeController->mainView() : nullptr, true);
    flushAnalytics(kAnalyticsFlushCount);
    KivoCoreService::instance()->uninitRoomService();
    crashCallback();
    KIVO_LOG(kModule, "[%s][%s] exit");
}

void KivoDovanEntry::onPrimaryRoomWindowDestroyedByQueue()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (homeController) {
        KIVO_LOG(kModule, "[%s][%s] handle room destroy for schedule");
        homeController->handleNativeRoomDestroyed();
    }
    runDeferredUpgradeSteps();
    if (KivoSettingsController *settings = settingsController())
        settings->onRoomWindowChanging(false);
    // With no home view left there is no window to return to, so the program ends with the room.
    if (!homeController || !homeController->mainView()) {
        KIVO_LOG(kModule, "[%s][%s] home main view is nullptr, quit application...");
        QCoreApplication::quit();
    }
    KIVO_LOG(kModule, "[%s][%s] exit");
}

// Works once: it disconnects itself, so later updates of the preference do not call checkUpgrade()
// again. The result is ignored, and a failed update leads there as well.
void KivoDovanEntry::onPreferenceUpdated(bool success)
{
    Q_UNUSED(success);
    KIVO_LOG(kModule, "[%s][%s] entry");
    KivoAppMiscService *misc = appMisc();
    if (KivoPreference *preference = misc ? misc->preference() : nullptr)
        disconnect(preference, &KivoPreference::updated, this, &KivoDovanEntry::onPreferenceUpdated);
    checkUpgrade();
}

void KivoDovanEntry::uninitialize()
{
    KIVO_LOG(kModule, "[%s][%s] entry");

    KivoSettingsController *settings = settingsController();
    if (languageSwitched())
        restartRequested = true;

    enableProtocolSocket(false, true);

    if (settings)
        settings->uninitialize();

    KivoCoreService *core = KivoCoreService::instance();
    core->uninitRoomService();

    if (KivoAppMiscService *misc = core->appMiscService()) {
        // Cut while the app-misc service still exists, so that a room window destroyed from here
        // on no longer runs the room clean-up.
        disconnect(misc, &KivoAppMiscService::primaryRoomWindowDestroyed, this,
                   &KivoDovanEntry::onPrimaryRoomWindowDestroyedByQueue);
        disconnect(misc, &KivoAppMiscService::primaryRoomWindowDestroyed, this,
                   &KivoDovanEntry::onPrimaryRoomWindowDestroyed);
    }

    // Has to precede uninitAnalytics(), because flushAnalytics() does nothing once the analytics
    // object is gone.
    sendAnalyticsEndEvent();

    core->uninitAnalytics();
    core->uninitDocumentService();
    core->uninitConferenceService();
    core->uninitAccountService();
    core->uninitClientReport();
    // Last, as it was the first to be created and the settings and data-folder helpers go through
    // it.
    core->uninitAppMiscService();

    if (homeController) {
        homeController->closeMainView();
        // Deletion is left to the event loop; clearing the pointer at once makes the null tests
        // elsewhere treat the controller as gone.
        homeController->deleteLater();
        homeController = nullptr;
    }
}

bool KivoDovanEntry::isRestartRequested() const
{
    return restartRequested;
}

KivoHomeController *KivoDovanEntry::currentHomeController() const
{
    return homeController;
}

// ---------------------------------------------------------------------------------------------
// Working folders, logger, style and resources

void KivoDovanEntry::initLogger()
{
    const QString folder = dataSubFolder("logs");
    // The libraries create the folder when they first write; make sure it is there from the start.
    QDir().mkpath(folder);
    KivoRoomEngine::setLogFolder(folder);
    kivo_appdc_logger_set_folder(folder.toUtf8().constData(), 0);
    KivoDocumentService::setLogFolder(folder);
    KIVO_LOG(kModule, "[%s][%s] path: %s", folder.toUtf8().constData());
}

void KivoDovanEntry::initCache()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    const QString folder = dataSubFolder("cache");
    QDir().mkpath(folder);
    initCacheManager(folder);
    KivoDocumentService::setCacheFolder(folder);
    KIVO_LOG(kModule, "[%s][%s] exit");
}

void KivoDovanEntry::initAppCommonStyle()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    QFont font = QApplication::font();
    QStringList families;
    for (const char *family : kAppFontFamilies)
        families << QString::fromLatin1(family);
    // The system family is read before setFamily() replaces it, so it stays as the last choice for
    // a machine with neither listed font.
    families << font.family();
    font.setFamily(families.first());
    font.setFamilies(families);
    font.setPixelSize(kAppFontPixelSize);
    QApplication::setFont(font);
    setStyleSheet(QString::fromLatin1(kAppStyleSheet));
}

bool KivoDovanEntry::initResources()
{
    KivoResource resource;
    const bool ok = resource.init();
    if (!ok)
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] failed to init default resource");
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Calls into libraries that are wired in step by step. Each keeps the start-up order intact.

void KivoDovanEntry::initCacheManager(const QString &folder)
{
    // The key-value cache takes the folder as its base path and loads its keys here.
    Q_UNUSED(folder);
}

bool KivoDovanEntry::languageSwitched() const
{
    // The settings model tells whether another interface language was stored during this run;
    // until it exists the language cannot change, so no restart is owed.
    return false;
}

// Points the shared hooks at the platform libraries. Code that reads a hook before this call does
// not get these functions, so the call belongs ahead of the services that use them.
void KivoDovanEntry::connectPlatformLibraries()
{
    KivoPlatformSeam::Hooks &hooks = KivoPlatformSeam::hooks();
    hooks.registerRoomInitCallback = &kivo_base_reg_init_callback;
    hooks.sdkVersion = &kivo_base_get_sdk_version;
    hooks.engineVersion = &kivo_base_get_engine_version;
    // Each call makes a new recognizer and nothing here keeps a pointer to it, so the receiver
    // owns it.
    hooks.createSwipeGestureRecognizer = []() { return new KivoSwipeGestureRecognizer(); };
    hooks.aesDecrypt = &KIVO::Security::AES_Decrypt;
}


// ---------------------------------------------------------------------------------------------
// Single instance and launch-URL hand-over (least form: one instance, no hand-over socket yet)

void KivoDovanEntry::sysInit(const QString &appId)
{
    Q_UNUSED(appId);
    activationWindow.clear();
}

bool KivoDovanEntry::isRunning()
{
    return false;
}

bool KivoDovanEntry::sendMessage(const QString &message, int timeout)
{
    Q_UNUSED(message);
    Q_UNUSED(timeout);
    return false;
}

bool KivoDovanEntry::sendMessage(const QString &message)
{
    return sendMessage(message, 5000);
}

// Disconnects before connecting, because a second connection would run activateWindow() twice for
// one message; with activateOnMessage false the link stays cut.
void KivoDovanEntry::setActivationWindow(QWidget *window, bool activateOnMessage)
{
    activationWindow = window;
    disconnect(this, &KivoDovanEntry::messageReceived, this, &KivoDovanEntry::activateWindow);
    if (activateOnMessage)
        connect(this, &KivoDovanEntry::messageReceived, this, &KivoDovanEntry::activateWindow);
}

void KivoDovanEntry::activateWindow()
{
    if (!activationWindow)
        return;
    // Clears only the minimized bit, so a window that was maximized before comes back maximized.
    activationWindow->setWindowState(activationWindow->windowState() & ~Qt::WindowMinimized);
    activationWindow->show();
    activationWindow->raise();
    activationWindow->activateWindow();
    if (QWindow *handle = activationWindow->windowHandle())
        handle->requestActivate();
}

bool KivoDovanEntry::hasProtocolUrl() const
{
    return !launchUrl.isEmpty();
}

QString KivoDovanEntry::protocolUrl() const
{
    return launchUrl;
}

void KivoDovanEntry::enableProtocolSocket(bool enable, bool isListener)
{
    KIVO_LOG(kModule, "[%s][%s] enable:%s, is listener:%s", kBoolText[enable], kBoolText[isListener]);
}

bool KivoDovanEntry::sendProtocol()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    return true;
}

void KivoDovanEntry::onProtocalSocketReadyRead()
{
}

bool KivoDovanEntry::event(QEvent *e)
{
    if (e->type() == QEvent::FileOpen) {
        auto *open = static_cast<QFileOpenEvent *>(e);
        if (!open->url().isEmpty()) {
            KIVO_LOG(kModule, "[%s][%s] file :%s, url:%s", open->file().toUtf8().constData(),
                     kivoMaskUrl(open->url()).toUtf8().constData());
            // Replaces a URL that is still waiting, so the latest one wins. The event goes on to
            // QApplication as well.
            launchUrl = open->url().toString();
            flushPendingProtocol();
        }
    }
    return QApplication::event(e);
}

void KivoDovanEntry::updateProtocalFlagValue(int flag, bool value)
{
    KIVO_LOG(kModule, "[%s][%s] flag:%d, value:%s", flag, kBoolText[value]);
    launchFlags[flag] = value;
    flushPendingProtocol();
}

// Compares counts first: after showEntryView() one flag is required and none is answered, 1
// against 0, so the URL waits. updateProtocalFlagValue(1, true) makes it 1 against 1 and the
// result true. With no flag required and none recorded the answer is also true.
bool KivoDovanEntry::checkIfProtocolReady() const
{
    const int n = requiredLaunchFlags.size();
    const int m = launchFlags.size();
    if (n != m && n != 0) {
        KIVO_LOG(kModule, "[%s][%s] count is not equal %d : %d", n, m);
        return false;
    }
    for (auto it = launchFlags.constBegin(); it != launchFlags.constEnd(); ++it) {
        if (!it.value()) {
            KIVO_LOG(kModule, "[%s][%s] flag key(%d) is not ready", it.key());
            return false;
        }
    }
    return true;
}

// Acts on the waiting URL once the conditions hold, and can be called at any stage: a condition
// that fails leaves the URL in place for a later call.
void KivoDovanEntry::flushPendingProtocol()
{
    KIVO_LOG(kModule, "[%s][%s] protocal:%s", kivoMaskUrl(launchUrl).toUtf8().constData());
    if (launchUrl.isEmpty())
        return;
    if (!appDcReady) {
        KIVO_LOG(kModule, "[%s][%s] appdc is not finished yet, wait for finish...");
        // processAfterAppDCFinished() looks for this key and calls back here at its end.
        appDcPendingWork[kPendingLaunchUrl] = true;
        return;
    }
    const bool ready = checkIfProtocolReady();
    KIVO_LOG(kModule, "[%s][%s] is ready:%s", kBoolText[ready]);
    if (!ready)
        return;
    // Cleared before acting, so a call that comes in meanwhile does not handle the same URL twice.
    launchUrl.clear();

    KivoAppMiscService *misc = appMisc();
    QWidget *room = misc ? misc->primaryRoomWindow() : nullptr;
    // True only when there is no room window at all; a hidden one gives false but still lets the
    // quick join below run.
    const bool autoTrigger = room == nullptr;
    if (KivoSettingsController *settings = settingsController())
        settings->closeMainView();
    if (room && !room->isHidden()) {
        misc->activatePrimaryRoomWindow();
        return;
    }
    if (homeController)
        homeController->tryProtocolQuickJoin(autoTrigger);
}

// ---------------------------------------------------------------------------------------------
// Crash dumps

bool KivoDovanEntry::initBreakpad()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    const QString folder = dataSubFolder("dump");
    KivoCrashHandler::install(folder, &crashReported);
    // The command line follows the account and the meeting; the handler reads it as it stood.
    if (KivoAccountService *accounts = KivoCoreService::instance()->accountService()) {
        connect(accounts, &KivoAccountService::loginResponse, this, [this](bool) { crashCallback(); });
        connect(accounts, &KivoAccountService::logoutResponse, this, [this]() { crashCallback(); });
        connect(accounts, &KivoAccountService::selfUpdated, this, [this]() { crashCallback(); });
    }
    crashCallback();
    return true;
}

// Prepares the reporter's path and arguments ahead of a crash, because a crashing process cannot
// be relied on to allocate memory or query services. It has to be called again whenever something
// in the arguments changes.
void KivoDovanEntry::crashCallback()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    const QString reportPath = QDir::toNativeSeparators(KivoErrorReportCommand::reporterPath());
    if (!QFileInfo::exists(reportPath))
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] reportPath is not exist, path: %s ",
                       reportPath.toUtf8().constData());
    const QStringList args =
        KivoErrorReportCommand::arguments(KivoErrorReportCommand::collect(KivoCrashHandler::dumpFilePath()));
    const QString signOption = QStringLiteral("--appsign=");
    for (int i = 0; i < args.size(); ++i) {
        // Only the log shows the masked form: the text after "--appsign=" is masked, and args
        // keeps the full value for the reporter.
        const QString shown = i == KivoErrorReportCommand::kAppSignIndex
                                  ? signOption + kivoMask(args.at(i).mid(signOption.size()))
                                  : args.at(i);
        KIVO_LOG(kModule, "[%s][%s] arg: %s", shown.toUtf8().constData());
    }
    KivoCrashHandler::setReporter(reportPath, args);
}

// ---------------------------------------------------------------------------------------------
// Translators and the interface language

void KivoDovanEntry::initTranslator()
{
    // The translators of the chosen language are installed here before the table is filled.
    initUiTexts();
}

void KivoDovanEntry::initCountryCodes()
{
}

// ---------------------------------------------------------------------------------------------
// Upgrade hand-over

void KivoDovanEntry::hookUpgradeChecker()
{
}

void KivoDovanEntry::checkUpgrade()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
}

void KivoDovanEntry::runDeferredUpgradeSteps()
{
}

void KivoDovanEntry::onUpgradeRequestAppQuit()
{
}

void KivoDovanEntry::onUpgradeTriggered(bool update)
{
    Q_UNUSED(update);
}

void KivoDovanEntry::onCheckUpgradeFinished(bool needUpgrade, bool isForce, int errorCode)
{
    Q_UNUSED(needUpgrade);
    Q_UNUSED(isForce);
    Q_UNUSED(errorCode);
}

// ---------------------------------------------------------------------------------------------
// Analytics start and end

void KivoDovanEntry::initAnalytics()
{
    KivoCoreService::instance()->initAnalytics();
    appStartTime = QDateTime::currentSecsSinceEpoch();
}

void KivoDovanEntry::sendAnalyticsEndEvent()
{
    appEndTime = QDateTime::currentSecsSinceEpoch();
    flushAnalytics(0);
}

void KivoDovanEntry::setAnalyticsIdentity()
{
}

void KivoDovanEntry::flushAnalytics(int count)
{
    // Without an analytics object this does nothing, so callers need no test of their own.
    if (KivoAnalytics *analytics = KivoCoreService::instance()->analytics())
        analytics->flush(count);
}

// ---------------------------------------------------------------------------------------------
// Start-up diagnostics and device information

void KivoDovanEntry::displaySystemInfo()
{
}

void KivoDovanEntry::displayAppInfo()
{
}

void KivoDovanEntry::initDeviceInfo()
{
}
