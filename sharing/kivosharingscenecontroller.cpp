/*
 * Drives the sharing scene of a room: it builds the graphics scene, turns tool, key and room
 * events into scene changes or requests, and ends sharings after a confirmation. Life runs from
 * onInitScene through onLoadScene and onUnloadScene, each with a reason, to onUninitScene;
 * d->scene exists just between init and uninit, so handlers test it. Starting something in a room
 * that is not sharing takes two steps: sharingRequested goes out, and
 * onSetRoomToSharingStateFinished resumes with the same tool name and parameters. The handlers
 * share their state through d, and other controllers are looked up again on use.
 */
#include "sharing/kivosharingscenecontroller.h"

#include "app/kivouitexts.h"
#include "clouddisk/kivocoursewarediskcontroller.h"
#include "clouddisk/kivomycoursewarelistcontroller.h"
#include "courseware/kivocoursewarefactory.h"
#include "courseware/kivocoursewaremodel.h"
#include "courseware/kivocoursewarepaginationmodel.h"
#include "courseware/kivocoursewaresyncmodel.h"
#include "platform/kivoroomengine/kivodevicemanager.h"
#include "platform/kivoroomengine/kivomediaplayer.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/kivouserinterface.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivofiledialog.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/kivoutils/kivowindowmodel.h"
#include "platform/kivowhiteboard/kivowhiteboardmanager.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivotimescale.h"
#include "room/kivoroomcontrollermanager.h"
#include "roomwindow/kivoroomhotkeycollection.h"
#include "roomwindow/kivoroomwindowcontroller.h"
#include "screenshare/kivosharingscreenmanager.h"
#include "screenshare/kivosharingvideocontroller.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "settings/kivosettingsmodel.h"
#include "sharing/kivocanvastoolbar.h"
#include "sharing/kivocanvastoolbarcontroller.h"
#include "sharing/kivocurrentsharingmodulecontroller.h"
#include "sharing/kivocurrentsharingmodulewidgetaio.h"
#include "sharing/kivosharingmodulewindowfactory.h"
#include "sharing/kivosharingscene.h"
#include "sharing/kivosharingscenecontrollerprivate.h"
#include "sharing/kivosharingscenemediafiles.h"
#include "sharing/kivosharingscenescreensharing.h"
#include "sharing/kivosharingsceneprivate.h"
#include "sharing/kivosharingtoolcontroller.h"
#include "video/kivocameramenucontroller.h"
#include "video/kivovideosourcefactory.h"
#include "settings/video/kivovideosourcemodel.h"

#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QMap>
#include <QPointer>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTimer>

namespace {

const char *const kSharingSceneControllerModule = "Sharing";
// Reasons for onLoadScene. Entered runs the setup, entered and re-entered both reset the canvas
// and the member count, and prepared connects the scene to the state of the room.
constexpr int kSharingSceneControllerReasonEntered = 1;
constexpr int kSharingSceneControllerReasonReentered = 2;
constexpr int kSharingSceneControllerReasonPrepared = 3;
// Reasons for onUnloadScene. They count from 1 again, so a number has a meaning only together with
// its method: 1 is entered for loading and disconnected for unloading.
constexpr int kSharingSceneControllerReasonDisconnected = 1;
constexpr int kSharingSceneControllerReasonRemoved = 2;
constexpr int kSharingSceneControllerReasonLeft = 3;
constexpr int kSharingSceneControllerReconnectQueryMs = 500;
constexpr int kSharingSceneControllerTitleMaxButton = 1;
// The canvas tool bar stays this far inside the effective rectangle.
constexpr int kSharingSceneControllerToolBarMargin = 10;
// A held key acts at most once in this time; scrolling keys the widget set leaves, once in the second.
constexpr qint64 kSharingSceneControllerKeyRepeatMs = 200;
constexpr qint64 kSharingSceneControllerScrollRepeatMs = 300;
// The camera menu hangs below the top tool bar, centred on its button.
constexpr int kSharingSceneControllerCameraMenuTop = 56;
constexpr int kSharingSceneControllerCameraMenuTopFullScreen = 64;
constexpr int kSharingSceneControllerCameraMenuShift = 68;
constexpr uint kSharingSceneControllerTypeVideo = 1001;

const char *sharingSceneControllerFlag(bool value)
{
    return value ? "true" : "false";
}

// The typed controller lookups below go through this function and pass its null on. A handler that
// runs when there is no room service therefore gets a null controller and can leave early.
KivoRoomControllerManager *sharingSceneControllers()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    return room ? room->roomControllerManager() : nullptr;
}

KivoRoomEngine *sharingSceneEngine()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    return room ? room->roomEngine() : nullptr;
}

KivoRoomManager *sharingSceneRoomManager()
{
    KivoRoomEngine *engine = sharingSceneEngine();
    return engine ? engine->roomManager() : nullptr;
}

// The create flag is handed to the manager. Handlers that merely adjust or hide something pass
// false and accept null; onRoomLayoutModeChanged passes true because the mode has to be stored
// even if nobody has used the seats yet.
KivoSharingVideoController *sharingSceneVideoController(bool create)
{
    KivoRoomControllerManager *controllers = sharingSceneControllers();
    return controllers ? controllers->controller<KivoSharingVideoController>(create) : nullptr;
}

KivoCurrentSharingModuleController *sharingSceneModuleController(bool create)
{
    KivoRoomControllerManager *controllers = sharingSceneControllers();
    return controllers ? controllers->controller<KivoCurrentSharingModuleController>(create) : nullptr;
}

// Document lists share one controller type and are told apart by name. This file uses "myList" and
// "orgList"; the same spelling has to be used wherever a list is looked up, or another instance is
// addressed.
KivoMyCoursewareListController *sharingSceneDocumentList(const QString &name, bool create)
{
    KivoRoomControllerManager *controllers = sharingSceneControllers();
    return controllers ? controllers->controller<KivoMyCoursewareListController>(name, create) : nullptr;
}

// The page model is reached through the tool controller alone. Without a tool controller the page
// keys, the page field and the state of the canvas button have nothing to work on, and callers
// skip those steps.
KivoCoursewarePaginationModel *sharingScenePagination(KivoSharingToolController *tools)
{
    return tools ? tools->paginationModel() : nullptr;
}

// The hot keys the sharing scene takes in its window: the canvas keys first.
const QStringList &sharingSceneHotKeys()
{
    // setParentWindow enables each of these keys in the collection of the room window. A new
    // canvas, zoom or page key needs an entry here and one in the tables of onRoomHotKeyRequested.
    // Keys such as F, P and "Ctrl+," are handled there too but are not enabled from this list.
    static const QStringList keys{
        QStringLiteral("Ctrl+A"), QStringLiteral("Ctrl+P"), QStringLiteral("Ctrl+T"), QStringLiteral("Ctrl+U"),
        QStringLiteral("Ctrl+I"), QStringLiteral("Ctrl+E"), QStringLiteral("Ctrl+Z"), QStringLiteral("Up"),
        QStringLiteral("Down"), QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Home"),
        QStringLiteral("End"), QStringLiteral("PageUp"), QStringLiteral("PageDown"), QStringLiteral("Tab"),
        QStringLiteral("Ctrl++"), QStringLiteral("Ctrl+="), QStringLiteral("Ctrl+-"), QStringLiteral("Ctrl+0")};
    return keys;
}

} // namespace

// Creates the private part but not the graphics scene, which is made in onInitScene. The
// controller can therefore live without a scene, both before init and after uninit.
KivoSharingSceneController::KivoSharingSceneController(QObject *parent)
    : KivoRoomSceneController(parent)
    , d(new KivoSharingSceneControllerPrivate(this))
{
    KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] [new controller] Sharing");
}

// Releases the screen manager, the saved canvas action and the private part. The graphics scene,
// the sync model and the widget set are released by onUninitScene, so that method belongs before
// the destruction.
KivoSharingSceneController::~KivoSharingSceneController()
{
    KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] [delete controller] Sharing");
    // onUninitScene also calls uninitialize but keeps the object. The manager can thus get the
    // call twice and has to accept that; the deletion happens here.
    if (d->screenManager) {
        d->screenManager->uninitialize();
        delete d->screenManager;
        d->screenManager = nullptr;
    }
    d->savedCanvasToolAction.reset();
    delete d;
    d = nullptr;
}

KivoSharingSceneControllerPrivate *KivoSharingSceneController::d_func() const
{
    return d;
}

QString KivoSharingSceneController::sceneName()
{
    return QStringLiteral("sharing");
}

QGraphicsScene *KivoSharingSceneController::scene()
{
    return d->scene;
}

// --- tool controller, video seats, layout ---------------------------------------------------------

void KivoSharingSceneController::setSharingToolController(KivoSharingToolController *controller)
{
    // The previous tool controller is disconnected first. Otherwise it would go on receiving
    // screen sharing states after it has been replaced, or after null was set to remove it.
    if (d->sharingToolController) {
        disconnect(this, &KivoSharingSceneController::screenSharingStateChanged, d->sharingToolController.data(),
                   &KivoSharingToolController::onScreenSharingStateChanged);
    }
    d->sharingToolController = controller;
    if (!controller)
        return;
    // Qt keeps duplicate connections and calls the slot once for each. Dropping an existing one
    // before connecting makes sure a state change arrives a single time.
    disconnect(this, &KivoSharingSceneController::screenSharingStateChanged, controller,
               &KivoSharingToolController::onScreenSharingStateChanged);
    connect(this, &KivoSharingSceneController::screenSharingStateChanged, controller,
            &KivoSharingToolController::onScreenSharingStateChanged);
}

KivoSharingToolController *KivoSharingSceneController::sharingToolController() const
{
    return d->sharingToolController;
}

// While the flag is set, setMultiScreenMode leaves the video seats as they are. Direct calls of
// showVideoSeatsView, for example from onRoomLayoutModeChanged, do not look at it.
void KivoSharingSceneController::setVideoSeatsViewDeferred(bool deferred)
{
    d->videoSeatsViewDeferred = deferred;
}

bool KivoSharingSceneController::isVideoSeatsViewDeferred() const
{
    return d->videoSeatsViewDeferred;
}

// Puts the main view of the video controller into the scene or takes it out. Showing needs both
// the controller and a scene; hiding works with either of them, so a view can be hidden when the
// scene has already gone.
void KivoSharingSceneController::showVideoSeatsView(bool show)
{
    if (!KivoCoreService::instance()->roomService())
        return;
    KivoSharingVideoController *videos = sharingSceneVideoController(false);
    if (show) {
        KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] show video seats view");
        if (videos && d->scene) {
            if (QWidget *view = videos->mainView(true)) {
                d->scene->attachVideoSeatsView(view);
                // A view hidden beside the content earlier shows again once it is back in the
                // scene of a window; in the scene it can never open as a window of its own.
                if (parentWindow())
                    view->show();
            }
        }
    } else {
        KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] hide video seats view");
        // Taken out of the scene first, so that isVideoSeatsViewShown no longer counts the view
        // when the video controller changes its state and hides it.
        if (d->scene)
            d->scene->attachVideoSeatsView(nullptr);
        if (videos) {
            videos->changeVideoSeatsViewState(true);
            videos->hideMainView();
        }
    }
    // The rectangle itself has not changed. The signal is sent by hand so that whatever is laid
    // out on sceneRectChanged is laid out again, now with or without the seats.
    if (d->scene)
        emit d->scene->sceneRectChanged(d->scene->sceneRect());
}

