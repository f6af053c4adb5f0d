// The room controller base: load, unload and uninitialise phases with their reasons, the
// main view built from view parameters, the configuration resource, the late enter load of a
// view made inside a room, and registration with the room service's controller manager.

#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/oscompat/kivotimescale.h"
#include "room/kivoroomcontroller.h"
#include "room/kivoroomcontrollermanager.h"
#include "room/kivoroomcontrollerprivate.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "tests/support/kivologcapture.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

// Records every hook as "<hook> <reason> <error>".
class RecordingController : public KivoRoomController
{
    Q_OBJECT

public:
    // A controller with no parent argument leaves the choice of parent to the base. Built while
    // the room service runs, it is given the controller manager as parent and must then live on
    // the heap.
    explicit RecordingController(const QString &skin = QString(), QObject *parent = nullptr)
        : KivoRoomController(skin, parent)
    {
    }
    // Lets a parent be passed without naming a skin, since the other constructor takes the parent
    // only as its second argument.
    explicit RecordingController(QObject *parent)
        : RecordingController(QString(), parent)
    {
    }

    // The hooks in the order they ran. The tests clear it between steps so that a comparison
    // covers the last step alone. The "viewDidInit" left by making the view must be cleared too
    // where only load hooks are compared.
    QStringList calls;

protected:
    void viewDidInit() override { calls << "viewDidInit"; }
    void viewWillLoad(int reason, int error) override { record("viewWillLoad", reason, error); }
    void loadView(int reason, int error) override { record("loadView", reason, error); }
    void viewDidLoad(int reason, int error) override { record("viewDidLoad", reason, error); }
    void viewWillUnload(int reason, int error) override { record("viewWillUnload", reason, error); }
    void unloadView(int reason, int error) override { record("unloadView", reason, error); }
    void viewDidUnload(int reason, int error) override { record("viewDidUnload", reason, error); }
    void viewWillUninit() override { calls << "viewWillUninit"; }
    // Asks for the view with false, which looks it up without making one. The bool is written as a
    // number, so "view:1" proves the view still exists when this hook runs, between viewWillUninit
    // and viewDidUninit.
    void onUninitView() override { calls << QString("onUninitView view:%1").arg(mainView(false) != nullptr); }
    void viewDidUninit() override { calls << "viewDidUninit"; }
    void handleNetworkBroken(int error) override { calls << QString("broken %1").arg(error); }
    void handleReconnect(int error) override { calls << QString("reconnect %1").arg(error); }

private:
    // Turns one hook call into one comparable line: viewWillLoad with reason 1 and error 0 becomes
    // "viewWillLoad 1 0", the same form that loadHooks() and unloadHooks() build.
    void record(const char *hook, int reason, int error)
    {
        calls << QString("%1 %2 %3").arg(QLatin1String(hook)).arg(reason).arg(error);
    }
};

namespace {

// The entries one complete load leaves in calls, in phase order. Returning a list lets a test
// append it to others, such as a late load following "viewDidInit".
QStringList loadHooks(int reason, int error)
{
    return {QString("viewWillLoad %1 %2").arg(reason).arg(error), QString("loadView %1 %2").arg(reason).arg(error),
            QString("viewDidLoad %1 %2").arg(reason).arg(error)};
}

// The unload counterpart of loadHooks(). Both numbers are expected unchanged in all three entries.
QStringList unloadHooks(int reason, int error)
{
    return {QString("viewWillUnload %1 %2").arg(reason).arg(error), QString("unloadView %1 %2").arg(reason).arg(error),
            QString("viewDidUnload %1 %2").arg(reason).arg(error)};
}

// The three phases the manager delivers for an event.
void ready(KivoRoomController *controller, int reason, int error)
{
    // Each call carries one phase, and the phases must come in rising order because they match the
    // will, do and did hooks. Stopping early would leave the load or unload incomplete.
    for (int phase = 1; phase <= 3; ++phase)
        controller->privateController()->ready(reason, error, phase);
}

void unload(KivoRoomController *controller, int reason, int error)
{
    for (int phase = 1; phase <= 3; ++phase)
        controller->privateController()->unload(reason, error, phase);
}

void uninitialize(KivoRoomController *controller)
{
    for (int phase = 1; phase <= 3; ++phase)
        controller->privateController()->uninitialize(phase);
}

// One instance serves the whole test program, so a test that starts the room service must stop it
// again. Otherwise controllers in later tests would register with a manager they do not expect.
KivoCoreService *core()
{
    return KivoCoreService::instance();
}

} // namespace

