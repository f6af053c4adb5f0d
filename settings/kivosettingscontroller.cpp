#include "settings/kivosettingscontroller.h"

#include "app/kivocachemanager.h"
#include "app/kivoiconnames.h"
#include "app/kivosettingskeys.h"
#include "app/kivouitexts.h"
#include "app/kivoupgradechecker.h"
#include "platform/kivoroomengine/kivodevicemanager.h"
#include "platform/kivoroomengine/kivolocalstreammodel.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoroomengine/kivowavplayer.h"
#include "platform/kivoutils/kivoautorun.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivoscreens.h"
#include "platform/oscompat/kivowindowing.h"
#include "services/kivoaccountservice.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "services/kivoroomservice.h"
#include "settings/kivoaccessibilitypage.h"
#include "settings/kivodevicestringlistmodel.h"
#include "settings/kivohotkeywindow.h"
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
#include "video/kivoobrinsourcemodel.h"
#include "video/kivovideosourcefactory.h"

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
#include <QSignalBlocker>
#include <QStringListModel>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const char *const kModule = "Settings";
const QSize kWindowSize(502, 409);
constexpr int kTipDurationMs = 3000;
constexpr int kTipOffset = 16;
constexpr int kDefaultTipType = 3;
constexpr int kReapplyStored = -10;
constexpr int kFeedbackFeatureBit = 8;
const char kPageParamMultiScreenSupport[] = "kPageParamMultiScreenSupport";

KivoAppMiscService *appMisc()
{
    return KivoCoreService::instance()->appMiscService();
}

KivoPreference *preference()
{
    KivoAppMiscService *misc = appMisc();
    return misc ? misc->preference() : nullptr;
}

KivoRoomService *roomService()
{
    return KivoCoreService::instance()->roomService();
}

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

bool ownUserMuted()
{
    const QSharedPointer<KivoUserModelQt> user = currentUser();
    return !user || user->isMuted();
}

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
    m_positionFunc = [](const QSize &) { return QPoint(0, 0); };
    connect(KivoScreens::instance(), &KivoScreens::screenCountChanged, this,
            &KivoSettingsController::onScreenCountChanged);
}

KivoSettingsController::~KivoSettingsController()
{
    KIVO_LOG(kModule, "[%s][%s] [delete controller] settings");
    // The window has no Qt parent (a window cannot be the child of a plain object).
    delete m_mainView.data();
    delete m_settingsModel;
    m_settingsModel = nullptr;
}

KivoSettingsModel *KivoSettingsController::model()
{
    if (m_settingsModel)
        return m_settingsModel;
    const QVariantMap videoQuality = m_settingsConfig.isEmpty()
                                         ? QVariantMap()
                                         : m_settingsConfig.first().toMap().value(QStringLiteral("video_quality")).toMap();
    KivoAppMiscService *misc = appMisc();
    const QString name = misc ? misc->appName() : QCoreApplication::applicationName();
    m_settingsModel = new KivoSettingsModel(name, videoQuality, nullptr);

    KivoPreference *pref = misc ? misc->preference() : nullptr;
    if (pref && !pref->isMultiScreenSupported())
        m_settingsModel->enableScreenAutoDetect(false);

    m_settingsModel->securityInfoModel()->setLocalDeviceCheck([](const QString &deviceId) {
        KivoAppMiscService *service = appMisc();
        return service && service->deviceGuid() == deviceId;
    });
    return m_settingsModel;
}

void KivoSettingsController::initialize()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    loadSettingsConfig();
    if (KivoPreference *pref = preference()) {
        connect(pref, &KivoPreference::updated, this, &KivoSettingsController::onPreferenceUpdated,
                Qt::QueuedConnection);
        if (!pref->isRoomJoinStartMode()) {
            m_warmUp = true;
            // When the engine needed no start there is no completion to wait for: the warm-up
            // ends here as it would on the completion.
            if (onShowRequest()) {
                onMainViewHidden();
                m_warmUp = false;
            }
        }
    }
    KIVO_LOG(kModule, "[%s][%s] exit");
}