// Tells whether a seats view is attached to the scene, not whether the widget is visible. A view
// attached while there is no parent window counts as shown, which lets setParentWindow show it
// later.
bool KivoSharingSceneController::isVideoSeatsViewShown() const
{
    return d->scene && d->scene->d_func()->videoSeatsView;
}

// The mode is stored in the video controller before the view is placed, so the view is attached
// with its new layout. Side by side puts the seats into the scene; the other modes take them out.
void KivoSharingSceneController::onRoomLayoutModeChanged(RoomService::LayoutMode mode)
{
    if (KivoSharingVideoController *videos = sharingSceneVideoController(true))
        videos->setLayoutMode(mode);
    showVideoSeatsView(mode == RoomService::LayoutModeSideBySide);
}

void KivoSharingSceneController::setRoomSharingState(bool sharing)
{
    // Remembers the canvas tool bar across a pause in sharing. For example, with the bar visible,
    // a call with false saves "checked", a second false changes nothing, and the next true shows
    // the bar again and drops the saved action. A true with nothing saved leaves the bar alone.
    KivoCoursewarePaginationModel *pagination = sharingScenePagination(d->sharingToolController);
    if (sharing) {
        if (d->savedCanvasToolAction) {
            d->setCanvasToolBarVisible(d->savedCanvasToolAction->isChecked(), true);
            d->savedCanvasToolAction.reset();
        }
    } else {
        // Only the first stop saves the state. A repeated stop could read a page model whose
        // canvas tool has been switched off meanwhile, for example by the guide page, and would
        // overwrite what the user had chosen.
        if (!d->savedCanvasToolAction) {
            // The cast gives create a typed null for the parent argument. The action has no parent
            // because the shared pointer owns it; a parent would delete it a second time.
            d->savedCanvasToolAction = QSharedPointer<QAction>::create(static_cast<QObject *>(nullptr));
            d->savedCanvasToolAction->setCheckable(true);
            d->savedCanvasToolAction->setChecked(pagination && pagination->isCanvasToolVisible());
        }
        d->markCoursewaresOpenSyncFinished();
    }
    if (d->scene)
        d->scene->onSharingStateChanged(sharing);
    for (const QString &name : {QStringLiteral("myList"), QStringLiteral("orgList")}) {
        if (KivoMyCoursewareListController *list = sharingSceneDocumentList(name, true))
            list->onSharingChanged(sharing);
    }
    if (d->sharingToolController)
        emit d->sharingToolController->roomSharingChanged(sharing);
}

// --- parent window, order, multi-screen mode ------------------------------------------------------

void KivoSharingSceneController::setParentWindow(QWidget *window)
{
    QWidget *current = parentWindow();
    // A second pass for the same window would connect the title bar again. The slot there is a
    // lambda, for which Qt cannot enforce a unique connection, so the repeat is stopped here.
    if (window == current) {
        KIVO_LOG_WARN(kSharingSceneControllerModule, "[WARN][%s][%s] same window, ignore");
        return;
    }
    // The old title bar is let go, or resizing the old window would go on changing the check mark
    // and text of the full screen action.
    if (current) {
        if (KivoTitleBar *titleBar = current->findChild<KivoTitleBar *>())
            disconnect(titleBar, nullptr, this, nullptr);
    }
    KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] set parent window: %p", static_cast<void *>(window));
    KivoRoomSceneController::setParentWindow(window);
    if (window) {
        if (KivoRoomWindowController *controller = d->parentWindowController()) {
            if (KivoRoomHotKeyCollection *keys = controller->hotKeyCollection()) {
                for (const QString &key : sharingSceneHotKeys())
                    keys->enableHotKey(key, true, true);
            }
        }
        if (KivoTitleBar *titleBar = window->findChild<KivoTitleBar *>()) {
            // The lambda holds a guarded copy of the tool controller of this moment. It becomes
            // null if that controller is deleted, but it does not follow a later
            // setSharingToolController, so the tool controller should be set before the window.
            QPointer<KivoSharingToolController> tools = d->sharingToolController;
            connect(titleBar, &KivoTitleBar::windowStateChanged, this, [tools](bool maximized, bool) {
                QAction *action = tools ? tools->fullScreenAction() : nullptr;
                if (!action)
                    return;
                // The window has already changed its state and the action just follows it. With
                // the signals blocked, setting the check mark cannot be mistaken for a new request
                // from the user.
                const QSignalBlocker blocker(action);
                action->setChecked(!maximized);
                action->setText(action->isChecked() ? kText_exit_fullscreen : kText_fullscreen);
            });
        }
    }
    d->screenSharing->checkIfSharingVideoExists();
    if (KivoSharingVideoController *videos = sharingSceneVideoController(false)) {
        // Without a window there is no place for the seats, so they are hidden and the check
        // below, which may show them, is skipped.
        if (!window) {
            videos->hideMainView();
            return;
        }
        // Only the seats view placed in this scene shows; a detached one would open as a window
        // of its own.
        QWidget *view = videos->mainView(false);
        if (view && isVideoSeatsViewShown() && d->scene->d_func()->videoSeatsView == view)
            view->show();
    }
}

// Does not resize the window itself but clicks the button of the title bar, so the request takes
// the same way as a click by the user. The text is changed through sender(), which is null in a
// direct call; then the button is still clicked and the text stays as it was.
void KivoSharingSceneController::onToolbarFullScreenTriggered(bool checked)
{
    if (auto *action = qobject_cast<QAction *>(sender()))
        action->setText(checked ? kText_exit_fullscreen : kText_fullscreen);
    QWidget *window = parentWindow();
    KivoTitleBar *titleBar = window ? window->findChild<KivoTitleBar *>() : nullptr;
    if (KivoToolButton *button = titleBar ? titleBar->getButton(kSharingSceneControllerTitleMaxButton) : nullptr)
        button->click();
}

// Returns false if the base class refuses the order, and also if it accepted the order but there
// is no scene to update. With a scene, the whiteboard rule is applied first and the control
// widgets are refreshed after it. A missing room counts as not sharing.
bool KivoSharingSceneController::setOrder(int order)
{
    if (!KivoRoomSceneController::setOrder(order) || !d->scene)
        return false;
    const QSharedPointer<KivoRoomModelQt> room = d->currentRoom();
    const int sharingState = room ? room->sharingState() : 0;
    d->applyWhiteboardOperateRule(sharingState != 0);
    KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] [UpdateControl] sharing state is changed: %d", sharingState);
    d->updateControlWidgetsForCurrentSharing();
    return true;
}

void KivoSharingSceneController::setMultiScreenMode(bool multiScreen)
{
    KivoRoomSceneController::setMultiScreenMode(multiScreen);
    KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] is multi screen mode: %s",
             sharingSceneControllerFlag(multiScreen));
    // In multi-screen mode the seats leave this scene, hence the negation: true takes the view
    // out, false puts it back. The control widgets are refreshed in both cases, even when the
    // seats are deferred.
    if (!d->videoSeatsViewDeferred)
        showVideoSeatsView(!multiScreen);
    d->updateControlWidgetsForCurrentSharing();
}

void KivoSharingSceneController::onRoomWindowReadyMaxRestore()
{
    if (d->scene)
        d->scene->onRoomWindowReadyMaxRestore();
    d->widgetSetReadyMaxRestore();
}

bool KivoSharingSceneController::onToolStateChanged(QString toolName, bool state)
{
    // Other tool names are accepted without doing anything, and the result is true for them as
    // well. The courseware disk button reaches the same connect call through onToolTriggered.
    if (toolName == QLatin1String("room_share__sharings"))
        d->connectCoursewaresSharingRequest(state);
    return true;
}

void KivoSharingSceneController::onCanvasToolBarShowRequested(int)
{
    if (d->canvasToolBarController)
        d->canvasToolBarController->onToolBarShow();
}

// --- scene lifecycle ------------------------------------------------------------------------------

void KivoSharingSceneController::onInitScene()
{
    // An existing scene is kept, since building a second one would leak the first and double the
    // connections. A fresh start needs onUninitScene in between.
    if (d->scene) {
        KIVO_LOG_WARN(kSharingSceneControllerModule, "[WARN][%s][%s] sharing scene is already exists");
        return;
    }
    auto *scene = new KivoSharingScene(nullptr);
    d->scene = scene;
    // The guide page actions get their slots here, but the scene receives the actions only when
    // the room is prepared, in onLoadScene. Until then the guide page has nothing to trigger.
    connect(d->documentAction, &QAction::triggered, this, &KivoSharingSceneController::onGuidePageFileSharingRequested);
    connect(d->whiteboardAction, &QAction::triggered, this,
            &KivoSharingSceneController::onGuidePageOpenCanvasRequested);
    connect(d->screenAction, &QAction::triggered, this, &KivoSharingSceneController::onGuidePageScreenSharingRequested);
    connect(d->mediaFileAction, &QAction::triggered, this,
            &KivoSharingSceneController::onGuidePageMediaSharingRequested);

    connect(scene, &KivoSharingScene::stageVideoWindowSizeChanged, this,
            &KivoSharingSceneController::onStageVideoWindowSizeChanged);
    connect(scene, &KivoSharingScene::guidePageShow, this, &KivoSharingSceneController::onGuidePageShow);
    connect(scene, &KivoSharingScene::endCurrentSharingRequest, this,
            &KivoSharingSceneController::onEndCurrentSharingRequested);
    connect(scene, &KivoSharingScene::hotKeyRequestFromGestureEvent, this,
            &KivoSharingSceneController::onRoomHotKeyRequested);
    connect(scene, &KivoSharingScene::wheelRequestFromEvent, this, &KivoSharingSceneController::onRoomWheelRequested);
    connect(scene, &KivoSharingScene::mouseClicked, this, &KivoSharingSceneController::onMouseClicked);
    connect(scene, &KivoSharingScene::pageCanvasToolButtonClicked, this,
            &KivoSharingSceneController::onPageCanvasToolButtonClicked);

    KivoRoomManager *rooms = sharingSceneRoomManager();
    if (rooms) {
        // The room manager is not owned by the scene and can outlive it. The unique connection
        // keeps a repeated init from handling one notice twice, and onUninitScene removes the
        // connection again.
        connect(rooms, &KivoRoomManager::selfNeedEntryWaitStateNotify, this,
                &KivoSharingSceneController::onSelfNeedEntryWaitState, Qt::UniqueConnection);
    }
    if (KivoSettingsModel *settings = kivoSettingsModel()) {
        connect(settings, &KivoSettingsModel::currentCameraFillModeChanged, scene,
                &KivoSharingScene::enableCameraFillMode);
    }
    KivoSharingToolController *tools = d->sharingToolController;
    // Made only if a tool controller is already set. One that is set after init does not get its
    // page model or full screen action connected by this method.
    if (KivoCoursewarePaginationModel *pagination = sharingScenePagination(tools)) {
        connect(pagination, &KivoCoursewarePaginationModel::canvasToolVisibleRequested, this,
                &KivoSharingSceneController::onCanvasToolVisibleRequested, Qt::UniqueConnection);
    }

    // Created without a parent, so onUninitScene has to delete it. The scene receives the pointer
    // at once, and onCurrentSharingModuleUpdateToCourseware later connects the model to a
    // document.
    d->syncModel = new KivoCoursewareSyncModel(nullptr);
    scene->attachCoursewareSyncModel(d->syncModel);
    // The text is computed once and given to both the scene and the widget set below, so that the
    // two cannot show different marks.
    const QString watermark = KivoSharingSceneControllerPrivate::watermarkText();
    scene->setWatermarkText(watermark);

    connect(scene, &KivoSharingScene::zoomRequest, this, &KivoSharingSceneController::onZoomResponse);

    if (QAction *fullScreen = tools ? tools->fullScreenAction() : nullptr) {
        fullScreen->setText(kText_fullscreen);
        connect(fullScreen, &QAction::triggered, this, &KivoSharingSceneController::onToolbarFullScreenTriggered,
                Qt::UniqueConnection);
    }

    d->createWidgetSet(watermark);
    if (tools) {
        connect(scene, &KivoSharingScene::coursewareScaleValueChangedFromWidget, tools,
                &KivoSharingToolController::coursewareScaleValueChangedFromWidget);
    }
    KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] exit");
}