// Each private slot is a test, run in declaration order. A slot ending in _data supplies the rows
// for the slot named without that ending, which then runs once per row.
class TestKivoRoomController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void enterDisconnectEnterAgain();
    void failedLoadMarksNothing();
    void phasesWithoutView();
    void viewParams_data();
    void viewParams();
    void viewParamsIgnoredOnceViewExists();
    void configuration_data();
    void configuration();
    void uninitializeClosesTheView();
    void viewDestroyedFromOutside();
    void detachedViewGoesWithTheController();
    void networkStateNeedsAView();
    void showInParent();
    void registersWithTheManager();
    void lateEnterLoadInsideARoom();
};

void TestKivoRoomController::initTestCase()
{
    // Qt calls this slot once before the first test, so the time scale and the registered meta
    // types hold for every test here.
    kivoSetTimeScale(0.01);
    KivoRoomEngine::registerMetaType();
}

void TestKivoRoomController::enterDisconnectEnterAgain()
{
    RecordingController controller;
    // The view has to exist first: without one, ready() keeps only its bookkeeping and no hook
    // would be recorded.
    QVERIFY(controller.mainView(true));
    controller.calls.clear();

    ready(&controller, 1, 0);
    // The count is raised by hand because no manager drives this controller. It outlives the
    // unload below, and the next enter then reaches the hooks as 2.
    controller.privateController()->increaseLoadCount();
    QCOMPARE(controller.calls, loadHooks(1, 0));
    QVERIFY(controller.isLoaded(1));
    QVERIFY(!controller.isLoaded(3));

    // Reason 3 gets a mark of its own beside reason 1, which gives the following unload two marks
    // to clear.
    ready(&controller, 3, 0);
    QVERIFY(controller.isLoaded(3));
    controller.calls.clear();

    // Unloading for reason 1 drops the marks of both loads and the ready state. The 7 is only
    // handed through to the hooks. Clearing the marks is what lets the next ready() run the load
    // again.
    unload(&controller, 1, 7);
    QCOMPARE(controller.calls, unloadHooks(1, 7));
    QVERIFY(!controller.isLoaded(1) && !controller.isLoaded(3));
    QVERIFY(!controller.privateController()->readyStates.value(1));
    controller.calls.clear();

    // The second enter reaches the hooks as reason 2 but marks reason 1.
    ready(&controller, 1, 0);
    QCOMPARE(controller.calls, loadHooks(2, 0));
    QVERIFY(controller.isLoaded(1));
    // The marks are kept under the delivered reason and not the one the hooks see, so isLoaded(1)
    // answers for a first enter and a repeated one alike.
    QVERIFY(!controller.privateController()->loaded.contains(2));
    controller.calls.clear();

    // A load already done is not repeated.
    ready(&controller, 1, 0);
    QVERIFY(controller.calls.isEmpty());
}

void TestKivoRoomController::failedLoadMarksNothing()
{
    RecordingController controller;
    controller.mainView(true);
    controller.calls.clear();
    // A non-zero error still runs all three hooks, so a subclass can react to the failure. Neither
    // the loaded mark nor the ready state is set, which leaves reason 1 open for another try.
    ready(&controller, 1, 5);
    QCOMPARE(controller.calls, loadHooks(1, 5));
    QVERIFY(!controller.isLoaded(1));
    QVERIFY(!controller.privateController()->readyStates.value(1));

    // The failed preparation: hooks with -1, nothing marked.
    controller.calls.clear();
    ready(&controller, 3, -1);
    QCOMPARE(controller.calls, loadHooks(3, -1));
    QVERIFY(!controller.isLoaded(3));

    // A controller that never completed the enter load is not unloaded.
    controller.calls.clear();
    // Both loads above failed, so reason 1 was never marked, and that mark is what an unload
    // requires. The hooks therefore come in pairs: no unload without a completed enter load.
    unload(&controller, 3, 0);
    QVERIFY(controller.calls.isEmpty());
}