void KivoSettingsController::uninitialize()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (KivoPreference *pref = preference())
        disconnect(pref, &KivoPreference::updated, this, &KivoSettingsController::onPreferenceUpdated);
    if (m_microphoneTestTimerId)
        killTimer(m_microphoneTestTimerId);
    if (m_statisticsTimerId)
        killTimer(m_statisticsTimerId);
    m_microphoneTestTimerId = 0;
    m_statisticsTimerId = 0;
    if (m_mainView)
        disconnect(m_mainView.data(), &KivoWindow::hiddenRequest, this, &KivoSettingsController::onMainViewHidden);
    if (m_speakerTestPlayer)
        m_speakerTestPlayer->disconnect(this);
    if (m_settingsModel) {
        if (KivoDeviceManager *devices = m_settingsModel->deviceManager())
            devices->disconnect(this);
        m_settingsModel->disconnect();
        m_settingsModel->privateModel()->disconnect();
    }
    if (m_container) {
        for (const PageConfigEntry &entry : qAsConst(m_pageConfigs)) {
            if (QWidget *page = m_container->page(entry.id))
                page->disconnect(this);
        }
        m_container->deleteLater();
        m_container.clear();
    }
    if (m_mainView) {
        m_mainView->setupCentralWidget(nullptr, false);
        m_mainView->deleteLater();
        m_mainView.clear();
    }
    KIVO_LOG(kModule, "[%s][%s] exit");
}

