#include "program/kivodovanentry.h"

#include "services/kivoanalyticsevents.h"
#include "app/kivocachemanager.h"
#include "program/kivoerrorreportcommand.h"
#include "app/kivofirstwindowqueue.h"
#include "app/kivointerfacelanguage.h"
#include "app/kivolaunchhandover.h"
#include "app/kivoprotocolparser.h"
#include "app/kivomachineinfo.h"
#include "program/kivomeetinglayerloader.h"
#include "app/kivouitexts.h"
#include "services/upgrade/kivoupgradechecker.h"
#include "services/upgrade/kivoupgradeinfowindow.h"
#include "home/kivohomecontroller.h"
#include "home/kivohomecreators.h"
#include "signin/kivohomeentrywindow.h"
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivomeetingroom/kivomeetingroom.h"
#include "platform/kivoappdc/kivoappdcremote.h"
#include "platform/kivoroomengine/kivojoinpace.h"
#include "platform/kivoroomengine/kivoremotemedia.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoutils/kivoresource.h"
#include "platform/kivoutils/kivosecurity.h"
#include "platform/kivoutils/kivoswipegesturerecognizer.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/oscompat/kivocrashhandler.h"
#include "platform/oscompat/kivolocalpeer.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomask.h"
#include "platform/oscompat/kivopaths.h"
#include "platform/oscompat/kivoprocess.h"
#include "platform/oscompat/kivothread.h"
#include "platform/oscompat/kivotimescale.h"
#include "platform/oscompat/kivowindowing.h"
#include "services/kivoaccountmodel.h"
#include "services/kivoaccountservice.h"
#include "services/kivoanalytics.h"
#include "services/kivoanalyticsclock.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoplatformseam.h"
#include "services/kivopreference.h"
#include "services/kivoroomservice.h"
#include "services/kivoroomwindows.h"
#include "settings/kivosettingscontroller.h"
#include "settings/kivosettingscreators.h"
#include "settings/kivosettingsmodel.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QFont>
#include <QFontMetrics>
#include <QNetworkDatagram>
#include <QScreen>
#include <QSettings>
#include <QThread>
#include <QTimeZone>
#include <QTimer>
#include <QTranslator>
#include <QtConcurrent/QtConcurrentRun>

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
// The longest the meeting window waits for the media's first signalling (GStreamer's first
// start with a new plugin registry takes longer: then the window does not wait for it).
constexpr int kRoomWindowWaitMs = 800;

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

// The settings language index; -1 (English wherever a language is picked by it) while no
// settings model exists.
int settingsLanguage()
{
    const KivoSettingsModel *settings = kivoSettingsModel();
    return settings ? settings->currentLanguage() : -1;
}
} // namespace

KivoDovanEntry::KivoDovanEntry(const QString &appId, int &argc, char **argv)
    : QApplication(argc, argv)
    , firstWindowQueue(new KivoFirstWindowQueue(this))
{
    sysInit(appId);
    if (argc > 1 && argv[1])
        launchUrl = KivoLaunchHandover::urlFromArgument(QByteArray(argv[1]));
}

KivoDovanEntry::~KivoDovanEntry()
{
    KIVO_LOG(kModule, "[%s][%s] app destruct");
    launchSettingsWritten.waitForFinished();
    waitForFontLookup();
    // What this object created goes with it, also when uninitialize() never ran.
    delete homeController;
    homeController = nullptr;
    KivoCrashHandler::releaseReportedFlag(&crashReported);
}

void KivoDovanEntry::prepareEnvironment()
{
    qputenv("QT_BEARER_POLL_TIMEOUT", "-1");
    prepareGraphicsEnvironment();
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
}

void KivoDovanEntry::prepareGraphicsEnvironment()
{
    // Nothing in the client draws with OpenGL (windows, video seats and the sharing scene all
    // paint through the raster engine); the GL integration would load the GL driver with the
    // first window for nothing.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
}

QString KivoDovanEntry::scaleFactorText(qreal devicePixelRatio)
{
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
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       kivoUserDataFolder() + QDir::separator() + ".settings");

    lookUpFontsAhead();
    // The sign-in window's large pictures are drawn on threads meanwhile as well.
    KivoHomeEntryWindow::preparePictures();

    KivoRoomEngine::registerMetaType();
    kivo_appdc_set_first_app_instance(firstInstance);
    // The first window shows nothing of the store (what it asks of it comes a moment later): the
    // store, with the SQL driver and SQLite, opens once the window is on screen.
    kivo_appdc_open_store_later(true);

    KivoCoreService *core = KivoCoreService::instance();
    core->initAppMiscService();
    KivoAppMiscService *misc = core->appMiscService();

    initLogger();
    displayAppInfo();

    misc->initialize();

    hookUpgradeChecker();

    appDcPendingWork[kPendingPreference] = true;

    connect(misc, &KivoAppMiscService::appdcInitFinished, this, &KivoDovanEntry::onAppDCInitFinished,
            Qt::DirectConnection);
    connect(misc, &KivoAppMiscService::primaryRoomWindowDestroyed, this,
            &KivoDovanEntry::onPrimaryRoomWindowDestroyed, Qt::DirectConnection);
    connect(misc, &KivoAppMiscService::primaryRoomWindowDestroyed, this,
            &KivoDovanEntry::onPrimaryRoomWindowDestroyedByQueue, Qt::QueuedConnection);

    core->initAccountService();
    core->initConferenceService();

    core->initClientReport();

    initAppCommonStyle();
    initBreakpad();
    initResources();
}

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

