/*
 * Runs the user's own share as a QStateMachine whose transitions are fired mostly by this object's
 * request and notify signals. The picked target is stored, the shared video is requested during a
 * countdown, and capture goes live on entering Sharing. A normal stop goes through
 * PendingStopShare, which waits for the room to report the video gone, while a dropped room leads
 * straight to NotShared. The target must be stored by setSharingType() before submitShareTarget()
 * and initPlayParams() read it. Leaving NotShared clears the stored target and stream parameters
 * for the next share.
 */
#include "screenshare/kivosharingscreenmanagerprivate.h"

#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivotipdialog.h"
#include "platform/kivoutils/kivowindowmodel.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivoscreens.h"
#include "platform/oscompat/kivotimescale.h"
#include "settings/room/kivoroomaccess.h"
#include "room/kivoroomcontrollermanager.h"
#include "room/kivoroomwindowmanager.h"
#include "roomwindow/kivoroomwindowcontroller.h"
#include "screenshare/kivodesktopviewmanager.h"
#include "screenshare/kivosharethumbnailcontroller.h"
#include "screenshare/kivosharingscreenmanager.h"
#include "screenshare/kivosharingvideocontroller.h"
#include "services/kivoanalytics.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "settings/kivosettingsmodel.h"
#include "video/kivovideosourcefactory.h"

#include <QAction>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalTransition>
#include <QState>
#include <QStateMachine>
#include <QStyle>
#include <QTimer>

#include <tuple>

namespace {
const char *const kModule = "SharingScreen";
constexpr int kShareScreen = 1;
constexpr int kShareRegion = 2;
constexpr int kShareWindow = 3;
// Kept as the data of stopAction: idle once NotShared is entered, region preparing after a region
// was submitted, sharing from the entry of Sharing or the end of a target switch.
constexpr int kPublishSharing = 0;
constexpr int kPublishIdle = 1;
constexpr int kPublishRegionPreparing = 2;
constexpr int kErrorAlreadySharing = 120001120;
constexpr int kCaptureErrorIgnored = 3;
constexpr int kCaptureErrorResolution = 5;
constexpr int kMaxTargetNameLength = 127;
// How long leaving the meeting waits for the own share to be removed: the room reports it within
// a round trip; beyond that the leave goes on (the room drops the share with the member).
constexpr int kStopWaitLimitMs = 3000;
// Used when the target type is unknown or the rectangle of the shared window can't be read.
const QSize kDefaultCaptureSize(1920, 1080);

KivoRoomService *roomService()
{
    return KivoCoreService::instance()->roomService();
}

KivoStreamManager *streamManager()
{
    if (!roomService())
        return nullptr;
    KivoRoomEngine *engine = kivoRoomEngine();
    return engine ? engine->streamManager() : nullptr;
}

KivoVideoSourceFactory *videoSourceFactory()
{
    KivoRoomService *room = roomService();
    return room ? room->videoSourceFactory() : nullptr;
}

// The callers here pass false and treat null as a failure: no share can be started, and there is
// nothing to wait for when stopping.
KivoSharingVideoController *sharingVideoController(bool create)
{
    KivoRoomControllerManager *controllers = kivoRoomControllerManager();
    return controllers ? controllers->controller<KivoSharingVideoController>(create) : nullptr;
}

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

// One factor is widened before the multiplication; 50000 x 50000 is 2500000000 and would overflow
// a 32-bit int.
qint64 areaOf(const QSize &size)
{
    return static_cast<qint64>(size.width()) * size.height();
}

// Falls back to the primary screen when no name matches, which can itself be null when the
// application has no screen.
QScreen *qScreenNamed(const QString &name)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen && screen->name() == name)
            return screen;
    }
    return QGuiApplication::primaryScreen();
}

// The room configuration's cap on the capture resolution (index 1 to 5, held inside the table).
QSize resolutionCap()
{
    static const QSize caps[] = {QSize(3840, 2160), QSize(1920, 1080), QSize(1280, 720), QSize(640, 360),
                                 QSize(320, 180)};
    // An index of 3 gives 1280x720. A value of 0, or text that isn't a number, is raised to 1 and
    // gives 3840x2160; 9 is lowered to 5 and gives 320x180.
    const int index = qBound(1, kivoRoomConfig(QStringLiteral("max_sharing_screen_resolution"), 1).toInt(), 5);
    return caps[index - 1];
}
} // namespace

// Runs while q is still being constructed, so q is only stored and connected here. The machine
// started at the end enters NotShared later from the event loop, not inside this constructor.
KivoSharingScreenManagerPrivate::KivoSharingScreenManagerPrivate(KivoSharingScreenManager *manager)
    : QObject(nullptr)
    , q(manager)
{
    stateMachine = new QStateMachine(this);
    // The states have no parent yet; buildStateMachine() hands them to the machine, which then
    // owns them.
    NotShared = new QState();
    SelectTarget = new QState();
    ReadyShare = new QState();
    Sharing = new QState();
    PendingStopShare = new QState();
    ShareInterrupt = new QState();
    cancelAction = new QAction(nullptr);
    stopAction = new QAction(this);
    confirmAction = new QAction(this);
    stopAction->setData(kPublishIdle);
    desktopViewManager = new KivoDesktopViewManager(this);
    stopWaitLoop = new QEventLoop(this);

    // cancelAction has no parent and may be destroyed elsewhere. Clearing the pointer keeps the
    // escape handler and the destructor, which both test it, from touching a dead action.
    connect(cancelAction, &QObject::destroyed, this, [this](QObject *sender) {
        if (sender == cancelAction)
            cancelAction = nullptr;
    });
    connect(confirmAction, &QAction::triggered, this, &KivoSharingScreenManagerPrivate::makeSureSelectTargetRequest);
    connect(desktopViewManager, &KivoDesktopViewManager::screenSharingRegionGeometryChanged, q,
            &KivoSharingScreenManager::setScreenSharingRegionGeometry);
    connect(desktopViewManager, &KivoDesktopViewManager::screenshotViewEscapeHotKeyRequested, this,
            &KivoSharingScreenManagerPrivate::onScreenshotViewEscapeHotKeyRequested);
    connect(desktopViewManager, &KivoDesktopViewManager::screenshotViewDismissRequested, q,
            &KivoSharingScreenManager::onScreenshotViewDismiss);
    connect(desktopViewManager, &KivoDesktopViewManager::countDownFinish, this,
            &KivoSharingScreenManagerPrivate::onCountDownFinish);
    connect(desktopViewManager, &KivoDesktopViewManager::thumbnailSelectCancel, q,
            &KivoSharingScreenManager::thumbnailSelectCancel);
    connect(desktopViewManager, &KivoDesktopViewManager::thumbnailSelectFinished, this,
            &KivoSharingScreenManagerPrivate::onThumbnailSelectFinished);
    connect(desktopViewManager, &KivoDesktopViewManager::requestStopConference, this,
            &KivoSharingScreenManagerPrivate::onStopConferenceRequest);

    // The views ask through these callbacks each time instead of holding copies, so they follow a
    // change of target during the share.
    desktopViewManager->setCurrentScreenGetter([this]() { return sharingScreen(); });
    desktopViewManager->setRectScreenGetter([this](QRect rect, bool scaled) { return screenForRect(rect, scaled); });
    desktopViewManager->setSharingTargetGetter([this]() { return sharingTargetInfo(); });
    connect(stopAction, &QAction::triggered, this, &KivoSharingScreenManagerPrivate::onStopScreenShareActionTriggered);
    desktopViewManager->setStopShareAction(stopAction);
    desktopViewManager->setCancelAction(cancelAction);
    desktopViewManager->setConfirmAction(confirmAction);
    // Independent of the machine: cancelling closes the region view in any state, while only
    // SelectTarget and ReadyShare also change state on it.
    connect(cancelAction, &QAction::triggered, desktopViewManager, &KivoDesktopViewManager::closeRegionView);

    // The stop question goes away with the not-shared request.
    connect(this, &KivoSharingScreenManagerPrivate::notSharedStateRequest, this, [this]() {
        // Deleted later rather than at once, because the request can be emitted from within the
        // dialog's own button callback when there is no removal to wait for.
        if (KivoTipDialog *dialog = stopDialog.data()) {
            stopDialog = nullptr;
            dialog->deleteLater();
        }
    });

    connectRoomEngine();
    buildStateMachine();
}

