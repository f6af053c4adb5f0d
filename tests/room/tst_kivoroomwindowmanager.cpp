// The room window manager on made-up screens: one or two meeting windows, their screens, screen
// hot-plug and the settings' screen mode, the scenes and their order, exchanging the windows and
// closing them all; the tool plugins offered to the windows; the room's end flag, delete command,
// member count and this client's sharing requests.
#include "tests/platform/kivoroomengine/kivoavifile.h"

#include "chat/kivochatcontroller.h"
#include "chat/kivochatedittoolbar.h"
#include "chat/kivomemberlistcontroller.h"
#include "platform/analytics/testing/sensorsanalyticstesting.h"
#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivodevicemanager.h"
#include "platform/kivoroomengine/kivomediaplayer.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginemediatesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/oscompat/kivoscreens.h"
#include "platform/oscompat/kivotimescale.h"
#include "room/kivoroomcontrollermanager.h"
#include "room/kivoroomlayoutmanager.h"
#include "services/roomlogin/kivoroomloginhandler.h"
#include "room/kivoroomwindowmanager.h"
#include "room/kivoroomwindowmanagerprivate.h"
#include "roomwindow/kivoroomlayoutautosyncpage.h"
#include "roomwindow/kivoroomlayoutselectbutton.h"
#include "roomwindow/kivoroomlayoutselectpage.h"
#include "roomwindow/kivoroomtoptoolbar.h"
#include "roomwindow/kivoroomwindow.h"
#include "roomwindow/kivoroomwindowcontroller.h"
#include "services/kivoanalytics.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "settings/kivosettingscontroller.h"
#include "settings/kivosettingsmodel.h"
#include "settings/kivosettingsmodelprivate.h"
#include "screenshare/kivosharingvideocontroller.h"
#include "sharing/kivosharingscenecontroller.h"
#include "sharing/kivosharingtoolcontroller.h"
#include "tests/support/kivofakescreens.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoteststart.h"
#include "video/kivopurevideoscenecontroller.h"
#include "video/kivoroomscenecontroller.h"
#include "video/kivovideosourcefactory.h"

#include <QGraphicsView>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>
#include <QWindow>

namespace {

// The sharing events tracked so far (the device tools track their own events beside them).
QList<SensorsAnalyticsTesting::Record> shareStarts()
{
    // Keeps the order in which the events were tracked. The sharing test reads the newest one with
    // constLast() and compares sizes to show that a request tracked nothing.
    QList<SensorsAnalyticsTesting::Record> starts;
    for (const SensorsAnalyticsTesting::Record &record : SensorsAnalyticsTesting::tracked()) {
        if (record.event == QLatin1String("Meetingroom_Share_Start"))
            starts.append(record);
    }
    return starts;
}

KivoCoreService *core()
{
    return KivoCoreService::instance();
}

// Valid once a test has called initRoomService(), which init() leaves to the tests. Each test has
// its own manager, so the pointer must not be carried from one to the next.
KivoRoomWindowManager *manager()
{
    return core()->roomService()->roomWindowManager();
}

// Opens the manager's inner state to the tests: the shown windows, the detached ones, the scenes
// and the tool plugin table. Changes to those members show up here first.
KivoRoomWindowManagerPrivate *windows()
{
    return manager()->privatePart();
}

// Gives null for a name that has no shown window, such as "1" in single-screen mode. A detached
// window is not found here either; it sits in detachedWindows.
KivoRoomWindowController *window(const QString &name)
{
    return windows()->windows.value(name);
}

// A missing window and a window without a scene both give an empty string, so a comparison fails
// with a readable message where a direct call would crash.
QString currentScene(const QString &name)
{
    KivoRoomSceneController *scene = window(name) ? window(name)->currentScene() : nullptr;
    return scene ? scene->sceneName() : QString();
}

// Searches the manager's whole scene list, whichever window shows the scene at the moment. Tests
// that only want the scene on screen use currentScene().
KivoRoomSceneController *scene(const QString &name)
{
    for (KivoRoomSceneController *each : qAsConst(windows()->scenes)) {
        if (each->sceneName() == name)
            return each;
    }
    return nullptr;
}

// The made-up screen that holds the centre of the window's main view (of its normal geometry
// while maximised: the offscreen platform maximises onto its own single screen).
QString screenOf(const QString &name)
{
    QWidget *view = window(name) ? window(name)->mainView(false) : nullptr;
    if (!view)
        return QString();
    return KivoScreens::screenOf(view->isMaximized() ? view->normalGeometry() : view->frameGeometry()).name;
}

// Screens are 1920 by 1080 and lie side by side when x grows in steps of 1920: "A" at 0, "B" at
// 1920 and "C" at 3840 touch without overlapping, so a window's centre belongs to one of them.
KivoScreenInfo screenAt(const QString &name, int x)
{
    return KivoFakeScreens::screen(name, QRect(x, 0, 1920, 1080));
}

// The double-screen choice of the settings (as the general page makes it).
void chooseDoubleScreen(bool on)
{
    // The screen names are refreshed before the choice is made, so the model knows the made-up
    // screens. That is why tests set up KivoFakeScreens before calling this with true.
    KivoSettingsModel *settings = kivoSettingsModel();
    settings->onUpdateScreenNamesRequest();
    settings->privateModel()->screenModeSelChanged_fromui(on ? 1 : 0);
}

// Returns a copy of the record, so a test cannot alter the table. The name has to be one of the
// four registered plugins; another name would give a default-made record without usable functions.
KivoToolPluginConfig plugin(const QString &name)
{
    return windows()->toolPlugins.value(name);
}

// Hands out the controllers of the room service itself, which lets a test compare a controller's
// view with the widget a window holds. The type cannot be deduced from an argument and must be
// named in the call.
template <typename T>
T *roomController()
{
    return core()->roomService()->roomControllerManager()->controller<T>(true);
}

// Enters a room through the login handler (as the host unless told); true once logged in.
bool logIn(int role = KivoUserRoleHost)
{
    KivoRoomLoginHandler *handler = core()->roomService()->loginHandler();
    handler->setLoginParams({{"room_id", "room-1"}, {"user_id", "me"}, {"user_name", "Me"}, {"role", role}});
    // A new handler may not be ready yet and then refuses the call. In that case the helper waits
    // for canLogin and asks once more; a second refusal makes the helper fail.
    if (!handler->login(QString())) {
        QSignalSpy ready(handler, &KivoRoomLoginHandler::canLogin);
        if (!ready.wait(30000) || !handler->login(QString()))
            return false;
    }
    // Attaching the spy after login() loses nothing, because login() only posts its command and
    // the entry runs with the event loop that wait() starts.
    QSignalSpy succeeded(handler, &KivoRoomLoginHandler::loginSucceed);
    return succeeded.wait(30000) && handler->isLoggedIn();
}

// Null while no room is entered, so callers use it after logIn(). The shared pointer keeps the
// model alive for a test that stores it.
QSharedPointer<KivoRoomModelQt> room()
{
    return core()->roomService()->roomEngine()->roomManager()->currentRoom();
}

// Ends with a space so that the message can be appended directly. It names updateWindowTools, the
// step that offers each plugin to the windows.
const QString kPluginLog = QStringLiteral("[RoomWindowManager][KivoRoomWindowManagerPrivate::updateWindowTools] ");

} // namespace

