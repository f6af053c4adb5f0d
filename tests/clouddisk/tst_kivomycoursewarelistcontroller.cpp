// A documents page over the real document service on the library's test faces: what the page
// builds per space and account, the first listing after the room is prepared, walking into
// folders, refreshing, checking entries and the enabling of move and delete, the view's
// callbacks, the operation events and the tear-down.

#include "app/kivouitexts.h"
#include "clouddisk/kivocoursewarelistfoldernavbar.h"
#include "clouddisk/kivocoursewarelistitemtitledelegate.h"
#include "clouddisk/kivocoursewarelistmodel.h"
#include "clouddisk/kivocoursewarelistproxymodel.h"
#include "clouddisk/kivocoursewaremovetoview.h"
#include "clouddisk/kivomycoursewarelistcontroller.h"
#include "clouddisk/kivomycoursewarelistview.h"
#include "courseware/kivodocumentservice.h"
#include "platform/analytics/testing/sensorsanalyticstesting.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivodocs/testing/kivodocstesting.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "services/kivoaccountmodel.h"
#include "services/kivoaccountservice.h"
#include "services/kivoanalytics.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "tests/support/kivomodelprobeset.h"
#include "tests/support/kivopumping.h"
#include "tests/support/kivoteststart.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {
const int kListFolderType = 0x10000000;

// One instance serves the whole program, so whatever a test starts on it lasts into the next one
// unless cleanup() takes it down.
KivoCoreService *listCore()
{
    return KivoCoreService::instance();
}

// Asked for anew on every call instead of being stored, because cleanup() takes the service down
// and init() sets it up again for each test function and data row.
KivoDocumentService *listService()
{
    return listCore()->documentService();
}

// The two counts are added so that pumping goes on while either library still delivers something;
// a reply from one may lead to a call to the other.
void listDeliver()
{
    kivoPumpUntilIdle([] { return KivoAppDCTesting::pump() + KivoDocsTesting::pump(); });
}

// Folders get the ".pdf" ending as well, which is why the tests expect titles such as "dir.pdf".
// Only files carry a document id, for example "docs-a".
QJsonObject listRecord(const QString &id, int type)
{
    return QJsonObject{{"file_info", QJsonObject{{"id", id}, {"type", type}, {"name", id + ".pdf"}, {"size", 2048}}},
                       {"kivodocs_file_id", type == kListFolderType ? QString() : QStringLiteral("docs-") + id}};
}

// Sets the answer to the next folder listing, so it has to be called before the request it is
// meant for. A non-zero error makes that listing fail.
void scriptListing(const QJsonArray &records, int error = 0)
{
    const QByteArray text = QJsonDocument(QJsonObject{{"file_list", records}}).toJson(QJsonDocument::Compact);
    KivoAppDCTesting::scriptNext(KivoAppDCReply::FileListFolder, KivoAppDCScript::payload(text, error));
}

// The count runs from the last reset and includes the listing made by prepareRoot(), so the tests
// compare it with a value noted shortly before.
int listRequests()
{
    return KivoAppDCTesting::callsOf("kivo_appdc_sharedfile_get_list_folder").size();
}

// The page with the framework's load phase reachable.
class ListPageProbe : public KivoMyCoursewareListController
{
public:
    using KivoMyCoursewareListController::KivoMyCoursewareListController;
    using KivoMyCoursewareListController::loadView;
    using KivoMyCoursewareListController::viewWillUninit;
};

// Sorted, so the checks compare which documents are listed and not the order in which the model
// holds them.
QStringList listTitles(const KivoCoursewareListModel *model)
{
    QStringList titles;
    for (int row = 0; row < model->rowCount(); ++row)
        titles << model->documentAt(model->index(row, 0))->title();
    titles.sort();
    return titles;
}

// The page and its delegates take proxy indexes, while ids are known to the source model. Look the
// index up for each use, since a new listing or sort can make an older one invalid.
QModelIndex listProxyIndexOf(KivoMyCoursewareListController *page, const QString &id)
{
    return page->proxy()->mapFromSource(page->model()->indexOfId(id, KivoCoursewareListModel::TitleColumn));
}
} // namespace