KivoSharingScreenManagerPrivate::~KivoSharingScreenManagerPrivate()
{
    if (stopWaitLoop->isRunning())
        stopWaitLoop->quit();
    // The stop question is a top-level window without a parent, so it has to be deleted here.
    delete stopDialog.data();
    if (cancelAction)
        cancelAction->deleteLater();
}

// Called once, from the constructor. Each part that doesn't exist at that moment is skipped and
// not connected later, so the room service, the engine and the current user should be there before
// this object is created.
void KivoSharingScreenManagerPrivate::connectRoomEngine()
{
    if (KivoStreamManager *streams = streamManager()) {
        connect(streams, &KivoStreamManager::screenCaptureWindowError, this,
                &KivoSharingScreenManagerPrivate::onScreenCaptureWindowError);
        connect(streams, &KivoStreamManager::screenCaptureWindowStateChanged, this,
                &KivoSharingScreenManagerPrivate::onScreenCaptureWindowStateChanged);
        connect(streams, &KivoStreamManager::screenProcessWindowChanged, this,
                &KivoSharingScreenManagerPrivate::onScreenProcessWindowChanged);
        connect(streams, &KivoStreamManager::dwmCompositionChanged, this, [this]() {
            QPointer<KivoDesktopViewManager> views = desktopViewManager;
            QTimer::singleShot(kivoScaledMs(100), this, [views]() {
                if (views)
                    views->updateAllView();
            });
        });
    }
    KivoRoomManager *rooms = roomService() ? kivoRoomManager() : nullptr;
    if (rooms) {
        // disconnect is a signal of the room manager here, not the QObject function of that name.
        connect(rooms, &KivoRoomManager::disconnect, this, &KivoSharingScreenManagerPrivate::onRoomDisconnect);
        connect(rooms, &KivoRoomManager::reconnect, this, &KivoSharingScreenManagerPrivate::onRoomReconnect);
        connect(rooms, &KivoRoomManager::kickout, this, &KivoSharingScreenManagerPrivate::onRoomKickout);
    }
    if (const UserModel self = roomService() ? kivoCurrentUser() : UserModel())
        connect(self.data(), &KivoUserModelQt::permissionChanged, this,
                &KivoSharingScreenManagerPrivate::onPermissionChanged);
    if (rooms)
        connect(rooms, &KivoRoomManager::selfNeedEntryWaitStateNotify, this,
                &KivoSharingScreenManagerPrivate::onSelfNeedEntryWaitStateNotify);
    if (KivoVideoSourceFactory *factory = videoSourceFactory()) {
        connect(factory, &KivoVideoSourceFactory::screenSharingVideoMetadataChanged, this,
                [](const QVariantMap &metadata) {
            KIVO_LOG(kModule, "[%s][%s] sharing_target_name : %s, sharing_target_type: %d, width: %d, height: %d",
                     utf8(metadata.value(QStringLiteral("sharing_target_name")).toString()).constData(),
                     metadata.value(QStringLiteral("sharing_target_type")).toInt(),
                     metadata.value(QStringLiteral("width")).toInt(), metadata.value(QStringLiteral("height")).toInt());
        });
    }
}

// A signal that has no transition in the current state is dropped. Handlers can therefore emit
// pendingStopShareStateRequest without asking first: in NotShared, or when a stop is already under
// way, it has no effect. Signals emitted while the machine is busy wait until the current step is
// done; otherwise the transition runs inside the emit.
void KivoSharingScreenManagerPrivate::buildStateMachine()
{
    using P = KivoSharingScreenManagerPrivate;
    auto go = [](QState *from, auto sender, auto signal, QState *to) { return from->addTransition(sender, signal, to); };
    // The extra slot runs after the source state's exited handler and before the target state's
    // entered handler, so its work is done when the new state begins.
    auto goThen = [this](QState *from, auto sender, auto signal, QState *to, auto slot) {
        QSignalTransition *transition = from->addTransition(sender, signal, to);
        connect(transition, &QAbstractTransition::triggered, this, slot);
        return transition;
    };
    // A transition without a target state: the action runs, but the state is neither left nor
    // entered again, so its entered and exited handlers stay silent.
    auto stay = [this](QState *in, auto sender, auto signal, auto action) {
        auto *transition = new QSignalTransition(sender, signal);
        in->addTransition(transition);
        connect(transition, &QAbstractTransition::triggered, this, action);
        return transition;
    };

    go(NotShared, this, &P::selectTargetStateRequest, SelectTarget);
    go(SelectTarget, this, &P::readyShareStateRequest, ReadyShare);
    go(SelectTarget, this, &P::notSharedStateRequest, NotShared);
    go(SelectTarget, confirmAction, &QAction::triggered, ReadyShare);
    go(SelectTarget, cancelAction, &QAction::triggered, NotShared);
    go(SelectTarget, desktopViewManager, &KivoDesktopViewManager::thumbnailSelectCancel, NotShared);
    goThen(SelectTarget, this, &P::roomDroppedNotify, NotShared, &P::onNetworkDroped);
    goThen(SelectTarget, this, &P::roomDisconnectNotify, NotShared, &P::onNetworkDroped);
    goThen(ReadyShare, this, &P::sharingStateRequest, Sharing, &P::onReadyShareToSharingTransition);
    go(ReadyShare, this, &P::pendingStopShareStateRequest, PendingStopShare);
    // Cancelling here has to pass through the stop, because entering ReadyShare already asked for
    // the shared video and started the capture. In SelectTarget nothing exists yet, so a cancel
    // there goes straight to NotShared.
    go(ReadyShare, cancelAction, &QAction::triggered, PendingStopShare);
    goThen(ReadyShare, this, &P::roomDroppedNotify, NotShared, &P::onNetworkDroped);
    go(Sharing, this, &P::pendingStopShareStateRequest, PendingStopShare);
    go(Sharing, this, &P::makeSureStopScreenShare, PendingStopShare);
    go(Sharing, this, &P::roomDisconnectNotify, ShareInterrupt);
    goThen(Sharing, this, &P::roomDroppedNotify, NotShared, &P::onNetworkDroped);
    go(PendingStopShare, this, &P::notSharedStateRequest, NotShared);
    // No onNetworkDroped() on this road, since entering PendingStopShare already ran
    // stopShareProcess().
    go(PendingStopShare, this, &P::roomDroppedNotify, NotShared);
    goThen(ShareInterrupt, this, &P::roomDroppedNotify, NotShared, &P::onNetworkDroped);
    go(ShareInterrupt, this, &P::pendingStopShareStateRequest, PendingStopShare);
    goThen(ShareInterrupt, this, &P::roomReconnectNotify, Sharing, []() {
        if (KivoStreamManager *streams = streamManager())
            streams->setCaptureReady(true);
    });

    // Picking a target during a share swaps it inside Sharing, so the shared video is kept. During
    // an interruption the pick is refused with a tip and the picker is closed.
    stay(Sharing, this, &P::makeSureSelectTargetRequest, &P::switchShareTarget);
    stay(ShareInterrupt, this, &P::makeSureSelectTargetRequest, [this]() {
        desktopViewManager->showToolBarTip(kText_operator_failure);
        desktopViewManager->closeTargetPicker();
    });
    stay(SelectTarget, this, &P::makeSureSelectTargetRequest, &P::readyShareStateRequest);
    // A short network break doesn't end the preparation. It is remembered, and entering Sharing
    // repeats the notification, which then leads to ShareInterrupt.
    stay(ReadyShare, this, &P::roomDisconnectNotify, [this]() { disconnectedWhileReady = true; });
    // A transition belongs to one source state, so each state gets an object of its own.
    for (QState *state : {Sharing, ReadyShare, SelectTarget, ShareInterrupt})
        state->addTransition(generateIneffectiveTransition());

    // Pairs each state with its entered and exited handlers, so a new state needs a row here as
    // well as its transitions above.
    const QVector<std::tuple<QState *, void (P::*)(), void (P::*)()>> handlers = {
        {NotShared, &P::onNotSharedStateEntered, &P::onNotSharedStateExited},
        {SelectTarget, &P::onSelectTargetStateEntered, &P::onSelectTargetStateExited},
        {ReadyShare, &P::onReadyShareStateEntered, &P::onReadyShareStateExited},
        {Sharing, &P::onSharingStateEntered, &P::onSharingStateExited},
        {PendingStopShare, &P::onPendingStopShareStateEntered, &P::onPendingStopShareStateExited},
        {ShareInterrupt, &P::onShareInterruptStateEntered, &P::onShareInterruptStateExited},
    };
    for (const auto &entry : handlers) {
        connect(std::get<0>(entry), &QState::entered, this, std::get<1>(entry));
        connect(std::get<0>(entry), &QState::exited, this, std::get<2>(entry));
    }
    for (QState *state : {NotShared, SelectTarget, ReadyShare, Sharing, PendingStopShare, ShareInterrupt})
        stateMachine->addState(state);
    // The initial state must already be a child of the machine, hence after addState().
    stateMachine->setInitialState(NotShared);
    stateMachine->start();
}