// Takes the scene apart from the outside in: first the signals of the room, the user and the
// engine, then the views placed in the scene, then the models, and the scene itself last. Signals
// go first so that no slot runs on half removed parts. Each step tests its object, so a room that
// has already gone is accepted.
void KivoSharingSceneController::onUninitScene()
{
    KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] entry");
    if (d->screenManager)
        d->screenManager->uninitialize();

    if (const UserModel self = d->currentUser()) {
        self->disconnect(this);
        if (const StreamModel stream = self->stream(true))
            QObject::disconnect(stream.data(), nullptr, this, nullptr);
    }
    if (const QSharedPointer<KivoRoomModelQt> room = d->currentRoom())
        room->disconnect(this);
    if (KivoRoomEngine *engine = sharingSceneEngine()) {
        if (engine->mediaPlayer())
            QObject::disconnect(engine->mediaPlayer(), nullptr, this, nullptr);
        if (engine->deviceManager())
            QObject::disconnect(engine->deviceManager(), nullptr, this, nullptr);
        if (engine->userInterface())
            QObject::disconnect(engine->userInterface(), nullptr, this, nullptr);
        if (KivoRoomManager *rooms = engine->roomManager()) {
            disconnect(rooms, &KivoRoomManager::selfNeedEntryWaitStateNotify, this,
                       &KivoSharingSceneController::onSelfNeedEntryWaitState);
        }
    }

    if (KivoCanvasToolBarController *canvas = d->canvasToolBarController) {
        canvas->uninit();
        disconnect(canvas, nullptr, this, nullptr);
        canvas->destroyToolBar();
    }

    if (KivoSharingScene *scene = d->scene) {
        disconnect(scene, nullptr, this, nullptr);
        // Views made by other controllers are taken out before the scene is deleted. A
        // QGraphicsScene deletes its items, and a proxy item deletes the widget embedded in it,
        // which would leave the owning controllers with dead pointers.
        scene->attachVideoSeatsView(nullptr);
        scene->attachCameraMenu(nullptr, QPoint());
        scene->attachCurrentSharingListView(nullptr);
        scene->attachCanvasToolBar(nullptr);
        scene->attachSpeakerPage(nullptr);
        // Each action is withdrawn from the scene before it is deleted, so the scene does not hold
        // a pointer to a deleted action while the rest of the teardown runs.
        scene->setDocumentSharingAction(nullptr);
        delete d->documentAction;
        d->documentAction = nullptr;
        scene->setWhiteboardSharingAction(nullptr);
        delete d->whiteboardAction;
        d->whiteboardAction = nullptr;
        scene->setScreenSharingAction(nullptr);
        delete d->screenAction;
        d->screenAction = nullptr;
        scene->setMediaFileSharingAction(nullptr);
        delete d->mediaFileAction;
        d->mediaFileAction = nullptr;
    }

    // The page model lives on in the tool controller, so it has to let go of its courseware here.
    // The sync model does the same before it is deleted a few lines below.
    if (KivoCoursewarePaginationModel *pagination = sharingScenePagination(d->sharingToolController))
        pagination->disconnectCourseware();
    if (d->syncModel)
        d->syncModel->disconnectCourseware();
    d->deleteWidgetSet();
    delete d->syncModel;
    d->syncModel = nullptr;
    // Deleted after the widget set and the sync model, which were built for it. The pointer is set
    // to null because handlers take it as the sign that a scene exists, and because onInitScene
    // refuses to work while it is set.
    delete d->scene;
    d->scene = nullptr;
}

// A first entry comes as 1, which runs the setup and the reset, and is completed by 3, which
// applies the state of the room. A re-entry with 2 just resets the canvas and the member count.
// Work that needs the room's data belongs after the check for prepared.
void KivoSharingSceneController::onLoadScene(int reason)
{
    KivoRoomSceneController::onLoadScene(reason);
    if (reason == kSharingSceneControllerReasonEntered) {
        // Holds sharing tips back until the room is prepared; showSharingTip drops them while the
        // flag is false.
        d->roomPrepared = false;
        KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] enter first, setup all logic");
        d->beginSetup();
        d->setupWhiteboardLogic();
        d->setupDocumentDiskLogic();
        d->setupVideoSeatsLogic();
        d->setupMediaSharingLogic();
        d->setupScreenSharingLogic();
        d->setupMemberListLogic();
        d->setupSpeakerPageLogic();
        d->endSetup();
    }
    if (reason == kSharingSceneControllerReasonEntered || reason == kSharingSceneControllerReasonReentered) {
        KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] enter or re-enter, reset sth. and update member count");
        d->applyCanvasDefaults();
        onMemberListUpdated();
    }
    if (reason != kSharingSceneControllerReasonPrepared)
        return;

    KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] room prepared");
    const UserModel self = d->currentUser();
    // Done before roomPrepared is set, so on a first entry a tip raised through showSharingTip is
    // still held back. The false marks this as the initial state; onSelfPermissionChanged passes
    // true for a real change. Without a user the permissions count as 0.
    d->doOnSelfPermissionChanged(self, self ? self->permissions() : 0, false);
    d->roomPrepared = true;
    if (d->scene)
        d->scene->updateSpeakerPagePos();
    d->resetAllWidgetContentSize();
    d->attachWidgetSetListModel();
    if (d->scene) {
        // From here on the guide page can offer its entries. Their slots were connected in
        // onInitScene, and the actions stay owned by d until onUninitScene deletes them.
        d->scene->setDocumentSharingAction(d->documentAction);
        d->scene->setWhiteboardSharingAction(d->whiteboardAction);
        d->scene->setScreenSharingAction(d->screenAction);
        d->scene->setMediaFileSharingAction(d->mediaFileAction);
    }
    KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] [UpdateControl] apply sharing state of the room while load scene");
    d->updateControlWidgetsForCurrentSharing();
    d->screenSharing->checkIfScreenSharingOnRoomPrepared();
    if (d->scene)
        d->scene->resetScreenShareWindowPos();
    if (KivoCanvasToolBarController *canvas = d->canvasToolBarController) {
        canvas->connectToolBarVisibility();
        d->checkCanvasToolBarShowProperty(KivoSharingSceneControllerPrivate::isCurrentModuleWhiteboardOnly());
    }

    if (KivoSharingToolController *tools = d->sharingToolController) {
        disconnect(tools, nullptr, this, nullptr);
        if (d->scene) {
            // Closes the path of a manual zoom: the tool controller signals a value, the scene
            // passes it on as zoomRequest, and onZoomResponse applies it. Prepared can come again
            // after a reconnect, and the unique connection keeps such a value from being applied
            // twice.
            connect(tools, &KivoSharingToolController::zoomValueChangedManually, d->scene,
                    &KivoSharingScene::zoomRequest, Qt::UniqueConnection);
            connect(tools, &KivoSharingToolController::canvasToolButtonClicked, d->scene,
                    &KivoSharingScene::pageCanvasToolButtonClicked, Qt::UniqueConnection);
        }
    }
}

// A disconnect clears roomPrepared, which silences tips until the next prepared, and keeps the
// connections. Being removed or leaving also drops the signals of the user and the room, but the
// scene itself stays until onUninitScene.
void KivoSharingSceneController::onUnloadScene(int reason)
{
    KivoRoomSceneController::onUnloadScene(reason);
    KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] entry");
    if (reason == kSharingSceneControllerReasonDisconnected)
        d->roomPrepared = false;
    if (reason != kSharingSceneControllerReasonRemoved && reason != kSharingSceneControllerReasonLeft)
        return;
    if (const UserModel self = d->currentUser()) {
        disconnect(self.data(), &KivoUserModelQt::permissionChanged, this,
                   &KivoSharingSceneController::onSelfPermissionChanged);
    }
    if (const QSharedPointer<KivoRoomModelQt> room = d->currentRoom()) {
        disconnect(room.data(), &KivoRoomModelQt::memberListUpdated, this,
                   &KivoSharingSceneController::onMemberListUpdated);
    }
}

void KivoSharingSceneController::handleNetworkBroken(int errorCode)
{
    Q_UNUSED(errorCode);
    KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] entry");
    // While the network is down no sync progress can arrive. The pending opens are marked as
    // finished and the tip is taken down, so that nothing on the screen waits for it.
    d->markCoursewaresOpenSyncFinished();
    if (d->scene)
        d->scene->enableCoursewareSyncTip(false);
}

void KivoSharingSceneController::handleReconnect(int errorCode)
{
    Q_UNUSED(errorCode);
    KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] entry");
    // The widgets are refreshed at once from what is known locally. The room is asked for its
    // current sharing module after a scaled delay of 500 ms, and the answer is fed into the room
    // model.
    d->refreshAllWidgets();
    // With this object as the context, the timer does not fire once the controller has been
    // deleted. Neither lambda captures anything: manager and room are looked up when they are
    // needed, because both can change during the wait. A failed query leaves the room model as it
    // is.
    QTimer::singleShot(kivoScaledMs(kSharingSceneControllerReconnectQueryMs), this, []() {
        KivoRoomManager *rooms = sharingSceneRoomManager();
        if (!rooms)
            return;
        rooms->getCurrentSharingModule(rooms->currentRoomId(), [](int error, QString, QVariant value) {
            if (error != 0)
                return;
            if (const QSharedPointer<KivoRoomModelQt> room = KivoSharingSceneControllerPrivate::currentRoom())
                room->updateCurrentSharingModuleInner(value.toMap());
        });
    });
}

// --- small handlers -------------------------------------------------------------------------------

void KivoSharingSceneController::onMemberListUpdated()
{
    const QSharedPointer<KivoRoomModelQt> room = d->currentRoom();
    d->setWidgetSetMemberCount(room ? room->memberListCount() : 0);
}

// Closes the drop list of the module bar on a click beside it. With the bar at (100, 0) and 200 by
// 40 large, a click at (150, 20) is left to the bar and one at (150, 60) collapses the list. A bar
// that is not placed in this scene is ignored, as its coordinates would not compare.
void KivoSharingSceneController::onMouseClicked(QPointF scenePos)
{
    KivoCurrentSharingModuleController *modules = sharingSceneModuleController(false);
    QWidget *view = modules ? modules->mainView(false) : nullptr;
    QGraphicsProxyWidget *proxy = view ? view->graphicsProxyWidget() : nullptr;
    if (!proxy || proxy->scene() != d->scene)
        return;
    if (!QRectF(proxy->scenePos(), QSizeF(view->size())).contains(scenePos))
        modules->collapseDropList();
}

// The scene is asked first and answers true if it has used the value itself. Otherwise the value
// goes to the widget set as a scale to jump to, so one request never zooms both.
void KivoSharingSceneController::onZoomResponse(double value)
{
    if (d->scene && d->scene->onWidgetZoomResponse(value))
        return;
    d->widgetSetJumpToScale(value);
}

// Kept because onInitScene connects the wheel signal of the scene to it; a wheel event needs no
// action in the controller.
void KivoSharingSceneController::onRoomWheelRequested(Qt::KeyboardModifiers, int, QPoint) {}