class TestKivoMyCoursewareListController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void guestPageListsAndWalks();
    void refreshAndTabActivation();
    void checksEnableActions();
    void signedInPages_data();
    void signedInPages();
    void callbacksEventsAndTearDown();

private:
    // The personal root holds a folder, two files and a second folder; the room is prepared.
    void prepareRoot();

    // Holds the deployment, the demo account and the analytics file, and is removed with
    // everything in it when the test object goes.
    QTemporaryDir m_dir;
    QTranslator m_translator;
    // The page's list and its sorting proxy while the controller fills and walks them.
    KivoModelProbeSet m_probes;
};

void TestKivoMyCoursewareListController::initTestCase()
{
    QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\n"));
    Q_INIT_RESOURCE(rilo_locale_dovan);
    QVERIFY(m_translator.load(QStringLiteral(":locale/dovan_en")));
    QCoreApplication::installTranslator(&m_translator);
    initUiTexts();
    qRegisterMetaType<QModelIndex>();
}

// The fakes are emptied and made deterministic before any service starts, so that the first calls
// of the services meet no leftovers of the previous test.
void TestKivoMyCoursewareListController::init()
{
    KivoAppDCTesting::reset();
    KivoAppDCTesting::setDeterministic(true);
    KivoDocsTesting::reset();
    KivoDocsTesting::setDeterministic(true);
    KivoUtilsTesting::reset();
    QVERIFY(KivoTestStart::startAppMiscService());
    listCore()->initDocumentService();
    QVERIFY(listService());
}

void TestKivoMyCoursewareListController::cleanup()
{
    // The result is only kept here and judged in the last line. A failing QVERIFY returns at once,
    // and doing that first would leave the services running for the next test.
    const bool kept = m_probes.check();
    // Copied out before clear(), so that the message is still there for the final check.
    const QString failures = m_probes.failures().join(QLatin1Char('\n'));
    m_probes.clear();
    // Taken down in the reverse of init(): the document service first, the app misc service last,
    // with the account service of the signed-in tests in between.
    listCore()->uninitDocumentService();
    listCore()->uninitAccountService();
    listCore()->uninitAppMiscService();
    // Lets replies that are still under way run out while the fakes keep their state, before the
    // resets below drop it.
    listDeliver();
    KivoDocsTesting::reset();
    KivoAppDCTesting::reset();
    QVERIFY2(kept, qPrintable(failures));
}

void TestKivoMyCoursewareListController::prepareRoot()
{
    scriptListing({listRecord("dir", kListFolderType), listRecord("a", 8), listRecord("b", 16),
                   listRecord("other", kListFolderType)});
    // The spy exists before the call that starts the work, so the signal is counted even if it
    // comes early. Exactly one is expected.
    QSignalSpy finished(listService(), &KivoDocumentService::initializeFinished);
    listService()->initializePostEnter();
    listDeliver();
    QTRY_COMPARE(finished.size(), 1);
}