QAbstractTransition *KivoSharingScreenManagerPrivate::generateIneffectiveTransition()
{
    // Has no target state itself. The request emitted by its action is queued by the busy machine
    // and makes the actual change afterwards.
    auto *transition =
        new QSignalTransition(this, &KivoSharingScreenManagerPrivate::sharingStateBecomePureVideo);
    connect(transition, &QAbstractTransition::triggered, this, [this]() {
        KIVO_LOG(kModule, "[%s][%s] need stop screen share because sharing state become pureVideo...");
        emit pendingStopShareStateRequest();
        KivoRoomService *room = roomService();
        if (KivoRoomWindowManager *windows = room ? room->roomWindowManager() : nullptr)
            windows->showTipAllWindow(kText_screen_share_has_been_exited_p.arg(kText_you));
    });
    return transition;
}

bool KivoSharingScreenManagerPrivate::isActive(QState *state) const
{
    return state && state->active();
}

// Repeated calls with the same value emit nothing. Picking a region hides the room window early,
// so the same call on entering ReadyShare is silent; force emits regardless.
void KivoSharingScreenManagerPrivate::setRoomWindowVisible(bool visible, bool force)
{
    if (visible == roomWindowVisible && !force)
        return;
    roomWindowVisible = visible;
    emit q->roomWindowVisibleRequested(visible);
}

// ---- states ------------------------------------------------------------------------------------

void KivoSharingScreenManagerPrivate::onNotSharedStateEntered()
{
    stopAction->setData(kPublishIdle);
    // The entry at machine start has no share to clean up and isn't announced. The flag falls when
    // NotShared is left for the first time.
    if (firstNotSharedEntry)
        return;
    KIVO_LOG(kModule, "[%s][%s] entry");
    videoCreated = false;
    desktopViewManager->dismissAll();
    setRoomWindowVisible(true);
    // A dropped room leads here without onScreenSharingEndup(); leaving the meeting would
    // otherwise wait for the full time limit.
    if (stopWaitLoop->isRunning())
        stopWaitLoop->quit();
    emit q->notSharedStateEntered();
}

void KivoSharingScreenManagerPrivate::onNotSharedStateExited()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // The reset happens when a new share begins and not when the old one ends, so handlers that
    // run late still find the values of the ended share.
    pendingEndDialogTip.clear();
    pendingEndToastTip.clear();
    firstNotSharedEntry = false;
    lastAdjustedSize = QSize(0, 0);
    windowRect = QRect(0, 0, 0, 0);
    screenName.clear();
    sharingType = 0;
    windowHandle = 0;
    windowTitle.clear();
    streamParams.clear();
    selectedTargetParams.clear();
    windowStack.clear();
    // A placeholder of 320x180 at the origin until the region view reports the rectangle the user
    // draws.
    regionRect = QRect(0, 0, 320, 180);
    lastCreateError = 0;
    createRequestId = 0;
    captureFps = 15;
    if (roomService()) {
        KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
        // Repeated for each share, because stopShareProcess() clears all exclusions.
        KivoDesktopViewManager::setWindowExcluded(misc ? misc->homeWindow() : nullptr, true, true);
    }
    emit q->notSharedStateExited();
}

void KivoSharingScreenManagerPrivate::onSelectTargetStateEntered()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    desktopViewManager->showTargetPicker(false);
    emit q->selectTargetStateEntered();
}

void KivoSharingScreenManagerPrivate::onSelectTargetStateExited()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    desktopViewManager->closeTargetPicker();
    emit q->selectTargetStateExited();
}

void KivoSharingScreenManagerPrivate::onReadyShareStateEntered()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    pendingEndDialogTip.clear();
    pendingEndToastTip.clear();
    emit q->readyShareStateEntered();
    // Must come first: the target name, the capture size and the submitted target below all depend
    // on the stored type.
    q->setSharingType(selectedTargetType, selectedTargetParams);
    // Starts before the room has answered the creation request. The countdown thus doubles as the
    // time allowed for that answer.
    desktopViewManager->showCountDown();
    // True only means that the request was sent. Whether the video exists is known later, through
    // videoCreated.
    if (roomService() && readyToshareProcessing()) {
        setRoomWindowVisible(false);
        submitShareTarget();
        // Capture is started but marked not ready, so it can warm up during the countdown;
        // entering Sharing marks it ready.
        if (KivoStreamManager *streams = streamManager())
            streams->setCaptureReady(false);
        // captureFps was computed by initPlayParams() inside readyToshareProcessing(), so the
        // capture can't be started before that call.
        startCaptureScreen(captureFps);
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] stop screen share bacause !IsRoomServiceAvailable or !readyToshareProcessing...");
    emit pendingStopShareStateRequest();
}

void KivoSharingScreenManagerPrivate::onReadyShareStateExited()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    desktopViewManager->closeCountDown();
    // Only onCountDownFinish() reads this flag, and the countdown has just been closed.
    videoCreated = false;
    emit q->readyShareStateExited();
}

void KivoSharingScreenManagerPrivate::onSharingStateEntered()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (KivoStreamManager *streams = streamManager())
        streams->setCaptureReady(true);
    stopAction->setData(kPublishSharing);
    // Repeats a break that happened during the countdown. Emitted while the state is being
    // entered, it is handled after this handler ends and then leads to ShareInterrupt.
    if (disconnectedWhileReady)
        emit roomDisconnectNotify();
    emit q->sharingStateEntered();
}

void KivoSharingScreenManagerPrivate::onSharingStateExited()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    emit q->sharingStateExited();
}

void KivoSharingScreenManagerPrivate::onPendingStopShareStateEntered()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // True means the removal of the video was requested, so the hud stays until the room reports
    // it gone. False means there is nothing to wait for, and the request moves on to NotShared
    // once this handler has finished.
    if (stopShareProcess(true))
        desktopViewManager->showProgressHud(kText_pending_stop_screen_share);
    else
        emit notSharedStateRequest();
    emit q->pendingStopShareStateEntered();
}

void KivoSharingScreenManagerPrivate::onPendingStopShareStateExited()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    desktopViewManager->deleteProgressHud();
    emit q->pendingStopShareStateExited();
}

void KivoSharingScreenManagerPrivate::onShareInterruptStateEntered()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Capture is paused and not stopped, so a reconnect only has to mark it ready again.
    if (KivoStreamManager *streams = streamManager())
        streams->setCaptureReady(false);
    desktopViewManager->showProgressHud(kText_room_network_broken);
    desktopViewManager->setToolsDisabled(true);
    emit q->shareInterruptStateEntered();
}

void KivoSharingScreenManagerPrivate::onShareInterruptStateExited()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    desktopViewManager->deleteProgressHud();
    desktopViewManager->showToolBarTip(kText_network_reconnect_succeeded);
    desktopViewManager->setToolsDisabled(false);
    emit q->shareInterruptStateExited();
}

