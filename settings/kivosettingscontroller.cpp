/*
 * Drives the settings window: builds it on first use, ties its pages to the settings model, and
 * runs the media engine for it while there is no meeting. A show request either finds the engine
 * usable or starts it and gives up; the engine's completion then repeats the request and shows the
 * window. Hiding the window stops tests and preview and releases the engine again, whereas in a
 * meeting the room's engine and streams are used and left running. The warm-up flag marks a
 * request made without showing a window, so show, hide and completion all consult or clear it.
 */
#include "settings/kivosettingscontroller.h"

#include "app/kivocachemanager.h"
#include "app/kivoiconnames.h"
#include "app/kivosettingskeys.h"
#include "app/kivouitexts.h"
#include "services/upgrade/kivoupgradechecker.h"
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivomeetingroom/kivomeetingroom.h"
#include "platform/kivoroomengine/kivodevicemanager.h"
#include "platform/kivoroomengine/kivolocalstreammodel.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivoroomusersorter.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoroomengine/kivowavplayer.h"
#include "platform/kivoutils/kivoautorun.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"
#include "platform/kivoutils/kivowindowsutils.h"
#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivoprogramfiles.h"
#include "platform/oscompat/kivoscreens.h"
#include "platform/oscompat/kivotimescale.h"
#include "platform/oscompat/kivowindowing.h"
#include "services/ikivomeetingparts.h"
#include "services/kivoaccountservice.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "services/kivoroomservice.h"
#include "settings/ikivosettingsmeetinghooks.h"
#include "settings/ikivosettingsplacement.h"
#include "settings/ikivosettingswarmup.h"
#include "settings/kivoaccessibilitypage.h"
#include "settings/kivodevicestringlistmodel.h"
#include "settings/kivohotkeywindow.h"
#include "settings/kivosecuritydevicemodel.h"
#include "settings/kivosecurityinfomodel.h"
#include "settings/kivosettingsaboutpage.h"
#include "settings/kivosettingsaudiopage.h"
#include "settings/kivosettingscamerapage.h"
#include "settings/kivosettingscontainer.h"
#include "settings/kivosettingsfeedbackpage.h"
#include "settings/kivosettingsmodel.h"
#include "settings/kivosettingsmodelprivate.h"
#include "settings/kivosettingsnetworkqualitypage.h"
#include "settings/kivosettingsrecordpage.h"
#include "settings/kivosettingssecuritypage.h"
#include "settings/kivosettingsstatisticspage.h"
#include "settings/kivosettingsvideoqualitypage.h"
#include "settings/kivosettingswatermarkpage.h"
#include "settings/kivostreaminfomodel.h"
#include "settings/video/kivoobrinsourcemodel.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLabel>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimerEvent>
#include <QStringListModel>
#include <QSysInfo>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const char *const kModule = "Settings";
const QSize kWindowSize(502, 409);
constexpr int kTipDurationMs = 3000;
constexpr int kTipOffset = 16;
// Device choices re-applied from the stored (or default) entry.
constexpr int kRestoreIndex = -10;
// The log upload was refused because the day's limit is reached.
constexpr int kLogUploadLimited = -10601;
constexpr int kDefaultTipType = 3;
constexpr int kReapplyStored = -10;
constexpr int kFeedbackFeatureBit = 8;
constexpr int kStatisticsIntervalMs = 3000;
constexpr int kStreamPlaying = 2;
constexpr int kBusinessType = 2;
constexpr int kSignatureLength = 32;
constexpr int kMicrophoneTestTickMs = 100;
// Seventy ticks of 100 ms end a microphone test after about 7 seconds, before kivoScaledMs scales
// the tick.
constexpr int kMicrophoneTestTicks = 70;
constexpr int kDeviceErrorPrivacy = -3;
constexpr int kDeviceErrorNoDevice = -6;
const char kPageParamMultiScreenSupport[] = "kPageParamMultiScreenSupport";

// May be null, so callers test it and fall back to a default.
KivoAppMiscService *appMisc()
{
    return KivoCoreService::instance()->appMiscService();
}

KivoPreference *preference()
{
    KivoAppMiscService *misc = appMisc();
    return misc ? misc->preference() : nullptr;
}

// A non-null room service is what the rest of this code takes as being in a meeting.
KivoRoomService *roomService()
{
    return KivoCoreService::instance()->roomService();
}

// Walks from the room service to the user and gives a null pointer as soon as one link is absent,
// so callers need a single test.
QSharedPointer<KivoUserModelQt> currentUser()
{
    KivoRoomService *room = roomService();
    KivoRoomEngine *engine = room ? room->roomEngine() : nullptr;
    KivoRoomManager *manager = engine ? engine->roomManager() : nullptr;
    return manager ? manager->currentUser() : QSharedPointer<KivoUserModelQt>();
}

bool ownVideoOn()
{
    const QSharedPointer<KivoUserModelQt> user = currentUser();
    return user && user->isVideoEnabled();
}

// Without a user the answer is muted, just as ownVideoOn answers off: the page code then takes the
// preview stream as free for its own use.
bool ownUserMuted()
{
    const QSharedPointer<KivoUserModelQt> user = currentUser();
    return !user || user->isMuted();
}

// Support is assumed when no preferences are there to deny it.
bool multiScreenSupported()
{
    KivoPreference *pref = preference();
    return !pref || pref->isMultiScreenSupported();
}

// The app-misc service's application name, or the Qt application's name without one.
QString applicationName()
{
    KivoAppMiscService *misc = appMisc();
    const QString name = misc ? misc->appName() : QString();
    return name.isEmpty() ? QCoreApplication::applicationName() : name;
}
} // namespace

KivoSettingsController::KivoSettingsController(QObject *parent)
    : QObject(parent)
{
    KIVO_LOG(kModule, "[%s][%s] [new controller] settings");
    connect(KivoScreens::instance(), &KivoScreens::screenCountChanged, this,
            &KivoSettingsController::onScreenCountChanged);
}

// The window goes first, while the model that its pages are connected to still exists.
KivoSettingsController::~KivoSettingsController()
{
    KIVO_LOG(kModule, "[%s][%s] [delete controller] settings");
    // The window has no Qt parent (a window cannot be the child of a plain object).
    delete m_mainView.data();
    // The model was created without a parent, so nothing else deletes it.
    delete m_settingsModel;
    m_settingsModel = nullptr;
}

// Creates the model on the first call and returns the same one until the controller is destroyed;
// uninitialize cuts its connections but keeps it. Code that must not bring a model into being
// tests m_settingsModel instead of calling this.
KivoSettingsModel *KivoSettingsController::model()
{
    if (m_settingsModel)
        return m_settingsModel;
    // The model may be asked for before `initialize` (the application reads settings early): its
    // quality lists come from the configuration all the same.
    loadSettingsConfig();
    // The quality lists sit under one key in the first map of the configuration. An empty
    // configuration hands the model an empty map.
    const QVariantMap videoQuality = m_settingsConfig.isEmpty()
                                         ? QVariantMap()
                                         : m_settingsConfig.first().toMap().value(QStringLiteral("video_quality")).toMap();
    KivoAppMiscService *misc = appMisc();
    const QString name = misc ? misc->appName() : QCoreApplication::applicationName();
    m_settingsModel = new KivoSettingsModel(name, videoQuality, nullptr);

    KivoPreference *pref = misc ? misc->preference() : nullptr;
    if (pref && !pref->isMultiScreenSupported())
        m_settingsModel->enableScreenAutoDetect(false);

    // The check asks for the device id at each call and captures nothing, so it does not depend on
    // this controller's lifetime.
    m_settingsModel->securityInfoModel()->setLocalDeviceCheck([](const QString &deviceId) {
        // An installation without an id tags no row.
        KivoAppMiscService *service = appMisc();
        const QString own = service ? service->deviceGuid() : QString();
        return !own.isEmpty() && own == deviceId;
    });
    return m_settingsModel;
}

// Loads the page configuration and, unless the program started in room-join mode, arranges one
// warm-up of the engine. A warm-up scheduler has to be set before this call.
void KivoSettingsController::initialize()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    loadSettingsConfig();
    if (KivoPreference *pref = preference()) {
        // Queued, so the about page is refilled from the event loop and not from inside the code
        // that updates the preferences.
        connect(pref, &KivoPreference::updated, this, &KivoSettingsController::onPreferenceUpdated,
                Qt::QueuedConnection);
        if (!pref->isRoomJoinStartMode()) {
            m_warmUp = true;
            // The scheduler may run the function long after this call, when the controller can be
            // gone; the guard turns it into a no-op then.
            QPointer<KivoSettingsController> guard(this);
            auto start = [guard]() {
                if (guard)
                    guard->startWarmUp();
            };
            // Without a scheduler the warm-up starts right here, before initialize returns.
            if (m_warmUpScheduler)
                m_warmUpScheduler->scheduleWarmUp(this, start);
            else
                start();
        }
    }
    KIVO_LOG(kModule, "[%s][%s] exit");
}

// The scheduler is not owned. initialize is where it is read, so setting it later does not move a
// warm-up already arranged.
void KivoSettingsController::setWarmUpScheduler(IKivoSettingsWarmUp *scheduler)
{
    m_warmUpScheduler = scheduler;
}

bool KivoSettingsController::isWarmingUp() const
{
    return m_warmUp;
}

// Runs the show path once without a window, so that the engine has been started before the user
// opens the settings. When the engine start is pending, m_warmUp stays set and
// onRoomSDKInitFinished finishes the job.
void KivoSettingsController::startWarmUp()
{
    // A show of the window came first and took the warm-up over.
    if (!m_warmUp)
        return;
    // In a meeting, or while its window comes or goes, the engine is not this controller's to
    // start and stop.
    if (m_roomWindowChanging || roomService()) {
        KIVO_LOG(kModule, "[%s][%s] room is available, warm up skipped");
        m_warmUp = false;
        return;
    }
    // When the engine needed no start there is no completion to wait for: the warm-up ends here
    // as it would on the completion.
    if (onShowRequest()) {
        // Called with m_warmUp still set, so that the preview part of the hide is skipped: the
        // warm-up attached no preview. Clearing the flag first would change that.
        onMainViewHidden();
        m_warmUp = false;
    }
}

// Takes the window and its connections down in an order that keeps late signals and timers from
// reaching half-removed parts. The model object survives, so mainView can build a new window on it
// afterwards.
void KivoSettingsController::uninitialize()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (KivoPreference *pref = preference())
        disconnect(pref, &KivoPreference::updated, this, &KivoSettingsController::onPreferenceUpdated);
    // A warm-up not started yet starts nothing any more, and the completion of an engine start
    // still pending at shut-down finds nobody to show a window for.
    m_warmUp = false;
    if (KivoAppMiscService *misc = appMisc())
        disconnect(misc, &KivoAppMiscService::roomSDKInitFinished, this, &KivoSettingsController::onRoomSDKInitFinished);
    // Both ids are set back to 0 below, since 0 is how the start code knows that no timer runs.
    if (m_microphoneTestTimerId)
        killTimer(m_microphoneTestTimerId);
    if (m_statisticsTimerId)
        killTimer(m_statisticsTimerId);
    m_microphoneTestTimerId = 0;
    m_statisticsTimerId = 0;
    // Cut before the window is taken apart, otherwise hiding it would run onMainViewHidden in the
    // middle of the teardown.
    if (m_mainView)
        disconnect(m_mainView.data(), &KivoWindow::hiddenRequest, this, &KivoSettingsController::onMainViewHidden);
    if (m_speakerTestPlayer)
        m_speakerTestPlayer->disconnect(this);
    if (m_settingsModel) {
        if (KivoDeviceManager *devices = m_settingsModel->deviceManager())
            devices->disconnect(this);
        // Drops the connections from the model's signals to all receivers, pages included, so a
        // window built later starts with one set of connections and not two.
        m_settingsModel->disconnect();
        m_settingsModel->privateModel()->disconnect();
    }
    if (m_container) {
        for (const PageConfigEntry &entry : qAsConst(m_pageConfigs)) {
            if (QWidget *page = m_container->page(entry.id))
                page->disconnect(this);
        }
        // Deletion waits for the event loop, in case this runs inside a call from one of the
        // pages. The pointer is cleared at once, so code that tests m_container already sees no
        // pages.
        m_container->deleteLater();
        m_container.clear();
    }
    if (m_mainView) {
        // Taken out of the window, the central widget has no owner left: it goes too.
        QWidget *central = m_mainView->centralWidget();
        m_mainView->setupCentralWidget(nullptr, false);
        if (central)
            central->deleteLater();
        m_mainView->deleteLater();
        m_mainView.clear();
    }
    KIVO_LOG(kModule, "[%s][%s] exit");
}

