// The account-bound controllers: the phases the manager fans out for sign-in, failed sign-in,
// kick-out and sign-out, the late load of a view built after sign-in, registration and the
// typed lookup, the main view and its configuration, and the teardown by removal, by the
// manager's destruction and by the account service's.

#include "home/kivoaccountcontroller.h"
#include "home/kivoaccountcontrollermanager.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/oscompat/kivoscreens.h"
#include "services/kivoaccountservice.h"
#include "services/kivocoreservice.h"
#include "tests/support/kivofakescreens.h"
#include "tests/support/kivologcapture.h"

#include <QPointer>
#include <QtTest>

namespace {
// The hooks of every recording controller land here, in call order.
QStringList g_trace;
} // namespace

// Records every hook as "<name> <hook> [<reason> <error>]".
class RecordingController : public KivoAccountController
{
    Q_OBJECT

public:
    // The skin goes to the base class, while the name is only the prefix of this controller's
    // trace entries, so that two controllers in one test can be told apart.
    explicit RecordingController(const QString &skin, const QString &name, QObject *parent = nullptr)
        : KivoAccountController(skin, parent)
        , m_name(name)
    {
    }
    // The manager's lookup with the create flag ends up here: a controller it makes has an empty
    // skin and traces as "R".
    explicit RecordingController(QObject *parent)
        : RecordingController(QString(), QStringLiteral("R"), parent)
    {
    }

    QVariantList config() const { return configuration(); }

protected:
    // The entry is written before the base runs, so the trace keeps the order of the calls. The
    // base must still run, because configuration() compares what it has read.
    void loadConfig() override
    {
        record("loadConfig");
        KivoAccountController::loadConfig();
    }
    void onInitView() override
    {
        record("onInitView");
        KivoAccountController::onInitView();
    }
    void viewDidInit() override { record("viewDidInit"); }
    // The load and unload hooks only record and do not call the base class, so the trace shows
    // when they are called and with which numbers.
    void viewWillLoad(int reason, int error) override { record("viewWillLoad", reason, error); }
    void loadView(int reason, int error) override { record("loadView", reason, error); }
    void viewDidLoad(int reason, int error) override { record("viewDidLoad", reason, error); }
    void viewWillUnload(int reason, int error) override { record("viewWillUnload", reason, error); }
    void unloadView(int reason, int error) override { record("unloadView", reason, error); }
    void viewDidUnload(int reason, int error) override { record("viewDidUnload", reason, error); }
    void viewWillUninit() override { record("viewWillUninit"); }
    // mainView(false) looks without building, so the entry tells whether the view still exists at
    // this point of the teardown. With true the query itself could build a new view.
    void onUninitView() override { record(mainView(false) ? "onUninitView view" : "onUninitView"); }
    void viewDidUninit() override { record("viewDidUninit"); }
    void handlePreferenceUpdated() override { record("handlePreferenceUpdated"); }

private:
    void record(const char *hook) { g_trace << QStringLiteral("%1 %2").arg(m_name, QLatin1String(hook)); }
    // The two-argument arg() fills %1 and %2 in one pass, then each single arg() fills the lowest
    // place left, so the reason lands in %3 and the error in %4. Name "A", hook "loadView", reason
    // 1 and error 0 give "A loadView 1 0".
    void record(const char *hook, int reason, int error)
    {
        g_trace << QStringLiteral("%1 %2 %3 %4").arg(m_name, QLatin1String(hook)).arg(reason).arg(error);
    }

    QString m_name;
};

// A second controller type for the lookup.
class OtherController : public KivoAccountController
{
    Q_OBJECT

public:
    // No test builds one. The type is only asked for while a RecordingController is registered, to
    // show that the lookup goes by type and does not return whichever controller is there.
    explicit OtherController(QObject *parent)
        : KivoAccountController(QStringLiteral("other"), parent)
    {
    }
};

