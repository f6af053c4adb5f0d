#pragma once
// Turns the data-collection library's member records into maps.
//
// Both operations touch only their arguments and new local values, so the library's callback
// threads may call them.

#include "platform/kivoappdc/kivoappdcrecords.h"

#include <QVariant>
#include <QVariantMap>

class KivoMemberRecordConverter
{
public:
    // The member map of the account service (keys of the member JSON: "id", "name", ...,
    // "selected_status" true only for a selection state of exactly 1). Null gives an empty map.
    static QVariantMap memberRecordToMap(const KivoMemberRecord *record);

    // The member map of the attendee picker: "attendee_id", "attendee_name", "is_user",
    // "attendee_country_code", "attendee_cellphone", "attendee_email", "short_name",
    // "is_selected".
    static QVariantMap attendeeMemberMap(const KivoMemberRecord &record);

    // Fills result with four lists of attendee member maps, in array order within each:
    // selected departments, unselected departments, selected persons, unselected persons.
    static void groupMemberRecords(const KivoMemberRecord *first, int count, QVariant &result);
};