void TestKivoMyCoursewareListController::guestPageListsAndWalks()
{
    prepareRoot();
    ListPageProbe page;
    m_probes.attach(page.model());
    m_probes.attach(page.proxy());
    // The space is chosen before mainView(true), as in all the tests here: the view's type, its
    // upload state and the move-to picker are checked against it once built.
    page.setOrgList(false);
    QCOMPARE(page.currentFolderId(), QStringLiteral("personal_root"));
    QVERIFY(page.mainView(true));
    KivoMyCoursewareListView *view = page.view();
    QVERIFY(view);
    // Type 2 belongs to a page without an account. The signed-in tests expect 0 for the personal
    // space and 1 for the organisation's.
    QCOMPARE(view->spaceType(), 2);
    QVERIFY(view->isUploadEnabled());
    QCOMPARE(view->maxUploadSize(), 100);
    // The page stays locked behind the progress notice until the first listing is shown.
    QVERIFY(!view->isEnabled());
    QCOMPARE(KivoUtilsTesting::noticeTexts(QStringLiteral("progress_hud")), QStringList{kText_opening_file});
    QVERIFY(!view->findChild<KivoToolButton *>(QStringLiteral("list_new_dir_button")));
    QVERIFY(page.moveToView() && page.moveToView()->parent() == view && !page.moveToView()->isVisible());

    // Nothing is listed before the room is prepared; then the root shows.
    page.loadView(1, 0);
    QCOMPARE(page.model()->rowCount(), 0);
    // A non-zero second argument must leave the list empty, even though the service already has
    // the root. Only the call with (3, 0) fills it.
    page.loadView(3, 5);
    QCOMPARE(page.model()->rowCount(), 0);
    page.loadView(3, 0);
    // No reply is scripted or delivered at this point: the four titles come from what
    // prepareRoot() had the service fetch.
    QCOMPARE(listTitles(page.model()), (QStringList{"a.pdf", "b.pdf", "dir.pdf", "other.pdf"}));
    QVERIFY(view->isEnabled());
    QCOMPARE(view->findChild<QTableView *>()->model(), page.proxy());

    // Without an account there is no folder upload: the one upload action runs at once.
    KivoUtilsTesting::enqueueFilesDialogAnswer({});
    view->findChild<KivoToolButton *>(QStringLiteral("list_upload_button"))->click();
    QCOMPARE(KivoUtilsTesting::filesDialogs().size(), 1);
    QCOMPARE(KivoUtilsTesting::filesDialogs().first().value(3), QStringLiteral("files"));


    // Activating the folder row (the title cell's open request) walks into it; the breadcrumb
    // follows.
    auto *delegate = qobject_cast<KivoCoursewareListItemTitleDelegate *>(
        view->findChild<QTableView *>()->itemDelegateForColumn(KivoCoursewareListModel::TitleColumn));
    QVERIFY(delegate);
    int before = listRequests();
    // With true the page opens the row that the title cell last named, with false the checked
    // entries. No row has been named so far, so no request may go out.
    page.onItemOpenRequest(true); // nothing targeted yet
    QCOMPARE(listRequests(), before);
    scriptListing({listRecord("inner", 8)});
    emit delegate->itemOpenRequest(listProxyIndexOf(&page, "dir"));
    QCOMPARE(listRequests(), before + 1);
    // The request is already out, but the page changes its folder only when the reply has arrived.
    // Until then the id, name and list still belong to the old folder.
    QCOMPARE(page.currentFolderId(), QStringLiteral("personal_root"));
    listDeliver();
    QTRY_COMPARE(page.currentFolderId(), QStringLiteral("dir"));
    QCOMPARE(page.currentFolderName(), QStringLiteral("dir.pdf"));
    QCOMPARE(listTitles(page.model()), QStringList{"inner.pdf"});
    auto *navBar = view->findChild<KivoCoursewareListFolderNavBar *>();
    // The path starts below the top level: one step down gives one pair of id and name, and the
    // root itself has none.
    QCOMPARE(navBar->path(), (QList<QPair<QString, QString>>{{"dir", "dir.pdf"}}));

    // The breadcrumb asks for the top level; the page lists it.
    scriptListing({listRecord("dir", kListFolderType), listRecord("a", 8), listRecord("other", kListFolderType)});
    emit view->folderOpenByIDRequest(QStringLiteral("personal_root"), QString());
    listDeliver();
    QTRY_COMPARE(page.currentFolderId(), QStringLiteral("personal_root"));
    QCOMPARE(page.model()->rowCount(), 3);

    // The menu's open with checked entries opens each in order: the folder is walked into, the
    // file goes to sharing (no listing).
    page.onToggleSelection(listProxyIndexOf(&page, "a"));
    page.onToggleSelection(listProxyIndexOf(&page, "other"));
    before = listRequests();
    // One reply is enough for two checked entries, because only the folder "other" asks for a
    // listing.
    scriptListing({});
    page.onItemOpenRequest(false);
    QCOMPARE(listRequests(), before + 1);
    listDeliver();
    QTRY_COMPARE(page.currentFolderId(), QStringLiteral("other"));

    // A failed folder listing leaves the page where it is.
    bool answered = true;
    scriptListing({}, 12);
    page.openFolderByID("dir", "dir.pdf", [&answered](bool ok, const QString &, const QString &) { answered = ok; });
    listDeliver();
    // The flag started as true, so seeing it false proves both that the callback ran and that it
    // reported the failure.
    QTRY_VERIFY(!answered);
    QCOMPARE(page.currentFolderId(), QStringLiteral("other"));
    QCOMPARE(navBar->path(), (QList<QPair<QString, QString>>{{"other", "other.pdf"}}));
}

