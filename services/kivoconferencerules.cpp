/*
 * Maps join error codes to message texts, assembles conference records from single values, and
 * turns such records into request bodies. The create and update paths run in parallel: a builder
 * fills a KivoConferenceModel, then the matching JSON function starts from commonBody, adds its
 * own keys and serializes through compact. Nothing is kept between calls, so a result depends on
 * the arguments alone.
 */
#include "services/kivoconferencerules.h"

#include "app/kivoconferencekeys.h"
#include "app/kivouitexts.h"
#include "platform/kivoappdc/kivoappdcerrors.h"
#include "services/kivoaccountmodel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace ConferenceService;

namespace {

// The keys both bodies share.
QJsonObject commonBody(const KivoConferenceModel &model)
{
    // QJsonObject keeps its keys sorted, so the order of the inserts does not show in the text.
    // Inserting an existing key replaces its value.
    QJsonObject body;
    body.insert(QStringLiteral("subject"), model.subject);
    // An invalid begin time is sent as 0 because toMSecsSinceEpoch has no defined result for it.
    const qint64 begin = model.beginTime.isValid() ? model.beginTime.toMSecsSinceEpoch() : 0;
    body.insert(kKivoConferenceBeginTimestamp, begin);
    body.insert(QStringLiteral("duration"), model.durationMinutes());
    body.insert(QStringLiteral("password"), model.password);
    body.insert(QStringLiteral("host"), model.host.toJson());
    QJsonArray attendees;
    for (const KivoConferenceAttendee &attendee : model.attendees)
        attendees.append(attendee.toJson());
    body.insert(QStringLiteral("attendees"), attendees);
    body.insert(QStringLiteral("settings"), model.settings.toJson());
    // A rule that is switched off is left out altogether; the body carries no "enabled" key to
    // tell the two cases apart.
    if (model.recurrence.enabled)
        body.insert(QStringLiteral("recurrence"), model.recurrence.toJson());
    return body;
}

QString compact(const QJsonObject &object)
{
    // toJson returns UTF-8 bytes, so they must be decoded as UTF-8 to keep non-ASCII subjects and
    // names intact.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

QString KivoConferenceRules::joinErrorMessage(int code)
{
    // Several codes can share one text: 20007 and -10002 both give kText_conference_not_existed.
    // Case labels must stay distinct, so a new number must not equal the value of a named constant
    // already listed.
    switch (code) {
    case KIVO_APPDC_ERR_NOT_ALLOWED:
        return kText_join_conference_unauthorized_alert_msg;
    case KIVO_APPDC_ERR_CONFERENCE_NOT_EXISTING:
    case 20007:
    case -10002:
        return kText_conference_not_existed;
    case KIVO_APPDC_ERR_CONFERENCE_ENDED:
    case 20006:
    case -10006:
        return kText_conference_ended_already;
    case KIVO_APPDC_ERR_CONFERENCE_PASSWORD:
        return kText_pwd_error;
    case 20008:
    case -10004:
        return kText_conference_not_started;
    case 20015:
        return kText_conference_room_is_occupied;
    case 100005:
        return kText_conference_id_error;
    case KIVO_APPDC_ERR_CONFERENCE_CANCELLED:
        return kText_room_is_cancel;
    case -10007:
        return kText_bind_company_first;
    case -10008:
        return kText_conference_join_failed_other_company;
    case -101:
    case -102:
        return kText_network_failure;
    default:
        return QString();
    }
}

KivoConferenceModel KivoConferenceRules::buildConferenceModel(
    const QString &subject, const QDateTime &beginTime, qint32 durationMinutes, const QString &password,
    const KivoConferenceRecurrence &recurrence, const QVector<KivoConferenceAttendee> &attendees,
    const KivoConferenceSettings &settings, const KivoConferenceRoom &room,
    const QSharedPointer<AccountService::KivoAccountModel> &signedIn)
{
    KivoConferenceModel model;
    QString oneLine = subject;
    // Each character is replaced on its own, so the length stays the same and a "\r\n" pair
    // becomes two spaces.
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' '));
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    model.subject = oneLine;
    model.beginTime = beginTime;
    model.setDurationMinutes(durationMinutes);
    model.password = password;
    model.recurrence = recurrence;
    model.attendees = attendees;
    model.settings = settings;
    model.room = room;
    model.host = KivoConferenceAttendee();
    // Without a signed-in account the host id is 0. Only the id is set, so the host's email goes
    // out empty in the create body.
    model.host.id = signedIn ? static_cast<qint32>(signedIn->m_id) : 0;
    return model;
}

KivoConferenceModel KivoConferenceRules::buildUpdatedConferenceModel(
    const QString &conferenceId, const QString &subject, const QDateTime &beginTime, qint32 durationMinutes,
    const QString &password, const KivoConferenceRecurrence &recurrence, const KivoConferenceAttendee &host,
    const QVector<KivoConferenceAttendee> &attendees, const KivoConferenceSettings &settings,
    const KivoConferenceRoom &room, const QString &instanceId, qint32 updateFlag)
{
    // Fields without a parameter keep their defaults: attendeeCount stays 0 even with a filled
    // attendee list, and the request bodies do not use it.
    KivoConferenceModel model;
    model.id = conferenceId;
    model.subject = subject;
    model.beginTime = beginTime;
    model.setDurationMinutes(durationMinutes);
    model.password = password;
    model.recurrence = recurrence;
    model.host = host;
    model.attendees = attendees;
    model.settings = settings;
    model.room = room;
    model.instanceId = instanceId;
    model.updateFlag = updateFlag;
    return model;
}

KivoConferenceRecurrence KivoConferenceRules::makeWeeklyRecurrence()
{
    KivoConferenceRecurrence rule;
    // enabled is what makes commonBody write the rule. The result there is {"freq":"weekly"},
    // since interval and until are not written.
    rule.enabled = true;
    rule.freq = 1;
    rule.interval = 0;
    rule.until = QDateTime();
    return rule;
}

QString KivoConferenceRules::createConferenceJson(const KivoConferenceModel &model)
{
    QJsonObject body = commonBody(model);
    if (model.room.realId != 0)
        body.insert(QStringLiteral("room"), model.room.toJson());
    return compact(body);
}

QString KivoConferenceRules::updateConferenceJson(const KivoConferenceModel &model)
{
    QJsonObject body = commonBody(model);
    if (model.room.id != 0)
        body.insert(QStringLiteral("room"), model.room.toJson());
    body.insert(kKivoConferenceId, model.id);
    // "instance_id" and "flag" go together: for an empty instance id both are left out, and
    // updateFlag has no effect on the body.
    if (!model.instanceId.isEmpty()) {
        body.insert(QStringLiteral("instance_id"), model.instanceId);
        body.insert(QStringLiteral("flag"), model.updateFlag);
    }
    return compact(body);
}
