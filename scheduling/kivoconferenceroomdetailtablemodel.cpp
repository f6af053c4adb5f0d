/*
 * Keeps the rooms, the planned span and the pointer state behind the occupancy grid's views, and
 * works out which rooms clash with that span. detailItems and scaleHours are static and turn
 * service data into rows and an hour count, which setRoomDetails then stores in one reset. After
 * that, selectRoom, setData and setHover change single aspects, and the views learn of it through
 * a reset or dataChanged. setSelectedRow is silent, so its caller has to trigger any repaint.
 */
#include "scheduling/kivoconferenceroomdetailtablemodel.h"

#include "app/kivouitexts.h"

#include <QColor>
#include <QStringList>

KivoConferenceRoomDetailTableModel::KivoConferenceRoomDetailTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

KivoConferenceRoomDetailTableModel::~KivoConferenceRoomDetailTableModel() = default;

int KivoConferenceRoomDetailTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_rows.isEmpty() ? 1 : m_rows.size();
}

int KivoConferenceRoomDetailTableModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_rows.isEmpty() ? 1 : 2;
}

QVariant KivoConferenceRoomDetailTableModel::data(const QModelIndex &index, int role) const
{
    // Without rows the model still reports one cell, so this test keeps that placeholder cell from
    // reading m_rows.
    if (m_rows.isEmpty() || !index.isValid() || index.row() >= m_rows.size())
        return {};
    const KivoRoomDetailItem &item = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // The three strings travel together in either column, so a delegate can draw the whole
        // room from one index.
        return QStringList{item.name, QStringLiteral("%1%2").arg(item.capacity).arg(kText_room_people_p),
                           item.checked ? QStringLiteral("1") : QStringLiteral("0")};
    case Qt::BackgroundRole:
        return index.row() == m_hoverRow ? QColor(QStringLiteral("#f5f5f5")) : QColor(QStringLiteral("#FFFFFF"));
    case CheckRole:
        if (index.column() == 0)
            return item.checked ? 2 : 0;
        return {};
    case ConflictRole:
        return item.conflict;
    default:
        return {};
    }
}

bool KivoConferenceRoomDetailTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The row test also refuses the placeholder cell of an empty model.
    if (!index.isValid() || index.column() != 0 || role != CheckRole || index.row() >= m_rows.size())
        return false;
    // Other rows and m_selectedRow stay as they are; selectRoom is the call that makes one room
    // the single choice.
    m_rows[index.row()].checked = value.toInt() == 2;
    emit dataChanged(index, index);
    return true;
}

void KivoConferenceRoomDetailTableModel::setRoomDetails(const QVector<KivoRoomDetailItem> &rows, const QDateTime &begin,
                                                        const QTime &length, const QDateTime &scaleStart, int hours)
{
    // The selected row and the hover cell are not part of this reset and keep their values.
    beginResetModel();
    m_rows = rows;
    m_begin = begin;
    m_length = length;
    m_scaleStart = scaleStart;
    m_hours = hours;
    endResetModel();
}

void KivoConferenceRoomDetailTableModel::setSelectedRow(int row)
{
    m_selectedRow = row;
}

int KivoConferenceRoomDetailTableModel::selectedRow() const
{
    return m_selectedRow;
}

void KivoConferenceRoomDetailTableModel::selectRoom(int roomId)
{
    beginResetModel();
    // No matching row: nothing stands for the checked row any more.
    m_selectedRow = -1;
    for (int row = 0; row < m_rows.size(); ++row) {
        m_rows[row].checked = m_rows.at(row).id == roomId;
        if (m_rows.at(row).checked)
            m_selectedRow = row;
    }
    endResetModel();
}

QVector<KivoConferenceRoomDetailTableModel::Span> KivoConferenceRoomDetailTableModel::bookingSpans(int row) const
{
    QVector<Span> spans;
    if (row < 0 || row >= m_rows.size())
        return spans;
    // Epoch seconds keep a booking over midnight positive: 23:00 to 01:00 gives 7200.
    for (const ConferenceService::KivoConferenceRoomBooking &booking : m_rows.at(row).bookings)
        spans.append({booking.begin, booking.end.toSecsSinceEpoch() - booking.begin.toSecsSinceEpoch()});
    return spans;
}

QVector<KivoRoomDetailItem> KivoConferenceRoomDetailTableModel::rows() const { return m_rows; }

KivoRoomDetailItem KivoConferenceRoomDetailTableModel::rowAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : KivoRoomDetailItem();
}

QDateTime KivoConferenceRoomDetailTableModel::begin() const { return m_begin; }
QTime KivoConferenceRoomDetailTableModel::length() const { return m_length; }
QDateTime KivoConferenceRoomDetailTableModel::scaleStart() const { return m_scaleStart; }
int KivoConferenceRoomDetailTableModel::hours() const { return m_hours; }

void KivoConferenceRoomDetailTableModel::setHover(int row, int column)
{
    m_hoverRow = row;
    m_hoverColumn = column;
    if (row < 0) {
        // Every cell changes, so every view on the model repaints.
        if (rowCount() > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        return;
    }
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int KivoConferenceRoomDetailTableModel::hoverRow() const { return m_hoverRow; }
int KivoConferenceRoomDetailTableModel::hoverColumn() const { return m_hoverColumn; }

void KivoConferenceRoomDetailTableModel::refresh()
{
    beginResetModel();
    endResetModel();
}

// A QTime length is shorter than a day, so an end whose time of day lies before the begin's must
// fall on the next day. 10:00 plus 2:00 gives 25 hours; 22:00 plus 3:00 ends at 01:00 and gives 1
// + 26 = 27.
int KivoConferenceRoomDetailTableModel::scaleHours(const QDateTime &begin, const QTime &length)
{
    const QDateTime end = begin.addSecs(QTime(0, 0).secsTo(length));
    return end.time() < begin.time() ? end.time().hour() + 26 : 25;
}

QVector<KivoRoomDetailItem> KivoConferenceRoomDetailTableModel::detailItems(
    const QVector<ConferenceService::KivoConferenceRoomSchdule> &rooms, const QDateTime &begin, const QTime &length,
    int checkedRoomId, int previousRoomId, const QDateTime &previousBegin, const QDateTime &previousEnd)
{
    const QDateTime end = begin.addSecs(QTime(0, 0).secsTo(length));
    QVector<KivoRoomDetailItem> items;
    for (const ConferenceService::KivoConferenceRoomSchdule &room : rooms) {
        KivoRoomDetailItem item;
        // Copies just the service part of the item; the grid's own flags are set below.
        static_cast<ConferenceService::KivoConferenceRoomSchdule &>(item) = room;
        item.checked = room.id == checkedRoomId;
        if (room.id == previousRoomId && previousBegin.isValid() && previousEnd.isValid()) {
            // Runs from the end so that the last match goes. The loop stops right after the
            // removal, because the reference to the booking is no longer valid then. The caller's
            // rooms are untouched, since item holds a copy.
            for (int i = item.bookings.size() - 1; i >= 0; --i) {
                const auto &booking = item.bookings.at(i);
                if (booking.begin >= previousBegin && booking.end <= previousEnd) {
                    item.bookings.remove(i);
                    break;
                }
            }
        }
        for (const auto &booking : qAsConst(item.bookings)) {
            // Strict comparisons let spans touch: for a plan of 10:00 to 11:00, a booking from
            // 11:00 is no conflict, while one from 10:30 to 10:45 is.
            if (booking.begin < end && begin < booking.end)
                item.conflict = true;
        }
        items.append(item);
    }
    return items;
}
