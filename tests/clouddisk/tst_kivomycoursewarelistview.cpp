// The document list page: what it builds per space and upload switch, the counts and the
// placeholder, the context menu's entries per summary, the upload choosers with their limits,
// drag and drop, and the failed-upload tip.

#include "app/kivouitexts.h"
#include "clouddisk/kivocoursewarelistheaderview.h"
#include "clouddisk/kivocoursewarelistitemtitledelegate.h"
#include "clouddisk/kivocoursewarelistmodel.h"
#include "clouddisk/kivocoursewarelistproxymodel.h"
#include "clouddisk/kivomycoursewarelistview.h"
#include "clouddisk/tiplabel.h"
#include "platform/kivoutils/kivomenu.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTableView>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

using SelectionInfo = KivoCoursewareListModel::SelectionInfo;
// Lets a SelectionInfo be a column of the test data, which addColumn() and QFETCH need. The macro
// specialises a Qt template, so it stands at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(SelectionInfo)

namespace {
// The type value the tests give to entries that are to be folders; their files use 8.
const int kListViewFolder = 0x10000000;

// Also used on a document already in a model: the conversion tests call it again with ready set
// and another size, which is how a conversion ends here. The timestamp is the same for all
// entries, so they differ by id, name, size and readiness, not by date.
void listViewFill(const DocumentModel &document, const QString &id, int type, bool ready, int size)
{
    document->fromMap(QVariantMap{{QStringLiteral("id"), id},
                                  {QStringLiteral("name"), QStringLiteral("entry %1").arg(id)},
                                  {QStringLiteral("type"), type},
                                  {QStringLiteral("size"), size},
                                  {QStringLiteral("timestamp"), 1000}});
    document->setReady(ready);
    // A ready entry gets state 4, an unconverted one state 1, so the two values never contradict
    // each other in these tests.
    document->setState(ready ? 4 : 1);
}

// The returned handle shares the object with the model it is added to. A test that keeps it can
// change the entry later and call refresh() to make the list notice.
DocumentModel listViewDocument(const QString &id, int type, bool ready = true, int size = 1000)
{
    DocumentModel document(new KivoDocumentModelQt);
    listViewFill(document, id, type, ready, size);
    return document;
}

// The three flags with defaults are the ones most rows of the menu table leave off, so a call with
// four arguments describes complete entries that are neither being cached nor cached already.
SelectionInfo listViewInfo(int count, bool multiple, bool noFolder, bool allFolders, bool incomplete = false,
                           bool caching = false, bool cached = false)
{
    SelectionInfo info;
    info.count = count;
    info.multiple = multiple;
    info.noFolder = noFolder;
    info.allFolders = allFolders;
    info.hasIncomplete = incomplete;
    info.hasCaching = caching;
    info.allCached = cached;
    return info;
}

// Files (or folders of files) under a temporary folder.
QStringList listViewFiles(const QString &folder, int count, const QString &suffix = QStringLiteral("pdf"),
                          qint64 size = 10)
{
    // The folder may be several levels deep, such as deep/two/three, and has to exist before the
    // files can be opened.
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = QStringLiteral("%1/f%2.%3").arg(folder).arg(i).arg(suffix);
        QFile file(path);
        // The size is set without writing content, so files just over a limit cost next to nothing
        // to make.
        if (file.open(QIODevice::WriteOnly))
            file.resize(size);
        // Paths are kept in the order of creation: with a count of 50, first() is f0 and last() is
        // f49, which the tests compare with the first and last upload.
        paths << path;
    }
    return paths;
}

// The caller owns the returned object. The drag and drop helpers hold it in a unique_ptr that
// lives until the handler has returned, as the events keep a bare pointer to it.
QMimeData *listViewUrls(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

// The open context menu's entry texts (separators left out); closes it.
QStringList listViewTakeMenu()
{
    QStringList texts;
    // When no menu is open the cast gives null and the list stays empty. That is the result
    // expected for the selections that offer no entry at all.
    auto *menu = qobject_cast<KivoMenu *>(QApplication::activePopupWidget());
    if (!menu)
        return texts;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text();
    }
    // The menu has to be closed, otherwise it would still be the active popup when the next menu
    // is asked for.
    menu->close();
    return texts;
}

// The page with its drag and drop handlers reachable.
class ListViewProbe : public KivoMyCoursewareListView
{
public:
    using KivoMyCoursewareListView::KivoMyCoursewareListView;
    using KivoMyCoursewareListView::dragEnterEvent;
    using KivoMyCoursewareListView::dropEvent;
};

// A page as its owner would set it up. The view is declared last and therefore destroyed first,
// while the models and the action it refers to still exist.
struct ListViewPage
{
    explicit ListViewPage(int spaceType, bool uploadEnabled)
        : view(spaceType, nullptr)
    {
        // A limit of 1 MB lets the size tests use files of 1048577 bytes. The limit and the upload
        // switch are set before initView(), which builds the page from them.
        view.setMaxUploadSize(1);
        view.setUploadEnabled(uploadEnabled);
        view.initView();
        proxy.setSourceModel(&model);
        view.setModel(&proxy);
        createFolder.setText(kText_file_btn_folder_create);
        view.setCreateFolderAction(&createFolder);
        // 540 is the sum of the five visible columns: 10 + 26 + 272 + 84 + 148.
        view.resize(540, 460);
    }
    // Found by its class, since the view offers no accessor for the table used here; looked up at
    // each call rather than stored.
    QTableView *table() const { return view.findChild<QTableView *>(); }

