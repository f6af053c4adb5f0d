// The hover table view: the cell under the pointer is selected and reported once per cell,
// empty space and leaving the view clear it.

#include "room/kivohovertableview.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// The event goes to the viewport, whose coordinates the position uses. sendEvent() delivers it
// directly, so the view has handled the move on return and the tests need not wait.
void moveTo(KivoHoverTableView &view, const QPoint &pos, Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent move(QEvent::MouseMove, pos, Qt::NoButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &move);
}

// In viewport coordinates, and only meaningful once the view has a model and has been laid out.
QPoint centreOf(const KivoHoverTableView &view, int row, int column)
{
    return view.visualRect(view.model()->index(row, column)).center();
}

// The row and column carried by the i-th signal; the caller has to check first that there are that
// many.
QList<int> args(const QSignalSpy &spy, int i)
{
    return {spy.at(i).at(0).toInt(), spy.at(i).at(1).toInt()};
}

} // namespace

// One test runs once per selection behaviour and walks the pointer through a table of three rows
// and two columns. The spy is never cleared, so its size and indices count on from step to step,
// and a step inserted in between shifts all later numbers.
class TestKivoHoverTableView : public QObject
{
    Q_OBJECT

private slots:
    void followsThePointer_data()
    {
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<QList<int>>("selectedAfterMoves"); // rows (rows mode) or row*10+column
        QTest::newRow("rows") << int(QAbstractItemView::SelectRows) << QList<int>{1};
        QTest::newRow("items") << int(QAbstractItemView::SelectItems) << QList<int>{11};
        // Selecting by columns leaves nothing selected, although the hovered cell is still
        // reported as in the other modes.
        QTest::newRow("columns") << int(QAbstractItemView::SelectColumns) << QList<int>{};
    }

    void followsThePointer()
    {
        QFETCH(int, behaviour);
        QFETCH(QList<int>, selectedAfterMoves);

        QStandardItemModel model(3, 2);
        KivoHoverTableView view;
        QVERIFY(view.hasMouseTracking());
        QCOMPARE(view.hoveredRow(), -1);
        view.setModel(&model);
        view.setSelectionBehavior(QAbstractItemView::SelectionBehavior(behaviour));
        view.setSelectionMode(QAbstractItemView::SingleSelection);
        view.resize(400, 400);
        view.show();
        // The cell centres used below depend on the final geometry, so the window has to be on
        // screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy spy(&view, &KivoHoverTableView::signalHoverItemChanged);

        moveTo(view, centreOf(view, 0, 0));
        moveTo(view, centreOf(view, 0, 0) + QPoint(1, 1)); // same cell: nothing
        QCOMPARE(spy.size(), 1);
        QCOMPARE(args(spy, 0), (QList<int>{0, 0}));

        moveTo(view, centreOf(view, 1, 1), Qt::LeftButton); // another row and column, dragging
        QCOMPARE(spy.size(), 2);
        QCOMPARE(args(spy, 1), (QList<int>{1, 1}));
        QCOMPARE(view.hoveredRow(), 1);
        QCOMPARE(view.hoveredColumn(), 1);
        QList<int> selected;
        // In rows mode both cells of row 1 are selected and give the key 1 twice, hence the check
        // for duplicates. In items mode the cell (1, 1) gives 1 * 10 + 1 = 11.
        for (const QModelIndex &index : view.selectionModel()->selectedIndexes()) {
            const int key = behaviour == QAbstractItemView::SelectRows ? index.row() : index.row() * 10 + index.column();
            if (!selected.contains(key))
                selected << key;
        }
        QCOMPARE(selected, selectedAfterMoves);

        moveTo(view, centreOf(view, 1, 0)); // other column of the same row
        QCOMPARE(spy.size(), 3);
        QCOMPARE(args(spy, 2), (QList<int>{1, 0}));

        // Empty space below the last row.
        moveTo(view, QPoint(5, view.viewport()->height() - 5));
        QCOMPARE(spy.size(), 4);
        QCOMPARE(args(spy, 3), (QList<int>{-1, -1}));
        QVERIFY(!view.selectionModel()->hasSelection());

        // Leaving always reports, even from empty space.
        QEvent leave(QEvent::Leave);
        // The leave event goes to the view itself, while the moves go to its viewport.
        QCoreApplication::sendEvent(&view, &leave);
        QCOMPARE(spy.size(), 5);
        QCOMPARE(args(spy, 4), (QList<int>{-1, -1}));

        moveTo(view, centreOf(view, 2, 1));
        QCoreApplication::sendEvent(&view, &leave);
        // Two more than before: the move to (2, 1) is the sixth report and the leave the seventh,
        // at index 6.
        QCOMPARE(spy.size(), 7);
        QCOMPARE(args(spy, 6), (QList<int>{-1, -1}));
        QCOMPARE(view.hoveredRow(), -1);
        QVERIFY(!view.selectionModel()->hasSelection());
    }
};

QTEST_MAIN(TestKivoHoverTableView)
#include "tst_kivohovertableview.moc"
