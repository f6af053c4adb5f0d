/*
 * Spreads a meeting's two scenes, pure video and sharing, over one or two room windows and keeps
 * them in step with the room. initialize picks the screen mode and subscribes; showRoomWindow then
 * makes the layout manager, the sharing tool controller, the windows and the scenes, in that
 * order, because later steps use the earlier objects. A change of screens or of the screen setting
 * repeats the window, scene and geometry steps. A scene's sharing request goes to the room, whose
 * answer reorders the scenes and updates the layout. The private part holds the window maps, scene
 * list and flags shared by these steps.
 */
#include "room/kivoroomwindowmanager.h"

#include "chat/kivochatcontroller.h"
#include "chat/kivochatedittoolbar.h"
#include "chat/kivomemberlistcontroller.h"
#include "clouddisk/kivocoursewarediskcontroller.h"
#include "app/kivoprotocolparser.h"
#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivocustomcommandinterface.h"
#include "platform/kivoroomengine/kivodevicemanager.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivouserinterface.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomask.h"
#include "platform/oscompat/kivoscreens.h"
#include "platform/oscompat/kivotimescale.h"
#include "room/kivoroomcontrollermanager.h"
#include "room/kivoroomlayoutmanager.h"
#include "room/kivoroomwindowmanagerprivate.h"
#include "roomwindow/kivorecordcontroller.h"
#include "roomwindow/kivoroomwindow.h"
#include "roomwindow/kivoroomwindowcontroller.h"
#include "services/kivoanalytics.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivomembercommand.h"
#include "services/kivoroomservice.h"
#include "settings/kivosettingscontroller.h"
#include "settings/kivosettingsmodel.h"
#include "sharing/kivosharingscenecontroller.h"
#include "sharing/kivosharingtoolcontroller.h"
#include "video/kivopurevideoscenecontroller.h"
#include "video/kivovideosourcefactory.h"

#include <QAction>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {
const char *const kModule = "RoomWindowManager";
// Windows are keyed by their number as text, "0" and "1". This one exists in both screen modes and
// takes the scenes whose preferred window is missing.
const QString kPrimaryName = QStringLiteral("0");
// Delay between moving the windows in onWindowsSwitch and redrawing them; it passes through
// kivoScaledMs before the timer gets it.
constexpr int kSwitchRedrawMs = 500;
// Load and unload reasons of the room controller manager.
constexpr int kReasonEntered = 1;
constexpr int kReasonPrepared = 3;
constexpr int kReasonRemoved = 2;
// Has the same value as kReasonPrepared without a clash: load reasons are compared in onPreLoad
// and onPostLoad, unload reasons in onPreUnload.
constexpr int kReasonLeft = 3;
// Stands in when there is no protocol parser. It differs from 1, so onPostLoad still shows the tip
// about a muted room.
constexpr int kDefaultAttendType = 4;
// Custom room command: the meeting was deleted.
constexpr uint kCommandConferenceDeleted = 10016;
// Last device error after which the device stays off.
constexpr int kDeviceDenied = -3;

const char *flagText(bool value)
{
    return value ? "true" : "false";
}

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

// Null while there is no room service. The lookup is repeated on each call instead of being
// stored, so callers have to check the result every time.
KivoRoomControllerManager *controllerManager()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    return room ? room->roomControllerManager() : nullptr;
}

KivoAppMiscService *appMisc()
{
    return KivoCoreService::instance()->appMiscService();
}

KivoSettingsController *settingsController()
{
    KivoAppMiscService *misc = appMisc();
    return misc ? misc->settingsController() : nullptr;
}

KivoRoomEngine *engine()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    return room ? room->roomEngine() : nullptr;
}

// Gives a null pointer when the service, the engine or the room manager is missing, so one check
// of the result covers the whole chain.
QSharedPointer<KivoRoomModelQt> currentRoom()
{
    KivoRoomManager *manager = engine() ? engine()->roomManager() : nullptr;
    return manager ? manager->currentRoom() : QSharedPointer<KivoRoomModelQt>();
}

QSharedPointer<KivoUserModelQt> currentUser()
{
    KivoRoomManager *manager = engine() ? engine()->roomManager() : nullptr;
    return manager ? manager->currentUser() : QSharedPointer<KivoUserModelQt>();
}

// The title bar's maximise-or-full-screen action of a main view, when it has one.
QAction *maxAction(QWidget *view)
{
    auto *window = qobject_cast<KivoWindow *>(view);
    KivoTitleBar *titleBar = window ? window->titleBar() : nullptr;
    return titleBar ? titleBar->maxOrFullScreenAction() : nullptr;
}

// --- tool plugins ---

const QString kToolMember = QStringLiteral("member");
const QString kToolCoursewareDisk = QStringLiteral("room_share__coursewares_disk");
const QString kToolChatView = QStringLiteral("chat_view");
const QString kToolChatEditor = QStringLiteral("chat_editor");
// Chat lives in every window but a pure-video one of multi-screen mode.
const QString kChatCondition = QStringLiteral("!(current_scene:purevideo and multi_screen_mode:true)");
constexpr int kPanelMargin = 10;

// The view of a controller's main view plugin, made with the window's parent widget.
template <typename Controller>
QWidget *createMainViewPlugin(QWidget *parent)
{
    KivoRoomControllerManager *controllers = controllerManager();
    Controller *controller = controllers ? controllers->controller<Controller>(true) : nullptr;
    if (!controller)
        return nullptr;
    // The parent is handed over before the view is requested, because mainView(true) may create
    // the view and can then use that parent. mainView(false), used elsewhere, can come back null
    // and merely asks for a view that is already there.
    controller->setParentWidget(parent);
    return controller->mainView(true);
}

// Takes a controller's main view back from the window.
template <typename Controller>
bool uninitMainViewPlugin(QWidget *view)
{
    KivoRoomControllerManager *controllers = controllerManager();
    Controller *controller = controllers ? controllers->controller<Controller>(true) : nullptr;
    QWidget *mainView = controller ? controller->mainView(false) : nullptr;
    // No view means there is nothing to take back, which counts as success. A view that is not
    // this controller's own is refused below with false and left untouched.
    if (!mainView)
        return true;
    if (view != mainView)
        return false;
    mainView->hide();
    // A Qt parent deletes its children with itself. Without this step the controller's view would
    // be destroyed together with the window that borrowed it.
    mainView->setParent(nullptr);
    return true;
}

QWidget *createChatEditor(QWidget *)
{
    KivoRoomControllerManager *controllers = controllerManager();
    KivoChatController *chat = controllers ? controllers->controller<KivoChatController>(true) : nullptr;
    return chat ? chat->toolbar(true) : nullptr;
}

// Same hand-back as uninitMainViewPlugin, but for the chat's tool bar, which is not the chat
// controller's main view. toolbar(false) is used so that taking it back does not ask for a new
// one.
bool uninitChatEditor(QWidget *)
{
    KivoRoomControllerManager *controllers = controllerManager();
    KivoChatController *chat = controllers ? controllers->controller<KivoChatController>(true) : nullptr;
    KivoChatEditToolBar *toolbar = chat ? chat->toolbar(false) : nullptr;
    if (!toolbar)
        return false;
    toolbar->hide();
    toolbar->setParent(nullptr);
    return true;
}

// Panels: right-aligned 10 px in from the right edge, vertically centred.
QRect panelGeometry(QRect, QRect mainViewRect, QWidget *view)
{
    if (!view)
        return QRect();
    // Example: main view at 0,0 with 1000 x 600 and a panel of 200 x 400. The top is (600 - 400) /
    // 2 = 100, and as QRect::right() is 999 the left is 999 - 200 - 10 = 789. A panel taller than
    // the main view gets a top above it: 700 high gives -50.
    const int top = mainViewRect.top() + (mainViewRect.height() - view->height()) / 2;
    return QRect(QPoint(mainViewRect.right() - view->width() - kPanelMargin, top), view->size());
}

// The chat history: bottom-left corner of the main view, or of the graphics view it sits in.
QRect chatViewGeometry(QRect, QRect mainViewRect, QWidget *view)
{
    // Without a usable main view rectangle there is no corner to align to, so an empty rectangle
    // is returned.
    if (!view || mainViewRect.isNull() || mainViewRect.isEmpty())
        return QRect();
    QRect base = mainViewRect;
    if (auto *graphicsView = qobject_cast<QGraphicsView *>(view->parentWidget())) {
        // A child is placed in its parent's coordinates, so inside a graphics view the base is
        // that view's own rectangle, starting at 0,0, and no longer the main view's rectangle.
        base = graphicsView->rect();
        // In full screen the picture runs on under the bottom tool bar (and the chat input box
        // in it): the lines end above the bar.
        QWidget *beside = graphicsView->parentWidget();
        // The bar is looked for as a direct child of the graphics view's parent. The two are then
        // siblings, and their geometries can be compared without mapping coordinates.
        QWidget *bar = beside ? beside->findChild<QWidget *>(QStringLiteral("toolbar_container"), Qt::FindDirectChildrenOnly)
                              : nullptr;
        // isVisibleTo(beside) asks whether the bar would show if its parent did, so the result
        // also holds while the window itself is hidden. Example: graphics view at y 0 and 600
        // high, bar at y 540: the bottom becomes min(599, 540 - 0 - 1) = 539, and a history 100
        // high starts at 439.
        if (bar && bar->isVisibleTo(beside) && bar->geometry().intersects(graphicsView->geometry()))
            base.setBottom(qMin(base.bottom(), bar->y() - graphicsView->y() - 1));
    }
    return QRect(QPoint(base.left(), base.bottom() - view->height()), view->size());
}

