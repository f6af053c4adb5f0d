#pragma once
// Keys of the conference service's maps: the join reply, the reply of a created or changed
// meeting, and the member maps of the scheduling context.

#include <QString>

// Join reply.
extern const QString kKivoConferenceAttendTime;
extern const QString kKivoConferenceCompanyId;
extern const QString kKivoConferenceCompanyName;
extern const QString kKivoConferenceConferenceId;
extern const QString kKivoConferenceConferenceTokenId;
extern const QString kKivoConferenceCreateTime;
extern const QString kKivoConferenceHostId;
extern const QString kKivoConferenceHostName;
extern const QString kKivoConferenceIsEnableHostCam;
extern const QString kKivoConferenceIsEnableHostMic;
extern const QString kKivoConferenceIsEnableAttendeeCam;
extern const QString kKivoConferenceIsEnableAttendeeMic;
extern const QString kKivoConferenceIsAutomaticRecording;
extern const QString kKivoConferenceIsAllowAttendeeRecording;
extern const QString kKivoConferenceRoomToken;

// Meeting created or changed.
extern const QString kKivoConferenceId;
extern const QString kKivoConferenceConferenceDetail;
extern const QString kKivoConferenceConTokenId;
extern const QString kKivoConferenceBeginTimestamp;

// Member maps of the scheduling context.
extern const QString kKivoConferenceAttendeeId;
extern const QString kKivoConferenceAttendeeName;
extern const QString kKivoConferenceShortName;
extern const QString kKivoConferenceAttendeeCellphone;
extern const QString kKivoConferenceAttendeeEmail;
extern const QString kKivoConferenceAttendeeCountryCode;
extern const QString kKivoConferenceIsSelected;
extern const QString kKivoConferenceIsUser;
