// The entry operations of a documents page against the document service and the local cloud
// disk of the data-collection library's embedded answers (signed in as the demo account):
// creating a folder and renaming it inline, renaming, deleting after confirmation, moving with
// the transfer-state check, saving files and folders to a local directory, the local page
// cache, and the local path and folder-tree helpers.

#include "app/kivouitexts.h"
#include "clouddisk/kivocoursewaredeletedialog.h"
#include "clouddisk/kivocoursewarejsontreemodel.h"
#include "clouddisk/kivocoursewarelistmodel.h"
#include "clouddisk/kivocoursewarelistproxymodel.h"
#include "clouddisk/kivocoursewaremovetoview.h"
#include "clouddisk/kivomycoursewarelistcontroller.h"
#include "clouddisk/kivomycoursewarelistview.h"
#include "courseware/kivodocumentservice.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivodocs/testing/kivodocstesting.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "services/kivoaccountservice.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "tests/support/kivopumping.h"
#include "tests/support/kivoteststart.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {
// Tests act on the page, let opsDeliver() hand over the libraries' answers, and then check the
// listed rows, the recorded library calls and the recorded notices. init() starts the services and
// signs in, openPage() creates the wanted folders and builds the page over them, and cleanup()
// removes the page before the services. Entries are addressed by title: rowOf() finds the row in
// the source model, and it is mapped to the proxy where the table or the selection needs it. Files
// in particular states are document models put in by hand. The path and tree helpers are static
// and are tested without a page.
const int kOpsFolderType = 0x10000000;

KivoCoreService *opsCore()
{
    return KivoCoreService::instance();
}

KivoDocumentService *opsService()
{
    return opsCore()->documentService();
}

// Both libraries are pumped in the same round and their results added, so an answer from one that
// leads to a call in the other is still followed before the loop counts as idle.
void opsDeliver()
{
    kivoPumpUntilIdle([] { return KivoAppDCTesting::pump() + KivoDocsTesting::pump(); });
}

// The using-declaration makes loadView() public here, because openPage() has to call it from
// outside the class.
class OpsPageProbe : public KivoMyCoursewareListController
{
public:
    using KivoMyCoursewareListController::KivoMyCoursewareListController;
    using KivoMyCoursewareListController::loadView;
};

// Ids are derived from the name, so "a.pdf" gets "id-a.pdf". Only entries that are not folders
// carry a document id and a creator; the creator "77" set here is the creator_id expected in the
// flattened records.
QJsonObject opsTreeItem(const QString &name, int type, const QJsonArray &children = {}, const QString &docsId = {})
{
    QJsonObject item{{"file_info", QJsonObject{{"type", type}, {"id", "id-" + name}, {"name", name}}},
                     {"file_list", children}};
    if (type != kOpsFolderType) {
        item.insert("kivodocs_file_id", docsId);
        item.insert("creator", QJsonObject{{"id", "77"}});
    }
    return item;
}

void opsTouch(const QString &path)
{
    // QFile::open() does not create missing directories, so the parent has to exist first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("x");
}
} // namespace

// Qt Test runs the private slots as tests and calls init() and cleanup() around each of them, once
// per data row for uniqueLocalPaths(). The helpers below are plain private methods so that they
// are not run as tests.
class TestKivoMyCoursewareListOperations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void uniqueLocalPaths_data();
    void uniqueLocalPaths();
    void flattensFolderTree();
    void init();
    void cleanup();
    void createFolderAndRename();
    void renameTargets();
    void deleteAfterConfirmation();
    void moveChecksAndMoves();
    void saveAsFilesAndFolders();
    void localCache();