    KivoCoursewareListModel model;
    KivoCoursewareListProxyModel proxy;
    QAction createFolder;
    ListViewProbe view;
};
} // namespace

// The tests drive the real widget: they call its slots and event handlers or send it mouse events,
// then read the result from its signals, its child widgets and the notices and file dialogs
// recorded by the utilities' test face.
class TestKivoMyCoursewareListView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void buildsPerSpaceAndSwitch_data();
    void buildsPerSpaceAndSwitch();
    void tableAndCounts();
    void contextMenuEntries_data();
    void contextMenuEntries();
    void contextMenuTargets();
    void uploadButtonAndFileChooser();
    void folderChooserCountsFiles();
    void dragAndDrop();
    void uploadFailureTip();
    void doubleClickOpensThePressedEntry();
    void pointedEntryStaysWhileAConversionEnds();

private:
    QTranslator m_translator;
};

void TestKivoMyCoursewareListView::initTestCase()
{
    Q_INIT_RESOURCE(rilo_locale_dovan);
    QVERIFY(m_translator.load(QStringLiteral(":locale/dovan_en")));
    QCoreApplication::installTranslator(&m_translator);
    // Runs after the translator is installed, so the texts the tests compare with are the English
    // ones the widgets show.
    initUiTexts();
    qRegisterMetaType<QModelIndex>();
}

// Notices and file dialogs are recorded across calls; clearing them here makes
// filesDialogs().first() in a test the dialog that test opened.
void TestKivoMyCoursewareListView::init()
{
    KivoUtilsTesting::reset();
}

// The space types are 0 for the personal disk, 1 for the organisation's and 2 for no account. The
// upload switch is a column of its own because it decides about drops and the button bar, not
// about which buttons exist.
void TestKivoMyCoursewareListView::buildsPerSpaceAndSwitch_data()
{
    QTest::addColumn<int>("spaceType");
    QTest::addColumn<bool>("uploadEnabled");
    QTest::addColumn<bool>("organization");
    QTest::newRow("personal") << 0 << true << false;
    QTest::newRow("organisation read-only") << 1 << false << true;
    QTest::newRow("no account") << 2 << true << false;
}

void TestKivoMyCoursewareListView::buildsPerSpaceAndSwitch()
{
    QFETCH(int, spaceType);
    QFETCH(bool, uploadEnabled);
    QFETCH(bool, organization);
    // Built by hand instead of through ListViewPage, because the organisation flag has to be set
    // before initView() puts the root's name on a label.
    KivoMyCoursewareListView view(spaceType, nullptr);
    view.setOrganizationList(organization);
    view.setUploadEnabled(uploadEnabled);
    view.initView();
    QCOMPARE(view.objectName(), QStringLiteral("courseware_list"));
    QCOMPARE(view.acceptDrops(), uploadEnabled);

    const QString root = organization ? kText_file_enterprise_cloud_disk : kText_file_my_cloud_disk;
    // The label is looked for by its text, so the test does not depend on where in the page the
    // title sits.
    bool titled = false;
    for (QLabel *label : view.findChildren<QLabel *>())
        titled |= label->text() == root;
    QVERIFY(titled);

    QCOMPARE(view.findChild<KivoToolButton *>(QStringLiteral("list_upload_button"))->text(), kText_upload_file);
    QVERIFY(view.findChild<KivoToolButton *>(QStringLiteral("list_delete_button")));
    // Without an account there are no folders to make or to move into, so these two buttons are
    // absent for space type 2; upload and delete are there for all three.
    QCOMPARE(view.findChild<KivoToolButton *>(QStringLiteral("list_new_dir_button")) != nullptr, spaceType != 2);
    QCOMPARE(view.findChild<KivoToolButton *>(QStringLiteral("list_move_to_dir_button")) != nullptr, spaceType != 2);
    QWidget *bar = view.findChild<KivoToolButton *>(QStringLiteral("list_upload_button"))->parentWidget();
    // The bar is hidden by a maximum height of 0, not by hide(). It measures 59 when built with
    // uploads on and 60 when they are switched on later, so the row that starts read-only goes
    // from 0 to 60 and the others from 59 to 0.
    QCOMPARE(bar->maximumHeight(), uploadEnabled ? 59 : 0);
    view.setUploadEnabled(!uploadEnabled);
    QCOMPARE(bar->maximumHeight(), uploadEnabled ? 0 : 60);
    QCOMPARE(view.acceptDrops(), !uploadEnabled);

    // Bound actions drive the buttons: text, enabled state, trigger; width follows the text.
    QAction remove(kText_delete);
    // Disabled before it is bound: the button must take over the state the action already has, not
    // just later changes. Its width is that of the text plus 40.
    remove.setEnabled(false);
    view.setDeleteAction(&remove);
    auto *deleteButton = view.findChild<KivoToolButton *>(QStringLiteral("list_delete_button"));
    QVERIFY(!deleteButton->isEnabled());
    QCOMPARE(deleteButton->width(), deleteButton->fontMetrics().horizontalAdvance(kText_delete) + 40);
}

