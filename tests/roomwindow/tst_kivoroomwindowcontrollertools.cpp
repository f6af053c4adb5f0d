// The meeting window controller's tools in an entered room on the room engine's test face: the
// tool bars built from the configurations and their conditions (scene, screens, role, invite
// domain), tool hot keys, triggers reaching the current scene, the microphone tool, the device
// masks, and the tool plugins (wanted, pending, created once, shown with their tool, dropped
// when their condition no longer holds).
#include "app/kivouitexts.h"
#include "platform/analytics/testing/sensorsanalyticstesting.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoroomengine/kivodevicemanager.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoutils/kivotoolbar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivotoolelementlist.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "room/kivoroomcontrollermanager.h"
#include "room/kivoroomcontrollerprivate.h"
#include "roomwindow/kivoroomhotkeycollection.h"
#include "roomwindow/kivoroomwindow.h"
#include "roomwindow/kivoroomwindowcontroller.h"
#include "services/kivoanalytics.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "settings/kivosettingsmodel.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivotestroom.h"
#include "tests/support/kivotestscenes.h"
#include "tests/support/kivoteststart.h"

#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A scene that notes the tools the window passes on: "<tool> <x>,<y> <checked>" for triggers,
// "menu <tool> <visible>" for menus.
class ToolScene : public KivoRecordingSceneController
{
public:
    using KivoRecordingSceneController::KivoRecordingSceneController;

    // A trigger of "member" at (12, 34) that checks the tool is noted as "member 12,34 true", so
    // one string comparison covers name, position and state.
    bool onToolTriggered(QString toolName, QPoint position, bool checked) override
    {
        tools << QStringLiteral("%1 %2,%3 %4").arg(toolName).arg(position.x()).arg(position.y()).arg(checked ? "true" : "false");
        return true;
    }

    bool onToolStateChanged(QString toolName, bool state) override
    {
        tools << QStringLiteral("menu %1 %2").arg(toolName, state ? "true" : "false");
        return true;
    }

    // Grows in the order of arrival. Tests clear it between steps to compare just what the last
    // step caused.
    QStringList tools;
};

using Scene = std::unique_ptr<ToolScene>;

// The test owns the scene, the window gets the raw pointer. It has to be a ToolScene, since the
// lists of tools are read from it directly.
Scene scene(const QString &name, int order)
{
    return Scene(new ToolScene(name, order));
}

// Needs an entered room. The view is made here as well, because the tool bars and tool buttons are
// reached through the window.
KivoRoomWindowController *makeWindow()
{
    KivoRoomControllerManager *controllers = KivoCoreService::instance()->roomService()->roomControllerManager();
    KivoRoomWindowController *window = controllers->controller<KivoRoomWindowController>(QStringLiteral("0"), true);
    window->mainView(true);
    return window;
}

// The error code is fixed at 0, so entering (1) and the preparation (3) succeed in all the tests
// here.
void load(KivoRoomController *controller, int reason)
{
    for (int phase = 1; phase <= 3; ++phase)
        controller->privateController()->load(reason, 0, phase);
}

// Fetched again for each check instead of being kept, so a check does not depend on a list taken
// before a reload.
KivoToolElementList *centralTools(KivoRoomWindowController *window)
{
    return window->roomWindow()->centralToolbar()->toolElements();
}

// Keeps the order of toolNames(). Comparing with a list of one name therefore also proves that no
// other tool of that bar is visible.
QStringList visibleTools(KivoToolElementList *tools)
{
    QStringList names;
    for (const QString &name : tools->toolNames()) {
        if (tools->isToolElementVisible(name))
            names << name;
    }
    return names;
}

// Disabled shortcuts are left out, because a key can exist while its tool is hidden. The portable
// text reads "Ctrl+M" on each platform, and sorting makes the order of creation irrelevant.
QStringList enabledKeys(KivoRoomWindowController *window)
{
    QStringList keys;
    for (QShortcut *shortcut : window->hotKeyCollection()->shortcuts()) {
        if (shortcut->isEnabled())
            keys << shortcut->key().toString(QKeySequence::PortableText);
    }
    keys.sort();
    return keys;
}

