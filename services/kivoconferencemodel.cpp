/*
 * Fills a conference record from two differently shaped backend maps and converts its length
 * between whole minutes and a QTime. fromMap reads the nested conference object and hands the
 * host, attendees, settings, recurrence and room sub-maps to their own types. fromJoinReply starts
 * from a default record instead and picks flat keys one by one. The minute count is the stored
 * value, and the QTime is derived from it on request.
 */
#include "services/kivoconferencemodel.h"

#include "app/kivoconferencekeys.h"

namespace ConferenceService {

namespace {
constexpr qint32 kMinutesPerDay = 24 * 60;
} // namespace

QTime KivoConferenceModel::duration() const
{
    // QTime spans a single day: 1439 minutes give 23:59, while 1440 has no QTime form.
    if (m_durationMinutes < 0 || m_durationMinutes >= kMinutesPerDay)
        return QTime();
    return QTime(m_durationMinutes / 60, m_durationMinutes % 60);
}

void KivoConferenceModel::setDuration(const QTime &time)
{
    // Seconds are dropped: 01:30:45 is stored as 1 * 60 + 30 = 90.
    m_durationMinutes = time.isValid() ? time.hour() * 60 + time.minute() : 0;
}

bool KivoConferenceModel::fromMap(const QVariantMap &map)
{
    id = map.value(kKivoConferenceId).toString();
    tokenId = map.value(kKivoConferenceConTokenId).toString();
    // Written only when the key is there, so reading into a used record keeps its earlier instance
    // id. meetingBeginTimestamp below follows the same rule.
    if (map.contains(QStringLiteral("instance_id")))
        instanceId = map.value(QStringLiteral("instance_id")).toString();
    subject = map.value(QStringLiteral("subject")).toString();

    // A missing timestamp reads as 0 and gives a valid date-time at the epoch, not a null one.
    beginTime = QDateTime::fromMSecsSinceEpoch(map.value(kKivoConferenceBeginTimestamp).toLongLong());
    createTime = QDateTime::fromMSecsSinceEpoch(map.value(QStringLiteral("create_timestamp")).toLongLong());
    m_durationMinutes = map.value(QStringLiteral("duration")).toInt();

    status = map.value(QStringLiteral("status")).toInt();
    host.fromMap(map.value(QStringLiteral("host")).toMap());

    attendees.clear();
    const QVariantList list = map.value(QStringLiteral("attendees")).toList();
    for (const QVariant &element : list) {
        KivoConferenceAttendee attendee;
        // The result is not checked: an empty element still adds a default attendee, so the vector
        // stays as long as the list.
        attendee.fromMap(element.toMap());
        attendees.append(attendee);
    }
    // The list size is only the fallback. An explicit "attendee_count" replaces it, so the count
    // can differ from attendees.size().
    attendeeCount = attendees.size();
    if (map.contains(QStringLiteral("attendee_count")))
        attendeeCount = map.value(QStringLiteral("attendee_count")).toInt();

    settings.fromMap(map.value(QStringLiteral("settings")).toMap());
    // These two flags sit beside the settings map, not inside it. They are set after
    // settings.fromMap so that the outer values win.
    settings.enableWait = map.value(QStringLiteral("enable_wait")).toBool();
    settings.enableWaitSetting = map.value(QStringLiteral("enable_wait_setting")).toBool();

    recurrence.fromMap(map.value(QStringLiteral("recurrence")).toMap());
    encrypted = map.value(QStringLiteral("encrypted")).toBool();
    room.fromMap(map.value(QStringLiteral("room")).toMap());
    canModify = map.value(QStringLiteral("can_modify")).toBool();
    if (map.contains(QStringLiteral("meeting_begintimestamp")))
        meetingBeginTimestamp = map.value(QStringLiteral("meeting_begintimestamp")).toLongLong();
    return true;
}

KivoConferenceModel KivoConferenceModel::fromJoinReply(const QVariantMap &reply)
{
    KivoConferenceModel model;
    model.id = reply.value(kKivoConferenceConferenceId).toString();
    model.tokenId = reply.value(kKivoConferenceConferenceTokenId).toString();
    // beginTime comes from the kKivoConferenceCreateTime entry; createTime itself stays null in
    // this record.
    model.beginTime = QDateTime::fromMSecsSinceEpoch(reply.value(kKivoConferenceCreateTime).toLongLong());
    model.host.id = static_cast<qint32>(reply.value(kKivoConferenceHostId).toUInt());
    model.host.name = reply.value(kKivoConferenceHostName).toString();
    model.settings.hostCamera = reply.value(kKivoConferenceIsEnableHostCam).toBool();
    model.settings.hostMicrophone = reply.value(kKivoConferenceIsEnableHostMic).toBool();
    model.settings.attendeeCamera = reply.value(kKivoConferenceIsEnableAttendeeCam).toBool();
    model.settings.attendeeMicrophone = reply.value(kKivoConferenceIsEnableAttendeeMic).toBool();
    model.settings.automaticRecording = reply.value(kKivoConferenceIsAutomaticRecording).toBool();
    model.settings.allowAttendeeRecording = reply.value(kKivoConferenceIsAllowAttendeeRecording).toBool();
    model.settings.enableWait = false;
    model.settings.enableWaitSetting = false;
    return model;
}

} // namespace ConferenceService