// The chat input bar: just below the main view, left-aligned.
QRect chatEditorGeometry(QRect, QRect mainViewRect, QWidget *view)
{
    if (!view || mainViewRect.isNull() || mainViewRect.isEmpty())
        return QRect();
    return QRect(mainViewRect.bottomLeft(), view->size());
}

// Fills the plain fields. The functions that create, take back and place the view differ per
// plugin and are set by registerToolPlugins before the config goes into the map.
KivoToolPluginConfig pluginConfig(const QString &name, bool joinGroup, bool showOnAttach, const QString &condition,
                                  bool filterEvents)
{
    KivoToolPluginConfig config;
    config.toolName = name;
    config.joinGroup = joinGroup;
    config.showOnAttach = showOnAttach;
    config.visibleCondition = condition;
    config.filterEvents = filterEvents;
    return config;
}

} // namespace

// --- private part -------------------------------------------------------------------------------

KivoRoomWindowManagerPrivate::KivoRoomWindowManagerPrivate(KivoRoomWindowManager *manager)
    : q(manager)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
}

KivoRoomWindowManagerPrivate::~KivoRoomWindowManagerPrivate()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
}

// Records the mode and tells the layout manager, the windows, the signal's receivers and the
// sharing tools, but moves no window or scene. The result says whether the mode changed; the slots
// for screen changes use it to decide whether the windows and scenes have to be rearranged
// afterwards.
bool KivoRoomWindowManagerPrivate::setMultiScreenMode(bool mode)
{
    if (mode == multiScreenMode)
        return false;
    // Set before anybody is told, so a receiver that asks isMultiScreenMode() during the
    // notification gets the new mode.
    multiScreenMode = mode;
    KIVO_LOG(kModule, "[%s][%s] multi screen mode changed: %s", flagText(mode));
    if (layoutManager)
        layoutManager->setIsMultiScreen(mode);
    for (KivoRoomWindowController *window : qAsConst(windows)) {
        if (window)
            window->setMultiScreenMode(mode);
    }
    emit q->multiScreenModeChanged(mode);
    if (sharingToolController)
        sharingToolController->onMultiScreenModeChanged(mode);
    return true;
}

// Runs again for the same window on every mode change, so it first drops the old connections to
// the manager and then makes them anew. The window must not be null. The sharing tool controller
// should exist by now, as it is handed to the window here.
void KivoRoomWindowManagerPrivate::wireWindow(KivoRoomWindowController *window)
{
    window->setMultiScreenMode(multiScreenMode);
    // Asks for the view with true, so it exists when adjustWindowForMultiScreen later reads it
    // with mainView(false) and passes it to the service.
    QWidget *view = window->mainView(true);
    // Without this a second wiring would run the closing, scene and tip slots twice for one
    // signal, and a tip would appear twice.
    QObject::disconnect(window, nullptr, q, nullptr);
    QObject::connect(window, &KivoRoomWindowController::closingStateChanged, q,
                     &KivoRoomWindowManager::onClosingStateChanged);
    QObject::connect(window, &KivoRoomWindowController::currentSceneChanged, q,
                     &KivoRoomWindowManager::onRoomCurrentSceneChanged);
    QObject::connect(window, &KivoRoomWindowController::tipsRequest, q, &KivoRoomWindowManager::showTipAllWindow);
    if (view)
        QObject::disconnect(view, nullptr, q, nullptr);
    window->attachToolController(sharingToolController);
    if (view) {
        // The end of one view is what closes the others: onWindowMainViewDestroyed runs for
        // whichever room window goes first.
        QObject::connect(view, &QObject::destroyed, q, &KivoRoomWindowManager::onWindowMainViewDestroyed,
                         Qt::UniqueConnection);
    }
}

// Makes the window map fit the mode: "0" and "1" for several screens, just "0" otherwise. A window
// is either in the map or among the detached ones. Leaving multi-screen mode empties the second
// window of its scenes, so adjustSceneForWindows has to follow to give them a new place.
void KivoRoomWindowManagerPrivate::adjustWindowForMultiScreen()
{
    KivoRoomControllerManager *controllers = controllerManager();
    if (!controllers)
        return;
    KivoAppMiscService *misc = appMisc();
    if (multiScreenMode) {
        // Two windows are used however many screens there are; with three screens the third stays
        // without a room window.
        for (int index = 0; index < 2; ++index) {
            const QString name = QString::number(index);
            KivoRoomWindowController *window = controllers->controller<KivoRoomWindowController>(name, true);
            wireWindow(window);
            windows.insert(name, window);
            // A window detached by an earlier return to a single screen comes back under its name
            // and must not be listed twice, or the closing state and member count would reach it
            // twice.
            detachedWindows.remove(name);
            QWidget *view = window->mainView(false);
            if (name == kPrimaryName) {
                if (misc)
                    misc->setPrimaryRoomWindow(view);
            } else {
                window->setSecondaryWindow(true);
                if (misc)
                    misc->setSecondaryRoomWindow(view);
            }
            // The index is the same number that the scenes carry as their preferred screen: 0 for
            // pure video, 1 for sharing.
            window->filterSceneForPreferredScreen(index);
        }
        return;
    }

    KivoRoomWindowController *primary = controllers->controller<KivoRoomWindowController>(kPrimaryName, true);
    wireWindow(primary);
    windows.insert(kPrimaryName, primary);
    if (misc) {
        misc->setPrimaryRoomWindow(primary->mainView(false));
        misc->setSecondaryRoomWindow(nullptr);
    }
    // With a single entry there is no second window to empty, as on the first show in
    // single-screen mode.
    if (windows.size() == 1) {
        KIVO_LOG(kModule, "[%s][%s] just primary window only, no necessary for erase from list");
        return;
    }
    // The start value is taken once, before take() shrinks the map. Example: two windows start at
    // n = 1, "1" is taken out, and the loop ends before it would touch "0".
    for (int n = windows.size() - 1; n >= 1; --n) {
        const QString name = QString::number(n);
        KivoRoomWindowController *window = windows.take(name);
        if (!window) {
            KIVO_LOG(kModule, "[%s][%s] lost window: %s", utf8(name).constData());
            continue;
        }
        // Cut before the scenes are taken out, so the scene changes this causes do not reach the
        // manager halfway through. wireWindow connects the window again when it returns.
        QObject::disconnect(window, nullptr, q, nullptr);
        // Takes scenes out until none is left. The scene objects live on in the scenes list, from
        // which adjustSceneForWindows adds them to the primary window.
        while (window->takeCurrentScene()) {
        }
        window->hideMainView();
        window->updateToolElements();
        // The window is kept, not deleted: while detached it still gets the closing state and the
        // member count, so both are right when it is used again.
        detachedWindows.insert(name, window);
    }
}

// The settings name the window that belongs on the primary screen, and onWindowsSwitch changes
// that name. Example: after a switch it is "1", so window "1" gets the primary screen and "0" the
// first other one. With one screen the loop finds no other, and both names give the primary
// screen.
KivoScreenInfo KivoRoomWindowManagerPrivate::screenForWindow(const QString &name) const
{
    KivoSettingsModel *settings = kivoSettingsModel();
    const QString primaryName = settings ? settings->primaryScreenWindowName() : kPrimaryName;
    const KivoScreenInfo primary = KivoScreens::primaryScreen();
    if (name != primaryName) {
        for (const KivoScreenInfo &screen : KivoScreens::screens()) {
            if (screen != primary)
                return screen;
        }
    }
    return primary;
}

// Shows and places the windows. Without force, a window that already has a view is just refreshed,
// shown and raised where it stands. With force, its screen is checked again, it is centred there
// if it was on another one, and it leaves the maximised or full-screen state. Problems with one
// window skip that window, not the rest.
void KivoRoomWindowManagerPrivate::updateWindowGeometry(bool force)
{
    if (!initialized || windows.isEmpty()) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] NOT init or lost window, no necessary for update geometry");
        return;
    }
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    // Relies on the names running from "0" upwards without a gap, as adjustWindowForMultiScreen
    // leaves them.
    for (int i = 0; i < windows.size(); ++i) {
        const QString name = QString::number(i);
        if (!windows.contains(name)) {
            KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] can NOT find window: %s", utf8(name).constData());
            continue;
        }
        KivoRoomWindowController *window = windows.value(name);
        if (!window) {
            KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] window: %s is null", utf8(name).constData());
            continue;
        }
        if (QWidget *existing = window->mainView(false); existing && !force) {
            KIVO_LOG(kModule, "[%s][%s] window: %s is exists, just show it and raise up", utf8(name).constData());
            window->requestUpdatePluginViewGeometry();
            existing->show();
            existing->raise();
            continue;
        }
        const KivoScreenInfo screen = screenForWindow(name);
        if (screen.isNull()) {
            KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] can NOT find matched screen for window: %s",
                           utf8(name).constData());
            continue;
        }
        QWidget *view = window->mainView(true);
        // winId() makes Qt create the native window. Before that windowHandle() can be null, and
        // there would be nothing to set the screen on.
        if (view)
            view->winId();
        if (!view || !view->windowHandle()) {
            KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] window lost main view");
            continue;
        }
        // A window that is already on its screen keeps its position; just one on the wrong screen
        // is moved.
        if (KivoScreens::screenOf(view->frameGeometry()) != screen) {
            KIVO_LOG(kModule, "[%s][%s] window %s set screen %s", utf8(name).constData(),
                     utf8(screen.name).constData());
            for (QScreen *system : QGuiApplication::screens()) {
                if (system->name() == screen.name)
                    view->windowHandle()->setScreen(system);
            }
            // On a shared virtual desktop setScreen does not move the window by itself, so it is
            // also placed there. Example: an available area of 1920 x 1040 at 1920,0 has its
            // centre at 2879,519, and a view of 800 x 600 goes to 2480,220.
            QRect placed(QPoint(0, 0), view->size());
            placed.moveCenter(screen.availableGeometry.center());
            view->move(placed.topLeft());
        }
        window->requestUpdatePluginViewGeometry();
        KivoVideoSourceFactory *videos = room ? room->videoSourceFactory() : nullptr;
        // While the user shares the own screen, the room window is not brought up, as it would
        // show in the shared picture.
        if (!videos || !videos->isSelfScreenSharing())
            window->showMainView(false);
        QAction *action = maxAction(view);
        // The action works as a switch: triggering it while checked leaves the maximised or
        // full-screen state, so that adjustSize() acts on a normal window. showRoomWindow switches
        // it on again afterwards in multi-screen mode.
        if (action && action->isChecked())
            action->trigger();
        view->adjustSize();
    }
}

