/*
 * Shows the devices in a table without headers, grid or selection and passes the mouse state on to
 * the delegate that paints the rows. A release stores its position before the base class emits
 * clicked, so a directly connected slot can read it through lastReleasePos(). The table's own
 * queued slot then clears it.
 */
#include "settings/kivosecuritydevicetable.h"

#include "settings/kivodeviceinfodelegate.h"

#include <QHeaderView>
#include <QMouseEvent>

KivoSecurityDeviceTable::KivoSecurityDeviceTable(QWidget *parent)
    : QTableView(parent)
{
    setShowGrid(false);
    setSortingEnabled(false);
    setCornerButtonEnabled(false);
    setFocusPolicy(Qt::NoFocus);
    setSelectionMode(QAbstractItemView::NoSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    horizontalHeader()->setVisible(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setVisible(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, move events arrive only while a button is held, and the hovered row would
    // not follow the mouse.
    setMouseTracking(true);
    // The table owns the delegate as its parent, because setItemDelegate() does not take
    // ownership.
    m_delegate = new KivoDeviceInfoDelegate(this);
    setItemDelegate(m_delegate);
    // Queued, so that the position is cleared only after the directly connected slots have run.
    connect(this, &QTableView::clicked, this, &KivoSecurityDeviceTable::onClicked, Qt::QueuedConnection);
}

KivoSecurityDeviceTable::~KivoSecurityDeviceTable() = default;

KivoDeviceInfoDelegate *KivoSecurityDeviceTable::deviceDelegate() const
{
    return m_delegate;
}

QPoint KivoSecurityDeviceTable::lastReleasePos() const
{
    return m_releasePos;
}

void KivoSecurityDeviceTable::onClicked(QModelIndex index)
{
    Q_UNUSED(index)
    m_releasePos = QPoint(0, 0);
}

void KivoSecurityDeviceTable::mousePressEvent(QMouseEvent *event)
{
    m_delegate->setPressed(true);
    QTableView::mousePressEvent(event);
}

void KivoSecurityDeviceTable::mouseReleaseEvent(QMouseEvent *event)
{
    // Must come before the base call, which emits clicked. The position is in viewport
    // coordinates.
    m_releasePos = event->pos();
    m_delegate->setPressed(false);
    QTableView::mouseReleaseEvent(event);
}

void KivoSecurityDeviceTable::mouseMoveEvent(QMouseEvent *event)
{
    // Beside or below the rows the index is invalid and its row is -1, which means no hovered row.
    m_delegate->setHoveredRow(indexAt(event->pos()).row());
    QTableView::mouseMoveEvent(event);
}

void KivoSecurityDeviceTable::leaveEvent(QEvent *event)
{
    QTableView::leaveEvent(event);
    m_delegate->setHoveredRow(-1);
}

void KivoSecurityDeviceTable::wheelEvent(QWheelEvent *event)
{
    // Scrolling moves the rows under a still mouse, so the old row no longer holds; the next move
    // sets it again.
    m_delegate->setHoveredRow(-1);
    QTableView::wheelEvent(event);
}