void TestKivoMyCoursewareListController::refreshAndTabActivation()
{
    prepareRoot();
    ListPageProbe page;
    m_probes.attach(page.model());
    m_probes.attach(page.proxy());
    page.setOrgList(false);
    page.mainView(true);
    page.loadView(1, 0);
    page.loadView(3, 0);

    // At the root, activating the tab lists the root again.
    int before = listRequests();
    // Leaves out b and "other", so the titles checked below can only come from this second
    // listing.
    scriptListing({listRecord("dir", kListFolderType), listRecord("a", 8)});
    page.onTabActivated();
    QCOMPARE(listRequests(), before + 1);
    listDeliver();
    QTRY_COMPARE(listTitles(page.model()), (QStringList{"a.pdf", "dir.pdf"}));

    // Inside a sub-folder the tab keeps its folder.
    scriptListing({});
    page.openFolderByID("dir", "dir.pdf");
    listDeliver();
    QTRY_COMPARE(page.currentFolderId(), QStringLiteral("dir"));
    QCOMPARE(page.model()->rowCount(), 0);
    before = listRequests();
    // No reply is scripted because no request is expected: below the root, activating the tab must
    // not list anything.
    page.onTabActivated();
    QCOMPARE(listRequests(), before);

    // Refresh: the indicator while the listing runs; a failure shows the notice.
    KivoUtilsTesting::clearNotices();
    scriptListing({listRecord("new", 8)});
    page.refreshCurrentFolder();
    QVERIFY(!page.view()->isEnabled());
    QCOMPARE(KivoUtilsTesting::noticeTexts(QStringLiteral("progress_hud")),
             QStringList{kText_file_tips_refresh_refreshing});
    listDeliver();
    QTRY_VERIFY(page.view()->isEnabled());
    QCOMPARE(listTitles(page.model()), QStringList{"new.pdf"});
    // The failing case matters for the lock as well: the view has to be enabled again after an
    // error, or the page would stay unusable.
    scriptListing({}, 7);
    page.refreshCurrentFolder();
    listDeliver();
    QTRY_COMPARE(KivoUtilsTesting::noticeTexts(QStringLiteral("text_hud")), QStringList{kText_file_tips_refresh_failed});
    QVERIFY(page.view()->isEnabled());
    QCOMPARE(page.currentFolderId(), QStringLiteral("dir"));
}