void KivoDovanEntry::processAfterAppDCFinished()
{
    KIVO_LOG(kModule, "[%s][%s] size:%d", static_cast<int>(appDcPendingWork.size()));

    // Requests of the first window wait for the store until then.
    firstWindowQueue->add(this, []() { kivo_appdc_open_store(); });

    bool flushLaunchUrl = false;
    const QMap<int, bool> work = appDcPendingWork;
    for (auto it = work.constBegin(); it != work.constEnd(); ++it) {
        KIVO_LOG(kModule, "[%s][%s] processing item %d, is ready:%s", it.key(), kBoolText[it.value()]);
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
                QTimer::singleShot(kPreferenceUpdateDelayMs, this, [guard]() {
                    if (guard)
                        guard->update();
                });
            }
        }
    }

    // The settings follow the preferences from now on; their warm-up starts the media engine and
    // lists the devices, which waits for the first window.
    if (KivoSettingsController *settings = settingsController()) {
        settings->setWarmUpScheduler(this);
        settings->initialize();
    }

    initTranslator();
    initCountryCodes();

    initAnalytics();

    crashCallback();

    initCache();

    showEntryView();

    // The system's and the device's description (time zone, mounted volumes, network interfaces)
    // only goes to the log and the data-collection library: it waits for the first window.
    firstWindowQueue->add(this, [this]() { describeDevice(); });

    // The meeting layer comes once the first window is on screen (or with its first use before
    // that), and with it the document service.
    firstWindowQueue->add(this, []() {
        if (KivoMeetingLayerLoader::load())
            KivoCoreService::instance()->initDocumentService();
    });

    // Where meetings are held at a server their media (the media's library, GStreamer and the
    // DTLS key every peer connection of this run uses) is made ready on threads of the pool once
    // the window is on screen: a join right after the sign-in finds it there.
    firstWindowQueue->add(this, [this]() { prepareMeetingMedia(); });

    if (flushLaunchUrl)
        flushPendingProtocol();
}

void KivoDovanEntry::lookUpFontsAhead()
{
    // The first text the client lays out reads the font configuration and lists the system's
    // fonts into the font database: a thread does that for the skin's font while the start-up
    // waits for the data-collection library, and the first window finds it done (the database
    // is shared by all threads and locked while it fills). The thread's own font, with families
    // and size only, shares nothing with the main thread's fonts. The list of faces to fall back
    // on for Chinese letters (which the interface's texts have) is kept in that database too, by
    // first family, style and script: the thread asks for it, so the first window's Chinese
    // text finds it made.
    const QFont font = KivoThemer::instance()->applicationFont();
    const QStringList families = font.families();
    const int pixelSize = font.pixelSize();
    // A second start-up (initialize() again) waits for the first lookup: a running thread must
    // never be assigned over.
    waitForFontLookup();
    fontLookup = KivoThread::startThread([families, pixelSize]() {
        QFont skinFont(families.value(0));
        skinFont.setFamilies(families);
        skinFont.setPixelSize(qMax(1, pixelSize));
        const QFontMetrics metrics(skinFont);
        metrics.height();
        metrics.inFontUcs4(0x4F1A); // a Chinese letter: its script's fallback list
    });
}

void KivoDovanEntry::waitForFontLookup()
{
    if (fontLookup.joinable())
        fontLookup.join();
}

void KivoDovanEntry::showEntryView()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    waitForFontLookup();
    KIVO_LOG(kModule, "[%s][%s] protocal url:%s", kivoMaskUrl(launchUrl).toUtf8().constData());
    KIVO_LOG(kModule, "[%s][%s] show schedule window");

    requiredLaunchFlags.append(kLaunchFlagAutoLogin);

    homeController = new KivoHomeController(nullptr);
    connect(homeController, &KivoHomeController::loginResponse, this,
            [this](bool success) { onLoginResponse(success); }, Qt::QueuedConnection);
    connect(homeController, &KivoHomeController::logoutResponse, this,
            []() { KIVO_LOG(kModule, "[%s][%s] entry"); }, Qt::QueuedConnection);
    connect(homeController, &KivoHomeController::autoLoginResponse, this,
            [this](bool success) {
                KIVO_LOG(kModule, "[%s][%s] entry");
                updateProtocalFlagValue(kLaunchFlagAutoLogin, true);
                if (success)
                    prepareMeetingMedia();
            },
            Qt::QueuedConnection);
    connect(homeController, &KivoHomeController::roomLoginSucceed, this, &KivoDovanEntry::onRoomLoginSucceed,
            Qt::DirectConnection);

    homeController->showMainView(true, true);
    setActivationWindow(homeController->mainView(), true);

    if (KivoSettingsController *settings = settingsController()) {
        settings->setMainViewPositionFunc(this);
        // The hidden settings window is built once the home window is on screen.
        firstWindowQueue->add(settings, [settings]() {
            if (QWidget *view = settings->mainView())
                view->hide();
        });
    }

    KIVO_LOG(kModule, "[%s][%s] exit");
}

void KivoDovanEntry::prepareMeetingMedia()
{
    // At a server meetings have media. The media's library, GStreamer and the DTLS key (a new
    // RSA key, a fraction of a second) are made on a thread of the pool, once a run, not when
    // the first join waits for them.
    if (KivoAppDCRemote::active())
        KivoRemoteMedia::prepare();
}