// Runs after the countdown is closed and before Sharing is entered. A region gets no border here,
// since its own view has been up since the user picked it; a window gets one only if its rectangle
// can be read.
void KivoSharingScreenManagerPrivate::onReadyShareToSharingTransition()
{
    desktopViewManager->prepareDesktopVideoWindow();
    desktopViewManager->showDesktopToolBar();
    desktopViewManager->excludeInviteWindow();
    if (sharingType == kShareScreen) {
        desktopViewManager->showFullScreenBorder();
    } else if (sharingType == kShareWindow) {
        if (KivoStreamManager *streams = streamManager()) {
            streams->showSourceThumbnailWindow(windowHandle, 1);
            QRect rect;
            if (streams->windowRect(windowHandle, rect) && rect.isValid())
                desktopViewManager->showWindowBorder(rect);
        }
    }
}

// ---- getting ready and ending ------------------------------------------------------------------

bool KivoSharingScreenManagerPrivate::readyToshareProcessing()
{
    // Returns true once a creation request is under way. The answer comes through the callback and
    // may arrive after this object is gone, hence the guarded pointer.
    KivoSharingVideoController *videos = sharingVideoController(false);
    if (!videos)
        return false;
    QSize size;
    // Fills in the size that the creation request needs and sets the stream parameters along the
    // way.
    initPlayParams(size);
    const QRect geometry = sharingRegionGetter ? sharingRegionGetter() : QRect();
    QPointer<KivoSharingScreenManagerPrivate> self = this;
    createRequestId = videos->createScreenSharingModule(
        sharingType, sharingTargetName(), size, geometry,
        [self](uint, int error, quint64, SharingModuleModel, WindowModel) {
        if (!self)
            return;
        self->lastCreateError = error;
        // Success only sets the flag, and the end of the countdown then moves to Sharing. A
        // failure doesn't wait for it: it shows a tip and asks for the stop at once.
        if (error == 0) {
            self->videoCreated = true;
            return;
        }
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] [createScreenSharingVideo] readyToshareProcessing is failed: %d",
                       error);
        // The code for a share already running has a text of its own; any other code is put into
        // the message as a number.
        const QString tip = error == kErrorAlreadySharing ? kText_sharing_screen
                                                          : kText_screen_share_failure_error_code_p.arg(error);
        emit self->q->showTip(tip, true, false);
        KIVO_LOG(kModule, "[%s][%s] stop screen share because create screen sharing sideo failed...");
        emit self->pendingStopShareStateRequest();
    });
    // Zero means the request wasn't accepted and no answer is to be awaited, so the caller asks
    // for the stop itself.
    if (createRequestId == 0) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] create screen sharing video failed, close it");
        return false;
    }
    return true;
}

void KivoSharingScreenManagerPrivate::onCountDownFinish()
{
    // If the answer isn't there when the countdown ends, the share is given up. The sound choice
    // is applied only in the good case, just before Sharing, so a cancelled countdown never
    // switches the computer sound on.
    if (videoCreated) {
        if (KivoSettingsModel *settings = kivoSettingsModel()) {
            settings->enableSystemSound(shareComputerSound);
            settings->setSystemSoundOnShareScreen(shareComputerSound);
        }
        emit sharingStateRequest();
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] stop screen share because countdown was over and it wasn't ready...");
    // Set before the emit because the stop can run inside it. The text is shown by
    // onScreenSharingEndup() when the own video is reported removed.
    pendingEndDialogTip = kText_screen_share_failure_error_code_p.arg(lastCreateError);
    emit pendingStopShareStateRequest();
}

void KivoSharingScreenManagerPrivate::onScreenshotViewEscapeHotKeyRequested(qulonglong id)
{
    KIVO_LOG(kModule, "[%s][%s] escape from screen sharing, id: %llu", static_cast<unsigned long long>(id));
    // The escape key takes the same road as the cancel button: back to NotShared while selecting,
    // to the stop while getting ready. During Sharing it only closes the region view.
    if (cancelAction)
        cancelAction->trigger();
}

void KivoSharingScreenManagerPrivate::startCaptureScreen(int fps)
{
    KIVO_LOG(kModule, "[%s][%s] start capture, fps: %d, sharing type: %d", fps, sharingType);
    if (KivoStreamManager *streams = streamManager())
        streams->startScreenCapture(fps);
}

void KivoSharingScreenManagerPrivate::stopScreenCapture()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (KivoStreamManager *streams = streamManager()) {
        streams->setCaptureReady(false);
        streams->stopScreenCapture();
    }
}

bool KivoSharingScreenManagerPrivate::cancelSharingScreen(bool forceDestoryModule)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    KivoSharingVideoController *videos = sharingVideoController(false);
    if (!videos)
        return false;
    // The id names the creation request, so the video can be withdrawn even while its answer is
    // still outstanding. The result tells the caller whether there is a removal to wait for.
    return videos->destroyScreenSharingVideo(createRequestId, forceDestoryModule);
}

// Called with true on entering PendingStopShare, where the result decides whether to wait.
// onNetworkDroped() passes false and ignores the result, since its transition goes on to NotShared
// in any case.
bool KivoSharingScreenManagerPrivate::stopShareProcess(bool forceDestoryModule)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    desktopViewManager->dismissAll();
    stopScreenCapture();
    if (KivoStreamManager *streams = streamManager())
        streams->clearAllExcludedWindow();
    if (KivoSettingsModel *settings = kivoSettingsModel())
        settings->enableSystemSound(false);
    return cancelSharingScreen(forceDestoryModule);
}

void KivoSharingScreenManagerPrivate::onNetworkDroped()
{
    stopShareProcess(false);
}

QSize KivoSharingScreenManagerPrivate::calcSharingWindowSize(QRect rect)
{
    return rect.size();
}

// ---- the picker, the user and the meeting ------------------------------------------------------

void KivoSharingScreenManagerPrivate::onThumbnailSelectFinished(int share_type, QVariantMap param)
{
    // Kept apart from sharingType, so a running share goes on with its old target until the switch
    // really happens. A type outside 1 to 3 becomes 0, which setSharingType() reports as invalid.
    selectedTargetType = share_type >= kShareScreen && share_type <= kShareWindow ? share_type : 0;
    selectedTargetParams = param;
    KIVO_LOG(kModule, "[%s][%s] thumbnail select finished, type:%d", share_type);
    // A region isn't final yet: the user still has to draw it and confirm, and confirmAction then
    // emits the same request that a screen or window emits right away.
    if (share_type == kShareRegion) {
        setRoomWindowVisible(false);
        KivoRoomControllerManager *controllers = kivoRoomControllerManager();
        if (KivoShareThumbnailController *picker =
                controllers ? controllers->controller<KivoShareThumbnailController>(false) : nullptr)
            picker->closeThumbnailWindow();
        desktopViewManager->closeTargetPicker();
        desktopViewManager->popupRegionScreenshotView();
        return;
    }
    emit makeSureSelectTargetRequest();
}

// The order matters: the old borders go first, then the new type is stored, because closing the
// region view, submitting the target and computing the parameters all depend on it. If the window
// can't be registered, the whole share is stopped instead of returning to the old target.
void KivoSharingScreenManagerPrivate::switchShareTarget()
{
    desktopViewManager->closeTargetPicker();
    desktopViewManager->deleteFullBorder();
    desktopViewManager->deleteWindowBorder();
    q->setSharingType(selectedTargetType, selectedTargetParams);
    if (sharingType != kShareRegion)
        desktopViewManager->closeRegionView();
    if (!submitShareTarget()) {
        KIVO_LOG(kModule, "[%s][%s] stop screen share because set share target falied..");
        emit pendingStopShareStateRequest();
        return;
    }
    QSize size;
    // Applies the new size, bitrate and frame rate to the stream that is already running; no new
    // video is created. The size handed back isn't needed here.
    initPlayParams(size);
    if (sharingType == kShareScreen) {
        desktopViewManager->showFullScreenBorder();
    } else if (sharingType == kShareWindow) {
        if (KivoStreamManager *streams = streamManager()) {
            streams->showSourceThumbnailWindow(windowHandle, 1);
            QRect rect;
            if (streams->windowRect(windowHandle, rect) && rect.isValid())
                desktopViewManager->showWindowBorder(rect);
        }
    } else if (sharingType == kShareRegion) {
        desktopViewManager->popupRegionScreenshotView();
    }
    // Submitting a region set the data to preparing. A switch doesn't enter Sharing again, so the
    // value has to be put back here.
    stopAction->setData(kPublishSharing);
}

