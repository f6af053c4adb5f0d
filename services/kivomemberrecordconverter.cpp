/*
 * Copies the library's fixed-size member records into Qt maps, either singly or sorted into lists
 * for the attendee picker. Text fields pass through fieldText(), which copies the bytes, so the
 * maps do not depend on the records afterwards. groupMemberRecords() builds each entry with
 * attendeeMemberMap() and then chooses its list from the record's user flag and selection state.
 */
#include "services/kivomemberrecordconverter.h"

#include "app/kivoconferencekeys.h"

#include <QVariantList>

namespace {

// UTF-8 text of a fixed field, up to its NUL (or the field's end when it has none).
template <size_t N>
QString fieldText(const char (&field)[N])
{
    // N is the array size taken from the field's type, so the scan cannot leave the field: a
    // char[4] filled with "abcd" yields four characters.
    return QString::fromUtf8(field, static_cast<int>(qstrnlen(field, N)));
}

} // namespace

QVariantMap KivoMemberRecordConverter::memberRecordToMap(const KivoMemberRecord *record)
{
    QVariantMap map;
    // Callers can tell a null record by the empty map, since a real one fills in all keys, even
    // with empty texts.
    if (!record)
        return map;
    map.insert(QStringLiteral("id"), static_cast<uint>(record->id));
    map.insert(QStringLiteral("name"), fieldText(record->name));
    map.insert(QStringLiteral("wechat_name"), fieldText(record->wechat_name));
    map.insert(QStringLiteral("is_user"), record->is_user != 0);
    map.insert(QStringLiteral("department_id"), static_cast<uint>(record->department_id));
    map.insert(QStringLiteral("department"), fieldText(record->department));
    map.insert(QStringLiteral("company_id"), static_cast<uint>(record->company_id));
    map.insert(QStringLiteral("company_name"), fieldText(record->company_name));
    map.insert(QStringLiteral("country_code"), fieldText(record->country_code));
    map.insert(QStringLiteral("cellphone"), fieldText(record->cellphone));
    map.insert(QStringLiteral("email"), fieldText(record->email));
    map.insert(QStringLiteral("short_name"), fieldText(record->short_name));
    map.insert(QStringLiteral("is_admin"), record->is_admin != 0);
    map.insert(QStringLiteral("can_modify"), record->can_modify != 0);
    map.insert(QStringLiteral("selected_status"), record->selected_status == 1);
    map.insert(QStringLiteral("bind_status"), static_cast<int>(record->bind_status));
    map.insert(QStringLiteral("version"), static_cast<int>(record->version));
    map.insert(QStringLiteral("service_mode"), static_cast<int>(record->service_mode));
    return map;
}

// Carries only what the picker shows; department, company, binding and version fields are left
// out.
QVariantMap KivoMemberRecordConverter::attendeeMemberMap(const KivoMemberRecord &record)
{
    QVariantMap map;
    map.insert(kKivoConferenceAttendeeId, static_cast<uint>(record.id));
    map.insert(kKivoConferenceAttendeeName, fieldText(record.name));
    map.insert(kKivoConferenceIsUser, record.is_user != 0);
    map.insert(kKivoConferenceAttendeeCountryCode, fieldText(record.country_code));
    map.insert(kKivoConferenceAttendeeCellphone, fieldText(record.cellphone));
    map.insert(kKivoConferenceAttendeeEmail, fieldText(record.email));
    map.insert(kKivoConferenceShortName, fieldText(record.short_name));
    // The same test as in groupMemberRecords(), so an entry's flag agrees with the list it is in.
    // Change both together.
    map.insert(kKivoConferenceIsSelected, record.selected_status == 1);
    return map;
}

void KivoMemberRecordConverter::groupMemberRecords(const KivoMemberRecord *first, int count, QVariant &result)
{
    QVariantList selectedDepartments;
    QVariantList unselectedDepartments;
    QVariantList selectedPersons;
    QVariantList unselectedPersons;
    // A null array or a count of zero or less skips the loop and leaves four empty lists.
    for (int i = 0; first && i < count; ++i) {
        const KivoMemberRecord &record = first[i];
        const QVariantMap map = attendeeMemberMap(record);
        const bool selected = record.selected_status == 1;
        // A record that is not a user is treated as a department.
        if (record.is_user != 0)
            (selected ? selectedPersons : unselectedPersons).append(map);
        else
            (selected ? selectedDepartments : unselectedDepartments).append(map);
    }
    // Replaces whatever result held. The four lists stay nested and keep their positions even when
    // empty, so readers can index 0 to 3: two selected persons and one unselected department give
    // sizes 0, 1, 2, 0.
    result = QVariantList{selectedDepartments, unselectedDepartments, selectedPersons, unselectedPersons};
}