void TestKivoMyCoursewareListView::tableAndCounts()
{
    ListViewPage page(0, true);
    QTableView *table = page.table();
    QVERIFY(qobject_cast<KivoCoursewareListHeaderView *>(table->horizontalHeader()));
    // The widths add up to 540, the width ListViewPage gives the view, so the visible columns fill
    // it exactly.
    const int widths[] = {10, 26, 272, 84, 148};
    for (int column = 0; column < 5; ++column)
        QCOMPARE(table->columnWidth(column), widths[column]);
    // Columns 5 and 6 exist in the model but are not shown. The sort mark sits on column 3, the
    // size, which the two conversion tests at the end rely on.
    QVERIFY(table->isColumnHidden(5) && table->isColumnHidden(6));
    QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), 3);
    QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(qobject_cast<KivoCoursewareListItemTitleDelegate *>(table->itemDelegateForColumn(2)));

    // The table shares a stacked layout with the placeholder, so the current widget of that layout
    // tells which of the two is shown.
    auto *stack = qobject_cast<QStackedLayout *>(table->parentWidget()->layout());
    auto *count = page.view.findChild<QLabel *>(QStringLiteral("selected_count_label"));
    // The cast needs no check, as the class of the header was verified at the start of this test.
    auto *header = static_cast<KivoCoursewareListHeaderView *>(table->horizontalHeader());
    page.view.show();

    // The progress notice disables the whole view, and updateFileCount() ends it: a finished
    // listing, even an empty one, gives the page back to the user.
    page.view.showProgressHUD(QStringLiteral("opening"));
    QVERIFY(!page.view.isEnabled());
    page.view.updateFileCount(0, 0);
    QVERIFY(page.view.isEnabled());
    QVERIFY(stack->currentWidget() != table);
    QVERIFY(!count->isVisible());

    page.model.addDocuments({listViewDocument(QStringLiteral("a"), 8), listViewDocument(QStringLiteral("b"), 8),
                             listViewDocument(QStringLiteral("c"), kListViewFolder)});
    // The arguments are the number of entries and the number checked. The view takes both as
    // given, so the test need not check any entry in the model to get from 2 of 3 to 3 of 3.
    page.view.updateFileCount(3, 2);
    QCOMPARE(stack->currentWidget(), table);
    QVERIFY(count->isVisible());
    QCOMPARE(count->text(), kText_file_select_count_p.arg(2));
    // arg() leaves a text without a place marker unchanged, and the comparison above would then
    // pass with no number in it; this line rules that out.
    QVERIFY(count->text() != kText_file_select_count_p);
    // The header's box is checked when all entries are: 2 of 3 leaves it off, 3 of 3 turns it on.
    QVERIFY(!header->isChecked());
    page.view.updateFileCount(3, 3);
    QVERIFY(header->isChecked());

    // Clicks in the check columns toggle; a selected row is announced; rename opens the editor.
    QSignalSpy toggles(&page.view, &KivoMyCoursewareListView::toggleSelection);
    QSignalSpy selections(&page.view, &KivoMyCoursewareListView::selectionChanged);
    // Four clicks, two signals: columns 0 and 1 toggle the check, the title and size columns do
    // not.
    for (int column : {0, 1, 2, 3})
        page.view.onSingleItemClicked(page.proxy.index(0, column));
    QCOMPARE(toggles.count(), 2);
    table->selectRow(1);
    QCOMPARE(selections.count(), 1);
    QCOMPARE(selections.first().first().toModelIndex().row(), 1);
    // The table has no edit triggers, so an editor opens only when asked for in code. The index
    // widget proves it is there, and the renamed row also becomes the selected one.
    page.view.onRename(page.proxy.index(2, 2));
    QVERIFY(table->indexWidget(page.proxy.index(2, 2)));
    QCOMPARE(table->selectionModel()->selectedRows().value(0).row(), 2);
}

