/*
 * Defines the texts under which the conference service's maps hold their values. The header must
 * stay included here: it declares each constant extern, and without that a const global would be
 * private to this source file and other files would fail to link. The texts are part of the data
 * format, so renaming a constant is harmless to the data, while changing its text breaks the match
 * with maps that use the old one.
 */
#include "app/kivoconferencekeys.h"

// Join reply.
const QString kKivoConferenceAttendTime = QString::fromLatin1("attend_time");
const QString kKivoConferenceCompanyId = QString::fromLatin1("company_id");
const QString kKivoConferenceCompanyName = QString::fromLatin1("company_name");
// Not the same key as "id" below; the join reply and the created or changed meeting name their
// fields differently.
const QString kKivoConferenceConferenceId = QString::fromLatin1("conference_id");
const QString kKivoConferenceConferenceTokenId = QString::fromLatin1("conference_token_id");
const QString kKivoConferenceCreateTime = QString::fromLatin1("create_time");
const QString kKivoConferenceHostId = QString::fromLatin1("host_id");
const QString kKivoConferenceHostName = QString::fromLatin1("host_name");
const QString kKivoConferenceIsEnableHostCam = QString::fromLatin1("is_enable_host_cam");
const QString kKivoConferenceIsEnableHostMic = QString::fromLatin1("is_enable_host_mic");
const QString kKivoConferenceIsEnableAttendeeCam = QString::fromLatin1("is_enable_attendee_cam");
const QString kKivoConferenceIsEnableAttendeeMic = QString::fromLatin1("is_enable_attendee_mic");
const QString kKivoConferenceIsAutomaticRecording = QString::fromLatin1("is_automatic_recording");
const QString kKivoConferenceIsAllowAttendeeRecording = QString::fromLatin1("is_allow_attendee_recording");
const QString kKivoConferenceRoomToken = QString::fromLatin1("room_token");

// Meeting created or changed.
const QString kKivoConferenceId = QString::fromLatin1("id");
const QString kKivoConferenceConferenceDetail = QString::fromLatin1("conference_detail");
// "con_token_id" is a different key from the join reply's "conference_token_id", so the two
// constants cannot stand in for each other.
const QString kKivoConferenceConTokenId = QString::fromLatin1("con_token_id");
const QString kKivoConferenceBeginTimestamp = QString::fromLatin1("begin_timestamp");

// Member maps of the scheduling context.
const QString kKivoConferenceAttendeeId = QString::fromLatin1("attendee_id");
const QString kKivoConferenceAttendeeName = QString::fromLatin1("attendee_name");
const QString kKivoConferenceShortName = QString::fromLatin1("short_name");
const QString kKivoConferenceAttendeeCellphone = QString::fromLatin1("attendee_cellphone");
const QString kKivoConferenceAttendeeEmail = QString::fromLatin1("attendee_email");
const QString kKivoConferenceAttendeeCountryCode = QString::fromLatin1("attendee_country_code");
const QString kKivoConferenceIsSelected = QString::fromLatin1("is_selected");
const QString kKivoConferenceIsUser = QString::fromLatin1("is_user");