// A plugin whose view is a plain widget placed at (10, 10, 100, 80); counts the views made.
KivoToolPluginConfig plugin(const QString &condition, int *made, QPointer<QWidget> *view = nullptr)
{
    // The lambda copies the two pointers, not what they point to. Counter and QPointer must
    // therefore live as long as createView can still be called, which the tests ensure by keeping
    // them as locals beside the window.
    KivoToolPluginConfig config;
    config.visibleCondition = condition;
    config.createView = [made, view](QWidget *parent) {
        ++*made;
        // The widget belongs to the parent it is given. The QPointer filled below turns null if
        // the widget is deleted, which lets a test tell a view given back from a view destroyed.
        auto *widget = new QWidget(parent);
        if (view)
            *view = widget;
        return widget;
    };
    config.uninitView = [](QWidget *) { return true; };
    // Both rectangles and the widget are ignored. The fixed answer lets the test recognise that
    // the window really uses the plugin's geometry.
    config.queryGeometry = [](QRect, QRect, QWidget *) { return QRect(10, 10, 100, 80); };
    return config;
}

} // namespace

// Each row enters the room with enter(), usually adds a "purevideo" scene and then loads reason 1.
// Settings that shape the entry or the tool bars, such as permissions and the invite domain, are
// made before enter().
class TestKivoRoomWindowControllerTools : public QObject
{
    Q_OBJECT

private:
    // Holds the deployment and also the statistics file of the microphone test.
    QTemporaryDir m_dir;

    KivoRoomWindowController *enter(int role)
    {
        if (!KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), role))
            return nullptr;
        return makeWindow();
    }

