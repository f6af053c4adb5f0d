/*
 * Builds a pop-up camera panel and keeps its preview in step with the panel's visibility and the
 * camera's state. onInitView() lays out the widgets; loadView() and viewDidLoad() then connect
 * them to the settings, the device manager and the current user once a load arrives with reason 3
 * and no error. eventFilter() turns the window's Show and Hide into calls to enabledRender(),
 * where the preview source is started and stopped; device errors and camera changes reach it
 * through onDeviceError(). The preview source is created on first use and shared by the player and
 * the render code. Engine, services and settings are fetched at each use and checked for null.
 */
#include "video/kivocameramenucontroller.h"

#include "app/kivouitexts.h"
#include "app/kivoviewparams.h"
#include "chat/kivomemberlistcontroller.h"
#include "platform/kivoroomengine/kivodevicemanager.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/oscompat/kivolog.h"
#include "settings/room/kivoroomaccess.h"
#include "room/kivoroomcontrollermanager.h"
#include "room/kivoroomwindowmanager.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "settings/kivodevicestringlistmodel.h"
#include "settings/kivosettingscontainer.h"
#include "settings/kivosettingscontroller.h"
#include "settings/kivosettingsmodel.h"
#include "video/kivocameramenusurface.h"
#include "settings/video/kivoobrinsourcemodel.h"
#include "video/kivovideosourcefactory.h"
#include "video/kivovideosourceplayer.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGraphicsProxyWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

namespace {
const char *const kModule = "CameraMenu";
// Used both as the device name in error queries and signals and as the name of the settings page
// that the settings button opens.
const QString kCameraDevice = QStringLiteral("camera");
const QString kCameraListName = QStringLiteral("menu_combo_camera_list");
const QString kPreviewId = QStringLiteral("self_preview");

const char *flagText(bool flag)
{
    return flag ? "true" : "false";
}

// Null while there is no room engine, so callers check the result each time instead of keeping the
// pointer.
KivoDeviceManager *deviceManager()
{
    KivoRoomEngine *engine = kivoRoomEngine();
    return engine ? engine->deviceManager() : nullptr;
}

KivoStreamManager *streamManager()
{
    KivoRoomEngine *engine = kivoRoomEngine();
    return engine ? engine->streamManager() : nullptr;
}

QSharedPointer<KivoStreamModelQt> localPreviewStream()
{
    KivoStreamManager *streams = streamManager();
    return streams ? streams->localPreviewStream() : QSharedPointer<KivoStreamModelQt>();
}

// Without a device manager the answer is 0, which callers treat as no error. A missing camera is
// not detected here; cameraErrorCode() and onDeviceError() check for that themselves.
int deviceErrorState(const QString &device)
{
    KivoDeviceManager *devices = deviceManager();
    return devices ? devices->queryLastDeviceErrorState(device) : 0;
}

KivoVideoSourceFactory *videoSourceFactory()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    return room ? room->videoSourceFactory() : nullptr;
}

// The camera seat source of the local user, if the factory has one.
QSharedPointer<KivoVideoSourceModel> selfCameraSource()
{
    KivoVideoSourceFactory *factory = videoSourceFactory();
    const QSharedPointer<KivoUserModelQt> self = kivoCurrentUser();
    // The query needs this output argument; its value is not used, so a source is returned whether
    // or not the user is on stage.
    bool onStage = false;
    return factory && self ? factory->queryVideoSourceOfUser(self->id(), onStage)
                           : QSharedPointer<KivoVideoSourceModel>();
}

KivoSettingsController *settingsController()
{
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    return misc ? misc->settingsController() : nullptr;
}
} // namespace

KivoCameraMenuController::KivoCameraMenuController(QObject *parent)
    : KivoRoomController(QStringLiteral("camera_menu"), parent)
{
    KIVO_LOG(kModule, "[%s][%s] [new controller]");
    setViewParams({{kKivoViewParamShowTitle, false}, {kKivoViewParamWindowFlags, 2}}, false);
}

KivoCameraMenuController::~KivoCameraMenuController()
{
    KIVO_LOG(kModule, "[%s][%s] [delete controller]");
    // The view is closed before the members are reset: a Hide event during the close runs
    // enabledRender(), which calls previewSource() and would build a new source if the old one
    // were already gone. The check avoids a close when no view exists.
    if (mainView(false))
        closeMainView();
    m_cameraAction.reset();
    m_previewSource.reset();
}

