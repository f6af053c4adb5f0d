#pragma once
// A person or a department taking part in a conference.

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

namespace ConferenceService {

class KivoConferenceAttendee
{
public:
    qint32 id = 0;          // user id of a person, department id of a department
    QString name;
    QString shortName;
    QString cellphone;
    QString countryCode;    // carried by copies; no conversion fills or writes it
    QString email;
    bool selected = false;  // selected in the attendee picker's editing context
    bool isUser = false;    // true for a person, false for a department
    QString displayName;

    // Reads a "host" or "attendees" element: "id", "name", "cellphone", "email".
    // An empty map gives false and leaves the record as it was.
    bool fromMap(const QVariantMap &map);
    // Reads a member map of the scheduling context ("attendee_id", "attendee_name", ...).
    void fromMemberMap(const QVariantMap &map);
    // {"id", "email"}
    QJsonObject toJson() const;
};

} // namespace ConferenceService

Q_DECLARE_METATYPE(ConferenceService::KivoConferenceAttendee)