// The entries are given as translation keys in the order the menu must show them, and the test
// slot translates them before comparing.
void TestKivoMyCoursewareListView::contextMenuEntries_data()
{
    QTest::addColumn<int>("spaceType");
    QTest::addColumn<bool>("uploadEnabled");
    QTest::addColumn<SelectionInfo>("info");
    QTest::addColumn<QStringList>("entries");
    const QString open = QStringLiteral("file_open"), cache = QStringLiteral("file_cache"),
                  saveAs = QStringLiteral("file_save_as"), moveTo = QStringLiteral("file_move_to"),
                  rename = QStringLiteral("file_rename"), remove = QStringLiteral("file_remove"),
                  create = QStringLiteral("file_btn_folder_create");

    // With nothing checked the menu can offer just the new folder. The read-only space and the
    // missing account leave no entry, so an empty list is expected.
    QTest::newRow("nothing, new folder") << 0 << true << SelectionInfo() << QStringList{create};
    QTest::newRow("nothing, read-only") << 1 << false << SelectionInfo() << QStringList();
    QTest::newRow("nothing, no account") << 2 << true << SelectionInfo() << QStringList();
    // A single folder can be opened and saved, but has no cache entry.
    QTest::newRow("one folder") << 0 << true << listViewInfo(1, false, false, true)
                                << QStringList{open, saveAs, moveTo, rename, remove};
    // An entry whose upload or conversion has not finished can only be removed, and in a read-only
    // space even that goes, which leaves no entry.
    QTest::newRow("one incomplete file") << 0 << true << listViewInfo(1, false, true, false, true)
                                         << QStringList{remove};
    QTest::newRow("one incomplete file, read-only") << 1 << false << listViewInfo(1, false, true, false, true)
                                                    << QStringList();
    // While the file is being cached, neither caching nor moving is offered; renaming and removing
    // stay.
    QTest::newRow("one caching file") << 0 << true << listViewInfo(1, false, true, false, false, true)
                                      << QStringList{open, saveAs, rename, remove};
    // A cached file loses the cache entry, as there is nothing left to fetch, but can be moved
    // again.
    QTest::newRow("one cached file") << 0 << true << listViewInfo(1, false, true, false, false, false, true)
                                     << QStringList{open, saveAs, moveTo, rename, remove};
    QTest::newRow("one uncached file") << 0 << true << listViewInfo(1, false, true, false)
                                       << QStringList{open, cache, saveAs, moveTo, rename, remove};
    // The same file as in the row before, without the move entry, as there are no folders without
    // an account.
    QTest::newRow("one file, no account") << 2 << true << listViewInfo(1, false, true, false)
                                          << QStringList{open, cache, saveAs, rename, remove};
    // Read-only takes away what would change the disk (move, rename, remove) and keeps open, cache
    // and save as.
    QTest::newRow("one file, read-only") << 1 << false << listViewInfo(1, false, true, false)
                                         << QStringList{open, cache, saveAs};
    // One unfinished entry among several is enough to cut the menu down to removing. No menu for
    // several entries offers renaming.
    QTest::newRow("files, some incomplete") << 0 << true << listViewInfo(3, true, true, false, true)
                                            << QStringList{remove};
    QTest::newRow("files, all cached") << 0 << true << listViewInfo(2, true, true, false, false, false, true)
                                       << QStringList{open, saveAs, moveTo, remove};
    // Unlike with a single file, the cache entry stays while one of the files is being cached,
    // because the others may still need it; moving is withheld all the same.
    QTest::newRow("files, one caching") << 0 << true << listViewInfo(2, true, true, false, false, true)
                                        << QStringList{open, cache, saveAs, remove};
    QTest::newRow("files, none cached") << 0 << true << listViewInfo(2, true, true, false)
                                        << QStringList{open, cache, saveAs, moveTo, remove};
    // The incomplete flag is set here on purpose: when all the entries are folders it has no
    // effect, whereas the next row, with a file among them, is cut down to removing.
    QTest::newRow("folders only") << 0 << true << listViewInfo(2, true, false, true, true)
                                  << QStringList{saveAs, moveTo, remove};
    QTest::newRow("folder and incomplete file") << 0 << true << listViewInfo(2, true, false, false, true)
                                                << QStringList{remove};
    // As soon as a folder is among several entries, opening and caching are no longer offered.
    QTest::newRow("folder and complete file") << 0 << true << listViewInfo(2, true, false, false)
                                              << QStringList{saveAs, moveTo, remove};
}

void TestKivoMyCoursewareListView::contextMenuEntries()
{
    QFETCH(int, spaceType);
    QFETCH(bool, uploadEnabled);
    QFETCH(SelectionInfo, info);
    QFETCH(QStringList, entries);
    ListViewPage page(spaceType, uploadEnabled);
    // The getter returns the row's summary whatever the model holds. The model is empty here, so
    // the clicked point hits no entry and the summary alone decides about the menu.
    page.view.setSelectionInfoGetter([info] { return info; });
    page.view.show();
    page.view.onCustomContextMenuRequested(QPoint(20, 20));
    QStringList expected;
    // Looked up in the same context as the page's own texts, so the comparison covers wording and
    // order alike.
    for (const QString &key : entries)
        expected << QCoreApplication::translate("dovan", key.toUtf8().constData());
    QCOMPARE(listViewTakeMenu(), expected);
}

void TestKivoMyCoursewareListView::contextMenuTargets()
{
    ListViewPage page(0, true);
    // The second document is not ready, which makes it incomplete in the model's summary; its menu
    // therefore has a single entry and is easy to tell from that of a complete file.
    page.model.addDocuments({listViewDocument(QStringLiteral("a"), 8), listViewDocument(QStringLiteral("b"), 8, false)});
    // Adding documents does not by itself bring the table to the front; the count does, and
    // without it the click would have no visible row.
    page.view.updateFileCount(2, 0);
    page.view.show();
    // The rows have their final place only once the window is laid out and shown, and the click
    // position is computed from them.
    QVERIFY(QTest::qWaitForWindowExposed(&page.view));
    QTableView *table = page.table();
    const QPoint onRow = table->visualRect(page.proxy.index(1, 2)).center();
    QList<QModelIndex> setCalls;
    page.view.setPopupMenuIndexSetter([&setCalls](const QModelIndex &index) { setCalls << index; });
    SelectionInfo checked;
    // Captured by reference: assigning to checked further down changes what the view is told at
    // the next click.
    page.view.setSelectionInfoGetter([&checked] { return checked; });
    // The view asks with an index of the proxy, while the model's summary needs one of its own.
    page.view.setIndexInfoGetter([&page](const QModelIndex &index) {
        return page.model.selectionInfo(page.proxy.mapToSource(index));
    });

    // Nothing checked: the clicked row (an unconverted file) decides, and becomes the target.
    emit table->customContextMenuRequested(onRow);
    QCOMPARE(listViewTakeMenu(), QStringList{kText_file_remove});
    QCOMPARE(setCalls.size(), 2);
    QVERIFY(!setCalls.at(0).isValid());
    QCOMPARE(setCalls.at(1).row(), 1);

    // Something checked: the checked rows decide, the clicked row is not the target.
    setCalls.clear();
    // One complete, uncached file is checked, so six entries appear: open, cache, save as, move,
    // rename and remove. The target is cleared and not set again, and the actions then apply to
    // the checked rows.
    checked = listViewInfo(1, false, true, false);
    emit table->customContextMenuRequested(onRow);
    QCOMPARE(listViewTakeMenu().size(), 6);
    QCOMPARE(setCalls.size(), 1);
    QVERIFY(!setCalls.first().isValid());

    // Menu entries reach the signals and the bottom bar's actions.
    QAction move(kText_file_move_to), remove(kText_delete);
    page.view.setMoveToAction(&move);
    page.view.setDeleteAction(&remove);
    QSignalSpy moves(&move, &QAction::triggered), removes(&remove, &QAction::triggered);
    QSignalSpy opens(&page.view, &KivoMyCoursewareListView::itemOpenRequest);
    QSignalSpy saves(&page.view, &KivoMyCoursewareListView::fileSaveAsRequest);
    QSignalSpy caches(&page.view, &KivoMyCoursewareListView::downloadCacheRequest);
    QSignalSpy renames(&page.view, &KivoMyCoursewareListView::preRenameRequest);
    emit table->customContextMenuRequested(onRow);
    auto *menu = qobject_cast<KivoMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    for (QAction *action : menu->actions())
        action->trigger();
    menu->close();
    QCOMPARE(opens.count(), 1);
    QCOMPARE(opens.first().first().toBool(), false);
    // With opening counted apart, five of the six entries remain: save, cache, rename, move and
    // remove.
    QCOMPARE(saves.count() + caches.count() + renames.count() + moves.count() + removes.count(), 5);
}

