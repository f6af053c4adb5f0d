/*
 * Serves the sheet names and works out each row's colours from two states: the hovered row kept
 * here and the current row asked of the view. The view's entered signal sets the hovered row, and
 * a click or the mouse leaving the view clears it. Without a view the names are still served, but
 * no row counts as current.
 */
#include "courseware/kivocoursewaresheetmodel.h"

#include <QAbstractItemView>
#include <QColor>
#include <QCursor>
#include <QEvent>
#include <QSize>
#include <QToolTip>

KivoCoursewareSheetModel::KivoCoursewareSheetModel(QObject *parent)
    : QStringListModel(parent)
{
}

KivoCoursewareSheetModel::~KivoCoursewareSheetModel() = default;

void KivoCoursewareSheetModel::setView(QAbstractItemView *view)
{
    // A replaced view must stop reporting, or hovering in it would go on colouring rows.
    if (m_view && m_view != view) {
        disconnect(m_view, nullptr, this, nullptr);
        m_view->removeEventFilter(this);
    }
    m_view = view;
    if (!view)
        return;
    // Setting the same view again skips the block above, so its earlier connections are removed
    // here; otherwise each signal would be handled twice.
    disconnect(view, nullptr, this, nullptr);
    // Without mouse tracking the view does not emit entered for plain mouse movement.
    view->setMouseTracking(true);
    view->installEventFilter(this);
    connect(view, &QObject::destroyed, this, [this, view] { disconnect(view, nullptr, this, nullptr); });
    connect(view, &QAbstractItemView::entered, this, [this](const QModelIndex &index) {
        QToolTip::showText(QCursor::pos(), index.data(Qt::DisplayRole).toString());
        setHoveredRow(index.isValid() ? index.row() : -1);
    });
    connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex &) { setHoveredRow(-1); });
}

QAbstractItemView *KivoCoursewareSheetModel::view() const
{
    return m_view;
}

int KivoCoursewareSheetModel::hoveredRow() const
{
    return m_hoveredRow;
}

void KivoCoursewareSheetModel::setHoveredRow(int row)
{
    if (m_hoveredRow == row)
        return;
    const int previous = m_hoveredRow;
    m_hoveredRow = row;
    // Repaint the rows whose colours changed.
    for (int changed : {previous, row}) {
        // Skips -1 (no row) and a previous row that lies beyond a list grown shorter since. Moving
        // from row 1 to row 3 refreshes just those two.
        if (changed >= 0 && changed < rowCount()) {
            const QModelIndex cell = index(changed, 0);
            emit dataChanged(cell, cell, {Qt::BackgroundRole, Qt::ForegroundRole});
        }
    }
}

QVariant KivoCoursewareSheetModel::data(const QModelIndex &index, int role) const
{
    switch (role) {
    case Qt::BackgroundRole:
        return index.row() == m_hoveredRow ? QColor(QStringLiteral("#0a84fe")) : QColor(Qt::transparent);
    case Qt::ForegroundRole: {
        const bool hovered = index.row() == m_hoveredRow;
        const bool current = m_view && m_view->currentIndex().isValid() && m_view->currentIndex().row() == index.row();
        // Hover goes before current, because the current row's text colour is the same as the
        // hover background and would vanish on it.
        if (hovered)
            return QColor(QStringLiteral("#edf1fa"));
        return current ? QColor(QStringLiteral("#0a84fe")) : QColor(QStringLiteral("#b3b6ba"));
    }
    case Qt::SizeHintRole: {
        QSize hint = QStringListModel::data(index, role).toSize();
        // The picker's adjustListView adds up this height to size the list.
        hint.setHeight(36);
        return hint;
    }
    default:
        return QStringListModel::data(index, role);
    }
}

bool KivoCoursewareSheetModel::eventFilter(QObject *watched, QEvent *event)
{
    // A view being destroyed is no item view any more (events still reach it as it dies): it
    // is only compared once it is known to be one.
    auto *view = qobject_cast<QAbstractItemView *>(watched);
    if (view && view == m_view && event->type() == QEvent::Leave)
        setHoveredRow(-1);
    return QStringListModel::eventFilter(watched, event);
}
