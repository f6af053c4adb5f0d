// The order history: the model's texts per kind of change, its roles and full-reset appends,
// the table's set-up, and the delegate's painted colours, elision and row height.

#include "app/kivouitexts.h"
#include "personalcenter/kivopayttradeflowtable.h"
#include "personalcenter/kivopayttradeflowtabledelegate.h"
#include "personalcenter/kivopayttradeflowtablemodel.h"
#include "tests/support/kivomodelprobe.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

namespace {

// The default time is chosen for its single-digit hour and minute: rowTexts expects it as
// "2020-05-13  09:05", zero-padded and with two spaces between date and time.
KivoTradeFlowRecord record(int type, int delta, const QString &description = QString(),
                           const QDateTime &created = QDateTime(QDate(2020, 5, 13), QTime(9, 5)))
{
    KivoTradeFlowRecord r;
    r.id = 1;
    r.type = type;
    r.delta_time = delta;
    r.description = description;
    r.create_time = created;
    return r;
}

// How many pixels of the image have exactly that colour inside the rectangle.
int pixelsOf(const QImage &image, QRect rect, const QColor &color)
{
    int count = 0;
    // Clipping keeps pixelColor() within the image. If nothing overlaps, the rectangle is empty,
    // the loops do not run and the count is 0.
    rect = rect.intersected(image.rect());
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += image.pixelColor(x, y) == color;
    return count;
}

} // namespace

// Covers the model by itself first, then the bare table, and last the delegate painting real rows
// into an image. The delegate is also asked directly for its row height and elided titles.
class TestKivoPaytTradeFlowTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rowTexts_data();
    void rowTexts();
    void onlyDisplayRoleAndEmptyLastColumn();
    void appendResetsAndKeepsRows();
    void tableSetUp();
    void delegatePaintsColoursAndHeight();
    void longTitleElidedAt400();

private:
    QTranslator m_translator;
};

void TestKivoPaytTradeFlowTable::initTestCase()
{
    // This test has its own main(), so resources, translator and texts are set up again here, in
    // the same order.
    Q_INIT_RESOURCE(rilo_locale_dovan);
    QVERIFY(m_translator.load(QStringLiteral(":locale/dovan_en")));
    QCoreApplication::installTranslator(&m_translator);
    initUiTexts();
}

// Types 1 and 2 take their title from a template filled with the minutes, type 3 has a fixed
// title, and the other types used here show the record's description. Gains are written with "+ "
// and a space, as in "+ 60"; a loss keeps its own sign, as in "-60", and zero stands bare.
void TestKivoPaytTradeFlowTable::rowTexts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("delta");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("minutes");
    QTest::newRow("sign-up gift") << 1 << 60 << QString() << QString(kText_tradeflow_register_gift).arg(60)
                                  << QStringLiteral("+ 60");
    // The description is filled in on purpose, to show that this type's title does not use it.
    QTest::newRow("gift for existing users") << 2 << 30 << QStringLiteral("ignored")
                                             << QString(kText_tradeflow_olduser_gift).arg(30) << QStringLiteral("+ 30");
    QTest::newRow("purchase") << 3 << 1000 << QString() << QString(kText_iap_charge) << QStringLiteral("+ 1000");
    QTest::newRow("refund") << 7 << -60 << QStringLiteral("Refund") << QStringLiteral("Refund") << QStringLiteral("-60");
    QTest::newRow("no change") << 9 << 0 << QStringLiteral("Adjust") << QStringLiteral("Adjust") << QStringLiteral("0");
}

void TestKivoPaytTradeFlowTable::rowTexts()
{
    QFETCH(int, type);
    QFETCH(int, delta);
    QFETCH(QString, description);
    QFETCH(QString, title);
    QFETCH(QString, minutes);
    // Checks the expected data itself: for types 1 and 2 the title must contain the number,
    // otherwise a template without a placeholder would go unnoticed. Later types have titles
    // without it.
    QVERIFY(title.contains(QString::number(delta)) || type >= 3);
    KivoPaytTradeFlowTableModel model;
    model.appendRecords({record(type, delta, description)});
    QCOMPARE(model.data(model.index(0, 0)).toStringList(), (QStringList{title, QStringLiteral("2020-05-13  09:05")}));
    // The second column pairs the minutes with the record type as text, for example "+ 60" with
    // "1".
    QCOMPARE(model.data(model.index(0, 1)).toStringList(), (QStringList{minutes, QString::number(type)}));
}

void TestKivoPaytTradeFlowTable::onlyDisplayRoleAndEmptyLastColumn()
{
    KivoPaytTradeFlowTableModel model;
    model.appendRecords({record(2, 30)});
    QCOMPARE(model.columnCount(), 3);
    // The last column answers with a valid but empty list, which differs from the invalid variant
    // returned for other roles and for an invalid index.
    QVERIFY(model.data(model.index(0, 2)).isValid());
    QVERIFY(model.data(model.index(0, 2)).toStringList().isEmpty());
    for (int role : {int(Qt::EditRole), int(Qt::ToolTipRole), int(Qt::DecorationRole), int(Qt::UserRole)})
        QVERIFY(!model.data(model.index(0, 0), role).isValid());
    QVERIFY(!model.data(QModelIndex()).isValid());
}

