/*
 * Keeps the layout's items, places them in the cells a subclass computes and signals which ones
 * enter or leave the visible area. Items and cells are paired by index: setGeometry gets the cells
 * from cellRects, hands them out and ends in updateVisibility, which compares with the previous
 * result. setVisibleGeometry repeats only that comparison, so it moves no item.
 */
#include "platform/kivoutils/kivolayout.h"

#include <QWidget>

KivoLayout::KivoLayout(QWidget *parent)
    : QLayout(parent)
{
}

KivoLayout::~KivoLayout()
{
    // takeAt returns null once the list is empty, which ends the loop. Deleting a widget's item
    // leaves the widget itself alive.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void KivoLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

void KivoLayout::addWidget(QWidget *widget)
{
    // The base class reparents the widget and wraps it in an item that comes back through addItem.
    QLayout::addWidget(widget);
}

int KivoLayout::count() const { return m_items.size(); }
QLayoutItem *KivoLayout::itemAt(int index) const { return m_items.value(index); }

QLayoutItem *KivoLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

void KivoLayout::setGeometry(const QRect &rect)
{
    // Compared first, because the base call stores rect and geometry() would then always match.
    const bool changed = rect != geometry();
    QLayout::setGeometry(rect);
    m_cells = cellRects(rect);
    for (int i = 0; i < m_items.size() && i < m_cells.size(); ++i)
        m_items.at(i)->setGeometry(m_cells.at(i));
    if (changed)
        emit geometryChanged(rect);
    updateVisibility();
}

QSize KivoLayout::sizeHint() const { return QSize(100, 100); }
QSize KivoLayout::minimumSize() const { return QSize(0, 0); }
Qt::Orientations KivoLayout::expandingDirections() const { return Qt::Horizontal | Qt::Vertical; }
bool KivoLayout::hasHeightForWidth() const { return false; }
QSize KivoLayout::itemSize() const { return m_itemSize; }
int KivoLayout::visibleRow() const { return m_visibleRows; }
int KivoLayout::visibleColumn() const { return m_visibleColumns; }
QRect KivoLayout::visibleGeometry() const { return m_visible; }

void KivoLayout::setVisibleGeometry(const QRect &rect)
{
    m_visible = rect;
    updateVisibility();
}

QList<int> KivoLayout::visibleItems() const
{
    QList<int> out;
    // A null visible rectangle means the whole layout counts as visible.
    const QRect area = m_visible.isNull() ? geometry() : m_visible;
    // Cells date from the last setGeometry, so an item added since has none yet; both counts bound
    // the loop.
    for (int i = 0; i < m_cells.size() && i < m_items.size(); ++i) {
        if (area.intersects(m_cells.at(i)))
            out.append(i);
    }
    return out;
}

void KivoLayout::updateVisibility()
{
    const QList<int> now = visibleItems();
    QList<int> shown, hidden;
    for (int i : now) {
        if (!m_lastVisible.contains(i))
            shown.append(i);
    }
    // Going from {0, 1, 2} to {1, 2, 3} gives shown {3} and hidden {0}. Indexes past the end of a
    // shortened list are dropped.
    for (int i : qAsConst(m_lastVisible)) {
        if (!now.contains(i) && i < m_items.size())
            hidden.append(i);
    }
    // Stored before the signal, so a slot that triggers another check compares with the new state.
    m_lastVisible = now;
    if (!shown.isEmpty() || !hidden.isEmpty())
        emit itemsVisibleChanged(shown, hidden);
}