void KivoCameraMenuController::registerVisibleChangedFunc(std::function<void(bool)> func)
{
    // An empty function is replaced by one that does nothing, because eventFilter() calls the
    // callback without a check. There is one callback; a new registration replaces the earlier
    // one.
    m_visibleChangedFunc = func ? std::move(func) : [](bool) {};
}

// Builds the panel's widgets in code and connects the ones that need no room data. The camera
// list, the preview source and the camera action are added later by viewDidLoad().
void KivoCameraMenuController::onInitView()
{
    KivoRoomController::onInitView();
    auto *window = qobject_cast<KivoWindow *>(mainView(false));
    // If the main view is not a KivoWindow nothing is built, and m_player and m_cameraSwitchButton
    // stay null; the later methods check them for that reason.
    if (!window)
        return;
    window->setMovable(false);
    // A Qt::Popup window closes by itself when the user clicks outside it, so the panel can hide
    // without any call from this class. Preview shutdown therefore hangs on the Hide event and not
    // on the buttons.
    window->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    window->setFixedSize(240, 280);

    QWidget *central = window->centralWidget();
    // An existing central widget is reused; a new one is made only when the window has none.
    if (!central) {
        central = new QWidget(window);
        window->setupCentralWidget(central, true);
    }
    auto *console = new QWidget(central);
    console->setObjectName(QStringLiteral("container_device_console"));
    console->setFixedSize(240, 280);

    auto *title = new QLabel(console);
    title->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    title->setText(kText_camera);
    title->setFixedHeight(20);

    auto *previewContainer = new QWidget(console);
    previewContainer->setFixedSize(208, 117);
    KivoSettingsModel *settings = kivoSettingsModel();
    // The surface becomes the player's scene; showDeviceErrorView() gets it back through
    // m_player->scene() to switch its tip container.
    m_player = new KivoVideoSourcePlayer(previewContainer, new KivoCameraMenuSurface(this));
    m_player->setFixedSize(208, 117);
    m_player->setAdditiveComposition(true);
    // Mode 2 goes with the fill setting and mode 1 with its absence, also when there is no
    // settings model. The change handler below uses the same mapping, so change both together.
    m_player->setDisplayMode(settings && settings->isCameraFillModeEnabled() ? 2 : 1);
    auto *previewLayout = new QHBoxLayout(previewContainer);
    previewLayout->setSpacing(0);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addStretch();
    previewLayout->addWidget(m_player);
    previewLayout->addStretch();

    auto *cameraList = new QComboBox(console);
    cameraList->setObjectName(kCameraListName);
    cameraList->setFixedSize(208, 30);
    cameraList->setView(new QListView(cameraList));

    auto *line = new QFrame(console);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    line->setFixedWidth(380);

    auto *more = new QWidget(console);
    more->setObjectName(QStringLiteral("container_device_more"));
    more->setFixedSize(208, 62);
    auto *settingsButton = new KivoToolButton(more);
    settingsButton->setObjectName(QStringLiteral("menu_btn_camera_more"));
    settingsButton->setFixedSize(100, 30);
    settingsButton->setText(kText_setting);
    m_cameraSwitchButton = new KivoToolButton(more);
    m_cameraSwitchButton->setObjectName(QStringLiteral("menu_btn_camera_switch"));
    m_cameraSwitchButton->setFixedSize(100, 30);
    // The row fills its fixed size exactly: 100 + 8 + 100 is the width of 208, and 16 + 30 + 16 is
    // the height of 62. A wider button or gap needs a wider container.
    auto *moreLayout = new QHBoxLayout(more);
    moreLayout->setSpacing(0);
    moreLayout->setContentsMargins(0, 16, 0, 16);
    moreLayout->addStretch();
    moreLayout->addWidget(settingsButton);
    moreLayout->addSpacing(8);
    moreLayout->addWidget(m_cameraSwitchButton);
    moreLayout->addStretch();

    // The fixed sizes leave almost no spare room. Height: 12 + 20 + 10 + 117 + 12 + 30 + 16 + 62 =
    // 279 of 280; width: 240 less two margins of 16 = 208. A new row needs a taller console and
    // window.
    auto *consoleLayout = new QVBoxLayout(console);
    consoleLayout->setSpacing(0);
    consoleLayout->setContentsMargins(16, 12, 16, 0);
    consoleLayout->addWidget(title);
    consoleLayout->addSpacing(10);
    consoleLayout->addWidget(previewContainer);
    consoleLayout->addSpacing(12);
    consoleLayout->addWidget(cameraList);
    consoleLayout->addSpacing(16);
    consoleLayout->addWidget(more);

    window->hide();
    // Installed after hide(), so that this first hide does not reach the callback or
    // enabledRender(). From here on the filter reports each Show and Hide of the window.
    window->installEventFilter(this);

    if (settings) {
        // previewSource() creates the source if needed, so a flip change that comes before the
        // first preview is handled without a null check.
        connect(settings, &KivoSettingsModel::currentCameraFlipChanged, this, [this](bool enabled) {
            previewSource()->setMirrored(enabled);
        });
        connect(settings, &KivoSettingsModel::currentCameraFillModeChanged, this, [this](bool enabled) {
            if (m_player)
                m_player->setDisplayMode(enabled ? 2 : 1);
        });
    }
    connect(m_cameraSwitchButton, &QAbstractButton::clicked, this, [this]() {
        // The action is set in viewDidLoad(); until then a click only closes the panel.
        if (m_cameraAction)
            m_cameraAction->trigger();
        hideMainView();
    });
    connect(settingsButton, &QAbstractButton::clicked, this, [this]() {
        // The pop-up goes away first, so it does not stay above the settings window or hold the
        // input grab that a Qt pop-up takes.
        hideMainView();
        KivoSettingsController *controller = settingsController();
        if (!controller)
            return;
        if (QWidget *view = controller->mainView()) {
            // The settings view may itself be the container or may hold it as a descendant, so
            // both are tried. The page is chosen before the window is shown; if no container is
            // found, the settings still open on whatever page they have.
            auto *container = qobject_cast<KivoSettingsContainer *>(view);
            if (!container)
                container = view->findChild<KivoSettingsContainer *>();
            if (container)
                container->setCurrentPage(kCameraDevice);
        }
        controller->showMainView(true);
    });
}