// Returns the window, building it and its pages on the first call. Callers that must not cause
// that, such as closeMainView, test m_mainView themselves.
KivoWindow *KivoSettingsController::mainView()
{
    if (m_mainView)
        return m_mainView.data();

    // The camera page's preview comes from the meeting layer: it is loaded now unless it is there.
    IKivoMeetingParts::loaded();
    auto *window = new KivoWindow(QStringLiteral("settings"), KivoUtils::WindowTool, nullptr,
                                  KivoUtils::AspectRatioByWidth);
    m_mainView = window;
    window->setObjectName(QStringLiteral("settings"));
    // The pages have the window's size; a shadow around it lies outside that room.
    const int shadow = KivoWindowShadowEffect::toLimitedBlurRadius(16, false);
    // The shadow is added on both sides: a radius of 16 gives 534 by 441 for the 502 by 409
    // content.
    window->setFixedSize(kWindowSize + QSize(2 * shadow, 2 * shadow));
    window->setWindowModality(Qt::ApplicationModal);
    window->setDragable(true);
    window->setMovable(true);
    window->setBoundingRect(QRect());
    // The filter serves two events: activation brings an open hot key window back in front, and
    // hiding clears the feedback page's input.
    window->installEventFilter(this);
    window->hide();
    connect(window, &KivoWindow::hiddenRequest, this, &KivoSettingsController::onMainViewHidden);

    // The model has to exist before addPages, because connectUi refuses to wire a page without it.
    KivoSettingsModel *settingsModel = model();
    const bool autoRunInited = settingsModel->isAutoRunInited();
    KivoAutoRun autoRun(applicationName());
    KIVO_LOG(kModule, "[%s][%s] auto run inited:%s, info:%s", autoRunInited ? "true" : "false",
             qUtf8Printable(autoRun.toString()));
    // Auto run is switched on just this once, while the model reports it as not initialised.
    // Afterwards the user's choice on the accessibility page stands.
    if (!autoRunInited) {
        KIVO_LOG(kModule, "[%s][%s] first auto run statue inited, enable auto run");
        autoRun.enableAutoRun(true);
    }

    // The player belongs to the controller, not the window, so it and its connections are made
    // once even if the window is built again.
    if (!m_speakerTestPlayer) {
        const QString sound =
            QDir::toNativeSeparators(kivoProgramDataFile(QStringLiteral("speaker_test.wav")));
        m_speakerTestPlayer = new KivoWavPlayer(sound, this);
        connect(m_speakerTestPlayer, &KivoWavPlayer::soundLevelChanged, settingsModel->speakerListModel(),
                &KivoDeviceStringListModel::speakerVolumeWave_toui);
        // Keeps the test button in step with the player, including when the sound ends by itself.
        connect(m_speakerTestPlayer, &KivoWavPlayer::playStateChanged, this, [this](bool playing) {
            QAction *test = model()->speakerTestAction();
            // Signals are blocked because this reports a state; listeners of the action must not
            // take it for a request to start or stop.
            const bool blocked = test->blockSignals(true);
            test->setChecked(playing);
            test->blockSignals(blocked);
            if (m_container) {
                if (auto *audio = qobject_cast<KivoSettingsAudioPage *>(m_container->page(kKivoSettingsPageAudio)))
                    audio->updateTestButtonTexts();
            }
        });
    }

    if (!m_container) {
        auto *central = new QWidget(window);
        window->setupCentralWidget(central, true);
        auto *frame = new QWidget(central);
        frame->setObjectName(QStringLiteral("settings_frame"));
        // the skin draws the frame's edge
        frame->setAttribute(Qt::WA_StyledBackground);

        auto *titleBar = new QWidget(frame);
        titleBar->setObjectName(QStringLiteral("title_container"));
        titleBar->setFixedHeight(30);
        auto *close = new KivoToolButton(kKivoIconHomePopupWindowClose, titleBar);
        close->setObjectName(QStringLiteral("close_button"));
        close->setAttribute(Qt::WA_TranslucentBackground);
        close->setFixedSize(18, 18);
        // Closing hides the window and keeps it built, so the next show finds the same pages and
        // the same current page.
        connect(close, &QAbstractButton::clicked, window, &QWidget::hide);
        m_closeButton = close;
        auto *title = new QLabel(kText_setting, titleBar);
        title->setObjectName(QStringLiteral("title_label"));
        title->setAlignment(Qt::AlignCenter);
        auto *titleLayout = new QHBoxLayout(titleBar);
        titleLayout->setSpacing(0);
        titleLayout->setContentsMargins(0, 0, 0, 0);
        // 28 px on the left equal the 18 px button plus the 10 px gap on the right, which keeps
        // the title centred in the window.
        titleLayout->addSpacing(28);
        titleLayout->addStretch();
        titleLayout->addWidget(title);
        titleLayout->addStretch();
        titleLayout->addWidget(close);
        titleLayout->addSpacing(10);

        m_container = new KivoSettingsContainer(frame);
        KivoAppMiscService *misc = appMisc();
        // The dot action and the page parameters go in before addPages, because the container
        // hands them to the pages while creating them.
        if (KivoUpgradeChecker *checker = misc ? misc->upgradeChecker() : nullptr)
            m_container->setRedDotAction(checker->redDotAction());
        m_container->setPageParams({{QString::fromLatin1(kPageParamMultiScreenSupport), multiScreenSupported()}});

        addPages();

        m_container->retranslate();
        // Connected after the pages are added, so that filling the container does not already
        // start a preview or a device query.
        connect(m_container.data(), &KivoSettingsContainer::currentPageChanged, this,
                &KivoSettingsController::onCurrentPageChanged);

        auto *frameLayout = new QVBoxLayout(frame);
        frameLayout->setSpacing(0);
        frameLayout->setContentsMargins(0, 0, 0, 0);
        frameLayout->addWidget(titleBar);
        frameLayout->addWidget(m_container.data());
        // The same radius as in the window size above; the two have to agree or the content loses
        // its 502 by 409 pixels.
        const int radius = KivoWindowShadowEffect::toLimitedBlurRadius(16, false);
        auto *centralLayout = new QHBoxLayout(central);
        centralLayout->setSpacing(0);
        centralLayout->setContentsMargins(radius, radius, radius, radius);
        centralLayout->addWidget(frame);
        // The shadow lies in the window's margins: they must let the desktop show through.
        if (radius > 0)
            window->setAttribute(Qt::WA_TranslucentBackground);
        new KivoWindowShadowEffect(window, radius, false, false);

        // When this page was the first one added it already is the stack's current widget, so the
        // call just selects its row and no page change is announced. onShowRequest makes up for
        // that by calling onCurrentPageChanged itself.
        m_container->setCurrentPage(m_firstPageId);
    }
    return window;
}

KivoSettingsContainer *KivoSettingsController::container() const
{
    return m_container.data();
}

// Adds the configured pages in the sorted order, which becomes the order of the list rows. The
// feedback page needs its feature bit in the preferences as well, so without preferences it is
// left out.
void KivoSettingsController::addPages()
{
    KivoPreference *pref = preference();
    for (const PageConfigEntry &entry : qAsConst(m_pageConfigs)) {
        if (entry.id == kKivoSettingsPageFeedback && !(pref && pref->isFeatureEnabled(kFeedbackFeatureBit)))
            continue;
        if (!isPageVisible(entry.visible))
            continue;
        // The first entry that passes the checks is the page the window opens on.
        if (m_firstPageId.isEmpty())
            m_firstPageId = entry.id;
        // For an id the container has no page class for, addPage gives null, which connectUi logs
        // and refuses.
        connectUi(m_container->addPage(entry.id));
    }
}