private:
    // A signed-in page showing the personal root of the demo account's local cloud disk, with
    // the given folders and files created there first.
    OpsPageProbe *openPage(const QStringList &folders);
    QString createFolderOnDisk(const QString &name, const QString &parentId);
    QModelIndex rowOf(const QString &name) const;
    // Right-click on the entry's row with nothing checked: it becomes the menu's entry.
    void menuOver(const QString &name);
    void checkOnly(const QStringList &names);

    // Lives as long as the test object, so each sign-in in init() uses the same directory.
    QTemporaryDir m_dir;
    QTranslator m_translator;
    // Parent for the page's popups; the tests look up the delete dialog among its children.
    QWidget m_window;
    // Owned by the test and deleted in cleanup(). It stays null in tests that never call
    // openPage(), where the delete does nothing.
    OpsPageProbe *m_page = nullptr;
};

void TestKivoMyCoursewareListOperations::initTestCase()
{
    // The translation is read from a ":" resource path, so the resource has to be registered
    // before load().
    Q_INIT_RESOURCE(rilo_locale_dovan);
    QVERIFY(m_translator.load(QStringLiteral(":locale/dovan_en")));
    QCoreApplication::installTranslator(&m_translator);
    initUiTexts();
    qRegisterMetaType<QModelIndex>();
}

void TestKivoMyCoursewareListOperations::uniqueLocalPaths_data()
{
    QTest::addColumn<QStringList>("existing"); // files; a trailing "/" makes a folder
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("isFolder");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free file") << QStringList{} << "Report.pdf" << false << "Report.pdf";
    QTest::newRow("taken file") << QStringList{"Report.pdf"} << "Report.pdf" << false << "Report(1).pdf";
    // Each round builds on the previous candidate instead of replacing its number: "Report.pdf" is
    // taken, "Report(1).pdf" is taken too, and so the 2 follows the 1.
    QTest::newRow("third copy") << QStringList{"Report.pdf", "Report(1).pdf"} << "Report.pdf" << false
                                << "Report(1)(2).pdf";
    // The number goes after the part before the first dot, and the suffix is what follows the last
    // dot. The "b" in between is dropped.
    QTest::newRow("two dots") << QStringList{"a.b.txt"} << "a.b.txt" << false << "a(1).txt";
    // The dot before the suffix is written even when the suffix is empty.
    QTest::newRow("no suffix") << QStringList{"notes"} << "notes" << false << "notes(1).";
    QTest::newRow("free folder") << QStringList{} << "Plans/" << true << "Plans/";
    // A free folder path comes back unchanged with its trailing slash, as in the row above, while
    // a renamed one comes back without it.
    QTest::newRow("taken folder") << QStringList{"Plans/"} << "Plans/" << true << "Plans(1)";
    QTest::newRow("folder twice") << QStringList{"Plans/", "Plans(1)/"} << "Plans/" << true << "Plans(1)(2)";
    // A plain file called "Plans" does not count as taking the folder's name, so the path is
    // returned as given.
    QTest::newRow("file named like folder") << QStringList{"Plans"} << "Plans/" << true << "Plans/";
}

void TestKivoMyCoursewareListOperations::uniqueLocalPaths()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, path);
    QFETCH(bool, isFolder);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    for (const QString &entry : existing) {
        if (entry.endsWith('/'))
            QDir(dir.path()).mkpath(entry);
        else
            opsTouch(dir.filePath(entry));
    }
    // The paths are compared as whole strings, so a trailing slash in the result matters.
    QCOMPARE(KivoMyCoursewareListController::uniqueLocalPath(dir.path() + '/' + path, isFolder),
             dir.path() + '/' + expected);
}

void TestKivoMyCoursewareListOperations::flattensFolderTree()
{
    const QJsonArray items{opsTreeItem("a.pdf", 8, {}, "da"),
                           opsTreeItem("sub", kOpsFolderType,
                                       {opsTreeItem("empty", kOpsFolderType), opsTreeItem("b.txt", 32, {}, "db")})};
    QJsonArray records;
    KivoMyCoursewareListController::flattenFolderTree(items, &records, "/Top/");
    // The order is part of the check: a folder's record comes before those of its contents.
    // "/Top/" plus "sub" gives "/Top/sub", whose children continue as "/Top/sub/empty" and
    // "/Top/sub/b.txt". A folder has only a path and type "1", which is why an empty one still
    // appears; a file has type "0" whatever its document type (8 or 32 here).
    const QJsonArray expected{
        QJsonObject{{"docs_id", "da"}, {"path", "/Top/a.pdf"}, {"creator_id", "77"}, {"type", "0"}},
        QJsonObject{{"path", "/Top/sub"}, {"type", "1"}},
        QJsonObject{{"path", "/Top/sub/empty"}, {"type", "1"}},
        QJsonObject{{"docs_id", "db"}, {"path", "/Top/sub/b.txt"}, {"creator_id", "77"}, {"type", "0"}}};
    QCOMPARE(records, expected);
}

