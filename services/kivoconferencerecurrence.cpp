/*
 * Translates the repeat frequency between its number and the backend's text, using one name list
 * for both directions.
 */
#include "services/kivoconferencerecurrence.h"

#include <QStringList>

namespace ConferenceService {

namespace {
const QStringList &frequencyNames()
{
    // The position in this list is the value of freq, so entries must keep their order: "monthly"
    // is at position 2 and is stored as 2.
    static const QStringList names = {QStringLiteral("daily"), QStringLiteral("weekly"), QStringLiteral("monthly"),
                                      QStringLiteral("yearly")};
    return names;
}
} // namespace

bool KivoConferenceRecurrence::fromMap(const QVariantMap &map)
{
    if (map.isEmpty())
        return false;
    const int index = frequencyNames().indexOf(map.value(QStringLiteral("freq")).toString());
    // indexOf compares case-sensitively and gives -1 for unknown text, so "Weekly" does not match.
    if (index >= 0) {
        enabled = true;
        freq = index;
    }
    return true;
}

QJsonObject KivoConferenceRecurrence::toJson() const
{
    const QStringList &names = frequencyNames();
    const QString name = (freq >= 0 && freq < names.size()) ? names.at(freq) : names.at(1);
    QJsonObject object;
    object.insert(QStringLiteral("freq"), name);
    return object;
}

} // namespace ConferenceService
