/*
 * Reads a meeting room and its booked conferences from one map, turning the start and length of
 * each entry into a begin and an end time.
 */
#include "services/kivoconferenceroomschdule.h"

#include "app/kivoconferencekeys.h"

namespace ConferenceService {

bool KivoConferenceRoomSchdule::fromMap(const QVariantMap &map)
{
    realId = map.value(QStringLiteral("real_id")).toInt();
    id = map.value(QStringLiteral("id")).toInt();
    name = map.value(QStringLiteral("name")).toString();
    capacity = map.value(QStringLiteral("capacity")).toInt();

    const QVariantList list = map.value(QStringLiteral("conference_list")).toList();
    if (list.isEmpty())
        return true;

    bookings.clear();
    for (const QVariant &element : list) {
        const QVariantMap entry = element.toMap();
        KivoConferenceRoomBooking booking;
        booking.begin = QDateTime::fromMSecsSinceEpoch(entry.value(kKivoConferenceBeginTimestamp).toLongLong());
        // The length is in minutes and is multiplied as a 64-bit number: a duration of 90 adds
        // 5400000 ms, so a 10:00 start ends at 11:30.
        booking.end = booking.begin.addMSecs(entry.value(QStringLiteral("duration")).toLongLong() * 60000);
        // An entry without a host is still kept as a booking, with an empty hostName.
        if (entry.contains(QStringLiteral("host")))
            booking.hostName = entry.value(QStringLiteral("host")).toMap().value(QStringLiteral("name")).toString();
        bookings.append(booking);
    }
    return true;
}

} // namespace ConferenceService