KivoWindow *KivoSettingsController::mainView()
{
    if (m_mainView)
        return m_mainView.data();

    auto *window = new KivoWindow(QStringLiteral("settings"), KivoUtils::WindowTool, nullptr,
                                  KivoUtils::AspectRatioByWidth);
    m_mainView = window;
    window->setObjectName(QStringLiteral("settings"));
    window->setFixedSize(kWindowSize);
    window->setWindowModality(Qt::ApplicationModal);
    window->setDragable(true);
    window->setMovable(true);
    window->setBoundingRect(QRect());
    window->installEventFilter(this);
    window->hide();
    connect(window, &KivoWindow::hiddenRequest, this, &KivoSettingsController::onMainViewHidden);

    KivoSettingsModel *settingsModel = model();
    const bool autoRunInited = settingsModel->isAutoRunInited();
    KivoAutoRun autoRun(applicationName());
    KIVO_LOG(kModule, "[%s][%s] auto run inited:%s, info:%s", autoRunInited ? "true" : "false",
             qUtf8Printable(autoRun.toString()));
    if (!autoRunInited) {
        KIVO_LOG(kModule, "[%s][%s] first auto run statue inited, enable auto run");
        autoRun.enableAutoRun(true);
    }

    if (!m_speakerTestPlayer) {
        const QString sound =
            QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QStringLiteral("/speaker_test.wav"));
        m_speakerTestPlayer = new KivoWavPlayer(sound, this);
        connect(m_speakerTestPlayer, &KivoWavPlayer::soundLevelChanged, settingsModel->speakerListModel(),
                &KivoDeviceStringListModel::speakerVolumeWave_toui);
        connect(m_speakerTestPlayer, &KivoWavPlayer::playStateChanged, this, [this](bool playing) {
            QAction *test = model()->speakerTestAction();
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

        auto *titleBar = new QWidget(frame);
        titleBar->setObjectName(QStringLiteral("title_container"));
        titleBar->setFixedHeight(30);
        auto *close = new KivoToolButton(kKivoIconHomePopupWindowClose, titleBar);
        close->setObjectName(QStringLiteral("close_button"));
        close->setAttribute(Qt::WA_TranslucentBackground);
        close->setFixedSize(18, 18);
        connect(close, &QAbstractButton::clicked, window, &QWidget::hide);
        m_closeButton = close;
        auto *title = new QLabel(kText_setting, titleBar);
        title->setObjectName(QStringLiteral("title_label"));
        title->setAlignment(Qt::AlignCenter);
        auto *titleLayout = new QHBoxLayout(titleBar);
        titleLayout->setSpacing(0);
        titleLayout->setContentsMargins(0, 0, 0, 0);
        titleLayout->addSpacing(28);
        titleLayout->addStretch();
        titleLayout->addWidget(title);
        titleLayout->addStretch();
        titleLayout->addWidget(close);
        titleLayout->addSpacing(10);

        m_container = new KivoSettingsContainer(frame);
        KivoAppMiscService *misc = appMisc();
        if (KivoUpgradeChecker *checker = misc ? misc->upgradeChecker() : nullptr)
            m_container->setRedDotAction(checker->redDotAction());
        m_container->setPageParams({{QString::fromLatin1(kPageParamMultiScreenSupport), multiScreenSupported()}});

        addPages();

        m_container->retranslate();
        connect(m_container.data(), &KivoSettingsContainer::currentPageChanged, this,
                &KivoSettingsController::onCurrentPageChanged);

        auto *frameLayout = new QVBoxLayout(frame);
        frameLayout->setSpacing(0);
        frameLayout->setContentsMargins(0, 0, 0, 0);
        frameLayout->addWidget(titleBar);
        frameLayout->addWidget(m_container.data());
        const int radius = KivoWindowShadowEffect::toLimitedBlurRadius(16, false);
        auto *centralLayout = new QHBoxLayout(central);
        centralLayout->setSpacing(0);
        centralLayout->setContentsMargins(radius, radius, radius, radius);
        centralLayout->addWidget(frame);
        new KivoWindowShadowEffect(window, radius, false, false);

        m_container->setCurrentPage(m_firstPageId);
    }
    return window;
}

KivoSettingsContainer *KivoSettingsController::container() const
{
    return m_container.data();
}

void KivoSettingsController::addPages()
{
    KivoPreference *pref = preference();
    for (const PageConfigEntry &entry : qAsConst(m_pageConfigs)) {
        if (entry.id == kKivoSettingsPageFeedback && !(pref && pref->isFeatureEnabled(kFeedbackFeatureBit)))
            continue;
        if (!isPageVisible(entry.visible))
            continue;
        if (m_firstPageId.isEmpty())
            m_firstPageId = entry.id;
        connectUi(m_container->addPage(entry.id));
    }
}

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
    if (!inMeeting) {
        if (virtualInitSDK()) {
            KIVO_LOG(kModule, "[%s][%s] virtual init sdk success, waiting for callback");
            return false;
        }
        priv->connectDeviceSignals(false);
        priv->initVirtualDeviceManager();
        priv->initVirtualStreamManager();
        priv->connectDeviceSignals(true);
    }
    priv->updateDeviceList();

    if (KivoDeviceManager *devices = settingsModel->deviceManager()) {
        disconnect(devices, &KivoDeviceManager::deviceError, this, &KivoSettingsController::onDeviceError);
        connect(devices, &KivoDeviceManager::deviceError, this, &KivoSettingsController::onDeviceError);
    }
    if (KivoStreamManager *streams = settingsModel->streamManager()) {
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
    if (!m_deviceSelectionRestored) {
        settingsModel->setCurrentCamera_fromui(kReapplyStored);
        settingsModel->setCurrentMicrophone_fromui(kReapplyStored);
        settingsModel->setCurrentSpeaker_fromui(kReapplyStored);
        priv->setQualityLevel_fromui(kReapplyStored);
        settingsModel->setSelfMainStreamQuality(QVariantMap());
        settingsModel->microphoneAGCAction();
        m_deviceSelectionRestored = true;
    }

    if (!m_warmUp) {
        if (settingsModel->cameraListModel()->rowCount() == 1) {
            disconnect(settingsModel, &KivoSettingsModel::currentCameraSharpnessChanged, this,
                       &KivoSettingsController::onCurrentCameraSharpnessChanged);
            priv->updateCameraSharpness(settingsModel->currentCameraId());
            if (const QSharedPointer<KivoUserModelQt> user = inMeeting ? currentUser() : nullptr)
                user->updateMainStreamParams();
            priv->updatePreviewPlayParams();
            connect(settingsModel, &KivoSettingsModel::currentCameraSharpnessChanged, this,
                    &KivoSettingsController::onCurrentCameraSharpnessChanged);
        }
        const QSharedPointer<KivoObrinSourceModel> preview = settingsModel->selfPreviewSource();
        if (KivoStreamManager *streams = settingsModel->streamManager())
            preview->setStream(streams->localPreviewStream());
        if (auto *camera = qobject_cast<KivoSettingsCameraPage *>(m_container->page(kKivoSettingsPageCamera)))
            camera->attachPreviewSource(preview);
        onCurrentPageChanged(kKivoSettingsPageCamera, QString());
        onCurrentPageChanged(QString(), m_container->currentPageId());
    }

    if (auto *audio = qobject_cast<KivoSettingsAudioPage *>(m_container->page(kKivoSettingsPageAudio)))
        audio->updateTestButtonTexts();
    if (auto *general = qobject_cast<KivoAccessibilityPage *>(m_container->page(kKivoSettingsPageAccessibility)))
        general->showLanguageRow(!inMeeting);
    KivoAccountService *accounts = KivoCoreService::instance()->accountService();
    m_container->setPageVisible(kKivoSettingsPageSecurity, accounts && accounts->currentAccount());
    enableStatisticsPage(inMeeting);
    if (!inMeeting && m_container->currentPageId() == kKivoSettingsPageStatistics)
        m_container->setCurrentPage(kKivoSettingsPageCamera);
    m_container->refreshAboutRow();
    KIVO_LOG(kModule, "[%s][%s] exit");
    return true;
}

void KivoSettingsController::showMainView(bool centerOnCursorScreen)
{
    KivoWindow *window = mainView();
    if (window->isVisible())
        return;
    if (!onShowRequest())
        return;
    updateMainViewPosition(centerOnCursorScreen);
    window->show();
}

void KivoSettingsController::updateMainViewPosition(bool centerOnCursorScreen)
{
    KivoWindow *window = mainView();
    const QSize size = kWindowSize;
    const int halfWidth = (size.width() + 1) / 2;
    const int halfHeight = (size.height() + 1) / 2;
    auto centre = [&]() {
        const QRect screen = KivoScreens::screenUnderCursor().geometry;
        window->move(screen.center() - QPoint(halfWidth, halfHeight));
        window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    };
    if (centerOnCursorScreen) {
        centre();
        return;
    }
    window->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    const QPoint position = mainViewPosition(size);
    if (position.isNull())
        centre();
    else
        window->move(position);
}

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
    stopPreviewAndTests();
    if (!inMeeting) {
        if (KivoDeviceManager *devices = settingsModel->deviceManager())
            disconnect(devices, &KivoDeviceManager::deviceError, this, &KivoSettingsController::onDeviceError);
        settingsModel->privateModel()->unitVirtualDeviceManager();
        settingsModel->privateModel()->unitVirtualStreamManager();
        virtualUnitSDK();
    }
    if (KivoStreamManager *current = settingsModel->streamManager())
        current->setLocalPreviewNeedPresentFunc([]() { return false; });
    if (inMeeting) {
        const QSharedPointer<KivoUserModelQt> user = currentUser();
        settingsModel->enableMicrophone(user && !user->isMuted());
    }
}