// Drops all device manager connections to this controller before the base class takes the view
// down.
void KivoCameraMenuController::onUninitView()
{
    if (KivoDeviceManager *devices = deviceManager())
        disconnect(devices, nullptr, this, nullptr);
    KivoRoomController::onUninitView();
}

// Acts on the main view's Show and Hide only and passes each event on to the base class, so
// nothing is swallowed here.
bool KivoCameraMenuController::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *view = mainView(false);
    if (!view || watched != view)
        return KivoRoomController::eventFilter(watched, event);
    if (event->type() == QEvent::Show) {
        m_visibleChangedFunc(true);
        // The placeholder is set or removed before rendering starts. Codes other than 0 count as
        // an error, including the -1 for no camera.
        showDeviceErrorView(cameraErrorCode() != 0);
        enabledRender(true);
    } else if (event->type() == QEvent::Hide) {
        m_visibleChangedFunc(false);
        enabledRender(false);
        // If the panel is embedded in a graphics scene, it is taken out of its proxy on hide, so
        // that the proxy no longer holds the window and it can be placed again.
        if (QGraphicsProxyWidget *proxy = view->graphicsProxyWidget())
            proxy->setWidget(nullptr);
    }
    return KivoRoomController::eventFilter(watched, event);
}

// A missing settings model also gives -1, since the camera list cannot be read then. The list is
// checked before the device state because that state can be 0 with no camera present.
int KivoCameraMenuController::cameraErrorCode() const
{
    KivoSettingsModel *settings = kivoSettingsModel();
    if (!settings || settings->availableCameras().isEmpty())
        return -1;
    return deviceErrorState(kCameraDevice);
}

