// The spreadsheet sheet picker: its list limits, the first sheet after a new list, picking a
// sheet, the pop-up's size and placement, the locked look and the row colours.
#include "courseware/kivocoursewaresheetcombox.h"
#include "courseware/kivocoursewaresheetmodel.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "tests/support/kivomodelprobe.h"

#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

namespace {
// The names count from 1 and the rows from 0, so row 2 is "Sheet3".
QStringList sheetNames(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("Sheet%1").arg(i + 1);
    return names;
}
} // namespace

// There is no shared fixture: each test builds its own picker, or its own model and view, on the
// stack, so nothing carries over between tests.
class TestKivoCoursewareSheetCombox : public QObject
{
    Q_OBJECT

private slots:
    void buildsThePickerAndItsPopup()
    {
        KivoCoursewareSheetCombox picker;
        KivoModelProbe tester(picker.model());
        QCOMPARE(picker.size(), QSize(102, 32));
        QCOMPARE(picker.button()->objectName(), QStringLiteral("sheet_btn"));
        QCOMPARE(picker.button()->iconName(), QStringLiteral("list_show"));
        QVERIFY(picker.button()->isCheckable());
        QCOMPARE(picker.popup()->objectName(), QStringLiteral("sheet_list_view_container"));
        QVERIFY(picker.popup()->windowFlags() & Qt::Popup);
        QVERIFY(!picker.popup()->parent());
        QCOMPARE(picker.listView()->objectName(), QStringLiteral("sheet_list_view"));
        QCOMPARE(picker.model()->view(), picker.listView());
        QVERIFY(picker.currentSheet().isEmpty());
    }

    void newListSelectsTheFirstSheet()
    {
        KivoCoursewareSheetCombox picker;
        QSignalSpy changed(&picker, &KivoCoursewareSheetCombox::currentSheetChanged);
        picker.setSheetList(sheetNames(40));
        // Of the 40 names 32 are kept, so a longer list is cut and not refused.
        QCOMPARE(picker.model()->rowCount(), 32);
        // A new list may emit more than one change while it is filled. What counts is that the
        // last one names the first sheet and row 0.
        QVERIFY(!changed.isEmpty());
        QCOMPARE(changed.last(), QVariantList({QStringLiteral("Sheet1"), 0}));
        QCOMPARE(picker.currentSheet(), QStringLiteral("Sheet1"));
        QCOMPARE(picker.button()->text(), QStringLiteral("Sheet1"));
        QCOMPARE(picker.listView()->currentIndex().row(), 0);

        // The same list again changes nothing.
        picker.setCurrentIndex(3);
        changed.clear();
        picker.setSheetList(sheetNames(40));
        QVERIFY(changed.isEmpty());
        QCOMPARE(picker.listView()->currentIndex().row(), 3);

        // An empty list empties the pop-up and keeps the button's text.
        picker.setSheetList({});
        QVERIFY(changed.isEmpty());
        QCOMPARE(picker.model()->rowCount(), 0);
        // "Sheet4" is row 3, the sheet chosen before the list was emptied. The button text
        // therefore can't be used to tell whether there are any sheets.
        QCOMPARE(picker.button()->text(), QStringLiteral("Sheet4"));
    }

    void currentIndexAndPicking()
    {
        KivoCoursewareSheetCombox picker;
        picker.setSheetList(sheetNames(3));
        QSignalSpy changed(&picker, &KivoCoursewareSheetCombox::currentSheetChanged);
        picker.setCurrentIndex(2);
        QCOMPARE(changed.takeFirst(), QVariantList({QStringLiteral("Sheet3"), 2}));
        // Row 2 is already current, so setting it again must emit nothing.
        picker.setCurrentIndex(2);
        QVERIFY(changed.isEmpty());

        // Clicking the current sheet emits nothing; another sheet is told once.
        const bool checked = picker.button()->isChecked();
        emit picker.listView()->clicked(picker.model()->index(2, 0));
        QVERIFY(changed.isEmpty());
        QCOMPARE(picker.button()->isChecked(), !checked);
        emit picker.listView()->clicked(picker.model()->index(1, 0));
        QCOMPARE(changed.takeFirst(), QVariantList({QStringLiteral("Sheet2"), 1}));
        QCOMPARE(picker.currentSheet(), QStringLiteral("Sheet2"));
        // An invalid index, as a view gives for a place without a row, must neither change the
        // sheet nor emit.
        emit picker.listView()->clicked(QModelIndex());
        QVERIFY(changed.isEmpty());
    }

    void popupHeightFollowsTheRows_data()
    {
        // A row is 36 high, and the list adds 12: one row gives 48, two give 84. Six rows would
        // need 6 * 36 + 12 = 228 but are held at 156, which is the height for four rows. The
        // remaining rows are reached by scrolling.
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("listHeight");
        QTest::addColumn<bool>("scrollBarShown");
        QTest::newRow("one") << 1 << 48 << false;
        QTest::newRow("two") << 2 << 84 << true;
        QTest::newRow("six") << 6 << 156 << true;
    }

