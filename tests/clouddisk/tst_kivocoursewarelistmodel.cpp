// The document list model and its sort proxy: size and time texts, the roles per column, check
// marks and their summaries, rename requests, the proposed new-folder name, lookups, and the
// folders-first order.

#include "app/kivouitexts.h"
#include "clouddisk/kivocoursewarelistmodel.h"
#include "clouddisk/kivocoursewarelistproxymodel.h"
#include "tests/support/kivomodelprobe.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

namespace {
const int kFolder = 0x10000000;

// The defaults describe a finished, cached document, so a test names only the fields in which its
// document differs.
struct ListDoc
{
    QString id;
    QString name;
    int type = 8;
    quint64 size = 0;
    qint64 seconds = 0;
    bool ready = true;
    bool cached = true;
    int state = 6;
};

// Seconds become the milliseconds that fromMap takes for the timestamp, so 30 is passed as 30000.
// Ready, cached and state are set afterwards through their own setters, not through the map.
DocumentModel listDocument(const ListDoc &entry)
{
    DocumentModel document(new KivoDocumentModelQt);
    document->fromMap(QVariantMap{{QStringLiteral("id"), entry.id},
                                  {QStringLiteral("name"), entry.name},
                                  {QStringLiteral("type"), entry.type},
                                  {QStringLiteral("size"), entry.size},
                                  {QStringLiteral("timestamp"), entry.seconds * 1000}});
    document->setReady(entry.ready);
    document->setCached(entry.cached);
    document->setState(entry.state);
    return document;
}

// The position in the list serves as the id, so the ids stay distinct even if a name occurs twice.
QVector<DocumentModel> namedDocuments(const QStringList &names)
{
    QVector<DocumentModel> documents;
    for (int i = 0; i < names.size(); ++i)
        documents << listDocument(ListDoc{QString::number(i), names.at(i), kFolder});
    return documents;
}

// Built from the same translated pieces as the model's own proposal, so the expectations follow
// the loaded language.
QString numbered(int n)
{
    return kText_file_folder_create_prefix + kText_file_folder_create_left_brackets + QString::number(n)
        + kText_file_folder_create_right_brackets;
}

// Reads the display texts from top to bottom, which makes the order of the rows comparable as one
// list.
QStringList columnTexts(const QAbstractItemModel &model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, column).data().toString();
    return texts;
}
} // namespace

class TestKivoCoursewareListModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sizeText_data();
    void sizeText();
    void timeText();
    void rolesPerColumn();
    void headerAndFlags();
    void checkMarksAndSummaries();
    void editAsksForRename();
    void newFolderName_data();
    void newFolderName();
    void lookupsAndChanges();
    void foldersFirstOrder();

private:
    QTranslator m_translator;
};

void TestKivoCoursewareListModel::initTestCase()
{
    Q_INIT_RESOURCE(rilo_locale_dovan);
    QVERIFY(m_translator.load(QStringLiteral(":locale/dovan_en")));
    QCoreApplication::installTranslator(&m_translator);
    initUiTexts();
    // With an empty prefix the folder name tests would compare little more than brackets and
    // numbers, so a missing translation has to stop the run here.
    QVERIFY(!kText_file_folder_create_prefix.isEmpty());
}