// Makes engine, devices and pages ready and tells whether the window may be shown now. False means
// the request was refused, the engine failed, or its start is under way; in the last case
// onRoomSDKInitFinished calls this again. Direct shows, the warm-up and that completion all share
// this path.
bool KivoSettingsController::onShowRequest()
{
    if (m_roomWindowChanging) {
        KIVO_LOG(kModule, "[%s][%s] room window is creating or destorying:%s, ignore show request", "true");
        return false;
    }
    KIVO_LOG(kModule, "[%s][%s] entry");
    KivoSettingsModel *settingsModel = model();
    KivoSettingsModelPrivate *priv = settingsModel->privateModel();
    const bool inMeeting = roomService() != nullptr;
    // Outside a meeting there are no room managers, so virtual ones are created for devices and
    // streams once the engine is up.
    if (!inMeeting) {
        if (virtualInitSDK()) {
            KIVO_LOG(kModule, "[%s][%s] virtual init sdk success, waiting for callback");
            return false;
        }
        // The failure is reported once and then forgotten, so the next show tries to start the
        // engine again.
        if (m_baseStartFailed) {
            // The engine did not start: nothing is attached as if it were ready.
            m_baseStartFailed = false;
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] engine start failed, show request refused");
            return false;
        }
        // The device signals are taken off while the managers are exchanged and put back
        // afterwards, so that they are bound to the new managers. onRoomLogin follows the same
        // order in the other direction.
        priv->devices->connectDeviceSignals(false);
        priv->initVirtualDeviceManager();
        priv->initVirtualStreamManager();
        priv->devices->connectDeviceSignals(true);
    }
    priv->devices->updateDeviceList();

    if (KivoDeviceManager *devices = settingsModel->deviceManager()) {
        // This runs on each show, so the old connection is removed first; otherwise one device
        // error would give several tips.
        disconnect(devices, &KivoDeviceManager::deviceError, this, &KivoSettingsController::onDeviceError);
        connect(devices, &KivoDeviceManager::deviceError, this, &KivoSettingsController::onDeviceError);
    }
    if (KivoStreamManager *streams = settingsModel->streamManager()) {
        // The stream manager can call this function after the controller is gone; the guard then
        // answers false. The preview is wanted just while the camera page is current.
        QPointer<KivoSettingsController> guard(this);
        streams->setLocalPreviewNeedPresentFunc([guard]() {
            return guard && guard->m_container && guard->m_container->currentPageId() == kKivoSettingsPageCamera;
        });
    }

    // Without a window (the start-up warm-up when the engine needed no start) there is nothing
    // to configure on the pages.
    if (!m_container) {
        KIVO_LOG(kModule, "[%s][%s] exit");
        return true;
    }

    updateDeviceParams();
    // Done on the first show that has pages. Later shows leave the selections alone, so a choice
    // made since is not overwritten by the stored one.
    if (!m_deviceSelectionRestored) {
        settingsModel->setCurrentCamera_fromui(kReapplyStored);
        settingsModel->setCurrentMicrophone_fromui(kReapplyStored);
        settingsModel->setCurrentSpeaker_fromui(kReapplyStored);
        priv->setQualityLevel_fromui(kReapplyStored);
        settingsModel->setSelfMainStreamQuality(QVariantMap());
        settingsModel->microphoneAGCAction();
        m_deviceSelectionRestored = true;
    }

    // A warm-up shows no window, so it starts no preview and enters no page.
    if (!m_warmUp) {
        if (settingsModel->cameraListModel()->rowCount() == 1) {
            // onCurrentCameraSharpnessChanged does the same two updates as the lines below. It is
            // disconnected around them so that a sharpness change announced in between does not
            // run them twice.
            disconnect(settingsModel, &KivoSettingsModel::currentCameraSharpnessChanged, this,
                       &KivoSettingsController::onCurrentCameraSharpnessChanged);
            priv->updateCameraSharpness(settingsModel->currentCameraId());
            if (const QSharedPointer<KivoUserModelQt> user = inMeeting ? currentUser() : nullptr)
                user->updateMainStreamParams();
            priv->updatePreviewPlayParams();
            connect(settingsModel, &KivoSettingsModel::currentCameraSharpnessChanged, this,
                    &KivoSettingsController::onCurrentCameraSharpnessChanged);
        }
        // The stream manager may have been replaced since the last show, so the preview source
        // gets the current manager's stream each time.
        const QSharedPointer<KivoObrinSourceModel> preview = settingsModel->selfPreviewSource();
        if (KivoStreamManager *streams = settingsModel->streamManager())
            preview->setStream(streams->localPreviewStream());
        if (auto *camera = qobject_cast<KivoSettingsCameraPage *>(m_container->page(kKivoSettingsPageCamera)))
            camera->attachPreviewSource(preview);
        // While the window was hidden the stack changed no page and sent no signal. The two calls
        // stand in for it: first the camera page is left, which puts the preview into a known
        // state, then the current page is entered.
        onCurrentPageChanged(kKivoSettingsPageCamera, QString());
        onCurrentPageChanged(QString(), m_container->currentPageId());
    }

    if (auto *audio = qobject_cast<KivoSettingsAudioPage *>(m_container->page(kKivoSettingsPageAudio)))
        audio->updateTestButtonTexts();
    // A language change quits the program, see onCurrentLanguageChanged, so the row is not offered
    // during a meeting.
    if (auto *general = qobject_cast<KivoAccessibilityPage *>(m_container->page(kKivoSettingsPageAccessibility)))
        general->showLanguageRow(!inMeeting);
    KivoAccountService *accounts = KivoCoreService::instance()->accountService();
    // The security page lists the devices of an account, so its row needs a signed-in one.
    m_container->setPageVisible(kKivoSettingsPageSecurity, accounts && accounts->currentAccount());
    // The default watermark that the watermark page previews: the signed-in user's, else the
    // program's name.
    if (auto *watermark = qobject_cast<KivoSettingsWatermarkPage *>(m_container->page(kKivoSettingsPageWatermark))) {
        const QString text = accounts ? accounts->watermarkText() : QString();
        watermark->setWatermarkText(text.isEmpty() ? applicationName() : text);
    }
    enableStatisticsPage(inMeeting);
    // Hiding the statistics row does not leave its page. After a meeting the window would reopen
    // on a page without a row, so the camera page is chosen instead.
    if (!inMeeting && m_container->currentPageId() == kKivoSettingsPageStatistics)
        m_container->setCurrentPage(kKivoSettingsPageCamera);
    // Has to follow the visibility changes above, because the red dot's position counts visible
    // rows.
    m_container->refreshAboutRow();
    KIVO_LOG(kModule, "[%s][%s] exit");
    return true;
}

// Shows the window at once when the engine is ready, or leaves the showing to
// onRoomSDKInitFinished when it still has to start. A window already visible is left as it is.
void KivoSettingsController::showMainView(bool centerOnCursorScreen)
{
    KivoWindow *window = mainView();
    if (window->isVisible())
        return;
    // A show ends the warm-up: an engine start still on its way now shows the window, and one
    // not yet made is made here.
    if (!m_roomWindowChanging)
        m_warmUp = false;
    if (!onShowRequest())
        return;
    updateMainViewPosition(centerOnCursorScreen);
    window->show();
}

// Changing a window flag hides a visible window in Qt, so this belongs before show() and not on a
// window already open.
void KivoSettingsController::updateMainViewPosition(bool centerOnCursorScreen)
{
    KivoWindow *window = mainView();
    const QSize size = window->size();
    // Halves are rounded up: for a 534 by 441 window they are 267 and 221. On a 1920 by 1080
    // screen at the origin, whose centre is (959, 539), the window lands at (692, 318).
    const int halfWidth = (size.width() + 1) / 2;
    const int halfHeight = (size.height() + 1) / 2;
    auto centre = [&]() {
        const QRect screen = KivoScreens::screenUnderCursor().geometry;
        window->move(screen.center() - QPoint(halfWidth, halfHeight));
        // Centred on the cursor's screen the window stays on top of others; placed by the
        // placement object it does not.
        window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    };
    if (centerOnCursorScreen) {
        centre();
        return;
    }
    window->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    const QPoint position = mainViewPosition(size);
    // A null point stands for no position given, so a placement that really answers (0, 0) is
    // centred too.
    if (position.isNull())
        centre();
    else
        window->move(position);
}

// Undoes what a show set up: the preview ends, the tests stop and, outside a meeting, the virtual
// managers and the engine are released. Streams the meeting itself is using are left running.
void KivoSettingsController::onMainViewHidden()
{
    KivoSettingsModel *settingsModel = model();
    const bool inMeeting = roomService() != nullptr;
    KivoStreamManager *streams = settingsModel->streamManager();
    if (!m_warmUp && m_container && m_container->page(kKivoSettingsPageCamera)) {
        settingsModel->selfPreviewSource()->stopPresent();
        if (streams) {
            const QSharedPointer<KivoStreamModelQt> preview = streams->localPreviewStream();
            if (preview) {
                // In a meeting with the own camera on, this stream also feeds the meeting, so
                // video and playing stay on. The audio test below follows the same rule with the
                // mute state.
                if (!inMeeting || !ownVideoOn()) {
                    preview->setVideoActive(false);
                    preview->enablePlay(false);
                }
                if (!inMeeting || ownUserMuted())
                    preview->setAudioActive(false);
                if (auto *local = qobject_cast<KivoLocalStreamModel *>(preview.data()))
                    local->muteSound(true);
            }
        }
    }
    // Comes before the managers are released, because ending the microphone test switches the
    // loopback off through the stream manager.
    stopPreviewAndTests();
    if (!inMeeting) {
        // The error slot is detached while the virtual device manager still exists; afterwards
        // deviceManager() may give another object or none.
        if (KivoDeviceManager *devices = settingsModel->deviceManager())
            disconnect(devices, &KivoDeviceManager::deviceError, this, &KivoSettingsController::onDeviceError);
        settingsModel->privateModel()->unitVirtualDeviceManager();
        settingsModel->privateModel()->unitVirtualStreamManager();
        virtualUnitSDK();
    }
    // Asked for again on purpose: the manager fetched at the top may be the virtual one released
    // just above.
    if (KivoStreamManager *current = settingsModel->streamManager())
        current->setLocalPreviewNeedPresentFunc([]() { return false; });
    if (inMeeting) {
        const QSharedPointer<KivoUserModelQt> user = currentUser();
        // Entering the audio page switches the microphone on even for a muted user. This puts it
        // back to the user's state in the meeting, and to off when there is no user.
        settingsModel->enableMicrophone(user && !user->isMuted());
    }
}

// Neither test has to be running: stopping an idle one just clears its level display and button
// again.
void KivoSettingsController::stopPreviewAndTests()
{
    enableMicrophoneVolumeTest(false);
    enableSpeakerVolumeTest(false);
    KivoSettingsModel *settingsModel = model();
    settingsModel->microphoneTestAction()->setChecked(false);
    settingsModel->speakerTestAction()->setChecked(false);
}

// Hides an existing window and does not build one just to close it.
void KivoSettingsController::closeMainView()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (m_mainView)
        m_mainView->hide();
}

// The placement object is not owned. Without one, mainViewPosition gives (0, 0), which
// updateMainViewPosition treats as a wish to be centred.
void KivoSettingsController::setMainViewPositionFunc(IKivoSettingsPlacement *placement)
{
    m_placement = placement;
}

QPoint KivoSettingsController::mainViewPosition(const QSize &size) const
{
    return m_placement ? m_placement->settingsWindowPosition(size) : QPoint(0, 0);
}

void KivoSettingsController::onRoomWindowChanging(bool changing)
{
    KIVO_LOG(kModule, "[%s][%s] room window is creating or destorying:%s", changing ? "true" : "false");
    // While this is set, onShowRequest and startWarmUp keep their hands off the engine.
    m_roomWindowChanging = changing;
}

void KivoSettingsController::onScreenCountChanged(int count)
{
    Q_UNUSED(count);
    // Uses the member and not model(), so that a screen change does not create the model as a side
    // effect.
    if (m_settingsModel)
        m_settingsModel->onUpdateScreenNamesRequest();
    if (m_mainView && !m_mainView->isHidden())
        kivoBringToFront(m_mainView.data());
}

// Makes the hot key window on the first call and places it then. Later calls just bring it to the
// front, so it stays where the user moved it.
void KivoSettingsController::showHotKeyWindow()
{
    if (!m_hotKeyWindow) {
        // A transient child of the settings window, so that it stays above it.
        m_hotKeyWindow = new KivoHotKeyWindow(this, KivoUtils::WindowTool);
        if (m_mainView) {
            // windowHandle() is null until a widget has a native window; asking for winId()
            // creates it, on both windows, before one is made the transient parent of the other.
            m_hotKeyWindow->winId();
            m_mainView->winId();
            m_hotKeyWindow->windowHandle()->setTransientParent(m_mainView->windowHandle());
            // Centred over the settings window, and whole on its screen.
            QRect place(QPoint(), m_hotKeyWindow->size());
            place.moveCenter(m_mainView->frameGeometry().center());
            if (QScreen *screen = m_mainView->screen()) {
                const QRect room = screen->availableGeometry();
                // Keeps the window inside the screen's free area: with 0 to 1919 and a width of
                // 600, left is held between 0 and 1320. For a window wider than the screen the
                // inner qMax makes the upper bound equal the lower, so its left edge stays
                // visible.
                place.moveLeft(qBound(room.left(), place.left(), qMax(room.left(), room.right() + 1 - place.width())));
                place.moveTop(qBound(room.top(), place.top(), qMax(room.top(), room.bottom() + 1 - place.height())));
            }
            m_hotKeyWindow->move(place.topLeft());
        }
    }
    kivoBringToFront(m_hotKeyWindow.data());
}

bool KivoSettingsController::eventFilter(QObject *watched, QEvent *event)
{
    // While the window is destroyed (its children removed) it is a plain widget no more of the
    // window's class: nothing here applies to it then, and it must not be read as the window.
    auto *window = qobject_cast<KivoWindow *>(watched);
    if (window && window == m_mainView.data()) {
        // Activating the settings window would put it before an open hot key window, so that one
        // is raised again.
        if (event->type() == QEvent::WindowActivate) {
            if (m_hotKeyWindow && m_hotKeyWindow->isVisible())
                showHotKeyWindow();
        } else if (event->type() == QEvent::Hide && m_container) {
            if (auto *feedback = qobject_cast<KivoSettingsFeedbackPage *>(m_container->page(kKivoSettingsPageFeedback)))
                feedback->clearInput();
        }
    }
    // Events are just observed here; the window still handles them itself.
    return QObject::eventFilter(watched, event);
}