void TestKivoRoomController::phasesWithoutView()
{
    // No mainView(true) here, so the controller has no view in any of the steps below.
    RecordingController controller;
    ready(&controller, 1, 0);
    ready(&controller, 3, 0);
    controller.privateController()->increaseLoadCount();
    unload(&controller, 2, 0);
    QVERIFY(controller.calls.isEmpty());
    // The raise above leaves no trace without a view, so an enter that showed nothing does not
    // turn the next one into reason 2.
    QCOMPARE(controller.privateController()->loadCount, 0);
    QVERIFY(!controller.isLoaded(1));
    // Only the ready bookkeeping: the unload cleared what the loads marked.
    QVERIFY(!controller.privateController()->readyStates.value(1));
    // With no view a ready() still records that the reason was reached. A view made later inside a
    // room relies on this record to catch up with the loads it missed.
    ready(&controller, 1, 0);
    QVERIFY(controller.privateController()->readyStates.value(1));
    // Passing false must not make a view as a side effect, or merely asking would change how later
    // phases are handled.
    QVERIFY(!controller.mainView(false));
}

void TestKivoRoomController::viewParams_data()
{
    // The expected flag is 1 without a fixed ratio and 2 with one, and a custom layout adds 4: 1 +
    // 4 = 5 and 2 + 4 = 6. A ratio of 0x0 counts as none. A default QSize is invalid and tells the
    // test to skip the ratio check.
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<int>("aspectFlag");
    QTest::addColumn<QSize>("fixedRatio");
    QTest::newRow("none") << QVariantMap() << 1 << QSize();
    QTest::newRow("0x0") << QVariantMap{{"aspect_ratio", QSize(0, 0)}} << 1 << QSize();
    QTest::newRow("16x9") << QVariantMap{{"aspect_ratio", QSize(16, 9)}} << 2 << QSize(16, 9);
    QTest::newRow("custom layout") << QVariantMap{{"custom_layout", true}} << 5 << QSize();
    QTest::newRow("16x9 and custom layout")
        << QVariantMap{{"aspect_ratio", QSize(16, 9)}, {"custom_layout", true}} << 6 << QSize(16, 9);
}

void TestKivoRoomController::viewParams()
{
    QFETCH(QVariantMap, params);
    QFETCH(int, aspectFlag);
    QFETCH(QSize, fixedRatio);
    RecordingController controller("room_skin");
    // The parameters must be set before mainView(true), which uses them to build the window. Once
    // the view exists they are ignored.
    controller.setViewParams(params, false);
    auto *window = qobject_cast<KivoWindow *>(controller.mainView(true));
    QVERIFY(window);
    QCOMPARE(window->aspectRatioFlag(), aspectFlag);
    if (fixedRatio.isValid())
        QCOMPARE(window->fixedAspectRatio(), fixedRatio);
    QCOMPARE(window->objectName(), QString("room_skin"));
    // Making the view does not show it. Showing is a separate step, done by showMainView().
    QVERIFY(window->isHidden());
    // Asking again returns the same window and does not run viewDidInit a second time.
    QCOMPARE(controller.mainView(true), window);
    QCOMPARE(controller.calls.count("viewDidInit"), 1);
}