void KivoDovanEntry::onLoginResponse(bool success)
{
    if (success)
        prepareMeetingMedia();
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!success)
        return;
    flushPendingProtocol();
    setAnalyticsIdentity();
}

void KivoDovanEntry::scheduleWarmUp(QObject *context, std::function<void()> start)
{
    firstWindowQueue->add(context, std::move(start));
}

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
            const QPoint c = QRect(QPoint(0, 0), home->size()).center();
            return home->mapToGlobal(QPoint(c.x() - halfWidth, c.y() - halfHeight));
        }
    }
    return QPoint(0, 0);
}

void KivoDovanEntry::onRoomLoginSucceed()
{
    // With a media join under way its first signalling goes first: the network's and
    // GStreamer's waits then run while the window is built, not after it.
    KivoJoinPace::instance()->whenWindowMayBuild(this, [this] { showRoomWindow(); }, kivoScaledMs(kRoomWindowWaitMs));
}

void KivoDovanEntry::showRoomWindow()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    KIVO_LOG(kModule, "[%s][%s] room service available:%s", kBoolText[room != nullptr]);
    if (room) {
        if (KivoRoomWindows *windows = room->roomWindows())
            windows->showRoomWindow();
    }
    if (KivoSettingsController *settings = settingsController())
        settings->onRoomWindowChanging(false);
    flushAnalytics(kAnalyticsFlushCount);
    KivoAppMiscService *misc = appMisc();
    setActivationWindow(misc ? misc->primaryRoomWindow() : nullptr, true);
    crashCallback();
    KIVO_LOG(kModule, "[%s][%s] exit");
}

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
    if (!homeController || !homeController->mainView()) {
        KIVO_LOG(kModule, "[%s][%s] home main view is nullptr, quit application...");
        QCoreApplication::quit();
    }
    KIVO_LOG(kModule, "[%s][%s] exit");
}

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
        disconnect(misc, &KivoAppMiscService::primaryRoomWindowDestroyed, this,
                   &KivoDovanEntry::onPrimaryRoomWindowDestroyedByQueue);
        disconnect(misc, &KivoAppMiscService::primaryRoomWindowDestroyed, this,
                   &KivoDovanEntry::onPrimaryRoomWindowDestroyed);
    }

    sendAnalyticsEndEvent();

    core->uninitAnalytics();
    core->uninitDocumentService();
    core->uninitConferenceService();
    core->uninitAccountService();
    core->uninitClientReport();
    core->uninitAppMiscService();

    if (homeController) {
        homeController->closeMainView();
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
    kivoMakePrivateFolder(folder);
    KivoRoomEngine::setLogFolder(folder);
    kivo_appdc_logger_set_folder(folder.toUtf8().constData(), 0);
    KivoMeetingLayerLoader::setLogFolder(folder);
    KIVO_LOG(kModule, "[%s][%s] path: %s", folder.toUtf8().constData());
}

void KivoDovanEntry::initCache()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    const QString folder = dataSubFolder("cache");
    kivoMakePrivateFolder(folder);
    initCacheManager(folder);
    KivoMeetingLayerLoader::setCacheFolder(folder);
    KIVO_LOG(kModule, "[%s][%s] exit");
}

void KivoDovanEntry::initAppCommonStyle()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // The skin chooses the families (CJK-capable first), the text roles' sizes and weights, and
    // holds the application style sheet.
    KivoThemer *themer = KivoThemer::instance();
    QApplication::setFont(themer->applicationFont());
    setStyleSheet(themer->applicationStyleSheet());
    themer->applyTextRoles();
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
    KivoCacheManager *cache = KivoCacheManager::instance();
    cache->setBasePath(folder);
    cache->initialize();
}

bool KivoDovanEntry::languageSwitched() const
{
    const KivoSettingsModel *settings = kivoSettingsModel();
    return settings && settings->languageSwitched();
}

void KivoDovanEntry::connectPlatformLibraries()
{
    KivoPlatformSeam::Hooks &hooks = KivoPlatformSeam::hooks();
    hooks.registerRoomInitCallback = &kivo_base_reg_init_callback;
    hooks.sdkVersion = &kivo_base_get_sdk_version;
    hooks.engineVersion = &kivo_base_get_engine_version;
    hooks.createSwipeGestureRecognizer = []() { return new KivoSwipeGestureRecognizer(); };
    hooks.aesDecrypt = &KIVO::Security::AES_Decrypt;
    // The parts of the settings and home layers that the services own; the meeting layer's come
    // when its library is loaded.
    KivoSettingsCreators::install();
    KivoHomeCreators::install();
    KivoMeetingLayerLoader::install();
}


// ---------------------------------------------------------------------------------------------
// Single instance and launch-URL hand-over

