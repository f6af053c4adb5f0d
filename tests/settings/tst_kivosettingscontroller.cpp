// The settings controller: one model for the whole run, the meeting hooks, the position
// function, the screen-count reaction and the application's access to the model through the
// app-misc service; the settings configuration and the pages it gives the window; building,
// placing, showing and hiding the window; tips and dialogs; what page changes start and stop.

#include "app/kivouitexts.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoutils/kivoautorun.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "settings/ikivosettingsplacement.h"
#include "settings/kivosecurityinfomodel.h"
#include "settings/kivosettingscontainer.h"
#include "settings/kivosettingscontroller.h"
#include "settings/kivosettingsmodel.h"
#include "settings/kivosettingsmodelprivate.h"
#include "settings/kivosettingspage.h"
#include "settings/kivosettingswatermarkpage.h"
#include "tests/support/kivofakescreens.h"
#include "settings/video/kivoobrinsourcemodel.h"
#include "video/kivovideosourceplayer.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoteststart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QStringListModel>
#include <QtTest>

// The configuration resources are switched by their registration functions, which must be
// named from the global namespace.
static void useProgramConfiguration()
{
    // Both configuration resources may be linked into this program, so the other one is taken out
    // before this one is registered. Cleaning up a resource that isn't registered does nothing, so
    // the pair can be called in either state.
    Q_CLEANUP_RESOURCE(tst_kivosettingscontroller_config);
    Q_INIT_RESOURCE(kivosettingsconfig);
}

// A test that wants this configuration must call it before its controller loads the settings
// configuration. It need not undo it, because init() switches back to the program's configuration
// before the next test.
static void useTestConfiguration()
{
    Q_CLEANUP_RESOURCE(kivosettingsconfig);
    Q_INIT_RESOURCE(tst_kivosettingscontroller_config);
}

namespace {

// A placement of the settings window that a test gives as a function.
struct FunctionPlacement : IKivoSettingsPlacement
{
    // Must be set before the controller asks for a position: calling an empty std::function
    // throws. The controller receives just the address of the struct, so the struct has to live as
    // long as a position may be asked for.
    std::function<QPoint(const QSize &)> place;
    QPoint settingsWindowPosition(const QSize &size) const override { return place(size); }
};

// Reduces the entries to their ids and keeps their order, so that one string list comparison
// covers the sorting as well as the content.
QStringList pageIdsOf(const QList<KivoSettingsController::PageConfigEntry> &entries)
{
    QStringList ids;
    for (const KivoSettingsController::PageConfigEntry &entry : entries)
        ids << entry.id;
    return ids;
}

// The page ids of the window's page list, top to bottom.
QStringList listedPages(KivoSettingsController &controller)
{
    QStringList ids;
    // Requires a built window, because container() is null until mainView() has been called. The
    // list is found by type alone, without an object name.
    QListWidget *list = controller.container()->findChild<QListWidget *>();
    for (int row = 0; row < list->count(); ++row)
        ids << list->item(row)->data(Qt::UserRole).toString();
    return ids;
}

} // namespace

// Qt Test calls init() before each test function and again before each data row. The tests build
// controllers of their own but share the process: the registered resources, the app-misc service
// and the settings file named after the application. A test that starts the service therefore also
// ends it, and the order of the two halves of the auto-run test matters.
class TestKivoSettingsController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void constructionModelAndDestruction();
    void meetingHooksAndPosition();
    void screenCountRebuildsScreenModes();
    void applicationModelThroughTheAppMiscService();
    void pageEntriesOfConfiguration_data();
    void pageEntriesOfConfiguration();
    void pageVisibility_data();
    void pageVisibility();
    void windowPagesFromConfiguration();
    void feedbackPageNeedsItsFeature();
    void programConfigurationListsEveryPage();
    void shadowLiesOutsideThePages();
    void placement();
    void showRefusedWhileRoomWindowsChange();
    void pageChangesDriveThePreview();
    void watermarkPageGetsTheDefaultWatermark();
    void autoRunRegisteredOnFirstBuildOnly();
    void tipsAndDialogs();
    void uninitializeTwice();
    void qualityPageFollowsTheModel();
    void qualityPageOpensOnTheModelsValues();
    void hotKeyWindowOverTheSettings();
    void devicePagesGetTheirLists();
};

void TestKivoSettingsController::initTestCase()
{
    // Runs once, before the first test, because later tests compare the window title and pick
    // dialog buttons by the kText_ strings.
    initUiTexts();
}

void TestKivoSettingsController::init()
{
    useProgramConfiguration();
    // Drops what the previous test forced or recorded. The shadow test, for one, leaves
    // composition forced on, while the placement test after it counts on a window of exactly 502
    // by 409.
    KivoUtilsTesting::reset();
}