    void popupHeightFollowsTheRows()
    {
        QFETCH(int, rows);
        QFETCH(int, listHeight);
        QFETCH(bool, scrollBarShown);
        KivoCoursewareSheetCombox picker;
        picker.setSheetList(sheetNames(rows));
        QCOMPARE(picker.listView()->height(), listHeight);
        // The pop-up is 8 higher than the list inside it, whatever the number of rows.
        QCOMPARE(picker.popup()->height(), listHeight + 8);
        QCOMPARE(!picker.listView()->verticalScrollBar()->isHidden(), scrollBarShown);
    }

    void buttonShowsOrHidesThePopup()
    {
        KivoCoursewareSheetCombox picker;
        picker.move(100, 50);
        picker.show();
        // With no sheets a click must not open an empty pop-up.
        picker.button()->click();
        QVERIFY(picker.popup()->isHidden());

        picker.setSheetList(sheetNames(2));
        picker.button()->click();
        QVERIFY(picker.popup()->isVisible());
        const QPoint corner = picker.mapToGlobal(QPoint(0, 0));
        // The pop-up starts 5 to the left of the picker and overlaps its lower edge by 2. With the
        // corner at (100, 50) and a height of 32 it opens at (95, 80). The corner is read back
        // with mapToGlobal(), as a window manager may place the picker elsewhere.
        QCOMPARE(picker.popup()->pos(), QPoint(corner.x() - 5, corner.y() + picker.height() - 2));
        QCOMPARE(picker.button()->iconName(), QStringLiteral("list_hide"));
        // Hidden directly and not through the button, since a pop-up also closes on a click
        // outside it; the icon has to follow in that case as well.
        picker.popup()->hide();
        QCOMPARE(picker.button()->iconName(), QStringLiteral("list_show"));
    }

    void longNamesAreShortenedOnTheButton()
    {
        KivoCoursewareSheetCombox picker;
        const QString name = QStringLiteral("A very long sheet name of the quarterly report");
        picker.setSheetList({name, QStringLiteral("B")});
        // Setting the current row again does nothing, so the picker goes to "B" and back to make
        // the long name pass through setCurrentIndex().
        picker.setCurrentIndex(1);
        picker.setCurrentIndex(0);
        const QString shown = picker.button()->text();
        // 0x2026 is the ellipsis character. The shortening affects just the button: currentSheet()
        // must still give the full name, or a sheet could not be found by it.
        QVERIFY(shown.contains(QChar(0x2026)));
        QVERIFY(QFontMetrics(picker.button()->font()).horizontalAdvance(shown) <= 88);
        QCOMPARE(picker.currentSheet(), name);
    }

    void lockedLook()
    {
        KivoCoursewareSheetCombox picker;
        // Checked first, so that the unchecked state below is the work of setMasked(true) and not
        // the initial state.
        picker.button()->setChecked(true);
        picker.setMasked(true);
        QVERIFY(picker.button()->iconName().isEmpty());
        QVERIFY(picker.button()->isMaskEnabled());
        QCOMPARE(picker.button()->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(!picker.button()->isChecked());
        picker.setMasked(false);
        QCOMPARE(picker.button()->iconName(), QStringLiteral("list_show"));
        QVERIFY(!picker.button()->isMaskEnabled());
        QCOMPARE(picker.button()->cursor().shape(), Qt::OpenHandCursor);
    }

    void rowColoursFollowHoverAndCurrentRow()
    {
        KivoCoursewareSheetModel model;
        model.setStringList(sheetNames(3));
        const QColor blue(QStringLiteral("#0a84fe"));
        const QColor light(QStringLiteral("#edf1fa"));
        const QColor grey(QStringLiteral("#b3b6ba"));
        // Without a view no row is current.
        QCOMPARE(model.index(0, 0).data(Qt::ForegroundRole).value<QColor>(), grey);
        QCOMPARE(model.index(0, 0).data(Qt::SizeHintRole).toSize().height(), 36);

        QListView view;
        // The view gets the model before the model gets the view. Mouse tracking has to be on
        // afterwards, because without it a QListView doesn't send entered() while no button is
        // pressed.
        view.setModel(&model);
        model.setView(&view);
        QVERIFY(view.hasMouseTracking());
        view.setCurrentIndex(model.index(1, 0));
        QCOMPARE(model.index(1, 0).data(Qt::ForegroundRole).value<QColor>(), blue);
        QCOMPARE(model.index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::transparent));

        // Row 1 is both current and hovered here, and the hover colours win: light text on blue
        // instead of blue text on a transparent ground.
        emit view.entered(model.index(1, 0));
        QCOMPARE(model.hoveredRow(), 1);
        QCOMPARE(model.index(1, 0).data(Qt::ForegroundRole).value<QColor>(), light);
        QCOMPARE(model.index(1, 0).data(Qt::BackgroundRole).value<QColor>(), blue);
        QCOMPARE(model.index(2, 0).data(Qt::ForegroundRole).value<QColor>(), grey);

        // sendEvent() delivers at once and doesn't take ownership, so the event may live on the
        // stack. postEvent() would need one from the heap.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&view, &leave);
        QCOMPARE(model.hoveredRow(), -1);
        emit view.entered(model.index(2, 0));
        // A click ends the hover too, since the pop-up may close under the pointer without a leave
        // event for the row.
        emit view.clicked(model.index(2, 0));
        QCOMPARE(model.hoveredRow(), -1);
    }
};

QTEST_MAIN(TestKivoCoursewareSheetCombox)
#include "tst_kivocoursewaresheetcombox.moc"