// Starts or stops the preview and puts the local stream in the matching state. It does nothing
// when the preview already has the requested state, so repeated calls are harmless, but a stop
// request while nothing is presented also leaves the stream as it is.
void KivoCameraMenuController::enabledRender(bool enabled)
{
    KIVO_LOG(kModule, "[%s][%s] enabled:%s", flagText(enabled));
    const QSharedPointer<KivoVideoSourceModel> preview = previewSource();
    if (preview->isPresenting() == enabled) {
        KIVO_LOG(kModule, "[%s][%s] presented is equal");
        return;
    }
    KivoStreamManager *streams = streamManager();
    const QSharedPointer<KivoUserModelQt> self = kivoCurrentUser();
    // A missing user counts as video off, so the preview then takes care of the stream itself.
    const bool videoOff = !self || !self->isVideoEnabled();
    if (enabled) {
        QWidget *view = mainView(false);
        // Device and video signals can ask for a start while the panel is hidden; they stop here,
        // and the next Show event asks again.
        if (!view || !view->isVisible())
            return;
        // The stream manager calls this function to ask whether the preview has to be presented;
        // the stop path below installs one that answers false.
        if (streams)
            streams->setLocalPreviewNeedPresentFunc([]() { return true; });
        // With the user's video on and no camera error the stream is taken as it is and only
        // presented. Otherwise it has to be brought up here: the selected camera is set again and
        // the stream is activated for the preview.
        if (videoOff || deviceErrorState(kCameraDevice) != 0) {
            if (videoOff) {
                if (const QSharedPointer<KivoVideoSourceModel> camera = selfCameraSource())
                    camera->stopPresent();
            }
            KivoSettingsModel *settings = kivoSettingsModel();
            if (KivoDeviceManager *devices = deviceManager(); devices && settings)
                devices->setCurrentCamera(settings->currentCameraId());
            if (const QSharedPointer<KivoStreamModelQt> stream = localPreviewStream()) {
                // An active stream is switched off first, so that the next call is a real
                // off-to-on change and not a repeat of the current state.
                if (stream->isVideoActive())
                    stream->setVideoActive(false);
                stream->setVideoActive(true);
                // Activating the stream for the preview must not send the picture to the meeting.
                stream->enablePublishVideo(false);
            }
        }
        // Video state 2 gets the error icon; for other states the icon is cleared, which also
        // removes the "camera_disabled" one set when the source was made.
        preview->setBackgroundIcon(preview->videoState() == 2 ? QStringLiteral("camera_error") : QString());
        preview->startPresent();
        return;
    }
    if (streams)
        streams->setLocalPreviewNeedPresentFunc([]() { return false; });
    // The stream is switched off only when the user's video is off, that is, when it ran for the
    // preview alone. With video on it stays active and just the preview source stops.
    if (videoOff) {
        if (const QSharedPointer<KivoStreamModelQt> stream = localPreviewStream()) {
            stream->setVideoActive(false);
            stream->enablePlay(false);
        }
    }
    preview->stopPresent();
}

// Returns the same source on each call and never null. The stream is read from the engine once,
// when the source is made; the source gets a null stream if there is no stream manager at that
// time.
QSharedPointer<KivoVideoSourceModel> KivoCameraMenuController::previewSource()
{
    if (m_previewSource)
        return m_previewSource;
    // Held by the shared pointer alone: the players that show it may outlive the controller.
    auto *source = new KivoObrinSourceModel(kPreviewId, kPreviewId, nullptr, false, true);
    source->setStream(localPreviewStream());
    m_previewSource = QSharedPointer<KivoVideoSourceModel>(source);
    m_previewSource->setVideoState(1);
    // State 1 and this icon are starting values for a user without a camera seat source; with one,
    // its state and icon replace them below. They are copied once and do not follow later changes.
    m_previewSource->setBackgroundIcon(QStringLiteral("camera_disabled"));
    KivoSettingsModel *settings = kivoSettingsModel();
    m_previewSource->setMirrored(settings && settings->isCameraFlipEnabled());
    if (const QSharedPointer<KivoVideoSourceModel> camera = selfCameraSource()) {
        m_previewSource->setVideoState(camera->videoState());
        m_previewSource->setBackgroundIcon(camera->backgroundIcon());
    }
    return m_previewSource;
}