void TestKivoMyCoursewareListView::uploadButtonAndFileChooser()
{
    QTemporaryDir folder;
    ListViewPage page(2, true);
    page.view.show();
    QAction files(kText_file_upload_files);
    // With a single upload action the button triggers it directly; a menu with one entry would
    // cost the user a click.
    page.view.addUploadAction(&files);
    QSignalSpy filesTriggered(&files, &QAction::triggered);
    auto *upload = page.view.findChild<KivoToolButton *>(QStringLiteral("list_upload_button"));
    upload->click();
    QCOMPARE(filesTriggered.count(), 1);

    QAction folders(kText_file_upload_folders);
    // The second action changes what the click does: a menu opens and the first action is not
    // triggered, so its count stays at 1.
    page.view.addUploadAction(&folders);
    upload->click();
    QCOMPARE(filesTriggered.count(), 1);
    auto *menu = qobject_cast<KivoMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(menu->width(), 140);
    // The menu opens above the button: 28 for each of its two entries plus another 28 gives 84 up,
    // and it starts 8 to the left.
    QCOMPARE(menu->pos(), upload->mapToGlobal(QPoint(0, 0)) + QPoint(-8, -(28 + 28 * 2)));
    menu->close();

    // Fifty files go up; fifty-one are refused with the count notice.
    QSignalSpy uploads(&page.view, &KivoMyCoursewareListView::uploadRequest);
    const QStringList fifty = listViewFiles(folder.path() + QStringLiteral("/a"), 50);
    // The queued answers are used up in order, one per chooser. The second repeats a path, so it
    // has 51 entries but 50 different files: what is counted is entries.
    KivoUtilsTesting::enqueueFilesDialogAnswer(fifty);
    KivoUtilsTesting::enqueueFilesDialogAnswer(fifty + QStringList{fifty.first()});
    page.view.onUploadTriggered(false);
    QCOMPARE(uploads.count(), 50);
    // The empty second argument names no folder, which leaves the choice to the page's owner.
    QCOMPARE(uploads.at(49), (QList<QVariant>{fifty.last(), QString()}));
    page.view.onUploadTriggered(false);
    QCOMPARE(uploads.count(), 50);
    QCOMPARE(KivoUtilsTesting::noticeTexts(QStringLiteral("text_hud")), QStringList{kText_file_upload_exceed_limit_count});
    const QList<QStringList> dialogs = KivoUtilsTesting::filesDialogs();
    QCOMPARE(dialogs.size(), 2);
    // A recorded dialog holds the title at 0, the start folder at 1 and the filter at 2. The
    // second chooser starts in the folder the first choice came from.
    QCOMPARE(dialogs.at(0).value(0), kText_upload_file);
    QCOMPARE(dialogs.at(0).value(2), kText_support_file_type + QStringLiteral(" (*.ppt *.pptx *.xls *.xlsx *.doc *.docx *.pdf "
                                                                              "*.jpg *.jpeg *.png *.bmp *.txt)"));
    QCOMPARE(dialogs.at(1).value(1), folder.path() + QStringLiteral("/a"));

    // One file above the limit (1 MB here) is refused with the size notice; two such files are
    // both handed on (the owner checks each).
    KivoUtilsTesting::clearNotices();
    uploads.clear();
    // 1048577 is 1024 × 1024 + 1, the smallest size above the limit of 1 MB set in ListViewPage.
    const QStringList big = listViewFiles(folder.path() + QStringLiteral("/big"), 2, QStringLiteral("pdf"), 1048577);
    KivoUtilsTesting::enqueueFilesDialogAnswer({big.first()});
    KivoUtilsTesting::enqueueFilesDialogAnswer(big);
    // An empty answer is a cancelled chooser: the third call adds neither an upload nor a notice,
    // so the count stays at 2.
    KivoUtilsTesting::enqueueFilesDialogAnswer({});
    page.view.onUploadTriggered(false);
    QCOMPARE(uploads.count(), 0);
    const QList<KivoNoticeRecord> notices = KivoUtilsTesting::notices(QStringLiteral("text_hud"));
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.first().text, KivoMyCoursewareListView::sizeLimitText(1));
    // The limit must appear as a number in the text, not merely be passed to the function that
    // builds it.
    QVERIFY(notices.first().text.contains(QStringLiteral(" 1 ")));
    QCOMPARE(notices.first().type, 1);
    page.view.onUploadTriggered(false);
    QCOMPARE(uploads.count(), 2);
    page.view.onUploadTriggered(false);
    QCOMPARE(uploads.count(), 2);
    QCOMPARE(KivoUtilsTesting::filesDialogs().last().value(1), folder.path() + QStringLiteral("/big"));
}

