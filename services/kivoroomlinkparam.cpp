/*
 * Turns a meeting's description into the JSON text of a share-link request, logging it with the
 * password masked.
 */
#include "services/kivoroomlinkparam.h"

#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomask.h"

#include <QJsonDocument>
#include <QJsonObject>

QString KivoRoomLinkParam::toJson() const
{
    // An unset begin is sent as "0"; a valid one as milliseconds since the epoch, so one second
    // after it gives "1000".
    const QString begin = QString::number(beginTime.isValid() ? beginTime.toMSecsSinceEpoch() : 0);
    // The join password never goes into the log.
    KIVO_LOG("Preference", "[%s][%s] subject:%s, conference id:%s, password:%s, duration:%d, beginTime:%s, host:%s",
             subject.toUtf8().constData(), conferenceId.toUtf8().constData(), kivoMask(password).toUtf8().constData(),
             duration, begin.toUtf8().constData(), host.toUtf8().constData());
    QJsonObject body;
    body.insert(QStringLiteral("conference_subject"), subject);
    body.insert(QStringLiteral("conference_id"), conferenceId);
    body.insert(QStringLiteral("conference_password"), password);
    body.insert(QStringLiteral("conference_duration"), QString::number(duration));
    body.insert(QStringLiteral("conference_begin"), begin);
    body.insert(QStringLiteral("conference_host"), host);
    // QJsonObject keeps its keys sorted, so "conference_begin" comes first in the text whatever
    // the order of the insertions.
    return QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
}
