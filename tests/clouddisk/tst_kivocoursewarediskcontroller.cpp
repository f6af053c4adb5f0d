// The documents window: its tab bar, tab buttons and page stack, and the controller that
// builds the window, adds the list pages per account, places the title-bar widgets, refreshes
// both lists and hides on the waiting state or a broken network.

#include "app/kivouitexts.h"
#include "clouddisk/kivocoursewarediskcontroller.h"
#include "clouddisk/kivocoursewaredisktabbar.h"
#include "clouddisk/kivocoursewaredisktabbutton.h"
#include "clouddisk/kivocoursewarediskview.h"
#include "clouddisk/kivomycoursewarelistcontroller.h"
#include "clouddisk/kivomycoursewarelistview.h"
#include "platform/analytics/testing/sensorsanalyticstesting.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/kivoutils/kivowindow.h"
#include "room/kivoroomcontrollermanager.h"
#include "services/roomlogin/kivoroomloginhandler.h"
#include "services/kivoaccountmodel.h"
#include "services/kivoaccountservice.h"
#include "services/kivoanalytics.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "courseware/kivodocumentservice.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivotestroom.h"
#include "tests/support/kivoteststart.h"

#include <QAction>
#include <QHBoxLayout>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Tests the documents window from its parts upwards: tab bar, tab button and page stack on their
// own first, then the controller that joins them. init() and cleanup() run around every test
// function and set up and tear down the room services held by the shared core service. A
// controller test creates a DiskProbe, asks for its main view, calls loadView() to add the list
// pages and finds the list controllers through the room's controller manager. Captured log lines,
// analytics records and notices show calls that the widgets alone would not reveal.
KivoCoreService *diskCore()
{
    return KivoCoreService::instance();
}

// Looked up afresh on each call, since init() sets up the room service and cleanup() takes it down
// for every test. Use it only between the two.
KivoRoomControllerManager *diskManager()
{
    return diskCore()->roomService()->roomControllerManager();
}

// The document service set up for the room (its space roots exist), listings answered at once.
bool diskPrepareDocuments()
{
    // Scripted before the set-up starts, so that listings requested during it already have their
    // answers.
    KivoTestRoom::answerDocumentListings();
    QSignalSpy finished(diskCore()->documentService(), &KivoDocumentService::initializeFinished);
    diskCore()->documentService()->initializePostEnter();
    // wait() only counts a signal that arrives after it starts, so this relies on the result
    // coming through the event loop. The wait is limited to 30 seconds, and the signal's first
    // argument tells whether the set-up succeeded.
    return finished.wait(30000) && finished.first().first().toBool();
}

// The controller with the framework's phases reachable.
class DiskProbe : public KivoCoursewareDiskController
{
public:
    DiskProbe()
        : KivoCoursewareDiskController(nullptr)
    {
    }
    using KivoCoursewareDiskController::handleNetworkBroken;
    using KivoCoursewareDiskController::loadView;
    using KivoCoursewareDiskController::viewWillUninit;
};

// Returns the buttons in child order. The tests rely on this when they take the first entry as the
// first tab added.
QList<KivoCoursewareDiskTabButton *> diskTabs(const KivoCoursewareDiskTabBar *bar)
{
    return bar->findChildren<KivoCoursewareDiskTabButton *>();
}
} // namespace

class TestKivoCoursewareDiskController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tabBarChecksAndWidths();
    void tabButtonDrawsIndicator();
    void diskViewPages();
    void init();
    void cleanup();
    void windowAndGuestPages();
    void signedInPages_data();
    void signedInPages();
    void refreshAndHiding();

private:
    // Holds the deployment, the analytics file and the demo account data for the whole run, and is
    // removed with the test object.
    QTemporaryDir m_dir;
};

void TestKivoCoursewareDiskController::initTestCase()
{
    // Done once, before the first init() brings up the room service.
    QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\n"));
    initUiTexts();
    KivoRoomEngine::registerMetaType();
}