// The document service must exist before it is initialized, and that happens after the sign-in. A
// check that fails here keeps the test function from running.
void TestKivoMyCoursewareListOperations::init()
{
    KivoUtilsTesting::reset();
    KivoUtilsTesting::setScriptedMessageBoxes(true);
    KivoDocsTesting::reset();
    KivoDocsTesting::setDeterministic(true);
    QVERIFY(KivoTestStart::startAppMiscService());
    opsCore()->initDocumentService();
    QVERIFY(KivoTestStart::signInDemoAccount(m_dir.path()));
    opsService()->initialize();
    emit opsCore()->accountService()->loginResponse(true);
    KivoAppDCTesting::setDeterministic(true);
    m_window.resize(540, 490);
    // A child widget counts as visible only while its parents are shown, and the delete and move
    // tests check isVisible() on widgets opened over this window.
    m_window.show();
}

// The page goes first because it works on the services taken down after it. The last delivery
// drains answers still under way before both libraries are reset, so that none reaches the next
// test.
void TestKivoMyCoursewareListOperations::cleanup()
{
    delete m_page;
    m_page = nullptr;
    opsCore()->uninitDocumentService();
    opsCore()->uninitAccountService();
    opsCore()->uninitAppMiscService();
    opsDeliver();
    KivoDocsTesting::reset();
    KivoAppDCTesting::reset();
}

// The answer arrives through a callback that writes to the local id by reference, so opsDeliver()
// has to run before the return. The id stays empty if the answer's record has none.
QString TestKivoMyCoursewareListOperations::createFolderOnDisk(const QString &name, const QString &parentId)
{
    QString id;
    opsService()->createFolder(name, parentId, false, this,
                               [&id](int, const DocumentModel &, const QVariantMap &record) {
                                   id = record.value("id").toString();
                               },
                               false);
    opsDeliver();
    return id;
}

// Returns null if the document service does not finish initializing, so callers verify the result
// first. The folders are created before the page exists, which lets its first listing of the root
// already contain them.
OpsPageProbe *TestKivoMyCoursewareListOperations::openPage(const QStringList &folders)
{
    // The spy has to be in place before the initialization starts, or a signal sent during the
    // delivery below would be missed.
    QSignalSpy finished(opsService(), &KivoDocumentService::initializeFinished);
    opsService()->initializePostEnter();
    opsDeliver();
    // wait() looks only for a further emission, so one that has already been counted must be
    // checked first; otherwise the test would sit out the ten seconds and fail.
    if (!finished.count() && !finished.wait(10000))
        return nullptr;
    for (const QString &folder : folders)
        createFolderOnDisk(folder, QStringLiteral("personal_root"));
    m_page = new OpsPageProbe;
    m_page->setOrgList(false);
    m_page->setPopupParent(&m_window);
    m_page->mainView(true);
    m_page->loadView(1, 0);
    m_page->loadView(3, 0);
    m_page->openFolderByID(QStringLiteral("personal_root"), QString());
    opsDeliver();
    return m_page;
}

// The index belongs to the source model and is invalid when no such entry is listed. Rename
// requests take it as it is; the table, the selection and the cache requests of single files need
// it mapped through the proxy.
QModelIndex TestKivoMyCoursewareListOperations::rowOf(const QString &name) const
{
    return m_page->model()->indexOfName(name, KivoCoursewareListModel::TitleColumn);
}