void TestKivoSettingsController::constructionModelAndDestruction()
{
    KivoLogCapture log;
    // Built on the heap so that the test can choose the moment of destruction and then look at
    // what is left.
    auto *controller = new KivoSettingsController(nullptr);
    QVERIFY(log.contains("[Settings][KivoSettingsController::KivoSettingsController] [new controller] settings"));
    // No window is built by the controller's core.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());

    KivoSettingsModel *model = controller->model();
    QVERIFY(model);
    // Asking twice gives the same object: the model is made once per controller.
    QCOMPARE(controller->model(), model);
    // Without a QObject parent the model isn't deleted through the object tree, so its end has to
    // come from the controller itself. The guard below checks that it does.
    QVERIFY(!model->parent());
    // Without an app-misc service the file is named after the application.
    QCOMPARE(model->privateModel()->store.settings()->applicationName(), QCoreApplication::applicationName());
    QVERIFY(log.contains("[Settings][KivoSettingsModelPrivate::init] settings's path is "));

    // QPointer becomes null when the object it watches is destroyed, which makes it possible to
    // test for the deletion without touching freed memory.
    QPointer<KivoSettingsModel> guard(model);
    delete controller;
    QVERIFY(log.contains("[Settings][KivoSettingsController::~KivoSettingsController] [delete controller] settings"));
    QVERIFY(guard.isNull());
}

void TestKivoSettingsController::meetingHooksAndPosition()
{
    KivoSettingsController controller(nullptr);
    KivoLogCapture log;
    // Before the window was ever built: the log line and nothing else.
    controller.closeMainView();
    QVERIFY(log.contains("[Settings][KivoSettingsController::closeMainView] entry"));
    // Closing must not build the window just to hide it.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());

    controller.onRoomWindowChanging(true);
    controller.onRoomWindowChanging(false);
    // The log text is compared letter for letter, spelling included, so these strings have to
    // change together with the controller's.
    QVERIFY(log.contains("[Settings][KivoSettingsController::onRoomWindowChanging] room window is creating or destorying:true"));
    QVERIFY(log.contains("[Settings][KivoSettingsController::onRoomWindowChanging] room window is creating or destorying:false"));

    // The default position function has no preference; an installed one replaces it.
    QCOMPARE(controller.mainViewPosition(QSize(502, 409)), QPoint(0, 0));
    FunctionPlacement placement;
    // Returning the height as y shows that the size reaches the function unchanged: a size of 502
    // by 409 has to come back as (10, 409).
    placement.place = [](const QSize &size) { return QPoint(10, size.height()); };
    controller.setMainViewPositionFunc(&placement);
    QCOMPARE(controller.mainViewPosition(QSize(502, 409)), QPoint(10, 409));

    // A built window is hidden by closeMainView.
    QWidget *window = controller.mainView();
    // This first call of mainView() builds the window, and building leaves it hidden. It has to be
    // shown first, or the check for a hidden window would prove nothing.
    window->show();
    controller.closeMainView();
    QVERIFY(window->isHidden());
    controller.uninitialize();
}

void TestKivoSettingsController::screenCountRebuildsScreenModes()
{
    // Declared before the controller, so the fake screens are in place when the model first looks
    // at them and are still there when the controller is destroyed.
    KivoFakeScreens screens({KivoFakeScreens::screen("A", QRect(0, 0, 1920, 1080))});
    KivoSettingsController controller(nullptr);
    KivoSettingsModel *model = controller.model();
    // Attached after the model exists, so the count starts at zero and covers just the screens
    // added and removed below.
    QSignalSpy listed(model->privateModel(), &KivoSettingsModelPrivate::screenListChanged_toui);

    screens.addScreen(KivoFakeScreens::screen("B", QRect(1920, 0, 1920, 1080)));
    QCOMPARE(listed.size(), 1);
    // The signal carries a pointer to the list model, not a copy of its rows, so the row count has
    // to be read before the next screen change. Two screens give two rows.
    QCOMPARE(listed.last().at(0).value<QStringListModel *>()->rowCount(), 2);
    QCOMPARE(listed.last().at(1).toInt(), 1);
    QVERIFY(model->isMultiScreenMode());

    screens.removeScreen("B");
    // One more signal for the removal, which makes two in total. The list is back to a single row
    // and the multi-screen mode ends with it.
    QCOMPARE(listed.size(), 2);
    QCOMPARE(listed.last().at(0).value<QStringListModel *>()->rowCount(), 1);
    QVERIFY(!model->isMultiScreenMode());
    controller.uninitialize();
}

void TestKivoSettingsController::applicationModelThroughTheAppMiscService()
{
    // The free function has no model to give while no app-misc service runs. This also shows that
    // an earlier test left no service behind.
    QVERIFY(!kivoSettingsModel());
    KivoAppMiscService *misc = KivoTestStart::startAppMiscService();
    KivoSettingsModel *model = kivoSettingsModel();
    QVERIFY(model);
    // Both ways to the model lead to the same object, so a change made through one is seen through
    // the other.
    QCOMPARE(misc->settingsController()->model(), model);
    // Named after the build, in the folder the application object gives the ini files.
    QCOMPARE(model->privateModel()->store.settings()->applicationName(), misc->appName());
    QCOMPARE(model->privateModel()->store.settings()->organizationName(), misc->appName());
    QVERIFY(model->privateModel()->store.settings()->fileName().contains("/.settings/"));

    // The signed-in devices table tags this installation's device.
    const QString guid = misc->deviceGuid();
    QVERIFY(!guid.isEmpty());
    QVERIFY(model->securityInfoModel()->isLocalDevice(guid));
    // A guid that merely begins with this device's guid must not match: the comparison covers the
    // whole string.
    QVERIFY(!model->securityInfoModel()->isLocalDevice(guid + "-other"));

    // Ending the service takes the application's access to the model away again. From here on,
    // model and misc must not be used.
    KivoCoreService::instance()->uninitAppMiscService();
    QVERIFY(!kivoSettingsModel());
    KivoAppDCTesting::reset();
}

