/*
 * Strips a table view down to a bare strip and ties it to the week model. A click goes to the
 * model as its current index, and the model turns that into the selected date. Column widths can
 * only be set while there are columns, so a width given earlier is parked in a dynamic property
 * until setModel.
 */
#include "home/kivoweekcalendar.h"

#include "home/kivoweekcalendarmodel.h"

#include <QHeaderView>

namespace {
const char *const kColumnWidthProperty = "column_width";
} // namespace

KivoWeekCalendar::KivoWeekCalendar(QWidget *parent)
    : QTableView(parent)
{
    setShowGrid(false);
    setSortingEnabled(false);
    setCornerButtonEnabled(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    // A plain strip: no box around the week and no focus frame on a day (a click still picks it).
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    for (QHeaderView *header : {horizontalHeader(), verticalHeader()}) {
        header->hide();
        header->setSectionResizeMode(QHeaderView::Fixed);
    }
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        auto *week = qobject_cast<KivoWeekCalendarModel *>(model());
        if (!index.isValid() || !week)
            return;
        week->setCurrentIndex(index);
        // The model sends no dataChanged when its current index changes, so the new highlight
        // needs this repaint.
        viewport()->update();
    });
}

KivoWeekCalendar::~KivoWeekCalendar() = default;

void KivoWeekCalendar::setModel(QAbstractItemModel *newModel)
{
    QTableView::setModel(newModel);
    // A selected date outside the shown week gives an invalid index, which clears the highlight.
    if (auto *week = qobject_cast<KivoWeekCalendarModel *>(newModel))
        week->setCurrentIndex(week->indexOfDate(week->selectedDate()));
    // Stays false when no width was parked, and the columns then keep their widths.
    bool ok = false;
    const int width = property(kColumnWidthProperty).toInt(&ok);
    if (ok && newModel)
        setUniformColumnWidth(width);
}

void KivoWeekCalendar::setUniformColumnWidth(int width)
{
    if (!model()) {
        setProperty(kColumnWidthProperty, width);
        return;
    }
    for (int column = 0; column < model()->columnCount(); ++column)
        setColumnWidth(column, width);
}
