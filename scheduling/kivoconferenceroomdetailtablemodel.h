#pragma once
// The rooms of the occupancy grid (shared by the room list, the occupancy lanes and the hover
// strip) or, without rows, the time scale. Holds the span being planned, the scale's start and
// hour count, the chosen row and the cell under the pointer.
//
// Roles: Qt::DisplayRole a QStringList {name, capacity text, "1"/"0" checked};
// Qt::BackgroundRole "#f5f5f5" on the hover row, else white; Qt::UserRole + 1 (column 0) the
// check state; Qt::UserRole + 2 the conflict flag. Without rows every role is invalid, yet the
// model reports one row and one column so that the time scale has a cell to paint.

#include "scheduling/kivoroomdetailitem.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QPair>
#include <QTime>
#include <QVector>

class KivoConferenceRoomDetailTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role { CheckRole = Qt::UserRole + 1, ConflictRole = Qt::UserRole + 2 };
    // A booking placed on the scale: its begin and its length in seconds.
    using Span = QPair<QDateTime, qint64>;

    explicit KivoConferenceRoomDetailTableModel(QObject *parent = nullptr);
    ~KivoConferenceRoomDetailTableModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Column 0 with CheckRole only: checked becomes (value == 2).
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // One reset replacing the rows, the planned span, the scale's start and its hour count.
    void setRoomDetails(const QVector<KivoRoomDetailItem> &rows, const QDateTime &begin, const QTime &length,
                        const QDateTime &scaleStart, int hours);
    // The row the click rule treats as the chosen one (no signal).
    void setSelectedRow(int row);
    int selectedRow() const;
    // One reset: the room with that id becomes the only checked row and the selected row.
    void selectRoom(int roomId);
    // The row's bookings with their lengths in seconds (not wrapped at a day).
    QVector<Span> bookingSpans(int row) const;

    QVector<KivoRoomDetailItem> rows() const;
    KivoRoomDetailItem rowAt(int row) const;
    QDateTime begin() const;
    QTime length() const;
    QDateTime scaleStart() const;
    int hours() const;

    // The cell under the pointer (-1: none); the views repaint through dataChanged.
    void setHover(int row, int column);
    int hoverRow() const;
    int hoverColumn() const;
    // A reset with unchanged data, so that every view on the model repaints.
    void refresh();

    // Hour columns of a scale for a meeting: 25, or the end's hour + 26 when the meeting ends on
    // the next day (its end's time of day earlier than its begin's).
    static int scaleHours(const QDateTime &begin, const QTime &length);
    // Grid rows from the rooms' bookings: checked for checkedRoomId; conflict when a booking
    // overlaps [begin, begin + length) (touching spans do not). When the edited meeting already
    // had room previousRoomId over previousBegin..previousEnd, that room loses its last booking
    // lying wholly within that span (the meeting's own booking) before the test.
    static QVector<KivoRoomDetailItem> detailItems(const QVector<ConferenceService::KivoConferenceRoomSchdule> &rooms,
                                                   const QDateTime &begin, const QTime &length, int checkedRoomId,
                                                   int previousRoomId = -1,
                                                   const QDateTime &previousBegin = QDateTime(),
                                                   const QDateTime &previousEnd = QDateTime());

private:
    QVector<KivoRoomDetailItem> m_rows;
    QDateTime m_begin;
    QTime m_length;
    QDateTime m_scaleStart;
    int m_hours = 0;
    int m_selectedRow = -1;
    int m_hoverRow = -1;
    int m_hoverColumn = -1;
};