void TestKivoSettingsController::pageEntriesOfConfiguration_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("pages");
    // The size of the parsed list, which is not the number of pages: an object counts as one
    // element however many pages it holds.
    QTest::addColumn<int>("elements");

    // The indexes 1 and 2 put audio before camera although camera is written first. The entry for
    // about has no index, gets 1000000 and so goes last.
    QTest::newRow("index order, default last") << QByteArray(R"({"camera":{"index":2},"audio":{"index":1},"about":{}})")
                                              << QStringList{"audio", "camera", "about"} << 1;
    // With equal indexes the ids decide: network comes before record although the document names
    // record first.
    QTest::newRow("equal index keeps id order") << QByteArray(R"({"record":{"index":1},"network":{"index":1}})")
                                                << QStringList{"network", "record"} << 1;
    // A boolean, a string and an array are not page entries. They are skipped without spoiling the
    // camera entry beside them.
    QTest::newRow("non-object members ignored") << QByteArray(R"({"camera":{},"flag":true,"name":"x","list":[1]})")
                                                << QStringList{"camera"} << 1;
    // Parsing keeps both elements, hence 2, but the pages are taken from the first one, so camera
    // doesn't appear.
    QTest::newRow("array: first element only") << QByteArray(R"([{"audio":{}},{"camera":{}}])")
                                               << QStringList{"audio"} << 2;
    QTest::newRow("empty array") << QByteArray("[]") << QStringList() << 0;
    // Text that isn't valid JSON gives an empty list, the same result as an empty array, so
    // callers need no separate error path.
    QTest::newRow("broken document") << QByteArray(R"({"camera":)") << QStringList() << 0;
    QTest::newRow("bare number") << QByteArray("3") << QStringList() << 0;
}

void TestKivoSettingsController::pageEntriesOfConfiguration()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, pages);
    QFETCH(int, elements);
    const QVariantList config = KivoSettingsController::parseSettingsConfig(document);
    QCOMPARE(config.size(), elements);
    const QList<KivoSettingsController::PageConfigEntry> entries = KivoSettingsController::pageConfigsOf(config);
    QCOMPARE(pageIdsOf(entries), pages);
    for (const KivoSettingsController::PageConfigEntry &entry : entries) {
        // Reached in the first data row, the one with an about entry. That entry is an empty
        // object, so both values checked here are the defaults for missing members.
        if (entry.id == "about") {
            QCOMPARE(entry.index, 1000000);
            QCOMPARE(entry.visible, QStringLiteral("true"));
        }
    }
}

void TestKivoSettingsController::pageVisibility_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("visible");
    QTest::newRow("false") << QByteArray(R"({"visible":false})") << false;
    QTest::newRow("\"0\"") << QByteArray(R"({"visible":"0"})") << false;
    // Hiding isn't tied to a fixed set of words. Of the texts tried here, just "1", "true" and the
    // empty one show the page.
    QTest::newRow("\"no\"") << QByteArray(R"({"visible":"no"})") << false;
    // The comparison is case-sensitive: "True" hides the page while "true" shows it.
    QTest::newRow("\"True\"") << QByteArray(R"({"visible":"True"})") << false;
    QTest::newRow("\"1\"") << QByteArray(R"({"visible":"1"})") << true;
    QTest::newRow("true") << QByteArray(R"({"visible":true})") << true;
    // An empty text counts as no statement, and a page without a statement is shown, as in the row
    // below where the member is missing.
    QTest::newRow("empty") << QByteArray(R"({"visible":""})") << true;
    QTest::newRow("missing") << QByteArray(R"({})") << true;
}

void TestKivoSettingsController::pageVisibility()
{
    QFETCH(QByteArray, entry);
    QFETCH(bool, visible);
    // Wraps the row in a camera page, for example {"camera":{"visible":"0"}}, so the value takes
    // the same way through the parser as one from a real configuration. A JSON boolean arrives as
    // the text "true" or "false".
    const QVariantList config = KivoSettingsController::parseSettingsConfig("{\"camera\":" + entry + "}");
    const QList<KivoSettingsController::PageConfigEntry> entries = KivoSettingsController::pageConfigsOf(config);
    QCOMPARE(entries.size(), 1);
    QCOMPARE(KivoSettingsController::isPageVisible(entries.first().visible), visible);
}