namespace {
// Organisation and application name of the settings that hold the hand-over port.
const char *const kLaunchSettingsName = "RiloVideoConference";
const char *const kLaunchPortKey = "url_protocol_port";
// The secret a datagram must carry (see KivoLaunchHandover).
const char *const kLaunchSecretKey = "url_protocol_secret";
// The process that listens on the port; an older client writes none.
const char *const kLaunchPidKey = "url_protocol_pid";
constexpr int kDefaultLaunchPort = 62754;
constexpr int kLaunchConnectWaitMs = 1500;
constexpr int kLaunchWriteWaitMs = 30000;
// How long a second process waits for the running one to answer its launch URL, reading the
// port and secret again every poll.
constexpr int kLaunchAnswerWaitMs = 5000;
constexpr int kLaunchAnswerPollMs = 100;
constexpr int kLaunchAnswerMaxBytes = 64;
constexpr int kDefaultMessageTimeoutMs = 5000;
constexpr int kLaunchTypeQuickJoin = 1;

// Qt's default user-scope ini of the build name: the same file in both processes, whether or
// not the first one has moved its own settings path since.
QSettings launchSettings()
{
    const QString name = QString::fromLatin1(kLaunchSettingsName);
    return QSettings(QSettings::IniFormat, QSettings::UserScope, name, name);
}

// What the running instance names for the hand-over, read in one go.
struct LaunchTarget
{
    quint16 port = 0;
    QByteArray secret;
    bool hasPid = false;
    qint64 pid = 0;

    bool operator==(const LaunchTarget &other) const
    {
        return port == other.port && secret == other.secret && hasPid == other.hasPid && pid == other.pid;
    }
};

LaunchTarget readLaunchTarget()
{
    const QSettings stored = launchSettings();
    LaunchTarget target;
    target.port = static_cast<quint16>(stored.value(kLaunchPortKey, kDefaultLaunchPort).toInt());
    target.secret = stored.value(kLaunchSecretKey).toString().toLatin1();
    target.hasPid = stored.contains(kLaunchPidKey);
    target.pid = stored.value(kLaunchPidKey).toLongLong();
    return target;
}

// The number of the meeting the room engine is in, empty when there is none.
QString currentRoomNumber(KivoRoomService *room)
{
    KivoRoomEngine *engine = room ? room->roomEngine() : nullptr;
    KivoRoomManager *manager = engine ? engine->roomManager() : nullptr;
    const QSharedPointer<KivoRoomModelQt> current = manager ? manager->currentRoom() : nullptr;
    return current ? current->number() : QString();
}
} // namespace

void KivoDovanEntry::sysInit(const QString &appId)
{
    activationWindow.clear();
    instancePeer = new KivoLocalPeer(this, appId);
    connect(instancePeer, &KivoLocalPeer::messageReceived, this, &KivoDovanEntry::messageReceived);
}

bool KivoDovanEntry::isRunning()
{
    return instancePeer->isClient();
}

bool KivoDovanEntry::sendMessage(const QString &message, int timeout)
{
    return instancePeer->sendMessage(message, timeout);
}

bool KivoDovanEntry::sendMessage(const QString &message)
{
    return sendMessage(message, kDefaultMessageTimeoutMs);
}

void KivoDovanEntry::setActivationWindow(QWidget *window, bool activateOnMessage)
{
    activationWindow = window;
    if (activateOnMessage)
        connect(instancePeer, &KivoLocalPeer::messageReceived, this, &KivoDovanEntry::activateWindow,
                Qt::UniqueConnection);
    else
        disconnect(instancePeer, &KivoLocalPeer::messageReceived, this, &KivoDovanEntry::activateWindow);
}

void KivoDovanEntry::activateWindow()
{
    if (activationWindow)
        kivoBringToFront(activationWindow.data());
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
    if (enable && isListener) {
        // Only the process that holds the instance listens and names its port; a second
        // process must not overwrite the port of the running one.
        if (isRunning()) {
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] another instance is running, not listening");
            return;
        }
        if (launchSocket.state() == QAbstractSocket::BoundState)
            return;
        // Loopback only: nothing outside this machine can hand a launch URL over.
        const bool bound = launchSocket.bind(QHostAddress(QHostAddress::LocalHost), 0);
        const int port = bound ? launchSocket.localPort() : 0;
        if (bound) {
            // Any local user can send to the port: only a process that can read this user's
            // owner-only settings file knows the secret of this run.
            launchSecret = KivoLaunchHandover::newSecret();
            QSettings settings = launchSettings();
            const QString file = settings.fileName();
            if (!kivoMakePrivateFolder(QFileInfo(file).absolutePath()) || !kivoMakePrivateFile(file)) {
                KIVO_LOG_WARN(kModule, "[WARN][%s][%s] settings file is not owner-only: %s", file.toUtf8().constData());
                launchSecret.clear();
            }
            // Syncing the file waits for the disk twice (its lock file and the file): the
            // window does not wait for that.
            const QString secret = QString::fromLatin1(launchSecret);
            const qint64 pid = QCoreApplication::applicationPid();
            launchSettingsWritten = QtConcurrent::run([file, port, secret, pid]() {
                KivoCrashHandler::prepareThread();
                // By file name: the start-up moves the default settings path meanwhile. One
                // write: a second process never finds the port of one run with the secret or
                // process of another.
                QSettings written(file, QSettings::IniFormat);
                written.setValue(kLaunchPortKey, port);
                written.setValue(kLaunchSecretKey, secret);
                written.setValue(kLaunchPidKey, pid);
                written.sync();
            });
        }
        KIVO_LOG(kModule, "[%s][%s] socket bind: %s, socket port is: %d", kBoolText[bound], port);
        connect(&launchSocket, &QUdpSocket::readyRead, this, &KivoDovanEntry::onProtocalSocketReadyRead,
                Qt::UniqueConnection);
    } else if (enable) {
        // The port is read together with the secret, and connected to, right before sending
        // (sendProtocol): the running instance may name new ones meanwhile.
    } else if (isListener) {
        disconnect(&launchSocket, &QUdpSocket::readyRead, this, &KivoDovanEntry::onProtocalSocketReadyRead);
    } else {
        const QAbstractSocket::SocketState state = launchSocket.state();
        if (state == QAbstractSocket::ConnectingState || state == QAbstractSocket::ConnectedState)
            launchSocket.disconnectFromHost();
    }
}

