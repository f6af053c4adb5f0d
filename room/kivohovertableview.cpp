#include "room/kivohovertableview.h"

#include <QMouseEvent>

KivoHoverTableView::KivoHoverTableView(QWidget *parent)
    : QTableView(parent)
{
    setMouseTracking(true);
}

KivoHoverTableView::~KivoHoverTableView() = default;

int KivoHoverTableView::hoverRow() const
{
    return m_hoverRow;
}

int KivoHoverTableView::hoverColumn() const
{
    return m_hoverColumn;
}

void KivoHoverTableView::mouseMoveEvent(QMouseEvent *event)
{
    QTableView::mouseMoveEvent(event);
    const QModelIndex index = indexAt(event->pos());
    const int row = index.isValid() ? index.row() : -1;
    const int column = index.isValid() ? index.column() : -1;
    if (row == m_hoverRow && column == m_hoverColumn)
        return;
    m_hoverRow = row;
    m_hoverColumn = column;
    if (row < 0)
        clearSelection();
    else if (selectionBehavior() == QAbstractItemView::SelectRows)
        selectRow(row);
    emit signalHoverItemChanged(row, column);
}

void KivoHoverTableView::leaveEvent(QEvent *event)
{
    QTableView::leaveEvent(event);
    m_hoverRow = -1;
    m_hoverColumn = -1;
    emit signalHoverItemChanged(-1, -1);
    clearSelection();
}