void TestKivoMyCoursewareListOperations::menuOver(const QString &name)
{
    QWidget *window = m_page->mainView(false);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    m_page->onAllCheckStateChanged(false);
    QTableView *table = m_page->view()->findChild<QTableView *>();
    // The signal is emitted directly, with the centre of the row's rectangle as the position, so
    // no mouse event is needed. The window is shown beforehand so that the table is laid out and
    // the rectangle lies on the row.
    emit table->customContextMenuRequested(table->visualRect(m_page->proxy()->mapFromSource(rowOf(name))).center());
    if (QWidget *menu = QApplication::activePopupWidget())
        menu->close();
    // Hidden again: an editor opened later keeps its focus.
    window->hide();
    // The entry has to survive the closing of the menu, because renameTargets() relies on it
    // afterwards.
    QVERIFY(m_page->popupMenuIndex().isValid());
}

// Clearing first makes each toggle a check. A name listed twice would be toggled back off.
void TestKivoMyCoursewareListOperations::checkOnly(const QStringList &names)
{
    m_page->onAllCheckStateChanged(false);
    for (const QString &name : names)
        m_page->onToggleSelection(m_page->proxy()->mapFromSource(rowOf(name)));
}

void TestKivoMyCoursewareListOperations::createFolderAndRename()
{
    QVERIFY(openPage({}));
    QTableView *table = m_page->view()->findChild<QTableView *>();
    QAction *create = m_page->view()->findChild<KivoToolButton *>("list_new_dir_button")->defaultAction();
    create->trigger();
    opsDeliver();
    const QString proposed = kText_file_folder_create_prefix;
    // The new row appears after the folder's answer and the refresh that follows it, hence the
    // retry instead of a single check.
    QTRY_VERIFY(rowOf(proposed).isValid());
    // The editor opens on the new folder's row.
    QTRY_VERIFY(table->indexWidget(m_page->proxy()->mapFromSource(rowOf(proposed))));

    // Keeping the proposed name confirms the creation; a new name is a rename that still speaks
    // of the folder's creation.
    m_page->onRenameRequest(rowOf(proposed), proposed);
    QCOMPARE(KivoUtilsTesting::noticeTexts("text_hud"), QStringList{kText_file_tips_folder_create_success});
    m_page->onRenameRequest(rowOf(proposed), "Plans");
    opsDeliver();
    // Notices add up until they are cleared: one from keeping the proposed name and one from the
    // rename to "Plans".
    QTRY_COMPARE(KivoUtilsTesting::noticeTexts("text_hud").size(), 2);
    QCOMPARE(KivoUtilsTesting::noticeTexts("text_hud").last(), kText_file_tips_folder_create_success);
    QTRY_VERIFY(rowOf("Plans").isValid());

    // A rename started from the menu speaks of renaming; a refused name is reported as an error.
    m_page->onAllCheckStateChanged(false);
    checkOnly({"Plans"});
    // This request separates the two wordings. The same onRenameRequest() call spoke of creation
    // before it and speaks of renaming after it.
    m_page->onPreRenameRequest();
    KivoUtilsTesting::clearNotices();
    m_page->onRenameRequest(rowOf("Plans"), "Budget");
    opsDeliver();
    QTRY_COMPARE(KivoUtilsTesting::noticeTexts("text_hud"), QStringList{kText_file_tips_rename_success});
    KivoUtilsTesting::clearNotices();
    m_page->onRenameRequest(rowOf("Budget"), "   ");
    opsDeliver();
    QTRY_COMPARE(KivoUtilsTesting::noticeTexts("text_hud"), QStringList{kText_file_tips_rename_failed});
    QCOMPARE(KivoUtilsTesting::notices("text_hud").first().type, 1);
}