void TestKivoCoursewareListModel::sizeText_data()
{
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    // Zero means that there is no size to show and gives dashes instead of "0.00 KB".
    QTest::newRow("nothing") << quint64(0) << 2 << QStringLiteral("--");
    // KB is the smallest unit, so 500 bytes become 500 / 1024 = 0.488, rounded to 0.49.
    QTest::newRow("below one KB") << quint64(500) << 2 << QStringLiteral("0.49 KB");
    QTest::newRow("two KB") << quint64(2048) << 2 << QStringLiteral("2.00 KB");
    // The unit is chosen before rounding: 1048575 / 1024 is just under 1024 and stays in KB,
    // although two decimals turn it into 1024.00.
    QTest::newRow("just below one MB") << quint64(1024 * 1024 - 1) << 2 << QStringLiteral("1024.00 KB");
    QTest::newRow("three MB") << quint64(3 * 1024 * 1024) << 2 << QStringLiteral("3.00 MB");
    QTest::newRow("one decimal") << quint64(1536) << 1 << QStringLiteral("1.5 KB");
    QTest::newRow("GB") << (quint64(5) << 30) << 2 << QStringLiteral("5.00 GB");
    // 2 to the power of 63 is 8 times 2 to the power of 60, hence 8 EB. With zero decimals the
    // point goes too.
    QTest::newRow("largest unit reached") << (quint64(1) << 63) << 0 << QStringLiteral("8 EB");
}

void TestKivoCoursewareListModel::sizeText()
{
    QFETCH(quint64, bytes);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(KivoCoursewareListModel::formatSize(bytes, decimals), text);
}

void TestKivoCoursewareListModel::timeText()
{
    const QDate today = QDate::currentDate();
    // Takes local date and time and returns whole seconds, the unit that formatTime expects.
    auto at = [](const QDate &date, int hour, int minute) {
        return QDateTime(date, QTime(hour, minute)).toSecsSinceEpoch();
    };
    // Zero stands for an unknown time, not for the start of 1970.
    QCOMPARE(KivoCoursewareListModel::formatTime(0), QStringLiteral("--"));
    QCOMPARE(KivoCoursewareListModel::formatTime(at(today, 9, 5)), kText_today + QStringLiteral(" 09:05"));
    QCOMPARE(KivoCoursewareListModel::formatTime(at(today.addDays(-1), 23, 59)),
             kText_yesterday + QStringLiteral(" 23:59"));
    // The year is not shown, so a date from last year looks the same as one from this year.
    QCOMPARE(KivoCoursewareListModel::formatTime(at(QDate(today.year() - 1, 3, 14), 18, 30)),
             QStringLiteral("03-14 18:30"));
    // Two days back is the first day that is shown as a date: only today and yesterday have a word
    // of their own.
    QCOMPARE(KivoCoursewareListModel::formatTime(at(today.addDays(-2), 7, 0)),
             today.addDays(-2).toString(QStringLiteral("MM-dd")) + QStringLiteral(" 07:00"));
}