void TestKivoSettingsController::windowPagesFromConfiguration()
{
    useTestConfiguration();
    KivoLogCapture log;
    KivoSettingsController controller(nullptr);
    controller.initialize();
    // The second call must not add the entries again: the list below still holds each of its nine
    // ids once.
    controller.initialize();
    QCOMPARE(pageIdsOf(controller.pageConfigs()),
             (QStringList{"network", "statistics", "watermark", "audio", "camera", "unknown_page", "about",
                          "accessibility", "feedback"}));
    // Loading the configuration builds nothing. The container comes into being with the window, in
    // mainView().
    QVERIFY(!controller.container());

    KivoWindow *window = controller.mainView();
    QCOMPARE(controller.mainView(), window);
    QCOMPARE(window->objectName(), QStringLiteral("settings"));
    QCOMPARE(window->size(), QSize(502, 409));
    QVERIFY(window->isHidden());
    // Hidden entries are not created; without its feature the feedback page is left out; an id
    // without a page class is reported.
    QCOMPARE(listedPages(controller), (QStringList{"audio", "camera", "about", "accessibility"}));
    // The first page in the list is the current one when nothing has been chosen yet.
    QCOMPARE(controller.container()->currentPageId(), QStringLiteral("audio"));
    QVERIFY(log.contains("[Settings][KivoSettingsController::connectUi] connect microphone page"));
    QVERIFY(log.contains("[Settings][KivoSettingsController::connectUi] connect camera page"));
    QVERIFY(log.contains("[Settings][KivoSettingsController::connectUi] connect information page"));
    QVERIFY(log.contains("[Settings][KivoSettingsController::connectUi] connect accessibility page"));
    // Exactly one such line, caused by unknown_page. More than one would mean that hidden entries
    // or the left-out feedback page also reach connectUi.
    QCOMPARE(log.matching("[ERROR][Settings][KivoSettingsController::connectUi] invalid params").size(), 1);
    QVERIFY(window->findChild<KivoToolButton *>("close_button"));
    QCOMPARE(window->findChild<QLabel *>("title_label")->text(), kText_setting);
    controller.uninitialize();
}

void TestKivoSettingsController::feedbackPageNeedsItsFeature()
{
    // The feature bits are set on a running service here. Without one, the feedback page stays
    // out, as the test above shows.
    KivoTestStart::startAppMiscService();
    useTestConfiguration();
    for (const bool enabled : {false, true}) {
        // Set before the controller is built, because the pages are created once, together with
        // the window. Each pass therefore needs a new controller as well. The value 8 turns the
        // feedback page on, 0 leaves it off.
        KivoAppDCTesting::setFeatureBits(enabled ? 8 : 0);
        KivoSettingsController controller(nullptr);
        controller.loadSettingsConfig();
        controller.mainView();
        QCOMPARE(listedPages(controller).contains("feedback"), enabled);
        controller.uninitialize();
    }
    KivoCoreService::instance()->uninitAppMiscService();
    // Clears the feature bits. The next test counts on the feedback page being absent.
    KivoAppDCTesting::reset();
}

void TestKivoSettingsController::programConfigurationListsEveryPage()
{
    KivoSettingsController controller(nullptr);
    controller.loadSettingsConfig();
    const QStringList every{"camera", "audio", "video_quality", "network", "record", "accessibility",
                            "statistics", "watermark", "feedback", "security", "about"};
    QStringList configured = pageIdsOf(controller.pageConfigs());
    // Equal size together with the search for each id below proves that both lists hold the same
    // eleven ids, with no extra and no duplicate. The order is left open, so the configuration may
    // be re-sorted without touching this test.
    QCOMPARE(configured.size(), every.size());
    for (const QString &id : every)
        QVERIFY2(configured.contains(id), qPrintable(id));
    controller.mainView();
    // Every listed page except feedback (its feature is off) exists and is wired.
    QStringList expected = configured;
    expected.removeAll("feedback");
    // Here the order counts too: the window has to list the remaining ten pages just as the
    // configuration sorts them.
    QCOMPARE(listedPages(controller), expected);
    controller.uninitialize();
}

// Where the desktop draws translucent windows, the window's shadow is added around the frame that
// holds the pages, so that the pages keep the room their fixed contents are laid out for.
void TestKivoSettingsController::shadowLiesOutsideThePages()
{
    KivoUtilsTesting::forceComposition(1);
    KivoSettingsController controller(nullptr);
    controller.loadSettingsConfig();
    KivoWindow *window = controller.mainView();
    const int shadow = KivoWindowShadowEffect::toLimitedBlurRadius(16, false);
    // With a shadow of 0 the size check below would pass without any shadow being added.
    QVERIFY(shadow > 0);
    // The shadow takes room on both sides, hence twice in each direction. A shadow of 16, for
    // example, would make the window 534 by 441.
    QCOMPARE(window->size(), QSize(502 + 2 * shadow, 409 + 2 * shadow));
    auto *frame = window->findChild<QWidget *>(QStringLiteral("settings_frame"));
    QVERIFY(frame);
    window->show();
    // The layout gives the frame its size once the window is shown and events have run, so the
    // test waits for it instead of looking once.
    QTRY_COMPARE(frame->size(), QSize(502, 409));
    QVERIFY(window->testAttribute(Qt::WA_TranslucentBackground));
    window->hide();
    controller.uninitialize();
}

