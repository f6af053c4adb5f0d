/*
 * Turns pointer moves into a selection and a signal. Both handlers keep the last reported cell in
 * m_hoveredRow and m_hoveredColumn, and a move is compared with it.
 */
#include "room/kivohovertableview.h"

#include <QItemSelectionModel>
#include <QMouseEvent>

KivoHoverTableView::KivoHoverTableView(QWidget *parent)
    : QTableView(parent)
{
    setMouseTracking(true);
}

void KivoHoverTableView::mouseMoveEvent(QMouseEvent *event)
{
    // Moves are not handed to the table view: pressing and dragging must not extend a selection.
    const QModelIndex index = indexAt(event->pos());
    const int row = index.isValid() ? index.row() : -1;
    const int column = index.isValid() ? index.column() : -1;
    // Moves inside one cell stop here, so the selection and the signal are not repeated for each
    // pixel.
    if (row == m_hoveredRow && column == m_hoveredColumn)
        return;
    m_hoveredRow = row;
    m_hoveredColumn = column;
    if (index.isValid()) {
        if (selectionBehavior() == QAbstractItemView::SelectRows)
            selectRow(row);
        else if (selectionBehavior() == QAbstractItemView::SelectItems && selectionModel())
            selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    }
    if (row == -1)
        clearSelection();
    emit signalHoverItemChanged(row, column);
}

void KivoHoverTableView::leaveEvent(QEvent *event)
{
    QTableView::leaveEvent(event);
    // Reset before the signal, so a directly connected slot that reads hoveredRow() gets -1; the
    // old selection is cleared only after it returns.
    m_hoveredRow = -1;
    m_hoveredColumn = -1;
    emit signalHoverItemChanged(-1, -1);
    clearSelection();
}
