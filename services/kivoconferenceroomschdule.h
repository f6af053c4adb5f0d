#pragma once
// A meeting room with the conferences booked in it.

#include "services/kivoconferenceroombooking.h"

#include <QMetaType>
#include <QString>
#include <QVariantMap>
#include <QVector>

namespace ConferenceService {

class KivoConferenceRoomSchdule
{
public:
    qint32 realId = 0;
    qint32 id = 0;
    qint32 capacity = 0;
    QString name;
    bool occupied = false;
    QString occupiedBy;
    QVector<KivoConferenceRoomBooking> bookings;

    // "real_id", "id", "name", "capacity"; a non-empty "conference_list" replaces the bookings
    // (an absent or empty one keeps them). Always true.
    bool fromMap(const QVariantMap &map);
};

} // namespace ConferenceService

Q_DECLARE_METATYPE(ConferenceService::KivoConferenceRoomSchdule)