void TestKivoSettingsController::placement()
{
    KivoFakeScreens screens({KivoFakeScreens::screen("A", QRect(0, 0, 1920, 1080)),
                             KivoFakeScreens::screen("B", QRect(1920, 0, 1280, 1024))});
    screens.setCursorPosition(QPoint(100, 100));
    KivoSettingsController controller(nullptr);
    controller.loadSettingsConfig();

    // Centred on the cursor's screen (halves rounded up) and on top.
    controller.showMainView(true);
    KivoWindow *window = controller.mainView();
    QVERIFY(window->isVisible());
    // The centre of a 1920 by 1080 screen is (959, 539) in QRect's integer arithmetic. Half of 502
    // is 251 and half of 409, rounded up, is 205, which gives 959 - 251 = 708 and 539 - 205 = 334.
    QCOMPARE(window->pos(), QPoint(708, 334));
    QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);

    // A visible window is left where it is.
    screens.setCursorPosition(QPoint(2000, 100));
    // A place no centring would give, with the cursor now on screen B. If the second show placed
    // the window again, it could not stay here.
    window->move(1, 2);
    KivoLogCapture log;
    controller.showMainView(true);
    QCOMPARE(window->pos(), QPoint(1, 2));
    QVERIFY(!log.contains("[Settings][KivoSettingsController::onShowRequest] entry"));

    // The default position function has no preference: centred on the cursor's screen, on top.
    controller.updateMainViewPosition(false);
    // Screen B is 1280 by 1024 and starts at x 1920, so its centre is 639 and 511 from its corner
    // and the window goes to (2308, 306). The position (0, 0) is read as no preference and never
    // as a place to move to.
    QCOMPARE(window->pos(), QPoint(1920 + 639 - 251, 511 - 205));
    // The window stays on top although false was passed: without a preferred place the argument
    // does not decide.
    QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);

    QSize asked;
    FunctionPlacement placement;
    placement.place = [&asked](const QSize &size) {
        asked = size;
        return QPoint(10, 20);
    };
    controller.setMainViewPositionFunc(&placement);
    controller.updateMainViewPosition(false);
    // The function is asked with the window's real size, so it can place the window by any edge.
    QCOMPARE(asked, QSize(502, 409));
    QCOMPARE(window->pos(), QPoint(10, 20));
    // With a preferred place the argument counts, and false takes the window off the top.
    QVERIFY(!(window->windowFlags() & Qt::WindowStaysOnTopHint));

    // The close button hides the window, and hiding reaches the controller.
    log.clear();
    window->findChild<KivoToolButton *>("close_button")->click();
    QVERIFY(window->isHidden());
    controller.uninitialize();
}

void TestKivoSettingsController::showRefusedWhileRoomWindowsChange()
{
    KivoSettingsController controller(nullptr);
    controller.loadSettingsConfig();
    KivoLogCapture log;
    controller.onRoomWindowChanging(true);
    controller.showMainView(true);
    QVERIFY(controller.mainView()->isHidden());
    QVERIFY(log.contains("[Settings][KivoSettingsController::onShowRequest] room window is creating or destorying:true, "
                         "ignore show request"));
    // The refusal comes before the request is carried out, so the entry line must be missing as
    // well.
    QVERIFY(!log.contains("[Settings][KivoSettingsController::onShowRequest] entry"));
    // Nothing was started for the settings.
    QVERIFY(!controller.model()->streamManager());
    QVERIFY(!controller.model()->deviceManager());

    controller.onRoomWindowChanging(false);
    // The request is made again by the test once the room windows have settled. The same call that
    // was refused above now goes through.
    controller.showMainView(true);
    QVERIFY(controller.mainView()->isVisible());
    QVERIFY(log.contains("[Settings][KivoSettingsController::onShowRequest] exit"));
    controller.uninitialize();
}

void TestKivoSettingsController::pageChangesDriveThePreview()
{
    KivoSettingsController controller(nullptr);
    controller.loadSettingsConfig();
    controller.mainView();
    KivoSettingsContainer *container = controller.container();
    // Chosen while the window is still hidden, so that the show has to start the camera page's
    // activity itself.
    container->setCurrentPage("camera");
    KivoLogCapture log;
    controller.showMainView(true);
    // Without a meeting the settings work on managers of their own.
    KivoStreamManager *streams = controller.model()->streamManager();
    QVERIFY(streams);
    QVERIFY(controller.model()->deviceManager());
    // The shared pointer keeps the stream object alive to the end of the test, also after the
    // managers are released. The raw pointer streams gives no such hold.
    const QSharedPointer<KivoStreamModelQt> preview = streams->localPreviewStream();
    QVERIFY(preview);
    // The show re-runs the current page's activity: the camera preview runs.
    QVERIFY(log.contains("[Settings][KivoSettingsController::onCurrentPageChanged] from:camera, to:"));
    // The show leaves the current page and enters it again: first from camera to nothing, then
    // from nothing to camera. Starting and stopping thus stays in one place, the handler for page
    // changes.
    QVERIFY(log.contains("[Settings][KivoSettingsController::onCurrentPageChanged] from:, to:camera"));
    QVERIFY(preview->isVideoActive());
    QVERIFY(controller.model()->selfPreviewSource()->isPresenting());
    QVERIFY(streams->localPreviewNeedPresent());

    // Camera to audio: the camera capture and the preview stop, audio capture runs again.
    container->setCurrentPage("audio");
    QVERIFY(log.contains("[Settings][KivoSettingsController::onCurrentPageChanged] from:camera, to:audio"));
    QVERIFY(!preview->isVideoActive());
    // Checked together with the video, because the page change has to swap the two captures and
    // not merely stop one.
    QVERIFY(preview->isAudioActive());
    QVERIFY(!controller.model()->selfPreviewSource()->isPresenting());
    QVERIFY(!streams->localPreviewNeedPresent());

    // Hiding releases the managers of the settings.
    controller.closeMainView();
    QVERIFY(!controller.model()->streamManager());
    QVERIFY(!controller.model()->deviceManager());
    controller.uninitialize();
}