void KivoSettingsController::onShowTip(const QString &tip, int type)
{
    KivoWindow *window = mainView();
    // The tip starts below the title bar: 30 px of title plus the 16 px offset puts it 46 px from
    // the top.
    const int titleHeight = m_closeButton ? m_closeButton->parentWidget()->height() : 30;
    KivoIndicatorWrapper::showTopTip(window, type, tip, kTipDurationMs, titleHeight + kTipOffset);
}

void KivoSettingsController::onShowTip(const QString &tip)
{
    onShowTip(tip, kDefaultTipType);
}

// Shows a question with cancel and confirm over the settings window. Anything other than the
// confirm button, including a dialog closed without a button, counts as cancel. An empty callback
// is allowed and skipped.
void KivoSettingsController::showDialog(const QString &title, const QString &text, const QString &name,
                                        std::function<void()> onConfirm, std::function<void()> onCancel)
{
    KivoIndicatorWrapper::DialogParam param;
    param.titleText = title;
    if (!name.isEmpty())
        param.dialogName = name;
    param.objectName = QStringLiteral("dialog_common");
    param.styleName = QStringLiteral("dialog_common");
    param.embedded = false;
    param.initFunc = [](QWidget *dialog) {
        // Painting is held back until the dialog has been moved to its place below, so it does not
        // flash up elsewhere first.
        dialog->setUpdatesEnabled(false);
        dialog->setWindowModality(Qt::WindowModal);
    };
    // The pressed button is recognised by its caption, so the text is fixed here once and used for
    // both the button and the comparison.
    const QString confirm = kText_confirm;
    KivoWindow *window = mainView();
    QWidget *dialog = KivoIndicatorWrapper::showDialog(
        window, text, {kText_cancel, confirm},
        [confirm, onConfirm, onCancel](KivoToolButton *clicked, bool) {
            if (clicked && clicked->text() == confirm) {
                if (onConfirm)
                    onConfirm();
            } else if (onCancel) {
                onCancel();
            }
        },
        param);
    if (!dialog)
        return;
    const QRect frame = window->geometry();
    dialog->move(frame.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
    dialog->setUpdatesEnabled(true);
    dialog->show();
}

// ---------------------------------------------------------------------------------------------
// Configuration and page wiring

QVariantList KivoSettingsController::parseSettingsConfig(const QByteArray &document)
{
    QJsonParseError error;
    const QJsonDocument json = KivoJsonReader::read(document, &error);
    if (error.error != QJsonParseError::NoError)
        return QVariantList();
    // Both forms end up as a list: an array as it stands, a single object as a list of one. A
    // broken document gives an empty list, which loadSettingsConfig takes as not loaded.
    if (json.isArray())
        return json.array().toVariantList();
    if (json.isObject())
        return QVariantList{json.object().toVariantMap()};
    return QVariantList();
}

// Reads the page entries from the first map of the configuration: a key whose value is itself a
// map names a page. Entries without "visible" or "index" keep the defaults of PageConfigEntry.
QList<KivoSettingsController::PageConfigEntry> KivoSettingsController::pageConfigsOf(const QVariantList &settingsConfig)
{
    QList<PageConfigEntry> entries;
    // An empty top-level array has no page entries.
    if (settingsConfig.isEmpty())
        return entries;
    const QVariantMap first = settingsConfig.first().toMap();
    for (auto it = first.cbegin(); it != first.cend(); ++it) {
        if (it.value().type() != QVariant::Map)
            continue;
        const QVariantMap page = it.value().toMap();
        PageConfigEntry entry;
        entry.id = it.key();
        if (page.contains(QStringLiteral("visible")))
            entry.visible = page.value(QStringLiteral("visible")).toString();
        if (page.contains(QStringLiteral("index")))
            entry.index = page.value(QStringLiteral("index")).toInt();
        entries.append(entry);
    }
    // The map is walked in key order, and a stable sort keeps that order among equal indexes: b
    // with 2, c with 1 and a with 2 come out as c, a, b.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const PageConfigEntry &a, const PageConfigEntry &b) { return a.index < b.index; });
    return entries;
}

// No value counts as visible. The comparison is exact, so "True" or "yes" hides a page; a JSON
// boolean true arrives as "true".
bool KivoSettingsController::isPageVisible(const QString &visible)
{
    return visible.isEmpty() || visible == QLatin1String("true") || visible == QLatin1String("1");
}

// Called from both initialize and model(), whichever comes first; a filled configuration is not
// read again. After a failed or empty read the next call tries again.
void KivoSettingsController::loadSettingsConfig()
{
    if (!m_settingsConfig.isEmpty())
        return;
    QFile file(QStringLiteral(":/config/settings"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const QByteArray document = file.readAll();
    file.close();
    m_settingsConfig = parseSettingsConfig(document);
    m_pageConfigs = pageConfigsOf(m_settingsConfig);
}

QList<KivoSettingsController::PageConfigEntry> KivoSettingsController::pageConfigs() const
{
    return m_pageConfigs;
}

// Wires one page to the model by its concrete class. addPages calls it once per new page; a second
// call would double the connections. The camera, audio, record and accessibility branches put the
// model's values into the page before connecting its change signals, so that filling the page does
// not come back as a user's choice.
void KivoSettingsController::connectUi(QWidget *page)
{
    if (!page || !m_settingsModel) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] invalid params");
        return;
    }
    KivoSettingsModel *settingsModel = m_settingsModel;
    KivoSettingsModelPrivate *priv = settingsModel->privateModel();

    if (auto *camera = qobject_cast<KivoSettingsCameraPage *>(page)) {
        KIVO_LOG(kModule, "[%s][%s] connect camera page");
        camera->enableFlip(settingsModel->isCameraFlipEnabled());
        camera->enableVideoFillMode(settingsModel->isCameraFillModeEnabled());
        camera->attachDisableCameraEnterRoomAction(settingsModel->disableCameraEnterRoomAction());
        KivoDeviceStringListModel *cameras = settingsModel->cameraListModel();
        connect(camera, &KivoSettingsCameraPage::sharpnessListIndexChanged, settingsModel,
                &KivoSettingsModel::setCurrentCameraSharpness_fromui);
        connect(cameras, &KivoDeviceStringListModel::cameraSharpnessChanged_toui, camera,
                &KivoSettingsCameraPage::setSharpnessListIndex);
        // onShowRequest takes this connection off and on again around its own sharpness update.
        connect(settingsModel, &KivoSettingsModel::currentCameraSharpnessChanged, this,
                &KivoSettingsController::onCurrentCameraSharpnessChanged);
        connect(camera, &KivoSettingsCameraPage::flipEnabledChanged, settingsModel,
                &KivoSettingsModel::enableCameraFlip_fromui);
        connect(cameras, &KivoDeviceStringListModel::cameraFlipEnableChanged_toui, camera,
                &KivoSettingsCameraPage::enableFlip);
        connect(camera, &KivoSettingsCameraPage::fillModeChanged, settingsModel,
                &KivoSettingsModel::enableVideoFill_fromui);
        connect(cameras, &KivoDeviceStringListModel::cameraFillModeChanged_toui, camera,
                &KivoSettingsCameraPage::enableVideoFillMode);
    } else if (auto *audio = qobject_cast<KivoSettingsAudioPage *>(page)) {
        KIVO_LOG(kModule, "[%s][%s] connect microphone page");
        audio->setMicrophoneVolumeRange(0, 100, 1);
        audio->attachMicrophoneTestAction(settingsModel->microphoneTestAction());
        audio->enableMicrophoneAGC(settingsModel->microphoneAGCAction()->isChecked());
        audio->attachAutoMutedEnterRoomAction(settingsModel->microphoneAutoMutedEnterRoomAction());
        audio->setSpeakerVolumeRange(0, 100, 1);
        audio->attachSpeakerTestAction(settingsModel->speakerTestAction());
        KivoDeviceStringListModel *microphones = settingsModel->microphoneListModel();
        KivoDeviceStringListModel *speakers = settingsModel->speakerListModel();
        // triggered comes from a user's click and not from setChecked, so the check marks set by
        // the test methods do not start a test again.
        connect(settingsModel->microphoneTestAction(), &QAction::triggered, this,
                &KivoSettingsController::enableMicrophoneVolumeTest);
        connect(audio, &KivoSettingsAudioPage::microphoneVolumeChangedRequested, settingsModel,
                &KivoSettingsModel::setCurrentMicrophoneVolume_fromui);
        connect(microphones, &KivoDeviceStringListModel::currentMicrophoneVolumeChanged_toui, audio,
                &KivoSettingsAudioPage::setMicrophoneDeviceVolume);
        connect(microphones, &KivoDeviceStringListModel::microphoneVolumeWave_toui, audio,
                &KivoSettingsAudioPage::setMicrophoneCaptureVolumeWave);
        // Goes through the controller, which turns the state round: gain control on means volume
        // slider off.
        connect(microphones, &KivoDeviceStringListModel::microphoneAGCEnableStateChanged_toui, this,
                &KivoSettingsController::onMicrophoneAGCStateChanged);
        connect(settingsModel, &KivoSettingsModel::microphoneAGCStateChanged, audio,
                &KivoSettingsAudioPage::enableMicrophoneAGC);
        connect(settingsModel->speakerTestAction(), &QAction::triggered, this,
                &KivoSettingsController::enableSpeakerVolumeTest);
        connect(audio, &KivoSettingsAudioPage::speakerVolumeChangedRequested, settingsModel,
                &KivoSettingsModel::setCurrentSpeakerVolume_fromui);
        connect(speakers, &KivoDeviceStringListModel::currentSpeakerVolumeChanged_toui, audio,
                &KivoSettingsAudioPage::setSpeakerDeviceVolume);
        connect(speakers, &KivoDeviceStringListModel::speakerVolumeWave_toui, audio,
                &KivoSettingsAudioPage::setSpeakerCaptureVolumeWave);
    } else if (auto *quality = qobject_cast<KivoSettingsVideoQualityPage *>(page)) {
        KIVO_LOG(kModule, "[%s][%s] connect quality page");
        // One row per level tier; the page's row is a tier, the model takes a level-list position.
        quality->setQualityLevelModel(priv->qualityLevelModel());
        const QVector<QSize> resolutions = settingsModel->resolutionList();
        const QVector<uint> bitrates = settingsModel->bitrateList();
        const QVector<uint> framerates = settingsModel->framerateList();
        // Resolution and frame rate are given to the page as positions in their lists, bitrate as
        // the value itself in steps of 1024. The bitrate list has to be in ascending order,
        // because its ends are taken as the range. With an empty list the page's own range stays.
        quality->setResolutionRange(0, resolutions.size() - 1, 1);
        if (!bitrates.isEmpty())
            quality->setBitrateRange(int(bitrates.first()), int(bitrates.last()), 1024);
        quality->setFramerateRange(0, framerates.size() - 1, 1);
        QPointer<KivoSettingsModelPrivate> target(priv);
        connect(quality, &KivoSettingsVideoQualityPage::qualityLevelChangedRequested, priv, [target](int tier) {
            if (target)
                target->setQualityLevel_fromui(target->levelPosition(tier));
        });
        connect(quality, &KivoSettingsVideoQualityPage::resolutionChangedRequested, priv,
                &KivoSettingsModelPrivate::setResolution_fromui);
        connect(quality, &KivoSettingsVideoQualityPage::bitrateChangedRequested, priv,
                &KivoSettingsModelPrivate::setBitrate_fromui);
        // The page sends a position and the model takes a frame rate, so the list is copied into
        // the function to translate. A position outside the list is dropped.
        connect(quality, &KivoSettingsVideoQualityPage::framerateChangedRequested, priv, [target, framerates](int position) {
            if (target && position >= 0 && position < framerates.size())
                target->setFramerate_fromui(int(framerates.at(position)));
        });
        connect(priv, &KivoSettingsModelPrivate::currentVideoQualityLevelChanged_toui, quality,
                [quality](int level, int) { quality->setCurrentQualityLevel(level); });
        connect(priv, &KivoSettingsModelPrivate::currentResolutionChanged_toui, quality,
                &KivoSettingsVideoQualityPage::setCurrentResolution);
        connect(priv, &KivoSettingsModelPrivate::currentBitrateChanged_toui, quality,
                [quality](uint bitrate, int) { quality->setCurrentBitrate(int(bitrate), int(bitrate)); });
        // The model announces value then index, the page wants index then value; the function
        // swaps them.
        connect(priv, &KivoSettingsModelPrivate::currentFramerateChanged_toui, quality,
                [quality](uint framerate, int index) { quality->setCurrentFramerate(index, int(framerate)); });
        // The page opens on the model's values: the model announces changes only, and the values
        // restored before the window was built are no change. Values not yet restored (not in
        // their lists) wait for the restore's announcement.
        int position = -1;
        const QSize resolution = settingsModel->currentResolution(&position);
        if (position >= 0)
            quality->setCurrentResolution(resolution, position);
        const uint bitrate = settingsModel->currentBitrate(&position);
        if (position >= 0)
            quality->setCurrentBitrate(int(bitrate), int(bitrate));
        const uint framerate = settingsModel->currentFramerate(&position);
        if (position >= 0)
            quality->setCurrentFramerate(position, int(framerate));
        quality->setCurrentQualityLevel(settingsModel->currentVideoQualityLevel());
    } else if (auto *network = qobject_cast<KivoSettingsNetworkQualityPage *>(page)) {
        KIVO_LOG(kModule, "[%s][%s] connect network page");
        connect(priv, &KivoSettingsModelPrivate::selfMainStreamQualityChanged_toui, network,
                &KivoSettingsNetworkQualityPage::setDetail);
    } else if (auto *record = qobject_cast<KivoSettingsRecordPage *>(page)) {
        KIVO_LOG(kModule, "[%s][%s] connect record page");
        record->setAreaModel(settingsModel->recordAreaListModel());
        record->setAreaIndex(settingsModel->recordArea());
        record->setFormatModel(settingsModel->recordFormatListModel());
        record->setFormatIndex(settingsModel->recordFormat());
        record->setSavedPath(settingsModel->recordSavePath());
        record->setOpenFolderEnabled(settingsModel->isRecordOpenFolderEnabled());
        connect(record, &KivoSettingsRecordPage::areaIndexChanged, priv,
                &KivoSettingsModelPrivate::setCurrentRecordArea_fromui);
        connect(record, &KivoSettingsRecordPage::formatIndexChanged, priv,
                &KivoSettingsModelPrivate::setCurrentRecordFormat_fromui);
        connect(record, &KivoSettingsRecordPage::savedPathChanged, priv,
                &KivoSettingsModelPrivate::setCurrentRecordSavePath_fromui);
        connect(record, &KivoSettingsRecordPage::openFolderEnableChanged, priv,
                &KivoSettingsModelPrivate::enableRecordOpenFolder_fromui);
        // onShowTip has two overloads, so the one with a tip type has to be named.
        connect(record, &KivoSettingsPage::tipRequest, this,
                qOverload<const QString &, int>(&KivoSettingsController::onShowTip));
    } else if (auto *general = qobject_cast<KivoAccessibilityPage *>(page)) {
        KIVO_LOG(kModule, "[%s][%s] connect accessibility page");
        const bool multiScreen = multiScreenSupported();
        if (multiScreen)
            general->setAutoDetected(settingsModel->screenAutoDetectAction()->isChecked());
        general->setCacheSize(KivoCacheManager::instance()->cacheSizeText());
        general->setAutoRunName(applicationName());
        general->setLanguageModel(settingsModel->languageListModel());
        general->setCurrentLanguageIndex(settingsModel->currentLanguage());
        // Without multi-screen support the screen mode and detection parts get neither values nor
        // connections.
        if (multiScreen) {
            connect(priv, &KivoSettingsModelPrivate::screenListChanged_toui, general,
                    &KivoAccessibilityPage::setScreenModeModel);
            // Asked for after the connection above, so that a list announced by this call reaches
            // the page, and before modeChanged is connected, so that filling the list does not
            // count as a choice of mode.
            settingsModel->onUpdateScreenNamesRequest();
            connect(general, &KivoAccessibilityPage::modeChanged, settingsModel, &KivoSettingsModel::screenModeSelChanged);
            connect(general, &KivoAccessibilityPage::modeChanged, priv,
                    &KivoSettingsModelPrivate::screenModeSelChanged_fromui);
            connect(general, &KivoAccessibilityPage::autoDetectedChanged, priv,
                    &KivoSettingsModelPrivate::enableScreenAutoDetect_fromui);
        }
        connect(general, &KivoAccessibilityPage::cacheClearRequest, this, &KivoSettingsController::onCacheClearRequest);
        connect(KivoCacheManager::instance(), &KivoCacheManager::clearFinished, this,
                &KivoSettingsController::onFileCacheClearFinished);
        connect(general, &KivoAccessibilityPage::hotkeyWindowShowRequested, this,
                &KivoSettingsController::showHotKeyWindow);
        connect(general, &KivoAccessibilityPage::uploadLogRequested, this, &KivoSettingsController::onUploadLogRequested);
        connect(general, &KivoAccessibilityPage::currentLanguageChanged, this,
                &KivoSettingsController::onCurrentLanguageChanged);
        connect(general, &KivoAccessibilityPage::autoRunClicked, this, &KivoSettingsController::onAutoRunClicked);
    } else if (auto *statistics = qobject_cast<KivoSettingsStatisticsPage *>(page)) {
        KIVO_LOG(kModule, "[%s][%s] connect statistics page");
        statistics->setAppName(applicationName());
        statistics->setStreamInfoModel(settingsModel->streamInfoModel());
    } else if (qobject_cast<KivoSettingsWatermarkPage *>(page)) {
        KIVO_LOG(kModule, "[%s][%s] connect watermark page");
    } else if (auto *feedback = qobject_cast<KivoSettingsFeedbackPage *>(page)) {
        KIVO_LOG(kModule, "[%s][%s] connect feedback page");
        const QList<QPair<QString, QString>> types = {
            {kText_functional_advice, kText_functional_advice_desc},
            {kText_product_experience, kText_product_experience_desc},
            {kText_program_failure, kText_program_failure_desc},
            {kText_feedback_others, kText_feedback_others_desc}};
        QStringList rows;
        // A row reads type(description), built from the two translated texts.
        for (const auto &type : types)
            rows << type.first + QStringLiteral("(") + type.second + QStringLiteral(")");
        // The page is the model's parent, so the model is deleted along with it.
        feedback->setQuestionTypeModel(new QStringListModel(rows, feedback));
        connect(feedback, &KivoSettingsFeedbackPage::commitFeedback, this, &KivoSettingsController::onCommitFeedback);
    } else if (auto *security = qobject_cast<KivoSettingsSecurityPage *>(page)) {
        KivoSecurityInfoModel *devices = settingsModel->securityInfoModel();
        security->setSecurityInfoModel(devices);
        connect(devices, &KivoSecurityInfoModel::kickoutDevice, this, &KivoSettingsController::onKickOutDevice);
    } else if (auto *about = qobject_cast<KivoSettingsAboutPage *>(page)) {
        KIVO_LOG(kModule, "[%s][%s] connect information page");
        // The same filling is repeated by onPreferenceUpdated, since the preferences may arrive
        // after the page was built.
        fillAboutPage(about);
        connect(about, &KivoSettingsAboutPage::settingsResetRequested, this, &KivoSettingsController::onResetRequested);
        connect(about, &KivoSettingsAboutPage::upgradeCheckRequest, this, &KivoSettingsController::onUpgradeCheckResponse);
    }
}

// Moves the preview stream, tests and microphone from the needs of one page to those of the next.
// The old page is left before the new one is entered, and an empty name skips that side, which
// onShowRequest uses. In a meeting, whatever the user is already sending is left untouched.
void KivoSettingsController::onCurrentPageChanged(QString fromItem, QString toItem)
{
    KIVO_LOG(kModule, "[%s][%s] from:%s, to:%s", qUtf8Printable(fromItem), qUtf8Printable(toItem));
    KivoSettingsModel *settingsModel = model();
    KivoRoomService *room = roomService();
    const bool inMeeting = room != nullptr;
    const bool videoOn = ownVideoOn();
    const bool muted = ownUserMuted();
    KivoStreamManager *streams = settingsModel->streamManager();
    const QSharedPointer<KivoStreamModelQt> preview = streams ? streams->localPreviewStream() : nullptr;
    // muteSound exists on the local stream class alone. The cast gives null for another kind of
    // stream, or for none, and the sound steps are then skipped.
    auto *localPreview = qobject_cast<KivoLocalStreamModel *>(preview.data());

    if (fromItem == kKivoSettingsPageCamera) {
        // With the own video on in a meeting the stream is still needed there; the preview picture
        // then just stops being presented.
        if (preview && (!inMeeting || !videoOn)) {
            preview->setVideoActive(false);
            preview->enablePlay(false);
        }
        settingsModel->selfPreviewSource()->stopPresent();
    } else if (fromItem == kKivoSettingsPageAudio) {
        settingsModel->microphoneTestAction()->setChecked(false);
        settingsModel->speakerTestAction()->setChecked(false);
        // Done before the stream's sound and audio are switched off below, because ending the
        // microphone test also takes back the loopback it set on the stream manager.
        enableMicrophoneVolumeTest(false);
        enableSpeakerVolumeTest(false);
        if (localPreview)
            localPreview->muteSound(true);
        if (preview && (!inMeeting || muted))
            preview->setAudioActive(false);
        if (preview && inMeeting && !videoOn)
            preview->enablePlay(false);
    }

    if (toItem == kKivoSettingsPageCamera) {
        // The user's video is off in the meeting, so the meeting layer is told to stop its side
        // before the preview uses the camera. Without registered hooks the step is skipped.
        if (inMeeting && !videoOn) {
            const QSharedPointer<KivoUserModelQt> user = currentUser();
            if (IKivoSettingsMeetingHooks *meeting = IKivoSettingsMeetingHooks::registered(); user && meeting)
                meeting->stopUserVideo(user->id());
        }
        if (!inMeeting || !videoOn) {
            // The chosen camera is set before the stream is made active, so the preview opens on
            // the right device.
            if (KivoDeviceManager *devices = settingsModel->deviceManager())
                devices->setCurrentCamera(settingsModel->currentCameraId());
            if (preview) {
                preview->setVideoActive(true);
                preview->setExtendLayer(false);
            }
        }
        // Comes last, once the stream is active. With the own video already on in a meeting this
        // is the sole step, and the preview shows the running stream.
        settingsModel->selfPreviewSource()->startPresent();
    } else if (toItem == kKivoSettingsPageAudio) {
        if (m_container) {
            if (auto *audio = qobject_cast<KivoSettingsAudioPage *>(m_container->page(kKivoSettingsPageAudio)))
                audio->updateTestButtonTexts();
        }
        // The level display needs a live microphone even for a muted user; onMainViewHidden
        // restores the meeting's state.
        settingsModel->enableMicrophone(true);
        if (localPreview)
            localPreview->muteSound(false);
        // The audio page needs no camera, so it is switched off unless the meeting is using it.
        if (preview && (!inMeeting || !videoOn))
            preview->setVideoActive(false);
        if (preview && (!inMeeting || muted)) {
            // Switched off first, so that the next call is a real change even when the audio was
            // already active.
            preview->setAudioActive(false);
            preview->setAudioActive(true);
        }
        if (preview && (!inMeeting || !videoOn))
            preview->setExtendLayer(false);
    } else if (toItem == kKivoSettingsPageAccessibility) {
        if (m_container) {
            if (auto *general = qobject_cast<KivoAccessibilityPage *>(m_container->page(kKivoSettingsPageAccessibility)))
                general->setCacheSize(KivoCacheManager::instance()->cacheSizeText());
        }
    } else if (toItem == kKivoSettingsPageSecurity) {
        // The device list is queried anew on each visit and filled in when the answer arrives.
        updateDevicesInfo();
    }
}

// ---------------------------------------------------------------------------------------------
// Device tests, statistics, the media engine without a meeting and the settings actions: the
// least these slots do until their own work is done.

bool KivoSettingsController::baseInitialisedForSettings()
{
    KivoPreference *pref = preference();
    // An id of 0 means none is configured. Without that test, 0 on both sides would compare equal
    // and pass for an initialised engine.
    return pref && pref->appId() != 0 && kivo_base_get_appid() == pref->appId();
}

// Starts the engine for the settings window and returns true when a completion through
// roomSDKInitFinished is to be waited for. False covers a room being present, an engine already
// up, no application id and a failed start; the last alone sets m_baseStartFailed, which is how
// onShowRequest tells it apart.
bool KivoSettingsController::virtualInitSDK()
{
    if (roomService()) {
        KIVO_LOG(kModule, "[%s][%s] room is available");
        return false;
    }
    if (baseInitialisedForSettings()) {
        KIVO_LOG(kModule, "[%s][%s] sdk had virtual inited.");
        return false;
    }
    KivoPreference *pref = preference();
    KivoAppMiscService *misc = appMisc();
    const uint32_t appId = pref ? pref->appId() : 0;
    if (appId == 0) {
        // Without a configured application id the base cannot be started for this client.
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] no application id configured");
        return false;
    }
    KIVO_LOG(kModule, "[%s][%s] init by appid: %u, biz type: %d", appId, kBusinessType);
    if (misc) {
        // The completion slot is connected before the engine is started, so an early answer is not
        // missed, and removed first so that a second attempt does not connect it twice.
        disconnect(misc, &KivoAppMiscService::roomSDKInitFinished, this, &KivoSettingsController::onRoomSDKInitFinished);
        connect(misc, &KivoAppMiscService::roomSDKInitFinished, this, &KivoSettingsController::onRoomSDKInitFinished);
    }
    kivo_video_external_render_enable(1, 0);
    const int businessResult = kivo_base_set_business_type(kBusinessType);
    // The signature is the deployment's, always handed over as its 32 bytes.
    QByteArray signature = (pref ? pref->appSign() : QString()).toUtf8().left(kSignatureLength);
    // Padded with zero bytes to the fixed length: 20 bytes get 12 more. The cut to 32 above keeps
    // the count from going negative.
    signature.append(QByteArray(kSignatureLength - signature.size(), '\0'));
    const int initResult =
        kivo_base_init(appId, reinterpret_cast<const unsigned char *>(signature.constData()), kSignatureLength);
    KIVO_LOG(kModule, "[%s][%s] set business type result:%s, base init result:%s",
             businessResult == 0 ? "true" : "false", initResult == 0 ? "true" : "false");
    m_baseStartFailed = initResult != 0;
    // A start that failed sends no completion to wait for, so the warm-up ends here.
    if (m_baseStartFailed)
        m_warmUp = false;
    return initResult == 0;
}