namespace {

// Builds expected entries in the format of the three-argument record(); a change to one format
// needs the same change in the other. The hook "loadView" for "A" with reason 2 and error 0 gives
// "A loadView 2 0".
QStringList hooks(const QString &name, const QStringList &names, int reason, int error)
{
    QStringList out;
    for (const QString &hook : names)
        out << QStringLiteral("%1 %2 %3 %4").arg(name, hook).arg(reason).arg(error);
    return out;
}

QStringList loadHooks(const QString &name, int reason, int error)
{
    return hooks(name, {"viewWillLoad", "loadView", "viewDidLoad"}, reason, error);
}

QStringList unloadHooks(const QString &name, int reason, int error)
{
    return hooks(name, {"viewWillUnload", "unloadView", "viewDidUnload"}, reason, error);
}

// These entries carry no numbers, because the build hooks go through the one-argument record().
QStringList buildHooks(const QString &name)
{
    return {name + " loadConfig", name + " onInitView", name + " viewDidInit"};
}

// Asks anew on every call instead of keeping the pointer: the manager comes and goes with the
// account service and is null once that is uninitialised.
KivoAccountControllerManager *manager()
{
    return kivoAccountControllerManager();
}

} // namespace

class TestKivoAccountController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void signInBeforeTheView();
    void phasesRunAcrossControllersOneAtATime();
    void failedSignInShowsTheErrorOnly();
    void closedViewIsRebuiltAndReloaded();
    void registrationAndLookup();
    void mainViewFromViewParameters();
    void configuration_data();
    void configuration();
    void showCentredOrMaximised();
    void showInParent();
    void removalUninitialisesWithoutDeleting();
    void managerDestructionTearsDownPhaseByPhase();
    void destroyedControllerIsDropped();
};

// QtTest runs init() and cleanup() around every test function and every data row, so each row of
// configuration() gets a fresh account service too. The trace is global and would otherwise keep
// the entries of the test before.
void TestKivoAccountController::init()
{
    g_trace.clear();
    KivoCoreService::instance()->initAccountService();
    QVERIFY(manager());
}

// The manager destruction test has already uninitialised the service when it gets here, so a
// second call has to do nothing.
void TestKivoAccountController::cleanup()
{
    KivoCoreService::instance()->uninitAccountService();
    QVERIFY(!manager());
}

void TestKivoAccountController::signInBeforeTheView()
{
    auto *controller = new RecordingController(QString(), "A");
    // Created without a parent; addController() makes it a child of the manager, which then
    // deletes it, so the test must not.
    QVERIFY(manager()->addController(controller));
    QCOMPARE(controller->parent(), manager());

    // Signed in, no view yet: nothing runs.
    manager()->onAccountLoginSucceed();
    QVERIFY(manager()->isLogin());
    QVERIFY(KivoCoreService::instance()->accountService()->isLogined());
    QVERIFY(g_trace.isEmpty());

    // The first view runs the missed sign-in load once.
    QWidget *view = controller->mainView(true);
    QVERIFY(view);
    // One call builds and loads: first the three build hooks, then the three load hooks with
    // reason 1 and error 0.
    QCOMPARE(g_trace, buildHooks("A") + loadHooks("A", 1, 0));
    QVERIFY(controller->isLoaded(1));
    g_trace.clear();
    QCOMPARE(controller->mainView(true), view);
    // The controller is already loaded for reason 1, so a repeated sign-in event adds no hooks.
    manager()->onAccountLoginSucceed();
    QVERIFY(g_trace.isEmpty());

    // Kick-out: reason 1 with the kick-out reason.
    KivoLogCapture log;
    manager()->onAccountKickout(7);
    QCOMPARE(g_trace, unloadHooks("A", 1, 7));
    QVERIFY(!controller->isLoaded(1));
    QVERIFY(!manager()->isLogin());
    QVERIFY(log.contains("[ERROR][AccountCtrlManager][KivoAccountControllerManager::onAccountKickout] reason: 7, "
                         "account kickoutd"));

    // Signed in again with the view in place: loaded at once.
    g_trace.clear();
    manager()->onAccountLoginSucceed();
    QCOMPARE(g_trace, loadHooks("A", 1, 0));
    QVERIFY(log.contains("[AccountCtrlManager][KivoAccountControllerManager::onAccountLoginSucceed] entry"));

    // Sign-out: the will-log-out event unloads (reason 2) and keeps the flag; the completed
    // sign-out only clears it.
    g_trace.clear();
    manager()->onAccountWillLogout();
    QCOMPARE(g_trace, unloadHooks("A", 2, 0));
    QVERIFY(manager()->isLogin());
    manager()->onAccountLogout();
    // The trace was not cleared after the will-log-out event, so finding the same three entries
    // shows that the completed sign-out did not unload a second time.
    QCOMPARE(g_trace, unloadHooks("A", 2, 0));
    QVERIFY(!manager()->isLogin());
    // Neither of the two texts contains the other, so each check needs a log entry of its own.
    QVERIFY(log.contains("unload for account will leave"));
    QVERIFY(log.contains("unload for account leave"));
    // The view stays.
    QCOMPARE(controller->mainView(false), view);
}

