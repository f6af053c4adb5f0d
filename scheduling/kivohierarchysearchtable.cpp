/*
 * Turns mouse movement and clicks into hover state in the model and signals to the owner. A move
 * stores the cell under the pointer, which the model and delegate read when painting. A click in
 * column 1 flips the row's check or requests its deletion, depending on the model's mode. With a
 * model of another class, only the base class behaviour remains.
 */
#include "scheduling/kivohierarchysearchtable.h"

#include "platform/kivoutils/kivofloatscrollbar.h"
#include "scheduling/kivohierarchysearchtablemodel.h"

#include <QHeaderView>
#include <QMouseEvent>

KivoHierarchySearchTable::KivoHierarchySearchTable(QWidget *parent)
    : QTableView(parent)
{
    setShowGrid(false);
    setSortingEnabled(false);
    setCornerButtonEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, Qt sends move events only while a button is held, and the hover would not
    // follow the pointer.
    setMouseTracking(true);
    auto *bar = new KivoFloatScrollBar(Qt::Vertical, this, QStringLiteral("floatscrollbar"));
    bar->setFixedWidth(4);
    connect(this, &QAbstractItemView::clicked, this, &KivoHierarchySearchTable::onClicked);
}

void KivoHierarchySearchTable::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
}

void KivoHierarchySearchTable::mouseMoveEvent(QMouseEvent *event)
{
    QTableView::mouseMoveEvent(event);
    auto *m = qobject_cast<KivoHierarchySearchTableModel *>(model());
    if (!m || (!m->isDeletable() && !m->isCheckable()))
        return;
    const QModelIndex cell = indexAt(event->pos());
    const int oldRow = m->hoverRow();
    m->setHoverCell(cell.isValid() ? cell.row() : -1, cell.isValid() ? cell.column() : -1);
    // Repaints both the row left and the row entered: going from row 2 to row 3 signals both. The
    // bounds check skips -1 and an old row that a shorter list no longer has.
    for (const int row : {oldRow, m->hoverRow()}) {
        if (row >= 0 && row < m->rowCount())
            emit m->dataChanged(m->index(row, 0), m->index(row, 1));
    }
}

void KivoHierarchySearchTable::leaveEvent(QEvent *event)
{
    QTableView::leaveEvent(event);
    auto *m = qobject_cast<KivoHierarchySearchTableModel *>(model());
    if (!m)
        return;
    m->setHoverCell(-1, -1);
    // No dataChanged goes out here, so the viewport is repainted to remove the old highlight.
    viewport()->update();
}

void KivoHierarchySearchTable::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
}

void KivoHierarchySearchTable::onClicked(const QModelIndex &index)
{
    auto *m = qobject_cast<KivoHierarchySearchTableModel *>(model());
    if (!m || !index.isValid() || index.column() != 1 || index.row() >= m->rowCount())
        return;
    const KivoHierarchySearchItem item = m->items().at(index.row());
    // Section titles and hints carry no mark: a click on them means nothing.
    if (item.id == -1 || item.id == -2 || KivoHierarchySearchTableModel::isSignedInAccount(item.id))
        return;
    if (m->isCheckable()) {
        const bool checked = !item.checked;
        // Stored before the signal, so a receiver that reads the model already finds the new
        // state.
        m->setData(index, int(checked ? Qt::Checked : Qt::Unchecked),
                   KivoHierarchySearchTableModel::CheckRole);
        emit checkStateChange(item.id, item.email, checked, item.isUser);
    } else if (m->isDeletable()) {
        // Removes nothing itself; the row stays until a receiver takes it out of the model.
        emit deleteItem(item.id, item.email);
    }
}