// --- control state, permissions and tips ----------------------------------------------------------

void KivoSharingSceneController::onSelfPermissionChanged(QSharedPointer<KivoUserModelQt> user, uint permissions)
{
    d->doOnSelfPermissionChanged(user, permissions, true);
}

void KivoSharingSceneController::onCurrentSharingModuleUpdateToMediaFile(QSharedPointer<KivoVideoSourceModel> videoSource)
{
    // A missing source is treated as an empty module, which may end in a request to quit sharing.
    // The test comes before the one for the scene, and the method for the empty case makes its own
    // scene check.
    if (!videoSource) {
        KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] video source is NULL");
        onCurrentSharingModuleUpdateToEmpty();
        return;
    }
    if (!d->scene)
        return;
    d->scene->hideDialog(QString());
    KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] [UpdateControl] current sharing module changed: id: %s, name: %s",
             videoSource->id().toUtf8().constData(), videoSource->name().toUtf8().constData());
    d->updateControlWidgetsForCurrentSharing();
}

void KivoSharingSceneController::onCurrentSharingModuleUpdateToEmpty()
{
    if (!d->scene)
        return;
    KIVO_LOG(kSharingSceneControllerModule,
             "[%s][%s] [UpdateControl] empty sharing module, try show guide page, ignore back to purevideo? %d",
             int(d->mediaSharingPending));
    d->updateControlWidgetsForCurrentSharing();
    // While a media file is being started or replaced there can be a moment without a module.
    // Quitting then would leave the sharing state just before the new file appears, so the method
    // stops after updating the controls.
    if (d->mediaSharingPending)
        return;
    KivoRoomEngine *engine = sharingSceneEngine();
    KivoSharingModuleManager *modules = engine ? engine->sharingModuleManager() : nullptr;
    // Quits only if a module manager exists and reports no module. Without a manager nothing is
    // known, and the sharing state is left as it is.
    if (modules && !modules->hasSharingModule()) {
        KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] nothing sharing now, try quit from sharing state");
        emit requestQuitSharing(false);
    }
}

void KivoSharingSceneController::onClosingSharingModuleRequested(QString moduleId, QString title, bool begin,
                                                                 int errorCode)
{
    if (!d->scene)
        return;
    // Called in two phases. The call with begin true puts up the progress display, and the one
    // with false takes it down and reports the result, so a begin needs its second call, on
    // failure too.
    if (begin) {
        d->scene->showProgressHUD(kText_ending_sharing_current_module);
        return;
    }
    d->scene->hideHUD();
    // A dialog named after this module would ask about something that has been dealt with, so it
    // is closed together with the progress display.
    d->scene->hideDialog(moduleId);
    if (errorCode != 0)
        showSharingTip(kText_end_sharing_current_module_failure, true, false);
    else
        showSharingTip(QStringLiteral("%1%2").arg(kText_you_have_ended_sharing_module, title), false, true);
}

void KivoSharingSceneController::showSharingTip(QString tip, bool isErrorStyle, bool checkIfLastSharingModule)
{
    // A tip takes one of four ways: it is dropped before the room is prepared, sent to another
    // scene if this one has no window or view, shown over the view if nothing is shared any more,
    // or else drawn by the scene.
    if (!d->roomPrepared) {
        KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] NOT allow show sharing tips: %s", tip.toUtf8().constData());
        return;
    }
    // The test for an empty view list also protects the views().first() call below.
    if (!parentWindow() || !d->scene || d->scene->views().isEmpty()) {
        emit showSharingTipInOtherScene(tip, isErrorStyle);
        return;
    }
    // With the last module gone, the handlers here ask to quit sharing, so the tip is placed on
    // the view instead of into the scene. A pending media file means that a module is about to
    // follow, and the tip then stays in the scene.
    if (checkIfLastSharingModule && !d->mediaSharingPending) {
        KivoRoomEngine *engine = sharingSceneEngine();
        KivoSharingModuleManager *modules = engine ? engine->sharingModuleManager() : nullptr;
        if (modules && !modules->hasSharingModule()) {
            KivoIndicatorWrapper::showTextHUD(d->scene->views().first(), tip, QPoint(0, 0), isErrorStyle);
            return;
        }
    }
    d->scene->showTextHUD(tip, isErrorStyle);
}

void KivoSharingSceneController::showSharingTip(QString tip, bool isErrorStyle)
{
    showSharingTip(tip, isErrorStyle, false);
}

void KivoSharingSceneController::showSharingTip(QString tip)
{
    showSharingTip(tip, false, false);
}

void KivoSharingSceneController::showSharingTipDialog(QString tip)
{
    if (!d->scene)
        return;
    d->scene->showDialog(tip, QStringList{kText_confirm}, QString(), QString(), QString(),
                         [](KivoToolButton *, bool) {}, false, QVariantList());
}

// --- hot keys, tools and ending a sharing -----------------------------------------------------------

bool KivoSharingSceneController::onRoomHotKeyRequested(QString keyString)
{
    // The order of the checks decides who gets a key: the scene, the repeat limit, text input,
    // window tools, keys left to others, canvas tools, Tab, zoom and finally the page keys. True
    // means that the key was used or deliberately swallowed. A new key has to be placed with this
    // order in mind, since an earlier check can catch it.
    KivoSharingScene *scene = d->scene;
    const QByteArray key = keyString.toUtf8();
    if (!scene || !parentWindow()) {
        KIVO_LOG_WARN(kSharingSceneControllerModule, "[WARN][%s][%s] lost scene or parent window, abort hot key: %s",
                      key.constData());
        return false;
    }
    if (scene->handleHotKeyEvent(keyString)) {
        KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] scene already handle the hot key: %s", key.constData());
        return true;
    }
    const bool upDown = keyString == QLatin1String("Up") || keyString == QLatin1String("Down");
    const bool isReturn = keyString == QLatin1String("Return");
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // With the last key at 1000 ms, a Right at 1150 ms is swallowed and one at 1201 ms gets
    // through. Up and Down are exempt because they scroll in steps while held; they have a limit
    // of their own further down, for turning pages.
    if (now - d->lastHotKeyTime <= kSharingSceneControllerKeyRepeatMs && !upDown)
        return true;
    QGraphicsItem *focus = scene->focusItem();
    // While a text is being typed on the canvas its keys belong to the text. Without this check an
    // arrow key would turn the page under the user's hands.
    if (d->widgetSet && focus && d->widgetSet->isDrawingTextItem(focus))
        return true;
    if (!focus && d->isKeyForOtherInput(keyString, upDown || isReturn))
        return true;

    KivoCoursewarePaginationModel *pagination = sharingScenePagination(d->sharingToolController);
    // True only if a page model exists. The code behind this flag therefore uses the model without
    // testing it again.
    const bool flipAllowed = pagination && (pagination->features() & KivoCoursewarePaginationModel::FeaturePageFlip);

    static const QMap<QString, QString> tools{{QStringLiteral("F"), QStringLiteral("room_share__coursewares_disk")},
                                              {QStringLiteral("P"), QStringLiteral("member")},
                                              {QStringLiteral("Ctrl+,"), QStringLiteral("camera_device")},
                                              {QStringLiteral("Ctrl+."), QStringLiteral("microphone_device")},
                                              {QStringLiteral("Ctrl+/"), QStringLiteral("speaker_device")}};
    static const QStringList leftToOthers{QStringLiteral("B"), QStringLiteral("M"), QStringLiteral("Ctrl+1"),
                                          QStringLiteral("Ctrl+2"), QStringLiteral("Esc")};
    static const QMap<QString, QString> canvasTools{
        {QStringLiteral("Ctrl+A"), QStringLiteral("selection")}, {QStringLiteral("Ctrl+P"), QStringLiteral("path")},
        {QStringLiteral("Ctrl+T"), QStringLiteral("text")},      {QStringLiteral("Ctrl+U"), QStringLiteral("rect")},
        {QStringLiteral("Ctrl+I"), QStringLiteral("ellipse")},   {QStringLiteral("Ctrl+E"), QStringLiteral("eraser")},
        {QStringLiteral("Ctrl+Z"), QStringLiteral("undo")}};
    static const QStringList zoomKeys{QStringLiteral("Ctrl++"), QStringLiteral("Ctrl+="), QStringLiteral("Ctrl+-"),
                                      QStringLiteral("Ctrl+0")};
    static const QStringList pageKeys{QStringLiteral("Up"),   QStringLiteral("Down"),   QStringLiteral("Left"),
                                      QStringLiteral("Right"), QStringLiteral("Home"),  QStringLiteral("End"),
                                      QStringLiteral("PageUp"), QStringLiteral("PageDown")};

    if (tools.contains(keyString)) {
        if (KivoRoomWindowController *window = d->parentWindowController())
            window->setToolChecked(tools.value(keyString), false, true);
        d->lastHotKeyTime = now;
        return true;
    }
    if (leftToOthers.contains(keyString))
        return false;
    if (canvasTools.contains(keyString)) {
        KivoCanvasToolBarController *canvas = d->canvasToolBarController;
        // A canvas key needs the tool bar to be visible. If a tool controller is set, its page
        // model must also have the canvas tool switched on; without a tool controller the visible
        // bar is enough. A refused key does not touch lastHotKeyTime.
        if (!scene->isCanvasToolBarVisible() || !canvas)
            return false;
        if (d->sharingToolController && (!pagination || !pagination->isCanvasToolVisible()))
            return false;
        canvas->setToolChecked(canvasTools.value(keyString));
        d->lastHotKeyTime = now;
        return true;
    }
    // Tab does nothing here, but it is consumed while pages can be turned and left alone
    // otherwise.
    if (keyString == QLatin1String("Tab")) {
        if (!flipAllowed)
            return false;
        d->lastHotKeyTime = now;
        return true;
    }
    if (zoomKeys.contains(keyString)) {
        // The scene comes first and the widget set gets the key only if the scene leaves it. Zoom
        // keys do not set lastHotKeyTime, so a held key is not slowed down by its own repeats.
        if (!scene->handleZoomHotKey(keyString) && d->widgetSet)
            d->widgetSet->handleZoomHotKey(keyString);
        return false;
    }
    if (!pageKeys.contains(keyString) || !flipAllowed)
        return false;

    const bool zoomed = d->widgetSet && d->widgetSet->isCurrentCoursewareZoomed();
    // At normal size there is nothing to scroll sideways, so these keys turn pages directly: Left
    // and PageUp go back, Right and PageDown go forward, and the last branch can only be End. On a
    // zoomed page they fall through to the widget set, which can scroll.
    if (d->sharingToolController && !zoomed && !upDown) {
        if (keyString == QLatin1String("Left") || keyString == QLatin1String("PageUp"))
            pagination->previousPage();
        else if (keyString == QLatin1String("Right") || keyString == QLatin1String("PageDown"))
            pagination->nextPage();
        else if (keyString == QLatin1String("Home"))
            pagination->firstPage();
        else
            pagination->lastPage();
        d->lastHotKeyTime = now;
        return true;
    }
    // The widget set answers true if it could use the key, for instance by scrolling. Without a
    // widget set nothing can react, so the key counts as done and the time is stored all the same.
    if (!d->widgetSet || d->widgetSet->handleHotKey(keyString)) {
        d->lastHotKeyTime = now;
        return true;
    }
    // Keeps a held Down from racing through pages once scrolling has reached the end. With the
    // last used key at 1000 ms, a Down that the widget set leaves at 1250 ms is swallowed, and one
    // at 1301 ms turns the page. Swallowed keys do not renew the time, so the wait does end.
    if (now - d->lastHotKeyTime <= kSharingSceneControllerScrollRepeatMs)
        return true;
    if (d->sharingToolController && !zoomed && upDown) {
        if (keyString == QLatin1String("Up"))
            pagination->previousPage();
        else
            pagination->nextPage();
        d->lastHotKeyTime = now;
        return true;
    }
    return false;
}