void TestKivoAccountController::phasesRunAcrossControllersOneAtATime()
{
    auto *first = new RecordingController(QString(), "A");
    auto *second = new RecordingController(QString(), "B");
    manager()->addController(first);
    manager()->addController(second);
    // Both views are built before the sign-in, because a controller without a view leaves the load
    // for later and would take no part in these phases.
    first->mainView(true);
    second->mainView(true);
    g_trace.clear();

    manager()->onAccountLoginSucceed();
    // A phase ends for both controllers before the next one begins, in the order of registration.
    // A loop that finished A before it started B would put "A loadView 1 0" second and fail here.
    QCOMPARE(g_trace, QStringList({"A viewWillLoad 1 0", "B viewWillLoad 1 0", "A loadView 1 0", "B loadView 1 0",
                                   "A viewDidLoad 1 0", "B viewDidLoad 1 0"}));
    g_trace.clear();
    manager()->onAccountWillLogout();
    QCOMPARE(g_trace, QStringList({"A viewWillUnload 2 0", "B viewWillUnload 2 0", "A unloadView 2 0",
                                   "B unloadView 2 0", "A viewDidUnload 2 0", "B viewDidUnload 2 0"}));

    // Preference changes reach every controller once, signed in or not.
    g_trace.clear();
    manager()->onAccountLogout();
    // The trace was cleared before the sign-out, so the two entries also show that the sign-out
    // called no hook: the unload had already run.
    manager()->onPreferenceUpdated(true);
    QCOMPARE(g_trace, QStringList({"A handlePreferenceUpdated", "B handlePreferenceUpdated"}));
}

void TestKivoAccountController::failedSignInShowsTheErrorOnly()
{
    auto *controller = new RecordingController(QString(), "A");
    manager()->addController(controller);
    controller->mainView(true);
    g_trace.clear();

    KivoLogCapture log;
    // The failure code travels in the error argument, through the same three load hooks as a
    // successful sign-in and with the same reason 1.
    manager()->onAccountLoginFailed(10013);
    QCOMPARE(g_trace, loadHooks("A", 1, 10013));
    // All three load hooks have run, viewDidLoad included, yet the controller does not count as
    // loaded. That is why the unload events that follow call no hooks.
    QVERIFY(!controller->isLoaded(1));
    QVERIFY(!manager()->isLogin());
    QVERIFY(log.contains("[ERROR][AccountCtrlManager][KivoAccountControllerManager::onAccountLoginFailed] error "
                         "code: 10013, account enter failed"));

    // Never loaded: unload events only clear the marks.
    g_trace.clear();
    manager()->onAccountKickout(3);
    manager()->onAccountWillLogout();
    manager()->onAccountLogout();
    QVERIFY(g_trace.isEmpty());

    // A failed sign-in does not make a later view load.
    controller->closeMainView();
    // The view is deleted later, from the event loop, which QTRY_VERIFY keeps running until the
    // view is gone. Without the wait, the next mainView(true) could still find the old view.
    QTRY_VERIFY(!controller->mainView(false));
    g_trace.clear();
    controller->mainView(true);
    QCOMPARE(g_trace, buildHooks("A"));
}

void TestKivoAccountController::closedViewIsRebuiltAndReloaded()
{
    auto *controller = new RecordingController(QString(), "A");
    manager()->addController(controller);
    manager()->onAccountLoginSucceed();
    // QPointer turns null when the widget is deleted, so the test can watch the deletion without
    // using a dead pointer.
    QPointer<QWidget> view = controller->mainView(true);
    QVERIFY(controller->isLoaded(1));

    // The view deletes itself on close; the controller forgets it and is no longer loaded.
    KivoLogCapture log;
    controller->closeMainView();
    QTRY_VERIFY(view.isNull());
    QVERIFY(!controller->mainView(false));
    QVERIFY(!controller->isLoaded(1));
    QVERIFY(log.contains("[AccountBaseCtrl][KivoAccountControllerPrivate::onMainViewDestroyed] [destroyed] main "
                         "view of RecordingController"));

    // Shown again while signed in: a new view, loaded again (the configuration is read once).
    g_trace.clear();
    // No view exists here, so the show call has to build one itself, with the same hooks as
    // mainView(true).
    controller->showMainView();
    QWidget *again = controller->mainView(false);
    QVERIFY(again);
    QVERIFY(again->isVisible());
    QCOMPARE(g_trace, buildHooks("A") + loadHooks("A", 1, 0));
    QVERIFY(controller->isLoaded(1));

    // Closing and nothing else: hide and close without a view do nothing.
    controller->closeMainView();
    QTRY_VERIFY(!controller->mainView(false));
    controller->hideMainView();
    controller->closeMainView();
}

