#pragma once
// The meeting rooms free for a meeting's time, as the room drop-downs list them.

#include "services/kivoconferenceroom.h"

#include <QAbstractTableModel>
#include <QVector>

class KivoConferenceRoomModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit KivoConferenceRoomModel(QObject *parent);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void setRooms(const QVector<ConferenceService::KivoConferenceRoom> &rooms);
    QVector<ConferenceService::KivoConferenceRoom> rooms() const;
    // The room at row; a default room for a row outside the list.
    ConferenceService::KivoConferenceRoom roomAt(int row) const;

    // "Name(12 people)", the name elided to 150 px at 14 px; the name alone without a capacity.
    static QString itemText(const ConferenceService::KivoConferenceRoom &room);

private:
    QVector<ConferenceService::KivoConferenceRoom> m_rooms;
};