// Each show gives the watermark page the text of the default watermark: the signed-in user's, or
// the program's name while nobody is signed in.
void TestKivoSettingsController::watermarkPageGetsTheDefaultWatermark()
{
    KivoSettingsController controller(nullptr);
    controller.loadSettingsConfig();
    controller.mainView();
    auto *watermark = qobject_cast<KivoSettingsWatermarkPage *>(controller.container()->page("watermark"));
    QVERIFY(watermark);
    // Building the window does not fill in the text. It arrives with the show.
    QVERIFY(watermark->watermarkText().isEmpty());
    controller.showMainView(true);
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    // Follows the choice the controller has to make: the service's name if there is a service and
    // its name isn't empty, otherwise the application's name. This way the test holds with or
    // without a running service.
    const QString program = misc && !misc->appName().isEmpty() ? misc->appName() : QCoreApplication::applicationName();
    QVERIFY(!program.isEmpty());
    QCOMPARE(watermark->watermarkText(), program);
    controller.closeMainView();
    controller.uninitialize();
}

void TestKivoSettingsController::autoRunRegisteredOnFirstBuildOnly()
{
    KivoLogCapture log;
    KivoAutoRun autoRun(QCoreApplication::applicationName());
    // Starts from a known state: no log-on entry for this program name, whatever an earlier run
    // left.
    QVERIFY(autoRun.enableAutoRun(false));
    {
        // A settings file that never had a window built.
        KivoSettingsController controller(nullptr);
        // Has to happen before mainView(), which reads from this file whether auto run was set up
        // before.
        controller.model()->privateModel()->store.settings()->clear();
        controller.mainView();
        QVERIFY(log.contains("[Settings][KivoSettingsController::mainView] auto run inited:false, info:"));
        QVERIFY(log.contains("[Settings][KivoSettingsController::mainView] first auto run statue inited, enable auto run"));
        // This program lies in the build folder: the entry is refused (an installed client gets
        // it, see the installation test).
        QVERIFY(log.contains("no log-on entry for"));
        QVERIFY(!autoRun.isAutoRun());
        controller.uninitialize();
    }
    QVERIFY(autoRun.enableAutoRun(false));
    // The first half wrote the line that the second half expects to be missing, so the capture
    // must be emptied in between.
    log.clear();
    {
        // A new controller reads the same settings file, where the first build left its mark. The
        // second half therefore depends on the first one having run.
        KivoSettingsController controller(nullptr);
        controller.mainView();
        QVERIFY(log.contains("[Settings][KivoSettingsController::mainView] auto run inited:true, info:"));
        QVERIFY(!log.contains("first auto run statue inited"));
        QVERIFY(!autoRun.isAutoRun());
        controller.uninitialize();
    }
}

void TestKivoSettingsController::tipsAndDialogs()
{
    KivoSettingsController controller(nullptr);
    controller.loadSettingsConfig();
    KivoWindow *window = controller.mainView();
    window->show();
    // Removes notices recorded so far, so the two tips can be counted and found at positions 0 and
    // 1.
    KivoUtilsTesting::clearNotices();
    controller.onShowTip("x");
    controller.onShowTip("y", 2);
    const QList<KivoNoticeRecord> tips = KivoUtilsTesting::notices("top_tip");
    QCOMPARE(tips.size(), 2);
    QCOMPARE(tips.at(0).text, QStringLiteral("x"));
    // The first tip was given no type and gets 3 by default. The second passes 2, which must
    // arrive unchanged.
    QCOMPARE(tips.at(0).type, 3);
    QCOMPARE(tips.at(0).duration, 3000);
    QCOMPARE(tips.at(0).offset.y(), 30 + 16);
    QCOMPARE(tips.at(0).target.data(), window);
    QCOMPARE(tips.at(1).type, 2);

    struct Case
    {
        QString button;
        int confirmed;
        int cancelled;
    };
    for (const Case &c : {Case{kText_confirm, 1, 0}, Case{kText_cancel, 0, 1}}) {
        int confirmed = 0;
        int cancelled = 0;
        // The callbacks refer to counters that live for one pass of the loop, so the dialog must
        // not outlive the pass. The wait at the end of the loop sees to that.
        controller.showDialog("title", "text", "question", [&]() { ++confirmed; }, [&]() { ++cancelled; });
        QWidget *dialog = KivoUtilsTesting::findDialog("question", window);
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        // Centred on the window, not on the screen. Both halves are rounded down by the integer
        // division.
        QCOMPARE(dialog->pos(), window->geometry().center() - QPoint(dialog->width() / 2, dialog->height() / 2));
        QVERIFY(KivoUtilsTesting::clickDialogButton("question", c.button, window));
        // The counters show that a button calls its own callback exactly once and the other one
        // not at all.
        QCOMPARE(confirmed, c.confirmed);
        QCOMPARE(cancelled, c.cancelled);
        // The dialog goes away through the event loop. Without the wait, the next pass could find
        // this dialog by the same name and click the wrong one.
        QTRY_VERIFY(!KivoUtilsTesting::findDialog("question", window));
    }
    // Without a name the dialog is found by its style name.
    controller.showDialog("title", "text", QString(), {}, {});
    QVERIFY(KivoUtilsTesting::findDialog("dialog_common", window));
    QVERIFY(KivoUtilsTesting::clickDialogButton("dialog_common", kText_cancel, window));
    controller.uninitialize();
}

