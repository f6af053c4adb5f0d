#pragma once
// A scheduled or running conference, read from the backend's conference object.

#include "services/kivoconferenceattendee.h"
#include "services/kivoconferencerecurrence.h"
#include "services/kivoconferenceroom.h"
#include "services/kivoconferencesettings.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QTime>
#include <QVariantMap>
#include <QVector>

namespace ConferenceService {

class KivoConferenceModel
{
public:
    QString id;
    QString instanceId; // one occurrence of a repeating conference
    QString tokenId;    // the id used to join
    qint32 status = 1;
    bool encrypted = false;
    QString subject;
    QDateTime beginTime;  // local
    QDateTime createTime; // local

    // Planned length. Kept as whole minutes so that any length the backend sends is written
    // back unchanged; duration() is the hours-and-minutes view for display.
    qint32 durationMinutes() const { return m_durationMinutes; }
    void setDurationMinutes(qint32 minutes) { m_durationMinutes = minutes; }
    // Null for lengths of a day or more (and for negative ones).
    QTime duration() const;
    // A null or invalid time gives 0 minutes.
    void setDuration(const QTime &time);

    KivoConferenceAttendee host;
    QVector<KivoConferenceAttendee> attendees;
    qint32 attendeeCount = 0;
    KivoConferenceRoom room;
    KivoConferenceSettings settings;
    KivoConferenceRecurrence recurrence;
    QString password;
    qint32 updateFlag = 1; // scope flag of an update of one occurrence
    bool canModify = false;
    qint64 meetingBeginTimestamp = 0;

    // Fills the record from a conference object of the schedule and detail replies.
    bool fromMap(const QVariantMap &map);
    // The record carried by a successful join reply (a flat map).
    static KivoConferenceModel fromJoinReply(const QVariantMap &reply);

private:
    qint32 m_durationMinutes = 0;
};

} // namespace ConferenceService

Q_DECLARE_METATYPE(ConferenceService::KivoConferenceModel)