void TestKivoMyCoursewareListController::checksEnableActions()
{
    QVERIFY(KivoTestStart::signInDemoAccount(m_dir.path()));
    listService()->initialize();
    // Emitted by hand, so that whatever listens for a login reacts to the demo account without a
    // reply from a server.
    emit listCore()->accountService()->loginResponse(true);
    KivoAppDCTesting::setDeterministic(true);
    prepareRoot();
    ListPageProbe page;
    m_probes.attach(page.model());
    m_probes.attach(page.proxy());
    page.setOrgList(false);
    page.mainView(true);
    page.loadView(1, 0);
    page.loadView(3, 0);
    KivoMyCoursewareListView *view = page.view();
    QCOMPARE(view->spaceType(), 0);
    // The actions are checked, not the buttons: a tool button takes its enabled state from its
    // default action.
    QAction *move = view->findChild<KivoToolButton *>(QStringLiteral("list_move_to_dir_button"))->defaultAction();
    QAction *remove = view->findChild<KivoToolButton *>(QStringLiteral("list_delete_button"))->defaultAction();
    QAction *create = view->findChild<KivoToolButton *>(QStringLiteral("list_new_dir_button"))->defaultAction();
    QVERIFY(move && remove && create);
    QVERIFY(create->isEnabled());
    QVERIFY(!move->isEnabled() && !remove->isEnabled());

    // Changed on the service's own document after the page was filled, so the page has to see the
    // current state when b is checked.
    listService()->findDocument("b")->setReady(false); // still uploading
    struct Case
    {
        QStringList checked;
        bool move;
        bool remove;
    };
    // Move needs at least one checked entry and every one of them ready, so b blocks it alone and
    // together with a. Delete only needs something checked.
    const QList<Case> cases = {{{"a"}, true, true},
                               {{"b"}, false, true},
                               {{"a", "b"}, false, true},
                               {{"dir", "other"}, true, true},
                               {{}, false, false}};
    for (const Case &each : cases) {
        // onToggleSelection() flips an entry, so each case has to start from nothing checked.
        // Coming from {b} without this, the case {a, b} would switch b off and leave only a.
        page.onAllCheckStateChanged(false);
        for (const QString &id : each.checked)
            page.onToggleSelection(listProxyIndexOf(&page, id));
        QCOMPARE(move->isEnabled(), each.move);
        QCOMPARE(remove->isEnabled(), each.remove);
        auto *label = view->findChild<QLabel *>(QStringLiteral("selected_count_label"));
        QCOMPARE(label->text(), kText_file_select_count_p.arg(each.checked.size()));
    }
    page.onAllCheckStateChanged(true);
    // All four entries include the unready b, which is why move is off while delete is on.
    QCOMPARE(page.model()->checkedIds().size(), 4);
    QVERIFY(!move->isEnabled());
    QVERIFY(remove->isEnabled());
}

void TestKivoMyCoursewareListController::signedInPages_data()
{
    QTest::addColumn<bool>("org");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<bool>("uploadEnabled");
    QTest::newRow("personal") << false << false << true;
    QTest::newRow("organisation, administrator") << true << true << true;
    // Only this combination may not upload. In the personal space the administrator flag makes no
    // difference, as the first row shows.
    QTest::newRow("organisation, member") << true << false << false;
}

void TestKivoMyCoursewareListController::signedInPages()
{
    QFETCH(bool, org);
    QFETCH(bool, admin);
    QFETCH(bool, uploadEnabled);
    QVERIFY(KivoTestStart::signInDemoAccount(m_dir.path()));
    // Set before the page exists, so everything the page reads from the account while it is built
    // already has this row's value.
    listCore()->accountService()->currentAccount()->m_isAdmin = admin;
    ListPageProbe page;
    m_probes.attach(page.model());
    m_probes.attach(page.proxy());
    page.setOrgList(org);
    QCOMPARE(page.currentFolderId(), org ? QStringLiteral("folder_root") : QStringLiteral("personal_root"));
    page.mainView(true);
    QCOMPARE(page.view()->spaceType(), org ? 1 : 0);
    QCOMPARE(page.view()->isUploadEnabled(), uploadEnabled);
    QCOMPARE(page.moveToView()->isOrganizationList(), org);
    // The title label is not looked up by name. Any label with the text of the right space will
    // do.
    bool titled = false;
    for (QLabel *label : page.view()->findChildren<QLabel *>())
        titled |= label->text() == (org ? kText_file_enterprise_cloud_disk : kText_file_my_cloud_disk);
    QVERIFY(titled);
    // The upload button offers files and folders in a menu (the page is usable once listed).
    page.loadView(3, 0);
    page.view()->findChild<KivoToolButton *>(QStringLiteral("list_upload_button"))->click();
    // The menu opens without blocking click(), so it can be fetched as the active popup. Without
    // one the cast gives null and the next check stops the test.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 2);
    QCOMPARE(menu->actions().at(1)->text(), kText_file_upload_folders);
    // An open popup would keep grabbing input and could be taken for the menu of the next data
    // row.
    menu->close();
}