// Switches the player between the picture with its tip container and the error placeholder; the
// two are never meant to show together. Both directions may be repeated.
void KivoCameraMenuController::showDeviceErrorView(bool show)
{
    if (!m_player)
        return;
    KIVO_LOG(kModule, "[%s][%s] show:%s", flagText(show));
    if (auto *surface = qobject_cast<KivoCameraMenuSurface *>(m_player->scene())) {
        if (QWidget *tip = surface->tipContainer())
            tip->setVisible(!show);
    }
    if (!show) {
        // The player lets go of the placeholder before it is deleted, so it keeps no pointer to a
        // dying widget. deleteLater() puts the deletion off until control is back in the event
        // loop.
        if (QWidget *placeholder = m_player->placeholderWidget()) {
            m_player->setPlaceholderWidget(nullptr);
            placeholder->deleteLater();
        }
        return;
    }
    // A placeholder from an earlier error is kept and only raised again, so repeated errors do not
    // pile up widgets.
    if (!m_player->placeholderWidget()) {
        auto *placeholder = new QWidget();
        placeholder->setFixedSize(206, 117);
        auto *label = new QLabel(placeholder);
        label->setObjectName(QStringLiteral("tip_camera_device_error"));
        label->setFixedWidth(185);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        label->setText(kText_camera_preview_error);
        auto *layout = new QHBoxLayout(placeholder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addStretch();
        layout->addWidget(label);
        layout->addStretch();
        m_player->setPlaceholderWidget(placeholder);
    }
    m_player->setPlaceholderRaised(true);
}

// Applies the current camera and video state and connects the signals that report later changes.
// Other reasons and failed loads go to the base class alone.
void KivoCameraMenuController::loadView(int reason, int errorCode)
{
    KivoRoomController::loadView(reason, errorCode);
    if (reason != 3 || errorCode != 0)
        return;
    const QSharedPointer<KivoUserModelQt> self = kivoCurrentUser();
    // With the user's video off the stream is put into its idle state directly;
    // enabledRender(false) would return early because the preview is not presenting yet.
    if (!self || !self->isVideoEnabled()) {
        if (const QSharedPointer<KivoStreamModelQt> stream = localPreviewStream()) {
            stream->setVideoActive(false);
            stream->enablePlay(false);
        }
    }
    // An error from before the connections below exist would otherwise go unseen, so the last
    // known state is fed through the same handler.
    onDeviceError(kCameraDevice, deviceErrorState(kCameraDevice));
    if (KivoSettingsModel *settings = kivoSettingsModel()) {
        // Each disconnect before a connect keeps a single connection when the view loads more than
        // once; without it a handler would run several times per signal. The queued type runs the
        // handlers from the event loop and not inside the sender's call.
        disconnect(settings, &KivoSettingsModel::currentCameraChanged, this,
                   &KivoCameraMenuController::onCurrentCameraChanged);
        connect(settings, &KivoSettingsModel::currentCameraChanged, this,
                &KivoCameraMenuController::onCurrentCameraChanged, Qt::QueuedConnection);
    }
    if (KivoDeviceManager *devices = deviceManager()) {
        disconnect(devices, &KivoDeviceManager::deviceError, this, &KivoCameraMenuController::onDeviceError);
        connect(devices, &KivoDeviceManager::deviceError, this, &KivoCameraMenuController::onDeviceError,
                Qt::QueuedConnection);
    }
    if (self) {
        disconnect(self.data(), &KivoUserModelQt::videoStateChanged, this,
                   &KivoCameraMenuController::onVideoStateChanged);
        connect(self.data(), &KivoUserModelQt::videoStateChanged, this, &KivoCameraMenuController::onVideoStateChanged,
                Qt::QueuedConnection);
        // The signal reports changes only, so this direct call gives the switch button its first
        // text.
        onVideoStateChanged(self, self->isVideoEnabled());
    }
}

// Reason 3 without an error supplies the room data: camera list, camera action and preview source.
// Reason 1 prepares the switch button's mask handling and does not look at the error code.
void KivoCameraMenuController::viewDidLoad(int reason, int errorCode)
{
    KivoRoomController::viewDidLoad(reason, errorCode);
    if (reason == 3 && errorCode == 0) {
        if (KivoSettingsModel *settings = kivoSettingsModel())
            bindCameraListModel(settings->cameraListModel());
        if (const QSharedPointer<KivoUserModelQt> self = kivoCurrentUser())
            m_cameraAction = self->action(kKivoUserVideoAction);
        if (m_player)
            m_player->attach(previewSource());
    } else if (reason == 1) {
        if (!m_cameraSwitchButton)
            return;
        // Disconnecting first keeps one connection per button, so a click on the mask is handled
        // once even after repeated loads.
        disconnect(m_cameraSwitchButton, &KivoToolButton::maskClicked, this,
                   &KivoCameraMenuController::onCameraButtonMaskClicked);
        connect(m_cameraSwitchButton, &KivoToolButton::maskClicked, this,
                &KivoCameraMenuController::onCameraButtonMaskClicked);
        if (KivoRoomControllerManager *manager = kivoRoomControllerManager()) {
            if (auto *members = manager->controller<KivoMemberListController>(true))
                members->attachCameraMaskButton(m_cameraSwitchButton);
        }
    }
}

// Connects the selector and the model in both directions: a choice in the box goes to the model,
// and an index from the model goes to setCameraListIndex(). Binding the same model again changes
// nothing, which keeps the connections single.
void KivoCameraMenuController::bindCameraListModel(KivoDeviceStringListModel *model)
{
    QWidget *view = mainView(true);
    auto *cameraList = view ? view->findChild<QComboBox *>(kCameraListName) : nullptr;
    if (!cameraList || !model || cameraList->model() == model)
        return;
    // A new QComboBox has Qt's own standard model, so the cast gives null on the first binding and
    // there is nothing to disconnect.
    if (auto *previous = qobject_cast<KivoDeviceStringListModel *>(cameraList->model())) {
        disconnect(cameraList, QOverload<int>::of(&QComboBox::currentIndexChanged), previous,
                   &KivoDeviceStringListModel::selectedIndexChanged_fromUI);
        disconnect(previous, &KivoDeviceStringListModel::updateIndex_toUI, this, nullptr);
    }
    // The model is set before the box's signal is connected, because setModel() can change the
    // current index, and that must not reach the model as a choice by the user.
    cameraList->setModel(model);
    connect(cameraList, QOverload<int>::of(&QComboBox::currentIndexChanged), model,
            &KivoDeviceStringListModel::selectedIndexChanged_fromUI);
    connect(model, &KivoDeviceStringListModel::updateIndex_toUI, this, &KivoCameraMenuController::setCameraListIndex);
}

void KivoCameraMenuController::setCameraListIndex(int index)
{
    QWidget *view = mainView(false);
    auto *cameraList = view ? view->findChild<QComboBox *>(kCameraListName) : nullptr;
    // A negative index is ignored and the box keeps its present selection.
    if (!cameraList || index < 0)
        return;
    // Without the blocker, setting the index would emit currentIndexChanged and send the model's
    // own update back to it as a user choice.
    const QSignalBlocker blocker(cameraList);
    cameraList->setCurrentIndex(index);
}

void KivoCameraMenuController::onDeviceError(QString device, int errorCode)
{
    KIVO_LOG(kModule, "[%s][%s] device:%s, error code:%d", device.toUtf8().constData(), errorCode);
    if (device != kCameraDevice)
        return;
    KivoSettingsModel *settings = kivoSettingsModel();
    // An empty camera list overrides the reported code: with errorCode 0 and no cameras the code
    // is -1, so the preview stops and the placeholder shows.
    const int code = !settings || settings->availableCameras().isEmpty() ? -1 : errorCode;
    enabledRender(code == 0);
    showDeviceErrorView(code != 0);
}

void KivoCameraMenuController::onCurrentCameraChanged(QString)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // A newly selected camera starts with code 0 and not with the last queried state. The handler
    // still turns that into -1 when no cameras are left.
    onDeviceError(kCameraDevice, 0);
}