void TestKivoMyCoursewareListOperations::renameTargets()
{
    QVERIFY(openPage({"one", "two", "three"}));
    QTableView *table = m_page->view()->findChild<QTableView *>();
    // The context menu over "three" with nothing checked makes it the menu's entry.
    menuOver("three");
    // Finds the open editor by looking for the title cell that holds a widget. The table's rows
    // are proxy rows, so the cell is mapped back to reach its document. An empty string means no
    // editor is open.
    const auto edited = [this, table] {
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            const QModelIndex cell = table->model()->index(row, KivoCoursewareListModel::TitleColumn);
            if (table->indexWidget(cell))
                return m_page->model()->documentAt(m_page->proxy()->mapToSource(cell))->title();
        }
        return QString();
    };
    checkOnly({"one", "two"});
    m_page->onPreRenameRequest();
    // With two entries checked there is no single target, so the menu's entry "three" is renamed
    // although it is not checked.
    QCOMPARE(edited(), QStringLiteral("three"));
    // edited() returns the first editor it meets from row 0 down, so one left open on "three"
    // could hide the result of the next step.
    table->closePersistentEditor(table->currentIndex());
    QApplication::processEvents();
    checkOnly({"two"});
    m_page->onPreRenameRequest();
    // Exactly one checked entry takes precedence over the menu's entry, which was "three".
    QTRY_COMPARE(edited(), QStringLiteral("two"));
}

void TestKivoMyCoursewareListOperations::deleteAfterConfirmation()
{
    QVERIFY(openPage({"old", "keep"}));
    QAction *remove = m_page->view()->findChild<KivoToolButton *>("list_delete_button")->defaultAction();
    checkOnly({"old"});
    QVERIFY(remove->isEnabled());
    remove->trigger();
    auto *dialog = m_window.findChild<KivoCoursewareDeleteDialog *>();
    QVERIFY(dialog && dialog->isVisible());
    // The calls are counted relative to this value, so earlier ones do not matter: confirming adds
    // one, and cancelling later leaves it at one more.
    const int before = KivoAppDCTesting::callsOf("kivo_appdc_sharedfile_delete").size();
    // The guarded pointer turns null when the dialog is destroyed. Waiting for that also ensures
    // that the next findChild() meets the new dialog and not the old one.
    QPointer<KivoCoursewareDeleteDialog> guard(dialog);
    dialog->findChild<QPushButton *>("delete_dialog_confirm_btn")->click();
    QTRY_VERIFY(!guard);
    // Checked before the delivery, while the deletion is still unanswered and the progress notice
    // is the latest one.
    QCOMPARE(KivoUtilsTesting::noticeTexts("progress_hud").last(), kText_deleting_file);
    QCOMPARE(KivoAppDCTesting::callsOf("kivo_appdc_sharedfile_delete").size(), before + 1);
    opsDeliver();
    QTRY_COMPARE(KivoUtilsTesting::noticeTexts("text_hud"), QStringList{kText_delete_file_succeeded});
    QTRY_VERIFY(!rowOf("old").isValid());
    QVERIFY(rowOf("keep").isValid());
    QVERIFY(m_page->view()->isEnabled());

    // Cancelling the confirmation deletes nothing.
    checkOnly({"keep"});
    remove->trigger();
    dialog = m_window.findChild<KivoCoursewareDeleteDialog *>();
    QVERIFY(dialog);
    guard = dialog;
    dialog->findChild<QPushButton *>("delete_dialog_cancel_btn")->click();
    QTRY_VERIFY(!guard);
    QCOMPARE(KivoAppDCTesting::callsOf("kivo_appdc_sharedfile_delete").size(), before + 1);

    // A failed deletion is reported in the error style.
    KivoUtilsTesting::clearNotices();
    // The error has to be scripted before the confirmation sends the call that it answers. "keep"
    // is still checked from the cancelled attempt, so the action can be triggered again at once.
    KivoAppDCTesting::scriptNext(KivoAppDCReply::FileDelete, KivoAppDCScript::error(5));
    remove->trigger();
    m_window.findChild<KivoCoursewareDeleteDialog *>()->findChild<QPushButton *>("delete_dialog_confirm_btn")->click();
    opsDeliver();
    QTRY_COMPARE(KivoUtilsTesting::noticeTexts("text_hud"), QStringList{kText_delete_file_failed});
    QCOMPARE(KivoUtilsTesting::notices("text_hud").first().type, 1);
}