void TestKivoMyCoursewareListView::folderChooserCountsFiles()
{
    QTemporaryDir folder;
    const QString a = folder.path() + QStringLiteral("/a"), b = folder.path() + QStringLiteral("/b"),
                  deep = folder.path() + QStringLiteral("/deep");
    // The folders a and b hold 25 files each, 50 together and so just within the limit. The 51
    // files of deep are spread over one (30) and two/three (21), so they exceed it only if all
    // levels are counted.
    listViewFiles(a, 25);
    listViewFiles(b + QStringLiteral("/inner"), 25, QStringLiteral("exe"));
    listViewFiles(deep + QStringLiteral("/one"), 30);
    listViewFiles(deep + QStringLiteral("/two/three"), 21);
    ListViewPage page(0, true);
    QSignalSpy folders(&page.view, &KivoMyCoursewareListView::uploadFolderRequest);

    KivoUtilsTesting::enqueueFilesDialogAnswer({a, b});
    page.view.onUploadFolderTriggered(false);
    QCOMPARE(folders.count(), 2);
    QCOMPARE(folders.at(1), (QList<QVariant>{b, QString()}));
    QCOMPARE(KivoUtilsTesting::filesDialogs().first().value(3), QStringLiteral("folders"));

    // {a, b, a} comes to 75 files. If the .exe files in b were left out it would be 25 + 25 = 50
    // and pass, so the refusal shows that unsupported files count and that a folder chosen twice
    // counts twice. The number of requests stays at 2, as a refused choice sends none of its
    // folders.
    for (const QStringList &chosen : {QStringList{deep}, QStringList{a, b, a}}) {
        KivoUtilsTesting::clearNotices();
        KivoUtilsTesting::enqueueFilesDialogAnswer(chosen);
        page.view.onUploadFolderTriggered(false);
        QCOMPARE(folders.count(), 2);
        QCOMPARE(KivoUtilsTesting::noticeTexts(QStringLiteral("text_hud")),
                 QStringList{kText_file_upload_exceed_limit_count});
    }
    // The first chosen folder is where the next chooser starts; a cancelled one changes nothing.
    KivoUtilsTesting::enqueueFilesDialogAnswer({});
    KivoUtilsTesting::enqueueFilesDialogAnswer({});
    page.view.onUploadFolderTriggered(false);
    page.view.onUploadFolderTriggered(false);
    QCOMPARE(KivoUtilsTesting::filesDialogs().last().value(1), a);
    QCOMPARE(folders.count(), 2);
}

