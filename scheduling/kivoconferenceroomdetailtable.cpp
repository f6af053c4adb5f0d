/*
 * Turns pointer moves and clicks into changes of the room model: a move sets its hover cell,
 * leaving the view clears it, and a click in column 0 moves the chosen row. Highlight and choice
 * live in the model instead of Qt's selection, and with a model of another class these handlers do
 * nothing.
 */
#include "scheduling/kivoconferenceroomdetailtable.h"

#include "scheduling/kivoconferenceroomdetailtablemodel.h"

#include <QHeaderView>
#include <QMouseEvent>

KivoConferenceRoomDetailTable::KivoConferenceRoomDetailTable(QWidget *parent)
    : QTableView(parent)
{
    setShowGrid(false);
    setSortingEnabled(false);
    setCornerButtonEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::NoSelection);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setStretchLastSection(true);
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, moves would arrive only while a button is held.
    setMouseTracking(true);
    connect(this, &QAbstractItemView::clicked, this, &KivoConferenceRoomDetailTable::onClicked);
}

KivoConferenceRoomDetailTable::~KivoConferenceRoomDetailTable() = default;

void KivoConferenceRoomDetailTable::mouseMoveEvent(QMouseEvent *event)
{
    QTableView::mouseMoveEvent(event);
    const QModelIndex index = indexAt(event->pos());
    if (auto *rooms = qobject_cast<KivoConferenceRoomDetailTableModel *>(model()); rooms && index.isValid())
        rooms->setHover(index.row(), index.column());
}

void KivoConferenceRoomDetailTable::leaveEvent(QEvent *event)
{
    QTableView::leaveEvent(event);
    if (auto *rooms = qobject_cast<KivoConferenceRoomDetailTableModel *>(model()))
        rooms->setHover(-1, -1);
}

void KivoConferenceRoomDetailTable::onClicked(const QModelIndex &index)
{
    auto *rooms = qobject_cast<KivoConferenceRoomDetailTableModel *>(model());
    if (!rooms || !index.isValid() || index.column() != 0 || rooms->rows().isEmpty())
        return;
    const int row = index.row();
    const KivoRoomDetailItem item = rooms->rowAt(row);
    // A conflicting room cannot be chosen, and a click on the chosen one emits no signal.
    if (item.conflict || row == rooms->selectedRow())
        return;
    // The old mark is cleared while selectedRow() still names its row. The new row then gets 2,
    // the value the delegate paints as a filled mark.
    rooms->setData(rooms->index(rooms->selectedRow(), 0), 0, KivoConferenceRoomDetailTableModel::CheckRole);
    rooms->setData(rooms->index(row, 0), 2, KivoConferenceRoomDetailTableModel::CheckRole);
    rooms->setSelectedRow(row);
    emit selectChanged(item.id, item.name, item.capacity);
    rooms->refresh();
}