void TestKivoCoursewareListModel::rolesPerColumn()
{
    KivoCoursewareListModel model;
    KivoModelProbe tester(&model, KivoModelProbe::AcceptRecordDisplay);
    // A fixed date far in the past never turns into the words for today or yesterday, so the
    // expected text stays "03-14 18:30".
    const qint64 seconds = QDateTime(QDate(2020, 3, 14), QTime(18, 30)).toSecsSinceEpoch();
    DocumentModel pdf = listDocument(ListDoc{QStringLiteral("p"), QStringLiteral("plan.pdf"), 8, 2048, seconds});
    // The two progress values differ, so mixing up upload and cache progress in the record would
    // be noticed.
    pdf->setUploadProgress(0.25f);
    pdf->setCacheProgress(0.5f);
    pdf->setErrorCode(5);
    DocumentModel folder = listDocument(ListDoc{QStringLiteral("f"), QStringLiteral("Folder"), kFolder, 0, 0, true, true, 4});
    model.addDocuments({pdf, folder});

    QCOMPARE(model.columnCount(), 7);
    QCOMPARE(model.rowCount(), 2);
    const QVariant title = model.index(0, 2).data();
    // The title column returns a whole record instead of a string. It carries the state, progress,
    // error code and icon that the title delegate needs to draw the cell.
    QVERIFY(title.canConvert<KivoCoursewareListModel::TitleInfo>());
    QCOMPARE(QMetaType::typeName(title.userType()), "KivoCoursewareListModel::TitleInfo");
    const auto info = title.value<KivoCoursewareListModel::TitleInfo>();
    QCOMPARE(info.title, QStringLiteral("plan.pdf"));
    QCOMPARE(info.state, 6);
    QVERIFY(info.cached && info.complete && !info.isFolder);
    QCOMPARE(info.uploadProgress, 0.25f);
    QCOMPARE(info.cacheProgress, 0.5f);
    QCOMPARE(info.errorCode, 5);
    QVERIFY(!info.icon.isNull());
    QVERIFY(model.index(1, 2).data().value<KivoCoursewareListModel::TitleInfo>().isFolder);

    QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("2.00 KB"));
    QCOMPARE(model.index(0, 4).data().toString(), QStringLiteral("03-14 18:30"));
    // The folder was given size 0 and time 0, and both columns show dashes for it.
    QCOMPARE(model.index(1, 3).data().toString(), QStringLiteral("--"));
    QCOMPARE(model.index(1, 4).data().toString(), QStringLiteral("--"));
    QCOMPARE(model.index(0, 5).data().toString(), QStringLiteral("p"));
    // Column 6 holds the plain number of bytes, whereas column 3 holds the formatted text.
    QCOMPARE(model.index(0, 6).data(), QVariant(uint(2048)));
    // The first two columns have no display text. The check mark in column 1 comes from the check
    // state role.
    QVERIFY(!model.index(0, 0).data().isValid());
    QVERIFY(!model.index(0, 1).data().isValid());

    // The tip, alignment, colour, type, size and time roles give the same answer in each column of
    // a row, so they can be asked for through any index of it.
    for (int column = 0; column < 7; ++column) {
        const QModelIndex index = model.index(0, column);
        QCOMPARE(index.data(Qt::ToolTipRole).toString(), QStringLiteral("plan.pdf"));
        QCOMPARE(index.data(Qt::TextAlignmentRole).toInt(), 129);
        QVERIFY(index.data(Qt::ForegroundRole).canConvert<QColor>());
        QCOMPARE(index.data(KivoCoursewareListModel::TypeRole).toInt(), 8);
        QCOMPARE(index.data(258), QVariant(uint(2048)));
        // Role 259 gives seconds, although the document was filled with milliseconds.
        QCOMPARE(index.data(259), QVariant(quint64(seconds)));
        // Only column 1 has a check state. Other columns must return an invalid value, because a
        // valid one would make a standard view draw a box there.
        QCOMPARE(index.data(Qt::CheckStateRole).isValid(), column == 1);
        // The icon travels inside the title record, so the decoration role stays empty in the
        // title column too.
        QVERIFY(!index.data(Qt::DecorationRole).isValid());
    }
    QCOMPARE(model.index(0, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // Row 2 lies past the last of the two rows.
    QVERIFY(!model.index(2, 2).data().isValid());
}

void TestKivoCoursewareListModel::headerAndFlags()
{
    KivoCoursewareListModel model;
    model.addDocuments({listDocument(ListDoc{QStringLiteral("a"), QStringLiteral("a.txt")})});
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), kText_file_header_name);
    QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), kText_file_header_size);
    QCOMPARE(model.headerData(4, Qt::Horizontal).toString(), kText_file_header_modification_time);
    // The check column has an empty string as its header, which is different from the invalid
    // value returned for vertical headers and for other roles.
    QCOMPARE(model.headerData(1, Qt::Horizontal), QVariant(QString()));
    QCOMPARE(model.headerData(5, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), 129);
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    QVERIFY(!model.headerData(2, Qt::Horizontal, Qt::ToolTipRole).isValid());

    // Checking belongs to column 1 and editing to column 2. The size column allows neither.
    QVERIFY(model.flags(model.index(0, 1)) & Qt::ItemIsUserCheckable);
    QVERIFY(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
    QVERIFY(!(model.flags(model.index(0, 3)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)));
    // Switching checking off takes away only that flag, and the cell stays enabled.
    model.setCheckable(false);
    QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsUserCheckable));
    QVERIFY(model.flags(model.index(0, 1)) & Qt::ItemIsEnabled);
}