void TestKivoMyCoursewareListView::dragAndDrop()
{
    QTemporaryDir folder;
    ListViewPage page(0, true);
    page.model.addDocuments({listViewDocument(QStringLiteral("dir"), kListViewFolder)});
    page.view.updateFileCount(1, 0);
    page.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page.view));
    QSignalSpy files(&page.view, &KivoMyCoursewareListView::uploadRequest);
    QSignalSpy folders(&page.view, &KivoMyCoursewareListView::uploadFolderRequest);
    QList<QModelIndex> asked;
    // Stands in for the page's owner, who knows which folder a row is. The connection is direct,
    // so the id is set by the time the view's emit returns and the drop handler can use it at
    // once.
    connect(&page.view, &KivoMyCoursewareListView::getUploadFolderId, &page.view, [&](QModelIndex index) {
        asked << index;
        page.view.setUploadFolderId(index.isValid() ? QStringLiteral("dir") : QString());
    });

    const QStringList fifty = listViewFiles(folder.path() + QStringLiteral("/fifty"), 50);
    const QStringList odd = listViewFiles(folder.path() + QStringLiteral("/odd"), 1, QStringLiteral("exe"));
    // The 51 files lie two levels down, so the folder is one dragged entry whose contents exceed
    // the limit.
    const QString many = folder.path() + QStringLiteral("/many");
    listViewFiles(many + QStringLiteral("/x/y"), 51);
    const QString some = folder.path() + QStringLiteral("/some");
    listViewFiles(some, 3);
    const QStringList big = listViewFiles(folder.path() + QStringLiteral("/big"), 1, QStringLiteral("txt"), 1048577);

    auto enter = [&](const QStringList &paths) {
        std::unique_ptr<QMimeData> data(listViewUrls(paths));
        QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                              Qt::NoModifier);
        // The event starts out ignored, so an accepted one was accepted by the handler. The drop
        // action has to be the move action as well, not just one of the two that are allowed.
        event.ignore();
        page.view.dragEnterEvent(&event);
        return event.isAccepted() && event.dropAction() == Qt::MoveAction;
    };
    // Fifty entries are taken and 51 are not. A supported file with an unsupported one behind it
    // is taken too, since the drop can skip the latter.
    QVERIFY(enter(fifty));
    QVERIFY(!enter(fifty + QStringList{fifty.first()}));
    QVERIFY(!enter(odd + fifty));
    QVERIFY(enter(fifty.mid(0, 1) + odd));
    // Accepted although it holds 51 files: folders are not counted while the pointer is dragging,
    // and the refusal comes with the drop further down.
    QVERIFY(enter({many}));
    QVERIFY(!enter({}));

    const QTableView *table = page.table();
    // The row's rectangle is in the coordinates of the table's viewport, while the handler expects
    // the view's, so the point goes by way of global coordinates.
    const QPoint onFolder = page.view.mapFromGlobal(table->viewport()->mapToGlobal(
        table->visualRect(page.proxy.index(0, 2)).center()));
    auto drop = [&](const QStringList &paths, const QPoint &pos) {
        std::unique_ptr<QMimeData> data(listViewUrls(paths));
        QDropEvent event(pos, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        page.view.dropEvent(&event);
    };

    // Fifty files onto the folder row: each supported one goes up into that folder.
    drop(fifty, onFolder);
    QCOMPARE(files.count(), 50);
    QCOMPARE(files.last(), (QList<QVariant>{fifty.last(), QStringLiteral("dir")}));
    // The folder is asked for once per drop, not once per file, and all fifty uploads carry the
    // same id.
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked.first().isValid());

    // A folder and an unsupported file into the shown folder: the folder goes up, the file is
    // skipped; a trailing slash is dropped.
    files.clear();
    // The point lies near the left edge, above the bottom bar and far below the single row, so the
    // drop hits no entry, the owner is asked with an invalid index and the folder id stays empty.
    drop({some + QLatin1Char('/'), odd.first()}, QPoint(5, page.view.height() - 70));
    QCOMPARE(files.count(), 0);
    QCOMPARE(folders.count(), 1);
    QCOMPARE(folders.first(), (QList<QVariant>{some, QString()}));
    QVERIFY(!asked.last().isValid());

    // Too many files below a folder, or one file above the size limit: a notice, nothing goes up.
    drop({many}, onFolder);
    drop(big, onFolder);
    QCOMPARE(files.count(), 0);
    QCOMPARE(folders.count(), 1);
    QCOMPARE(KivoUtilsTesting::noticeTexts(QStringLiteral("text_hud")),
             (QStringList{kText_file_upload_exceed_limit_count, KivoMyCoursewareListView::sizeLimitText(1)}));
}

void TestKivoMyCoursewareListView::uploadFailureTip()
{
    ListViewPage page(0, true);
    // Replaces the 1 MB of ListViewPage, so that the text for code 5 must follow the limit set
    // now.
    page.view.setMaxUploadSize(7);
    page.view.show();
    auto *delegate = qobject_cast<KivoCoursewareListItemTitleDelegate *>(page.table()->itemDelegateForColumn(2));
    auto *tip = page.view.findChild<TipLabel *>();
    QVERIFY(delegate && tip);
    // Codes 3 to 6 each have a text of their own, with the size limit filled in for 5. The last
    // one, 9, has none: the tip still shows, but empty and 20 wide.
    const QList<QPair<int, QString>> codes = {{3, kText_file_upload_failed_file_encrypt},
                                              {4, kText_file_upload_failed_txt_limit},
                                              {5, KivoMyCoursewareListView::sizeLimitText(7)},
                                              {6, kText_file_upload_failed_sheet_limit},
                                              {9, QString()}};
    for (const auto &code : codes) {
        emit delegate->popupTip(QPoint(100, 50), code.first);
        QVERIFY(tip->isVisible());
        QCOMPARE(tip->label()->text(), code.second);
        // The tip is as wide as its text plus 20, centred on the given point and with its top edge
        // at it. The point is relative to the table, hence the mapping to global coordinates.
        const int width = tip->label()->fontMetrics().horizontalAdvance(code.second) + 20;
        QCOMPARE(tip->width(), width);
        const QPoint anchor = page.table()->mapToGlobal(QPoint(100, 50));
        QCOMPARE(tip->pos(), QPoint(anchor.x() - width / 2, anchor.y()));
        emit delegate->hideTip();
        QVERIFY(!tip->isVisible());
    }
    QVERIFY(KivoMyCoursewareListView::sizeLimitText(7).contains(QStringLiteral("7")));
    // The place marker must have been replaced; a text that still held it would show it to the
    // user.
    QVERIFY(!KivoMyCoursewareListView::sizeLimitText(7).contains(QStringLiteral("%d")));
}