// Starts the action of the tool first and then takes care of the camera menu. The menu belongs to
// one button, so a click on another tool closes it. The answer is true for unknown names as well.
bool KivoSharingSceneController::onToolTriggered(QString toolName, QPoint buttonPosition, bool checked)
{
    if (toolName == QLatin1String("room_share__coursewares_disk")) {
        d->connectCoursewaresSharingRequest(checked);
    } else if (toolName == QLatin1String("room_share__canvas")) {
        KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] blank canvas switch triggered from sharing menu");
        onGuidePageOpenCanvasRequested();
    } else if (toolName == QLatin1String("room_share__media_share")) {
        KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] sharing media file triggered from toolbar clicked");
        onGuidePageMediaSharingRequested();
    } else if (toolName == QLatin1String("room_share__screen_share")) {
        KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] try screen sharing");
        emit tryStartScreenSharingRequested();
    } else if (toolName == QLatin1String("back_to_purevideo")) {
        d->backToPureVideo();
    } else if (toolName == QLatin1String("window_switch")) {
        emit windowsSwitch();
    }
    KivoSharingScene *scene = d->scene;
    if (!scene)
        return true;
    if (toolName != QLatin1String("camera_device_extern")) {
        scene->attachCameraMenu(nullptr, QPoint());
        return true;
    }
    KivoRoomControllerManager *controllers = sharingSceneControllers();
    KivoCameraMenuController *camera = controllers ? controllers->controller<KivoCameraMenuController>(true) : nullptr;
    QWidget *menu = camera ? camera->mainView(true) : nullptr;
    QWidget *view = scene->views().isEmpty() ? nullptr : scene->views().first();
    const bool fullScreen = view && view->window()->isFullScreen();
    const int y = fullScreen ? kSharingSceneControllerCameraMenuTopFullScreen : kSharingSceneControllerCameraMenuTop;
    // Centres the menu below its button and then moves it left by the fixed shift. A button at x
    // 600 and a menu 200 wide give 600 - 100 - 68 = 432; y is 56, or 64 in full screen. An
    // unchecked button passes null below, which removes the menu.
    const int x = buttonPosition.x() - (menu ? menu->width() : 0) / 2 - kSharingSceneControllerCameraMenuShift;
    scene->attachCameraMenu(checked ? menu : nullptr, QPoint(x, y));
    return true;
}

// Second half of a start that needed the sharing state first. The tool name and the parameters are
// those sent with sharingRequested: a file picked on the guide page leaves as
// "room_share__media_share" with its "media_path" and goes on to handleMediaPlayRequested here.
void KivoSharingSceneController::onSetRoomToSharingStateFinished(QString toolName, QVariantMap params)
{
    if (toolName == QLatin1String("room_share__coursewares_disk")) {
        // The source picks the list that carries on: "my" leads to "myList" and "org" to
        // "orgList". With another source the name stays empty and no list is looked up.
        const QString source = params.value(QStringLiteral("source")).toString();
        QString name;
        if (source == QLatin1String("my"))
            name = QStringLiteral("myList");
        else if (source == QLatin1String("org"))
            name = QStringLiteral("orgList");
        KivoMyCoursewareListController *list = name.isEmpty() ? nullptr : sharingSceneDocumentList(name, false);
        if (list)
            list->onSetRoomToSharingStateFinished(params);
    } else if (toolName == QLatin1String("room_share__canvas")) {
        KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] blank canvas switch triggered from sharing menu");
        onGuidePageOpenCanvasRequested();
    } else if (toolName == QLatin1String("room_share__screen_share")) {
        KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] try screen sharing");
    } else if (toolName == QLatin1String("room_share__media_share")) {
        if (params.contains(QStringLiteral("media_path"))) {
            const QString path = params.value(QStringLiteral("media_path")).toString();
            KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] try sharing media file: %s triggered from sharing menu",
                     path.toUtf8().constData());
            handleMediaPlayRequested(path);
        }
    } else if (toolName == QLatin1String("continue_to_sharing")) {
        KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] !!! already continue to sharing !!!");
    }
    // The drawing tool goes back to the path tool after each such start, whatever was shared, so a
    // tool left over from an earlier sharing does not stay active.
    if (d->canvasToolBarController)
        d->canvasToolBarController->selectPathTool();
}

void KivoSharingSceneController::onSelfNeedEntryWaitState(bool waitState)
{
    KivoCurrentSharingModuleController *modules = sharingSceneModuleController(false);
    // Only the move into the waiting state matters. A current module of the video type is then
    // ended without a question; modules of other types keep running.
    if (!waitState || !modules)
        return;
    const SharingModuleModel module = KivoSharingSceneControllerPrivate::currentSharingModule();
    if (!module || module->type() != kSharingSceneControllerTypeVideo)
        return;
    d->trackShareEnd(QStringLiteral("media_file"));
    modules->endUpCurrentSharingModule([](int) {});
}

void KivoSharingSceneController::onEndCurrentSharingRequested()
{
    if (!d->scene)
        return;
    // The null arguments mean that only the answer is wanted, not who shares. A shared screen
    // takes precedence, so the module below it is ended by a second request, after the screen
    // sharing is over.
    if (d->screenSharer(nullptr, nullptr))
        onEndScreenSharingRequested();
    else
        onEndCurrentSharingModuleRequested();
}

void KivoSharingSceneController::onEndCurrentSharingModuleRequested()
{
    KivoCurrentSharingModuleController *modules = sharingSceneModuleController(false);
    if (!d->scene || !modules || !modules->listModel())
        return;
    // The answer to the dialog comes later, when either controller may have been deleted. The
    // guarded pointers turn null in that case, and the permission and the waiting state are tested
    // again because they can change while the dialog is open.
    QPointer<KivoCurrentSharingModuleController> guard(modules);
    QPointer<KivoSharingSceneController> self(this);
    d->askConfirm(d->endModuleText(modules->currentSharingModuleTitle()), kText_close_file_tip, true, [self, guard]() {
        if (!self || !guard || !KivoSharingSceneControllerPrivate::mayOperate() ||
            KivoSharingSceneControllerPrivate::isWaiting())
            return;
        // Read again when the user confirms, so nothing is ended if the module has disappeared in
        // the meantime. The type is tracked before the end is requested, while the module is still
        // the current one.
        const SharingModuleModel module = KivoSharingSceneControllerPrivate::currentSharingModule();
        if (!module)
            return;
        self->d->trackShareEnd(KivoSharingSceneControllerPrivate::shareTypeOf(module));
        guard->endUpCurrentSharingModule([](int) {});
    });
}

void KivoSharingSceneController::onEndScreenSharingRequested()
{
    if (!d->scene)
        return;
    QString userId;
    QString userName;
    if (!d->screenSharer(&userId, &userName)) {
        KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] NOT screen sharing now, abort");
        return;
    }
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    KivoVideoSourceFactory *videos = room ? room->videoSourceFactory() : nullptr;
    KivoSharingModuleWindowFactory *windows = videos ? videos->sharingModuleWindowFactory() : nullptr;
    // The window factory is asked only after it has been initialized; otherwise the module stays
    // null and no dialog opens.
    const SharingModuleModel module =
        windows && windows->isInitialized() ? windows->querySharingModuleOfUser(userId, 1) : SharingModuleModel();
    if (!module)
        return;
    // The lambda owns a reference to the module, so the sharing that is ended is the one the
    // dialog asked about. The controller is looked up at the time of the answer and can be missing
    // by then.
    d->askConfirm(kText_make_sure_to_end_other_screen_sharing_p.arg(userName), QString(), false, [module]() {
        KivoCurrentSharingModuleController *modules = sharingSceneModuleController(false);
        if (KivoSharingSceneControllerPrivate::mayOperate() && modules)
            modules->endUpSharingModule(module, true, [](int) {});
    });
}

void KivoSharingSceneController::onEndCoursewareSharingFromMenuRequested(QSharedPointer<KivoCoursewareModel> courseware)
{
    if (!KivoCoreService::instance()->roomService() || !courseware || !d->scene)
        return;
    KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] courseware model: %s", courseware->toString().toUtf8().constData());
    KivoCurrentSharingModuleController *modules = sharingSceneModuleController(false);
    if (!modules || !modules->listModel())
        return;
    KivoRoomEngine *engine = sharingSceneEngine();
    KivoSharingModuleManager *manager = engine ? engine->sharingModuleManager() : nullptr;
    // The manager wants a number while the courseware carries its id as text. toULongLong turns a
    // text that is no number into 0. The module found here is kept for the dialog, so a later
    // change of the current module does not redirect the end request.
    const SharingModuleModel module = manager ? manager->queryModule(courseware->id().toULongLong()) : SharingModuleModel();
    if (!module)
        return;
    QPointer<KivoCurrentSharingModuleController> guard(modules);
    d->askConfirm(d->endModuleText(modules->currentSharingModuleTitle()), kText_close_file_tip, true, [guard, module]() {
        if (guard && KivoSharingSceneControllerPrivate::mayOperate() && !KivoSharingSceneControllerPrivate::isWaiting())
            guard->endUpSharingModule(module, true, [](int) {});
    });
}

// --- documents, whiteboards and canvas tools --------------------------------------------------------

void KivoSharingSceneController::onCurrentSharingModuleUpdateToCourseware(QSharedPointer<KivoCoursewareModel> courseware)
{
    if (!courseware) {
        KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] courseware model is NULL");
        onCurrentSharingModuleUpdateToEmpty();
        return;
    }
    if (d->scene) {
        d->scene->hideDialog(QString());
        KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] [UpdateControl] current sharing module changed: %s",
                 courseware->toString().toUtf8().constData());
        d->updateControlWidgetsForCurrentSharing();
    }
    const bool whiteboardOnly = KivoSharingSceneControllerPrivate::isWhiteboardOnly(courseware);
    // A document is ready once it has been rendered, which onCoursewareRenderFinished reports to
    // the page model. A pure whiteboard has no document to wait for, so it counts as ready at
    // once.
    if (KivoCoursewarePaginationModel *pagination = sharingScenePagination(d->sharingToolController))
        pagination->connectCourseware(courseware, d->isCoursewareRenderReady(courseware->id()) || whiteboardOnly);
    if (KivoCanvasToolBarController *canvas = d->canvasToolBarController) {
        canvas->selectPathTool();
        d->checkCanvasToolBarShowProperty(whiteboardOnly);
    }
    // Only documents are followed by the sync model; for a whiteboard the model is left as it was.
    if (d->syncModel && !whiteboardOnly)
        d->syncModel->connectCourseware(courseware);
}

void KivoSharingSceneController::onCoursewareCanvasRemovedNotify(QSharedPointer<KivoCoursewareModel> courseware)
{
    if (!courseware)
        return;
    KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] model: %s", courseware->toString().toUtf8().constData());
    if (d->widgetSet)
        d->widgetSet->resetCanvasViewScene(courseware);
}