void TestKivoAccountController::registrationAndLookup()
{
    // Without the create flag nothing is made or registered.
    QVERIFY(!manager()->controller<RecordingController>(false));
    // Asked twice, so that a controller left behind by the first lookup would show up in the
    // second.
    QVERIFY(!manager()->controller<RecordingController>(false));
    QVERIFY(manager()->findChildren<KivoAccountController *>().isEmpty());

    KivoLogCapture log;
    auto *made = manager()->controller<RecordingController>(true);
    QVERIFY(made);
    QCOMPARE(made->parent(), manager());
    // The flag creates a controller only while none of the type is registered; after that both
    // forms return the same one.
    QCOMPARE(manager()->controller<RecordingController>(true), made);
    QCOMPARE(manager()->controller<RecordingController>(false), made);
    QVERIFY(!manager()->controller<OtherController>(false));
    // The log names the controller by its address, written as a decimal number.
    QVERIFY(log.contains(QStringLiteral("[AccountCtrlManager][KivoAccountControllerManager::addController] %1")
                             .arg(reinterpret_cast<quintptr>(made))));
    // This controller was made while signed out. The check has to come before the sign-in, as the
    // same capture later holds this text for the second controller.
    QVERIFY(!log.contains("already login, can load"));

    // A null pointer and a controller that is already registered are both refused with false. A
    // controller listed twice would get every phase twice.
    QVERIFY(!manager()->addController(nullptr));
    QVERIFY(!manager()->addController(made));

    // Registered while signed in: ready, but nothing loads before the view exists.
    manager()->onAccountLoginSucceed();
    g_trace.clear();
    auto *other = new RecordingController(QString(), "B");
    QVERIFY(manager()->addController(other));
    QVERIFY(log.contains("[AccountCtrlManager][KivoAccountControllerManager::addController] already login, can load"));
    QVERIFY(g_trace.isEmpty());
    // Building the first view makes up for the sign-in load, although the sign-in came before the
    // controller was even registered.
    other->mainView(true);
    QCOMPARE(g_trace, buildHooks("B") + loadHooks("B", 1, 0));
}

void TestKivoAccountController::mainViewFromViewParameters()
{
    QWidget parent;
    // The controller stands alone, without a manager, as only its view matters here. It is
    // declared after the parent widget and so is destroyed before it.
    RecordingController controller(QStringLiteral("conference_home"), "A");
    QVERIFY(!controller.mainView(false));
    auto *window = qobject_cast<KivoWindow *>(controller.mainView(true, &parent));
    QVERIFY(window);
    QCOMPARE(window->objectName(), QStringLiteral("conference_home"));
    QCOMPARE(window->parentWidget(), &parent);
    QCOMPARE(window->windowFlagsOfKivo(), 1);
    QCOMPARE(window->aspectRatioFlag(), 1);
    QVERIFY(window->isDeleteOnClose());
    // mainView() builds the window but leaves it hidden; showing it is the task of showMainView().
    QVERIFY(window->isHidden());
    QVERIFY(window->titleBar());
    QVERIFY(window->titleBar()->isHidden());

    // The parent is recorded only while no view exists; a built view is returned as it is.
    QWidget elsewhere;
    QCOMPARE(controller.mainView(true, &elsewhere), window);
    QCOMPARE(window->parentWidget(), &parent);
    QCOMPARE(g_trace.count("A onInitView"), 1);
    // The window is deleted directly instead of being closed, and the controller must forget it in
    // this case too. The deletion also takes it out of the parent's children, so the parent does
    // not delete it again.
    delete window;
    QVERIFY(!controller.mainView(false));
}

