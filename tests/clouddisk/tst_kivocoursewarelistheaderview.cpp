// The check-all header: sections 0 and 1 toggle the mark instead of sorting, other sections
// sort, setChecked keeps quiet, and section 1 paints the mark.

#include "clouddisk/kivocoursewarelistheaderview.h"

#include <QImage>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

namespace {
// The position is relative to the viewport, which is also the widget the clicks are sent to, so no
// mapping between the two is needed.
QPoint sectionCentre(const QHeaderView &header, int section)
{
    return QPoint(header.sectionViewportPosition(section) + header.sectionSize(section) / 2, header.height() / 2);
}

// Only exact matches count, so pixels blended with the background at a mark's edges are left out.
int colourCount(const QImage &image, const QColor &colour)
{
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            count += image.pixelColor(x, y) == colour;
    return count;
}

// Section 1 of the header as shown.
QImage paintCheckSection(KivoCoursewareListHeaderView &header)
{
    return header.viewport()
        ->grab(QRect(header.sectionViewportPosition(1), 0, header.sectionSize(1), header.height()))
        .toImage();
}
} // namespace

class TestKivoCoursewareListHeaderView : public QObject
{
    Q_OBJECT

private slots:
    void checkAllAndSorting();
    void paintsTheMark();
};

void TestKivoCoursewareListHeaderView::checkAllAndSorting()
{
    QStandardItemModel model(3, 5);
    // Column 3 holds 3, 2, 1 from the top, so an ascending sort on it must visibly reorder the
    // rows.
    for (int row = 0; row < 3; ++row)
        model.setItem(row, 3, new QStandardItem(QString::number(3 - row)));
    QTableView view;
    auto *header = new KivoCoursewareListHeaderView(Qt::Horizontal, &view);
    view.setHorizontalHeader(header);
    view.setModel(&model);
    view.setSortingEnabled(true);
    // The indicator starts on section 2, which no click below touches, so a sort started by
    // section 0 or 1 would show as a moved indicator.
    view.sortByColumn(2, Qt::AscendingOrder);
    view.resize(600, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(header->sectionsClickable());

    QSignalSpy toggled(header, &KivoCoursewareListHeaderView::checkStateChanged);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, sectionCentre(*header, 1));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, sectionCentre(*header, 1));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, sectionCentre(*header, 0));
    // Clicks on 1, 1 and 0 give true, false, true: both sections flip one shared mark, and each
    // click sends one signal. The indicator still on section 2 shows that none of them sorted.
    QCOMPARE(toggled.count(), 3);
    QCOMPARE(toggled.at(0).at(0).toBool(), true);
    QCOMPARE(toggled.at(1).at(0).toBool(), false);
    QCOMPARE(toggled.at(2).at(0).toBool(), true);
    QCOMPARE(header->sortIndicatorSection(), 2);

    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, sectionCentre(*header, 3));
    QCOMPARE(header->sortIndicatorSection(), 3);
    // The row that held 1 was last and is now first, so the rows were really sorted and not only
    // the indicator moved.
    QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("1"));
    QCOMPARE(toggled.count(), 3);
    // The mark is still on from the third click, so sorting by another section leaves it alone.
    QVERIFY(header->isChecked());

    header->setChecked(false);
    QVERIFY(!header->isChecked());
    QCOMPARE(toggled.count(), 3);
}

void TestKivoCoursewareListHeaderView::paintsTheMark()
{
    QStandardItemModel model(1, 5);
    QTableView view;
    auto *header = new KivoCoursewareListHeaderView(Qt::Horizontal, &view);
    view.setHorizontalHeader(header);
    view.setModel(&model);
    view.resize(600, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QImage unchecked = paintCheckSection(*header);
    QVERIFY(colourCount(unchecked, QColor(QStringLiteral("#2e3133"))) > 0);
    // The blue must be absent here, otherwise finding it after setChecked would prove nothing
    // about the mark.
    QCOMPARE(colourCount(unchecked, QColor(QStringLiteral("#1c87fa"))), 0);
    header->setChecked(true);
    // The section is grabbed again after the change. Asking for more than 20 pixels means that a
    // few stray blue ones do not pass for a mark.
    QVERIFY(colourCount(paintCheckSection(*header), QColor(QStringLiteral("#1c87fa"))) > 20);
}

QTEST_MAIN(TestKivoCoursewareListHeaderView)
#include "tst_kivocoursewarelistheaderview.moc"
