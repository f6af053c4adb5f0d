#pragma once
// Paints one of the occupancy grid's views: the hour labels of the time scale, the room list
// (choice mark, name, capacity) or a room's lane (hour lines, bookings, the planned meeting).

#include <QItemDelegate>
#include <QPixmap>

enum KivoRoomDetailViewType : int {
    KivoRoomDetailViewTimeScale = 0,
    KivoRoomDetailViewRoomList = 1,
    KivoRoomDetailViewOccupancy = 2,
};

class KivoConferenceRoomDetailTableModel;

class KivoConferenceRoomDetailTableDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    // Geometry of the grid.
    static constexpr int kHourWidth = 55;
    static constexpr int kRowHeight = 52;
    static constexpr int kScaleHeight = 36;

    KivoConferenceRoomDetailTableDelegate(QObject *parent, int viewType);
    ~KivoConferenceRoomDetailTableDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    int viewType() const;

private:
    void paintTimeScale(QPainter *painter, const QRect &cell, const KivoConferenceRoomDetailTableModel *model) const;
    void paintRoomList(QPainter *painter, const QRect &cell, const QModelIndex &index) const;
    void paintOccupancy(QPainter *painter, const QRect &cell, const QModelIndex &index,
                        const KivoConferenceRoomDetailTableModel *model) const;

    int m_viewType;
    QPixmap m_checkMark;
};