void TestKivoMyCoursewareListOperations::moveChecksAndMoves()
{
    QVERIFY(openPage({"source", "target"}));
    QAction *move = m_page->view()->findChild<KivoToolButton *>("list_move_to_dir_button")->defaultAction();
    KivoCoursewareMoveToView *picker = m_page->moveToView();

    // A folder holding an unfinished file, or a file being cached, is not moved.
    const DocumentModel source = m_page->model()->documentAt(rowOf("source"));
    m_page->openFolderByID(source->id(), source->title());
    opsDeliver();
    // The folder was opened just before so that the service holds a node for it, to which the file
    // can be attached.
    const DocumentNode sourceNode = opsService()->findNode(source->id(), false, true);
    QVERIFY(sourceNode);
    DocumentModel inner(new KivoDocumentModelQt);
    inner->setId("inner");
    inner->setTitle("inner.pdf");
    inner->setType(8);
    // The file exists only in the service's tree and not on the cloud disk. The test keeps its own
    // handle to the same model, so later changes of ready and state are seen by the check.
    sourceNode->append(inner);
    m_page->openFolderByID(QStringLiteral("personal_root"), QString());
    opsDeliver();
    QTRY_VERIFY(rowOf("source").isValid());
    struct Case
    {
        bool ready;
        int state;
        QString dialog;
    };
    // Not ready with state 1 gives the failed-upload text, while ready with state 5 gives the
    // uploading text. In both cases the dialog replaces the picker.
    for (const Case &each : {Case{false, 1, kText_file_tips_folder_cannot_modify_uploadFailed},
                             Case{true, 5, kText_file_tips_folder_cannot_modify_uploading}}) {
        inner->setReady(each.ready);
        inner->setState(each.state);
        KivoUtilsTesting::clearNotices();
        checkOnly({"source"});
        move->trigger();
        QCOMPARE(KivoUtilsTesting::noticeTexts("dialog"), QStringList{each.dialog});
        QVERIFY(!picker->isVisible());
    }

    // Otherwise the picker shows the space's folders; the confirmed folder receives the entries.
    inner->setReady(true);
    // Ready with state 6 no longer blocks the move, so the same folder and the same action now
    // lead to the picker.
    inner->setState(6);
    checkOnly({"source"});
    move->trigger();
    QVERIFY(picker->isVisible());
    QCOMPARE(picker->parentWidget(), &m_window);
    opsDeliver();
    QTRY_VERIFY(picker->treeModel()->rowCount() > 0);
    KivoUtilsTesting::clearNotices();
    const DocumentModel target = m_page->model()->documentAt(rowOf("target"));
    // The confirmation is called directly with the target's id instead of going through a click in
    // the picker.
    m_page->onMoveToFolderConfirm(target->id());
    opsDeliver();
    QTRY_COMPARE(KivoUtilsTesting::noticeTexts("text_hud"), QStringList{kText_file_move_to_success});
    QTRY_VERIFY(!rowOf("source").isValid());
    QVERIFY(rowOf("target").isValid());
}