void TestKivoSettingsController::uninitializeTwice()
{
    KivoSettingsController controller(nullptr);
    controller.initialize();
    QPointer<KivoWindow> window = controller.mainView();
    QPointer<KivoSettingsContainer> container = controller.container();
    KivoLogCapture log;
    controller.uninitialize();
    controller.uninitialize();
    // Both calls run to their end: the second finds nothing left to take down and still returns
    // normally.
    QCOMPARE(log.matching("[Settings][KivoSettingsController::uninitialize] exit").size(), 2);
    QVERIFY(!controller.container());
    // The container is let go at once, but the window may be deleted later by the event loop,
    // hence the wait. Once it is gone, the container must be gone as well.
    QTRY_VERIFY(window.isNull());
    QVERIFY(container.isNull());
    // connectUi of nothing is reported.
    controller.connectUi(nullptr);
    QVERIFY(log.contains("[ERROR][Settings][KivoSettingsController::connectUi] invalid params"));
}

void TestKivoSettingsController::qualityPageFollowsTheModel()
{
    KivoSettingsController controller(nullptr);
    controller.loadSettingsConfig();
    controller.mainView();
    QWidget *page = controller.container()->page("video_quality");
    QVERIFY(page);
    auto *resolution = page->findChild<QSlider *>("resolution_slider");
    auto *bitrate = page->findChild<QSlider *>("bitrate_slider");
    auto *framerate = page->findChild<QSlider *>("framerate_slider");
    auto *level = page->findChild<QComboBox *>("quality_level_combo");
    KivoSettingsModel *model = controller.model();
    // Slider ranges: list positions for resolution and frame rate, bitrates in steps of 1024.
    QCOMPARE(resolution->maximum(), model->resolutionList().size() - 1);
    // Unlike the other two, the bitrate slider holds the bitrate itself, so its ends are the first
    // and last values of the list.
    QCOMPARE(bitrate->minimum(), int(model->bitrateList().first()));
    QCOMPARE(bitrate->maximum(), int(model->bitrateList().last()));
    QCOMPARE(bitrate->singleStep(), 1024);
    QCOMPARE(framerate->maximum(), model->framerateList().size() - 1);
    QCOMPARE(level->count(), 3);

    // The first show restores the configured defaults, which are the lowest level.
    controller.showMainView(true);
    QCOMPARE(model->currentResolution(), QSize(640, 360));
    QCOMPARE(page->findChild<QLabel *>("resolution_value")->text(), QStringLiteral("640*360"));
    QCOMPARE(page->findChild<QLabel *>("bitrate_value")->text(), QStringLiteral("600k"));
    // The slider has the full value and the label shows it divided by 1024: 614400 / 1024 = 600.
    QCOMPARE(bitrate->value(), 614400);
    QCOMPARE(page->findChild<QLabel *>("framerate_value")->text(), QStringLiteral("15"));
    QCOMPARE(framerate->value(), model->framerateList().indexOf(15));
    QCOMPARE(model->currentVideoQualityLevel(), 0);
    QCOMPARE(level->currentIndex(), 0);

    // A frame-rate slider position is a list position.
    framerate->setValue(2);
    QCOMPARE(model->currentFramerate(), model->framerateList().at(2));
    // The value 3 lies past the combo's rows 0 to 2: the lowest level's resolution and bitrate
    // with another frame rate match none of the levels.
    QCOMPARE(model->currentVideoQualityLevel(), 3);
    // The level combo's row is a tier: the highest level sets its three values on the page.
    level->setCurrentIndex(2);
    QCOMPARE(model->currentVideoQualityLevel(), 2);
    QCOMPARE(model->currentResolution(), QSize(1920, 1080));
    QCOMPARE(resolution->value(), model->resolutionList().indexOf(QSize(1920, 1080)));
    QCOMPARE(page->findChild<QLabel *>("resolution_value")->text(), QStringLiteral("1920*1080"));
    QCOMPARE(page->findChild<QLabel *>("bitrate_value")->text(), QString("%1k").arg(model->currentBitrate() / 1024));

    // Restore defaults brings the configured defaults back, on the model and on the page.
    QVERIFY(QMetaObject::invokeMethod(&controller, "onResetRequested"));
    QCOMPARE(model->currentVideoQualityLevel(), 0);
    QCOMPARE(model->currentResolution(), QSize(640, 360));
    // The unsigned suffix is needed because QCOMPARE wants both sides to have the same type.
    QCOMPARE(model->currentBitrate(), 614400u);
    QCOMPARE(model->currentFramerate(), 15u);
    QCOMPARE(level->currentIndex(), 0);
    QCOMPARE(resolution->value(), model->resolutionList().indexOf(QSize(640, 360)));
    QCOMPARE(page->findChild<QLabel *>("resolution_value")->text(), QStringLiteral("640*360"));
    QCOMPARE(page->findChild<QLabel *>("bitrate_value")->text(), QStringLiteral("600k"));
    controller.uninitialize();
}