// Joins the two scenes with the manager, the layout manager and each other. The casts are
// unchecked and rely on the list order: pure video at 0, sharing at 1. It runs once, right after
// the scenes are made; a second run would double the connections.
void KivoRoomWindowManagerPrivate::connectScenes()
{
    auto *video = static_cast<KivoPureVideoSceneController *>(scenes.at(0));
    auto *sharing = static_cast<KivoSharingSceneController *>(scenes.at(1));
    QObject::connect(video, &KivoPureVideoSceneController::sharingRequested, q,
                     &KivoRoomWindowManager::onSharingRequested);
    QObject::connect(video, &KivoPureVideoSceneController::windowsSwitch, q, &KivoRoomWindowManager::onWindowsSwitch);
    KivoRoomWindowManager *manager = q;
    // The pure video scene quits without waiting for the room's answer and leaves the courseware
    // disk view as it is, whereas a quit from the sharing scene also hides that view.
    QObject::connect(video, &KivoPureVideoSceneController::requestQuitSharing, q,
                     [manager]() { manager->onQuitSharingFromSharingScene(false, false); });
    // The layout manager has to exist before the scenes are created. Otherwise they are never
    // connected to its mode changes, since this method does not run again for them.
    if (layoutManager) {
        QObject::connect(layoutManager, &KivoRoomLayoutManager::layoutModeChanged, video,
                         &KivoPureVideoSceneController::onLayoutModeChanged);
    }
    QObject::connect(sharing, &KivoSharingSceneController::sharingRequested, q,
                     &KivoRoomWindowManager::onSharingRequested);
    QObject::connect(sharing, &KivoSharingSceneController::screenSharingStateChanged, q,
                     &KivoRoomWindowManager::onScreenSharingStateChanged);
    QObject::connect(sharing, &KivoSharingSceneController::roomWindowVisibleRequested, q,
                     &KivoRoomWindowManager::onRoomWindowVisibleRequested);
    QObject::connect(sharing, &KivoSharingSceneController::requestQuitSharing, q,
                     &KivoRoomWindowManager::onQuitSharingRequestedFromSharingScene);
    // The way back for a sharing request: either scene may ask through sharingRequested, but the
    // sharing scene is the one that carries out the tool once the room is in its sharing state.
    QObject::connect(q, &KivoRoomWindowManager::setRoomToSharingStateFinished, sharing,
                     &KivoSharingSceneController::onSetRoomToSharingStateFinished);
    QObject::connect(sharing, &KivoSharingSceneController::showSharingTipInOtherScene, q,
                     &KivoRoomWindowManager::onShowSharingTip);
    QObject::connect(sharing, &KivoSharingSceneController::confirmEndMediaSharingForScreenSharing, video,
                     &KivoPureVideoSceneController::onConfirmEndMediaSharingForScreenSharing);
    QObject::connect(sharing, &KivoSharingSceneController::windowsSwitch, q, &KivoRoomWindowManager::onWindowsSwitch);
    QObject::connect(video, &KivoPureVideoSceneController::sharingScreenRequested, sharing,
                     &KivoSharingSceneController::tryStartScreenSharingRequested);
    if (layoutManager) {
        QObject::connect(layoutManager, &KivoRoomLayoutManager::layoutModeChanged, sharing,
                         &KivoSharingSceneController::onRoomLayoutModeChanged);
    }
}

// Creates the scenes on the first call and hands them to the windows on every call. The windows
// have to be adjusted before, and the scenes already taken out of a window that was detached.
// Afterwards a running recording is pointed at the window that now shows what it should record.
void KivoRoomWindowManagerPrivate::adjustSceneForWindows()
{
    if (windows.isEmpty()) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] lost all window, abort");
        return;
    }
    const bool first = scenes.isEmpty();
    if (first) {
        KIVO_LOG(kModule, "[%s][%s] connect scene's transition signal");
        auto *video = new KivoPureVideoSceneController(q);
        video->initOrder(1);
        video->setPreferredScreen(0);
        scenes.append(video);
        auto *sharing = new KivoSharingSceneController(q);
        // With one window the video seats view is held back until the windows have been placed;
        // showRoomWindow then calls applyDeferredVideoSeatsView. With several screens nothing is
        // held back.
        sharing->setVideoSeatsViewDeferred(!multiScreenMode);
        sharing->initOrder(0);
        sharing->setPreferredScreen(1);
        sharing->setSharingToolController(sharingToolController);
        scenes.append(sharing);
        connectScenes();
    }
    // Scenes without a window of their own are collected first and added after the others.
    // Example: in single-screen mode sharing prefers window "1", which is missing, so it joins
    // pure video in "0".
    QVector<int> remnants;
    for (int i = 0; i < scenes.size(); ++i) {
        KivoRoomWindowController *window = windows.value(QString::number(scenes.at(i)->preferredScreen()));
        if (!window) {
            remnants.append(i);
            KIVO_LOG(kModule, "[%s][%s] can NOT find matched preferred screen window: %d", i);
            continue;
        }
        window->addScene(scenes.at(i), first);
    }
    for (int i : qAsConst(remnants)) {
        KIVO_LOG(kModule, "[%s][%s] add remanent scene: %d to primary window", i);
        if (KivoRoomWindowController *primary = windows.value(kPrimaryName))
            primary->addScene(scenes.at(i), first);
    }
    KIVO_LOG(kModule, "[%s][%s] relayout window, windows count: %d", static_cast<int>(windows.size()));
    // Done after all scenes have their place, so no window is laid out with part of its scenes.
    for (KivoRoomWindowController *window : qAsConst(windows)) {
        if (window)
            window->relayout();
    }

    KivoRoomControllerManager *controllers = controllerManager();
    KivoRecordController *recorder = controllers ? controllers->controller<KivoRecordController>(true) : nullptr;
    if (!recorder || recorder->recordState() != 1)
        return;
    // One window holds both scenes, so the recording follows the primary window without looking at
    // which scene is in front.
    if (!multiScreenMode) {
        KivoRoomWindowController *primary = controllers->controller<KivoRoomWindowController>(kPrimaryName, true);
        recorder->updateRecordWindow(primary->mainView(false));
        return;
    }
    KivoSharingSceneController *sharing = nullptr;
    // The assignment inside the condition leaves the pointer null when no scene matches, and the
    // loop below then picks no window.
    for (KivoRoomSceneController *scene : qAsConst(scenes)) {
        if ((sharing = qobject_cast<KivoSharingSceneController *>(scene)))
            break;
    }
    // With two windows the recording goes to the one that has the sharing scene in front.
    for (KivoRoomWindowController *window : qAsConst(windows)) {
        if (window && sharing && window->currentScene() == sharing) {
            recorder->updateRecordWindow(window->mainView(false));
            return;
        }
    }
    KIVO_LOG_WARN(kModule, "[WARN][%s][%s] BUG!!! does not find next recorded window");
}

// Moves the sharing scene before or behind pure video by changing its order. The shift starts from
// the default order and not from the current one, so repeated calls with the same value do not add
// up. Measured from the 0 given at creation it is 2 or -2, on either side of pure video's 1.
void KivoRoomWindowManagerPrivate::adjustSceneOrder(bool isSharing)
{
    if (!initialized) {
        KIVO_LOG(kModule, "[%s][%s] NOT init yet, abort show, isSharing: %s", flagText(isSharing));
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] isSharing: %s, then update window tools", flagText(isSharing));
    for (KivoRoomSceneController *scene : qAsConst(scenes)) {
        if (scene->sceneName() == QLatin1String("sharing")) {
            scene->setOrder(scene->defaultOrder() + (isSharing ? 2 : -2));
            break;
        }
    }
    // The scene in front may be another one now, so the tool bars and plugins are brought up to
    // date after the new order is set.
    updateWindowTools();
}