void KivoSharingScreenManagerPrivate::onStopScreenShareActionTriggered()
{
    // At most one question is open; a second click on stop replaces the first dialog.
    delete stopDialog.data();
    auto *dialog = new KivoTipDialog(nullptr);
    stopDialog = dialog;
    dialog->setObjectName(QStringLiteral("dialog_room"));
    dialog->init(QVariantList());
    dialog->setText(kText_make_sure_to_end_screen_sharing);
    dialog->setHeadText(kText_share_screen_finish);
    dialog->setButtonList({kText_cancel, kText_confirm});
    QPointer<KivoSharingScreenManagerPrivate> self = this;
    dialog->registerButtonClickFunc([self](int, const QString &caption, bool) {
        // The button is recognised by its caption, so the text compared here must be the one given
        // to setButtonList(). Any other button leaves the share running.
        if (!self || caption != kText_confirm)
            return;
        if (KivoAnalytics *analytics = KivoCoreService::instance()->analytics()) {
            const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
            analytics->trackEventWithMap(QStringLiteral("Meetingroom_Share_End"),
                                         {{QStringLiteral("share_type"), QStringLiteral("screen")},
                                          {QStringLiteral("role"), analytics->selfRoleName()},
                                          {QStringLiteral("meeting_id"), room ? room->number() : QString()}});
        }
        emit self->makeSureStopScreenShare();
    });
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
    dialog->show();
    KivoDesktopViewManager::setWindowExcluded(dialog, true, true);
    // Taken now because the widget part is already gone when destroyed is emitted. The connection
    // has no context object, so the exclusion is lifted even if this object dies before the
    // dialog.
    const WId id = dialog->winId();
    connect(dialog, &QObject::destroyed, [id]() { KivoDesktopViewManager::setWindowIdExcluded(id, false, true); });
    dialog->raise();
    // Out of what the others see, where the desktop has room for it beside the shared area.
    const KivoScreenInfo screen = KivoScreens::screenUnderCursor();
    if (!screen.isNull()) {
        QList<QRect> screens;
        for (const KivoScreenInfo &each : KivoScreens::screens())
            screens.append(each.geometry);
        dialog->setGeometry(placeOutside(dialog->size(), sharedArea(), screen.geometry, screens));
    }
}

// A null rectangle when the target or its window can't be determined. It intersects nothing, so
// placeOutside() then simply centres the dialog.
QRect KivoSharingScreenManagerPrivate::sharedArea() const
{
    if (sharingType == kShareScreen)
        return sharingScreenInfo().geometry;
    if (sharingType == kShareRegion)
        return regionRect;
    QRect rect;
    KivoStreamManager *streams = streamManager();
    if (sharingType == kShareWindow && windowHandle != 0 && streams && streams->windowRect(windowHandle, rect))
        return rect;
    return QRect();
}

QRect KivoSharingScreenManagerPrivate::placeOutside(const QSize &size, const QRect &shared, const QRect &preferred,
                                                    const QList<QRect> &screens)
{
    const auto centred = [&size](const QRect &area) {
        return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, area);
    };
    // A place is good only if it lies wholly on the screen and doesn't touch the shared area. This
    // also rejects bands narrower than the dialog, whose centred place would stick out of them.
    const auto fits = [&](const QRect &place, const QRect &screen) {
        return screen.contains(place) && !place.intersects(shared);
    };
    // The preferred screen is tried first, the others follow in the given order.
    QList<QRect> order{preferred};
    for (const QRect &screen : screens) {
        if (screen != preferred)
            order.append(screen);
    }
    for (const QRect &screen : qAsConst(order)) {
        if (fits(centred(screen), screen))
            return centred(screen);
        // When the shared area doesn't reach this screen, the centre failed because the dialog is
        // larger than the screen, and no band could help.
        if (!shared.intersects(screen))
            continue;
        // The bands of the screen beside the shared area.
        const QRect bands[] = {QRect(QPoint(shared.right() + 1, screen.top()), screen.bottomRight()),
                               QRect(screen.topLeft(), QPoint(shared.left() - 1, screen.bottom())),
                               QRect(QPoint(screen.left(), shared.bottom() + 1), screen.bottomRight()),
                               QRect(screen.topLeft(), QPoint(screen.right(), shared.top() - 1))};
        // Tried in the order right, left, below, above. With a 1920x1080 screen, a 400x200 dialog
        // and a shared area of 1320x800 at (600, 200), the right band is empty; the left one is
        // 600x1080 and puts the dialog at (100, 440).
        for (const QRect &band : bands) {
            if (band.isValid() && fits(centred(band), screen))
                return centred(band);
        }
    }
    // Reached for example when a full screen is shared and there is no other; the dialog then lies
    // over the shared area.
    return centred(preferred);
}

void KivoSharingScreenManagerPrivate::onStopConferenceRequest()
{
    KivoRoomControllerManager *controllers = kivoRoomControllerManager();
    if (!controllers)
        return;
    KivoRoomWindowController *window = controllers->controller<KivoRoomWindowController>(QStringLiteral("0"), true);
    if (!window)
        return;
    QPointer<KivoSharingScreenManagerPrivate> self = this;
    window->leaveFromScreenShare(0, [self](int answer) {
        // The other answers leave the share running.
        if (!self || (answer != 0 && answer != 1))
            return;
        KIVO_LOG(kModule, "[%s][%s] stop screen share beacuse stop conference");
        emit self->pendingStopShareStateRequest();
        // The emit above runs the transition at once. If there was no removal to wait for, the
        // machine is already in NotShared, and a loop started now would only end by its timer.
        if (!self || !self->isActive(self->PendingStopShare))
            return;
        // Until the own share is removed (or the machine left the stop by another road).
        QTimer limit;
        limit.setSingleShot(true);
        QEventLoop *loop = self->stopWaitLoop;
        connect(&limit, &QTimer::timeout, loop, [loop]() {
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] own share not removed within %d ms, leaving anyway", kStopWaitLimitMs);
            loop->quit();
        });
        limit.start(kivoScaledMs(kStopWaitLimitMs));
        // A nested loop, so the callback returns, and leaving goes on, only after the wait. It
        // ends by onScreenSharingEndup(), by entering NotShared or by the timer. The guarded
        // pointer matters here because the object may be deleted while events are handled.
        self->stopWaitLoop->exec();
    });
}

// ---- room, video and screens -------------------------------------------------------------------

void KivoSharingScreenManagerPrivate::onScreenSharingEndup(QString userId)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    const UserModel member = room ? room->queryMember(userId) : UserModel();
    // Called for other members' shares too. A member who is no longer in the room gets no notice,
    // but the state handling below still runs.
    if (member) {
        const UserModel self = kivoCurrentUser();
        const bool isSelf = self && self->id() == userId;
        // The own share prefers the stored dialog text. Without one a toast is shown, using the
        // stored toast text if there is any and otherwise the plain notice with the name. Each
        // text is cleared once used, so it can't turn up again.
        if (isSelf && !pendingEndDialogTip.isEmpty()) {
            emit q->showTipDialog(pendingEndDialogTip);
            pendingEndDialogTip.clear();
        } else {
            const QString name = isSelf ? kText_you : member->name();
            const QString text =
                pendingEndToastTip.isEmpty() ? kText_screen_share_has_been_exited_p.arg(name) : pendingEndToastTip;
            emit q->showTip(text, false, true);
            pendingEndToastTip.clear();
        }
    }
    // This report is what releases PendingStopShare. In the other states only the notices above
    // are given.
    if (isActive(PendingStopShare)) {
        KIVO_LOG(kModule, "[%s][%s] emit notSharedStateRequest");
        emit notSharedStateRequest();
        if (stopWaitLoop->isRunning())
            stopWaitLoop->quit();
    }
}