void TestKivoAccountController::configuration_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<QVariantList>("expected");
    // A top-level object is expected as a list holding that one map, whereas a top-level array
    // gives its elements as they are, of mixed types. The remaining rows expect an empty list.
    const QVariantMap object{{"refresh", 500}, {"pages", QVariantList{"home", "day", "week"}}};
    QTest::newRow("object") << "tst_account_object" << QVariantList{object};
    QTest::newRow("array") << "tst_account_array" << QVariantList{QVariantMap{{"name", "a"}}, 2, "three"};
    QTest::newRow("broken") << "tst_account_broken" << QVariantList();
    QTest::newRow("bare string") << "tst_account_text" << QVariantList();
    QTest::newRow("missing") << "tst_account_missing" << QVariantList();
    QTest::newRow("no skin") << QString() << QVariantList();
}

void TestKivoAccountController::configuration()
{
    QFETCH(QString, skin);
    QFETCH(QVariantList, expected);
    RecordingController controller(skin, "A");
    // The configuration stays empty until the first view is built, since loadConfig runs as part
    // of that build.
    QVERIFY(controller.config().isEmpty());
    controller.mainView(true);
    QCOMPARE(controller.config(), expected);
    // QVariant's == can count values of different types as equal, so the type of the first element
    // is compared apart. The guard is needed because first() must not be called on an empty list.
    if (!expected.isEmpty())
        QCOMPARE(controller.config().first().type(), expected.first().type());
}

void TestKivoAccountController::showCentredOrMaximised()
{
    KivoFakeScreens screens({KivoFakeScreens::screen("main", QRect(0, 0, 1600, 1000))});
    // The small rectangle only picks the screen. That screen is 1000 high but leaves 960 to
    // windows, and the centring has to use the smaller area.
    const QRect area = KivoScreens::screenOf(QRect(0, 0, 10, 10)).availableGeometry;
    QCOMPARE(area, QRect(0, 0, 1600, 960));

    RecordingController controller(QString(), "A");
    controller.mainView(true)->resize(400, 300);
    controller.showMainView(false);
    QWidget *view = controller.mainView(false);
    QVERIFY(view->isVisible());
    QVERIFY(!view->isMaximized());
    // Centred in the available area: x = (1600 - 400) / 2 = 600 and y = (960 - 300) / 2 = 330. The
    // full height would give 350.
    QCOMPARE(view->geometry(), QRect(600, 330, 400, 300));

    // Moved away, then shown maximised: centred again first, then maximised.
    view->hide();
    view->move(5, 5);
    controller.showMainView(true);
    QVERIFY(view->isVisible());
    QVERIFY(view->windowState() & Qt::WindowMaximized);
    // The normal geometry is the one the window returns to when it is no longer maximised. Had it
    // stayed at (5, 5), its centre would be (204, 154) and not (799, 479).
    QCOMPARE(view->normalGeometry().center(), area.center());
}

void TestKivoAccountController::showInParent()
{
    QWidget first;
    QWidget second;
    first.resize(400, 300);
    RecordingController controller(QString(), "A");
    controller.showMainView(&first);
    auto *view = qobject_cast<KivoWindow *>(controller.mainView(false));
    QVERIFY(view);
    // Built for that parent: a window it owns.
    QCOMPARE(view->parentWidget(), &first);
    QVERIFY(view->isWindow());
    // isHidden() tells only whether the view itself is hidden. The parents in this test are not
    // shown, and isVisible() would be false for a child of such a parent.
    QVERIFY(!view->isHidden());
    QVERIFY(view->isKeptInBoundingCenter());

    // The same parent again: only shown.
    view->hide();
    controller.showMainView(&first);
    QVERIFY(!view->isHidden());

    // Another parent: the view moves there; a child view is shown as it is.
    controller.showMainView(&second);
    QCOMPARE(view->parentWidget(), &second);
    QVERIFY(!view->isWindow());
    controller.hideMainView();
    QVERIFY(view->isHidden());
    // Asks for a maximised view, but the view is now embedded in its parent and not a window, so
    // it is shown without being maximised.
    controller.showMainView(true);
    QVERIFY(!view->isHidden());
    QVERIFY(!view->isMaximized());
    // One build serves the whole test: hiding, showing and changing the parent all keep the same
    // view.
    QCOMPARE(g_trace.count("A onInitView"), 1);
}