// Only fills the map; updateWindowTools passes the entries to the windows. The member list and the
// courseware disk are grouped and stay hidden when attached, while the two chat parts show at
// once, subject to their condition.
void KivoRoomWindowManagerPrivate::registerToolPlugins()
{
    KivoToolPluginConfig member = pluginConfig(kToolMember, true, false, QString(), false);
    member.createView = &createMainViewPlugin<KivoMemberListController>;
    member.uninitView = &uninitMainViewPlugin<KivoMemberListController>;
    member.queryGeometry = &panelGeometry;
    toolPlugins.insert(kToolMember, member);

    KivoToolPluginConfig disk = pluginConfig(kToolCoursewareDisk, true, false, QString(), false);
    disk.createView = &createMainViewPlugin<KivoCoursewareDiskController>;
    disk.uninitView = &uninitMainViewPlugin<KivoCoursewareDiskController>;
    disk.queryGeometry = &panelGeometry;
    toolPlugins.insert(kToolCoursewareDisk, disk);

    KivoToolPluginConfig chatView = pluginConfig(kToolChatView, false, true, kChatCondition, true);
    chatView.createView = &createMainViewPlugin<KivoChatController>;
    chatView.uninitView = &uninitMainViewPlugin<KivoChatController>;
    chatView.queryGeometry = &chatViewGeometry;
    toolPlugins.insert(kToolChatView, chatView);

    KivoToolPluginConfig chatEditor = pluginConfig(kToolChatEditor, false, true, kChatCondition, false);
    chatEditor.createView = &createChatEditor;
    chatEditor.uninitView = &uninitChatEditor;
    chatEditor.queryGeometry = &chatEditorGeometry;
    toolPlugins.insert(kToolChatEditor, chatEditor);
}

// Refreshes the tool bars first and then offers every plugin to every window. It runs after scene,
// order and permission changes, so a plugin that a window did not take earlier is offered again. A
// window that answers false is passed over, and just real registrations are logged.
void KivoRoomWindowManagerPrivate::updateWindowTools()
{
    if (windows.isEmpty())
        return;
    KIVO_LOG(kModule, "[%s][%s] update all window's tool bar, window count: %d", int(windows.size()));
    for (KivoRoomWindowController *window : qAsConst(windows)) {
        if (window)
            window->updateToolElements();
    }
    for (auto plugin = toolPlugins.cbegin(); plugin != toolPlugins.cend(); ++plugin) {
        for (auto it = windows.cbegin(); it != windows.cend(); ++it) {
            KivoRoomWindowController *window = it.value();
            if (!window || !window->registerToolPlugin(plugin.key(), plugin.value()))
                continue;
            KivoRoomSceneController *scene = window->currentScene();
            KIVO_LOG(kModule, "[%s][%s] register plugin: %s to window: %s, current scene: %s",
                     utf8(plugin.key()).constData(), utf8(window->objectName()).constData(),
                     scene ? utf8(scene->sceneName()).constData() : "null");
        }
    }
}

// Second half of the delay set up in adjustSceneForWindows. The flag is cleared after the view is
// shown, so a later call finds nothing to do, and the windows are resized just when something was
// really applied.
void KivoRoomWindowManagerPrivate::applyDeferredVideoSeatsView()
{
    bool applied = false;
    for (KivoRoomSceneController *scene : qAsConst(scenes)) {
        auto *sharing = qobject_cast<KivoSharingSceneController *>(scene);
        if (!sharing || !sharing->isVideoSeatsViewDeferred())
            continue;
        sharing->showVideoSeatsView(!multiScreenMode);
        sharing->setVideoSeatsViewDeferred(false);
        applied = true;
    }
    if (!applied)
        return;
    for (KivoRoomWindowController *window : qAsConst(windows)) {
        if (QWidget *view = window ? window->mainView(false) : nullptr)
            view->adjustSize();
    }
}

// --- room state, sharing requests, room control (4.112) -------------------------------------------

void KivoRoomWindowManagerPrivate::connectRoomProperties()
{
    if (!KivoCoreService::instance()->roomService())
        return;
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (const QSharedPointer<KivoRoomModelQt> room = currentRoom())
        room->connectUI();
}

void KivoRoomWindowManagerPrivate::followRoomControls(const QSharedPointer<KivoRoomModelQt> &room)
{
    // Called from initialize, on a change of room and from onPostLoad, possibly for the same room.
    // The unique connection keeps an end flag from being handled more than once.
    if (room)
        QObject::connect(room.data(), &KivoRoomModelQt::roomControlChanged, q,
                         &KivoRoomWindowManager::onRoomControlChanged, Qt::UniqueConnection);
}

// Runs each time the room is entered. The old connections to the manager are removed first, so
// entering again does not make the permission, mute and video slots run twice.
void KivoRoomWindowManagerPrivate::connectSelfProperties()
{
    KivoRoomService *service = KivoCoreService::instance()->roomService();
    if (!service)
        return;
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (const QSharedPointer<KivoUserModelQt> self = currentUser()) {
        QObject::disconnect(self.data(), nullptr, q, nullptr);
        QObject::connect(self.data(), &KivoUserModelQt::permissionChanged, q,
                         &KivoRoomWindowManager::onSelfPermissionsChanged);
    }
    KivoRoomEngine *engine = service->roomEngine();
    if (KivoUserInterface *users = engine ? engine->userInterface() : nullptr) {
        QObject::disconnect(users, nullptr, q, nullptr);
        QObject::connect(users, &KivoUserInterface::selfMuteStateChanged, q,
                         &KivoRoomWindowManager::onSelfMuteStateChanged);
        QObject::connect(users, &KivoUserInterface::selfVideoEnableStateChanged, q,
                         &KivoRoomWindowManager::onSelfVideoEnableStateChanged);
    }
}

// Also serves as a validity check: the completions of a sharing request give up when their scene
// is null or in none of the current windows. Detached windows are not searched.
KivoRoomWindowController *KivoRoomWindowManagerPrivate::windowOfScene(KivoRoomSceneController *scene) const
{
    if (!scene)
        return nullptr;
    for (KivoRoomWindowController *window : windows) {
        if (window && window->hasScene(scene))
            return window;
    }
    return nullptr;
}

void KivoRoomWindowManagerPrivate::setSharingScenesState(bool sharing)
{
    for (KivoRoomSceneController *scene : qAsConst(scenes)) {
        if (auto *sharingScene = qobject_cast<KivoSharingSceneController *>(scene))
            sharingScene->setRoomSharingState(sharing);
    }
}

// What follows the end of the own sharing on this client: scene state, scene order, layout. It
// sends nothing to the room; the callers do that before.
void KivoRoomWindowManagerPrivate::stopSharingLocally()
{
    setSharingScenesState(false);
    KIVO_LOG(kModule, "[%s][%s] sharing state is changed to FALSE by self");
    adjustSceneOrder(false);
    if (layoutManager)
        layoutManager->setIsSharing(false);
}

// --- manager ------------------------------------------------------------------------------------

KivoRoomWindowManager::KivoRoomWindowManager(QObject *parent)
    : KivoRoomWindows(parent)
    , d(new KivoRoomWindowManagerPrivate(this))
{
}

KivoRoomWindowManager::~KivoRoomWindowManager()
{
    delete d;
    d = nullptr;
}

KivoRoomWindowManagerPrivate *KivoRoomWindowManager::privatePart() const
{
    return d;
}

// Has to run before showRoomWindow, which does nothing until the initialized flag is set. It
// chooses the screen mode and subscribes to the screens, the room and the settings, but creates no
// window. A second call without uninitialize in between is ignored.
void KivoRoomWindowManager::initialize(bool detectScreens)
{
    if (!KivoCoreService::instance()->roomService() || d->initialized) {
        KIVO_LOG(kModule, "[%s][%s] room service is NOT available, or already init");
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] entry");
    int count = 1;
    KivoSettingsModel *settings = kivoSettingsModel();
    // Without detection the count stays 1 and the meeting uses one window. With it, two connected
    // screens still count as 1 until the user has selected multi-screen mode in the settings.
    if (detectScreens) {
        if (settings && settings->isMultiScreenMode()) {
            count = KivoScreens::count();
            KIVO_LOG(kModule, "[%s][%s] auto detect screen, count: %d", count);
        }
        disconnect(KivoScreens::instance(), nullptr, this, nullptr);
        // Queued, so the windows are rearranged from the event loop and not in the middle of the
        // screen change that caused the signal.
        connect(KivoScreens::instance(), &KivoScreens::screenCountChanged, this,
                &KivoRoomWindowManager::onScreenCountChanged, Qt::QueuedConnection);
    }
    d->setMultiScreenMode(count > 1);
    // The room's end flag is followed from the moment the room exists: the meeting may end
    // while this client is still entering or preparing it, before its windows are ready.
    if (KivoRoomManager *rooms = engine() ? engine()->roomManager() : nullptr) {
        // Just this one signal is cut, because the connection below is a lambda, which Qt cannot
        // recognise as a duplicate; a repeated initialize would otherwise add a second one.
        disconnect(rooms, &KivoRoomManager::currentRoomChanged, this, nullptr);
        connect(rooms, &KivoRoomManager::currentRoomChanged, this,
                [this](const QSharedPointer<KivoRoomModelQt> &room) { d->followRoomControls(room); });
        // The signal reports later rooms; a room that is already there has to be followed by hand.
        d->followRoomControls(rooms->currentRoom());
    }
    if (settings) {
        disconnect(settings, nullptr, this, nullptr);
        connect(settings, &KivoSettingsModel::screenModeSelChanged, this,
                &KivoRoomWindowManager::onSettingsScreenModeSelChanged);
    }
    d->initialized = true;
}