// Counterpart of virtualInitSDK; returns true when the engine was really shut down. It leaves the
// engine alone while a room exists or when it does not run under the configured application id.
bool KivoSettingsController::virtualUnitSDK()
{
    // Comes before the early returns, so that a start still pending when the window is hidden does
    // not open the window afterwards.
    if (KivoAppMiscService *misc = appMisc())
        disconnect(misc, &KivoAppMiscService::roomSDKInitFinished, this, &KivoSettingsController::onRoomSDKInitFinished);
    if (roomService()) {
        KIVO_LOG(kModule, "[%s][%s] room service still available.");
        return false;
    }
    KIVO_LOG(kModule, "[%s][%s] sdk app id:%u", kivo_base_get_appid());
    if (!baseInitialisedForSettings()) {
        KIVO_LOG(kModule, "[%s][%s] sdk had not virutal inited before");
        return false;
    }
    const int businessResult = kivo_base_set_business_type(kBusinessType);
    KIVO_LOG(kModule, "[%s][%s] set business type result:%s", businessResult == 0 ? "true" : "false");
    KIVO_LOG(kModule, "[%s][%s] sdk ready to virtual uninit");
    kivo_base_uninit();
    return true;
}

// Takes up the show request that had to wait for the engine. The connection serves for one
// completion and is removed first; virtualInitSDK makes a new one for the next start.
void KivoSettingsController::onRoomSDKInitFinished(int errorCode)
{
    if (KivoAppMiscService *misc = appMisc())
        disconnect(misc, &KivoAppMiscService::roomSDKInitFinished, this, &KivoSettingsController::onRoomSDKInitFinished);
    KIVO_LOG(kModule, "[%s][%s] error code: %d", errorCode);
    if (errorCode == 0) {
        // The engine is up now, so this second pass gets beyond virtualInitSDK and attaches
        // devices, streams and pages.
        const bool shown = onShowRequest();
        KIVO_LOG(kModule, "[%s][%s] show request result:%s", shown ? "true" : "false");
        if (m_warmUp) {
            // The warm-up has done its work once the engine started, so the engine is released
            // again right away. The flag is cleared after the call, because the hide reads it to
            // skip the preview.
            onMainViewHidden();
            m_warmUp = false;
        } else if (shown) {
            if (m_settingsModel)
                m_settingsModel->applyCurrentSettings();
            // A show made while the engine was starting found it up and has placed and shown the
            // window already; placing it again would hide it for a moment, which releases the
            // engine.
            KivoWindow *window = mainView();
            if (!window->isVisible()) {
                updateMainViewPosition(false);
                window->show();
            }
        }
    } else {
        // A failed start ends the warm-up; the next show of the window starts the engine again.
        m_warmUp = false;
    }
    KIVO_LOG(kModule, "[%s][%s] exit");
}

