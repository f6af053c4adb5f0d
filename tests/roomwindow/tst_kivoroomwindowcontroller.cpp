// The meeting window controller in an entered room on the room engine's test face: its scenes
// (order, current scene, duplicates, loading for the phases already passed, destruction), the
// preparation and its failure, network loss and reconnection, and its hot keys.
#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "roomwindow/kivoroomwaitingview.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/kivoutils/kivowindow.h"
#include "room/kivoroomcontrollermanager.h"
#include "room/kivoroomcontrollerprivate.h"
#include "roomwindow/kivoroomhotkeycollection.h"
#include "roomwindow/kivoroomwindow.h"
#include "roomwindow/kivoroomwindowcontroller.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivotestroom.h"
#include "tests/support/kivotestscenes.h"
#include "tests/support/kivoteststart.h"

#include <QGraphicsView>
#include <QShortcut>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The manager belongs to the core service singleton and is looked up on each call, so the helpers
// keep no pointer to it between tests.
KivoRoomControllerManager *controllers()
{
    return KivoCoreService::instance()->roomService()->roomControllerManager();
}

// The primary meeting window's controller with its view made.
KivoRoomWindowController *makeWindow()
{
    // The name "0" identifies this window. The tests meet it again as the first argument of
    // currentSceneChanged, for example {"0", "sharing"}.
    KivoRoomWindowController *window = controllers()->controller<KivoRoomWindowController>(QStringLiteral("0"), true);
    // The view must exist before scenes, title bar and dialogs can be checked. The later calls
    // pass false and only fetch the view made here.
    window->mainView(true);
    return window;
}

// The three load phases of a reason, as the room controller manager runs them.
void load(KivoRoomController *controller, int reason, int errorCode)
{
    // Reason and error code stay the same over the three phases: load(window, 3, 5) runs (3, 5,
    // 1), (3, 5, 2) and (3, 5, 3). In these tests reason 1 is entering, 2 entering again after a
    // disconnect and 3 the preparation. An error code of 0 means success.
    for (int phase = 1; phase <= 3; ++phase)
        controller->privateController()->load(reason, errorCode, phase);
}

// Gives null when the main view is not a KivoWindow, has no title bar or has no child of that
// name. The caller therefore checks the pointer once before it asks for isHidden().
QWidget *endUpButton(KivoRoomWindowController *window)
{
    auto *view = qobject_cast<KivoWindow *>(window->mainView(false));
    return view && view->titleBar() ? view->titleBar()->findChild<QWidget *>("btn_endup_room") : nullptr;
}

// An empty name stands for "no current scene", so a comparison with a scene name fails cleanly
// instead of going through a null pointer.
QString currentName(KivoRoomWindowController *window)
{
    return window->currentScene() ? window->currentScene()->sceneName() : QString();
}

using Scene = std::unique_ptr<KivoRecordingSceneController>;

// The test owns the scene and the window only gets the raw pointer. Resetting the pointer is how a
// test destroys a scene while the window still lists it. Scenes left over at the end of a test
// function go before cleanup() leaves the room.
Scene scene(const QString &name, int order)
{
    return Scene(new KivoRecordingSceneController(name, order));
}

} // namespace

// Qt Test calls the private slots. A slot ending in _data fills the rows for the slot of the same
// name, and init() and cleanup() surround each row, so every row enters the room afresh through
// enter() and gets its own window.
class TestKivoRoomWindowController : public QObject
{
    Q_OBJECT

private:
    // A member, so that the deployment directory lasts for the whole run and is removed with the
    // test object.
    QTemporaryDir m_dir;

    // Enters as the user "me". The roles are plain numbers here: 1 host, 2 attendee, 4 assistant,
    // 32 administrator. QVERIFY cannot be used in a function that returns a value, so a failed
    // entry comes back as null and each test checks the window first.
    KivoRoomWindowController *enter(int role)
    {
        if (!KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), role))
            return nullptr;
        return makeWindow();
    }