// Undoes initialize and the connections made since. The room and its own user have to be reachable
// still for their signals to be cut. The windows and scenes are just dropped from the lists, not
// deleted here.
void KivoRoomWindowManager::uninitialize()
{
    if (!d->initialized)
        return;
    KIVO_LOG(kModule, "[%s][%s] entry");
    disconnect(KivoScreens::instance(), nullptr, this, nullptr);
    if (const QSharedPointer<KivoRoomModelQt> room = currentRoom()) {
        disconnect(room.data(), nullptr, this, nullptr);
        if (const UserModel self = room->self())
            disconnect(self.data(), nullptr, this, nullptr);
    }
    if (d->layoutManager)
        d->layoutManager->uninit();
    d->layoutAwaitsPreparedRoom = false;
    d->windows.clear();
    d->detachedWindows.clear();
    d->scenes.clear();
    closePreparedDialog();
    d->initialized = false;
}

// The first call builds everything, later ones place and show the windows again. The order
// matters: the layout manager and tool controller are handed to windows and scenes as they are
// made, and the notice that the meeting is ready comes last because it attaches to a visible
// window.
void KivoRoomWindowManager::showRoomWindow()
{
    if (!d->initialized) {
        KIVO_LOG(kModule, "[%s][%s] NOT init yet, abort show");
        return;
    }
    if (!d->layoutManager) {
        d->layoutManager = KivoRoomLayoutManager::instance();
        d->layoutManager->init();
        d->layoutManager->setIsMultiScreen(d->multiScreenMode);
    }
    if (!d->sharingToolController)
        d->sharingToolController = new KivoSharingToolController(this);
    // Read before the scenes are created below; afterwards the list is filled and the first show
    // could no longer be told from a later one.
    const bool noScenes = d->scenes.isEmpty();
    if (d->windows.isEmpty()) {
        KIVO_LOG(kModule, "[%s][%s] first adjust window and scene for showing");
        d->registerToolPlugins();
        d->adjustWindowForMultiScreen();
        d->adjustSceneForWindows();
        const QSharedPointer<KivoRoomModelQt> room = currentRoom();
        // Without a room the scenes start in the order for no sharing.
        d->adjustSceneOrder(room && room->sharingState() != 0);
        if (KivoAppMiscService *misc = appMisc())
            misc->setRoomWindowDestroyedFlag(false);
        // Prepared while the windows waited: the layout follows the room's sharing now, and its
        // mode reaches the windows' tool bars and scenes that exist from here on.
        if (d->layoutAwaitsPreparedRoom && room && d->layoutManager) {
            d->layoutAwaitsPreparedRoom = false;
            d->layoutManager->setIsSharing(room->sharingState() != 0);
        }
    }
    d->updateWindowGeometry(true);
    // The forced placement has just switched the maximised or full-screen state off where it was
    // on, so in multi-screen mode it is switched on here for each window that has the action.
    if (d->multiScreenMode) {
        for (KivoRoomWindowController *window : qAsConst(d->windows)) {
            QAction *action = window ? maxAction(window->mainView(false)) : nullptr;
            if (action && !action->isChecked())
                action->trigger();
        }
    } else {
        adjustHighDpi();
    }
    if (noScenes)
        d->applyDeferredVideoSeatsView();
    showPendingPreparedDialog();
}

// The text is drawn only in windows that are visible now. The signal goes out in any case, even
// when no room window could show the tip.
void KivoRoomWindowManager::showTipAllWindow(QString tip)
{
    for (KivoRoomWindowController *window : qAsConst(d->windows)) {
        QWidget *view = window ? window->mainView(false) : nullptr;
        if (view && view->isVisible())
            window->showTextHUD(tip, false);
    }
    emit showTipAllWindowRequest(tip);
}

// Windows without a main view are left out, so there may be fewer ids than windows. winId()
// creates the native window when it does not exist yet.
QVector<quint64> KivoRoomWindowManager::roomWindowIds()
{
    QVector<quint64> ids;
    for (KivoRoomWindowController *window : qAsConst(d->windows)) {
        if (QWidget *view = window ? window->mainView(false) : nullptr)
            ids.append(static_cast<quint64>(view->winId()));
    }
    return ids;
}

bool KivoRoomWindowManager::isMultiScreenMode() const
{
    return d->multiScreenMode;
}

// Set by an end flag other than 0 and 2. A deleted meeting closes the windows too but leaves this
// unchanged.
bool KivoRoomWindowManager::isConferenceEnded() const
{
    return d->conferenceEnded;
}

void KivoRoomWindowManager::onScreenCountChanged(int count)
{
    KivoSettingsModel *settings = kivoSettingsModel();
    const bool selected = settings && settings->isMultiScreenMode();
    // A second screen is used just when the user has selected that mode, but losing it is handled
    // whatever the settings say. Example: not selected and the count goes from 1 to 2, nothing
    // happens; in multi-screen mode and it drops to 1, the meeting returns to one window.
    const bool apply = selected || (count <= 1 && d->multiScreenMode);
    KIVO_LOG(kModule,
             "[%s][%s] screen count changed: %d, current multi screen mode: %s, is multi screen selected(settings): %s",
             count, flagText(d->multiScreenMode), flagText(selected));
    // A change from 2 to 3 screens leaves the mode as it is, so nothing is rearranged.
    if (apply && d->setMultiScreenMode(count > 1)) {
        KIVO_LOG(kModule, "[%s][%s] auto apply, multi screen mode: %s", flagText(d->multiScreenMode));
        d->adjustWindowForMultiScreen();
        d->adjustSceneForWindows();
        // Unforced, so windows that are already open keep their place; a change in the settings
        // uses the forced form.
        d->updateWindowGeometry(false);
        adjustHighDpi();
    }
}

void KivoRoomWindowManager::onSettingsScreenModeSelChanged(int index)
{
    // Index 0 means one screen and any other value several. Several cannot be had with one screen
    // connected, so that choice is turned down before anything changes.
    if (KivoScreens::count() == 1 && index != 0) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] screen count == %d, but index == %d, invalid request", 1, index);
        return;
    }
    if (d->setMultiScreenMode(index != 0)) {
        d->adjustWindowForMultiScreen();
        d->adjustSceneForWindows();
        d->updateWindowGeometry(true);
        adjustHighDpi();
    }
}

// Hides and shows the windows so that they are drawn afresh when the screens do not share one
// pixel ratio. Each ratio is compared with the first. Example: 1, 1 and 1.5 redraw all windows
// once, at the third screen, and return; equal ratios do nothing.
void KivoRoomWindowManager::adjustHighDpi()
{
    const QList<KivoScreenInfo> screens = KivoScreens::screens();
    if (screens.size() < 2 || d->windows.isEmpty())
        return;
    for (const KivoScreenInfo &screen : screens) {
        if (screen.devicePixelRatio == screens.first().devicePixelRatio)
            continue;
        for (KivoRoomWindowController *window : qAsConst(d->windows)) {
            if (QWidget *view = window ? window->mainView(false) : nullptr) {
                view->hide();
                view->show();
            }
        }
        return;
    }
}

// Swaps the places of the two windows: positions are collected in map order and dealt out in
// reverse. Example: views at 100,100 and 2000,100 end at 2000,100 and 100,100. A single window
// gets its own position back. Windows without a view are skipped in both passes, so the positions
// still match.
void KivoRoomWindowManager::onWindowsSwitch()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    QVector<QPoint> positions;
    for (KivoRoomWindowController *window : qAsConst(d->windows)) {
        QWidget *view = window ? window->mainView(false) : nullptr;
        if (!view)
            continue;
        QPoint position = view->pos();
        QAction *action = maxAction(view);
        // A maximised or full-screen window has no position worth passing on. It is returned to
        // normal size, and the position that would centre it on its screen is used instead.
        if (action && action->isChecked()) {
            action->trigger();
            QRect centred(QPoint(0, 0), view->size());
            centred.moveCenter(KivoScreens::screenOf(view->frameGeometry()).geometry.center());
            position = centred.topLeft();
        }
        positions.append(position);
    }
    QString primaryName = kPrimaryName;
    const QRect primaryGeometry = KivoScreens::primaryScreen().geometry;
    int k = 0;
    const QList<KivoRoomWindowController *> windows = d->windows.values();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        QWidget *view = *it ? (*it)->mainView(false) : nullptr;
        if (!view || k >= positions.size())
            continue;
        const QPoint target = positions.at(k);
        view->move(target);
        // The view may be destroyed before the timer fires; the guard is null then and the redraw
        // is skipped.
        QPointer<QWidget> guard(view);
        QTimer::singleShot(kivoScaledMs(kSwitchRedrawMs), this, [guard]() {
            const QList<KivoScreenInfo> screens = KivoScreens::screens();
            // Needed just when the first two screens have different pixel ratios, as a window that
            // crosses between them has to be drawn at the new one.
            if (!guard || screens.size() < 2
                || qFuzzyCompare(screens.at(0).devicePixelRatio, screens.at(1).devicePixelRatio))
                return;
            guard->hide();
            guard->show();
        });
        // Whichever window lands on the primary screen gives the new name. If none does, "0" is
        // stored.
        if (primaryGeometry.contains(target))
            primaryName = (*it)->objectName();
        ++k;
    }
    // screenForWindow reads this name, so a later forced placement keeps the windows as the user
    // switched them.
    if (KivoSettingsModel *settings = kivoSettingsModel())
        settings->setPrimaryScreenWindowName(primaryName);
}