// Hands devices and streams over from the settings window's virtual managers to those of the
// meeting, then applies the current choices to them.
void KivoSettingsController::onRoomLogin()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    KivoSettingsModel *settingsModel = model();
    KivoSettingsModelPrivate *priv = settingsModel->privateModel();
    // The device signals are off while the virtual managers go, so that their removal is not taken
    // for devices being unplugged, and are bound again afterwards.
    priv->devices->connectDeviceSignals(false);
    priv->unitVirtualDeviceManager();
    priv->unitVirtualStreamManager();
    priv->devices->connectDeviceSignals(true);
    // The meeting's device manager does not know the camera chosen in the settings, so it is told
    // here.
    if (KivoDeviceManager *devices = settingsModel->deviceManager())
        devices->setCurrentCamera(settingsModel->currentCameraId());
    settingsModel->applyCurrentSettings();
    // The stored handle may belong to a stream of an earlier meeting; it is dropped so that the
    // network page gets figures from one stream alone.
    if (m_selfQualityConnection)
        disconnect(m_selfQualityConnection);
    m_selfQualityConnection = QMetaObject::Connection();
    const QSharedPointer<KivoUserModelQt> user = currentUser();
    if (const auto stream = user ? user->stream(true) : nullptr)
        m_selfQualityConnection = connect(stream.data(), &KivoStreamModelQt::qualityDetailUpdated, settingsModel,
                                          &KivoSettingsModel::setSelfMainStreamQuality);
    priv->updatePreviewPlayParams();
}

QSharedPointer<KivoRoomModelQt> KivoSettingsController::currentRoom()
{
    KivoRoomService *room = roomService();
    KivoRoomEngine *engine = room ? room->roomEngine() : nullptr;
    KivoRoomManager *manager = engine ? engine->roomManager() : nullptr;
    return manager ? manager->currentRoom() : nullptr;
}

// Reads the member list once as it stands and then follows its changes. Disconnecting first keeps
// repeated calls at one connection.
void KivoSettingsController::onRoomPrepared()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    onMemberListUpdated();
    if (const QSharedPointer<KivoRoomModelQt> room = currentRoom()) {
        disconnect(room.data(), &KivoRoomModelQt::memberListUpdated, this, &KivoSettingsController::onMemberListUpdated);
        connect(room.data(), &KivoRoomModelQt::memberListUpdated, this, &KivoSettingsController::onMemberListUpdated);
    }
}

void KivoSettingsController::onRoomLogout()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (const QSharedPointer<KivoRoomModelQt> room = currentRoom())
        disconnect(room.data(), &KivoRoomModelQt::memberListUpdated, this, &KivoSettingsController::onMemberListUpdated);
    // The handle is reset after use, so a second logout or the next login does not disconnect it
    // again.
    if (m_selfQualityConnection)
        disconnect(m_selfQualityConnection);
    m_selfQualityConnection = QMetaObject::Connection();
}

// Gives the pages the current device lists on each show. It does nothing without pages, and pages
// left out of the window are skipped.
void KivoSettingsController::updateDeviceParams()
{
    if (!m_settingsModel) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] invalid model");
        return;
    }
    if (!m_container)
        return;
    for (const PageConfigEntry &entry : qAsConst(m_pageConfigs)) {
        KivoSettingsPage *page = m_container->page(entry.id);
        if (!page)
            continue;
        // Signals sent by the page itself while its lists are filled are held back, so they do not
        // pass for choices of the user.
        const QSignalBlocker blocker(page);
        if (auto *camera = qobject_cast<KivoSettingsCameraPage *>(page)) {
            camera->setCameraListModel(m_settingsModel->cameraListModel());
        } else if (auto *audio = qobject_cast<KivoSettingsAudioPage *>(page)) {
            audio->setMicrophoneListModel(m_settingsModel->microphoneListModel());
            audio->setSpeakerListModel(m_settingsModel->speakerListModel());
        } else if (auto *statistics = qobject_cast<KivoSettingsStatisticsPage *>(page)) {
            // The statistics page is shown during a meeting only, so the system figures are not
            // gathered otherwise.
            if (roomService())
                statistics->setSystemInfo(KivoWindowsUtils::getCpuInfo(), KivoWindowsUtils::getMemoryMBSize());
        }
    }
}

// Starts or stops the usage timer and shows or hides the page's row. The id tells whether a timer
// runs, so repeated calls with the same value neither start a second one nor kill one twice.
void KivoSettingsController::enableStatisticsPage(bool enabled)
{
    KIVO_LOG(kModule, "[%s][%s] enabled:%s, usage time id:%d", enabled ? "true" : "false", m_statisticsTimerId);
    if (enabled && !m_statisticsTimerId) {
        m_statisticsTimerId = startTimer(kivoScaledMs(kStatisticsIntervalMs), Qt::CoarseTimer);
        KIVO_LOG(kModule, "[%s][%s] start usage timer: %d", m_statisticsTimerId);
    } else if (!enabled && m_statisticsTimerId) {
        KIVO_LOG(kModule, "[%s][%s] kill usage timer:%d", m_statisticsTimerId);
        killTimer(m_statisticsTimerId);
        m_statisticsTimerId = 0;
    }
    // Rebuilds the member connections in both cases; without a room that simply clears them.
    onMemberListUpdated();
    if (m_container)
        m_container->setPageVisible(kKivoSettingsPageStatistics, enabled);
}