// The two test slots defined below still run: they are declared in the class, and the generated
// code for the slots comes in with the .moc file at the end.
QTEST_MAIN(TestKivoMyCoursewareListView)
// A user double-clicks an entry while another entry's conversion ends between the two clicks:
// the list re-sorts by size, and the row under the pointer now holds the other entry. Only the
// entry the first press landed on opens.
void TestKivoMyCoursewareListView::doubleClickOpensThePressedEntry()
{
    ListViewPage page(0, true);
    QTableView *table = page.table();
    // The handle is kept to change the entry later. Sorted by size, late (1000) takes row 0 and
    // wanted (2000) row 1.
    const DocumentModel converting = listViewDocument(QStringLiteral("late"), 8, false, 1000);
    page.model.addDocuments({converting, listViewDocument(QStringLiteral("wanted"), 8, true, 2000)});
    page.view.updateFileCount(2, 0);
    QStringList opened;
    // Used as a probe: the view names the entry here when one is about to be opened, so opened
    // lists their ids. Calls with an invalid index find no document and are left out.
    page.view.setPopupMenuIndexSetter([&](const QModelIndex &index) {
        if (const DocumentModel document = page.model.documentAt(page.proxy.mapToSource(index)))
            opened << document->id();
    });
    QSignalSpy opens(&page.view, &KivoMyCoursewareListView::itemOpenRequest);
    page.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page.view));

    auto titleOf = [&](int row) {
        return page.model.documentAt(page.proxy.mapToSource(page.proxy.index(row, 0)))->id();
    };
    QCOMPARE(titleOf(1), QStringLiteral("wanted"));
    QWidget *port = table->viewport();
    const QPoint onRow = table->visualRect(page.proxy.index(1, KivoCoursewareListModel::TitleColumn)).center();
    // Press and release alone already open the entry, so the first half of the double click has
    // done all that the whole may do.
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, onRow);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, onRow);
    QCOMPARE(opened, QStringList{QStringLiteral("wanted")});

    // The conversion ends: the entry grows and the list sorts it below the wanted one.
    listViewFill(converting, QStringLiteral("late"), 8, true, 5000);
    page.model.refresh();
    QCOMPARE(titleOf(1), QStringLiteral("late"));

    // Built by hand because QTest::mouseDClick() sends presses of its own, which would count as
    // new clicks on the row instead of the second half of the one under way.
    QMouseEvent second(QEvent::MouseButtonDblClick, onRow, port->mapToGlobal(onRow), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
    QApplication::sendEvent(port, &second);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, onRow);
    // Neither the double click nor its release opens anything further: late would appear in the
    // list, and a second opening of wanted would raise the signal count to 2.
    QCOMPARE(opened, QStringList{QStringLiteral("wanted")});
    QCOMPARE(opens.count(), 1);

    // A later press on the row opens the entry now shown there.
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, onRow);
    QCOMPARE(opened, (QStringList{QStringLiteral("wanted"), QStringLiteral("late")}));
}

// The pointer rests on an entry while another entry's conversion ends: the list keeps its
// order as long as the pointer is in it, so a click opens the entry the user pointed at. Once
// the pointer leaves the list, it is sorted again.
void TestKivoMyCoursewareListView::pointedEntryStaysWhileAConversionEnds()
{
    ListViewPage page(0, true);
    QTableView *table = page.table();
    // A size of 0 puts the unconverted entry first, before small (1000) and wanted (2000).
    const DocumentModel converting = listViewDocument(QStringLiteral("late"), 8, false, 0);
    page.model.addDocuments({converting, listViewDocument(QStringLiteral("small"), 8, true, 1000),
                             listViewDocument(QStringLiteral("wanted"), 8, true, 2000)});
    page.view.updateFileCount(3, 0);
    QStringList opened;
    page.view.setPopupMenuIndexSetter([&](const QModelIndex &index) {
        if (const DocumentModel document = page.model.documentAt(page.proxy.mapToSource(index)))
            opened << document->id();
    });
    page.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page.view));
    // Reads the ids through the proxy row by row, which gives the order the user sees and not that
    // of the model.
    auto order = [&] {
        QStringList ids;
        for (int row = 0; row < page.proxy.rowCount(); ++row)
            ids << page.model.documentAt(page.proxy.mapToSource(page.proxy.index(row, 0)))->id();
        return ids;
    };
    QCOMPARE(order(), (QStringList{QStringLiteral("late"), QStringLiteral("small"), QStringLiteral("wanted")}));

    // The pointer comes from the header onto the last entry and rests there.
    QWidget *port = table->viewport();
    const QPoint onWanted = table->visualRect(page.proxy.index(2, KivoCoursewareListModel::TitleColumn)).center();
    // The pointer starts on the header, so that the move onto the row really enters the viewport.
    // That it has arrived is waited for, as the window system reports it through the event loop.
    QTest::mouseMove(table->horizontalHeader(), QPoint(20, 5));
    QTest::mouseMove(port, onWanted);
    QTRY_VERIFY(port->underMouse());

    // The first entry's conversion ends: it is the largest now, but stays where it was.
    listViewFill(converting, QStringLiteral("late"), 8, true, 5000);
    page.model.refresh();
    // Sorted by size the order would now be small, wanted, late, and row 2, where the pointer
    // rests, would hold late; the click below would then open the wrong entry.
    QCOMPARE(order(), (QStringList{QStringLiteral("late"), QStringLiteral("small"), QStringLiteral("wanted")}));
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, onWanted);
    QCOMPARE(opened, QStringList{QStringLiteral("wanted")});

    // An entry added meanwhile comes after the others until the pointer leaves.
    page.model.addDocuments({listViewDocument(QStringLiteral("tiny"), 8, true, 10)});
    QCOMPARE(order(), (QStringList{QStringLiteral("late"), QStringLiteral("small"), QStringLiteral("wanted"),
                                   QStringLiteral("tiny")}));
    QTest::mouseMove(table->horizontalHeader(), QPoint(20, 5));
    // Leaving the viewport makes up for the delayed sorting: 10, 1000, 2000, 5000. It is polled
    // because the leave event also comes through the event loop.
    QTRY_COMPARE(order(), (QStringList{QStringLiteral("tiny"), QStringLiteral("small"), QStringLiteral("wanted"),
                                       QStringLiteral("late")}));
}

#include "tst_kivomycoursewarelistview.moc"