void KivoSettingsController::stopPreviewAndTests()
{
    enableMicrophoneVolumeTest(false);
    enableSpeakerVolumeTest(false);
    KivoSettingsModel *settingsModel = model();
    settingsModel->microphoneTestAction()->setChecked(false);
    settingsModel->speakerTestAction()->setChecked(false);
}

void KivoSettingsController::closeMainView()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (m_mainView)
        m_mainView->hide();
}

void KivoSettingsController::setMainViewPositionFunc(MainViewPositionFunc func)
{
    m_positionFunc = std::move(func);
}

QPoint KivoSettingsController::mainViewPosition(const QSize &size) const
{
    return m_positionFunc ? m_positionFunc(size) : QPoint(0, 0);
}

void KivoSettingsController::onRoomWindowChanging(bool changing)
{
    KIVO_LOG(kModule, "[%s][%s] room window is creating or destorying:%s", changing ? "true" : "false");
    m_roomWindowChanging = changing;
}

void KivoSettingsController::onScreenCountChanged(int count)
{
    Q_UNUSED(count);
    if (m_settingsModel)
        m_settingsModel->onUpdateScreenNamesRequest();
    if (m_mainView && !m_mainView->isHidden())
        kivoBringToFront(m_mainView.data());
}

void KivoSettingsController::showHotKeyWindow()
{
    if (!m_hotKeyWindow) {
        // A transient child of the settings window, so that it stays above it.
        m_hotKeyWindow = new KivoHotKeyWindow(this, KivoUtils::WindowTool);
        if (m_mainView) {
            m_hotKeyWindow->winId();
            m_mainView->winId();
            m_hotKeyWindow->windowHandle()->setTransientParent(m_mainView->windowHandle());
        }
    }
    kivoBringToFront(m_hotKeyWindow.data());
}

