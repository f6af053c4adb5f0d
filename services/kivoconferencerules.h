#pragma once
// Rules of the conference service: the join error texts, the builders that turn the values of
// the scheduling form into a conference record, and the bodies of the create and update
// requests.

#include "services/kivoconferencemodel.h"

#include <QSharedPointer>

namespace AccountService {
class KivoAccountModel;
}

class KivoConferenceRules
{
public:
    // The translated message of a join error code; empty for a code without one.
    static QString joinErrorMessage(int code);

    // A new record for the create request. Line breaks of the subject become spaces; the host
    // is a default attendee carrying the signed-in account's id.
    static ConferenceService::KivoConferenceModel
    buildConferenceModel(const QString &subject, const QDateTime &beginTime, qint32 durationMinutes,
                         const QString &password, const ConferenceService::KivoConferenceRecurrence &recurrence,
                         const QVector<ConferenceService::KivoConferenceAttendee> &attendees,
                         const ConferenceService::KivoConferenceSettings &settings,
                         const ConferenceService::KivoConferenceRoom &room,
                         const QSharedPointer<AccountService::KivoAccountModel> &signedIn);

    // The record for the update request; the subject is taken as it is.
    static ConferenceService::KivoConferenceModel
    buildUpdatedConferenceModel(const QString &conferenceId, const QString &subject, const QDateTime &beginTime,
                                qint32 durationMinutes, const QString &password,
                                const ConferenceService::KivoConferenceRecurrence &recurrence,
                                const ConferenceService::KivoConferenceAttendee &host,
                                const QVector<ConferenceService::KivoConferenceAttendee> &attendees,
                                const ConferenceService::KivoConferenceSettings &settings,
                                const ConferenceService::KivoConferenceRoom &room, const QString &instanceId,
                                qint32 updateFlag);

    // A repeat rule that is on and weekly.
    static ConferenceService::KivoConferenceRecurrence makeWeeklyRecurrence();

    // Compact JSON bodies of the create and update requests.
    static QString createConferenceJson(const ConferenceService::KivoConferenceModel &model);
    static QString updateConferenceJson(const ConferenceService::KivoConferenceModel &model);
};