void KivoRoomWindowManager::onClosingStateChanged(bool allowClose, bool showMasker)
{
    for (KivoRoomWindowController *window : qAsConst(d->windows)) {
        if (window) {
            window->setAllowClose(allowClose);
            window->showClosingMasker(showMasker);
        }
    }
    // Detached windows are told as well, so that one kept from multi-screen mode does not hold an
    // outdated closing state when it is used again.
    for (KivoRoomWindowController *window : qAsConst(d->detachedWindows)) {
        if (window) {
            window->setAllowClose(allowClose);
            window->showClosingMasker(showMasker);
        }
    }
}

// Closes the primary window without a question. The window comes from the controller manager and
// not from the map, so this also works when the meeting ends before showRoomWindow has filled the
// map. The other windows follow once the view is destroyed, through onWindowMainViewDestroyed.
void KivoRoomWindowManager::onForceCloseAllRoomWindow()
{
    KivoRoomControllerManager *controllers = controllerManager();
    KivoRoomWindowController *primary =
        controllers ? controllers->controller<KivoRoomWindowController>(kPrimaryName, true) : nullptr;
    if (!primary)
        return;
    // Permission comes first, because the window may otherwise refuse the close() below.
    primary->setAllowClose(true);
    if (QWidget *view = primary->mainView(true))
        view->close();
}

// The room windows live and die together: when one view is gone, the others are closed too. The
// final steps wait until no window has a view left, so closing the views one after another reports
// the end of the room windows once the last has gone.
void KivoRoomWindowManager::onWindowMainViewDestroyed()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    KivoSettingsController *settings = settingsController();
    if (settings)
        settings->closeMainView();
    for (KivoRoomWindowController *window : qAsConst(d->windows)) {
        QWidget *view = window ? window->mainView(false) : nullptr;
        if (!view)
            continue;
        KIVO_LOG(kModule, "[%s][%s] close all window when someone destroyed");
        window->setAllowClose(true);
        view->close();
    }
    KivoAppMiscService *misc = appMisc();
    if (misc)
        misc->checkRoomWindowDestroyed();
    // A view that is still there will bring this slot in again when it is destroyed, and that call
    // does the rest.
    for (KivoRoomWindowController *window : qAsConst(d->windows)) {
        if (window && window->mainView(false))
            return;
    }
    KIVO_LOG(kModule, "[%s][%s] all window is destroyed");
    closePreparedDialog();
    if (settings)
        settings->onRoomWindowChanging(true);
    if (misc)
        misc->setRoomWindowDestroyedFlag(true);
}

void KivoRoomWindowManager::closePreparedDialog()
{
    // The notice that the meeting is ready has no parent window: still unanswered, it goes with
    // the meeting's windows instead of staying over the home window.
    d->pendingPreparedDialog = nullptr;
    // The dialog may already have been answered or never shown, hence the check. Clearing the
    // pending function above also stops a notice that was still waiting for the windows.
    if (d->preparedDialog)
        d->preparedDialog->close();
}

void KivoRoomWindowManager::endUpRoom()
{
    KivoRoomControllerManager *controllers = controllerManager();
    if (KivoRoomWindowController *primary =
            controllers ? controllers->controller<KivoRoomWindowController>(kPrimaryName, true) : nullptr)
        primary->endupRoom();
}

// Hides the room windows for a screen share and brings them back afterwards. Each visible window's
// place is noted when it is hidden and used up when it is shown, so a place from an earlier share
// is not applied twice.
void KivoRoomWindowManager::onRoomWindowVisibleRequested(bool visible)
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    KivoRoomEngine *engine = room ? room->roomEngine() : nullptr;
    for (KivoRoomWindowController *window : qAsConst(d->windows)) {
        if (!window)
            continue;
        QWidget *shown = window->mainView(false);
        if (!visible) {
            // A second request to hide finds the window invisible and keeps the place already
            // noted.
            if (shown && shown->isVisible())
                d->placesBeforeShare.insert(shown, {shown->geometry(), shown->windowState()});
            window->hideMainView();
            continue;
        }
        window->showMainView(false);
        // Back where it stood before the share (not centred), while that is still on a screen.
        const auto place = d->placesBeforeShare.find(shown);
        if (shown && place != d->placesBeforeShare.end()) {
            // Copied before the erase, which makes the iterator invalid.
            const KivoRoomWindowManagerPrivate::Place before = place.value();
            d->placesBeforeShare.erase(place);
            // A maximised window is maximised again instead of getting its old rectangle, which
            // would leave it at full size but in the normal state.
            if (before.states & Qt::WindowMaximized)
                shown->showMaximized();
            else if (!KivoScreens::screenOf(before.geometry).isNull()
                     && KivoScreens::screenOf(before.geometry).geometry.intersects(before.geometry))
                shown->setGeometry(before.geometry);
        }
        if (KivoRoomWindow *roomWindow = window->roomWindow())
            roomWindow->onCurrentSharingListRefresh();
        QWidget *view = window->mainView(false);
        const quint64 id = view ? static_cast<quint64>(view->winId()) : 0;
        if (id != 0 && engine && engine->streamManager())
            engine->streamManager()->showSourceThumbnailWindow(static_cast<KivoWindowHandle>(id), 1);
    }
}

void KivoRoomWindowManager::onRoomCurrentSceneChanged(QString windowName, QString curSceneName)
{
    KIVO_LOG(kModule, "[%s][%s] window: %s, current scene changed: %s", utf8(windowName).constData(),
             utf8(curSceneName).constData());
    d->updateWindowTools();
}

// The sharing scene raised the tip itself, so it goes to the other scenes, where the user may be
// looking.
void KivoRoomWindowManager::onShowSharingTip(QString tip, bool isErrorStyle)
{
    for (KivoRoomSceneController *scene : qAsConst(d->scenes)) {
        if (scene->sceneName() != QLatin1String("sharing"))
            scene->showTextHUD(tip, isErrorStyle);
    }
}

// The room state, sharing requests and room control follow; until then these only log.
void KivoRoomWindowManager::onPreLoad(int reason, int errorCode)
{
    // Nothing is connected for a failed load. Entering connects the room and the own user; the
    // later prepared stage adds the sharing tools' permission updates.
    if (errorCode != 0)
        return;
    if (reason == kReasonEntered) {
        KIVO_LOG(kModule, "[%s][%s] reason %d, connect room and self properties", reason);
        d->connectRoomProperties();
        d->connectSelfProperties();
    } else if (reason == kReasonPrepared && d->sharingToolController) {
        if (const QSharedPointer<KivoUserModelQt> self = currentUser()) {
            // Prepared again after a reconnection: still one connection.
            connect(self.data(), &KivoUserModelQt::permissionChanged, d->sharingToolController,
                    &KivoSharingToolController::selfPermissionChanged, Qt::UniqueConnection);
        }
    }
}

// Brings windows, layout and connections in line with a room that is now prepared, and does so
// again after a reconnection. The tool controller is told about every load at the end, also a
// failed one or one with another reason.
void KivoRoomWindowManager::onPostLoad(int reason, int errorCode)
{
    const QSharedPointer<KivoRoomModelQt> room = currentRoom();
    if (reason == kReasonPrepared && errorCode == 0 && room) {
        const bool sharing = room->sharingState() != 0;
        KIVO_LOG(kModule, "[%s][%s] reason %d, reset sharing state: %s", reason, flagText(sharing));
        d->adjustSceneOrder(sharing);
        if (d->layoutManager) {
            d->layoutManager->setIsSharing(room->sharingState() != 0);
            d->layoutManager->setIsMultiScreen(d->multiScreenMode);
        } else {
            // The layout manager is first created by showRoomWindow. The flag makes that method
            // apply the room's sharing state, which would otherwise be lost when the room is
            // prepared first.
            d->layoutAwaitsPreparedRoom = true;
        }
        onRoomMemberCountChanged(room->memberCount());
        // Cuts everything from the room to the manager, since the lambda below cannot be connected
        // as unique and a second preparation would show each refusal twice. This also removes the
        // end flag's connection, which is why followRoomControls is called again below.
        disconnect(room.data(), nullptr, this, nullptr);
        connect(room.data(), &KivoRoomModelQt::sharingStateChangedByRemote, this,
                &KivoRoomWindowManager::onRoomSharingStateChangedByRemote);
        connect(room.data(), &KivoRoomModelQt::memberCountChanged, this, &KivoRoomWindowManager::onRoomMemberCountChanged);
        // An action the room refused was taken back on this screen: the member learns why.
        connect(room.data(), &KivoRoomModelQt::actionRefused, this, [this](int error) {
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] the room refused an action: %d", error);
            showTipAllWindow(kText_meeting_action_refused);
        });
        d->followRoomControls(room);
        // The meeting ended while it was being prepared: nothing more of it is shown.
        if (d->endFlagActedOn) {
            // The early return skips the final lines, so the tool controller gets its notification
            // here.
            if (d->sharingToolController)
                emit d->sharingToolController->postLoad(reason, errorCode);
            return;
        }
        KivoAppMiscService *misc = appMisc();
        KivoProtocolParser *parser = misc ? misc->protocolParser() : nullptr;
        const int attendType = parser ? parser->attendType() : kDefaultAttendType;
        // Attend type 1 is not told that the room is muted. Without a parser the type is 4, and
        // the tip is shown.
        if (attendType != 1 && room->isMuted())
            showTipAllWindow(kText_forbidden_audience_enter);
        if (KivoCustomCommandInterface *commands = engine() ? engine()->customCommandInterface() : nullptr) {
            disconnect(commands, nullptr, this, nullptr);
            connect(commands, &KivoCustomCommandInterface::receive, this, &KivoRoomWindowManager::onReceiveCustomCommand);
        }
        // The notice that the meeting is ready shows over the meeting's windows: prepared before
        // they are shown (the window may wait for the media's first signalling), it comes with
        // them instead of over the home window, where they would then hide it.
        QPointer<KivoRoomModelQt> prepared(room.data());
        d->pendingPreparedDialog = [this, prepared] {
            if (prepared && prepared == currentRoom().data())
                showPreparedDialog(prepared);
        };
        // With windows present the notice shows now; otherwise showRoomWindow shows it at its end.
        if (!d->windows.isEmpty())
            showPendingPreparedDialog();
    }
    if (d->sharingToolController)
        emit d->sharingToolController->postLoad(reason, errorCode);
}