bool KivoSettingsController::eventFilter(QObject *watched, QEvent *event)
{
    if (m_mainView && watched == m_mainView.data()) {
        if (event->type() == QEvent::WindowActivate) {
            if (m_hotKeyWindow && m_hotKeyWindow->isVisible())
                showHotKeyWindow();
        } else if (event->type() == QEvent::Hide && m_container) {
            if (auto *feedback = qobject_cast<KivoSettingsFeedbackPage *>(m_container->page(kKivoSettingsPageFeedback)))
                feedback->clearInput();
        }
    }
    return QObject::eventFilter(watched, event);
}

void KivoSettingsController::onShowTip(const QString &tip, int type)
{
    KivoWindow *window = mainView();
    const int titleHeight = m_closeButton ? m_closeButton->parentWidget()->height() : 30;
    KivoIndicatorWrapper::showTopTip(window, type, tip, kTipDurationMs, titleHeight + kTipOffset);
}

void KivoSettingsController::onShowTip(const QString &tip)
{
    onShowTip(tip, kDefaultTipType);
}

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
        dialog->setUpdatesEnabled(false);
        dialog->setWindowModality(Qt::WindowModal);
    };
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
    const QJsonDocument json = QJsonDocument::fromJson(document, &error);
    if (error.error != QJsonParseError::NoError)
        return QVariantList();
    if (json.isArray())
        return json.array().toVariantList();
    if (json.isObject())
        return QVariantList{json.object().toVariantMap()};
    return QVariantList();
}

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
    std::stable_sort(entries.begin(), entries.end(),
                     [](const PageConfigEntry &a, const PageConfigEntry &b) { return a.index < b.index; });
    return entries;
}

bool KivoSettingsController::isPageVisible(const QString &visible)
{
    return visible.isEmpty() || visible == QLatin1String("true") || visible == QLatin1String("1");
}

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