void TestKivoCoursewareListModel::checkMarksAndSummaries()
{
    KivoCoursewareListModel model;
    KivoModelProbe tester(&model, KivoModelProbe::AcceptRecordDisplay);
    // The four rows differ in what the summary looks at: a cached folder, an idle document without
    // a cache, one being cached, and one that is not ready yet.
    model.addDocuments({
        listDocument(ListDoc{QStringLiteral("f"), QStringLiteral("Folder"), kFolder}),
        listDocument(ListDoc{QStringLiteral("u"), QStringLiteral("uncached.pdf"), 8, 10, 0, true, false, 4}),
        listDocument(ListDoc{QStringLiteral("c"), QStringLiteral("caching.doc"), 2, 10, 0, true, false, 5}),
        listDocument(ListDoc{QStringLiteral("x"), QStringLiteral("uploading.ppt"), 1, 10, 0, false, false, 1}),
    });
    // Both spies keep counting through the whole test, so the later totals include the earlier
    // steps.
    QSignalSpy changed(&model, &KivoCoursewareListModel::checkStateChanged);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    // Nothing checked.
    QVERIFY(model.checkedIds().isEmpty());
    QVERIFY(model.checkedDocuments().isEmpty());
    auto none = model.selectionInfo();
    QCOMPARE(none.count, 0);
    // With nothing checked, each "all" and "no" flag is true because no row contradicts it.
    // Callers have to look at the count before relying on them.
    QVERIFY(none.noFolder && none.allFolders && none.allCached && none.noneCached);
    QVERIFY(!none.multiple && !none.hasIncomplete && !none.hasUncached && !none.hasCaching && none.items.isEmpty());

    // Toggling twice leaves the row unchecked, with two notices.
    model.toggleCheck(model.index(1, 3));
    // The index was in column 3, so toggling works on the row whichever column is given.
    QCOMPARE(model.checkedIds(), QStringList{QStringLiteral("u")});
    model.toggleCheck(model.index(1, 3));
    QVERIFY(model.checkedIds().isEmpty());
    QCOMPARE(changed.count(), 2);
    // Each toggle resets the model, so indexes have to be fetched anew afterwards, as the calls
    // here do.
    QCOMPARE(resets.count(), 2);
    model.toggleCheck(QModelIndex());
    // An invalid index changes nothing and gives no notice.
    QCOMPARE(changed.count(), 2);

    // The folder and the caching document.
    QVERIFY(model.setData(model.index(0, 1), int(Qt::Checked), Qt::CheckStateRole));
    QVERIFY(model.setData(model.index(2, 1), int(Qt::Checked), Qt::CheckStateRole));
    QCOMPARE(model.index(2, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    auto two = model.selectionInfo();
    QCOMPARE(two.count, 2);
    // One folder and one document make both folder flags false.
    QVERIFY(!two.noFolder && !two.allFolders && two.multiple && !two.hasIncomplete && two.hasUncached && two.hasCaching);
    // The folder is cached and the document is not, so neither "all" nor "none" applies. Both can
    // be false at once.
    QVERIFY(!two.allCached && !two.noneCached);
    // The pairs are id and name, in the order of the rows.
    QCOMPARE(two.items, (QList<QPair<QString, QString>>{{QStringLiteral("f"), QStringLiteral("Folder")},
                                                        {QStringLiteral("c"), QStringLiteral("caching.doc")}}));
    QCOMPARE(model.checkedDocuments().size(), 2);
    QCOMPARE(model.checkedDocuments().at(1)->id(), QStringLiteral("c"));

    // All checked, then none.
    model.setAllChecked(true);
    QCOMPARE(model.checkedIds(), (QStringList{QStringLiteral("f"), QStringLiteral("u"), QStringLiteral("c"), QStringLiteral("x")}));
    QVERIFY(model.selectionInfo().hasIncomplete);
    model.setAllChecked(false);
    QVERIFY(model.checkedIds().isEmpty());
    // Two toggles, two setData calls and two setAllChecked calls make six: changing all four rows
    // at once gives one notice, not four.
    QCOMPARE(changed.count(), 6);

    // One row.
    auto one = model.selectionInfo(model.index(3, 2));
    // Given an index, the summary describes that row whether or not it is checked. Nothing is
    // checked at this point, and the count is still 1 while the item list stays empty.
    QCOMPARE(one.count, 1);
    QVERIFY(one.noFolder && !one.allFolders && !one.multiple && one.hasIncomplete && one.hasUncached && !one.hasCaching);
    QVERIFY(!one.allCached && one.noneCached && one.items.isEmpty());
    auto folder = model.selectionInfo(model.index(0, 0));
    QVERIFY(!folder.noFolder && folder.allFolders && folder.allCached && !folder.noneCached);
    auto invalid = model.selectionInfo(QModelIndex());
    QCOMPARE(invalid.count, 0);
    // For an invalid index every flag is false, unlike the summary of an empty selection, where
    // these four are true.
    QVERIFY(!invalid.noFolder && !invalid.allFolders && !invalid.allCached && !invalid.noneCached);
}

void TestKivoCoursewareListModel::editAsksForRename()
{
    KivoCoursewareListModel model;
    model.addDocuments({listDocument(ListDoc{QStringLiteral("a"), QStringLiteral("old.txt")})});
    QSignalSpy rename(&model, &KivoCoursewareListModel::renameRequest);
    QSignalSpy changed(&model, &KivoCoursewareListModel::checkStateChanged);
    // Editing only asks for the rename: setData reports success and sends the request, while the
    // document and the displayed title keep the old name.
    QVERIFY(model.setData(model.index(0, 2), QStringLiteral("new.txt"), Qt::EditRole));
    QCOMPARE(rename.count(), 1);
    QCOMPARE(rename.first().at(0).value<QModelIndex>().row(), 0);
    QCOMPARE(rename.first().at(1).toString(), QStringLiteral("new.txt"));
    QCOMPARE(model.documentAt(model.index(0, 2))->title(), QStringLiteral("old.txt"));
    QCOMPARE(model.index(0, 2).data().value<KivoCoursewareListModel::TitleInfo>().title, QStringLiteral("old.txt"));

    // Other roles succeed and change nothing.
    QVERIFY(model.setData(model.index(0, 2), QStringLiteral("x"), Qt::ToolTipRole));
    QCOMPARE(rename.count(), 1);
    QCOMPARE(changed.count(), 0);
}

void TestKivoCoursewareListModel::newFolderName_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("expected");
    const QString prefix = kText_file_folder_create_prefix;
    // A name that merely starts with the prefix does not take it.
    QTest::newRow("free") << QStringList{QStringLiteral("a.pdf"), prefix + QStringLiteral("x")} << prefix;
    QTest::newRow("prefix taken") << QStringList{prefix} << numbered(1);
    // The names are listed out of order, so the result cannot depend on the order of the rows.
    QTest::newRow("1 to 3 taken") << QStringList{numbered(3), prefix, numbered(1), numbered(2)} << numbered(4);
    // The lowest free number is used, not the highest one plus one: 1 and 3 are taken, so 2 is
    // proposed.
    QTest::newRow("gap at 2") << QStringList{prefix, numbered(1), numbered(3)} << numbered(2);
    QTest::newRow("gap at 1") << QStringList{prefix, numbered(2)} << numbered(1);
    // Ten names with the highest number first check that the numbers are compared as numbers. As
    // text, 10 would sort before 2.
    QStringList ten{prefix};
    for (int i = 10; i >= 1; --i)
        ten << numbered(i);
    QTest::newRow("1 to 10 taken") << ten << numbered(11);
    // The plain prefix is tried first, so it is proposed even though numbered names exist.
    QTest::newRow("only numbered names") << QStringList{numbered(1), numbered(2)} << prefix;
    // Names are compared with regard to case. If lowering the prefix changes nothing, the lowered
    // name would be the prefix itself and really take it, so "z" is used instead.
    QTest::newRow("other case does not count")
        << QStringList{prefix.toUpper(), prefix.toLower() == prefix ? QStringLiteral("z") : prefix.toLower()} << prefix;
    // Empty brackets hold no number and take none, so 1 is still free. It is needed because the
    // plain prefix is taken.
    QTest::newRow("no digits in brackets")
        << QStringList{prefix, kText_file_folder_create_prefix + kText_file_folder_create_left_brackets
                                   + kText_file_folder_create_right_brackets}
        << numbered(1);
}

void TestKivoCoursewareListModel::newFolderName()
{
    QFETCH(QStringList, names);
    QFETCH(QString, expected);
    KivoCoursewareListModel model;
    model.addDocuments(namedDocuments(names));
    QCOMPARE(model.newFolderName(), expected);
}

void TestKivoCoursewareListModel::lookupsAndChanges()
{
    KivoCoursewareListModel model;
    KivoModelProbe tester(&model, KivoModelProbe::AcceptRecordDisplay);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    DocumentModel a = listDocument(ListDoc{QStringLiteral("a"), QStringLiteral("same.txt"), 32, 100});
    DocumentModel b = listDocument(ListDoc{QStringLiteral("b"), QStringLiteral("same.txt"), 32, 200});
    // The null document is skipped and gets no row, so two calls with three entries leave two
    // rows. Each call resets the model once.
    model.addDocuments({a, DocumentModel()});
    model.addDocuments({b});
    QCOMPARE(resets.count(), 2);
    QCOMPARE(model.rowCount(), 2);

    QCOMPARE(model.documentAt(model.index(1, 0)), b);
    QVERIFY(!model.documentAt(QModelIndex()));
    QCOMPARE(model.documentById(QStringLiteral("b")), b);
    QVERIFY(!model.documentById(QStringLiteral("zz")));
    // The lookups find the row, and the caller chooses the column of the returned index.
    QCOMPARE(model.indexOfId(QStringLiteral("b"), 3), model.index(1, 3));
    // Both documents share this name, and the first row wins.
    QCOMPARE(model.indexOfName(QStringLiteral("same.txt"), 2), model.index(0, 2));
    QVERIFY(!model.indexOfId(QStringLiteral("zz"), 0).isValid());
    QVERIFY(!model.indexOfName(QStringLiteral("zz"), 0).isValid());

    // Texts are kept per id and follow updateTexts; the document's row repaints them.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // With false the size text is blanked, and with true it is worked out again: 100 / 1024 =
    // 0.098, shown as 0.10 KB.
    model.updateTexts(a, false);
    QCOMPARE(model.index(0, 3).data().toString(), QString());
    model.updateTexts(a, true);
    QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("0.10 KB"));
    model.updateTexts(DocumentModel(), true);
    // The null document is ignored, so only the first two calls were announced. A view is told to
    // repaint just the cells from size to time in the document's own row.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.last().at(0).toModelIndex(), model.index(0, KivoCoursewareListModel::SizeColumn));
    QCOMPARE(changed.last().at(1).toModelIndex(), model.index(0, KivoCoursewareListModel::TimeColumn));

    // A state change shows after refresh.
    a->setState(8);
    model.refresh();
    // Two calls of addDocuments and this refresh make three resets.
    QCOMPARE(resets.count(), 3);
    QCOMPARE(model.index(0, 2).data().value<KivoCoursewareListModel::TitleInfo>().state, 8);
    model.setSelectedId(QStringLiteral("a"));

    model.clear();
    QCOMPARE(model.rowCount(), 0);
    model.addDocuments({listDocument(ListDoc{QStringLiteral("c"), QStringLiteral("c.txt")})});
    // The size text belongs to the new document: nothing from the cleared rows shows through.
    QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("--"));
    QVERIFY(!model.documentById(QStringLiteral("a")));

    // An upload's row is listed before the backend has named and sized its document.
    DocumentModel uploading = listDocument(ListDoc{QString(), QStringLiteral("up.pdf"), 8});
    model.addDocuments({uploading});
    QCOMPARE(model.index(1, 3).data().toString(), QStringLiteral("--"));
    changed.clear();
    // The same document object receives its id while it is already listed, so the model has to
    // find the row although the id is no longer the one it was added with.
    uploading->fromMap(QVariantMap{{QStringLiteral("id"), QStringLiteral("up")},
                                   {QStringLiteral("name"), QStringLiteral("up.pdf")},
                                   {QStringLiteral("type"), 8},
                                   {QStringLiteral("size"), 850},
                                   {QStringLiteral("timestamp"), 100000}});
    model.updateTexts(uploading, true);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex(), model.index(1, KivoCoursewareListModel::SizeColumn));
    // 850 / 1024 = 0.830, so the text now comes from the size that arrived with the new id.
    QCOMPARE(model.index(1, 3).data().toString(), QStringLiteral("0.83 KB"));
}