void KivoSharingScreenManagerPrivate::onScreenSharingVideoSourceChanged(
    QSharedPointer<KivoVideoSourceModel> screenVideoSource, QSharedPointer<KivoWindowModel> screenWindowModel)
{
    QStringList users;
    if (screenVideoSource) {
        const QString userId = screenVideoSource->id();
        KIVO_LOG(kModule, "[%s][%s] new video source: %s, %s for desktop sharing", utf8(userId).constData(),
                 utf8(screenVideoSource->name()).constData());
        users.append(userId);
        if (!screenWindowModel) {
            KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] lost window model");
        } else {
            screenWindowModel->setResizable(false);
            screenWindowModel->setMovable(false);
            screenVideoSource->setVideoState(1);
            screenVideoSource->setBackgroundIcon(QStringLiteral("screen_share_disable"));
            emit q->showScreenSharingVideoWindow(screenVideoSource, screenWindowModel);
            const UserModel self = kivoCurrentUser();
            KivoVideoSourceFactory *factory = videoSourceFactory();
            // The call below toggles between play and pause, so it may only run while a file is
            // playing; otherwise it would start a paused one. An unknown current user counts as
            // somebody else.
            if ((!self || self->id() != userId) && factory && factory->isMediaPlayerPlaying()) {
                KIVO_LOG(kModule, "[%s][%s] other user begin sharing screen, now we must PAUSE media file playing");
                factory->toggleLocalMediaFilePlayAction();
            }
        }
    }
    // Without a source nobody is sharing and an empty list is sent. A source that lacks its window
    // model sends nothing, so the room view isn't rearranged for a window that was never shown.
    if (!screenVideoSource || screenWindowModel)
        emit q->refreshUiForUserScreenSharing(users);
}

void KivoSharingScreenManagerPrivate::stopWithDialogTip(const QString &tip)
{
    // The text has to be stored before the emit, since the stop can run inside it and the end of
    // the share picks the text up.
    pendingEndDialogTip = tip;
    emit pendingStopShareStateRequest();
}

void KivoSharingScreenManagerPrivate::onSelfScreenSharingEndupByRemote()
{
    // A toast instead of a dialog; it replaces the usual notice that the user has stopped sharing.
    pendingEndToastTip = kText_screen_sharing_endup_by_others;
    KIVO_LOG(kModule, "[%s][%s] stop screen share beacuse self screen sharing endup by remote...");
    emit pendingStopShareStateRequest();
}

void KivoSharingScreenManagerPrivate::onSharingStateChanged(bool isSharing)
{
    if (!isSharing)
        emit sharingStateBecomePureVideo();
}

void KivoSharingScreenManagerPrivate::onRoomDisconnect(int error, bool temproary)
{
    // A temporary break interrupts a running share, is remembered while getting ready and cancels
    // a selection. A final drop leads to NotShared from each of the other states.
    if (temproary) {
        KIVO_LOG(kModule, "[%s][%s] room broken network, error code: %d", error);
        emit roomDisconnectNotify();
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] room completely dropped, error code: %d", error);
    emit roomDroppedNotify();
}

void KivoSharingScreenManagerPrivate::onRoomReconnect(int)
{
    // Cleared before the signal, because the signal leads from ShareInterrupt to Sharing within
    // the emit, and a flag still set would make the entry of Sharing report a new disconnect.
    disconnectedWhileReady = false;
    emit roomReconnectNotify();
}

void KivoSharingScreenManagerPrivate::onRoomKickout(int, QString)
{
    kickedOut = true;
}

void KivoSharingScreenManagerPrivate::onPermissionChanged(QSharedPointer<KivoUserModelQt>, uint permissions)
{
    if (permissions != 0)
        return;
    pendingEndDialogTip = kText_authorization_cancelled;
    KIVO_LOG(kModule, "[%s][%s] stop screen share because permission revoked.");
    // SelectTarget has no transition for the stop request and nothing to tear down, so it goes
    // back to NotShared directly.
    if (isActive(SelectTarget))
        emit notSharedStateRequest();
    else
        emit pendingStopShareStateRequest();
}

void KivoSharingScreenManagerPrivate::onSelfNeedEntryWaitStateNotify(bool waitState)
{
    if (!waitState)
        return;
    pendingEndDialogTip = kText_authorization_cancelled;
    KIVO_LOG(kModule, "[%s][%s] stop screen share because permission in waite state...");
    // The same choice as for a revoked permission: a mere selection is dropped, anything further
    // along is stopped.
    if (isActive(SelectTarget))
        emit notSharedStateRequest();
    else
        emit pendingStopShareStateRequest();
}

void KivoSharingScreenManagerPrivate::onScreenCountChanged(int)
{
    bool present = false;
    for (const KivoScreenInfo &screen : KivoScreens::screens()) {
        if (screen.name == screenName && !screenName.isEmpty())
            present = true;
    }
    if (present) {
        stopWithDialogTip(kText_monitor_is_disconnected);
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] stop screen share beacuse screen count changed...");
    stopWithDialogTip(kText_external_monitor_is_disconnected);
}

void KivoSharingScreenManagerPrivate::onScreenResized(int)
{
    KIVO_LOG(kModule, "[%s][%s] stop screen share beacuse screen size changed...");
    stopWithDialogTip(kText_screen_resolution_changed);
}

void KivoSharingScreenManagerPrivate::onScreenCaptureWindowError(int error)
{
    if (error == kCaptureErrorIgnored)
        return;
    // Only this code explains itself in a dialog. The others end the share with the usual notice.
    if (error == kCaptureErrorResolution)
        pendingEndDialogTip = kText_screen_resolution_changed;
    KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] stop screen share beacuse screenCaptureWindow error: %d", error);
    emit pendingStopShareStateRequest();
}

// ---- the capture target and its parameters -----------------------------------------------------

bool KivoSharingScreenManagerPrivate::submitShareTarget()
{
    KIVO_LOG(kModule, "[%s][%s] set share target is %d", sharingType);
    KivoStreamManager *streams = streamManager();
    if (sharingType == kShareRegion) {
        desktopViewManager->putRegionScreenshotViewEffect(lastCreateError);
        stopAction->setData(kPublishRegionPreparing);
    } else if (sharingType == kShareWindow && streams) {
        streams->showSourceThumbnailWindow(windowHandle, 1);
    }
    // Without a stream manager there is nothing to register, and this counts as success; the only
    // failure reported is a window that can't be registered.
    if (!streams)
        return true;
    if (sharingType == kShareRegion) {
        streams->setScreenCaptureRect(regionRect);
    } else if (sharingType == kShareScreen) {
        streams->setScreenCaptureScreen(utf8(screenName).constData());
    } else if (sharingType == kShareWindow) {
        if (!streams->setScreenCaptureWindow(windowHandle)) {
            KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] registration window failed!!");
            emit q->showTip(QStringLiteral("register window failure..."), false, false);
            return false;
        }
        streams->setScreenCaptureWindowMode(4);
    }
    return true;
}

// Picks the smallest format whose area holds the given one; the limits are the areas of the
// formats themselves. 1366x768 has 1049088 pixels, more than the 921600 of 1280x720, and gives
// 1920x1080, while exactly 1280x720 keeps its size. The proportions of the source aren't kept,
// which is why initPlayParams() turns on black bars for regions and windows.
QSize KivoSharingScreenManagerPrivate::calcCaptureResolution(QSize size)
{
    const qint64 area = areaOf(size);
    if (area > 5184000)
        return QSize(3840, 2160);
    if (area > 2073600)
        return QSize(2880, 1800);
    if (area > 921600)
        return QSize(1920, 1080);
    if (area > 518400)
        return QSize(1280, 720);
    if (area > 230400)
        return QSize(960, 540);
    if (area > 57600)
        return QSize(640, 360);
    return QSize(320, 180);
}

uint KivoSharingScreenManagerPrivate::calcCaptureBitrate(QSize size)
{
    // Must stay sorted from large to small, since the first tier reached wins. 1920x1080 has
    // 2073600 pixels and gets 2048000, 1280x720 gets 1536000, and anything below 57600 pixels gets
    // the 204800 at the end.
    static const QVector<QPair<qint64, uint>> tiers = {
        {8294400, 3584000}, {3686400, 2560000}, {2073600, 2048000}, {921600, 1536000}, {786432, 1331200},
        {518400, 1024000},  {230400, 614400},   {153600, 512000},   {57600, 307200},
    };
    const qint64 area = areaOf(size);
    for (const auto &tier : tiers) {
        if (area >= tier.first)
            return tier.second;
    }
    return 204800;
}