void TestKivoRoomController::viewParamsIgnoredOnceViewExists()
{
    // Declared before the controller and so destroyed after it. The view ends up as a child of
    // this widget, which deletes it.
    QWidget parent;
    RecordingController controller("first");
    // Without reset the absent keys keep their values; with reset they go back to defaults.
    controller.setViewParams({{"window_flags", 0}, {"show_title", true}}, false);
    // Only the ratio changes in this call. The skin "first", the window flags 0 and the shown
    // title from before must survive it.
    controller.setViewParams({{"aspect_ratio", QSize(4, 3)}}, false);
    QCOMPARE(controller.privateController()->skin, QString("first"));
    QCOMPARE(controller.privateController()->windowFlags, 0);
    QVERIFY(controller.privateController()->showTitle);
    // With reset, each key not given falls back: the flags from 0 to 1, the title from shown to
    // not shown, the ratio from 4x3 to 0x0. Only the skin is taken from the map.
    controller.setViewParams({{"skin", "second"}}, true);
    QCOMPARE(controller.privateController()->skin, QString("second"));
    QCOMPARE(controller.privateController()->windowFlags, 1);
    QVERIFY(!controller.privateController()->showTitle);
    QCOMPARE(controller.privateController()->aspectRatio, QSize(0, 0));

    controller.setParentWidget(&parent);
    QWidget *view = controller.mainView(true);
    QCOMPARE(view->parentWidget(), &parent);
    // With a view in place both setters must leave everything as it is, even with reset. The
    // stored values would otherwise no longer describe the window that was built from them.
    controller.setViewParams({{"skin", "third"}, {"custom_layout", true}}, true);
    controller.setParentWidget(nullptr);
    QCOMPARE(controller.privateController()->skin, QString("second"));
    QVERIFY(!controller.privateController()->customLayout);
    QCOMPARE(controller.privateController()->parentWidget, &parent);
}

void TestKivoRoomController::configuration_data()
{
    // A single object is expected as a list of one element, so callers can treat it like an array.
    // Content that is broken, is a bare number or cannot be found gives an empty list and not an
    // error.
    QTest::addColumn<QString>("skin");
    QTest::addColumn<int>("elements");
    QTest::newRow("object") << "tst_room_object" << 1;
    QTest::newRow("array of three") << "tst_room_array" << 3;
    QTest::newRow("broken") << "tst_room_broken" << 0;
    QTest::newRow("number") << "tst_room_number" << 0;
    QTest::newRow("missing") << "tst_room_missing" << 0;
    QTest::newRow("no skin") << "" << 0;
}

void TestKivoRoomController::configuration()
{
    QFETCH(QString, skin);
    QFETCH(int, elements);
    RecordingController controller(skin);
    // The configuration is read while the view is made, so this call has to come before
    // configuration() is asked.
    controller.mainView(true);
    QCOMPARE(controller.configuration().size(), elements);
    if (skin == "tst_room_object")
        QCOMPARE(controller.configuration().first().toMap().value("tool").toString(), QString("chat"));
    if (skin == "tst_room_array")
        QCOMPARE(controller.configuration().last().toMap().value("name").toString(), QString("c"));
    // Tried once: a view made again does not read again.
    QCOMPARE(controller.privateController()->configRead, !skin.isEmpty());
}

void TestKivoRoomController::uninitializeClosesTheView()
{
    // The view has to go in both cases, whether closing the widget deletes it through the
    // attribute or the controller has to see to that itself.
    for (bool deleteOnClose : {false, true}) {
        RecordingController controller;
        // A QPointer turns null when the widget is deleted, so the end of the view can be checked
        // without touching freed memory.
        QPointer<QWidget> view = controller.mainView(true);
        view->setAttribute(Qt::WA_DeleteOnClose, deleteOnClose);
        ready(&controller, 1, 0);
        ready(&controller, 3, 0);
        controller.calls.clear();
        KivoLogCapture log;
        uninitialize(&controller);
        // Although reasons 1 and 3 were loaded, no unload hook runs on this path. The marks and
        // the ready state are cleared all the same, as the checks below show.
        QCOMPARE(controller.calls, (QStringList{"viewWillUninit", "onUninitView view:1", "viewDidUninit"}));
        QVERIFY(log.contains(QString("[RoomBaseCtrl][KivoRoomControllerPrivate::uninitialize] try close main view of "
                                     "RecordingController, deleteOnClose? %1")
                                 .arg(int(deleteOnClose))));
        // Disconnected first: the destruction is not reported as one from outside.
        QTRY_VERIFY(view.isNull());
        // Checked only after the view is gone: the report would come with the destruction, so an
        // earlier look would prove nothing.
        QVERIFY(!log.contains("[destroyed]"));
        QVERIFY(!controller.mainView(false));
        QVERIFY(!controller.isLoaded(1) && !controller.isLoaded(3));
        QVERIFY(!controller.privateController()->readyStates.value(1));
    }
}