void TestKivoCoursewareListModel::foldersFirstOrder()
{
    KivoCoursewareListModel model;
    KivoCoursewareListProxyModel proxy;
    proxy.setSourceModel(&model);
    KivoModelProbe tester(&proxy, KivoModelProbe::AcceptRecordDisplay);
    // The rows are added in mixed order, and "Old" comes before "New", so the expected orders
    // cannot come from the source order.
    model.addDocuments({
        listDocument(ListDoc{QStringLiteral("big"), QStringLiteral("b.pdf"), 8, 5000000, 30}),
        listDocument(ListDoc{QStringLiteral("old"), QStringLiteral("Old"), kFolder, 0, 10}),
        listDocument(ListDoc{QStringLiteral("small"), QStringLiteral("c.txt"), 32, 10, 40}),
        listDocument(ListDoc{QStringLiteral("new"), QStringLiteral("New"), kFolder, 0, 20}),
        listDocument(ListDoc{QStringLiteral("mid"), QStringLiteral("a.doc"), 2, 4000, 50}),
    });

    // Ascending by size puts the folders on top, then the files by their byte counts: 10, 4000,
    // 5000000. The size texts would not sort this way, since they mix units.
    proxy.sort(3, Qt::AscendingOrder);
    QCOMPARE(columnTexts(proxy, 5), (QStringList{QStringLiteral("new"), QStringLiteral("old"), QStringLiteral("small"),
                                                 QStringLiteral("mid"), QStringLiteral("big")}));
    proxy.sort(3, Qt::DescendingOrder);
    // Descending is the exact mirror of the ascending list, so the folders end up at the bottom
    // and in reverse order as well.
    QCOMPARE(columnTexts(proxy, 5), (QStringList{QStringLiteral("big"), QStringLiteral("mid"), QStringLiteral("small"),
                                                 QStringLiteral("old"), QStringLiteral("new")}));

    // Another column: folders still first, then the column's own text order.
    proxy.sort(5, Qt::AscendingOrder);
    QCOMPARE(columnTexts(proxy, 5), (QStringList{QStringLiteral("new"), QStringLiteral("old"), QStringLiteral("big"),
                                                 QStringLiteral("mid"), QStringLiteral("small")}));

    // A reset of the source keeps the order.
    proxy.sort(3, Qt::AscendingOrder);
    model.addDocuments({listDocument(ListDoc{QStringLiteral("tiny"), QStringLiteral("t.txt"), 32, 1, 60})});
    // The new file of 1 byte was added last but sorts before the one of 10 bytes. The first two
    // rows are the folders, so the comparison starts at the third.
    QCOMPARE(columnTexts(proxy, 5).mid(2, 2), (QStringList{QStringLiteral("tiny"), QStringLiteral("small")}));
}

QTEST_MAIN(TestKivoCoursewareListModel)
#include "tst_kivocoursewarelistmodel.moc"