void KivoSettingsController::onStatisticsTick()
{
    auto *page = m_container ? qobject_cast<KivoSettingsStatisticsPage *>(m_container->page(kKivoSettingsPageStatistics))
                             : nullptr;
    if (!page)
        return;
    page->updateUsage(KivoWindowsUtils::getCpuSelfUsage(), KivoWindowsUtils::getCpuTotalUsage() * 100,
                      int(kivo_appdc_monitor_get_memory_usage()), KivoWindowsUtils::getUsedMemoryMBSize());
    if (m_settingsModel)
        m_settingsModel->streamInfoModel()->refresh();
}

void KivoSettingsController::timerEvent(QTimerEvent *event)
{
    // An id of 0 means that timer is not running, hence the second test. Timers of neither kind go
    // to the base class.
    if (event->timerId() == m_statisticsTimerId && m_statisticsTimerId) {
        onStatisticsTick();
        return;
    }
    if (event->timerId() == m_microphoneTestTimerId && m_microphoneTestTimerId) {
        onMicrophoneTestTick();
        return;
    }
    QObject::timerEvent(event);
}

// Asks the account service for the signed-in devices; the return value tells whether the question
// was sent, not what the answer was. The list is replaced when the answer arrives, and an error
// leaves the old list in place.
bool KivoSettingsController::updateDevicesInfo()
{
    KivoAccountService *account = KivoCoreService::instance()->accountService();
    if (!account)
        return false;
    return account->queryDevicesInfo(this, [this](int error, QVariant value) {
        if (error != 0)
            return;
        QVector<KivoSecurityDeviceModel> devices;
        for (const QVariant &element : value.toList()) {
            KivoSecurityDeviceModel device;
            device.fromMap(element.toMap());
            devices.append(device);
        }
        model()->securityInfoModel()->setDevices(devices);
    });
}

// Follows the play state of the members now present. Rather than comparing old and new lists it
// drops all connections and makes them afresh, so a member who left is no longer listened to and
// one who stayed is not connected twice.
void KivoSettingsController::onMemberListUpdated()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    for (const QMetaObject::Connection &connection : qAsConst(m_memberConnections))
        disconnect(connection);
    m_memberConnections.clear();
    KivoRoomService *room = roomService();
    if (!room || !m_settingsModel)
        return;
    // Walks down to the room at each call and answers 0 when a link is absent. The loop asks again
    // before each step, so a list that shrinks meanwhile ends it, and the unchecked chain inside
    // the loop has just been proven to exist.
    auto memberCount = [room]() {
        KivoRoomEngine *engine = room->roomEngine();
        KivoRoomManager *manager = engine ? engine->roomManager() : nullptr;
        const QSharedPointer<KivoRoomModelQt> current = manager ? manager->currentRoom() : nullptr;
        return current ? current->memberListCount() : 0;
    };
    QVector<QSharedPointer<KivoUserModelQt>> members;
    for (int i = 0; i < memberCount(); ++i) {
        const QSharedPointer<KivoUserModelQt> member = room->roomEngine()->roomManager()->currentRoom()->memberAt(i);
        if (!member)
            continue;
        m_memberConnections.append(connect(member.data(), &KivoUserModelQt::mainStreamPlayStateChanged, this,
                                           &KivoSettingsController::onMemberMainStreamPlayStateChanged));
        m_memberConnections.append(connect(member.data(), &KivoUserModelQt::auxStreamPlayStateChanged, this,
                                           &KivoSettingsController::onMemberAuxStreamPlayStateChanged));
        members.append(member);
    }
    // Rows of members who left are removed here. New members get no row yet; that happens when one
    // of their streams starts playing.
    m_settingsModel->streamInfoModel()->removeIfNotIn(members);
}

void KivoSettingsController::onMemberMainStreamPlayStateChanged(QSharedPointer<KivoUserModelQt> user, int state,
                                                                int errorCode)
{
    // The signals do not say which stream they mean, so main and auxiliary have a slot of their
    // own and add it as a flag.
    onMemberStreamPlayStateChanged(user, state, errorCode, true);
}

void KivoSettingsController::onMemberAuxStreamPlayStateChanged(QSharedPointer<KivoUserModelQt> user, int state,
                                                               int errorCode)
{
    onMemberStreamPlayStateChanged(user, state, errorCode, false);
}

// Keeps one row per playing stream in the statistics: the playing state adds it, any other state
// removes it.
void KivoSettingsController::onMemberStreamPlayStateChanged(QSharedPointer<KivoUserModelQt> user, int state,
                                                            int errorCode, bool fromMainStream)
{
    if (!user) {
        KIVO_LOG(kModule, "[%s][%s] user = null, state: %d, error: %d", state, errorCode);
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] user: %s, state: %d, error: %d", qPrintable(user->toString()), state, errorCode);
    if (!m_settingsModel)
        return;
    KivoStreamInfoModel *streams = m_settingsModel->streamInfoModel();
    bool changed = false;
    if (state == kStreamPlaying) {
        int kind = 0;
        // The kind of sharing is looked up for an auxiliary stream; a main stream, or an
        // application without meeting hooks, keeps 0.
        if (!fromMainStream) {
            if (IKivoSettingsMeetingHooks *meeting = IKivoSettingsMeetingHooks::registered())
                kind = meeting->sharingKindOfUser(user->id());
        }
        changed = streams->addUser(user, fromMainStream, kind);
    } else {
        changed = streams->removeUser(user, fromMainStream);
    }
    // addUser and removeUser tell whether the list really changed, so repeated reports of the same
    // state cost no sorting and no refresh.
    if (changed) {
        const KivoRoomUserSorter sorter(true);
        streams->sortUsers([&sorter](const QSharedPointer<KivoUserModelQt> &a, const QSharedPointer<KivoUserModelQt> &b) {
            return sorter(a, b);
        });
        streams->refresh();
    }
}

// Sends the feedback and closes the window at once, without waiting for the answer. The outcome is
// therefore shown on another window, see showFeedbackResult. Empty content is refused with a tip
// and the window stays open.
void KivoSettingsController::onCommitFeedback(int category, QString contact, QString content)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (content.isEmpty()) {
        onShowTip(kText_feedback_question_hint, 1);
        return;
    }
    const QString client = QSysInfo::machineHostName();
    KIVO_LOG(kModule, "[%s][%s] category:%d, contact:%s, content:%s, client:%s", category, qUtf8Printable(contact),
             qUtf8Printable(content), qUtf8Printable(client));
    KivoAccountService *account = KivoCoreService::instance()->accountService();
    // The callback captures nothing of the controller: the result can be shown even when the
    // settings window has gone.
    const bool sent = account && account->commitFeedback(category, contact, client, content, this, [](int code) {
        KIVO_LOG(kModule, "[%s][%s] commit feedback callback code: %d", code);
        showFeedbackResult(code == 0 ? kText_thanks_for_your_feedback : kText_submit_failed);
    });
    if (m_mainView)
        m_mainView->hide();
    // A request that could not be sent ends like a refused one.
    if (!sent)
        showFeedbackResult(kText_submit_failed);
}

// Looks for a window to show the result on: the meeting's if it is visible and accepts the tip,
// else the home window. If neither is visible the result is not shown.
void KivoSettingsController::showFeedbackResult(const QString &text)
{
    KivoAppMiscService *misc = appMisc();
    QWidget *meeting = misc ? misc->primaryRoomWindow() : nullptr;
    IKivoSettingsMeetingHooks *hooks = IKivoSettingsMeetingHooks::registered();
    if (meeting && meeting->isVisible() && hooks && hooks->showTipOnMeetingWindows(text))
        return;
    QWidget *home = misc ? misc->homeWindow() : nullptr;
    if (home && home->isVisible())
        KivoIndicatorWrapper::showTopTip(home, 0, text, 2000, 64);
}

// Asks first, then requests that the device be signed out. The pages are disabled while the
// request runs, so it cannot be made twice, and both the answer and a request that was not sent
// enable them again.
void KivoSettingsController::onKickOutDevice(QString deviceId)
{
    KIVO_LOG(kModule, "[%s][%s] device id:%s", qUtf8Printable(deviceId));
    showDialog(kText_device_manager_force_offline, kText_device_manager_force_offline_confirm, QString(),
               [this, deviceId]() {
                   if (m_container)
                       m_container->setEnabled(false);
                   KivoAccountService *account = KivoCoreService::instance()->accountService();
                   const bool sent = account && account->kickoutDevice(deviceId, this, [this](int error) {
                       if (m_container)
                           m_container->setEnabled(true);
                       if (error != 0)
                           onShowTip(kText_device_manager_kickout_failed, 3);
                       else
                           updateDevicesInfo();
                   });
                   if (!sent && m_container)
                       m_container->setEnabled(true);
               },
               []() {});
}

void KivoSettingsController::onMicrophoneAGCStateChanged(bool checked)
{
    // With automatic gain control on, the volume is not the user's to set, so the slider is
    // disabled.
    if (auto *audio = audioPage())
        audio->enableMicrophoneVolumeSlider(!checked);
}

KivoSettingsAudioPage *KivoSettingsController::audioPage() const
{
    return m_container ? qobject_cast<KivoSettingsAudioPage *>(m_container->page(kKivoSettingsPageAudio)) : nullptr;
}

void KivoSettingsController::setTestActionChecked(QAction *action, bool checked)
{
    if (!action)
        return;
    // Sets the mark without telling listeners, because it reports the outcome of a test call and
    // must not cause another.
    const QSignalBlocker blocker(action);
    action->setChecked(checked);
}

// Starts or stops the microphone test; starting it ends a running speaker test. The button's mark
// is set from the result and not from the request, so a refused start leaves it unchecked.
void KivoSettingsController::enableMicrophoneVolumeTest(bool enabled)
{
    KivoSettingsModel *settingsModel = m_settingsModel;
    bool result = enabled;
    if (enabled && (!settingsModel || settingsModel->availableMicrophones().isEmpty())) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] has no available microphone, abort test");
        result = false;
    } else {
        KIVO_LOG(kModule, "[%s][%s] enabled: %s", enabled ? "true" : "false");
        KivoStreamManager *streams = settingsModel ? settingsModel->streamManager() : nullptr;
        if (enabled) {
            if (m_speakerTestPlayer)
                m_speakerTestPlayer->stop();
            // A level of 0 empties the speaker's display, which would otherwise stay at its last
            // value once the sound stops.
            settingsModel->speakerListModel()->speakerVolumeWave_toui(0);
            setTestActionChecked(settingsModel->speakerTestAction(), false);
            m_microphoneTesting = true;
            if (streams)
                streams->enableLoopback(true);
            // A start during a running test keeps the timer and its tick count, so it does not
            // lengthen the test.
            if (!m_microphoneTestTimerId)
                m_microphoneTestTimerId = startTimer(kivoScaledMs(kMicrophoneTestTickMs), Qt::CoarseTimer);
        } else {
            if (m_microphoneTestTimerId) {
                killTimer(m_microphoneTestTimerId);
                m_microphoneTestTimerId = 0;
            }
            if (settingsModel)
                settingsModel->microphoneListModel()->microphoneVolumeWave_toui(0);
            m_microphoneTesting = false;
            // Reset when the test stops, so the next one has its full 70 ticks.
            m_microphoneTestTicks = 0;
            if (streams)
                streams->enableLoopback(false);
        }
    }
    if (settingsModel)
        setTestActionChecked(settingsModel->microphoneTestAction(), result);
    if (auto *audio = audioPage())
        audio->updateTestButtonTexts();
}

// Passes the preview stream's sound level to the display once per tick; without a stream the level
// is 0.
void KivoSettingsController::onMicrophoneTestTick()
{
    ++m_microphoneTestTicks;
    int level = 0;
    KivoStreamManager *streams = m_settingsModel ? m_settingsModel->streamManager() : nullptr;
    if (const QSharedPointer<KivoStreamModelQt> preview = streams ? streams->localPreviewStream() : nullptr) {
        bool aboveThreshold = false;
        level = preview->soundLevel(aboveThreshold);
    }
    // The 70th tick ends the test. The level is set to 0 as well, because the line below still
    // sends it and would light up the display that was just cleared.
    if (m_microphoneTestTicks >= kMicrophoneTestTicks) {
        enableMicrophoneVolumeTest(false);
        level = 0;
    }
    if (m_settingsModel)
        m_settingsModel->microphoneListModel()->microphoneVolumeWave_toui(level);
}