private slots:
    // Runs once before the first test. The deployment is put in place before the service is
    // started.
    void initTestCase()
    {
        KivoRoomEngine::registerMetaType();
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\n"));
        QVERIFY(KivoTestStart::startAppMiscService());
    }

    // Runs before each data row, not just before each function, so a row starts with the window
    // utilities' test face reset.
    void init() { KivoUtilsTesting::reset(); }

    // Qt Test runs this after each row, also when a failed check has returned from the test early,
    // so the next row does not start in a room that is still entered.
    void cleanup() { KivoTestRoom::leave(); }

    void theHighestOrderIsCurrent_data()
    {
        QTest::addColumn<bool>("lowFirst");
        QTest::newRow("order 10 added first") << true;
        QTest::newRow("order 20 added first") << false;
    }

    // Both rows must end the same way: the order number decides which scene is current, not which
    // one was added first.
    void theHighestOrderIsCurrent()
    {
        QFETCH(bool, lowFirst);
        KivoRoomWindowController *window = enter(1);
        QVERIFY(window);
        // The spy is created before the first scene is added. The checks read just its last entry,
        // because the number of changes may differ between the two rows.
        QSignalSpy changed(window, &KivoRoomWindowController::currentSceneChanged);
        Scene low = scene("purevideo", 10);
        Scene high = scene("sharing", 20);
        // With lowFirst the orders come in as 10, 20, otherwise as 20, 10. In the second case
        // adding the lower scene must leave "sharing" current.
        QVERIFY(window->addScene(lowFirst ? low.get() : high.get(), true));
        QVERIFY(window->addScene(lowFirst ? high.get() : low.get(), true));
        QCOMPARE(currentName(window), QString("sharing"));
        QCOMPARE(window->roomWindow()->roomView()->scene(), high->scene());
        // The current scene has the main view as its parent window. The scene loses it again when
        // another one takes over, as checked further down.
        QCOMPARE(high->parentWindow(), window->mainView(false));
        QCOMPARE(changed.constLast(), (QVariantList{"0", "sharing"}));

        // Raised above the other: current, and the other is told it is no longer.
        high->journal.clear();
        // From 10 to 30, above the 20 of "sharing". The change takes effect within the call,
        // without adding the scene again, and the cleared journal of the other scene then holds
        // exactly one entry.
        low->setOrder(30);
        QCOMPARE(currentName(window), QString("purevideo"));
        QCOMPARE(high->journal, QStringList{"deactivated"});
        QVERIFY(!high->parentWindow());
        // Just the last entry is compared: in the row that adds order 10 first, this scene may
        // have been activated before.
        QCOMPARE(low->journal.constLast(), QString("activated"));
        QCOMPARE(changed.constLast(), (QVariantList{"0", "purevideo"}));
        QCOMPARE(window->roomWindow()->roomView()->scene(), low->scene());

        // A second scene of a name already there is refused, also as another object.
        KivoLogCapture log;
        // Order 50 would make this scene current if it were accepted, so the refusal has to come
        // from the name and not from the order.
        Scene other = scene("sharing", 50);
        QVERIFY(!window->addScene(other.get(), true));
        QVERIFY(!window->addScene(low.get(), true));
        QCOMPARE(log.matching("[WARN][RoomWindow][KivoRoomWindowController::addScene] scene is exists, abort add").size(),
                 2);
        QCOMPARE(window->scenes().size(), 2);

        // Scenes that go leave the list; the last one leaves the room view empty.
        low.reset();
        // The destroyed scene was the current one with order 30. The remaining scene takes over
        // without any call from the test.
        QCOMPARE(currentName(window), QString("sharing"));
        high.reset();
        QVERIFY(window->scenes().isEmpty());
        QVERIFY(!window->roomWindow()->roomView()->scene());
        // The signal is also sent when the last scene goes, with an empty scene name after the
        // window name.
        QCOMPARE(changed.constLast(), (QVariantList{"0", ""}));
    }

    void addedScenesLoadForThePhasesPassed_data()
    {
        QTest::addColumn<bool>("entered");
        QTest::addColumn<bool>("prepared");
        QTest::addColumn<QList<int>>("loads");
        QTest::newRow("entered and prepared") << true << true << QList<int>{1, 3};
        QTest::newRow("entered") << true << false << QList<int>{1};
        QTest::newRow("prepared without entering") << false << true << QList<int>{};
    }

    // The loads run before any scene exists. What the scene records can therefore only come from
    // addScene() making up for phases already passed.
    void addedScenesLoadForThePhasesPassed()
    {
        QFETCH(bool, entered);
        QFETCH(bool, prepared);
        QFETCH(QList<int>, loads);
        KivoRoomWindowController *window = enter(1);
        QVERIFY(window);
        if (entered)
            load(window, 1, 0);
        // In the row without entering, the preparation is reported although reason 1 never ran.
        // The scene must then get nothing, not even a 3.
        if (prepared)
            load(window, 3, 0);
        // isLoaded(1) tells whether entering has been completed; the preparation alone does not
        // set it.
        QCOMPARE(window->isLoaded(1), entered);

        Scene first = scene("purevideo", 1);
        QVERIFY(window->addScene(first.get(), true));
        // One entry for each reason, not for each phase: entered and prepared gives {1, 3}, in the
        // order in which the reasons ran.
        QCOMPARE(first->loads, loads);

        // A scene of a name the window has had before is not loaded again.
        first.reset();
        // The window remembers the name after the first scene object is gone. A new object of the
        // same name and order is added, but its list of loads stays empty.
        Scene again = scene("purevideo", 1);
        QVERIFY(window->addScene(again.get(), true));
        QVERIFY(again->loads.isEmpty());
        // Without load nothing is loaded either.
        Scene quiet = scene("sharing", 0);
        // The name "sharing" is new to this window, so the empty list is due to the false argument
        // and not to a remembered name.
        QVERIFY(window->addScene(quiet.get(), false));
        QVERIFY(quiet->loads.isEmpty());
    }

    void settingsFollowTheRoomPhases_data()
    {
        // Steps: "load R E" or "unload R E"; hooks: the settings controller's room hooks in order.
        QTest::addColumn<QStringList>("steps");
        // The hooks must match as a whole list. A missing, repeated or reordered call fails the
        // row.
        QTest::addColumn<QStringList>("hooks");
        QTest::newRow("enter, prepare, leave")
            << QStringList{"load 1 0", "load 3 0", "unload 0 0"}
            << QStringList{"onRoomLogin", "onRoomPrepared", "onRoomLogout"};
        QTest::newRow("entering failed") << QStringList{"load 1 -1"} << QStringList{};
        QTest::newRow("preparation failed") << QStringList{"load 1 0", "load 3 5"} << QStringList{"onRoomLogin"};
        // The disconnect brings the logout hook, but entering again with reason 2 does not bring a
        // second onRoomLogin, so the list ends with onRoomLogout.
        QTest::newRow("disconnect, then entered again")
            << QStringList{"load 1 0", "load 3 0", "unload 1 3", "load 2 0"}
            << QStringList{"onRoomLogin", "onRoomPrepared", "onRoomLogout"};
    }

    void settingsFollowTheRoomPhases()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, hooks);
        KivoRoomWindowController *window = enter(2);
        QVERIFY(window);
        // Capturing starts after the window is made, so only what the steps cause is counted.
        KivoLogCapture log;
        for (const QString &step : qAsConst(steps)) {
            // "load 1 -1" splits into "load", "1" and "-1", which gives reason 1 and error code
            // -1. Both numbers must be present in each step, because at(2) asserts on a shorter
            // list.
            const QStringList parts = step.split(QLatin1Char(' '));
            const int reason = parts.at(1).toInt();
            const int errorCode = parts.at(2).toInt();
            if (parts.first() == QLatin1String("load")) {
                load(window, reason, errorCode);
            } else {
                // Unloading goes through the phases in the same rising order as loading, from 1 to
                // 3.
                for (int phase = 1; phase <= 3; ++phase)
                    window->privateController()->unload(reason, errorCode, phase);
            }
        }
        QStringList called;
        // The hooks are read from the log. From a line with
        // "[KivoSettingsController::onRoomLogin]" the first cut keeps what follows "::" and the
        // second what stands before "]", which leaves "onRoomLogin".
        for (const QString &line : log.matching("[Settings][KivoSettingsController::onRoom"))
            called << line.section(QLatin1String("::"), 1).section(QLatin1Char(']'), 0, 0);
        QCOMPARE(called, hooks);
    }

    void preparationFailureSuspendsAndOffersRetry()
    {
        KivoRoomWindowController *window = enter(1);
        QVERIFY(window);
        Scene video = scene("purevideo", 1);
        // Added before any load and with false, so the scene hears of entering directly when it
        // happens.
        QVERIFY(window->addScene(video.get(), false));
        load(window, 1, 0);
        QCOMPARE(video->loads, QList<int>{1});
        // Entering alone does not open the window for use; the content stays disabled until the
        // preparation has succeeded.
        QVERIFY(!window->roomWindow()->contentWidget()->isEnabled());
        KivoRoomEngine *engine = KivoTestRoom::engine();

        KivoLogCapture log;
        // The preparation ends with error 5. The engine is suspended, the scene's list stays at
        // {1} because it is not loaded for a failed reason 3, and the content stays disabled.
        load(window, 3, 5);
        QVERIFY(engine->isSuspended());
        QVERIFY(log.contains("[ERROR][RoomWindow][KivoRoomWindowController::viewDidLoad] suspend room engine for "
                             "prepare failed: 5"));
        QCOMPARE(video->loads, QList<int>{1});
        QVERIFY(!window->roomWindow()->contentWidget()->isEnabled());
        // The dialog is looked up below the main view, so one that belongs to another window would
        // not count.
        QWidget *dialog = KivoUtilsTesting::findDialog("dialog_room", window->mainView(false));
        QVERIFY(dialog);
        QVERIFY(!dialog->findChildren<QWidget *>().isEmpty());

        // Retry starts the preparation again, which resumes the engine.
        QSignalSpy preparing(controllers(), &KivoRoomControllerManager::beginPrepareRoom);
        // The button is found by its text. The click must start exactly one preparation, which the
        // spy on the manager counts.
        QVERIFY(KivoUtilsTesting::clickDialogButton("dialog_room", kText_retry, window->mainView(false)));
        QCOMPARE(preparing.count(), 1);
        QVERIFY(!engine->isSuspended());
        QVERIFY(log.contains("[ERROR][RoomWindow]"));
        QVERIFY(log.contains("[showPrepareFailed] fatal, try start prepare again"));
    }

    void networkLossAndReconnection_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("endButton");
        QTest::newRow("host") << 1 << true;
        QTest::newRow("administrator") << 32 << true;
        QTest::newRow("assistant") << 4 << true;
        QTest::newRow("attendee") << 2 << false;
    }

    void networkLossAndReconnection()
    {
        QFETCH(int, role);
        QFETCH(bool, endButton);
        KivoRoomWindowController *window = enter(role);
        QVERIFY(window);
        Scene video = scene("purevideo", 1);
        QVERIFY(window->addScene(video.get(), false));
        load(window, 1, 0);
        // The button exists after entering but is hidden until the preparation is done. isHidden()
        // is used rather than isVisible() because it does not depend on the window itself being on
        // the screen.
        QVERIFY(endUpButton(window) && endUpButton(window)->isHidden());
        load(window, 3, 0);
        QCOMPARE(video->loads, (QList<int>{1, 3}));
        QVERIFY(window->roomWindow()->contentWidget()->isEnabled());
        // After the preparation the role decides: host, administrator and assistant get the
        // button, an attendee does not.
        QCOMPARE(!endUpButton(window)->isHidden(), endButton);
        QCOMPARE(window->memberCount(), 1);

        video->journal.clear();
        // True reports the loss. It reaches the scene as "broken" and takes back what the
        // preparation opened: the end button, the content and the member count shown in the
        // window.
        window->privateController()->notifyNetworkState(true, 7);
        QCOMPARE(video->journal, QStringList{"broken"});
        QVERIFY(endUpButton(window)->isHidden());
        QVERIFY(!window->roomWindow()->contentWidget()->isEnabled());
        QCOMPARE(window->roomWindow()->memberCount(), 0);
        // Without the settings button there are no settings keys.
        QCOMPARE(window->hotKeyCollection()->shortcuts().size(), 2);

        // The scenes hear of the reconnection first; the notice follows a moment later.
        video->journal.clear();
        window->privateController()->notifyNetworkState(false, 0);
        // Compared straight after the call, without running the event loop. A notice sent at once
        // would already fail here.
        QCOMPARE(video->journal, QStringList{"reconnect"});
        // QTRY_COMPARE runs the event loop until the lists match or its time is up. Both entries
        // must be there, in this order.
        QTRY_COMPARE(video->journal, (QStringList{"reconnect", "hud " + kText_network_reconnect_succeeded}));
        QVERIFY(window->roomWindow()->contentWidget()->isEnabled());
        QCOMPARE(!endUpButton(window)->isHidden(), endButton);
        QCOMPARE(window->roomWindow()->memberCount(), 1);
        // The hot keys go from 2 back to 4 as soon as the window is usable again.
        QCOMPARE(window->hotKeyCollection()->shortcuts().size(), 4);
    }

    void hotKeysGoToTheCurrentSceneFirst()
    {
        // Set before enter(), because the room decides at entry who has to wait.
        KivoRoomEngineTesting::instance()->setRoomSwitch(QStringLiteral("support_wait"), true);
        // Let in before: the room moves the member into the waiting room below.
        KivoRoomEngineTesting::instance()->setSelfWaitState(0);
        KivoRoomWindowController *window = enter(2);
        QVERIFY(window);
        Scene video = scene("purevideo", 1);
        // The scene claims Esc. While it is asked first, the window's own handling, which would
        // log a close request, must not run.
        video->consumedKeys = QStringList{"Esc"};
        QVERIFY(window->addScene(video.get(), false));
        load(window, 1, 0);
        load(window, 3, 0);
        KivoLogCapture log;
        window->onRoomHotKeyRequested("Esc");
        QCOMPARE(video->journal.constLast(), QString("key Esc"));
        QVERIFY(!log.contains("request close"));

        // While the own user waits in the waiting room the window shows the waiting view and
        // the scene sees no key.
        KivoRoomEngineTesting::instance()->injectWaitingRoom(true);
        QVERIFY(!window->roomWindow()->waitingView()->isHidden());
        QVERIFY(window->roomWindow()->contentWidget()->isHidden());
        video->journal.clear();
        window->onRoomHotKeyRequested("Esc");
        QVERIFY(video->journal.isEmpty());
        // The same capture covers both key presses. It held no close request after the first one,
        // so this line comes from the second.
        QVERIFY(log.contains("[RoomWindow][KivoRoomWindowController::onRoomHotKeyRequested] request close"));
    }

    void anAttendeeEntersTheWaitingRoom_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("waitingRoom");
        QTest::addColumn<bool>("waits");
        // The role column holds int and Qt Test insists on the exact type, hence the casts of the
        // role constants.
        QTest::newRow("attendee") << int(KivoUserRoleAttendee) << true << true;
        QTest::newRow("attendee, no waiting room") << int(KivoUserRoleAttendee) << false << false;
        QTest::newRow("host") << int(KivoUserRoleHost) << true << false;
        QTest::newRow("assistant") << int(KivoUserRoleAssistant) << true << false;
    }

    // The room decides at entry: an attendee of a room with a waiting room sees the waiting
    // view and no meeting until the host lets it in; managers enter the meeting at once.
    void anAttendeeEntersTheWaitingRoom()
    {
        QFETCH(int, role);
        QFETCH(bool, waitingRoom);
        QFETCH(bool, waits);
        KivoRoomEngineTesting *face = KivoRoomEngineTesting::instance();
        // The host's id is made known before entering. The member "host-1" joins later and is the
        // one who may let others in.
        face->setRoomFacts({{"host_id", "host-1"}});
        face->setRoomSwitch(QStringLiteral("support_wait"), waitingRoom);
        KivoRoomWindowController *window = enter(role);
        QVERIFY(window);
        load(window, 1, 0);
        load(window, 3, 0);
        KivoRoomWindow *frame = window->roomWindow();
        // Waiting view and content exclude each other: exactly one of them is hidden, and a wait
        // state other than 0 goes with the waiting view.
        QCOMPARE(!frame->waitingView()->isHidden(), waits);
        QCOMPARE(frame->contentWidget()->isHidden(), waits);
        QCOMPARE(KivoTestRoom::engine()->roomManager()->currentUser()->waitState() != 0, waits);
        // The rows without waiting end here, as the rest needs a member who is still outside.
        if (!waits)
            return;
        // Not by itself; the host lets it in.
        QCOMPARE(face->admitBy(QStringLiteral("me"), QStringLiteral("me")), int(kKivoErrorNotInRoom));
        QVERIFY(!frame->waitingView()->isHidden());
        // The host joins just now, so the refusal before happened with no host in the room.
        // Joining alone admits nobody; the view changes with admitBy().
        QVERIFY(face->addMember(QStringLiteral("host-1"), QStringLiteral("Host"), KivoUserRoleHost));
        QCOMPARE(face->admitBy(QStringLiteral("host-1"), QStringLiteral("me")), 0);
        QVERIFY(frame->waitingView()->isHidden());
        QVERIFY(!frame->contentWidget()->isHidden());
    }
};

// Supplies main() with the application object. The moc file has to be included below because the
// class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestKivoRoomWindowController)
#include "tst_kivoroomwindowcontroller.moc"