void TestKivoRoomController::viewDestroyedFromOutside()
{
    RecordingController controller;
    QWidget *view = controller.mainView(true);
    ready(&controller, 1, 0);
    controller.privateController()->increaseLoadCount();
    KivoLogCapture log;
    // Deletes the view behind the controller's back. The controller has to notice and drop its
    // pointer, or mainView(false) would hand out a dangling one.
    delete view;
    QVERIFY(log.contains("[RoomBaseCtrl][KivoRoomController::onInitView] [destroyed] main view of "
                         "RecordingController"));
    QVERIFY(!controller.mainView(false));
    // A new view; reason 1 is still loaded, so no hook runs again (outside a room nothing is
    // delivered late anyway).
    controller.calls.clear();
    // The marks belong to the controller and not to the view, so they survive its loss. This
    // differs from uninitialize(), which clears them.
    QVERIFY(controller.mainView(true));
    QCOMPARE(controller.calls, QStringList{"viewDidInit"});
    QVERIFY(controller.isLoaded(1));
}

void TestKivoRoomController::detachedViewGoesWithTheController()
{
    // A view still in its window belongs to the window; one taken back from it (no parent
    // left) is deleted with its controller.
    QWidget window;
    // On the heap because the test has to end the controller while the window and its view live
    // on.
    auto *controller = new RecordingController;
    controller->setParentWidget(&window);
    QPointer<QWidget> inWindow = controller->mainView(true);
    QVERIFY(inWindow && inWindow->parent());
    delete controller;
    // The window is still the view's parent and will delete it. The controller must keep its hands
    // off, or the widget would be deleted twice.
    QVERIFY(inWindow);

    controller = new RecordingController;
    controller->setParentWidget(&window);
    QPointer<QWidget> detached = controller->mainView(true);
    // Without a parent no other widget would ever delete the view, so that duty falls to the
    // controller's destructor.
    detached->setParent(nullptr);
    delete controller;
    QVERIFY(!detached);
}

void TestKivoRoomController::networkStateNeedsAView()
{
    RecordingController controller;
    controller.privateController()->notifyNetworkState(true, 3);
    QVERIFY(controller.calls.isEmpty());
    controller.mainView(true);
    controller.calls.clear();
    // The flag selects the hook: true reaches handleNetworkBroken and false handleReconnect, each
    // with the error passed along.
    controller.privateController()->notifyNetworkState(true, 3);
    controller.privateController()->notifyNetworkState(false, 0);
    QCOMPARE(controller.calls, (QStringList{"broken 3", "reconnect 0"}));
}

void TestKivoRoomController::showInParent()
{
    QWidget first;
    QWidget second;
    first.resize(400, 300);
    RecordingController controller;
    // Makes the view when there is none yet, puts it into the given parent and shows it in one
    // call.
    controller.showMainView(&first);
    QWidget *view = controller.mainView(false);
    QVERIFY(view);
    QCOMPARE(view->parentWidget(), &first);
    // isHidden() is used because the parent itself is never shown. isVisible() would stay false
    // for a child of an invisible window even after show().
    QVERIFY(!view->isHidden());
    QCOMPARE(controller.calls.count("viewDidInit"), 1);

    // The same parent again: only shown.
    view->hide();
    controller.showMainView(&first);
    QVERIFY(!view->isHidden());
    QCOMPARE(view->parentWidget(), &first);

    // Another parent: the view moves there.
    controller.showMainView(&second);
    QCOMPARE(view->parentWidget(), &second);
    QVERIFY(!view->isHidden());
    QCOMPARE(controller.calls.count("viewDidInit"), 1);

    controller.hideMainView();
    QVERIFY(view->isHidden());
}