// The larger the picture, the fewer frames: 3840x2160 gets 6, 1920x1080 gets 8, 1280x720 gets 10,
// 960x540 gets 12 and 640x360 gets 15.
int KivoSharingScreenManagerPrivate::calcCaptureFps(QSize size)
{
    const qint64 area = areaOf(size);
    if (area >= 3686400)
        return 6;
    if (area >= 2073600)
        return 8;
    if (area >= 921600)
        return 10;
    if (area >= 518400)
        return 12;
    return 15;
}

// Compares areas and returns the cap as a whole, not a scaled size: 2560x1600 under a cap of
// 1920x1080 becomes exactly 1920x1080.
QSize KivoSharingScreenManagerPrivate::limitCaptureResolution(QSize size)
{
    const QSize cap = resolutionCap();
    return areaOf(size) < areaOf(cap) ? size : cap;
}

void KivoSharingScreenManagerPrivate::initPlayParams(QSize &size)
{
    KivoStreamManager *streams = streamManager();
    const UserModel self = kivoCurrentUser();
    QString streamId;
    if (streams && self) {
        if (const StreamModel own = streams->queryUserStream(self->id(), false))
            streamId = own->id();
    }
    size = kDefaultCaptureSize;
    if (sharingType == kShareScreen) {
        const KivoScreenInfo screen = sharingScreenInfo();
        // The geometry is in logical pixels, so it is multiplied by the pixel ratio: 1536x864 at
        // 1.25 gives 1920x1080.
        const int width = qRound(screen.geometry.width() * screen.devicePixelRatio);
        const int height = qRound(screen.geometry.height() * screen.devicePixelRatio);
        // Clearing the lowest bit makes both sides even, so 1367 becomes 1366; common video
        // encoders need even sizes because they halve the colour planes.
        size = QSize(width & ~1, height & ~1);
    } else if (sharingType == kShareRegion) {
        size = calcCaptureResolution(regionRect.size());
        if (streams)
            streams->setScreenCaptureBlackBar(true);
    } else if (sharingType == kShareWindow) {
        QRect rect;
        size = streams && streams->windowRect(windowHandle, rect) ? calcCaptureResolution(rect.size())
                                                                  : kDefaultCaptureSize;
        if (streams)
            streams->setScreenCaptureBlackBar(true);
    }
    // Limited first, so that bitrate and frame rate are derived from the size really sent and not
    // from that of the source.
    size = limitCaptureResolution(size);
    const uint bitrate = calcCaptureBitrate(size);
    captureFps = calcCaptureFps(size);
    const uint maxFps = static_cast<uint>(kivoRoomConfig(QStringLiteral("max_sharing_screen_video_fps"), 15).toInt());
    streamParams.clear();
    streamParams.insert(kKivoStreamCaptureResolution, size);
    streamParams.insert(kKivoStreamEncodeResolution, size);
    // The room configuration can only lower the stream's rate: 1280x720 asks for 10 frames, and a
    // maximum of 8 makes it 8.
    streamParams.insert(kKivoStreamFramerate, qMin(maxFps, static_cast<uint>(captureFps)));
    streamParams.insert(kKivoStreamBitrate, bitrate);
    KIVO_LOG(kModule, "[%s][%s] adjust resultion width: %d, height: %d", size.width(), size.height());
    if (const StreamModel own = self ? self->stream(false) : StreamModel()) {
        own->setStreamParams(streamParams);
        own->commitStreamParams(true);
    }
    if (KivoVideoSourceFactory *factory = videoSourceFactory())
        factory->setScreenSharingVideoMetadata(sharingType, sharingTargetName(), size);
    if (streams)
        streams->setScreenCaptureFps(captureFps);
    const QRect geometry = sharingRegionGetter ? sharingRegionGetter() : QRect();
    KIVO_LOG(kModule,
             "[%s][%s] request share desktop, stream id: %s, resolution: (%d * %d), bitrate: %u, fps: %u, "
             "geometry: (%d, %d, %d, %d)",
             utf8(streamId).constData(), size.width(), size.height(), bitrate, static_cast<uint>(captureFps),
             geometry.x(), geometry.y(), geometry.width(), geometry.height());
}

// Called on each move or resize of the shared window or region. Returns true only if new stream
// parameters were set and the metadata sent with them; applyShareWindow() relies on that to know
// whether it still has to send the metadata.
bool KivoSharingScreenManagerPrivate::adjustPlayParms(QSize size)
{
    if (size == lastAdjustedSize)
        return false;
    QSize capture = calcCaptureResolution(size);
    bool result = false;
    const UserModel self = kivoCurrentUser();
    if (const StreamModel own = self ? self->stream(false) : StreamModel()) {
        capture = limitCaptureResolution(capture);
        QVariantMap map;
        map.insert(kKivoStreamCaptureResolution, capture);
        map.insert(kKivoStreamEncodeResolution, capture);
        map.insert(kKivoStreamFramerate, static_cast<uint>(calcCaptureFps(capture)));
        map.insert(kKivoStreamBitrate, calcCaptureBitrate(capture));
        // Sizes in the same tier yield equal parameters and leave the stream alone. A window
        // growing from 1300x800 to 1400x900 is captured at 1920x1080 both times, so the stream
        // isn't set up again for each step of a resize.
        if (map != streamParams) {
            KIVO_LOG(kModule, "[%s][%s] adjust resultion width: %d, height: %d", capture.width(), capture.height());
            streamParams = map;
            own->setStreamParams(streamParams);
            if (KivoVideoSourceFactory *factory = videoSourceFactory())
                factory->setScreenSharingVideoMetadata(sharingType, sharingTargetName(), capture);
            result = true;
        }
    }
    const int fps = calcCaptureFps(capture);
    KivoStreamManager *streams = streamManager();
    if (fps != captureFps && streams) {
        captureFps = fps;
        streams->setScreenCaptureFps(fps);
    }
    // Remembered even when nothing had to change, so further calls with the same size return at
    // the top.
    lastAdjustedSize = size;
    return result;
}

QString KivoSharingScreenManagerPrivate::sharingTargetName() const
{
    QString name;
    if (sharingType == kShareScreen) {
        const bool primary = KivoScreens::primaryScreen().name == screenName;
        name = (primary ? QStringLiteral("primary_%1") : QStringLiteral("secondary_%1")).arg(screenName);
    } else if (sharingType == kShareRegion) {
        name = QStringLiteral("region");
    } else if (sharingType == kShareWindow) {
        name = windowTitle;
    }
    // Window titles can be of any length, so the name is cut to 127 characters before it goes into
    // the metadata and the creation request.
    return name.left(kMaxTargetNameLength);
}