// Values the model holds before the window is built (restored from the settings file, set in a
// meeting) are on the page from the start: the sliders stand at them and the labels show them.
void TestKivoSettingsController::qualityPageOpensOnTheModelsValues()
{
    // The model asked for first (as the application does at start) has the configured lists.
    KivoSettingsController controller(nullptr);
    KivoSettingsModel *model = controller.model();
    // The lists are filled although no configuration was loaded through the controller and no
    // window exists.
    QCOMPARE(model->resolutionList().size(), 5);
    QCOMPARE(model->bitrateList().size(), 5);
    QCOMPARE(model->framerateList().size(), 5);
    // The three setters differ in what they take: the resolution as a position in the list, the
    // frame rate and the bitrate as the values themselves.
    model->privateModel()->setResolution_fromui(model->resolutionList().indexOf(QSize(1280, 720)));
    model->privateModel()->setFramerate_fromui(20);
    model->privateModel()->setBitrate_fromui(1228800);
    // Built but not shown, because the first show may bring the configured defaults back and would
    // hide what is tested here.
    controller.mainView();
    QWidget *page = controller.container()->page("video_quality");
    QVERIFY(page);
    QCOMPARE(page->findChild<QSlider *>("resolution_slider")->value(), model->resolutionList().indexOf(QSize(1280, 720)));
    QCOMPARE(page->findChild<QLabel *>("resolution_value")->text(), QStringLiteral("1280*720"));
    QCOMPARE(page->findChild<QSlider *>("bitrate_slider")->value(), 1228800);
    QCOMPARE(page->findChild<QLabel *>("bitrate_value")->text(), QStringLiteral("1200k"));
    // The slider stands at the position of 20 in the list while the label shows 20 itself. For the
    // bitrate, 1228800 / 1024 gives the 1200k above.
    QCOMPARE(page->findChild<QSlider *>("framerate_slider")->value(), model->framerateList().indexOf(20));
    QCOMPARE(page->findChild<QLabel *>("framerate_value")->text(), QStringLiteral("20"));
    controller.uninitialize();
}

// The hot-key list opens over the settings window and whole on its screen.
void TestKivoSettingsController::hotKeyWindowOverTheSettings()
{
    KivoSettingsController controller(nullptr);
    controller.loadSettingsConfig();
    QWidget *settings = controller.mainView();
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    // The first place is the middle of the screen. The second puts the 502 by 409 window less than
    // 20 pixels from the right and bottom edges, where a larger window centred over it would run
    // off the screen.
    for (const QPoint &at : {room.center() - QPoint(251, 204), room.bottomRight() - QPoint(520, 420)}) {
        settings->move(at);
        settings->show();
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        QVERIFY(QMetaObject::invokeMethod(&controller, "showHotKeyWindow"));
        QWidget *keys = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            // Visibility is part of the search because the window closed in the first pass may
            // still exist when the second pass looks.
            if (top->objectName() == QStringLiteral("hotkey_window") && top->isVisible())
                keys = top;
        }
        QVERIFY(keys);
        QVERIFY2(room.contains(keys->geometry()), qPrintable(QStringLiteral("%1,%2").arg(keys->x()).arg(keys->y())));
        // Centring is asked for just in the middle of the screen. Near the corner, staying whole
        // on the screen comes first and may push the window aside. One pixel is allowed for halves
        // that are rounded.
        if (at == room.center() - QPoint(251, 204))
            QVERIFY(qAbs(keys->frameGeometry().center().x() - settings->frameGeometry().center().x()) <= 1);
        keys->close();
        // The order of the two conditions matters: if the window was deleted it is no longer in
        // the list, and the pointer is then not followed.
        QTRY_VERIFY(QApplication::topLevelWidgets().indexOf(keys) < 0 || !keys->isVisible());
    }
    controller.uninitialize();
}

void TestKivoSettingsController::devicePagesGetTheirLists()
{
    KivoSettingsController controller(nullptr);
    controller.loadSettingsConfig();
    controller.mainView();
    controller.showMainView(true);
    KivoSettingsModel *model = controller.model();
    QWidget *camera = controller.container()->page("camera");
    QWidget *audio = controller.container()->page("audio");
    // The same model object is compared, not its rows: the combo boxes show the settings model's
    // own lists, so a device plugged in later appears without the page being told.
    QCOMPARE(camera->findChild<QComboBox *>("camera_combo")->model(), model->cameraListModel());
    QCOMPARE(audio->findChild<QComboBox *>("microphone_combo")->model(), model->microphoneListModel());
    QCOMPARE(audio->findChild<QComboBox *>("speaker_combo")->model(), model->speakerListModel());
    auto *player = camera->findChild<KivoVideoSourcePlayer *>("camera_preview_player");
    // The cast gives both sides the same pointer type, which QCOMPARE needs. The object stays the
    // same one.
    QCOMPARE(player->source(), model->selfPreviewSource().staticCast<KivoVideoSourceModel>());
    // The mirror box starts from the stored choice and reaches the model.
    auto *mirror = camera->findChild<QCheckBox *>("camera_flip");
    QCOMPARE(mirror->isChecked(), model->isCameraFlipEnabled());
    // The click turns the box over from whatever was stored, so the test compares both sides and
    // doesn't expect a fixed value.
    mirror->click();
    QCOMPARE(model->isCameraFlipEnabled(), mirror->isChecked());
    controller.uninitialize();
}

// Creates the application object that the widgets need and runs the private slots in the order of
// their declaration. The moc file is included below because the class with Q_OBJECT is defined in
// this source file and not in a header.
QTEST_MAIN(TestKivoSettingsController)
#include "tst_kivosettingscontroller.moc"