void KivoSettingsController::connectUi(QWidget *page)
{
    if (!page || !m_settingsModel) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] invalid params");
        return;
    }
    KivoSettingsModel *settingsModel = m_settingsModel;
    KivoSettingsModelPrivate *priv = settingsModel->privateModel();
    KivoAppMiscService *misc = appMisc();
    KivoPreference *pref = preference();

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
        connect(settingsModel->microphoneTestAction(), &QAction::triggered, this,
                &KivoSettingsController::enableMicrophoneVolumeTest);
        connect(audio, &KivoSettingsAudioPage::microphoneVolumeChangedRequested, settingsModel,
                &KivoSettingsModel::setCurrentMicrophoneVolume_fromui);
        connect(microphones, &KivoDeviceStringListModel::currentMicrophoneVolumeChanged_toui, audio,
                &KivoSettingsAudioPage::setMicrophoneDeviceVolume);
        connect(microphones, &KivoDeviceStringListModel::microphoneVolumeWave_toui, audio,
                &KivoSettingsAudioPage::setMicrophoneCaptureVolumeWave);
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
        connect(priv, &KivoSettingsModelPrivate::currentFramerateChanged_toui, quality,
                [quality](uint framerate, int index) { quality->setCurrentFramerate(index, int(framerate)); });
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
        if (multiScreen) {
            connect(priv, &KivoSettingsModelPrivate::screenListChanged_toui, general,
                    &KivoAccessibilityPage::setScreenModeModel);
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
        for (const auto &type : types)
            rows << type.first + QStringLiteral("(") + type.second + QStringLiteral(")");
        feedback->setQuestionTypeModel(new QStringListModel(rows, feedback));
        connect(feedback, &KivoSettingsFeedbackPage::commitFeedback, this, &KivoSettingsController::onCommitFeedback);
    } else if (auto *security = qobject_cast<KivoSettingsSecurityPage *>(page)) {
        KivoSecurityInfoModel *devices = settingsModel->securityInfoModel();
        security->setSecurityInfoModel(devices);
        connect(devices, &KivoSecurityInfoModel::kickoutDevice, this, &KivoSettingsController::onKickOutDevice);
    } else if (auto *about = qobject_cast<KivoSettingsAboutPage *>(page)) {
        KIVO_LOG(kModule, "[%s][%s] connect information page");
        about->setPrivacyUrl(pref ? pref->privacyPolicyLink() : QString());
        about->setTermsUrl(pref ? pref->serviceProtocolLink() : QString());
        about->setVersionInfo(misc ? misc->appVersion() : QCoreApplication::applicationVersion(),
                              pref ? pref->copyrightText() : QString());
        connect(about, &KivoSettingsAboutPage::settingsResetRequested, this, &KivoSettingsController::onResetRequested);
        connect(about, &KivoSettingsAboutPage::upgradeCheckRequest, this, &KivoSettingsController::onUpgradeCheckResponse);
    }
}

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
    auto *localPreview = qobject_cast<KivoLocalStreamModel *>(preview.data());

    if (fromItem == kKivoSettingsPageCamera) {
        if (preview && (!inMeeting || !videoOn)) {
            preview->setVideoActive(false);
            preview->enablePlay(false);
        }
        settingsModel->selfPreviewSource()->stopPresent();
    } else if (fromItem == kKivoSettingsPageAudio) {
        settingsModel->microphoneTestAction()->setChecked(false);
        settingsModel->speakerTestAction()->setChecked(false);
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
        if (inMeeting && !videoOn) {
            const QSharedPointer<KivoUserModelQt> user = currentUser();
            if (KivoVideoSourceFactory *factory = room->videoSourceFactory()) {
                bool onStage = false;
                if (user) {
                    if (VideoSourceModel source = factory->queryVideoSourceOfUser(user->id(), onStage))
                        source->stopPresent();
                }
            }
        }
        if (!inMeeting || !videoOn) {
            if (KivoDeviceManager *devices = settingsModel->deviceManager())
                devices->setCurrentCamera(settingsModel->currentCameraId());
            if (preview) {
                preview->setVideoActive(true);
                preview->setExtendLayer(false);
            }
        }
        settingsModel->selfPreviewSource()->startPresent();
    } else if (toItem == kKivoSettingsPageAudio) {
        if (m_container) {
            if (auto *audio = qobject_cast<KivoSettingsAudioPage *>(m_container->page(kKivoSettingsPageAudio)))
                audio->updateTestButtonTexts();
        }
        settingsModel->enableMicrophone(true);
        if (localPreview)
            localPreview->muteSound(false);
        if (preview && (!inMeeting || !videoOn))
            preview->setVideoActive(false);
        if (preview && (!inMeeting || muted)) {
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
        updateDevicesInfo();
    }
}

// ---------------------------------------------------------------------------------------------
// Device tests, statistics, the media engine without a meeting and the settings actions: the
// least these slots do until their own work is done.

bool KivoSettingsController::virtualInitSDK()
{
    return false;
}