// Plays the test sound, or stops it. Microphone and speaker tests exclude each other, so the
// microphone test is ended first. When the sound runs out, the handler connected in mainView
// unchecks the button.
void KivoSettingsController::enableSpeakerVolumeTest(bool enabled)
{
    KivoSettingsModel *settingsModel = m_settingsModel;
    bool result = enabled;
    if (enabled && (!settingsModel || settingsModel->availableSpeakers().isEmpty())) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] has no available speaker, abort test");
        result = false;
    } else {
        KIVO_LOG(kModule, "[%s][%s] enabled:%s", enabled ? "true" : "false");
        if (enabled) {
            enableMicrophoneVolumeTest(false);
            setTestActionChecked(settingsModel->microphoneTestAction(), false);
            // A sound already playing goes on and does not start from the beginning.
            if (m_speakerTestPlayer && !m_speakerTestPlayer->isPlaying())
                m_speakerTestPlayer->start();
        } else {
            if (m_speakerTestPlayer)
                m_speakerTestPlayer->stop();
            if (settingsModel)
                settingsModel->speakerListModel()->speakerVolumeWave_toui(0);
        }
    }
    if (settingsModel)
        setTestActionChecked(settingsModel->speakerTestAction(), result);
    if (auto *audio = audioPage())
        audio->updateTestButtonTexts();
}

// Turns a device report into a tip or dialog, but just while the window is visible and on the page
// that device belongs to. Reports for other pages are logged and dropped.
void KivoSettingsController::onDeviceError(QString deviceName, int errorCode)
{
    KIVO_LOG(kModule, "[%s][%s] name:%s, error code:%d", qPrintable(deviceName), errorCode);
    if (!m_container || (m_mainView && !m_mainView->isVisible())) {
        KIVO_LOG(kModule, "[%s][%s] view is nullptr");
        return;
    }
    const bool camera = deviceName == QLatin1String("camera");
    // The first camera report, whatever its code, sets the chosen camera again and starts the
    // preview once. The flag keeps a camera that goes on failing from being restarted by each of
    // its own reports.
    if (camera && !m_deviceErrorShown && m_settingsModel) {
        if (KivoDeviceManager *devices = m_settingsModel->deviceManager()) {
            devices->setCurrentCamera(m_settingsModel->currentCameraId());
            devices->startPreview(true);
        }
        m_deviceErrorShown = true;
    }
    // Code 0 is no error. It is tested after the camera step above, which is meant to run for it
    // too.
    if (errorCode == 0)
        return;
    const QString current = m_container->currentPageId();
    const bool microphone = deviceName == QLatin1String("microphone");
    const bool speaker = deviceName == QLatin1String("speaker");
    const bool onOwnPage = (camera && current == kKivoSettingsPageCamera)
        || ((microphone || speaker) && current == kKivoSettingsPageAudio);
    if (!onOwnPage)
        return;
    if (errorCode == kDeviceErrorNoDevice) {
        onShowTip(camera ? kText_device_camera_empty_tip
                         : microphone ? kText_device_microphone_empty_tip : kText_device_speaker_empty_tip,
                  kDefaultTipType);
    } else if (errorCode == kDeviceErrorPrivacy) {
        // The system's privacy settings concern camera and microphone; a speaker gets no such
        // dialog.
        if (speaker)
            return;
        const QString name = camera ? QStringLiteral("setting_dialog_camera_privacy")
                                    : QStringLiteral("setting_dialog_microphone_privacy");
        // A device may report the same error repeatedly. The dialog's name serves to find the one
        // already open, so they do not pile up.
        if (KivoIndicatorWrapper::hasDialog(mainView(), name))
            return;
        // The system's privacy page exists only on Windows 10 and later; elsewhere confirming opens nothing.
        showDialog(camera ? kText_device_camera_privacy_title : kText_device_microphone_privacy_title,
                   camera ? kText_device_camera_privacy_tip_win : kText_device_microphone_privacy_tip_win, name,
                   nullptr, nullptr);
    } else {
        const QString text = camera ? kText_camera_open_close_failed_p
                                    : microphone ? kText_mic_open_close_failed_p : kText_speaker_open_close_failed_p;
        onShowTip(text.arg(errorCode), kDefaultTipType);
    }
}

// Clears the settings first, so that the restore index then falls back to the default devices and
// quality, and switches automatic gain control on.
void KivoSettingsController::onResetRequested()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!m_settingsModel)
        return;
    m_settingsModel->clear();
    m_settingsModel->setCurrentCamera_fromui(kRestoreIndex);
    m_settingsModel->setCurrentMicrophone_fromui(kRestoreIndex);
    m_settingsModel->setCurrentSpeaker_fromui(kRestoreIndex);
    if (KivoSettingsModelPrivate *priv = m_settingsModel->privateModel())
        priv->setQualityLevel_fromui(kRestoreIndex);
    m_settingsModel->enableMicrophoneAGC(true);
}

void KivoSettingsController::onUpgradeCheckResponse()
{
    KivoAppMiscService *misc = appMisc();
    KivoUpgradeChecker *checker = misc ? misc->upgradeChecker() : nullptr;
    if (!checker)
        return;
    // The unique connection keeps several clicks during one check from showing the result several
    // times.
    connect(checker, &KivoUpgradeChecker::checkFinished, this, &KivoSettingsController::onCheckUpgradeFinished,
            Qt::UniqueConnection);
    checker->checkUpgrade(true);
}

// The connection is dropped after one result, so that checks started elsewhere in the program do
// not show a notice in the settings window.
void KivoSettingsController::onCheckUpgradeFinished(bool needUpgrade, bool isForce, int errorCode)
{
    KivoAppMiscService *misc = appMisc();
    if (KivoUpgradeChecker *checker = misc ? misc->upgradeChecker() : nullptr)
        disconnect(checker, &KivoUpgradeChecker::checkFinished, this, &KivoSettingsController::onCheckUpgradeFinished);
    if (m_container)
        m_container->showUpgradeCheckResult(needUpgrade, isForce, errorCode);
}

void KivoSettingsController::onEnvParamsChanged(QVariantMap params)
{
    Q_UNUSED(params);
}

void KivoSettingsController::onCacheClearRequest()
{
    // Shown before clear() is called, so that a clear that finishes at once still finds the
    // progress display to hide.
    KivoIndicatorWrapper::showProgressHUD(mainView(), kText_clearing_cache, QString());
    KivoCacheManager::instance()->clear();
}

// Ends the progress display started by onCacheClearRequest and has the page show the size that is
// left.
void KivoSettingsController::onFileCacheClearFinished()
{
    KivoIndicatorWrapper::hideHUD(static_cast<QObject *>(mainView()));
    onShowTip(kText_clear_cache_done, 0);
    if (auto *general = m_container ? qobject_cast<KivoAccessibilityPage *>(
                                          m_container->page(kKivoSettingsPageAccessibility))
                                    : nullptr)
        general->setCacheSize(KivoCacheManager::instance()->cacheSizeText());
}

// The pages are disabled during the upload, which prevents a second one, and enabled again in the
// callback for success and failure alike.
void KivoSettingsController::onUploadLogRequested()
{
    KivoAppMiscService *misc = appMisc();
    if (!m_container || !misc)
        return;
    m_container->setEnabled(false);
    KivoIndicatorWrapper::showProgressHUD(m_container.data(), kText_log_uploading, QString());
    // An upload may outlast the window or the controller. With either of them gone the callback
    // does nothing.
    QPointer<KivoSettingsContainer> container = m_container;
    QPointer<KivoSettingsController> self = this;
    misc->uploadLog([self, container](int code) {
        if (!container || !self)
            return;
        container->setEnabled(true);
        KivoIndicatorWrapper::hideHUD(static_cast<QObject *>(container.data()));
        QString text;
        if (code == 0)
            text = kText_log_uploaded;
        else if (code == kLogUploadLimited)
            text = kText_log_upload_limited;
        else
            text = kText_log_upload_fail_p.arg(code);
        self->onShowTip(text, code == 0 ? 2 : 3);
    });
}

// A new language is stored after a confirmation and the program then quits, so it takes effect
// with the next start. Choosing the language already in use asks nothing.
void KivoSettingsController::onCurrentLanguageChanged(int index)
{
    KivoSettingsModel *settings = model();
    if (index == settings->currentLanguage()) {
        KIVO_LOG(kModule, "[%s][%s] language wanted is current language");
        return;
    }
    showDialog(kText_settings_lang_switch_dlg_title, kText_settings_lang_switch_dlg_tip, QString(),
               [settings, index]() {
                   settings->setCurrentLanguage(index);
                   QCoreApplication::quit();
               },
               [this, settings]() {
                   // The list already shows the new choice when the question is refused, so it is
                   // set back to the language in use. Closing the dialog counts as refusing.
                   if (auto *general = m_container ? qobject_cast<KivoAccessibilityPage *>(
                                                         m_container->page(kKivoSettingsPageAccessibility))
                                                   : nullptr)
                       general->setCurrentLanguageIndex(settings->currentLanguage());
               });
}

void KivoSettingsController::onAutoRunClicked(bool clicked)
{
    KIVO_LOG(kModule, "[%s][%s] clicked:%s", clicked ? "true" : "false");
    KivoAppMiscService *misc = appMisc();
    KivoAutoRun autoRun(misc ? misc->appName() : QCoreApplication::applicationName());
    autoRun.enableAutoRun(clicked);
    KIVO_LOG(kModule, "[%s][%s] auto run info:%s", qUtf8Printable(autoRun.toString()));
}

void KivoSettingsController::onCurrentCameraSharpnessChanged(int index)
{
    Q_UNUSED(index);
    // In a meeting the sent stream gets the new picture size as well; the preview is updated in
    // either case.
    if (const QSharedPointer<KivoUserModelQt> user = currentUser())
        user->updateMainStreamParams();
    model()->privateModel()->updatePreviewPlayParams();
}

// The result is not looked at: after a failed update the page is filled with whatever the
// preferences hold.
void KivoSettingsController::onPreferenceUpdated(bool success)
{
    Q_UNUSED(success);
    KIVO_LOG(kModule, "[%s][%s] entry");
    auto *about = m_container ? qobject_cast<KivoSettingsAboutPage *>(m_container->page(kKivoSettingsPageAbout))
                              : nullptr;
    if (!about)
        return;
    KIVO_LOG(kModule, "[%s][%s] connect information page");
    fillAboutPage(about);
}

void KivoSettingsController::fillAboutPage(KivoSettingsAboutPage *about)
{
    KivoAppMiscService *misc = appMisc();
    KivoPreference *pref = misc ? misc->preference() : nullptr;
    about->setPrivacyUrl(pref ? pref->privacyPolicyLink() : QString());
    about->setTermsUrl(pref ? pref->serviceProtocolLink() : QString());
    about->setVersionInfo(misc ? misc->appVersion() : QCoreApplication::applicationVersion(),
                          pref ? pref->copyrightText() : QString());
}

// Gives other code the one settings model, creating it if need be. Null means that the service or
// its controller is not there, so callers have to test the result.
KivoSettingsModel *kivoSettingsModel()
{
    KivoAppMiscService *misc = appMisc();
    KivoSettingsController *controller = misc ? misc->settingsController() : nullptr;
    return controller ? controller->model() : nullptr;
}