bool KivoDovanEntry::sendProtocol()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // The running instance names its port, secret and process shortly after it has taken the
    // instance; until then the file holds those of the previous run. Each step reads the three
    // together and sends right after, so a secret only ever goes to the port named with it, and
    // only while the process named with it runs. Until the answer that proves the current
    // secret comes, the file is read again and the URL sent again once they changed (never
    // twice to the same). Values without a process come from an older client, which does not
    // answer: sent to once, and the wait goes on to its end.
    LaunchTarget target;
    LaunchTarget sentTo;
    QByteArray sentDatagram;
    bool sent = false;
    bool staleSeen = false;
    QElapsedTimer clock;
    clock.start();
    while (true) {
        QElapsedTimer step;
        step.start();
        target = readLaunchTarget();
        if ((!sent || !(target == sentTo)) && !target.secret.isEmpty()) {
            if (target.hasPid && !isOtherProcessOfThisProgram(target.pid)) {
                if (!staleSeen)
                    KIVO_LOG(kModule, "[%s][%s] the launch port on file belongs to no running instance: waiting for it");
                staleSeen = true;
            } else {
                sent = true;
                sentTo = target;
                sentDatagram = KivoLaunchHandover::datagram(target.secret, launchUrl);
                launchSocket.abort();
                launchSocket.connectToHost(QHostAddress(QHostAddress::LocalHost), target.port, QIODevice::ReadWrite);
                launchSocket.waitForConnected(kLaunchConnectWaitMs);
                if (launchSocket.state() != QAbstractSocket::ConnectedState)
                    KIVO_LOG_WARN(kModule, "[WARN][%s][%s] not connected to the launch port %d", int(target.port));
                else if (launchSocket.write(sentDatagram) != -1)
                    launchSocket.waitForBytesWritten(kLaunchWriteWaitMs);
            }
        }
        if (sent && launchSocket.state() == QAbstractSocket::ConnectedState
            && launchSocket.waitForReadyRead(kLaunchAnswerPollMs)) {
            while (launchSocket.hasPendingDatagrams()) {
                const QByteArray reply = launchSocket.receiveDatagram(kLaunchAnswerMaxBytes).data();
                // Values without a process may be an older run's, whose secret a holder of its
                // port has just read: only an instance whose process runs can end the wait.
                if (sentTo.hasPid && KivoLaunchHandover::isAnswer(sentTo.secret, sentDatagram, reply)) {
                    KIVO_LOG(kModule, "[%s][%s] launch URL taken by the instance on port %d", int(sentTo.port));
                    return true;
                }
            }
        }
        if (clock.elapsed() >= kLaunchAnswerWaitMs)
            break;
        // A refused datagram (nobody on that port any more) ends the wait early: the rest of
        // the step is a pause before the file is read again.
        if (step.elapsed() < kLaunchAnswerPollMs)
            QThread::msleep(static_cast<unsigned long>(kLaunchAnswerPollMs - step.elapsed()));
    }
    if (sent)
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] the instance on port %d did not answer in time: it may still take the launch URL",
                      int(sentTo.port));
    else if (target.secret.isEmpty())
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] the running instance named no launch secret");
    else
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] no running instance named its launch port in time: launch URL not handed over");
    return true;
}

void KivoDovanEntry::onProtocalSocketReadyRead()
{
    QByteArray buffer;
    QByteArray datagram;
    while (launchSocket.hasPendingDatagrams()) {
        datagram.resize(static_cast<int>(qMax<qint64>(0, launchSocket.pendingDatagramSize())));
        QHostAddress sender;
        quint16 senderPort = 0;
        const qint64 read = launchSocket.readDatagram(datagram.data(), datagram.size(), &sender, &senderPort);
        datagram.resize(static_cast<int>(qMax<qint64>(0, read)));
        if (!sender.isLoopback()) {
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] datagram from %s ignored: not a loopback sender",
                          sender.toString().toUtf8().constData());
            continue;
        }
        QString url;
        if (!KivoLaunchHandover::urlFromDatagram(datagram, launchSecret, &url)) {
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] datagram of %d bytes ignored: it lacks the launch secret",
                          datagram.size());
            continue;
        }
        // The sender waits for this answer and otherwise looks for a newer port and secret.
        launchSocket.writeDatagram(KivoLaunchHandover::answer(launchSecret, datagram), sender, senderPort);
        buffer = url.toUtf8();
    }
    const QString text = QString::fromUtf8(buffer);
    KIVO_LOG(kModule, "[%s][%s] protocal:%s", kivoMaskUrl(text).toUtf8().constData());
    if (buffer.isEmpty())
        return;
    launchUrl = text;
    flushPendingProtocol();
}