void KivoSharingSceneController::onCoursewareEditCurrentPageRequested(QString id, QString text)
{
    KivoCoursewareFactory *factory = d->coursewareFactory();
    const CoursewareModel courseware = factory ? factory->queryCourseware(id) : CoursewareModel();
    if (!courseware)
        return;
    const int page = text.toInt();
    KivoCoursewarePaginationModel *pagination = sharingScenePagination(d->sharingToolController);
    const bool flip = pagination && (pagination->features() & KivoCoursewarePaginationModel::FeaturePageFlip);
    const QSharedPointer<QAction> skip = courseware->action(QStringLiteral("skip_page"));
    // The text comes from the page field. For 12 pages, "7" sets the action's data to 7 and
    // triggers it, while "13", "0" and "abc" are refused; toInt gives 0 for a text that is no
    // number. The test for page > 0 has to come first, because a negative number would become huge
    // in the cast.
    if (page > 0 && uint(page) <= courseware->pageCount() && flip && skip) {
        // The page travels as the data of the action, so it has to be set before the trigger.
        skip->setData(page);
        skip->trigger();
        return;
    }
    KIVO_LOG_WARN(kSharingSceneControllerModule,
                  "[WARN][%s][%s] courseware: %s, target page: %d is invalid, orignal text: %s",
                  courseware->toString().toUtf8().constData(), page, text.toUtf8().constData());
    // The page field goes back to the page shown: a number no page was turned to must not stay
    // there as if it were the current page.
    const QSharedPointer<QAction> current = courseware->action(QStringLiteral("current_page"));
    if (pagination)
        pagination->setCurrentPageText(current ? current->text() : text);
}

void KivoSharingSceneController::onCoursewareSharingRequested(QVariantMap params)
{
    emit sharingRequested(QStringLiteral("room_share__coursewares_disk"), params);
}

void KivoSharingSceneController::onCoursewareLoadFinished(QSharedPointer<KivoCoursewareModel> courseware)
{
    if (!courseware)
        KIVO_LOG_WARN(kSharingSceneControllerModule, "[WARN][%s][%s] courseware is null");
}

void KivoSharingSceneController::onCoursewareRenderFinished(QSharedPointer<KivoCoursewareModel> courseware)
{
    if (!courseware) {
        KIVO_LOG_WARN(kSharingSceneControllerModule, "[WARN][%s][%s] courseware is null");
        return;
    }
    // Two parties wait for the rendering: the page model, which treats the courseware as prepared
    // from now on, and the factory, which can end its sync of the opening. Neither depends on the
    // other being there.
    if (KivoCoursewarePaginationModel *pagination = sharingScenePagination(d->sharingToolController))
        pagination->setCoursewarePrepared(courseware->id());
    if (KivoCoursewareFactory *factory = d->coursewareFactory()) {
        KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] courseware: %s is prepared, mark sync open",
                 courseware->toString().toUtf8().constData());
        factory->markSyncOpenFinished(courseware);
    }
}

void KivoSharingSceneController::onSetCurrentSharingModulePostCoursewareOpen(QString coursewareId)
{
    if (!d->canvasToolBarController)
        return;
    KivoCoursewareFactory *factory = d->coursewareFactory();
    d->checkCanvasToolBarShowProperty(
        KivoSharingSceneControllerPrivate::isWhiteboardOnly(factory ? factory->queryCourseware(coursewareId)
                                                                    : CoursewareModel()));
}

void KivoSharingSceneController::onEffectiverRectChanged(QSize size, QRect effectiveRect)
{
    KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] size: %d * %d, effective rect: {(%d, %d), (%d * %d)}",
             size.width(), size.height(), effectiveRect.x(), effectiveRect.y(), effectiveRect.width(),
             effectiveRect.height());
    KivoCanvasToolBarController *canvas = d->canvasToolBarController;
    KivoCanvasToolBar *toolBar = canvas ? canvas->toolBar() : nullptr;
    if (!toolBar)
        return;
    // With an effective rectangle at (0, 60) of 1280 by 600, the margin of 10 leaves (10, 70) with
    // 1260 by 580.
    const QRect inner = effectiveRect.adjusted(kSharingSceneControllerToolBarMargin, kSharingSceneControllerToolBarMargin,
                                               -kSharingSceneControllerToolBarMargin,
                                               -kSharingSceneControllerToolBarMargin);
    // Used as four separate offsets, not as an area. Added to the example above, an adjustment of
    // (0, 5, 0, -20) gives (10, 75) with 1260 by 560. A negative width or height is therefore a
    // normal value here.
    const QRect adjustment = canvas->toolBarBoundingAdjustment();
    toolBar->setBoundingRect(QRect(inner.x() + adjustment.x(), inner.y() + adjustment.y(),
                                   inner.width() + adjustment.width(), inner.height() + adjustment.height()));
}

void KivoSharingSceneController::onPageCanvasToolButtonClicked(bool checked)
{
    KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] checked:%s", sharingSceneControllerFlag(checked));
    // Only switching off is passed on from here. Switching on comes through
    // onCanvasToolVisibleRequested, so reacting to a checked button as well would show the bar
    // twice.
    if (!checked && d->canvasToolBarController)
        d->canvasToolBarController->onToolBarHidden();
}

// The index is the position of the tool: 0 select, 1 path, 2 text, 3 rectangle, 4 ellipse, 5
// eraser, 6 undo. onCanvasToolSelectedItemChanged uses the same numbers, so a change in the order
// of the tools affects both methods.
void KivoSharingSceneController::onCanvasToolItemTriggered(int index, bool checked)
{
    KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] tool index: %d, checked: %d", index, int(checked));
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    KivoWhiteboardManager *whiteboard = room ? room->whiteboardManager() : nullptr;
    switch (index) {
    case 0:
    case 5:
        if (whiteboard) {
            // Selecting and erasing work on what is already drawn, so the current graphic is
            // cleared along with the change of mode.
            whiteboard->setCurrentGraphic(kKivoWhiteboardGraphicNone);
            whiteboard->setOperationMode(index == 0 ? kKivoWhiteboardModeSelect : kKivoWhiteboardModeErase);
        }
        break;
    case 1:
    case 2:
    case 3:
    case 4: {
        // The table begins with tool 1, hence the index minus one: tool 3 reads graphics[2], the
        // rectangle. A further drawing tool needs both a case label and an entry here.
        static const uint graphics[] = {kKivoWhiteboardGraphicPath, kKivoWhiteboardGraphicText,
                                        kKivoWhiteboardGraphicRect, kKivoWhiteboardGraphicEllipse};
        if (whiteboard) {
            whiteboard->setOperationMode(kKivoWhiteboardModeDraw);
            whiteboard->setCurrentGraphic(graphics[index - 1]);
        }
        break;
    }
    case 6:
        // Undo is a single action and not a mode, so the operation mode and the current graphic
        // stay and the user can go on drawing.
        emit undoActivedCanvas();
        break;
    default:
        break;
    }
    // Text editing stays on for the text tool and also for undo, so that undoing does not switch
    // it off. The other indexes switch it off, the unknown ones included.
    if (d->widgetSet)
        d->widgetSet->setCurrentCanvasTextEditing(index == 2 || index == 6);
}

void KivoSharingSceneController::onCanvasToolSelectedItemChanged(int index, QString sectionName, QVariant data)
{
    KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] tool index: %d, section name: %s, data: %s", index,
             sectionName.toUtf8().constData(), data.toString().toUtf8().constData());
    // Only the four drawing tools pass settings on. The last argument is the name of the tool,
    // spelled as in the canvas table of onRoomHotKeyRequested.
    switch (index) {
    case 1:
        d->onGraphicsChanged(kKivoWhiteboardGraphicPath, sectionName, data, QStringLiteral("path"));
        break;
    case 2:
        d->onGraphicsChanged(kKivoWhiteboardGraphicText, sectionName, data, QStringLiteral("text"));
        break;
    case 3:
        d->onGraphicsChanged(kKivoWhiteboardGraphicRect, sectionName, data, QStringLiteral("rect"));
        break;
    case 4:
        d->onGraphicsChanged(kKivoWhiteboardGraphicEllipse, sectionName, data, QStringLiteral("ellipse"));
        break;
    default:
        break;
    }
}

void KivoSharingSceneController::onCanvasToolVisibleRequested(bool visible)
{
    d->setCanvasToolBarVisible(visible, true);
}

// The way back from the bar to its button: when the bar disappears, the page model has to follow
// or the button would stay switched on. The guide page uses the same way, since it has no canvas
// to draw on.
void KivoSharingSceneController::onCanvasToolBarHidden()
{
    if (KivoCoursewarePaginationModel *pagination = sharingScenePagination(d->sharingToolController))
        pagination->setCanvasToolVisible(false, true);
}

void KivoSharingSceneController::onGuidePageShow()
{
    onCanvasToolBarHidden();
}

void KivoSharingSceneController::onGuidePageFileSharingRequested()
{
    KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] entry");
    if (KivoRoomWindowController *window = d->parentWindowController())
        window->setToolChecked(QStringLiteral("room_share__coursewares_disk"), true, true);
    KivoRoomControllerManager *controllers = sharingSceneControllers();
    // Looked up after the tool has been checked and without creating it, so the first tab is
    // chosen only if a disk controller is there by then.
    if (KivoCoursewareDiskController *disk =
            controllers ? controllers->controller<KivoCoursewareDiskController>(false) : nullptr) {
        disk->setTabChecked(0);
    }
}

void KivoSharingSceneController::onGuidePageOpenCanvasRequested()
{
    KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] entry");
    if (!KivoSharingSceneControllerPrivate::mayOperate()) {
        KIVO_LOG_WARN(kSharingSceneControllerModule, "[WARN][%s][%s] no permissions for sharing media file");
        showSharingTip(kText_meetingRoom_no_permission_tips);
        return;
    }
    const QSharedPointer<KivoRoomModelQt> room = d->currentRoom();
    // In a room that is not sharing, the request goes out and onSetRoomToSharingStateFinished
    // calls this method again. The sharing state has to be non-zero by that time; otherwise the
    // same request would be sent once more instead of opening the canvas.
    if (!room || room->sharingState() == 0) {
        KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] NOT in sharing state, request sharing first");
        emit sharingRequested(QStringLiteral("room_share__canvas"), QVariantMap());
        return;
    }
    d->requestOpenBlankCanvas();
}

// --- screen sharing and stage video -----------------------------------------------------------------

namespace {

KivoVideoSourceFactory *sharingSceneVideoSources()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    return room ? room->videoSourceFactory() : nullptr;
}

QString sharingSceneSelfId()
{
    const UserModel self = KivoSharingSceneControllerPrivate::currentUser();
    return self ? self->id() : QString();
}

// A missing manager counts as nothing shared. onCurrentSharingModuleUpdateToEmpty decides the
// other way round and stays in sharing then, so the two tests cannot simply be exchanged.
bool sharingSceneHasNoModule()
{
    KivoRoomEngine *engine = sharingSceneEngine();
    KivoSharingModuleManager *modules = engine ? engine->sharingModuleManager() : nullptr;
    return !modules || !modules->hasSharingModule();
}

// Sizes of the sharing area are laid out for an effective rectangle 1280 wide.
double sharingSceneLayoutFactor(const QRect &effectiveRect)
{
    // A width of 1920 gives 1.5 and one of 640 gives 0.5. The height plays no part, so sizes
    // scaled by this factor keep their proportions.
    return effectiveRect.width() / 1280.0;
}

// onRefreshUiForUserScreenSharing closes the dialog with this name, so a confirm dialog that it is
// meant to close has to be opened under the same name.
const char *const kSharingSceneConfirmName = "sharing_confirm";
constexpr int kSharingSceneStageMinWidth = 320;
constexpr int kSharingSceneStageMinHeight = 180;

} // namespace