private slots:
    void initTestCase()
    {
        // The camera test compares tool tips with the kText_ values, so the texts are set up
        // before the first window is built.
        initUiTexts();
        KivoRoomEngine::registerMetaType();
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\n"));
        QVERIFY(KivoTestStart::startAppMiscService());
    }

    void init() { KivoUtilsTesting::reset(); }

    // The invite domain is a preference outside the room and would survive leaving it. Setting it
    // back to a null array keeps the "domain" row from changing the tools of the tests that
    // follow.
    void cleanup()
    {
        KivoAppDCTesting::setPreferenceConfig(QStringLiteral("invite_domain"), QByteArray());
        KivoTestRoom::leave();
    }

    void inviteFollowsTheInviteDomain_data()
    {
        QTest::addColumn<QByteArray>("domain");
        // A null array and an empty one differ in Qt, but isEmpty() is true for both. The two rows
        // ask for the same result: no invite tool.
        QTest::newRow("no domain") << QByteArray();
        QTest::newRow("empty domain") << QByteArray("");
        QTest::newRow("domain") << QByteArray("meet.example.org");
    }

    void inviteFollowsTheInviteDomain()
    {
        QFETCH(QByteArray, domain);
        KivoAppDCTesting::setPreferenceConfig(QStringLiteral("invite_domain"), domain);
        KivoRoomWindowController *window = enter(1);
        QVERIFY(window);
        Scene video = scene("purevideo", 1);
        QVERIFY(window->addScene(video.get(), false));
        load(window, 1);
        // For "meet.example.org" the tool is visible, for the other two rows it is hidden.
        QCOMPARE(centralTools(window)->isToolElementVisible("invite"), !domain.isEmpty());
        // The button exists in all three rows; the condition only decides whether it is shown.
        QVERIFY(window->toolButton("invite"));
    }

    void toolsFollowTheSceneScreensAndRole_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<uint>("permissions");
        QTest::addColumn<bool>("share");
        QTest::newRow("host") << 1 << 0xFFFFFFFFu << true;
        // This row and the next have the same role 2 and differ only in the permission bits, 3
        // against 0. Sharing is thus decided by the permissions and not by the role alone.
        QTest::newRow("authorized attendee") << 2 << 3u << true;
        QTest::newRow("attendee") << 2 << 0u << false;
    }

    void toolsFollowTheSceneScreensAndRole()
    {
        QFETCH(int, role);
        QFETCH(uint, permissions);
        QFETCH(bool, share);
        // Given to the test face before entering, so that the window is built for a user who
        // already has these permissions.
        KivoRoomEngineTesting::instance()->setSelfPermissions(permissions);
        KivoRoomWindowController *window = enter(role);
        QVERIFY(window);
        Scene video = scene("purevideo", 1);
        QVERIFY(window->addScene(video.get(), false));
        load(window, 1);
        KivoToolElementList *right = window->roomWindow()->rightToolbar()->toolElements();
        // The bar must be loaded first; otherwise the empty list below would also pass for a bar
        // that was never built.
        QVERIFY(right && right->isLoaded());
        QVERIFY(visibleTools(right).isEmpty());
        QCOMPARE(centralTools(window)->isToolElementVisible("room_share"), share);
        QCOMPARE(centralTools(window)->isToolElementVisible("room_share__coursewares_disk"), share);

        // The tool keys follow the visible tools: the documents key only with the share menu.
        window->updateToolElements();
        // The eight keys that all three rows have. With sharing, F makes nine.
        QStringList keys{"Ctrl+,", "Ctrl+.", "Ctrl+/", "Ctrl+M", "Esc", "P", "Q", "Space"};
        if (share)
            keys << "F";
        // F was appended at the end but belongs between "Esc" and "P", so the list is sorted in
        // the same way as in enabledKeys().
        keys.sort();
        QCOMPARE(enabledKeys(window), keys);

        // The sharing scene comes first: the way back to the video; with two windows, the switch.
        Scene sharing = scene("sharing", 2);
        // Order 2 lies above the 1 of "purevideo", so "sharing" becomes the current scene, on
        // which the conditions of the right bar depend.
        QVERIFY(window->addScene(sharing.get(), false));
        window->updateToolElements();
        QCOMPARE(visibleTools(right), QStringList{"back_to_purevideo"});
        // Changes the mode under the same scene. The way back disappears when the switch appears,
        // so the conditions of the two tools exclude each other.
        window->setMultiScreenMode(true);
        window->updateToolElements();
        QCOMPARE(visibleTools(right), QStringList{"window_switch"});
    }

    void triggersReachTheCurrentScene()
    {
        KivoRoomWindowController *window = enter(1);
        QVERIFY(window);
        Scene video = scene("purevideo", 1);
        QVERIFY(window->addScene(video.get(), false));
        load(window, 1);
        window->mainView(false)->resize(900, 600);
        window->mainView(false)->show();
        // The position of a tool button is only meaningful in a window that has been laid out,
        // hence the fixed size, show() and the wait until it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(window->mainView(false)));

        KivoLogCapture log;
        // With the last argument true the change also counts as a trigger: it passes through
        // onCenterToolTriggered() and reaches the scene.
        window->setToolChecked("member", true, true);
        // Asked after the trigger. The window has not moved since, so the scene must have been
        // given the same point.
        const QPoint position = window->roomWindow()->getCentralToolButtonPos("member");
        QVERIFY(!position.isNull());
        QCOMPARE(video->tools, QStringList{QStringLiteral("member %1,%2 true").arg(position.x()).arg(position.y())});
        QVERIFY(log.contains("[RoomWindow][KivoRoomWindowController::onCenterToolTriggered] name:member, checked:true"));
        QVERIFY(centralTools(window)->isToolChecked("member"));

        video->tools.clear();
        // A tool of the right bar is passed on without a position, which is noted as 0,0, while a
        // tool of the central bar comes with its place. A menu that opens takes a separate way,
        // through onToolStateChanged().
        window->roomWindow()->rightToolbar()->toolElements()->action("window_switch")->trigger();
        centralTools(window)->notifyMenuVisible("room_share", true);
        QCOMPARE(video->tools, (QStringList{"window_switch 0,0 false", "menu room_share true"}));
        window->mainView(false)->hide();
    }

    void microphoneToolSwitchesTheMicrophone_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("operation");
        // The column holds the state before the trigger. With the microphone on, the tool turns it
        // off and "microphone_off" is tracked; with it off, the opposite happens.
        QTest::newRow("checked: off") << true << "microphone_off";
        QTest::newRow("unchecked: on") << false << "microphone_on";
    }

    void microphoneToolSwitchesTheMicrophone()
    {
        QFETCH(bool, checked);
        QFETCH(QString, operation);
        // Clears the events of the row before. Otherwise the wait for a first event below would
        // end at once with an old one.
        SensorsAnalyticsTesting::reset();
        KivoCoreService::instance()->initAnalytics();
        KivoCoreService::instance()->analytics()->init(m_dir.filePath("analytics.stat"), "device-1", false);
        KivoRoomWindowController *window = enter(1);
        QVERIFY(window);
        Scene video = scene("purevideo", 1);
        QVERIFY(window->addScene(video.get(), false));
        load(window, 1);
        // The settings model is reached through a global function, not through the window, so the
        // starting state is set here instead of relying on what the previous row left.
        kivoSettingsModel()->microphoneEnableAction()->setChecked(checked);

        window->onCenterToolTriggered("microphone_device", checked);
        // The trigger reverses the action: checked true ends as false, and false as true.
        QCOMPARE(kivoSettingsModel()->microphoneEnableAction()->isChecked(), !checked);
        // Events are not necessarily there when the trigger returns, so the test polls until one
        // has arrived.
        QTRY_VERIFY(!SensorsAnalyticsTesting::tracked().isEmpty());
        const SensorsAnalyticsTesting::Record event = SensorsAnalyticsTesting::tracked().constLast();
        QCOMPARE(event.event, QString("Meetingroom_Devices"));
        QCOMPARE(event.properties.value("meetingroom_device_operation").toString(), operation);
        QCOMPARE(event.properties.value("role").toString(), QString("host"));
        KivoCoreService::instance()->uninitAnalytics();
    }

    void deviceMasksCheckTheLastError_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("reported");
        QTest::addColumn<bool>("switched");
        // Error -3 is a refused permission: it is reported and the click stops at the mask. With
        // -6, no camera, the error is reported too but the click still goes through.
        QTest::newRow("camera denied") << "camera_device" << "camera" << false << -3 << true << false;
        QTest::newRow("no camera") << "camera_device" << "camera" << false << -6 << true << true;
        QTest::newRow("camera fine") << "camera_device" << "camera" << false << 0 << false << true;
        // The two tools check in opposite states. The camera is checked when its tool is
        // unchecked, the microphone when its tool is checked, so an old error does not hinder
        // switching either one off.
        QTest::newRow("camera off needs no check") << "camera_device" << "camera" << true << -3 << false << true;
        QTest::newRow("microphone denied") << "microphone_device" << "microphone" << true << -3 << true << false;
        QTest::newRow("muting needs no check") << "microphone_device" << "microphone" << false << -3 << false << true;
    }

    void deviceMasksCheckTheLastError()
    {
        QFETCH(QString, tool);
        QFETCH(QString, device);
        QFETCH(bool, checked);
        QFETCH(int, error);
        QFETCH(bool, reported);
        QFETCH(bool, switched);
        KivoRoomWindowController *window = enter(1);
        QVERIFY(window);
        Scene video = scene("purevideo", 1);
        QVERIFY(window->addScene(video.get(), false));
        load(window, 1);
        load(window, 3);
        KivoDeviceManager *devices = KivoTestRoom::engine()->deviceManager();
        // Device errors are kept by the manager. Dropping them first makes sure that the error of
        // this row is the one found; an error of 0 is simply not reported.
        devices->flushDeviceErrorStates();
        if (error != 0)
            devices->reportDeviceError(device, error);
        KivoToolButton *button = window->toolButton(tool);
        QVERIFY(button && button->defaultAction());
        {
            // Setting the starting state must not count as using the tool, so the action stays
            // silent until the end of this block.
            const QSignalBlocker blocker(button->defaultAction());
            button->defaultAction()->setChecked(checked);
        }
        // The silenced action does not pass its state on to the button, so the button gets the
        // same state here.
        button->setChecked(checked);

        // Both spies are made after the setup and therefore count just the click on the mask.
        QSignalSpy errors(window->roomWindow(), &KivoRoomWindow::customDeviceError);
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        // The click goes to the mask over the button, not to the button. The mask looks at the
        // last error and then decides whether the button is clicked: "camera denied" gives one
        // error and no click, "camera fine" no error and one click.
        button->findChild<QPushButton *>("mask_button")->click();
        QCOMPARE(errors.size(), reported ? 1 : 0);
        if (reported)
            QCOMPARE(errors.first(), (QVariantList{device, error}));
        QCOMPARE(clicks.size(), switched ? 1 : 0);
    }

    void cameraErrorClearsWhenTheCameraGoesOff()
    {
        KivoRoomWindowController *window = enter(1);
        QVERIFY(window);
        load(window, 1);
        KivoRoomWindow *room = window->roomWindow();
        KivoToolButton *camera = window->toolButton("camera_device");
        // The mark also changes the tool tip, which returns to its usual text once the mark is
        // cleared.
        room->setCameraDeviceError(true);
        QVERIFY(room->cameraDeviceError());
        QCOMPARE(camera->defaultAction()->toolTip(), kText_camera_error);
        // Switching the camera on keeps the mark; switching it off clears it.
        emit camera->toggled(true);
        QVERIFY(room->cameraDeviceError());
        // Only the signal is sent and the button's own state is left alone, so it is the argument
        // false that clears the mark.
        emit camera->toggled(false);
        QVERIFY(!room->cameraDeviceError());
        QCOMPARE(camera->defaultAction()->toolTip(), kText_open_or_close_camera);
    }

    void pluginsAreMadeOnceAndFollowTheirTool()
    {
        KivoRoomWindowController *window = enter(1);
        QVERIFY(window);
        int made = 0;
        QPointer<QWidget> view;

        // Without a scene a plugin of a tool is not wanted yet.
        KivoLogCapture log;
        // Refused with false and not kept for later. The counter shows this further on: after
        // loading it stands at 1, which is the view of "chat_view".
        QVERIFY(!window->registerToolPlugin("member", plugin(QString(), &made)));
        QVERIFY(log.contains("[WARN][RoomWindow][KivoRoomWindowController::registerToolPlugin] tool: member is NOT needed"));

        // Before the window is entered a wanted plugin waits; the later registration replaces it.
        Scene video = scene("purevideo", 1);
        QVERIFY(window->addScene(video.get(), false));
        int earlier = 0;
        // Accepted because its condition names the current scene, but no view is made yet. The
        // next registration of the same name takes its place, so this counter must still be 0
        // after loading.
        QVERIFY(window->registerToolPlugin("chat_view", plugin("current_scene:purevideo", &earlier)));
        QVERIFY(window->registerToolPlugin("chat_view", plugin("current_scene:purevideo", &made, &view)));
        QCOMPARE(window->pendingPluginNames(), QStringList{"chat_view"});
        load(window, 1);
        QCOMPARE(earlier, 0);
        // Entering makes the views of the waiting plugins, one each, and the name moves from the
        // pending names to pluginNames().
        QCOMPARE(made, 1);
        QCOMPARE(window->pluginNames(), QStringList{"chat_view"});

        // Registered twice after loading: one view.
        int members = 0;
        QPointer<QWidget> panel;
        // After entering nothing waits any more and the view is made within the call. The second
        // registration also returns true but leaves the first view in place.
        QVERIFY(window->registerToolPlugin("member", plugin(QString(), &members, &panel)));
        QVERIFY(window->registerToolPlugin("member", plugin(QString(), &members, &panel)));
        QCOMPARE(members, 1);
        QCOMPARE(window->roomWindow()->pluginView("member"), panel.data());

        // Shown while its tool is checked, where the plugin places it.
        window->setToolChecked("member", true, true);
        QVERIFY(panel->isVisibleTo(window->roomWindow()));
        // The rectangle is the one that queryGeometry in plugin() returns. isVisibleTo() is used
        // around it because it works without the window being shown.
        QCOMPARE(panel->geometry(), QRect(10, 10, 100, 80));
        window->setToolChecked("member", false, true);
        QVERIFY(!panel->isVisibleTo(window->roomWindow()));

        // A condition that no longer holds gives the view back without closing it.
        QPointer<QWidget> editor;
        // Must come before the registration: with one window the condition
        // "multi_screen_mode:true" would not hold and the plugin would not be wanted.
        window->setMultiScreenMode(true);
        QVERIFY(window->registerToolPlugin("chat_editor", plugin("multi_screen_mode:true", &made, &editor)));
        QVERIFY(editor && editor->parent());
        window->setMultiScreenMode(false);
        // The conditions are evaluated again here. "chat_editor" drops out, while "chat_view" and
        // "member" stay because the scene has not changed.
        window->updateToolElements();
        QCOMPARE(window->pluginNames(), (QStringList{"chat_view", "member"}));
        // The widget still exists but has no parent, so the window's widget tree no longer owns
        // it.
        QVERIFY(editor && !editor->parent());
        // The view of a plugin whose condition still holds keeps its parent.
        QVERIFY(view && view->parent());
    }
};

// With a main() of its own this test runs as a separate program, so it shares no singletons with
// the other window controller test.
QTEST_MAIN(TestKivoRoomWindowControllerTools)
#include "tst_kivoroomwindowcontrollertools.moc"