bool KivoSettingsController::virtualUnitSDK()
{
    return false;
}

void KivoSettingsController::onRoomSDKInitFinished(int errorCode)
{
    Q_UNUSED(errorCode);
}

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
        const QSignalBlocker blocker(page);
        if (auto *camera = qobject_cast<KivoSettingsCameraPage *>(page)) {
            camera->setCameraListModel(m_settingsModel->cameraListModel());
        } else if (auto *audio = qobject_cast<KivoSettingsAudioPage *>(page)) {
            audio->setMicrophoneListModel(m_settingsModel->microphoneListModel());
            audio->setSpeakerListModel(m_settingsModel->speakerListModel());
        }
    }
}

void KivoSettingsController::enableStatisticsPage(bool enabled)
{
    if (m_container)
        m_container->setPageVisible(kKivoSettingsPageStatistics, enabled);
}

bool KivoSettingsController::updateDevicesInfo()
{
    return false;
}

void KivoSettingsController::onMemberListUpdated()
{
}

void KivoSettingsController::onMemberMainStreamPlayStateChanged(QSharedPointer<KivoUserModelQt> user, int state,
                                                                int errorCode)
{
    Q_UNUSED(user);
    Q_UNUSED(state);
    Q_UNUSED(errorCode);
}

void KivoSettingsController::onMemberAuxStreamPlayStateChanged(QSharedPointer<KivoUserModelQt> user, int state,
                                                               int errorCode)
{
    Q_UNUSED(user);
    Q_UNUSED(state);
    Q_UNUSED(errorCode);
}

void KivoSettingsController::onCommitFeedback(int category, QString contact, QString content)
{
    Q_UNUSED(category);
    Q_UNUSED(contact);
    Q_UNUSED(content);
}

void KivoSettingsController::onKickOutDevice(QString deviceId)
{
    Q_UNUSED(deviceId);
}

void KivoSettingsController::onMicrophoneAGCStateChanged(bool checked)
{
    Q_UNUSED(checked);
}

void KivoSettingsController::enableMicrophoneVolumeTest(bool enabled)
{
    m_microphoneTesting = enabled && m_microphoneTesting;
}

void KivoSettingsController::enableSpeakerVolumeTest(bool enabled)
{
    if (!enabled && m_speakerTestPlayer)
        m_speakerTestPlayer->stop();
}

void KivoSettingsController::onDeviceError(QString deviceName, int errorCode)
{
    Q_UNUSED(deviceName);
    Q_UNUSED(errorCode);
}

void KivoSettingsController::onResetRequested()
{
}

void KivoSettingsController::onUpgradeCheckResponse()
{
}

void KivoSettingsController::onCheckUpgradeFinished(bool needUpgrade, bool isForce, int errorCode)
{
    Q_UNUSED(needUpgrade);
    Q_UNUSED(isForce);
    Q_UNUSED(errorCode);
}

void KivoSettingsController::onEnvParamsChanged(QVariantMap params)
{
    Q_UNUSED(params);
}

void KivoSettingsController::onCacheClearRequest()
{
}

void KivoSettingsController::onFileCacheClearFinished()
{
}

void KivoSettingsController::onUploadLogRequested()
{
}

void KivoSettingsController::onCurrentLanguageChanged(int index)
{
    Q_UNUSED(index);
}

void KivoSettingsController::onAutoRunClicked(bool clicked)
{
    Q_UNUSED(clicked);
}

void KivoSettingsController::onCurrentCameraSharpnessChanged(int index)
{
    Q_UNUSED(index);
    if (const QSharedPointer<KivoUserModelQt> user = currentUser())
        user->updateMainStreamParams();
    model()->privateModel()->updatePreviewPlayParams();
}

void KivoSettingsController::onPreferenceUpdated(bool success)
{
    Q_UNUSED(success);
}

KivoSettingsModel *kivoSettingsModel()
{
    KivoAppMiscService *misc = appMisc();
    KivoSettingsController *controller = misc ? misc->settingsController() : nullptr;
    return controller ? controller->model() : nullptr;
}
