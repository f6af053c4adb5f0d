#pragma once
// A bookable meeting room.

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

namespace ConferenceService {

class KivoConferenceRoom
{
public:
    qint32 realId = 0;     // the backend's id of the room
    qint32 id = 0;
    qint32 capacity = 0;   // seats
    QString name;
    bool occupied = false; // booked by another conference in the asked period
    QString occupiedBy;

    // "real_id", "id", "capacity", "name"; "occupied" and "occupied_by" only when present.
    // An empty map gives false and leaves the record as it was.
    bool fromMap(const QVariantMap &map);
    // {"real_id", "id", "name", "occupied", "occupied_by"}; the capacity is not written.
    QJsonObject toJson() const;
};

} // namespace ConferenceService

Q_DECLARE_METATYPE(ConferenceService::KivoConferenceRoom)