void TestKivoCoursewareDiskController::tabBarChecksAndWidths()
{
    KivoCoursewareDiskTabBar bar;
    QSignalSpy checked(&bar, &KivoCoursewareDiskTabBar::tabChecked);
    QVERIFY(bar.addTab(QStringLiteral("Mine"), 0));
    // The first tab added is checked at once and announced with its id 0. The second one is added
    // silently, so the count stays at 1.
    QCOMPARE(checked.count(), 1);
    QCOMPARE(checked.last().first().toInt(), 0);
    QVERIFY(bar.addTab(QStringLiteral("Company"), 1));
    QCOMPARE(checked.count(), 1);
    // Adding the same title and id again succeeds without a new button, while a known id with
    // another title is refused. Both leave the bar with two tabs.
    QVERIFY(bar.addTab(QStringLiteral("Mine"), 0));
    QVERIFY(!bar.addTab(QStringLiteral("Other"), 1));
    QCOMPARE(diskTabs(&bar).size(), 2);

    // Tabs sit between two stretches in the order added.
    auto *layout = qobject_cast<QHBoxLayout *>(bar.layout());
    // Two tabs plus the stretch on either side make four layout items, so the tabs are at
    // positions 1 and 2.
    QCOMPARE(layout->count(), 4);
    QVERIFY(layout->itemAt(0)->spacerItem() && layout->itemAt(3)->spacerItem());
    QCOMPARE(qobject_cast<KivoToolButton *>(layout->itemAt(1)->widget())->defaultAction()->text(), QStringLiteral("Mine"));

    bar.setChecked(1);
    QCOMPARE(checked.last().first().toInt(), 1);
    // An unknown id is ignored. The count of 2 comes from the first addTab() and from
    // setChecked(1).
    bar.setChecked(7);
    QCOMPARE(checked.count(), 2);
    bar.setChecked(0); // checking it again announces it again
    bar.setChecked(0);
    QCOMPARE(checked.count(), 4);
    KivoToolButton *mine = qobject_cast<KivoToolButton *>(layout->itemAt(1)->widget());
    QVERIFY(mine->defaultAction()->isChecked());

    // Widths: text plus twice the margin; an unchanged margin leaves the buttons alone.
    const int text = mine->fontMetrics().horizontalAdvance(QStringLiteral("Mine"));
    // With no margin set yet, the button is exactly as wide as its text.
    QCOMPARE(mine->width(), text);
    bar.setTabTextMargin(12);
    QCOMPARE(mine->width(), text + 24);
    // A width that no margin would produce, used as a marker. Setting 12 again must leave it at 5,
    // and only the change to 3 computes the width anew, as text + 2 * 3.
    mine->setFixedWidth(5);
    bar.setTabTextMargin(12);
    QCOMPARE(mine->width(), 5);
    bar.setTabTextMargin(3);
    QCOMPARE(mine->width(), text + 6);
}

