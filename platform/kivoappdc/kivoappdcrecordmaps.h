#pragma once
// Conversions between the library's fixed-layout records and Qt maps (field names as keys).

#include "platform/kivoappdc/kivoappdcrecords.h"

#include <QVariantMap>

KivoMemberRecord kivoMemberRecordFromMap(const QVariantMap &map);
QVariantMap kivoMemberRecordToMap(const KivoMemberRecord &record);
// Keys: "conference_id", "conference_token_id", "host_id", "host_name", "company_id",
// "company_name", "create_time", "attend_time", "is_enable_host_cam", "is_enable_host_mic",
// "is_enable_attendee_cam", "is_enable_attendee_mic", "is_automatic_recording",
// "is_allow_attendee_recording".
KivoConferenceAttendInfo kivoAttendInfoFromMap(const QVariantMap &map);
QVariantMap kivoAttendInfoToMap(const KivoConferenceAttendInfo &info);
QVariantMap kivoFeedbackRecordToMap(const KivoFeedbackRecord &record);
QVariantMap kivoQueryParamToMap(const KivoConferenceQueryParam &param);
// The reverse of the two above (missing keys give 0 and empty texts).
KivoFeedbackRecord kivoFeedbackRecordFromMap(const QVariantMap &map);
KivoConferenceQueryParam kivoQueryParamFromMap(const QVariantMap &map);
// Copies UTF-8 text into a fixed field, always NUL-terminated, never cutting a character.
void kivoCopyField(char *field, int size, const QString &text);
QString kivoFieldText(const char *field, int size);