void TestKivoAccountController::removalUninitialisesWithoutDeleting()
{
    auto *controller = new RecordingController(QString(), "A");
    QPointer<RecordingController> alive(controller);
    manager()->addController(controller);
    manager()->onAccountLoginSucceed();
    QPointer<QWidget> view = controller->mainView(true);
    g_trace.clear();

    KivoLogCapture log;
    manager()->removeController(controller);
    // The controller was loaded, yet removal runs the uninit hooks alone, without unload hooks.
    // The word "view" in the second entry shows that the view still exists when onUninitView runs.
    QCOMPARE(g_trace, QStringList({"A viewWillUninit", "A onUninitView view", "A viewDidUninit"}));
    QVERIFY(log.contains("[AccountBaseCtrl][KivoAccountControllerPrivate::uninitialize] try close main view of "
                         "RecordingController, deleteOnClose? 1"));
    // The controller lets go of the view at once, while the widget may live on until the event
    // loop deletes it, hence the waiting check on the QPointer.
    QVERIFY(!controller->mainView(false));
    QVERIFY(!controller->isLoaded(1));
    QTRY_VERIFY(view.isNull());
    QVERIFY(alive);
    QCOMPARE(controller->parent(), manager());
    // The controller is still a child of the manager, which will delete it, but the lookup goes by
    // registration and no longer finds it.
    QVERIFY(!manager()->controller<RecordingController>(false));

    // No longer registered: events pass it by; removing it again does nothing.
    g_trace.clear();
    manager()->onAccountKickout(1);
    manager()->onPreferenceUpdated(false);
    manager()->removeController(controller);
    manager()->removeController(nullptr);
    QVERIFY(g_trace.isEmpty());

    // A fresh view after removal is not loaded: the ready mark went with the removal.
    manager()->onAccountLoginSucceed();
    controller->mainView(true);
    QCOMPARE(g_trace, buildHooks("A"));
}

void TestKivoAccountController::managerDestructionTearsDownPhaseByPhase()
{
    // A manager apart from the account service's own, so the test can delete it and still use the
    // other one afterwards.
    auto *own = new KivoAccountControllerManager(nullptr);
    auto *first = new RecordingController(QString(), "A");
    auto *second = new RecordingController(QString(), "B");
    own->addController(first);
    own->addController(second);
    // Only A gets a view, so the teardown covers a controller with a view and one without.
    QPointer<QWidget> firstView = first->mainView(true);
    QPointer<RecordingController> a(first);
    QPointer<RecordingController> b(second);
    g_trace.clear();

    delete own;
    QCOMPARE(g_trace, QStringList({"A viewWillUninit", "B viewWillUninit", "A onUninitView view", "B onUninitView",
                                   "A viewDidUninit", "B viewDidUninit"}));
    // The controllers are gone as soon as the delete returns, whereas the view may need a turn of
    // the event loop.
    QVERIFY(a.isNull());
    QVERIFY(b.isNull());
    QTRY_VERIFY(firstView.isNull());

    // The account service's own manager goes the same way, before the service itself.
    auto *registered = manager()->controller<RecordingController>(true);
    QPointer<RecordingController> c(registered);
    // Starts as true, so the final check also fails if the lambda never runs.
    bool signedInDuringTeardown = true;
    connect(registered, &QObject::destroyed, [&signedInDuringTeardown]() {
        KivoAccountService *account = KivoCoreService::instance()->accountService();
        signedInDuringTeardown = account && account->isLogined();
    });
    // Signs in first; otherwise the flag would turn false whatever the order of the teardown.
    manager()->onAccountLoginSucceed();
    g_trace.clear();
    KivoCoreService::instance()->uninitAccountService();
    QCOMPARE(g_trace, QStringList({"R viewWillUninit", "R onUninitView", "R viewDidUninit"}));
    QVERIFY(c.isNull());
    QVERIFY(!signedInDuringTeardown);
}

void TestKivoAccountController::destroyedControllerIsDropped()
{
    auto *first = new RecordingController(QString(), "A");
    auto *second = new RecordingController(QString(), "B");
    manager()->addController(first);
    manager()->addController(second);
    first->mainView(true);
    second->mainView(true);
    // Deleted without telling the manager first. If the manager kept the pointer, its next phase
    // would call into freed memory.
    delete first;
    // Cleared after the deletion, so nothing traced on the way out counts in the comparison.
    g_trace.clear();
    manager()->onAccountLoginSucceed();
    QCOMPARE(g_trace, loadHooks("B", 1, 0));
    QCOMPARE(manager()->controller<RecordingController>(false), second);
}

// QTEST_MAIN sets up the QApplication that widgets need. The .moc include that follows brings in
// the meta-object code for the Q_OBJECT classes defined in this source.
QTEST_MAIN(TestKivoAccountController)
#include "tst_kivoaccountcontroller.moc"