void KivoRoomWindowManager::showPendingPreparedDialog()
{
    // Taken out and cleared before it runs, so a call that arrives while the dialog is being
    // opened finds nothing and the notice cannot show twice. The explicit clearing is needed
    // because a moved-from std::function has no defined content.
    const std::function<void()> show = std::move(d->pendingPreparedDialog);
    d->pendingPreparedDialog = nullptr;
    if (show)
        show();
}

void KivoRoomWindowManager::showPreparedDialog(QPointer<KivoRoomModelQt> prepared)
{
    KivoIndicatorWrapper::DialogParam param;
    param.titleText.clear();
    // No parent widget, but kept above the meeting window by the window manager: a click in the
    // meeting window no longer hides the notice behind it, unanswered.
    QWidget *over = nullptr;
    // The first visible room window is the one the dialog is tied to. If there is none, the dialog
    // opens without a transient parent.
    for (KivoRoomWindowController *window : qAsConst(d->windows)) {
        QWidget *view = window ? window->mainView(false) : nullptr;
        if (view && view->isVisible()) {
            over = view->window();
            break;
        }
    }
    if (over) {
        param.initFunc = [over = QPointer<QWidget>(over)](QWidget *dialog) {
            if (!over || !over->windowHandle())
                return;
            // Creates the dialog's native window, as windowHandle() could be null before and the
            // transient parent could not be set.
            dialog->winId();
            if (QWindow *handle = dialog->windowHandle())
                handle->setTransientParent(over->windowHandle());
        };
    }
    // A meeting without sound and pictures is told once, where the dialog does not hide the
    // tip: when the dialog is answered, or when it is known later.
    QPointer<KivoRoomWindowManager> self(this);
    d->preparedDialog = KivoIndicatorWrapper::showDialog(
        nullptr, kText_conference_prepare_finish_tips, {kText_confirm},
        [self, prepared](KivoToolButton *, bool) {
            // Runs when the dialog is answered, perhaps long after it was opened. The manager or
            // the room may be gone by then, so both are held weakly and checked.
            if (!self || !prepared)
                return;
            // Once per meeting, however often its room is prepared and the dialog answered.
            const auto tell = [self, prepared] {
                if (!self || !prepared || self->d->mediaMissingTold == prepared)
                    return;
                // Remembers the room and not a plain flag, so the next meeting may tell its own
                // users again.
                self->d->mediaMissingTold = prepared.data();
                self->showTipAllWindow(kText_meeting_media_missing);
            };
            // Both ways are needed: the signal covers media that fail later, the check below
            // covers media already known to be missing. If both happen, the remembered room lets
            // the tip through once.
            connect(prepared.data(), &KivoRoomModelQt::mediaUnavailable, self.data(), tell);
            if (prepared->isWithoutMedia())
                tell();
        },
        param);
}

// Acts when the user was removed or has left, before the room's objects go. It closes an open
// screenshot view and takes back the permission connection made in onPreLoad, so it does not
// outlast the room.
void KivoRoomWindowManager::onPreUnload(int reason, int errorCode)
{
    KIVO_LOG(kModule, "[%s][%s] reason:%d, code:%d", reason, errorCode);
    if (reason != kReasonRemoved && reason != kReasonLeft)
        return;
    KivoRoomService *service = KivoCoreService::instance()->roomService();
    if (QWidget *screenshot = service ? service->screenshotView() : nullptr) {
        KIVO_LOG(kModule, "[%s][%s] close screenshot before kickout");
        screenshot->close();
    }
    if (d->sharingToolController) {
        if (const QSharedPointer<KivoUserModelQt> self = currentUser()) {
            disconnect(self.data(), &KivoUserModelQt::permissionChanged, d->sharingToolController,
                       &KivoSharingToolController::selfPermissionChanged);
        }
    }
}

void KivoRoomWindowManager::onPostUnload(int, int) {}

void KivoRoomWindowManager::onRoomNetworkBroken(int)
{
    const QSharedPointer<KivoRoomModelQt> room = currentRoom();
    KIVO_LOG(kModule, "[%s][%s] remember last room mute state: %s", flagText(room && room->isMuted()));
}

void KivoRoomWindowManager::onRoomReconnect(int)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
}

// First step of sharing. The room has to enter its sharing state before the tool may start, so the
// request is sent and the rest waits in onStartSharingFinished. The asking scene shows a progress
// note until then.
void KivoRoomWindowManager::onSharingRequested(QString toolName, QVariantMap params)
{
    if (!KivoCoreService::instance()->roomService())
        return;
    const QSharedPointer<KivoRoomModelQt> room = currentRoom();
    if (!room)
        return;
    // Someone is sharing already, so there is no state to change and the tool is passed straight
    // to the sharing scene.
    if (room->sharingState() != 0) {
        KIVO_LOG(kModule, "[%s][%s] already in sharing, handle tool %s request directly, params count: %d",
                 utf8(toolName).constData(), int(params.size()));
        emit setRoomToSharingStateFinished(toolName, params);
        return;
    }
    // sender() is valid just during the slot, so the scene is taken now. It is held weakly because
    // it may be gone when the answer arrives.
    QPointer<KivoRoomSceneController> sender = qobject_cast<KivoRoomSceneController *>(this->sender());
    QPointer<KivoRoomWindowManager> self(this);
    const bool sent = room->setSharingState(true, [self, sender, toolName, params](int error, QString, QVariant) {
        if (self)
            self->onStartSharingFinished(sender, toolName, params, error);
    });
    if (sent && sender) {
        KIVO_LOG(kModule, "[%s][%s] show start sharing progress");
        sender->showProgressHUD(kText_begin_sharing);
    }
    QString shareType;
    // The first match decides. Example: "room_share__coursewares_disk" contains "coursewares_disk"
    // and is reported as "file". A tool that matches none is reported with an empty type.
    if (toolName.contains(QLatin1String("coursewares_disk")))
        shareType = QStringLiteral("file");
    else if (toolName.contains(QLatin1String("canvas")))
        shareType = QStringLiteral("whiteboard");
    else if (toolName.contains(QLatin1String("media_share")))
        shareType = QStringLiteral("media_file");
    else if (toolName.contains(QLatin1String("screen_share")))
        shareType = QStringLiteral("screen");
    if (KivoAnalytics *analytics = KivoCoreService::instance()->analytics()) {
        analytics->trackEventWithMap(QStringLiteral("Meetingroom_Share_Start"),
                                     {{QStringLiteral("share_type"), shareType},
                                      {QStringLiteral("role"), analytics->selfRoleName()},
                                      {QStringLiteral("meeting_id"), room->number()}});
    }
}

void KivoRoomWindowManager::onStartSharingFinished(KivoRoomSceneController *sender, QString toolName,
                                                   QVariantMap params, int errorCode)
{
    // The answer is dropped when the scene that asked is gone or no longer in a current window, so
    // sender is known to be valid below.
    if (!d->windowOfScene(sender)) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] scene is invalid, abort handle tool: %s", utf8(toolName).constData());
        return;
    }
    // Comes before the error check, so the progress note goes away on failure as well and makes
    // room for the error text.
    sender->hideHUD();
    if (errorCode != 0) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] start sharing failed");
        sender->showTextHUD(kText_start_share_failed, false);
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] sharing state is changed to TRUE by self");
    d->adjustSceneOrder(true);
    if (d->layoutManager)
        d->layoutManager->setIsSharing(true);
    KIVO_LOG(kModule, "[%s][%s] handle tool %s request, params count: %d", utf8(toolName).constData(),
             int(params.size()));
    // By now the order and layout are set for sharing, so the sharing scene can start the tool in
    // its final place. The scenes' own sharing state follows after it.
    emit setRoomToSharingStateFinished(toolName, params);
    d->setSharingScenesState(true);
}