void TestKivoCoursewareDiskController::tabButtonDrawsIndicator()
{
    KivoCoursewareDiskTabBar bar;
    // Empty titles keep text out of the picture, so that red pixels can only come from the
    // indicator.
    bar.addTab(QString(), 0);
    bar.addTab(QString(), 1);
    const QList<KivoCoursewareDiskTabButton *> tabs = diskTabs(&bar);
    for (KivoCoursewareDiskTabButton *tab : tabs) {
        tab->setFixedSize(60, 30);
        QPalette palette = tab->palette();
        // The indicator is drawn in the palette's text colour; pure red is easy to tell from the
        // white the image is filled with.
        palette.setColor(QPalette::Text, QColor(255, 0, 0));
        tab->setPalette(palette);
        // Removes the button's own background and border, which could otherwise cover the pixels
        // sampled below.
        tab->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    }
    QCOMPARE(tabs.first()->indicatorSize(), QSize(42, 2));
    for (KivoCoursewareDiskTabButton *tab : tabs) {
        QImage image(tab->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        tab->render(&image);
        const bool checkedTab = tab->defaultAction()->isChecked();
        // On a 60 x 30 button the 42 x 2 indicator starts at x = (60 - 42) / 2 = 9 and fills rows
        // 28 and 29. So x = 30 lies inside it, x = 5 to its left, and row 27 just above. The first
        // tab is checked and the second is not, so the loop sees both cases.
        QCOMPARE(image.pixelColor(30, 29) == QColor(255, 0, 0), checkedTab);
        QCOMPARE(image.pixelColor(30, 28) == QColor(255, 0, 0), checkedTab);
        QVERIFY(image.pixelColor(30, 27) != QColor(255, 0, 0));
        QVERIFY(image.pixelColor(5, 29) != QColor(255, 0, 0)); // 42 px wide, centred
    }
}

void TestKivoCoursewareDiskController::diskViewPages()
{
    KivoCoursewareDiskView view;
    QCOMPARE(view.addPage(nullptr), -1);
    auto *first = new KivoWindow(QStringLiteral("one"));
    auto *second = new QWidget;
    QCOMPARE(view.addPage(first), 0);
    // A page already in the stack is refused with -1, and the next new page still gets index 1.
    QCOMPARE(view.addPage(first), -1);
    QCOMPARE(view.addPage(second), 1);
    QCOMPARE(first->parentWidget(), &view);
    QCOMPARE(view.windowAt(0), first);
    // windowAt() gives null for a page that is not a KivoWindow as well as for an index out of
    // range.
    QVERIFY(!view.windowAt(1));
    QVERIFY(!view.windowAt(5));
    view.onTabChanged(1);
    QCOMPARE(view.currentIndex(), 1);
    // With two pages, -1 and 2 are the nearest indexes outside the valid range.
    for (int ignored : {-1, 2})
        view.onTabChanged(ignored);
    QCOMPARE(view.currentIndex(), 1);
    // Deleting a page widget takes it out of the stack. Index 1 is then out of range, so the
    // request for it is ignored and the remaining page stays current.
    delete second;
    QCOMPARE(view.pageCount(), 1);
    view.onTabChanged(1);
    QCOMPARE(view.currentIndex(), 0);
}

void TestKivoCoursewareDiskController::init()
{
    // Clears what an earlier test left in the utilities and the scripts before any service starts.
    KivoUtilsTesting::reset();
    KivoAppDCTesting::clearScripts();
    KivoRoomEngineTesting::instance();
    diskCore()->initRoomService();
    // The login handler belongs to the room service, so the spy can only be attached after
    // initRoomService(). Waiting for canLogin makes sure that each test starts with a room service
    // ready for login.
    QSignalSpy canLogin(diskCore()->roomService()->loginHandler(), &KivoRoomLoginHandler::canLogin);
    QVERIFY(canLogin.wait(30000));
    // Records are cleared before analytics starts, so events of an earlier test are not counted in
    // this one.
    SensorsAnalyticsTesting::reset();
    diskCore()->initAnalytics();
    diskCore()->analytics()->init(m_dir.filePath("analytics.stat"), "device-1", false);
}

void TestKivoCoursewareDiskController::cleanup()
{
    // The services are taken down before the testing engine is destroyed, the reverse of the order
    // in init(). QtTest calls this after a failed test too, so the next one still starts afresh.
    diskCore()->uninitRoomService();
    diskCore()->uninitDocumentService();
    diskCore()->uninitAccountService();
    KivoRoomEngineTesting::destroy();
}

void TestKivoCoursewareDiskController::windowAndGuestPages()
{
    auto *disk = new DiskProbe;
    // Constructing the controller is enough for the room's manager to know it: the lookup returns
    // this very object.
    QCOMPARE(diskManager()->controller<KivoCoursewareDiskController>(false), disk);
    {
        KivoLogCapture log;
        // Before the main view has been built, checking a tab must do nothing, not even write the
        // log line that is expected later.
        disk->setTabChecked(0);
        QVERIFY(!log.contains("checked index"));
    }
    auto *window = qobject_cast<KivoWindow *>(disk->mainView(true));
    QVERIFY(window);
    QCOMPARE(window->size(), QSize(540, 490));
    QVERIFY(!window->isVisible());
    QVERIFY(disk->diskView() && window->centralWidget() == disk->diskView());
    QCOMPARE(disk->refreshButton()->parentWidget(), window->titleBar());
    QCOMPARE(disk->refreshButton()->size(), QSize(30, 30));
    QCOMPARE(disk->tabBar()->parentWidget(), window->titleBar());
    QCOMPARE(disk->tabBar()->tabTextMargin(), 12);

    // Entering without an account: the my-documents page only, checked and activated.
    QVERIFY(diskPrepareDocuments());
    // Neither of these argument pairs may add pages. Of the three pairs tried here, only 1 and 0
    // does, and it is used below once the log capture is running.
    disk->loadView(3, 0);
    disk->loadView(1, 4);
    QCOMPARE(disk->diskView()->pageCount(), 0);
    // Started before the call, so that the capture includes the folder opening triggered by the
    // first tab being checked.
    KivoLogCapture log;
    disk->loadView(1, 0);
    auto *mine = diskManager()->controller<KivoMyCoursewareListController>(QStringLiteral("myList"), false);
    QVERIFY(mine);
    // The false argument asks for an existing controller only, so the lookup does not itself
    // create the list whose absence is checked.
    QVERIFY(!diskManager()->controller<KivoMyCoursewareListController>(QStringLiteral("orgList"), false));
    QCOMPARE(disk->diskView()->pageCount(), 1);
    QCOMPARE(disk->diskView()->windowAt(0), mine->mainView(false));
    QCOMPARE(diskTabs(disk->tabBar()).size(), 1);
    QCOMPARE(diskTabs(disk->tabBar()).first()->defaultAction()->text(), kText_file_my_cloud_disk);
    QVERIFY(!mine->isOrgList());
    QVERIFY(mine->view()->isUploadEnabled());
    QVERIFY(log.contains("[Courseware][KivoCoursewareDiskController::loadView] enter room, attach open list and my "
                         "list, set checked index: 0"));

    // The title bar places the tab bar (50 px narrower, centred) and the refresh button.
    window->titleBar()->resize(540, 30);
    // A hidden widget gets its resize event only when it is shown, and this window never is. The
    // event is therefore sent by hand to make the title bar place its children.
    QResizeEvent resized(QSize(540, 30), QSize());
    QApplication::sendEvent(window->titleBar(), &resized);
    // The tab bar is 540 - 50 = 490 wide and starts at 50 / 2 = 25. The button covers x from 480
    // up to 510, leaving 30 px free on the right.
    QCOMPARE(disk->tabBar()->geometry(), QRect(25, 0, 490, 30));
    QCOMPARE(disk->refreshButton()->geometry(), QRect(480, 0, 30, 30));

    // The tab change activates the list whose page it shows; other indexes do nothing.
    const QString opened = QStringLiteral("[Courseware][KivoMyCoursewareListController::openFolderByID] Open folder");
    QVERIFY(log.contains(opened));
    log.clear();
    // Tab 0 is already checked, yet checking it again opens the folder again, because the bar
    // announces repeated checks too.
    disk->setTabChecked(0);
    QVERIFY(log.contains("[Courseware][KivoCoursewareDiskController::setTabChecked] checked index: 0"));
    QVERIFY(log.contains(opened));
    log.clear();
    disk->onTabChanged(3);
    QVERIFY(!log.contains(opened));

    // Tear-down deletes the stack with its pages.
    QPointer<KivoCoursewareDiskView> view(disk->diskView());
    // The guarded pointer shows that the stack was really deleted, which a null diskView() alone
    // would not prove. The window itself survives with no central widget.
    disk->viewWillUninit();
    QVERIFY(!view && !disk->diskView());
    QVERIFY(!window->centralWidget());
    // A late tab change after the tear-down must be harmless although the stack and its pages are
    // gone.
    disk->onTabChanged(0);
}

void TestKivoCoursewareDiskController::signedInPages_data()
{
    // The flag decides whether uploading is enabled in the organisation list; both kinds of
    // account get the list itself.
    QTest::addColumn<bool>("admin");
    QTest::newRow("administrator") << true;
    QTest::newRow("member") << false;
}

void TestKivoCoursewareDiskController::signedInPages()
{
    QFETCH(bool, admin);
    QVERIFY(KivoTestStart::signInDemoAccount(m_dir.path()));
    // Set before loadView(), so that the organisation list is built with the right permission.
    diskCore()->accountService()->currentAccount()->m_isAdmin = admin;
    QVERIFY(diskPrepareDocuments());
    // Checks the precondition first: without this node the organisation list would have no root
    // folder to open.
    QVERIFY(diskCore()->documentService()->findNode(QStringLiteral("folder_root"), true, false));
    auto *disk = new DiskProbe;
    disk->mainView(true);
    disk->loadView(1, 0);
    auto *org = diskManager()->controller<KivoMyCoursewareListController>(QStringLiteral("orgList"), false);
    QVERIFY(org);
    QVERIFY(org->isOrgList());
    QCOMPARE(org->view()->isUploadEnabled(), admin);
    QCOMPARE(disk->diskView()->pageCount(), 2);
    const QList<KivoCoursewareDiskTabButton *> tabs = diskTabs(disk->tabBar());
    QCOMPARE(tabs.size(), 2);
    QCOMPARE(tabs.at(1)->defaultAction()->text(), kText_file_enterprise_cloud_disk);
    QVERIFY(tabs.at(0)->defaultAction()->isChecked());

    // Checking the organisation tab shows its page and activates that list.
    KivoLogCapture log;
    // The capture starts only after loadView(), so the lines found below come from this tab change
    // and not from the my-documents list opened on loading.
    disk->setTabChecked(1);
    QCOMPARE(disk->diskView()->currentIndex(), 1);
    QVERIFY(log.contains("[Courseware][KivoMyCoursewareListController::openFolderByID] Open folder"));
    QVERIFY(log.contains("[folder_root]"));
    // Deleted while the room service still exists, since cleanup() takes it down right after the
    // test.
    delete disk;
}

void TestKivoCoursewareDiskController::refreshAndHiding()
{
    auto *disk = new DiskProbe;
    auto *window = qobject_cast<KivoWindow *>(disk->mainView(true));
    // No account is signed in here, so only the my-documents list exists until the refresh.
    disk->loadView(1, 0);
    auto *mine = diskManager()->controller<KivoMyCoursewareListController>(QStringLiteral("myList"), false);
    // The baseline is taken after loading, so that only events caused by the refresh are counted.
    const int tracked = SensorsAnalyticsTesting::tracked().size();

    // Refresh: one event, then both lists (the organisation one is created though it has no page).
    KivoUtilsTesting::clearNotices();
    disk->refreshButton()->click();
    // Polls instead of comparing at once, because the event may be recorded only after the event
    // loop has run.
    QTRY_COMPARE(SensorsAnalyticsTesting::tracked().size(), tracked + 1);
    const SensorsAnalyticsTesting::Record record = SensorsAnalyticsTesting::tracked().last();
    QCOMPARE(record.event, QStringLiteral("Meetingroom_Files_Operation"));
    QCOMPARE(record.properties.value("meetingroom_file_operation").toString(), QStringLiteral("reload"));
    QVERIFY(diskManager()->controller<KivoMyCoursewareListController>(QStringLiteral("orgList"), false));
    QVERIFY(KivoUtilsTesting::noticeTexts(QStringLiteral("progress_hud")).contains(kText_file_tips_refresh_refreshing));
    // The refresh leaves the list in its root folder.
    QCOMPARE(mine->currentFolderId(), QStringLiteral("personal_root"));

    // A show request refreshes too.
    KivoUtilsTesting::clearNotices();
    // The notices were cleared just before, so the refresh text can only come from this request.
    emit window->showRequest();
    QVERIFY(KivoUtilsTesting::noticeTexts(QStringLiteral("progress_hud")).contains(kText_file_tips_refresh_refreshing));

    // Waiting state and a broken network hide the window; leaving the waiting state does not show it.
    KivoRoomManager *rooms = diskCore()->roomService()->roomEngine()->roomManager();
    // Step 0 uses the waiting state and step 1 the broken network. The window is shown again at
    // the start of each step, so each cause has to hide it on its own.
    for (int step = 0; step < 2; ++step) {
        disk->showMainView(false);
        QVERIFY(window->isVisible());
        if (step == 0)
            emit rooms->selfNeedEntryWaitStateNotify(true);
        else
            disk->handleNetworkBroken(3);
        QVERIFY(!window->isVisible());
    }
    emit rooms->selfNeedEntryWaitStateNotify(false);
    QVERIFY(!window->isVisible());
    // After the tear-down the controller no longer reacts to the waiting state: the window can
    // still be shown, and the same signal that hid it in step 0 leaves it visible.
    disk->viewWillUninit();
    disk->showMainView(false);
    emit rooms->selfNeedEntryWaitStateNotify(true);
    QVERIFY(window->isVisible());
    // Hidden by hand, as nothing else closes the window before cleanup().
    window->hide();
}

QTEST_MAIN(TestKivoCoursewareDiskController)
#include "tst_kivocoursewarediskcontroller.moc"