// Each test puts up its screens, optionally chooses double screen and then starts the room service
// itself, because the manager decides on one or two windows from what it finds at that time. What
// outlives a test, such as the settings, is put back by init() and cleanup().
class TestKivoRoomWindowManager : public QObject
{
    Q_OBJECT

private:
    // Holds the deployment, the analytics file and the media file that the tests write, and goes
    // away with the test object.
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        kivoSetTimeScale(0.05);
        KivoRoomEngine::registerMetaType();
        // Several tests compare tips and press dialog buttons by the kText_ texts, so these have
        // to be filled before the first test runs.
        initUiTexts();
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\n"));
        // This service is started once for the whole program, whereas the room service is made
        // anew by each test. It needs the deployment set on the line before.
        QVERIFY(KivoTestStart::startAppMiscService());
    }

    // Does not create the room service, since a test must first decide which screens exist. The
    // engine's test face has to be there before the service is.
    void init()
    {
        KivoRoomEngineTesting::instance();
        // The name is a stored setting that outlives a room service, and
        // threeScreensGiveTwoWindows() leaves it at "1". Without the reset the next test would
        // find its windows on swapped screens.
        kivoSettingsModel()->setPrimaryScreenWindowName("0");
    }

    // The room service goes before the engine face it works on. The double-screen choice is taken
    // back at the end, as it lives in the settings and would give the next test two windows.
    void cleanup()
    {
        core()->uninitRoomService();
        KivoRoomEngineTesting::destroy();
        chooseDoubleScreen(false);
    }

    void threeScreensGiveTwoWindows()
    {
        // One screen more than there are windows: the pair takes "A" and "B", and "C" stays empty.
        KivoFakeScreens screens({screenAt("A", 0), screenAt("B", 1920), screenAt("C", 3840)});
        chooseDoubleScreen(true);
        core()->initRoomService();
        QVERIFY(manager()->isMultiScreenMode());

        manager()->showRoomWindow();
        QCOMPARE(windows()->windows.keys(), (QStringList{"0", "1"}));
        QVERIFY(window("1")->isSecondaryWindow() && !window("0")->isSecondaryWindow());
        QCOMPARE(screenOf("0"), QString("A"));
        QCOMPARE(screenOf("1"), QString("B"));
        QCOMPARE(currentScene("0"), QString("purevideo"));
        QCOMPARE(currentScene("1"), QString("sharing"));
        // In multi-screen mode the two scenes are split, one to each window, where
        // singleScreenOrdersTheScenes() has both in window "0".
        QCOMPARE(window("0")->scenes().size(), 1);
        // The application service must know the main window of the meeting, and with two of them
        // it is window "0".
        QCOMPARE(core()->appMiscService()->primaryRoomWindow(), window("0")->mainView(false));
        QCOMPARE(manager()->roomWindowIds().size(), 2);
        // In multi-screen mode the sharing scene never waited for the windows.
        auto *sharing = qobject_cast<KivoSharingSceneController *>(scene("sharing"));
        QVERIFY(!sharing->isVideoSeatsViewDeferred() && !sharing->isVideoSeatsViewShown());

        // Sharing changes the order, not the windows.
        windows()->adjustSceneOrder(true);
        // The order rises to 2 as it does with a single screen, but each window holds just one
        // scene, so there is nothing to switch and both go on showing what they did.
        QCOMPARE(sharing->order(), 2);
        QCOMPARE(currentScene("0"), QString("purevideo"));
        QCOMPARE(currentScene("1"), QString("sharing"));

        // The stored primary window name puts window "1" on the primary screen.
        kivoSettingsModel()->setPrimaryScreenWindowName("1");
        // The setting does nothing by itself here; this call reads it and moves the windows, so
        // "1" goes to "A" and "0" gives way to "B".
        windows()->updateWindowGeometry(true);
        QCOMPARE(screenOf("1"), QString("A"));
        QCOMPARE(screenOf("0"), QString("B"));
    }

    void singleScreenOrdersTheScenes()
    {
        KivoFakeScreens screens({screenAt("A", 0)});
        core()->initRoomService();
        QVERIFY(!manager()->isMultiScreenMode());
        // The seats view beside the shared content belongs to the sharing video controller.
        QVERIFY(roomController<KivoSharingVideoController>());
        manager()->showRoomWindow();
        QCOMPARE(windows()->windows.keys(), QStringList{"0"});
        QCOMPARE(currentScene("0"), QString("purevideo"));
        // The scene with the highest order is shown. Without sharing pure video has 1 and sharing
        // -2, so pure video wins; adjustSceneOrder(true) lifts sharing to 2, above 1, and the same
        // window switches over.
        QCOMPARE(scene("purevideo")->order(), 1);
        QCOMPARE(scene("sharing")->order(), -2);
        auto *sharing = qobject_cast<KivoSharingSceneController *>(scene("sharing"));
        QVERIFY(!sharing->isVideoSeatsViewDeferred() && sharing->isVideoSeatsViewShown());

        windows()->adjustSceneOrder(true);
        QCOMPARE(currentScene("0"), QString("sharing"));
        QCOMPARE(scene("sharing")->order(), 2);

        // A second show rebuilds nothing.
        const QVector<KivoRoomSceneController *> scenes = windows()->scenes;
        KivoRoomWindowController *primary = window("0");
        // Hides the seats view as a marker. Had the second showRoomWindow() run the first-time
        // set-up again, the view would be visible afterwards, as it was after the first call.
        sharing->showVideoSeatsView(false);
        manager()->showRoomWindow();
        QCOMPARE(windows()->scenes, scenes);
        QCOMPARE(window("0"), primary);
        QVERIFY(!sharing->isVideoSeatsViewShown());
        QVERIFY(primary->mainView(false)->isVisible());
    }

    void hotPlugDetachesAndReusesTheSecondWindow()
    {
        KivoFakeScreens screens({screenAt("A", 0), screenAt("B", 1920)});
        chooseDoubleScreen(true);
        core()->initRoomService();
        manager()->showRoomWindow();
        KivoRoomWindowController *second = window("1");
        QVERIFY(second);
        // Made after the windows are up, so it holds the mode changes of the hot-plug and not
        // those of the start.
        QSignalSpy modes(manager(), &KivoRoomWindowManager::multiScreenModeChanged);

        QVERIFY(screens.removeScreen("B"));
        QVERIFY(modes.wait(30000));
        QCOMPARE(modes.last(), QVariantList{false});
        QCOMPARE(windows()->windows.keys(), QStringList{"0"});
        // The window is kept under its name and not destroyed. Its scenes move to window "0",
        // which then has both, and it is hidden until a second screen returns.
        QCOMPARE(windows()->detachedWindows.value("1"), second);
        QVERIFY(second->scenes().isEmpty());
        QVERIFY(!second->mainView(false)->isVisible());
        QCOMPARE(window("0")->scenes().size(), 2);

        screens.addScreen(screenAt("B", 1920));
        QVERIFY(modes.wait(30000));
        QCOMPARE(modes.last(), QVariantList{true});
        // The same controller comes back out of detachedWindows, so pointers to it and what it had
        // set up stay valid across unplugging and plugging in.
        QCOMPARE(window("1"), second);
        QVERIFY(windows()->detachedWindows.isEmpty());
        QCOMPARE(currentScene("0"), QString("purevideo"));
        QCOMPARE(currentScene("1"), QString("sharing"));
        QVERIFY(second->mainView(false)->isVisible());
    }

    void screenChangesWithoutDoubleScreenChosen()
    {
        KivoFakeScreens screens({screenAt("A", 0), screenAt("B", 1920)});
        core()->initRoomService();
        manager()->showRoomWindow();
        KivoLogCapture log;
        QVERIFY(screens.removeScreen("B"));
        // Waits for the manager to notice the lost screen. The line shows the three facts it
        // decides from: the number of screens, the mode in force and the choice in the settings.
        QTRY_VERIFY(log.contains("screen count changed: 1, current multi screen mode: false, is multi screen "
                                 "selected(settings): false"));
        QCOMPARE(windows()->windows.keys(), QStringList{"0"});

        // Choosing double screen with one screen only warns.
        emit kivoSettingsModel()->screenModeSelChanged(1);
        // The request arrives as a bare signal, without the settings checking the number of
        // screens, so the manager has to guard against it. It warns and stays in single-screen
        // mode.
        QVERIFY(log.contains("[WARN][RoomWindowManager][KivoRoomWindowManager::onSettingsScreenModeSelChanged] "
                             "screen count == 1, but index == 1, invalid request"));
        QVERIFY(!manager()->isMultiScreenMode());

        // With two screens the choice opens the second window.
        screens.addScreen(screenAt("B", 1920));
        // Same signal as before, but now there is a second screen to use. The window opens during
        // the emit, which is why nothing is waited for.
        emit kivoSettingsModel()->screenModeSelChanged(1);
        QCOMPARE(windows()->windows.keys(), (QStringList{"0", "1"}));
        QCOMPARE(screenOf("1"), QString("B"));
    }

    // Switching twice has to lead back to the start. Each switch also stores which window is on
    // the primary screen, so the setting and the real places must agree after both.
    void windowsSwitchPlaces()
    {
        KivoFakeScreens screens({screenAt("A", 0), screenAt("B", 1920)});
        chooseDoubleScreen(true);
        core()->initRoomService();
        manager()->showRoomWindow();
        QCOMPARE(screenOf("0"), QString("A"));

        // Called by name through the meta-object system, so the method has to remain a slot or
        // invokable under this name. After a rename the call returns false and the check fails at
        // run time, not when compiling.
        QVERIFY(QMetaObject::invokeMethod(manager(), "onWindowsSwitch"));
        QCOMPARE(screenOf("0"), QString("B"));
        QCOMPARE(screenOf("1"), QString("A"));
        QCOMPARE(kivoSettingsModel()->primaryScreenWindowName(), QString("1"));
        QVERIFY(QMetaObject::invokeMethod(manager(), "onWindowsSwitch"));
        QCOMPARE(screenOf("0"), QString("A"));
        QCOMPARE(kivoSettingsModel()->primaryScreenWindowName(), QString("0"));
    }

    void closingOneClosesAll()
    {
        KivoFakeScreens screens({screenAt("A", 0), screenAt("B", 1920)});
        chooseDoubleScreen(true);
        core()->initRoomService();
        manager()->showRoomWindow();
        // QPointer turns null when its widget is deleted, so these two tell destruction apart from
        // mere hiding.
        QPointer<QWidget> first = window("0")->mainView(false);
        QPointer<QWidget> second = window("1")->mainView(false);
        KivoLogCapture log;

        second->close();
        // Closing the second window has to take the first with it. The widgets are deleted with
        // the event loop, so the check is repeated until both are gone.
        QTRY_VERIFY(!first && !second);
        const QStringList changing = log.matching("[Settings][KivoSettingsController::onRoomWindowChanging]");
        // One line each for the whole closing and not one per window: the settings are told once,
        // however many windows the meeting had.
        QCOMPARE(changing.size(), 1);
        QCOMPARE(log.matching("all window is destroyed").size(), 1);
        QVERIFY(log.contains("[Settings][KivoSettingsController::closeMainView] entry"));
        // The last line comes after both windows are gone.
        QVERIFY(log.lines().indexOf(changing.first()) > log.lines().lastIndexOf(
                    QRegularExpression("close all window when someone destroyed")));
    }

    // The chat plugins carry the condition !(current_scene:purevideo and multi_screen_mode:true).
    // Window "0" shows purevideo in multi-screen mode, so the inner part is true and the chat is
    // refused; window "1" shows sharing, so the inner part is false and the chat is taken.
    void chatPluginsStayOutOfThePureVideoWindow()
    {
        KivoFakeScreens screens({screenAt("A", 0), screenAt("B", 1920)});
        chooseDoubleScreen(true);
        core()->initRoomService();
        KivoLogCapture log;
        manager()->showRoomWindow();
        QCOMPARE(windows()->toolPlugins.keys(),
                 (QStringList{"chat_editor", "chat_view", "member", "room_share__coursewares_disk"}));
        // Outside a room the windows are not loaded: the plugins wait for the enter load.
        QCOMPARE(window("0")->pendingPluginNames(), QStringList());
        QCOMPARE(window("1")->pendingPluginNames(), (QStringList{"chat_editor", "chat_view"}));
        // The message names the scene current at the time of registering, so the scenes must be
        // assigned to the windows before the plugins are offered.
        QVERIFY(log.contains(kPluginLog + "register plugin: chat_view to window: 1, current scene: sharing"));
        QVERIFY(log.contains(kPluginLog + "register plugin: chat_editor to window: 1, current scene: sharing"));
        QVERIFY(!log.contains(kPluginLog + "register plugin: chat_view to window: 0"));
        QVERIFY(log.contains("[RoomWindow][KivoRoomWindowController::registerToolPlugin] tool name: chat_view "
                             "visible params: !(current_scene:purevideo and multi_screen_mode:true), is needed: false"));
        // The panels follow their tool-bar tools, which the windows do not have yet.
        QVERIFY(log.contains("[WARN][RoomWindow][KivoRoomWindowController::registerToolPlugin] tool: member is NOT needed"));

        // One screen left: window "0" takes the chat when the plugins are offered next.
        QSignalSpy modes(manager(), &KivoRoomWindowManager::multiScreenModeChanged);
        QVERIFY(screens.removeScreen("B"));
        QVERIFY(modes.wait(30000));
        // A window that was never loaded has no tool bars to judge its plugins by: it keeps them.
        QCOMPARE(windows()->detachedWindows.value("1")->pendingPluginNames(), (QStringList{"chat_editor", "chat_view"}));
        // Offers the plugins again. Window "0" still shows purevideo, but multi_screen_mode is now
        // false, so the condition holds and the chat plugins are taken.
        windows()->adjustSceneOrder(false);
        QCOMPARE(window("0")->pendingPluginNames(), (QStringList{"chat_editor", "chat_view"}));
    }

    void pluginsAttachOnceTheWindowIsLoaded()
    {
        KivoFakeScreens screens({screenAt("A", 0)});
        core()->initRoomService();
        // The login comes before the windows are shown, so they load and attach their plugins,
        // where the previous test, outside a room, saw them stay pending.
        QVERIFY(logIn());
        manager()->showRoomWindow();
        KivoRoomWindowController *primary = window("0");
        // The panels come with their visible tool-bar tools.
        QTRY_COMPARE(primary->pluginNames(),
                     (QStringList{"chat_editor", "chat_view", "member", "room_share__coursewares_disk"}));
        QVERIFY(primary->pendingPluginNames().isEmpty());
        KivoChatController *chat = roomController<KivoChatController>();
        KivoRoomWindow *room = primary->roomWindow();
        // The window has to hold the chat controller's own widgets and not copies, or what the
        // controller does to its tool bar would not be seen in the window.
        QCOMPARE(room->pluginView("chat_editor"), static_cast<QWidget *>(chat->toolbar(false)));
        QCOMPARE(room->pluginView("chat_view"), chat->mainView(false));
        QCOMPARE(chat->toolbar(false)->parentWidget(), static_cast<QWidget *>(room));
        QCOMPARE(chat->toolbar(false)->size(), QSize(244, 66));
        QCOMPARE(chat->toolbar(false)->property("plugin_support_show"), QVariant(true));

        // Offered again: nothing new is made.
        KivoLogCapture log;
        windows()->updateWindowTools();
        // One line for each of the four plugins. Offering must be harmless when repeated, because
        // adjusting the scenes and changing screens offer them again.
        QCOMPARE(log.matching("is already exists, abort").size(), 4);
        QCOMPARE(room->pluginView("chat_editor"), static_cast<QWidget *>(chat->toolbar(false)));

        // The editor sits on the last line of the main view rectangle, the area above the
        // 66 pixels of the tool bar container.
        room->resize(800, 500);
        room->requestUpdatePluginViewGeometry();
        QCOMPARE(chat->toolbar(false)->geometry(), QRect(0, 433, 244, 66));

        // The condition no longer holds: both are given back, not closed.
        QPointer<KivoChatEditToolBar> editor = chat->toolbar(false);
        // Sets the mode on the window alone, without a second screen. Its scene is purevideo, so
        // the chat condition turns false, and updateToolElements() then judges the attached
        // plugins again.
        primary->setMultiScreenMode(true);
        primary->updateToolElements();
        QCOMPARE(primary->pluginNames(), (QStringList{"member", "room_share__coursewares_disk"}));
        // The views belong to the chat controller, so the window may only let go of them. The
        // editor is still alive but has no parent and is hidden, ready for another window to take.
        QVERIFY(editor && !editor->parent() && !editor->isVisible());
        QVERIFY(!chat->mainView(false)->parent());
        QVERIFY(!room->pluginView("chat_editor"));
    }

    // Calls the functions of the plugin records directly with made-up rectangles and widgets, so
    // each place can be checked exactly, independent of the size of a real window.
    void pluginViewsAndTheirPlaces()
    {
        KivoFakeScreens screens({screenAt("A", 0)});
        core()->initRoomService();
        manager()->showRoomWindow();

        // Panels: right-aligned 10 px in, vertically centred.
        QWidget panel;
        panel.resize(200, 300);
        const QRect mainRect(0, 0, 1000, 600);
        // QRect::right() is x + width - 1, here 999. Less the 10 pixel margin and the width of 200
        // this gives x = 789, and (600 - 300) / 2 gives y = 150.
        QCOMPARE(plugin("member").queryGeometry(QRect(0, 0, 1000, 700), mainRect, &panel), QRect(789, 150, 200, 300));
        QCOMPARE(plugin("room_share__coursewares_disk").queryGeometry(QRect(), QRect(50, 20, 1000, 600), &panel),
                 QRect(839, 170, 200, 300));
        // Without a view there is no size to place, and the answer is a null rectangle. Callers
        // have to treat that as "do not place".
        QVERIFY(plugin("member").queryGeometry(QRect(), mainRect, nullptr).isNull());
        // Chat: the history at the bottom-left corner, the editor below the main view.
        QCOMPARE(plugin("chat_view").queryGeometry(QRect(), mainRect, &panel), QRect(0, 299, 200, 300));
        // The last line of the main rectangle is 599. The history above sits 300 pixels higher, at
        // 299, and the editor starts on 599 itself, so the two meet without a gap.
        QCOMPARE(plugin("chat_editor").queryGeometry(QRect(), mainRect, &panel), QRect(0, 599, 200, 300));
        // An empty main rectangle, such as that of a window not laid out yet, gives no place. The
        // next line shows that zero width is enough for that.
        QVERIFY(plugin("chat_editor").queryGeometry(QRect(), QRect(), &panel).isNull());
        QVERIFY(plugin("chat_view").queryGeometry(QRect(), QRect(0, 0, 0, 600), &panel).isNull());
        QGraphicsView graphics;
        graphics.resize(400, 900);
        QWidget inScene(&graphics);
        inScene.resize(100, 50);
        // Inside a graphics view the view's own rectangle counts and not the main one passed in:
        // its last line is 899, less the height of 50 gives 849. The main rectangle would have
        // given 549.
        QCOMPARE(plugin("chat_view").queryGeometry(QRect(), mainRect, &inScene), QRect(0, 849, 100, 50));
        // A picture that runs on under the bottom tool bar (full screen): the lines end above it.
        QWidget content;
        content.resize(400, 900);
        QGraphicsView fullScreen(&content);
        fullScreen.setGeometry(0, 0, 400, 900);
        QWidget bar(&content);
        // The bar is recognised by this object name, so renaming the container in the room window
        // would let the chat lines slip under it.
        bar.setObjectName(QStringLiteral("toolbar_container"));
        bar.setGeometry(0, 834, 400, 66);
        QWidget lines(&fullScreen);
        lines.resize(100, 50);
        // The bar starts at 834 and covers the end of the picture, so the last free line is 833
        // and the chat lines start at 833 - 50 = 783.
        QCOMPARE(plugin("chat_view").queryGeometry(QRect(), mainRect, &lines), QRect(0, 783, 100, 50));
        bar.setGeometry(0, 900, 400, 66); // below the picture (a window): nothing changes
        QCOMPARE(plugin("chat_view").queryGeometry(QRect(), mainRect, &lines), QRect(0, 849, 100, 50));

        // The records of the table.
        QVERIFY(plugin("member").joinGroup && !plugin("member").showOnAttach && plugin("member").visibleCondition.isEmpty());
        // The two chat views differ in event filtering: the history has filterEvents set, the
        // editor does not, as the next check shows.
        QVERIFY(!plugin("chat_view").joinGroup && plugin("chat_view").showOnAttach && plugin("chat_view").filterEvents);
        QVERIFY(!plugin("chat_editor").filterEvents);

        // Factories hand out the controllers' views, made in the window's widget.
        QWidget parent;
        QWidget *members = plugin("member").createView(&parent);
        KivoMemberListController *memberList = roomController<KivoMemberListController>();
        QCOMPARE(members, memberList->mainView(false));
        QWidget stranger;
        // uninitView() answers true only for the view its controller really owns. A foreign widget
        // is refused and left as it is.
        QVERIFY(!plugin("member").uninitView(&stranger));
        QVERIFY(plugin("member").uninitView(members));
        // Giving a view back takes away its parent and hides it but does not delete it. Whoever
        // detaches it must keep it or delete it, or it leaks.
        QVERIFY(!members->parent() && !members->isVisible());
        // No meeting ends here to take the controllers down: the detached view is ours to delete.
        delete members;
        // The controller notices that its view was deleted from outside and reports none, instead
        // of handing out a dangling pointer.
        QVERIFY(!memberList->mainView(false));

        KivoChatController *chat = roomController<KivoChatController>();
        QVERIFY(!plugin("chat_editor").uninitView(nullptr)); // no input bar yet
        QWidget *editor = plugin("chat_editor").createView(&parent);
        QCOMPARE(editor, static_cast<QWidget *>(chat->toolbar(false)));
        // Puts the editor under a parent explicitly, so the check below that uninitView() removed
        // the parent has something to prove.
        editor->setParent(&parent);
        QVERIFY(plugin("chat_editor").uninitView(editor));
        QVERIFY(!editor->parent());
    }

    // The flag's text is read as a number: "1" ends the meeting and "2" deletes it. "0" and a text
    // that is no number leave it running.
    void roomControlEndsOrDeletesTheMeeting_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("ended") << "1" << true << false;
        QTest::newRow("deleted") << "2" << false << true;
        QTest::newRow("not ended") << "0" << false << false;
        QTest::newRow("not a number") << "x" << false << false;
    }

    void roomControlEndsOrDeletesTheMeeting()
    {
        QFETCH(QString, value);
        QFETCH(bool, ended);
        QFETCH(bool, deleted);
        KivoFakeScreens screens({screenAt("A", 0)});
        core()->initRoomService();
        QVERIFY(logIn());
        manager()->showRoomWindow();
        QPointer<QWidget> view = window("0")->mainView(false);
        // Ending and deleting are told by separate signals, and the test watches both so that one
        // cannot be mistaken for the other.
        QSignalSpy end(manager(), &KivoRoomWindowManager::roomConferenceEnd);
        QSignalSpy removed(manager(), &KivoRoomWindowManager::roomConferenceDeleted);
        // Prepared, as a meeting that goes on is.
        emit core()->roomService()->roomControllerManager()->postLoad(3, 0);
        // The notice that the meeting is ready, left unanswered: a window of its own.
        QPointer<QWidget> ready = KivoUtilsTesting::findDialog(QStringLiteral("dialog_room"));
        QVERIFY(ready && ready->isVisible() && !ready->parentWidget());
        // The name and id of whoever changed the flag travel with it. They come out again as the
        // arguments of roomConferenceEnd, in the order name, then id.
        KivoRoomEngineTesting::instance()->injectRoomControl(
            "roomcontrol_end_flag", {{"value", value}, {"modify_user_name", "A"}, {"modify_user_id", "u1"}});
        QTRY_COMPARE(end.count() + removed.count(), (ended || deleted) ? 1 : 0);
        // isConferenceEnded() is true for an end alone. A deleted meeting closes its windows as
        // well but does not set this state.
        QCOMPARE(manager()->isConferenceEnded(), ended);
        if (ended)
            QCOMPARE(end.first(), (QVariantList{"A", "u1"}));
        QCOMPARE(removed.count(), deleted ? 1 : 0);
        if (ended || deleted) {
            QTRY_VERIFY(!view);
            // It goes with the meeting's windows: nothing of the meeting stays over the home window.
            QTRY_VERIFY(!ready || !ready->isVisible());
        } else {
            // When the flag asks for nothing, the window and the notice must both survive, which
            // shows that receiving the flag does not by itself close anything.
            QVERIFY(view);
            QVERIFY(ready && ready->isVisible());
        }
    }

    // Phase 0 sends the end while the room has just been made, phase 1 after the entry and with
    // the window shown, phase 2 after the prepared phase as well.
    void endFlagIsHeardHoweverFarTheEntryIs_data()
    {
        QTest::addColumn<int>("phase");
        QTest::newRow("room just made, not entered") << 0;
        QTest::newRow("entered, not prepared") << 1;
        QTest::newRow("prepared") << 2;
    }

    // The host's end reaches this client at any point of its entry: the meeting is over, its
    // windows close and its end names the host, once; a prepared phase coming afterwards shows
    // nothing of the meeting.
    void endFlagIsHeardHoweverFarTheEntryIs()
    {
        QFETCH(int, phase);
        KivoFakeScreens screens({screenAt("A", 0)});
        core()->initRoomService();
        QSignalSpy end(manager(), &KivoRoomWindowManager::roomConferenceEnd);
        const auto hostEnds = [] {
            KivoRoomEngineTesting::instance()->injectRoomControl(
                "roomcontrol_end_flag", {{"value", "1"}, {"modify_user_name", "Host"}, {"modify_user_id", "h1"}});
        };
        KivoRoomManager *rooms = core()->roomService()->roomEngine()->roomManager();
        QMetaObject::Connection early;
        // In phase 0 the end has to arrive in the middle of logIn(), so it is sent from inside
        // currentRoomChanged, the earliest moment a room exists.
        if (phase == 0) {
            early = connect(rooms, &KivoRoomManager::currentRoomChanged, this, [&early, hostEnds] {
                // Disconnects itself on its first run, so the host ends the meeting once even if
                // the current room changes again, as it may when the meeting closes. The handle is
                // captured by reference because connect() fills it only after the lambda has been
                // made.
                disconnect(early);
                hostEnds();
            });
        }
        QVERIFY(logIn());
        QPointer<QWidget> view;
        // Phase 0 shows no window, so view stays null there and the later check that it is gone
        // holds from the start.
        if (phase > 0) {
            manager()->showRoomWindow();
            view = window("0")->mainView(false);
            QVERIFY(view);
            if (phase == 2)
                emit core()->roomService()->roomControllerManager()->postLoad(3, 0);
            hostEnds();
        }
        QTRY_COMPARE(end.count(), 1);
        QCOMPARE(end.first(), (QVariantList{"Host", "h1"}));
        QVERIFY(manager()->isConferenceEnded());
        QTRY_VERIFY(!view);
        if (phase < 2) {
            emit core()->roomService()->roomControllerManager()->postLoad(3, 0);
            QPointer<QWidget> ready = KivoUtilsTesting::findDialog(QStringLiteral("dialog_room"));
            QVERIFY(!ready || !ready->isVisible());
        }
        // Checked again after the late prepared phase, which must not announce the same end a
        // second time.
        QCOMPARE(end.count(), 1);
    }

    // syncedMode 0 stands for a room that synchronises nothing. Then the mode is 1, or 3 while the
    // room shares; a synchronised mode overrides both, as the last two rows show with 2 and with 4
    // during sharing.
    void layoutModeReachesTheToolBar_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("preparedFirst");
        QTest::addColumn<bool>("roomSharing");
        QTest::addColumn<int>("syncedMode");
        QTest::addColumn<int>("mode");
        QTest::newRow("host, window first") << int(KivoUserRoleHost) << false << false << 0 << 1;
        QTest::newRow("attendee, window first") << int(KivoUserRoleAttendee) << false << false << 0 << 1;
        // The window waits for the media of a joined meeting: the room was prepared before it.
        QTest::newRow("attendee, prepared first") << int(KivoUserRoleAttendee) << true << false << 0 << 1;
        QTest::newRow("host, prepared first") << int(KivoUserRoleHost) << true << false << 0 << 1;
        QTest::newRow("attendee, prepared first, room sharing") << int(KivoUserRoleAttendee) << true << true << 0 << 3;
        QTest::newRow("attendee, window first, room sharing") << int(KivoUserRoleAttendee) << false << true << 0 << 3;
        // The host synchronised a layout before this member came.
        QTest::newRow("attendee, room synchronises the speaker view") << int(KivoUserRoleAttendee) << true << false << 2 << 2;
        QTest::newRow("attendee, room synchronises side by side, sharing") << int(KivoUserRoleAttendee) << false << true << 4 << 4;
    }

    // Whichever comes first, the room's prepared phase or the meeting window, the window's tool
    // bar shows the layout in force by its title and icon, a layout the room synchronised before
    // this member came included.
    void layoutModeReachesTheToolBar()
    {
        QFETCH(int, role);
        QFETCH(bool, preparedFirst);
        QFETCH(bool, roomSharing);
        QFETCH(int, syncedMode);
        QFETCH(int, mode);
        KivoFakeScreens screens({screenAt("A", 0)});
        core()->initRoomService();
        QVERIFY(logIn(role));
        if (roomSharing) {
            KivoRoomEngineTesting::instance()->injectSharingState(true);
            // The sharing state and the synchronised layout are waited for before window and
            // prepared phase come, so that they count as older than this member's arrival.
            QTRY_VERIFY(room()->sharingState() != 0);
        }
        if (syncedMode) {
            KivoRoomEngineTesting::instance()->injectLayoutSync(true, syncedMode, QString(), QStringLiteral("h1"));
            QTRY_VERIFY(room()->remoteLayoutModeState().syncing);
        }
        KivoRoomControllerManager *controllers = core()->roomService()->roomControllerManager();
        // The one point where the rows differ in order. The same signal is sent either before or
        // after showRoomWindow(), and the tool bar has to end up the same.
        if (preparedFirst)
            emit controllers->postLoad(3, 0);
        manager()->showRoomWindow();
        if (!preparedFirst)
            emit controllers->postLoad(3, 0);
        KivoRoomWindow *view = window("0") ? window("0")->roomWindow() : nullptr;
        QVERIFY(view && view->topToolbar());
        KivoRoomLayoutSelectButton *button = view->topToolbar()->layoutSelectButton();
        QCOMPARE(button->text(), KivoRoomTopToolbar::layoutModeTitle(mode));
        // The expected title comes from the tool bar's own table. A mode missing there could give
        // an empty text on both sides, so the title is also required not to be empty.
        QVERIFY(!button->text().isEmpty());
        QCOMPARE(button->iconName(), KivoRoomTopToolbar::layoutModeIconName(mode));
        // The tool bar could show the right title while the layout manager holds another mode;
        // this ties the two together.
        QCOMPARE(int(KivoRoomLayoutManager::instance()->layoutMode()), mode);
        // The selection page knows whether the room synchronises.
        QCOMPARE(view->topToolbar()->layoutSelectPage()->autoSyncPage()->isChecked(), syncedMode != 0);
    }

    void permissionsReachTheToolBarOnceAfterAReconnection()
    {
        KivoFakeScreens screens({screenAt("A", 0)});
        core()->initRoomService();
        QVERIFY(logIn());
        manager()->showRoomWindow();
        auto *sharing = qobject_cast<KivoSharingSceneController *>(scene("sharing"));
        QVERIFY(sharing && sharing->sharingToolController());
        QSignalSpy permissions(sharing->sharingToolController(), &KivoSharingToolController::selfPermissionChanged);
        // Prepared, then prepared again after the connection came back.
        emit core()->roomService()->roomControllerManager()->preLoad(3, 0);
        // The second preLoad stands for a reconnection. If preparing connected the user's signal
        // again without regard to the first connection, each change would reach the tool bar
        // twice.
        emit core()->roomService()->roomControllerManager()->preLoad(3, 0);
        const QSharedPointer<KivoUserModelQt> self =
            core()->roomService()->roomEngine()->roomManager()->currentUser();
        QVERIFY(self);
        // Counts the changes at their source. The test compares with this count and not with a
        // fixed 1, because one new state may raise the signal more than once.
        QSignalSpy own(self.data(), &KivoUserModelQt::permissionChanged);
        QVERIFY(KivoRoomEngineTesting::instance()->setMemberState(self->id(), {{"permissions", 5u}}));
        QTRY_VERIFY(own.count() >= 1);
        // Lets a delivery that is still queued arrive, so a doubled signal is counted before the
        // comparison.
        QCoreApplication::processEvents();
        // Each change of the own user's permissions reaches the tool bar once.
        QCOMPARE(permissions.count(), own.count());
    }

    void deleteCommandNeedsTheHost_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("obeyed");
        // The content is present here though it is an empty text, and the command is obeyed. The
        // row "no content" leaves the key out and is not, so it is the presence of the key that
        // counts.
        const QByteArray command = R"({"cmd":"10016","data":{"content":""}})";
        QTest::newRow("host") << "host-1" << command << true;
        QTest::newRow("administrator") << "admin-1" << command << false;
        QTest::newRow("an id not in the room") << "service" << command << false;
        QTest::newRow("attendee") << "attendee-1" << command << false;
        QTest::newRow("no content") << "host-1" << QByteArray(R"({"cmd":"10016","data":{}})") << false;
        QTest::newRow("other command") << "host-1" << QByteArray(R"({"cmd":"10001","data":{"content":1}})") << false;
        QTest::newRow("not json") << "host-1" << QByteArray("10016") << false;
    }

    void deleteCommandNeedsTheHost()
    {
        QFETCH(QString, sender);
        QFETCH(QByteArray, content);
        QFETCH(bool, obeyed);
        // Has to stay identical to the command in the data function: the last check compares the
        // row's content with it to tell a valid command from a wrong sender from a malformed one.
        const QByteArray command = R"({"cmd":"10016","data":{"content":""}})";
        KivoFakeScreens screens({screenAt("A", 0)});
        core()->initRoomService();
        QVERIFY(logIn());
        KivoRoomEngineTesting *testing = KivoRoomEngineTesting::instance();
        // The client itself is logged in as host under the id "me". These members give the rows a
        // sender of each role, and "service" is deliberately not added.
        testing->addMember("host-1", "Hanna", KivoUserRoleHost);
        testing->addMember("admin-1", "Ada", KivoUserRoleAdministrator);
        testing->addMember("attendee-1", "Otto", KivoUserRoleAttendee);
        manager()->showRoomWindow();
        QPointer<QWidget> view = window("0")->mainView(false);
        emit core()->roomService()->roomControllerManager()->postLoad(3, 0);
        QSignalSpy removed(manager(), &KivoRoomWindowManager::roomConferenceDeleted);
        KivoLogCapture log;
        testing->injectCustomCommand(sender, "Sender", QString::fromUtf8(content));
        // The line is logged for each received command, obeyed or not. That gives the refused rows
        // a definite moment after which nothing more is expected.
        QTRY_VERIFY(log.contains("onReceiveCustomCommand: userid: " + sender));
        QCOMPARE(removed.count(), obeyed ? 1 : 0);
        if (obeyed)
            QTRY_VERIFY(!view);
        else
            QVERIFY(view && view->isVisible());
        // The warning is for a well-formed delete command from someone who is not the host. The
        // malformed contents come from the host and must be dropped without it.
        QCOMPARE(log.contains("[WARN][RoomWindowManager][KivoRoomWindowManager::onReceiveCustomCommand] command 10016"),
                 content == command && sender != "host-1");
    }

    // Custom commands may carry meeting passwords and share tokens: their log lines show them masked.
    void customCommandsAreLoggedMasked()
    {
        KivoFakeScreens screens({screenAt("A", 0)});
        core()->initRoomService();
        QVERIFY(logIn());
        KivoRoomEngineTesting *testing = KivoRoomEngineTesting::instance();
        testing->addMember("attendee-1", "Otto", KivoUserRoleAttendee);
        manager()->showRoomWindow();
        emit core()->roomService()->roomControllerManager()->postLoad(3, 0);
        KivoLogCapture log;
        // The secrets sit two levels down, inside data and content, so masking has to reach nested
        // objects and not just the top level.
        const QByteArray command =
            R"({"cmd":"10001","data":{"content":{"share_token":"TOKEN-1","conference_password":"PASS-1"}}})";
        testing->injectCustomCommand("attendee-1", "Otto", QString::fromUtf8(command));
        QTRY_VERIFY(log.contains("onReceiveCustomCommand: userid: attendee-1"));
        QVERIFY(log.contains(R"("share_token":"***")"));
        QVERIFY(log.contains(R"("conference_password":"***")"));
        // Looks through all captured lines, not just the one above, since another handler of the
        // same command could log the content as well.
        QVERIFY(log.matching("TOKEN-1").isEmpty());
        QVERIFY(log.matching("PASS-1").isEmpty());
    }

    void memberCountLeavesTheSkippedOut()
    {
        KivoFakeScreens screens({screenAt("A", 0), screenAt("B", 1920)});
        chooseDoubleScreen(true);
        core()->initRoomService();
        QVERIFY(logIn());
        manager()->showRoomWindow();
        KivoRoomEngineTesting *testing = KivoRoomEngineTesting::instance();
        // Members marked "skip" are part of the room's total but are not to be counted for
        // display. Two of them make the total of 12 below show as 10.
        testing->addMember("s1", "Skipped 1", KivoUserRoleAttendee, {{"skip", true}});
        testing->addMember("s2", "Skipped 2", KivoUserRoleAttendee, {{"skip", true}});
        QCOMPARE(room()->skipMemberListCount(), 2u);
        // One screen left: window "1" is detached and still counts.
        QSignalSpy modes(manager(), &KivoRoomWindowManager::multiScreenModeChanged);
        QVERIFY(screens.removeScreen("B"));
        QVERIFY(modes.wait(30000));
        // Hands the total straight to the slot, so it need not match the members really in the
        // test room. The argument type has to be the slot's uint, or the call by name finds no
        // match.
        QVERIFY(QMetaObject::invokeMethod(manager(), "onRoomMemberCountChanged", Q_ARG(uint, 12)));
        QCOMPARE(window("0")->memberCount(), 10u);
        // A detached window may be shown again later, so it gets the new count as well and does
        // not come back with an old one.
        QCOMPARE(windows()->detachedWindows.value("1")->memberCount(), 10u);
        // Fewer members than skipped ones: none, not a huge count.
        QVERIFY(QMetaObject::invokeMethod(manager(), "onRoomMemberCountChanged", Q_ARG(uint, 1)));
        // The counts are unsigned: 1 - 2 would wrap round to 4294967295, so the difference is held
        // at 0.
        QCOMPARE(window("0")->memberCount(), 0u);
    }

    void sharingGoesThroughTheRoom()
    {
        KivoFakeScreens screens({screenAt("A", 0)});
        // Drops events recorded by earlier tests. The analytics are started here and taken down at
        // the end of this test, since init() and cleanup() do not deal with them.
        SensorsAnalyticsTesting::reset();
        core()->initAnalytics();
        core()->analytics()->init(m_dir.filePath("analytics.stat"), "device-1", false);
        core()->initRoomService();
        QVERIFY(logIn());
        manager()->showRoomWindow();
        auto *sharing = qobject_cast<KivoSharingSceneController *>(scene("sharing"));
        QSignalSpy finished(manager(), &KivoRoomWindowManager::setRoomToSharingStateFinished);
        QSignalSpy sharingStates(sharing->sharingToolController(), &KivoSharingToolController::roomSharingChanged);

        // Refused by the room: a failure tip, nothing goes on.
        KivoRoomEngineTesting *testing = KivoRoomEngineTesting::instance();
        // The room answers the request with error 1, so the start gets as far as the room and
        // fails there.
        testing->replyError(KivoRoomOperations::RoomSetSharingStateRequest, 1);
        KivoLogCapture log;
        emit sharing->sharingRequested("room_share__coursewares_disk", {{"file", "deck.pdf"}});
        QTRY_VERIFY(log.contains("start sharing failed"));
        QCOMPARE(finished.count(), 0);
        QCOMPARE(room()->sharingState(), 0);
        // The start is tracked when it is requested and not when it succeeds, so the refused
        // attempt is recorded as well.
        QVERIFY(!shareStarts().isEmpty());
        const SensorsAnalyticsTesting::Record event = shareStarts().constLast();
        QCOMPARE(event.event, QString("Meetingroom_Share_Start"));
        // The kind of share is derived from the tool's name: the courseware disk is tracked as
        // "file", and the canvas further down as "whiteboard".
        QCOMPARE(event.properties.value("share_type").toString(), QString("file"));
        QCOMPARE(event.properties.value("meeting_id").toString(), room()->number());

        // Accepted: the sharing scene comes first and the tool goes on.
        testing->clearScripts();
        emit sharing->sharingRequested("room_share__canvas_screen_share", {{"file", "deck.pdf"}});
        QTRY_COMPARE(finished.count(), 1);
        // Tool name and parameters are held while the room answers and come out unchanged, so the
        // tool can go on with the file it was started for.
        QCOMPARE(finished.first(), (QVariantList{"room_share__canvas_screen_share", QVariantMap{{"file", "deck.pdf"}}}));
        QCOMPARE(room()->sharingState(), 1);
        QCOMPARE(currentScene("0"), QString("sharing"));
        QCOMPARE(sharingStates.constLast(), QVariantList{true});
        QCOMPARE(shareStarts().constLast().properties.value("share_type").toString(), QString("whiteboard"));

        // Already sharing: at once, no new request.
        const int tracked = shareStarts().size();
        // The room is sharing already, so the manager reports the tool as finished within the
        // emit. No request goes out and no new start is tracked.
        emit sharing->sharingRequested("room_share__media_share", {});
        QCOMPARE(finished.count(), 2);
        QCOMPARE(shareStarts().size(), tracked);

        // Stopping through the room.
        emit sharing->requestQuitSharing(true);
        // The state of the room changes first and the scene follows from it, so both are waited
        // for.
        QTRY_COMPARE(room()->sharingState(), 0);
        QTRY_COMPARE(currentScene("0"), QString("purevideo"));
        QCOMPARE(sharingStates.constLast(), QVariantList{false});
        core()->uninitAnalytics();
    }

    void remoteSharingWaitsForItsModule()
    {
        KivoFakeScreens screens({screenAt("A", 0)});
        core()->initRoomService();
        QVERIFY(logIn());
        manager()->showRoomWindow();
        emit core()->roomService()->roomControllerManager()->postLoad(3, 0);
        auto *sharing = qobject_cast<KivoSharingSceneController *>(scene("sharing"));
        // Made after the room is prepared, so the last entry of this spy is the newest state told
        // to the sharing tool bar.
        QSignalSpy sharingStates(sharing->sharingToolController(), &KivoSharingToolController::roomSharingChanged);
        KivoRoomEngineTesting *testing = KivoRoomEngineTesting::instance();

        // Shared state first, module later: the room's state is left alone.
        testing->injectSharingState(true);
        QTRY_COMPARE(room()->sharingState(), 1);
        // The room's state alone says that someone shares but there is nothing to show yet. Tool
        // bar and scene therefore stay as they were until the module arrives.
        QCOMPARE(sharingStates.constLast(), QVariantList{false});
        QCOMPARE(currentScene("0"), QString("purevideo"));
        testing->injectModuleAdded({{kKivoSharingModuleType, kKivoSharingModuleTypeVideo},
                                    {kKivoSharingModuleSubType, kKivoSharingModuleSubTypeScreen}},
                                   "u2");
        // Now state and module are both there, and the scene changes. The sharing user is "u2", so
        // this is the path for content coming from another member.
        QTRY_COMPARE(currentScene("0"), QString("sharing"));
        QCOMPARE(sharingStates.constLast(), QVariantList{true});
        QCOMPARE(room()->sharingState(), 1);
        // The meeting window's view shows the sharing scene, which now knows its window.
        QGraphicsView *view = window("0")->roomWindow()->roomView();
        QVERIFY(sharing->scene());
        QCOMPARE(view->scene(), sharing->scene());
        QCOMPARE(sharing->parentWindow(), window("0")->mainView(false));

        testing->injectSharingState(false);
        QTRY_COMPARE(currentScene("0"), QString("purevideo"));
        QCOMPARE(sharingStates.constLast(), QVariantList{false});
        QCOMPARE(view->scene(), scene("purevideo")->scene());
        // The link to the window is dropped when the scene leaves the view, so nothing opened by
        // the scene later is placed over a window that no longer shows it.
        QVERIFY(!sharing->parentWindow());
    }

    void aMediaFilePickedBeforeSharingIsSharedOnceTheRoomShares()
    {
        KivoFakeScreens screens({screenAt("A", 0)});
        core()->initRoomService();
        QVERIFY(logIn());
        manager()->showRoomWindow();
        emit core()->roomService()->roomControllerManager()->postLoad(3, 0);
        // The request is sent from the pure video scene, unlike in sharingGoesThroughTheRoom(),
        // which uses the sharing scene. Both have to end in the same path through the manager.
        auto *video = qobject_cast<KivoPureVideoSceneController *>(scene("purevideo"));
        QVERIFY(video);
        QCOMPARE(room()->sharingState(), 0);
        const QString path = m_dir.filePath("picked.avi");
        // Frames in two alternating colours make a small but real film, as the player has to open
        // the file for the sharing to begin.
        QList<QImage> pictures;
        for (int i = 0; i < 10; ++i)
            pictures.append(KivoRoomEngineMediaTesting::makeFrame(QSize(64, 36), i % 2 ? Qt::darkGreen : Qt::darkBlue));
        QVERIFY(kivoWriteTestAvi(path, pictures, 10));

        // Picked in the video layout: the room shares first, then the sharing scene plays the
        // file and publishes it.
        emit video->sharingRequested("room_share__media_share", {{"media_path", path}});
        QTRY_COMPARE(room()->sharingState(), 1);
        KivoRoomEngine *engine = core()->roomService()->roomEngine();
        // The path picked before sharing must survive the wait for the room's answer and end up in
        // the player.
        QTRY_COMPARE(engine->mediaPlayer()->currentMediaFilePath(), path);
        KivoVideoSourceFactory *sources = core()->roomService()->videoSourceFactory();
        // The first file of the process starts GStreamer (with a fresh home, its plugin registry
        // is made first).
        QTRY_VERIFY_WITH_TIMEOUT(sources->isMediaFileSharingExistsOfUser("me"), 60000);
        QTRY_COMPARE(currentScene("0"), QString("sharing"));
    }

    void readyNoticeComesWithTheWindows()
    {
        // Prepared before the meeting's windows are shown (they wait for the media's first
        // signalling): the notice that the meeting is ready is not shown over the home window,
        // where the windows would hide it, but with them, over them.
        KivoFakeScreens screens({screenAt("A", 0)});
        core()->initRoomService();
        QVERIFY(logIn());
        // Notices left open by earlier tests have the same object name and would be taken for this
        // one. The limit of 20 turns a notice that will not close into a failure below instead of
        // an endless loop.
        for (int open = 0; open < 20 && KivoUtilsTesting::findDialog(QStringLiteral("dialog_room")); ++open)
            KivoUtilsTesting::clickDialogButton(QStringLiteral("dialog_room"), kText_confirm);
        QVERIFY(!KivoUtilsTesting::findDialog(QStringLiteral("dialog_room")));
        emit core()->roomService()->roomControllerManager()->postLoad(3, 0);
        // The prepared phase has passed but no window is shown, so the notice is held back. It
        // appears during showRoomWindow() further down.
        QVERIFY(!KivoUtilsTesting::findDialog(QStringLiteral("dialog_room")));
        manager()->showRoomWindow();
        QWidget *view = window("0")->mainView(false);
        QVERIFY(view && view->isVisible());
        QPointer<QWidget> ready = KivoUtilsTesting::findDialog(QStringLiteral("dialog_room"));
        // The notice has no parent widget, as a window of its own. What keeps it with the meeting
        // window is the transient parent checked below, which belongs to the window handles.
        QVERIFY(ready && ready->isVisible() && !ready->parentWidget());
        // And it stays above the meeting window when the member clicks there.
        QVERIFY(ready->windowHandle());
        QCOMPARE(ready->windowHandle()->transientParent(), view->window()->windowHandle());
        QVERIFY(KivoUtilsTesting::clickDialogButton(QStringLiteral("dialog_room"), kText_confirm));
    }

    // The missing media can become known before or after the room is prepared, and a room can be
    // prepared twice. Each of the four combinations has to end with exactly one tip.
    void meetingWithoutMediaIsToldOnce_data()
    {
        QTest::addColumn<bool>("knownBeforePrepared");
        QTest::addColumn<int>("prepared");
        QTest::newRow("known before the meeting is prepared") << true << 1;
        QTest::newRow("known later") << false << 1;
        QTest::newRow("known before, prepared twice") << true << 2;
        QTest::newRow("known later, prepared twice") << false << 2;
    }

    void meetingWithoutMediaIsToldOnce()
    {
        QFETCH(bool, knownBeforePrepared);
        QFETCH(int, prepared);
        KivoFakeScreens screens({screenAt("A", 0)});
        core()->initRoomService();
        QVERIFY(logIn());
        manager()->showRoomWindow();
        const QSharedPointer<KivoRoomModelQt> current = room();
        QVERIFY(current);
        QSignalSpy tips(manager(), &KivoRoomWindowManager::showTipAllWindowRequest);
        // Counts only the tips with the text about missing media, so other tips of the meeting do
        // not disturb the result.
        const auto told = [&tips] {
            int count = 0;
            for (const QVariantList &tip : qAsConst(tips))
                count += tip.first().toString() == kText_meeting_media_missing ? 1 : 0;
            return count;
        };
        // The dialogs earlier meetings of this test program left open are answered first.
        for (int open = 0; open < 20 && KivoUtilsTesting::findDialog(QStringLiteral("dialog_room")); ++open)
            KivoUtilsTesting::clickDialogButton(QStringLiteral("dialog_room"), kText_confirm);
        QVERIFY(!KivoUtilsTesting::findDialog(QStringLiteral("dialog_room")));
        if (knownBeforePrepared)
            current->applyMediaUnavailable();
        // A room prepared again (each time with the dialog saying it is ready) tells it once.
        for (int round = 0; round < prepared; ++round) {
            emit core()->roomService()->roomControllerManager()->postLoad(3, 0);
            // Not while the dialog saying the meeting is ready covers the tips.
            QCOMPARE(told(), round == 0 ? 0 : (knownBeforePrepared ? 1 : 0));
            QVERIFY(KivoUtilsTesting::clickDialogButton(QStringLiteral("dialog_room"), kText_confirm));
            QCOMPARE(told(), knownBeforePrepared ? 1 : 0);
        }
        // In the rows where nothing was known this is the first news and raises the one tip. In
        // the others, and on the second call, it is a repetition and must stay silent.
        current->applyMediaUnavailable();
        current->applyMediaUnavailable();
        QVERIFY(current->isWithoutMedia());
        QCOMPARE(told(), 1);
    }

    void hostSwitchesTheOwnDevices()
    {
        KivoFakeScreens screens({screenAt("A", 0)});
        core()->initRoomService();
        QVERIFY(logIn());
        manager()->showRoomWindow();
        const QSharedPointer<KivoUserModelQt> self = core()->roomService()->roomEngine()->roomManager()->currentUser();
        KivoDeviceManager *devices = core()->roomService()->roomEngine()->deviceManager();
        QSignalSpy tips(manager(), &KivoRoomWindowManager::showTipAllWindowRequest);
        QSignalSpy errors(devices, &KivoDeviceManager::deviceError);

        // Unmuted by the host: the microphone follows with a tip.
        QVERIFY(QMetaObject::invokeMethod(manager(), "onSelfMuteStateChanged", Q_ARG(bool, false)));
        QCOMPARE(tips.count(), 1);
        QCOMPARE(tips.last().first().toString(), kText_turn_on_mic_by_host);
        QVERIFY(kivoSettingsModel()->isMicrophoneEnabled());

        // A refused microphone stays off: muted again, the device error instead of a tip.
        devices->reportDeviceError("microphone", -3);
        QTRY_VERIFY(!errors.isEmpty());
        // Puts the user into the unmuted state the host's command would leave. The manager must
        // then take it back, since the microphone cannot follow.
        self->setMute(false);
        errors.clear();
        QVERIFY(QMetaObject::invokeMethod(manager(), "onSelfMuteStateChanged", Q_ARG(bool, false)));
        QCOMPARE(tips.count(), 1);
        QVERIFY(self->isMuted());
        // value(0) gives an empty list when no error was sent, so the comparison fails cleanly.
        // The error is raised again on each attempt; the earlier one was cleared above.
        QCOMPARE(errors.value(0), (QVariantList{"microphone", -3}));
        QVERIFY(!kivoSettingsModel()->isMicrophoneEnabled());

        // The camera likewise, without any tip.
        devices->reportDeviceError("camera", -3);
        QTRY_COMPARE(devices->queryLastDeviceErrorState("camera"), -3);
        // Waits for the camera's own error to have arrived, so that clearing the spy below does
        // not leave a late one to be mistaken for the answer to the attempt.
        QTRY_VERIFY(!errors.isEmpty() && errors.last().first() == "camera");
        self->enableVideo(true);
        errors.clear();
        tips.clear();
        QVERIFY(QMetaObject::invokeMethod(manager(), "onSelfVideoEnableStateChanged", Q_ARG(bool, true)));
        // The same rule as for the microphone: the user's state must not claim a device that
        // cannot run, so the video is switched off again.
        QVERIFY(!self->isVideoEnabled());
        QCOMPARE(errors.value(0), (QVariantList{"camera", -3}));
        QCOMPARE(tips.count(), 0);
    }
};

// The windows are real widgets and need a QApplication, which QTEST_MAIN creates when the test is
// built with Qt Widgets. The moc output follows because the class is defined in this source file.
QTEST_MAIN(TestKivoRoomWindowManager)
#include "tst_kivoroomwindowmanager.moc"