void TestKivoMyCoursewareListOperations::saveAsFilesAndFolders()
{
    QVERIFY(openPage({"Trip"}));
    const QString tripId = m_page->model()->documentAt(rowOf("Trip"))->id();
    createFolderOnDisk("Empty", tripId);
    QTemporaryDir local;
    // Takes the name "Trip" locally, so the saved folder has to become "Trip(1)".
    QDir(local.path()).mkpath("Trip");

    // A whole folder lands in a new local folder with its empty sub-folders.
    KivoUtilsTesting::enqueueFolderDialogAnswer(local.path());
    checkOnly({"Trip"});
    m_page->onFileSaveAsRequest();
    opsDeliver();
    QTRY_VERIFY(QFileInfo(local.filePath("Trip(1)/Empty")).isDir());

    // A file gets its type's suffix and a free name.
    DocumentModel report(new KivoDocumentModelQt);
    report->setId("report");
    report->setTitle("Report");
    report->setType(8);
    report->setReady(true);
    report->setState(6);
    // The file is made by hand, so it is put both into the service's root node and, below, into
    // the page's list, where checkOnly() finds it by title.
    opsService()->findNode(QStringLiteral("personal_root"), false, false)->append(report);
    m_page->model()->addDocuments({report});
    opsTouch(local.filePath("Report.pdf"));
    KivoUtilsTesting::enqueueFolderDialogAnswer(local.path());
    checkOnly({"Report"});
    KivoDocsTesting::clearJournal();
    m_page->onFileSaveAsRequest();
    const QList<KivoDocsCall> saves = KivoDocsTesting::callsOf("kivo_docs_download_file");
    QCOMPARE(saves.size(), 1);
    // Type 8 turns "Report" into "Report.pdf"; that name was taken just above, so the download
    // goes to "Report(1).pdf".
    QVERIFY(saves.first().args.contains(local.filePath("Report(1).pdf")));

    // A title that would leave the chosen folder saves nothing, file or folder.
    for (const int type : {8, kOpsFolderType}) {
        // Joined to the chosen directory, "../Escape" or "../Out" would name an entry beside it
        // instead of inside it.
        const QString title = type == 8 ? "../Escape" : "../Out";
        DocumentModel escaping(new KivoDocumentModelQt);
        escaping->setId(QStringLiteral("escaping-%1").arg(type));
        escaping->setTitle(title);
        escaping->setType(type);
        escaping->setReady(true);
        escaping->setState(6);
        opsService()->findNode(QStringLiteral("personal_root"), false, false)->append(escaping);
        m_page->model()->addDocuments({escaping});
        KivoUtilsTesting::enqueueFolderDialogAnswer(local.path());
        checkOnly({title});
        KivoDocsTesting::clearJournal();
        m_page->onFileSaveAsRequest();
        // Delivered before checking, so that a save continuing only after an answer would show up
        // as well.
        opsDeliver();
        QVERIFY(KivoDocsTesting::callsOf("kivo_docs_download_file").isEmpty());
        QVERIFY(!QFileInfo::exists(local.path() + '/' + title));
    }

    // No directory chosen: nothing is saved.
    KivoUtilsTesting::enqueueFolderDialogAnswer(QString());
    KivoDocsTesting::clearJournal();
    m_page->onFileSaveAsRequest();
    QVERIFY(KivoDocsTesting::callsOf("kivo_docs_download_file").isEmpty());
}

void TestKivoMyCoursewareListOperations::localCache()
{
    QVERIFY(openPage({"folder"}));
    QVector<DocumentModel> files;
    for (const QString &id : QStringList{"f1", "f2"}) {
        DocumentModel file(new KivoDocumentModelQt);
        file->setId(id);
        file->setTitle(id + ".pdf");
        file->setType(8);
        file->setReady(true);
        file->setState(4);
        files << file;
    }
    m_page->model()->addDocuments(files);
    checkOnly({"folder", "f1.pdf", "f2.pdf"});
    KivoDocsTesting::clearJournal();
    m_page->onCacheSaveRequest();
    // Three entries are checked but only two calls are made: the folder is skipped and each file
    // is fetched once.
    QCOMPARE(KivoDocsTesting::callsOf("kivo_docs_download_cache").size(), 2);
    m_page->onCancelCacheRequest(m_page->proxy()->mapFromSource(rowOf("f1.pdf")));
    QCOMPARE(KivoDocsTesting::callsOf("kivo_docs_cancel_download_cache").size(), 1);
    m_page->onDownloadCacheRequest(m_page->proxy()->mapFromSource(rowOf("f2.pdf")));
    // The journal was not cleared in between, so this is the two calls from before plus the single
    // request for "f2.pdf".
    QCOMPARE(KivoDocsTesting::callsOf("kivo_docs_download_cache").size(), 3);
}

// The macro creates the application object before the test object, which matters because m_window
// is a widget member and needs a running QApplication. The moc output is included below because
// the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestKivoMyCoursewareListOperations)
#include "tst_kivomycoursewarelistoperations.moc"