void TestKivoRoomController::registersWithTheManager()
{
    // Outside a room service nothing registers.
    RecordingController alone;
    QVERIFY(!alone.parent());

    core()->initRoomService();
    KivoRoomControllerManager *manager = core()->roomService()->roomControllerManager();
    KivoLogCapture log;
    // The constructor registers the controller and makes the manager its parent, so it must be on
    // the heap. Adding it again by hand is refused, as is null.
    auto *controller = new RecordingController(QString(), nullptr);
    QCOMPARE(controller->parent(), manager);
    QVERIFY(log.contains("[CtrlMgr][KivoRoomControllerManager::addController] "));
    QVERIFY(!manager->addController(controller));
    QVERIFY(!manager->addController(nullptr));
    QCOMPARE(manager->controller<RecordingController>(false), controller);

    // Named lookup, and a new named controller made on demand.
    controller->setObjectName("0");
    QCOMPARE(manager->controller<RecordingController>("0", false), controller);
    QVERIFY(!manager->controller<RecordingController>("1", false));
    // The last argument decides what a failed lookup does: false returns null, true makes a
    // controller, names it and registers it. Name "1" must not match the existing "0".
    RecordingController *second = manager->controller<RecordingController>("1", true);
    QVERIFY(second && second != controller);
    QCOMPARE(second->objectName(), QString("1"));
    QCOMPARE(second->parent(), manager);

    // Removal runs the uninitialise phases; a destroyed controller just leaves the registry.
    second->mainView(true);
    second->calls.clear();
    // Removal closes the view and ends the registration but does not delete the object. That is
    // why the test deletes it itself a few lines down.
    manager->removeController(second);
    QCOMPARE(second->calls, (QStringList{"viewWillUninit", "onUninitView view:1", "viewDidUninit"}));
    QVERIFY(!manager->controller<RecordingController>("1", false));
    delete second;
    // Still registered when deleted. The lookup after it must return null, which shows that no
    // stale pointer stays behind.
    delete controller;
    QVERIFY(!manager->controller<RecordingController>(false));

    // The manager's end uninitialises and deletes what is still registered.
    QPointer<RecordingController> last = new RecordingController(QString(), nullptr);
    last->mainView(true);
    core()->uninitRoomService();
    QVERIFY(last.isNull());
}

void TestKivoRoomController::lateEnterLoadInsideARoom()
{
    // The engine's test face must exist before the room service starts and is destroyed only after
    // the service has ended.
    KivoRoomEngineTesting::instance();
    core()->initRoomService();
    KivoRoomManager *rooms = core()->roomService()->roomEngine()->roomManager();
    // The spy is attached before enter() so that the result cannot slip by. enter() returning true
    // means only that the request was accepted; the result arrives later through the event loop.
    QSignalSpy entered(rooms, &KivoRoomManager::enterResult);
    QVERIFY(rooms->enter("r1", "Weekly", "me", "Me", 1));
    QVERIFY(entered.wait(30000));
    QCOMPARE(entered.first().first().toInt(), 0);
    QVERIFY(rooms->currentRoom());

    // Entered before the views exist: the manager marked them ready.
    auto *waiting = new RecordingController(QString(), nullptr);
    auto *prepared = new RecordingController(QString(), nullptr);
    for (RecordingController *each : {waiting, prepared})
        ready(each, 1, 0);
    // The check answers whether the room counts as prepared. A late view gets reason 1 in both
    // cases, but reason 3 only when the answer is true, so one controller stops after the enter
    // load.
    waiting->privateController()->setPreparedCheck([] { return false; });
    prepared->privateController()->setPreparedCheck([] { return true; });

    waiting->mainView(true);
    QCOMPARE(waiting->calls, QStringList{"viewDidInit"} + loadHooks(1, 0));
    QVERIFY(waiting->isLoaded(1) && !waiting->isLoaded(3));
    // Unlike the direct phases in the other tests, a late load raises the count itself.
    QCOMPARE(waiting->privateController()->loadCount, 1);

    prepared->mainView(true);
    QCOMPARE(prepared->calls, QStringList{"viewDidInit"} + loadHooks(1, 0) + loadHooks(3, 0));
    QVERIFY(prepared->isLoaded(1) && prepared->isLoaded(3));

    // After a disconnect and a new view, the late load is an enter again.
    unload(waiting, 1, 0);
    ready(waiting, 1, 0);
    uninitialize(waiting);
    ready(waiting, 1, 0);
    waiting->calls.clear();
    waiting->mainView(true);
    QCOMPARE(waiting->calls, QStringList{"viewDidInit"} + loadHooks(2, 0));

    // Ends the service first, which also deletes the two registered controllers, and only then the
    // engine face it was running on.
    core()->uninitRoomService();
    KivoRoomEngineTesting::destroy();
}

QTEST_MAIN(TestKivoRoomController)
#include "tst_kivoroomcontroller.moc"