void KivoCameraMenuController::onVideoStateChanged(QSharedPointer<KivoUserModelQt> user, bool enabled)
{
    if (!user)
        return;
    if (m_cameraSwitchButton)
        m_cameraSwitchButton->setText(enabled ? kText_turn_off_camera_p : kText_turn_on_camera_p);
    QWidget *view = mainView(false);
    // Only a switch to off asks for the preview here, and only while the panel is open; a hidden
    // panel gets its preview from the next Show event.
    if (!enabled && view && view->isVisible())
        enabledRender(true);
}

// Handles a click on the masked switch button. For an assistant the mask does not block: the
// user's camera action is triggered as with a normal click. Other roles, or a missing user, get a
// tip in the room windows and the camera stays as it is.
void KivoCameraMenuController::onCameraButtonMaskClicked()
{
    const QSharedPointer<KivoUserModelQt> self = kivoCurrentUser();
    if (self && self->role() == KivoUserRoleAssistant) {
        if (const QSharedPointer<QAction> camera = self->action(kKivoUserVideoAction))
            camera->trigger();
        return;
    }
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    if (KivoRoomWindowManager *windows = room ? room->roomWindowManager() : nullptr)
        windows->showTipAllWindow(kText_all_attendee_not_allow_camera_on_by_host);
}