bool KivoDovanEntry::event(QEvent *e)
{
    if (e->type() == QEvent::FileOpen) {
        auto *open = static_cast<QFileOpenEvent *>(e);
        if (!open->url().isEmpty()) {
            KIVO_LOG(kModule, "[%s][%s] file :%s, url:%s", open->file().toUtf8().constData(),
                     kivoMaskUrl(open->url()).toUtf8().constData());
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

void KivoDovanEntry::flushPendingProtocol()
{
    KIVO_LOG(kModule, "[%s][%s] protocal:%s", kivoMaskUrl(launchUrl).toUtf8().constData());
    if (launchUrl.isEmpty())
        return;

    KivoAppMiscService *misc = appMisc();
    KivoProtocolParser *parser = misc ? misc->protocolParser() : nullptr;
    if (parser) {
        // A rejected URL is dropped: acting on the parser's earlier state would replay the
        // previous meeting or token.
        const int code = parser->parse(QUrl(launchUrl, QUrl::TolerantMode));
        if (code != 0) {
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] launch url rejected, code:%d", code);
            launchUrl.clear();
            return;
        }
        if (parser->type() == kLaunchTypeQuickJoin && parser->isValid() && homeController)
            homeController->raiseMainView();
    }

    if (!appDcReady) {
        KIVO_LOG(kModule, "[%s][%s] appdc is not finished yet, wait for finish...");
        appDcPendingWork[kPendingLaunchUrl] = true;
        return;
    }
    const bool ready = checkIfProtocolReady();
    KIVO_LOG(kModule, "[%s][%s] is ready:%s", kBoolText[ready]);
    if (!ready || !parser)
        return;
    launchUrl.clear();

    KivoUpgradeChecker *checker = misc->upgradeChecker();
    QWidget *room = misc->primaryRoomWindow();
    const bool autoTrigger = !(checker && checker->isForceUpgradeRequired()) && !room;
    if (KivoSettingsController *settings = misc->settingsController())
        settings->closeMainView();

    if (room && !room->isHidden()) {
        misc->activatePrimaryRoomWindow();
        if (KivoRoomService *roomService = KivoCoreService::instance()->roomService()) {
            if (currentRoomNumber(roomService) != parser->roomNumber() && homeController)
                homeController->showTip(kText_in_another_conference_already);
        }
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
        const QString shown = i == KivoErrorReportCommand::kAppSignIndex
                                  ? signOption + kivoMask(args.at(i).mid(signOption.size()))
                                  : args.at(i);
        KIVO_LOG(kModule, "[%s][%s] arg: %s", shown.toUtf8().constData());
    }
    KivoCrashHandler::setReporter(reportPath, args);
}

// ---------------------------------------------------------------------------------------------
// Translators and the interface language

namespace {
// The language a launch URL asked for ("" when none was parsed).
QString launchLanguage(const KivoProtocolParser *parser)
{
    return parser ? parser->language() : QString();
}
} // namespace

QTranslator *KivoDovanEntry::initTranslator(const QString &name, const QString &lang)
{
    KIVO_LOG(kModule, "[%s][%s] name: %s, lang: %s", name.toUtf8().constData(), lang.toUtf8().constData());
    const QString code = KivoInterfaceLanguage::translatorCode(lang, settingsLanguage());
    const QString path = KivoInterfaceLanguage::translatorPath(name, code);
    KIVO_LOG(kModule, "[%s][%s] load %s", path.toUtf8().constData());
    auto *translator = new QTranslator(this);
    // A file missing from the resources leaves an empty translator: the keys show.
    const bool loaded = translator->load(path, QString(), QString(), QString());
    Q_UNUSED(loaded);
    translator->setProperty("lang", code);
    installTranslator(translator);
    return translator;
}

bool KivoDovanEntry::initTranslator()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    KivoAppMiscService *misc = appMisc();
    QString lang = launchLanguage(misc ? misc->protocolParser() : nullptr);

    mainTranslator = initTranslator(QStringLiteral("dovan"), lang);
    // From here on the error reporter's language follows this translator's language;
    // processAfterAppDCFinished rebuilds the reporter's command line after it.
    if (misc)
        misc->setTranslator(mainTranslator);
    if (mainTranslator && !mainTranslator->property("lang").isNull())
        lang = mainTranslator->property("lang").toString();

    for (const char *name : {"kivoutil", "emoji", "qt"})
        initTranslator(QString::fromLatin1(name), lang);

    // The table's texts come from the main catalogue; the other translators only for keys it
    // lacks.
    initUiTexts(mainTranslator);
    return true;
}

void KivoDovanEntry::initCountryCodes()
{
    const QString file = KivoInterfaceLanguage::countryCodeFile(settingsLanguage());
    if (KivoAccountService *account = KivoCoreService::instance()->accountService())
        account->setCountryConfigFile(file);
}

// ---------------------------------------------------------------------------------------------
// Upgrade hand-over

namespace {
// Seconds before the next automatic check, by the number of failed checks so far.
constexpr int kUpgradeRetryDelays[] = {1, 2, 4, 8, 32, 64};
constexpr int kUpgradeRetryLimit = sizeof(kUpgradeRetryDelays) / sizeof(kUpgradeRetryDelays[0]);
// Failed checks of this process; never reset.
int g_upgradeRetryCount = 0;
// Tip type of an error on the settings window.
constexpr int kSettingsErrorTip = 3;

KivoUpgradeChecker *upgradeChecker()
{
    KivoAppMiscService *misc = appMisc();
    return misc ? misc->upgradeChecker() : nullptr;
}

QWidget *primaryRoomWindow()
{
    KivoAppMiscService *misc = appMisc();
    return misc ? misc->primaryRoomWindow() : nullptr;
}

void forceCloseAllRoomWindows()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    if (KivoRoomWindows *windows = room ? room->roomWindows() : nullptr)
        windows->onForceCloseAllRoomWindow();
}
} // namespace