void TestKivoMyCoursewareListController::callbacksEventsAndTearDown()
{
    prepareRoot();
    SensorsAnalyticsTesting::reset();
    listCore()->initAnalytics();
    listCore()->analytics()->init(m_dir.filePath("analytics.stat"), "device-1", false);
    // Noted after the analytics were initialised, so events sent by that step do not pass for the
    // upload event.
    const int tracked = SensorsAnalyticsTesting::tracked().size();

    // On the heap and without a parent, because the page has to outlive its own view here and is
    // deleted by hand at the end.
    auto *page = new ListPageProbe;
    page->setOrgList(false);
    page->mainView(true);
    page->loadView(1, 0);
    page->loadView(3, 0);
    KivoMyCoursewareListView *view = page->view();

    // The size check accepts exactly the room's limit (the default outside a room).
    const auto validator = view->uploadFileSizeValidator();
    QVERIFY(validator);
    // 100 x 1024 x 1024 is 104857600, which fits the maximum of 100 that the view reports. The
    // limit itself is accepted, one byte more is not.
    QVERIFY(validator(104857600u));
    QVERIFY(!validator(104857601u));
    QVERIFY(view->deleteFileValidator()(listProxyIndexOf(page, "a")));
    QVERIFY(!view->deleteFileValidator()(QModelIndex()));

    // Upload actions record their operation event.
    KivoUtilsTesting::enqueueFilesDialogAnswer({});
    for (QAction *action : page->findChildren<QAction *>()) {
        if (action->text() == kText_file_upload_files)
            action->trigger();
    }
    QTRY_VERIFY(SensorsAnalyticsTesting::tracked().size() > tracked);
    const SensorsAnalyticsTesting::Record record = SensorsAnalyticsTesting::tracked().last();
    QCOMPARE(record.event, QStringLiteral("Meetingroom_Files_Operation"));
    QCOMPARE(record.properties.value("meetingroom_file_operation").toString(), QStringLiteral("upload_file"));
    QCOMPARE(record.properties.value("role").toString(), QStringLiteral("attendee"));

    // The service's notices reach the page: a folder changing elsewhere is listed.
    scriptListing({listRecord("dir", kListFolderType), listRecord("a", 8)});
    // Asked of the service directly, past the page, so the new titles can only arrive through the
    // service's notice.
    QVERIFY(listService()->getListSharedFilesOnDisk("personal_root", false, this, {}));
    listDeliver();
    QTRY_COMPARE(listTitles(page->model()), (QStringList{"a.pdf", "dir.pdf"}));

    // Tear-down deletes the page's widgets and models; the slots then do nothing.
    QPointer<KivoMyCoursewareListView> gone(view);
    page->viewWillUninit();
    // The QPointer turns null when the view is destroyed. As no events are processed in between,
    // this also shows that the view is deleted at once and not later.
    QVERIFY(!gone && !page->view() && !page->model() && !page->proxy());
    // From here on the page has no view, model or proxy, so each of these calls has to return
    // before using one of them.
    page->onListChanged("personal_root");
    page->onItemOpenRequest(false);
    page->onAllCheckStateChanged(true);
    page->refreshCurrentFolder();
    QVERIFY(!page->hasFocus());
    // The page object still exists, so a notice from the service could still reach it. The reply
    // is delivered before the delete to cover that case.
    scriptListing({});
    QVERIFY(listService()->getListSharedFilesOnDisk("personal_root", false, this, {}));
    listDeliver();
    delete page;
}

QTEST_MAIN(TestKivoMyCoursewareListController)
#include "tst_kivomycoursewarelistcontroller.moc"
