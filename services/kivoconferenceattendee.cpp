/*
 * Converts an attendee from two map shapes, the short "host" or "attendees" element and the fuller
 * member map, and writes the two-key JSON object that request bodies carry.
 */
#include "services/kivoconferenceattendee.h"

#include "app/kivoconferencekeys.h"

namespace ConferenceService {

bool KivoConferenceAttendee::fromMap(const QVariantMap &map)
{
    if (map.isEmpty())
        return false;
    // A missing key converts to 0 or an empty string, so a partial map clears these four fields.
    // displayName, shortName, selected and isUser are not touched here.
    id = map.value(QStringLiteral("id")).toInt();
    name = map.value(QStringLiteral("name")).toString();
    cellphone = map.value(QStringLiteral("cellphone")).toString();
    email = map.value(QStringLiteral("email")).toString();
    return true;
}

void KivoConferenceAttendee::fromMemberMap(const QVariantMap &map)
{
    id = static_cast<qint32>(map.value(kKivoConferenceAttendeeId).toUInt());
    name = map.value(kKivoConferenceAttendeeName).toString();
    // A one-time copy: a later change to name does not reach displayName.
    displayName = name;
    shortName = map.value(kKivoConferenceShortName).toString();
    cellphone = map.value(kKivoConferenceAttendeeCellphone).toString();
    email = map.value(kKivoConferenceAttendeeEmail).toString();
    selected = map.value(kKivoConferenceIsSelected).toBool();
    isUser = map.value(kKivoConferenceIsUser).toBool();
}

QJsonObject KivoConferenceAttendee::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), id);
    object.insert(QStringLiteral("email"), email);
    return object;
}

} // namespace ConferenceService
