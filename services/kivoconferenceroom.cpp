/*
 * Reads a meeting room from a backend map and writes the JSON object that conference request
 * bodies use for their room.
 */
#include "services/kivoconferenceroom.h"

namespace ConferenceService {

bool KivoConferenceRoom::fromMap(const QVariantMap &map)
{
    if (map.isEmpty())
        return false;
    // These four fields are overwritten even when their keys are missing, so an absent capacity
    // becomes 0.
    realId = map.value(QStringLiteral("real_id")).toInt();
    id = map.value(QStringLiteral("id")).toInt();
    capacity = map.value(QStringLiteral("capacity")).toInt();
    name = map.value(QStringLiteral("name")).toString();
    // A map without the booking keys says nothing about occupancy, so the state read earlier is
    // kept instead of falling back to false.
    if (map.contains(QStringLiteral("occupied")))
        occupied = map.value(QStringLiteral("occupied")).toBool();
    if (map.contains(QStringLiteral("occupied_by")))
        occupiedBy = map.value(QStringLiteral("occupied_by")).toString();
    return true;
}

QJsonObject KivoConferenceRoom::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("real_id"), realId);
    object.insert(QStringLiteral("id"), id);
    object.insert(QStringLiteral("name"), name);
    object.insert(QStringLiteral("occupied"), occupied);
    object.insert(QStringLiteral("occupied_by"), occupiedBy);
    return object;
}

} // namespace ConferenceService