KivoScreenInfo KivoSharingScreenManagerPrivate::screenInfoForRect(QRect rect, bool scaled)
{
    KivoScreenInfo best;
    qint64 bestArea = 0;
    for (const KivoScreenInfo &screen : KivoScreens::screens()) {
        QRect g = screen.geometry;
        // For rectangles in physical pixels: the screen's size is enlarged by its pixel ratio, so
        // 1536x864 at 1.25 counts as 1920x1080. Its top left corner is used as it stands.
        if (scaled) {
            g.setWidth(static_cast<int>(g.width() * screen.devicePixelRatio));
            g.setHeight(static_cast<int>(g.height() * screen.devicePixelRatio));
        }
        const qint64 area = areaOf(g.intersected(rect).size());
        // The screen with the largest overlap wins, and on a tie the first one found. A rectangle
        // that touches no screen ends up with the primary one.
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    return bestArea > 0 ? best : KivoScreens::primaryScreen();
}

KivoScreenInfo KivoSharingScreenManagerPrivate::sharingScreenInfo() const
{
    if (sharingType == kShareScreen) {
        for (const KivoScreenInfo &screen : KivoScreens::screens()) {
            if (screen.name == screenName)
                return screen;
        }
    } else if (sharingType == kShareWindow) {
        KivoStreamManager *streams = streamManager();
        QRect rect;
        if (windowHandle != 0 && streams && streams->windowRect(windowHandle, rect))
            return screenInfoForRect(rect, true);
    } else if (sharingType == kShareRegion) {
        return screenInfoForRect(regionRect, true);
    }
    // The last resort for a screen name that isn't found, a window whose rectangle can't be read,
    // and a missing target.
    return KivoScreens::primaryScreen();
}

QScreen *KivoSharingScreenManagerPrivate::sharingScreen() const
{
    return qScreenNamed(sharingScreenInfo().name);
}

QScreen *KivoSharingScreenManagerPrivate::screenForRect(QRect rect, bool scaled) const
{
    return qScreenNamed(screenInfoForRect(rect, scaled).name);
}

QVariantMap KivoSharingScreenManagerPrivate::sharingTargetInfo() const
{
    // The type is that of the running share, the rest comes from the last pick. If the share has
    // moved on to another window of the process, the handle given here is still the one the user
    // picked.
    return {{QStringLiteral("shareType"), sharingType},
            {QStringLiteral("screenName"), selectedTargetParams.value(QStringLiteral("screenName"))},
            {QStringLiteral("handle"), selectedTargetParams.value(QStringLiteral("handle"))},
            {QStringLiteral("id"), selectedTargetParams.value(QStringLiteral("id"))}};
}

void KivoSharingScreenManagerPrivate::onScreenCaptureWindowStateChanged(KivoScreenCaptureWindowStatus status_code,
                                                                        KivoWindowHandle handle, QRect rect)
{
    // Drops notifications about a window that is no longer the target, for example one that
    // arrives late after a switch.
    if (handle != windowHandle)
        return;
    switch (status_code) {
    case KivoScreenCaptureWindowDestroyed:
        KIVO_LOG(kModule, "[%s][%s] window destroyed...");
        handleShareWindowClosed();
        break;
    case KivoScreenCaptureWindowStatus2:
        windowRect = rect;
        desktopViewManager->placeWindowBorder(rect);
        adjustPlayParms(rect.size());
        break;
    case KivoScreenCaptureWindowMinimized:
        desktopViewManager->setWindowBorderVisible(false);
        // Uses the rectangle remembered from the earlier notifications and not the one passed now,
        // so the notice appears on the screen where the window was last seen.
        desktopViewManager->showDialog(kText_share_window_is_minimized, screenForRect(windowRect, true));
        break;
    case KivoScreenCaptureWindowStatus4:
        windowRect = rect;
        desktopViewManager->closeTipDialog();
        desktopViewManager->placeWindowBorder(rect);
        desktopViewManager->raiseWindowBorder();
        adjustPlayParms(rect.size());
        break;
    case KivoScreenCaptureWindowStatus5:
        windowRect = rect;
        break;
    case KivoScreenCaptureWindowStatus6:
        desktopViewManager->setWindowBorderVisible(true);
        desktopViewManager->raiseWindowBorder();
        windowRect = rect;
        desktopViewManager->placeWindowBorder(rect);
        adjustPlayParms(rect.size());
        break;
    case KivoScreenCaptureWindowHidden:
        KIVO_LOG(kModule, "[%s][%s] window hide...");
        // A hidden window is treated like a destroyed one: back to the window shared before it, or
        // the end of the share.
        handleShareWindowClosed();
        break;
    case KivoScreenCaptureWindowMoved:
        KIVO_LOG(kModule, "[%s][%s] window move:(%d, %d, %d, %d)", rect.x(), rect.y(), rect.width(), rect.height());
        windowRect = rect;
        desktopViewManager->placeWindowBorder(rect);
        adjustPlayParms(rect.size());
        break;
    case KivoScreenCaptureWindowCovered:
        KIVO_LOG(kModule, "[%s][%s] window cover...");
        // After a removal from the room this tip is no longer shown.
        if (!kickedOut)
            desktopViewManager->showToolBarTip(kText_window_cover_tip);
        break;
    case KivoScreenCaptureWindowStatus10:
        desktopViewManager->closeTipDialog();
        break;
    }
}

void KivoSharingScreenManagerPrivate::handleShareWindowClosed()
{
    // Only when there is no earlier window to go back to does closing the shared window end the
    // share.
    if (restoreShareWindow())
        return;
    pendingEndDialogTip = kText_your_share_window_is_close;
    desktopViewManager->deleteWindowBorder();
    emit pendingStopShareStateRequest();
}

void KivoSharingScreenManagerPrivate::onScreenProcessWindowChanged(KivoScreenCaptureWindowStatus,
                                                                   QVariantMap ProcessParams)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (ProcessParams.isEmpty()) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] process params is empty!!!");
        return;
    }
    KivoStreamManager *streams = streamManager();
    if (!streams) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] zStreamManager is null!!");
        return;
    }
    const quint64 handle = ProcessParams.value(QStringLiteral("handle")).toULongLong();
    // A window without a handle, or the one already shared, must not be put on the stack; it would
    // later be restored as its own predecessor.
    if (handle == 0 || handle == windowHandle) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] register window error!!!");
        KIVO_LOG(kModule, "[%s][%s] exit");
        return;
    }
    // Describes the window shared until now, so it has to be built before the fields below are
    // overwritten with the new one.
    const QVariantMap entry = {{QStringLiteral("rect"), windowRect},
                               {QStringLiteral("sharingWindowHandle"), static_cast<qulonglong>(windowHandle)},
                               {QStringLiteral("sharingWindowTitle"), windowTitle}};
    // The same window with the same place and title is already on the stack, so the notification
    // is ignored as a whole and the target doesn't change.
    if (windowStack.contains(entry)) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] repeat ignore..");
        return;
    }
    windowStack.append(entry);
    QRect rect;
    if (!streams->windowRect(static_cast<KivoWindowHandle>(handle), rect) || !rect.isValid()) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] get window rect failed...");
        rect = QRect(0, 0, 1920, 1080);
    }
    windowRect = rect;
    windowHandle = static_cast<KivoWindowHandle>(handle);
    windowTitle = ProcessParams.value(QStringLiteral("window_title")).toString();
    const QString path = ProcessParams.value(QStringLiteral("process_path")).toString();
    // This program's window is submitted after a delay when there are several screens. The delayed
    // call uses the handle and the title stored at that time, so a change in between is respected.
    if (path.contains(QLatin1String("wpp.exe"), Qt::CaseInsensitive) && KivoScreens::count() > 1)
        QTimer::singleShot(kivoScaledMs(1000), this, [this]() { applyShareWindow(); });
    else
        applyShareWindow();
    desktopViewManager->raiseWindowBorder();
    KIVO_LOG(kModule, "[%s][%s] exit");
}

bool KivoSharingScreenManagerPrivate::restoreShareWindow()
{
    if (windowStack.isEmpty()) {
        KIVO_LOG(kModule, "[%s][%s] m_ppt params stack is empty...");
        return false;
    }
    // Last in, first out. If window 10 is shared and its process opens 20, the stack holds 10;
    // when 20 closes, 10 is shared again, and when 10 closes too, the stack is empty and the share
    // ends.
    const QVariantMap entry = windowStack.takeLast();
    windowRect = entry.value(QStringLiteral("rect")).toRect();
    windowHandle = static_cast<KivoWindowHandle>(entry.value(QStringLiteral("sharingWindowHandle")).toULongLong());
    windowTitle = entry.value(QStringLiteral("sharingWindowTitle")).toString();
    applyShareWindow();
    return true;
}

bool KivoSharingScreenManagerPrivate::applyShareWindow()
{
    // If the window can't be registered, the border and the parameters stay as they were.
    if (!submitShareTarget())
        return false;
    desktopViewManager->placeWindowBorder(windowRect);
    desktopViewManager->setWindowBorderVisible(true);
    // False means that no metadata went out with new parameters. The title has changed all the
    // same, so it is sent here with the resolution in use.
    if (!adjustPlayParms(windowRect.size())) {
        if (KivoVideoSourceFactory *factory = videoSourceFactory())
            factory->setScreenSharingVideoMetadata(sharingType, sharingTargetName(),
                                                   streamParams.value(kKivoStreamCaptureResolution).toSize());
    }
    return true;
}