void KivoSharingSceneController::onStageVideoSeatsChanged(QVector<QSharedPointer<KivoVideoSourceModel>> videoList,
                                                          QVector<QSharedPointer<KivoWindowModel>> windowList)
{
    if (!d->scene)
        return;
    KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] stage video list size: %u, window list size: %u",
             uint(videoList.size()), uint(windowList.size()));
    // The two lists belong together by index: the window model at a position describes the source
    // at the same position. If the lengths differ the pairs cannot be trusted, and the windows
    // stay as they are.
    if (videoList.size() != windowList.size())
        return;
    const bool operate = KivoSharingSceneControllerPrivate::mayOperate();
    const QString selfId = sharingSceneSelfId();
    KivoSettingsModel *settings = kivoSettingsModel();
    const bool cropMode = settings && settings->isCameraFillModeEnabled();
    const double factor = sharingSceneLayoutFactor(d->scene->effectiveGeometry());
    // For an area 1920 wide the minimum is 480 by 270. The conversion cuts off fractions.
    const QSize minimum(int(kSharingSceneStageMinWidth * factor), int(kSharingSceneStageMinHeight * factor));
    QStringList ids;
    for (int index = 0; index < videoList.size(); ++index) {
        const QSharedPointer<KivoVideoSourceModel> &source = videoList.at(index);
        const QSharedPointer<KivoWindowModel> &model = windowList.at(index);
        if (!source || !model)
            continue;
        d->scene->closeSnapshot(source->id());
        // Moving and resizing depend on whether this user may operate the sharing. The values are
        // set before the window gets its model, so it starts with the right limits.
        model->setResizable(operate);
        model->setMovable(operate);
        KivoWindow *window = d->scene->createStageVideoWindow(source, source->id() == selfId, model->zOrder(),
                                                              KivoSharingScene::StageWindow, model->windowState(),
                                                              cropMode);
        if (window) {
            window->setWindowModel(model);
            window->setMinimumSize(minimum);
            window->show();
        }
        KIVO_LOG(kSharingSceneControllerModule,
                 "[%s][%s] create a new video window: %s %s, operate enabled: %d, min size: (%u * %u)",
                 source->id().toUtf8().constData(), source->name().toUtf8().constData(), int(operate),
                 uint(minimum.width()), uint(minimum.height()));
        ids.append(source->id());
    }
    // The list is the complete state and not an addition: a stage window whose source is not named
    // in it is closed. An empty list therefore clears the stage, while media and desktop windows
    // are of another kind and stay.
    d->scene->closeExcludeStageVideoWindow(ids, KivoSharingScene::StageWindow);
}

void KivoSharingSceneController::onMemberOnStageRequested(QString userId, QRect geometry, QSize parentSize)
{
    Q_UNUSED(parentSize);
    KivoSharingVideoController *videos = sharingSceneVideoController(false);
    if (!videos || !d->scene)
        return;
    if (geometry.isEmpty() || geometry.isNull()) {
        KIVO_LOG_WARN(kSharingSceneControllerModule,
                      "[WARN][%s][%s] invalid geometry, abort request member: %s get on stage",
                      userId.toUtf8().constData());
        return;
    }
    KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] request get on stage for user: %s, geometry: (%d, %d) (%u * %u)",
             userId.toUtf8().constData(), geometry.x(), geometry.y(), uint(geometry.width()), uint(geometry.height()));
    // The callback captures nothing and looks the video sources up when the answer arrives, so it
    // does not depend on this controller still being there.
    videos->createVideoSharingModule(userId, geometry, [](uint, int error, quint64, SharingModuleModel, WindowModel) {
        // Refused: the seats show the member again.
        if (error == 0)
            return;
        if (KivoVideoSourceFactory *sources = sharingSceneVideoSources())
            sources->refresh(true, KivoVideoSourceFactory::ScreenSharingArea);
    });
}

void KivoSharingSceneController::onClearSharingsWindowByKickOut(QString userId)
{
    KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] user id: %s", userId.toUtf8().constData());
    if (!d->scene)
        return;
    // A member who was put out can have a media window and a desktop window at the same time, so
    // both kinds are closed. Stage windows are not handled here.
    d->scene->closeStageVideoWindow(userId, false, KivoSharingScene::MediaWindow);
    d->scene->closeStageVideoWindow(userId, false, KivoSharingScene::DesktopWindow);
}

void KivoSharingSceneController::onStageVideoWindowSizeChanged(QSize size)
{
    KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] video window size changed: (%u * %u)", uint(size.width()),
             uint(size.height()));
    KivoVideoSourceFactory *sources = sharingSceneVideoSources();
    // Moves the origin of the module windows below the video strip: a strip 90 high gives the
    // offset (0, 90). Just the height counts.
    if (KivoSharingModuleWindowFactory *windows = sources ? sources->sharingModuleWindowFactory() : nullptr)
        windows->setWindowOffset(QPoint(0, size.height()));
}

void KivoSharingSceneController::showScreenSharingVideoWindow(QSharedPointer<KivoVideoSourceModel> videoSource,
                                                              QSharedPointer<KivoWindowModel> windowModel)
{
    if (!videoSource || !windowModel || !d->scene)
        return;
    // The tool controller learns the source before the window is made, so its state is right even
    // if creating the window fails.
    if (KivoSharingToolController *tools = d->sharingToolController) {
        tools->setScreenSharingSource(videoSource);
        emit tools->screenSharingSourceChanged(videoSource);
    }
    const bool isSelf = videoSource->id() == sharingSceneSelfId();
    KivoWindow *window = d->scene->createStageVideoWindow(videoSource, isSelf, windowModel->zOrder(),
                                                          KivoSharingScene::DesktopWindow, windowModel->windowState(),
                                                          true);
    if (!window) {
        KIVO_LOG_ERROR(kSharingSceneControllerModule, "[ERROR][%s][%s] failure to create screen sharing video window");
        return;
    }
    window->setWindowModel(windowModel);
    window->show();
}

// The list names the users whose screens are shared now, and an empty one means that screen
// sharing is over. Everything below is derived from it, so the method can be called again with the
// same list. The order matters at the end: the stored state is set before the signal tells others.
void KivoSharingSceneController::onRefreshUiForUserScreenSharing(QStringList userList)
{
    KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] user count: %d, and check if sharing video exists",
             int(userList.size()));
    KivoRoomControllerManager *controllers = sharingSceneControllers();
    if (auto *disk = controllers ? controllers->controller<KivoCoursewareDiskController>(true) : nullptr)
        disk->hideMainView();
    if (d->scene)
        d->scene->closeExcludeStageVideoWindow(userList, KivoSharingScene::DesktopWindow);
    // The end of screen sharing ends the sharing scene only if no module is left underneath.
    // Otherwise that module stays and the controls are refreshed for it.
    if (userList.isEmpty() && sharingSceneHasNoModule()) {
        KIVO_LOG(kSharingSceneControllerModule,
                 "[%s][%s] screen sharing is OVER, and there is NO sharing module now, quit sharing local");
        emit requestQuitSharing(false);
    }
    d->updateControlWidgetsForCurrentSharing();
    d->screenSharing->checkIfSharingVideoExists();
    if (d->widgetSet) {
        // Drawing in progress is stopped on each change, both when a screen appears and when it
        // goes. Zooming comes back only once nobody shares a screen.
        d->widgetSet->abortAllDrawing();
        d->widgetSet->setZoomEnabled(userList.isEmpty());
    }
    if (d->scene)
        d->scene->hideDialog(QString::fromLatin1(kSharingSceneConfirmName));
    // Only the first user is compared with this one. The test for an empty list has to come first,
    // since first() needs an element.
    d->selfScreenSharing = !userList.isEmpty() && userList.first() == sharingSceneSelfId();
    emit screenSharingStateChanged(!userList.isEmpty(), d->selfScreenSharing);
}

void KivoSharingSceneController::onScreenSharingQuit()
{
    if (!KivoCoreService::instance()->roomService())
        return;
    const QSharedPointer<KivoRoomModelQt> room = KivoSharingSceneControllerPrivate::currentRoom();
    // The room was put into the sharing state before the screen was chosen. If the choice is
    // cancelled and nothing else is shared, that state has no content and is given up. A room that
    // was not sharing needs nothing.
    if (room && room->sharingState() != 0 && sharingSceneHasNoModule()) {
        KIVO_LOG(kSharingSceneControllerModule,
                 "[%s][%s] screen sharing is CANCEL, and there is NO sharing module now, quit sharing local");
        emit requestQuitSharing(false);
    }
}

void KivoSharingSceneController::onGuidePageScreenSharingRequested()
{
    KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] entry");
    emit tryStartScreenSharingRequested();
}

// --- media files ------------------------------------------------------------------------------------

namespace {

const char *const kSharingSceneMediaFilter =
    "Files(*.mp3 *.mp4 *.m4a *.flv *.avi *.wav *.aac *.rmvb *.mkv *.wmv *.webm)";
constexpr int kSharingSceneMediaMinWidth = 320;
constexpr int kSharingSceneMediaMinHeight = 180;
constexpr int kSharingSceneMediaSeekStep = 15;

// Where the last media file was picked, for the lifetime of the program.
QString &sharingSceneLastMediaFolder()
{
    // Returned by reference, so the caller changes the stored folder by assigning to it. The
    // desktop is just the starting value.
    static QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return folder;
}

KivoMediaPlayer *sharingSceneMediaPlayer()
{
    KivoRoomEngine *engine = sharingSceneEngine();
    return engine ? engine->mediaPlayer() : nullptr;
}

KivoSharingModuleWindowFactory *sharingSceneVideoWindows()
{
    KivoVideoSourceFactory *sources = sharingSceneVideoSources();
    return sources ? sources->sharingModuleWindowFactory() : nullptr;
}

} // namespace

void KivoSharingSceneController::onGuidePageMediaSharingRequested()
{
    if (!KivoSharingSceneControllerPrivate::mayOperate()) {
        KIVO_LOG_WARN(kSharingSceneControllerModule, "[WARN][%s][%s] no permissions for sharing media file");
        showSharingTip(kText_meetingRoom_no_permission_tips);
        return;
    }
    QString &folder = sharingSceneLastMediaFolder();
    KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] last open folder: %s", folder.toUtf8().constData());
    // The dialog blocks this method while events go on, so the user and the room are read after it
    // has closed and not before.
    const QString path = KivoFileDialog::getOpenFileName(nullptr, kText_open_media_file, folder,
                                                         QString::fromLatin1(kSharingSceneMediaFilter));
    const UserModel self = KivoSharingSceneControllerPrivate::currentUser();
    // Nothing chosen, or the member was moved to the waiting room meanwhile.
    if (path.isEmpty() || (self && self->waitState() != 0))
        return;
    // Stored only after a file was really chosen, so a cancelled dialog keeps the old folder for
    // the next time.
    folder = QFileInfo(path).absolutePath();
    const QSharedPointer<KivoRoomModelQt> room = KivoSharingSceneControllerPrivate::currentRoom();
    if (room && room->sharingState() != 0) {
        handleMediaPlayRequested(path);
        return;
    }
    KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] NOT in sharing state, request sharing first, path: %s",
             path.toUtf8().constData());
    // The path goes along in the parameters, because after the change of state the start is
    // resumed from them and not from anything kept here.
    emit sharingRequested(QStringLiteral("room_share__media_share"), {{QStringLiteral("media_path"), path}});
}

