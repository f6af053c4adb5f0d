// The hover table: one signal per change of the hovered cell, the hovered row selected, and
// (-1, -1) with a cleared selection when the mouse leaves.
#include "room/kivohovertableview.h"

#include <QEvent>
#include <QHeaderView>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

class TestKivoHoverTableView : public QObject
{
    Q_OBJECT

private slots:
    void followsTheMouse()
    {
        QStandardItemModel model(5, 2);
        KivoHoverTableView view;
        view.setModel(&model);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.verticalHeader()->setDefaultSectionSize(40);
        view.verticalHeader()->hide();
        view.horizontalHeader()->hide();
        view.resize(300, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.hoverRow(), -1);
        QSignalSpy hover(&view, &KivoHoverTableView::signalHoverItemChanged);

        const QRect cell = view.visualRect(model.index(1, 0));
        QTest::mouseMove(view.viewport(), cell.center());
        QTest::mouseMove(view.viewport(), cell.center() + QPoint(1, 1));
        QCOMPARE(hover.count(), 1);
        QCOMPARE(hover.last(), (QList<QVariant>{1, 0}));
        QVERIFY(view.selectionModel()->isRowSelected(1, QModelIndex()));

        QTest::mouseMove(view.viewport(), view.visualRect(model.index(2, 1)).center());
        QCOMPARE(hover.count(), 2);
        QCOMPARE(hover.last(), (QList<QVariant>{2, 1}));

        // Below the last row: no row, selection cleared.
        QTest::mouseMove(view.viewport(), QPoint(5, 280));
        QCOMPARE(hover.last(), (QList<QVariant>{-1, -1}));
        QVERIFY(!view.selectionModel()->hasSelection());

        QTest::mouseMove(view.viewport(), cell.center());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&view, &leave);
        QCOMPARE(hover.last(), (QList<QVariant>{-1, -1}));
        QCOMPARE(view.hoverRow(), -1);
        QVERIFY(!view.selectionModel()->hasSelection());
    }
};

QTEST_MAIN(TestKivoHoverTableView)
#include "tst_kivohovertableview.moc"