void TestKivoPaytTradeFlowTable::appendResetsAndKeepsRows()
{
    KivoPaytTradeFlowTableModel model;
    // The display value is a list of two texts (the delegate's contract): Qt's checker may say
    // so, every other complaint of it or of the probe fails the test.
    KivoModelProbe probe(&model, KivoModelProbe::AcceptStringListDisplay);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    model.appendRecords({record(1, 10), record(7, -5, QStringLiteral("a"))});
    // An empty append still resets the model, so three calls give three resets although only two
    // of them bring rows.
    model.appendRecords({});
    model.appendRecords({record(7, 3, QStringLiteral("b"))});
    QCOMPARE(resets.count(), 3);
    QCOMPARE(inserts.count(), 0);
    QCOMPARE(model.rowCount(), 3);
    // Rows keep their order over later appends: "a" stays at row 1 from the first call and "b"
    // lands at row 2, after it.
    QCOMPARE(model.data(model.index(1, 0)).toStringList().first(), QStringLiteral("a"));
    QCOMPARE(model.data(model.index(2, 0)).toStringList().first(), QStringLiteral("b"));
    QVERIFY2(probe.check(), qPrintable(probe.failures().join(QLatin1Char('\n'))));
}

void TestKivoPaytTradeFlowTable::tableSetUp()
{
    // Nothing is configured between construction and the checks, so all of these settings must
    // come from the constructor.
    KivoPaytTradeFlowTable table;
    QVERIFY(!table.showGrid());
    QVERIFY(table.horizontalHeader()->isHidden());
    QVERIFY(table.verticalHeader()->isHidden());
    QCOMPARE(table.selectionMode(), QAbstractItemView::NoSelection);
    QCOMPARE(table.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(table.focusPolicy(), Qt::NoFocus);
    QVERIFY(table.hasMouseTracking());
    KivoPaytTradeFlowTableModel model;
    table.setModel(&model);
    QCOMPARE(table.model(), &model);
}

void TestKivoPaytTradeFlowTable::delegatePaintsColoursAndHeight()
{
    KivoPaytTradeFlowTableModel model;
    model.appendRecords({record(2, 30), record(7, -60, QStringLiteral("Refund"))});
    KivoPaytTradeFlowTable table;
    // The columns set below add up to 370 + 150 + 40 = 560, the table's width, and two rows of 62
    // need 124 of its 412 px, so both rows are in view when grabbed.
    table.setFixedSize(560, 412);
    // The table becomes the delegate's parent and so its owner; setItemDelegate() does not take
    // ownership.
    auto *delegate = new KivoPaytTradeFlowTableDelegate(&table);
    table.setItemDelegate(delegate);
    table.setModel(&model);
    // The view does not apply the delegate's size hint to rows by itself, so the header is given
    // the same 62.
    table.verticalHeader()->setDefaultSectionSize(62);
    table.setColumnWidth(0, 370);
    table.setColumnWidth(1, 150);
    table.setColumnWidth(2, 40);
    QCOMPARE(delegate->sizeHint(QStyleOptionViewItem(), model.index(0, 0)).height(), 62);
    // visualRect() gives viewport coordinates, so the viewport is grabbed rather than the whole
    // table, whose frame would shift them.
    const QImage image = table.viewport()->grab().toImage();
    const QColor blue(QStringLiteral("#2953FF"));
    const QColor dark(QStringLiteral("#0F0F0F"));
    const QRect gift = table.visualRect(model.index(0, 1));
    const QRect refund = table.visualRect(model.index(1, 1));
    QCOMPARE(gift.height(), 62);
    QVERIFY(pixelsOf(image, gift, blue) > 0);
    // Each row is checked for its own colour and for the absence of the other, so a delegate
    // painting both rows alike fails.
    QCOMPARE(pixelsOf(image, gift, dark), 0);
    QVERIFY(pixelsOf(image, refund, dark) > 0);
    QCOMPARE(pixelsOf(image, refund, blue), 0);
    // The separator spans the first two columns only.
    const QColor line(QStringLiteral("#f5f5f5"));
    // Looks at the one-pixel bottom line of a cell 150 px wide; more than 100 matching pixels
    // means a real line, not stray ones.
    QVERIFY(pixelsOf(image, QRect(gift.left(), gift.bottom(), gift.width(), 1), line) > 100);
    const QRect last = table.visualRect(model.index(0, 2));
    QCOMPARE(pixelsOf(image, QRect(last.left(), last.bottom(), last.width(), 1), line), 0);
}

void TestKivoPaytTradeFlowTable::longTitleElidedAt400()
{
    QFont font;
    font.setPixelSize(14);
    // 300 letters would fit into 400 px only at about 1.3 px each, so at 14 px the title has to be
    // cut.
    const QString title(300, QLatin1Char('W'));
    const QString elided = KivoPaytTradeFlowTableDelegate::elidedTitle(title);
    QVERIFY(elided.endsWith(QChar(0x2026)));
    QVERIFY(QFontMetrics(font).horizontalAdvance(elided) <= 400);
    QCOMPARE(KivoPaytTradeFlowTableDelegate::elidedTitle(QStringLiteral("Short")), QStringLiteral("Short"));
}

QTEST_MAIN(TestKivoPaytTradeFlowTable)
#include "tst_kivopayttradeflowtable.moc"