void KivoSharingSceneController::handleMediaPlayRequested(QString path)
{
    KivoMediaPlayer *player = sharingSceneMediaPlayer();
    if (!KivoCoreService::instance()->roomService() || !player)
        return;
    // The file that is already playing is left alone without a message, and this comes before the
    // permission check. Starting it again would throw away the position reached.
    if (path == player->currentMediaFilePath()) {
        KIVO_LOG_WARN(kSharingSceneControllerModule,
                      "[WARN][%s][%s] NO necessary for play the SAME media file: %s, ignore request",
                      path.toUtf8().constData());
        return;
    }
    if (!KivoSharingSceneControllerPrivate::mayOperate()) {
        KIVO_LOG_WARN(kSharingSceneControllerModule, "[WARN][%s][%s] no permissions for sharing media file: %s",
                      path.toUtf8().constData());
        showSharingTip(kText_meetingRoom_no_permission_tips);
        return;
    }
    if (!d->screenSharing->checkIfSharingAvailable(2)) {
        KIVO_LOG_ERROR(kSharingSceneControllerModule, "[ERROR][%s][%s] can NOT sharing now");
        return;
    }
    // If this user shares no media file yet, the new one starts directly. Otherwise the running
    // one has to be ended first, and the user is asked about that below.
    if (!KivoSharingSceneScreenSharing::isOwnMediaFileShared()) {
        d->mediaFiles->startMediaPlay(path);
        return;
    }
    const SharingModuleModel module = KivoSharingSceneScreenSharing::ownMediaFileModule();
    if (!d->scene || !module)
        return;
    KIVO_LOG_WARN(kSharingSceneControllerModule,
                  "[WARN][%s][%s] [handleMediaPlayRequested] self sharing media file now, can NOT share other one "
                  "directly, title: %s",
                  module->title().toUtf8().constData());
    const QString text = QStringLiteral("%1\n%2").arg(kText_current_sharing_media_file_p.arg(module->title()),
                                                      kText_end_current_media_play_and_begin_new_on);
    QPointer<KivoSharingSceneController> guard(this);
    // The dialog holds only a weak reference, so it does not keep an ended module alive. If the
    // module is gone when the user confirms, toStrongRef gives null and replaceOwnMediaFile has to
    // handle that.
    const QWeakPointer<KivoSharingModuleModelQt> weakModule = module;
    d->showSharingConfirm(text, [guard, weakModule, path](KivoToolButton *clicked, bool) {
        if (!guard)
            return;
        // The buttons are told apart by their text, so the dialog has to use exactly kText_confirm
        // for its consent. A dialog closed without a button gives null, which counts as a cancel.
        if (!clicked || clicked->text() != kText_confirm) {
            KIVO_LOG(kSharingSceneControllerModule,
                     "[%s][%s] [handleMediaPlayRequested] cancel play the new one (path: %s), keep play current",
                     path.toUtf8().constData());
            return;
        }
        guard->d->mediaFiles->replaceOwnMediaFile(weakModule.toStrongRef(), path);
    });
}

void KivoSharingSceneController::onMediaPlayRequestedAfterSharingVideoWindowRemoved(
    uint destroySeq, QString userId, QSharedPointer<KivoWindowModel> windowModel)
{
    Q_UNUSED(destroySeq);
    Q_UNUSED(userId);
    Q_UNUSED(windowModel);
    // Works once for each request: the connection is dropped before anything else, so later
    // removals of windows do not start a file again.
    if (KivoSharingModuleWindowFactory *windows = sharingSceneVideoWindows())
        disconnect(windows, &KivoSharingModuleWindowFactory::windowRemoved, this,
                   &KivoSharingSceneController::onMediaPlayRequestedAfterSharingVideoWindowRemoved);
    if (d->pendingMediaPath.isEmpty())
        return;
    // The path is copied and cleared before the start. A start that stores a new pending path
    // would otherwise have it erased afterwards.
    const QString path = d->pendingMediaPath;
    d->pendingMediaPath.clear();
    d->mediaFiles->startMediaPlay(path);
}

void KivoSharingSceneController::onMediaPlayError(QString path, int error)
{
    KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] path: %s, error code: %d", path.toUtf8().constData(), error);
    // Has to be first. A pending flag would make showSharingTip skip the way it takes when nothing
    // is shared, and onCurrentSharingModuleUpdateToEmpty would not quit sharing either.
    d->mediaSharingPending = false;
    QString tip;
    switch (error) {
    // The silent error leaves the tip empty, so nothing is shown, but the check below can still
    // end the sharing state.
    case kKivoMediaErrorSilent:
        break;
    case kKivoMediaErrorDemux:
        tip = kText_media_play_demux_error;
        break;
    case kKivoMediaErrorStreamNotSupported:
        tip = kText_media_play_stream_not_supported;
        break;
    case kKivoMediaErrorCodec:
        tip = kText_media_play_codec_error;
        break;
    case kKivoMediaErrorPath:
        tip = kText_media_play_path_error;
        break;
    case kKivoMediaErrorFile:
        tip = kText_media_play_file_error;
        break;
    default:
        // An unknown error shows its number after the general text, so code 7 ends in ":7".
        tip = QStringLiteral("%1:%2").arg(kText_media_play_failed).arg(error);
        break;
    }
    // Read once, before the tip is shown, so that the place of the tip and the decision to quit
    // rest on the same state.
    const bool nothingShared = sharingSceneHasNoModule();
    if (!tip.isEmpty()) {
        showSharingTip(tip, false, nothingShared);
        d->updateControlWidgetsForCurrentSharing();
    }
    if (nothingShared) {
        KIVO_LOG(kSharingSceneControllerModule,
                 "[%s][%s] play error and nothing sharing now, try quit from sharing state");
        emit requestQuitSharing(false);
    }
}

void KivoSharingSceneController::onMediaVideoSourceChanged(QVector<QSharedPointer<KivoVideoSourceModel>> videoList,
                                                           QVector<QSharedPointer<KivoWindowModel>> windowList)
{
    if (!d->scene || videoList.size() != windowList.size())
        return;
    const QString selfId = sharingSceneSelfId();
    const QRect effective = d->scene->effectiveGeometry();
    const double factor = sharingSceneLayoutFactor(effective);
    QStringList ids;
    for (int index = 0; index < videoList.size(); ++index) {
        const QSharedPointer<KivoVideoSourceModel> &source = videoList.at(index);
        const QSharedPointer<KivoWindowModel> &model = windowList.at(index);
        if (!source || !model)
            continue;
        model->setResizable(false);
        model->setMovable(false);
        const bool isSelf = source->id() == selfId;
        const QPoint restoredPos = model->restoredPos();
        const QSize restoredSize = model->restoredSize();
        // The stored geometry is replaced if the window is this user's own, covers the whole
        // effective area, sits at (0, 0) or has no size. With an area at (0, 60) of 1280 by 600,
        // another member's window at (200, 100) with 640 by 360 keeps its place, while one
        // restored to the full area gets a computed one.
        if (isSelf || QRect(restoredPos, restoredSize) == effective || restoredPos == QPoint(0, 0)
            || restoredSize.isNull() || restoredSize.isEmpty()) {
            const QRect geometry = d->mediaFiles->findMediaSharingWindowProperInitGeometry(source->resolution());
            KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] init restored pos: (%d, %d) size: (%d * %d)",
                     geometry.x(), geometry.y(), geometry.width(), geometry.height());
            model->setRestoredPos(geometry.topLeft());
            model->setRestoredSize(geometry.size());
        }
        // Has to be asked before createStageVideoWindow, after which a window would be found in
        // any case. Only a new window is shown below; an existing one keeps the visibility it has.
        const bool newWindow = !d->scene->findVideoWindow(source->id(), KivoSharingScene::MediaWindow);
        KivoWindow *window = d->scene->createStageVideoWindow(source, isSelf, model->zOrder(),
                                                              KivoSharingScene::MediaWindow, model->windowState(), true);
        if (window) {
            window->setWindowModel(model);
            // Active while the room names its module as the current one.
            const QString moduleId = model->id();
            // Captures the id and not the model. A shared pointer to the model inside a function
            // stored in that same model would form a cycle, and the model would never be freed.
            model->registerActivedFunc([moduleId]() {
                const QSharedPointer<KivoRoomModelQt> room = KivoSharingSceneControllerPrivate::currentRoom();
                return room && room->currentSharingModuleId() == moduleId;
            });
            const QSize resolution = source->resolution();
            const QSize base = resolution.isEmpty()
                                   ? QSize(kSharingSceneMediaMinWidth, kSharingSceneMediaMinHeight)
                                   : KivoSharingSceneMediaFiles::mediaWindowBaseSize(resolution);
            // A source without a resolution uses 320 by 180, which becomes 240 by 135 in an area
            // 960 wide. A known resolution gets a base size made for its shape instead.
            window->setMinimumSize(qRound(base.width() * factor), qRound(base.height() * factor));
            if (newWindow)
                window->show();
        }
        ids.append(source->id());
        KIVO_LOG(kSharingSceneControllerModule, "[%s][%s] create a new media player window by source: %s, %s",
                 source->id().toUtf8().constData(), source->name().toUtf8().constData());
    }
    // As with the stage, the list is complete and media windows not named in it are closed. The
    // sharing video check and the limits of the tool bar follow, because both look at the result.
    d->scene->closeExcludeStageVideoWindow(ids, KivoSharingScene::MediaWindow);
    d->screenSharing->checkIfSharingVideoExists();
    onEffectiverRectChanged(d->scene->sceneRect().size().toSize(), d->scene->effectiveGeometry());
}

void KivoSharingSceneController::onTopLevelMediaPlayHotKeyRequested(QString sourceId, QString keyString)
{
    if (!d->scene || !KivoSharingSceneControllerPrivate::mayOperate())
        return;
    // Play, volume and position are controlled by the member who plays the file, so keys for the
    // window of another source are ignored.
    if (sourceId != sharingSceneSelfId()) {
        KIVO_LOG_WARN(kSharingSceneControllerModule,
                      "[WARN][%s][%s] triggered source: %s, key: %s, is not belong to myself, so ignore",
                      sourceId.toUtf8().constData(), keyString.toUtf8().constData());
        return;
    }
    // While a text is being typed, Space and the arrow keys belong to the text and must not pause
    // or move the media.
    if (d->widgetSet && d->widgetSet->isDrawingTextItem(d->scene->focusItem())) {
        KIVO_LOG_WARN(kSharingSceneControllerModule, "[WARN][%s][%s] triggered source: %s, key: %s, but texting now, abort",
                      sourceId.toUtf8().constData(), keyString.toUtf8().constData());
        return;
    }
    if (keyString == QLatin1String("Space")) {
        if (KivoSharingVideoController *videos = sharingSceneVideoController(false))
            videos->toggleLocalMediaFilePlayAction();
    } else if (keyString == QLatin1String("Up") || keyString == QLatin1String("Down")) {
        d->scene->adjustMediaPlayVolume(sourceId, keyString == QLatin1String("Up") ? 1 : -1);
    } else if (keyString == QLatin1String("Left") || keyString == QLatin1String("Right")) {
        KivoMediaPlayer *player = sharingSceneMediaPlayer();
        // A missing player counts as idle, so Left and Right do nothing. They act while playing or
        // paused, the states in which there is a position to move: Left passes -15 and Right
        // passes 15.
        const int state = player ? player->playState() : KivoMediaPlayer::kStateIdle;
        if (state == KivoMediaPlayer::kStatePlaying || state == KivoMediaPlayer::kStatePaused)
            d->scene->adjustMediaPlayProcess(sourceId, keyString == QLatin1String("Left")
                                                           ? -kSharingSceneMediaSeekStep
                                                           : kSharingSceneMediaSeekStep);
    }
}