void KivoDovanEntry::hookUpgradeChecker()
{
    KivoUpgradeChecker *checker = upgradeChecker();
    if (!checker)
        return;
    checker->setTriggerInterceptor(this);
    checker->disconnect(this);
    connect(checker, &KivoUpgradeChecker::appQuitRequest, this, &KivoDovanEntry::onUpgradeRequestAppQuit,
            Qt::QueuedConnection);
    connect(checker, &KivoUpgradeChecker::finished, this, &KivoDovanEntry::onUpgradeTriggered, Qt::QueuedConnection);
    connect(checker, &KivoUpgradeChecker::checkFinished, this, &KivoDovanEntry::onCheckUpgradeFinished,
            Qt::DirectConnection);
}

void KivoDovanEntry::checkUpgrade()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (KivoUpgradeChecker *checker = upgradeChecker())
        checker->checkUpgrade(false);
}

bool KivoDovanEntry::interceptUpgradeTrigger(bool fromManualDetect)
{
    return upgradeInterceptor(fromManualDetect);
}

bool KivoDovanEntry::upgradeInterceptor(bool fromManualDetect)
{
    KivoUpgradeChecker *checker = upgradeChecker();
    KivoSettingsController *settings = settingsController();
    if (!fromManualDetect || !checker || !settings || !primaryRoomWindow())
        return false;
    QWidget *settingsView = settings->mainView();
    if (!settingsView || !settingsView->isVisible() || checker->isForceUpgradeRequired())
        return false;

    if (QWidget *window = checker->mainView())
        window->hide();
    QPointer<KivoUpgradeChecker> guard(checker);
    settings->showDialog(
        kText_tip, kText_upgrade_in_room_tip, QString(),
        [guard]() {
            if (guard)
                guard->confirmUpgrade(true);
        },
        [guard]() {
            if (guard)
                guard->confirmUpgrade(false);
        });
    return true;
}

void KivoDovanEntry::runDeferredUpgradeSteps()
{
    KivoUpgradeChecker *checker = upgradeChecker();
    if (!checker)
        return;
    if (checker->hasPendingMainView()) {
        checker->clearPendingMainView();
        QPointer<KivoUpgradeChecker> guard(checker);
        checker->checkShowMainView([guard](bool show) {
            if (show && guard)
                guard->showMainView();
        });
    }

    bool ok = true;
    if (installAfterRoomsClosed) {
        installAfterRoomsClosed = false;
        QString errorMessage;
        ok = checker->runProcess(errorMessage);
        if (!ok && homeController)
            homeController->showTip(errorMessage);
    }
    if (quitAfterRoomsClosed) {
        quitAfterRoomsClosed = false;
        if (ok || checker->isForceUpgradeRequired()) {
            checker->disconnect(this);
            QCoreApplication::quit();
        }
    }
}

void KivoDovanEntry::onUpgradeRequestAppQuit()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!primaryRoomWindow()) {
        QCoreApplication::quit();
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] try force close all room window.");
    forceCloseAllRoomWindows();
    quitAfterRoomsClosed = true;
}

void KivoDovanEntry::onUpgradeTriggered(bool update)
{
    KIVO_LOG(kModule, "[%s][%s] %s", update ? "need upgrade" : "no need for upgrade");
    if (!update)
        return;
    KivoUpgradeChecker *checker = upgradeChecker();
    if (!checker)
        return;
    if (QWidget *window = checker->mainView())
        window->close();

    if (primaryRoomWindow()) {
        installAfterRoomsClosed = true;
        quitAfterRoomsClosed = true;
        KIVO_LOG(kModule, "[%s][%s] try force close all room window.");
        forceCloseAllRoomWindows();
        return;
    }

    QString errorMessage;
    if (checker->runProcess(errorMessage)) {
        checker->disconnect(this);
        QCoreApplication::quit();
        return;
    }
    KivoSettingsController *settings = settingsController();
    QWidget *settingsView = settings ? settings->mainView() : nullptr;
    if (settingsView && settingsView->isVisible())
        settings->onShowTip(errorMessage, kSettingsErrorTip);
    else if (homeController)
        homeController->showTip(errorMessage);
    if (checker->isForceUpgradeRequired()) {
        checker->disconnect(this);
        QCoreApplication::quit();
    }
}

void KivoDovanEntry::onCheckUpgradeFinished(bool needUpgrade, bool isForce, int errorCode)
{
    KIVO_LOG(kModule, "[%s][%s] need upgrade:%s, is force:%s, error code:%d", kBoolText[needUpgrade],
             kBoolText[isForce], errorCode);
    if (errorCode == 0)
        return;
    if (g_upgradeRetryCount >= kUpgradeRetryLimit) {
        KIVO_LOG(kModule, "[%s][%s] upgrade check retry times is more than 5, will not retry again.");
    } else {
        const int delay = kUpgradeRetryDelays[g_upgradeRetryCount];
        KIVO_LOG(kModule, "[%s][%s] upgrade check failed, count:%d, will retry after %d s", g_upgradeRetryCount,
                 delay);
        QTimer::singleShot(kivoScaledMs(delay * 1000), this, [this]() { checkUpgrade(); });
    }
    ++g_upgradeRetryCount;
}

// ---------------------------------------------------------------------------------------------
// Analytics start and end