// Ends the sharing in one of two ways. With syncToRemote the scene waits for the room's answer and
// the local state changes on success alone. Without it the request is sent, its result is not
// looked at, and the local state changes at once. Neither happens when the room is not sharing.
void KivoRoomWindowManager::onQuitSharingFromSharingScene(bool syncToRemote, bool hideDiskView)
{
    if (!KivoCoreService::instance()->roomService())
        return;
    const QSharedPointer<KivoRoomModelQt> room = currentRoom();
    if (!room || room->sharingState() == 0) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] NOT sharing now, abort quit");
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] sync to remote: %d", int(syncToRemote));
    // Hidden before the request is sent, so the disk view goes even if the room later refuses to
    // end the sharing.
    if (hideDiskView) {
        KivoRoomControllerManager *controllers = controllerManager();
        if (KivoCoursewareDiskController *disk =
                controllers ? controllers->controller<KivoCoursewareDiskController>(true) : nullptr)
            disk->hideMainView();
    }
    if (!syncToRemote) {
        room->setSharingState(false);
        d->stopSharingLocally();
        return;
    }
    QPointer<KivoRoomSceneController> sender = qobject_cast<KivoRoomSceneController *>(this->sender());
    QPointer<KivoRoomWindowManager> self(this);
    // Both pointers are weak: the manager or the scene may be destroyed before the room answers.
    const bool sent = room->setSharingState(false, [self, sender](int error, QString, QVariant) {
        if (self)
            self->onStopSharingFinished(sender, error);
    });
    if (sent && sender) {
        KIVO_LOG(kModule, "[%s][%s] show stop sharing progress");
        sender->showProgressHUD(kText_ending_share);
    }
}

void KivoRoomWindowManager::onStopSharingFinished(KivoRoomSceneController *sender, int errorCode)
{
    if (!d->windowOfScene(sender)) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] scene is invalid");
        return;
    }
    sender->hideHUD();
    // On failure the scenes, order and layout stay as they are, matching a room that is still
    // sharing.
    if (errorCode != 0) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] stop sharing failed");
        sender->showTextHUD(kText_end_share_failed, true);
        return;
    }
    d->stopSharingLocally();
}

void KivoRoomWindowManager::onQuitSharingFromSharingScene(bool syncToRemote)
{
    onQuitSharingFromSharingScene(syncToRemote, true);
}

void KivoRoomWindowManager::onQuitSharingRequestedFromSharingScene(bool syncToRemote)
{
    onQuitSharingFromSharingScene(syncToRemote, true);
}

// Another member started or stopped sharing. The sharing scene comes forward only once there is a
// module to show; if the state arrives first, a one-time connection waits for the module and then
// calls this slot again.
void KivoRoomWindowManager::onRoomSharingStateChangedByRemote(bool isSharing)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Ends an earlier wait whichever way the state went, so at most one waiting connection exists.
    disconnect(d->moduleAddedConnection);
    if (!isSharing) {
        d->setSharingScenesState(false);
        d->adjustSceneOrder(false);
        return;
    }
    KivoSharingModuleManager *modules = engine() ? engine()->sharingModuleManager() : nullptr;
    if (modules && modules->hasSharingModule()) {
        d->adjustSceneOrder(true);
        d->setSharingScenesState(true);
        return;
    }
    // The sharer's module may still be on its way: the room's state stays as it is; the scenes
    // follow once a module arrives.
    KIVO_LOG_WARN(kModule, "[WARN][%s][%s] sharing state = TRUE now, but there is NOTHING sharing, wait for a module");
    d->setSharingScenesState(false);
    if (modules) {
        d->moduleAddedConnection = connect(modules, &KivoSharingModuleManager::added, this, [this](quint64, const QVariantMap &) {
            // Cut first, so further modules do not start this again.
            disconnect(d->moduleAddedConnection);
            const QSharedPointer<KivoRoomModelQt> room = currentRoom();
            // The sharing may have ended while the module was on its way, so the room's present
            // state decides and not the one that started the wait.
            if (room && room->sharingState() != 0)
                onRoomSharingStateChangedByRemote(true);
        });
    }
}

void KivoRoomWindowManager::onScreenSharingStateChanged(bool isSharing, bool isSelfScreenSharing)
{
    KIVO_LOG(kModule, "[%s][%s] isSharing: %u", uint(isSharing));
    if (d->layoutManager)
        d->layoutManager->setIsScreenSharing(isSharing, isSelfScreenSharing);
    for (KivoRoomWindowController *window : qAsConst(d->windows)) {
        if (window)
            window->onScreenSharingStateChanged(isSharing, isSelfScreenSharing);
    }
}

// Handles the room's end flag and ignores other keys. The windows are closed before the signal
// goes out, so receivers find the closing already under way.
void KivoRoomWindowManager::onRoomControlChanged(QString key, QVariantMap value)
{
    const QString userName = value.value(QStringLiteral("modify_user_name")).toString();
    const QString userId = value.value(QStringLiteral("modify_user_id")).toString();
    if (key != QLatin1String("roomcontrol_end_flag"))
        return;
    // The value is read as text and then converted. A missing or non-numeric one becomes 0, which
    // counts as not ended.
    const int flag = value.value(QStringLiteral("value")).toString().toInt();
    if (flag == 0)
        return;
    // Remembered so that onPostLoad shows no tips or notice for a meeting that ended while it was
    // still being prepared.
    d->endFlagActedOn = true;
    if (flag == 2) {
        onForceCloseAllRoomWindow();
        emit roomConferenceDeleted();
        return;
    }
    d->conferenceEnded = true;
    KIVO_LOG(kModule, "[%s][%s] receive conference end");
    onForceCloseAllRoomWindow();
    emit roomConferenceEnd(userName, userId);
}

void KivoRoomWindowManager::onReceiveCustomCommand(QString fromUserId, QString fromUserName, QString content)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // The content comes from another member and goes through kivoMaskJson before it is written to
    // the log.
    KIVO_LOG(kModule, "[%s][%s] onReceiveCustomCommand: userid: %s, username: %s, content: %s",
             utf8(fromUserId).constData(), utf8(fromUserName).constData(), utf8(kivoMaskJson(content)).constData());
    uint cmd = 0;
    if (!KivoMemberCommand::read(content, &cmd))
        return;
    KIVO_LOG(kModule, "[%s][%s] recv content: %s from user id: %s name: %s", utf8(kivoMaskJson(content)).constData(),
             utf8(fromUserId).constData(), utf8(fromUserName).constData());
    if (cmd != kCommandConferenceDeleted)
        return;
    // Only the meeting's host, present in the room, closes the meeting for everybody: an id
    // that is no member of the room proves nothing.
    const QSharedPointer<KivoRoomModelQt> room = currentRoom();
    const UserModel member = room ? room->queryMember(fromUserId) : UserModel();
    if (!member || member->role() != KivoUserRoleHost) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] command %u from user id: %s (role %d) ignored", cmd,
                      utf8(fromUserId).constData(), member ? member->role() : KivoUserRoleUnknown);
        return;
    }
    onForceCloseAllRoomWindow();
    emit roomConferenceDeleted();
}

void KivoRoomWindowManager::onRoomMemberCountChanged(uint count)
{
    const QSharedPointer<KivoRoomModelQt> room = currentRoom();
    const uint skipped = room ? room->skipMemberListCount() : 0;
    // The counts are unsigned, so the comparison has to come first. Example: 3 members and 5 to
    // skip give 0, while 3 - 5 would wrap round to 4294967294.
    const uint shown = count > skipped ? count - skipped : 0;
    for (KivoRoomWindowController *window : qAsConst(d->windows)) {
        if (window)
            window->setMemberCount(shown);
    }
    // Detached windows get the number too, so they do not come back with an old one.
    for (KivoRoomWindowController *window : qAsConst(d->detachedWindows)) {
        if (window)
            window->setMemberCount(shown);
    }
}

void KivoRoomWindowManager::onSelfPermissionsChanged(QSharedPointer<KivoUserModelQt> user, uint permissions)
{
    KIVO_LOG(kModule, "[%s][%s] pemissions: %u", permissions);
    d->updateWindowTools();
    for (KivoRoomWindowController *window : qAsConst(d->windows)) {
        if (window)
            window->onSelfPermissionsChanged(user, permissions);
    }
}

void KivoRoomWindowManager::onSelfMuteStateChanged(bool mute)
{
    KIVO_LOG(kModule, "[%s][%s] self mute state: %s", flagText(mute));
    KivoDeviceManager *devices = engine() ? engine()->deviceManager() : nullptr;
    bool deviceRefused = false;
    // The room unmuted the user, but the microphone was denied. The user is muted again, the
    // device error is raised once more so that it can be shown, and mute is turned back to true
    // for the lines below.
    if (!mute && devices && devices->queryLastDeviceErrorState(QStringLiteral("microphone")) == kDeviceDenied) {
        if (const QSharedPointer<KivoUserModelQt> self = currentUser())
            self->setMute(true);
        emit devices->deviceError(QStringLiteral("microphone"), kDeviceDenied);
        mute = true;
        deviceRefused = true;
    }
    // Uses the corrected value, so the settings show the microphone as off when the device was
    // denied.
    if (KivoSettingsModel *settings = kivoSettingsModel())
        settings->enableMicrophone(!mute);
    // After a refusal the device error has already gone out, and a tip that the host turned the
    // microphone off would give the wrong reason.
    if (!deviceRefused)
        showTipAllWindow(mute ? kText_turn_off_mic_by_host : kText_turn_on_mic_by_host);
}

void KivoRoomWindowManager::onSelfVideoEnableStateChanged(bool enabled)
{
    KIVO_LOG(kModule, "[%s][%s] enabled state: %s", flagText(enabled));
    KivoDeviceManager *devices = engine() ? engine()->deviceManager() : nullptr;
    // Turning video off needs no check. Turning it on goes on just when the camera was denied; the
    // video is then switched off again and the error raised once more.
    if (!enabled || !devices || devices->queryLastDeviceErrorState(QStringLiteral("camera")) != kDeviceDenied)
        return;
    if (const QSharedPointer<KivoUserModelQt> self = currentUser())
        self->enableVideo(false);
    emit devices->deviceError(QStringLiteral("camera"), kDeviceDenied);
}
