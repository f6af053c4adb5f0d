#pragma once
// The repeat rule of a conference.

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QVariantMap>

namespace ConferenceService {

class KivoConferenceRecurrence
{
public:
    bool enabled = false;
    qint32 freq = 1;     // 0 daily, 1 weekly, 2 monthly, 3 yearly
    qint32 interval = 0; // carried by copies; no conversion reads or writes it
    QDateTime until;     // carried by copies; no conversion reads or writes it

    // "freq" as "daily", "weekly", "monthly" or "yearly" switches the rule on with that
    // frequency; any other text leaves the rule as it was. An empty map gives false.
    bool fromMap(const QVariantMap &map);
    // {"freq": text}; a frequency outside 0..3 writes "weekly".
    QJsonObject toJson() const;
};

} // namespace ConferenceService

Q_DECLARE_METATYPE(ConferenceService::KivoConferenceRecurrence)