void KivoDovanEntry::initAnalytics()
{
    KivoCoreService *core = KivoCoreService::instance();
    core->initAnalytics();
    KivoAnalytics *analytics = core->analytics();
    KivoAppMiscService *misc = appMisc();
    const QString deviceId = misc ? misc->deviceGuid() : QString();
    const QString appVersion = misc ? misc->appVersion() : QString();
    // Read before this start is stored, so both see the previous start.
    const bool firstDay = isFirstDay();

    if (analytics) {
        analytics->init(KivoAnalyticsEvents::statFile(dataFolder()), deviceId, false);
        analytics->setCommonProperties(KivoAnalyticsEvents::commonProperties(
            appVersion, firstDay, deviceId, KivoAnalyticsEvents::primaryScreenSize()));
        analytics->profileSet(KivoAnalyticsEvents::anonymousProfile(deviceId));
        analytics->trackEventWithMap(QString::fromLatin1(KivoAnalyticsEvents::startEvent()),
                                     KivoAnalyticsEvents::startProperties(firstDay));
    }

    appStartTime = KivoAnalyticsClock::nowSecs();
    if (KivoSettingsModel *settings = kivoSettingsModel())
        settings->setAppLaunchTime(appStartTime);

    // The server's analytics switch arrives after the sign-in answer; apply it (and the identity)
    // again each time it does.
    if (KivoPreference *preference = misc ? misc->preference() : nullptr)
        connect(preference, &KivoPreference::serverConfigReceived, this, &KivoDovanEntry::setAnalyticsIdentity);
}

bool KivoDovanEntry::isFirstDay() const
{
    const KivoSettingsModel *settings = kivoSettingsModel();
    return KivoAnalyticsEvents::isFirstDay(settings ? settings->appLaunchTime() : 0, KivoAnalyticsClock::now());
}

void KivoDovanEntry::sendAnalyticsEndEvent()
{
    appEndTime = KivoAnalyticsClock::nowSecs();
    if (KivoAnalytics *analytics = KivoCoreService::instance()->analytics())
        analytics->trackEvent(QString::fromLatin1(KivoAnalyticsEvents::endEvent()),
                              KivoAnalyticsEvents::endProperties(appEndTime - appStartTime));
    flushAnalytics(0);
}

void KivoDovanEntry::setAnalyticsIdentity()
{
    KivoCoreService *core = KivoCoreService::instance();
    KivoAnalytics *analytics = core->analytics();
    KivoAppMiscService *misc = appMisc();
    KivoPreference *preference = misc ? misc->preference() : nullptr;
    if (!analytics || !preference)
        return;
    const bool allowed = preference->getServerConfig(16).toBool();
    KivoAccountService *accounts = core->accountService();
    const QSharedPointer<AccountService::KivoAccountModel> account =
        accounts ? accounts->currentAccount() : QSharedPointer<AccountService::KivoAccountModel>();
    KivoAnalyticsEvents::applySignIn(analytics, allowed, account.data(), misc->deviceGuid());
}

void KivoDovanEntry::flushAnalytics(int count)
{
    if (KivoAnalytics *analytics = KivoCoreService::instance()->analytics())
        analytics->flush(count);
}

// ---------------------------------------------------------------------------------------------
// Start-up diagnostics and device information

void KivoDovanEntry::displaySystemInfo()
{
    KIVO_LOG(kModule, "[%s][%s] [system info] %s", KivoMachineInfo::systemInfoText().toUtf8().constData());
    const QString qt = QStringLiteral("--qtversion=%1").arg(QString::fromLatin1(KivoMachineInfo::qtVersionText()));
    KIVO_LOG(kModule, "[%s][%s] [qt info] %s", qt.toUtf8().constData());
    const QTimeZone zone = QTimeZone::systemTimeZone();
    KIVO_LOG(kModule, "[%s][%s] [timezone] id:%s, country:%s, comment:%s", zone.id().constData(),
             QByteArray::number(static_cast<int>(zone.country())).constData(), zone.comment().toUtf8().constData());
    KIVO_LOG(kModule, "[%s][%s] [system time] %s",
             QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8().constData());
}

void KivoDovanEntry::displayAppInfo()
{
    KivoAppMiscService *misc = appMisc();
    const QByteArray version = misc ? misc->appVersion().toUtf8() : QByteArray();
    KIVO_LOG(kModule, "[%s][%s] app version:%s", version.constData());
    KIVO_LOG(kModule, "[%s][%s] distribution number:%d", misc ? static_cast<int>(misc->distributionNumber()) : 0);
    KIVO_LOG(kModule, "[%s][%s] qt version:%s", KivoMachineInfo::qtVersionText());
    KIVO_LOG(kModule, "[%s][%s] application scale_factor:%s", property("scale_factor").toString().toUtf8().constData());
}

void KivoDovanEntry::describeDevice()
{
    displaySystemInfo();
    const QPair<QString, QString> device = initDeviceInfo();
    KIVO_LOG(kModule, "[%s][%s] device id:%s, device name:%s", device.first.toUtf8().constData(),
             device.second.toUtf8().constData());
}

QPair<QString, QString> KivoDovanEntry::initDeviceInfo()
{
    const QString deviceName = QSysInfo::machineHostName();
    KivoAppMiscService *misc = appMisc();
    if (!misc)
        return qMakePair(QString(), deviceName);
    misc->setAppInfo(deviceName, KivoInterfaceLanguage::libraryLanguage(settingsLanguage()),
                     KivoMachineInfo::systemVersion(), KivoMachineInfo::storageInfo(), KivoMachineInfo::macAddress());
    return qMakePair(misc->deviceGuid(), deviceName);
}
