/*
 * Turns a room record into text that fits in a URL and back. encode() leaves out the account,
 * company and waiting-room keys when they are unset, and decode() reads a missing key as that same
 * unset value. decode() checks the alphabet, then the JSON, then the required fields and number
 * ranges, and writes the result only after the last check.
 */
#include "platform/localbackend/kivolocalroomtoken.h"

#include "platform/oscompat/kivojsonreader.h"

#include <QJsonDocument>
#include <QJsonObject>

QByteArray KivoLocalRoomToken::encode() const
{
    QJsonObject o;
    o.insert(QStringLiteral("meeting_id"), meetingId);
    o.insert(QStringLiteral("number"), number);
    o.insert(QStringLiteral("title"), title);
    // QJsonValue has no constructor for quint32, so the bare value would be ambiguous; qint64
    // holds the full range.
    o.insert(QStringLiteral("host_id"), static_cast<qint64>(hostId));
    o.insert(QStringLiteral("host_name"), hostName);
    o.insert(QStringLiteral("has_password"), hasPassword);
    o.insert(QStringLiteral("begin_ms"), beginMs);
    // The id decides for both keys: a name without an id is dropped, so such a record does not
    // compare equal after a round trip.
    if (!userId.isEmpty()) {
        o.insert(QStringLiteral("user_id"), userId);
        o.insert(QStringLiteral("user_name"), userName);
    }
    if (companyId != 0) {
        o.insert(QStringLiteral("company_id"), static_cast<qint64>(companyId));
        o.insert(QStringLiteral("company_name"), companyName);
    }
    if (waitingRoom)
        o.insert(QStringLiteral("enable_wait"), true);
    return QJsonDocument(o).toJson(QJsonDocument::Compact)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

bool KivoLocalRoomToken::decode(const QByteArray &token, KivoLocalRoomToken *out)
{
    if (!out || token.isEmpty())
        return false;
    // fromBase64() skips characters outside its alphabet by default, so they are refused here
    // first. Padding with "=" is refused too.
    for (char c : token) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
                        || c == '_';
        if (!ok)
            return false;
    }
    const QByteArray json = QByteArray::fromBase64(token, QByteArray::Base64UrlEncoding);
    QJsonParseError error;
    const QJsonDocument doc = KivoJsonReader::read(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    if (!o.value(QStringLiteral("meeting_id")).isString() || !o.value(QStringLiteral("number")).isString())
        return false;
    // The default of -1 makes a missing or non-numeric host_id fail the range check, while a
    // missing company_id becomes 0 and passes. A fraction passes and is cut by the cast: 7.5 gives
    // 7.
    const double hostId = o.value(QStringLiteral("host_id")).toDouble(-1);
    if (hostId < 0 || hostId > 4294967295.0)
        return false;
    const double companyId = o.value(QStringLiteral("company_id")).toDouble(0);
    if (companyId < 0 || companyId > 4294967295.0)
        return false;
    // Milliseconds a 64-bit count holds (the cast of a larger number would be undefined).
    const double beginMs = o.value(QStringLiteral("begin_ms")).toDouble();
    if (!(beginMs >= -9.2e18 && beginMs <= 9.2e18))
        return false;
    // Filled apart from *out, so no failed check can leave the caller's record half changed.
    KivoLocalRoomToken t;
    t.meetingId = o.value(QStringLiteral("meeting_id")).toString();
    t.number = o.value(QStringLiteral("number")).toString();
    t.title = o.value(QStringLiteral("title")).toString();
    t.hostId = static_cast<quint32>(hostId);
    t.hostName = o.value(QStringLiteral("host_name")).toString();
    t.hasPassword = o.value(QStringLiteral("has_password")).toBool();
    t.beginMs = static_cast<qint64>(beginMs);
    t.userId = o.value(QStringLiteral("user_id")).toString();
    t.userName = o.value(QStringLiteral("user_name")).toString();
    t.companyId = static_cast<quint32>(companyId);
    t.companyName = o.value(QStringLiteral("company_name")).toString();
    t.waitingRoom = o.value(QStringLiteral("enable_wait")).toBool();
    *out = t;
    return true;
}

bool KivoLocalRoomToken::decode(const QByteArray &token)
{
    return decode(token, this);
}

bool KivoLocalRoomToken::operator==(const KivoLocalRoomToken &o) const
{
    // A new field has to be added here as well as in encode() and decode().
    return meetingId == o.meetingId && number == o.number && title == o.title && hostId == o.hostId
           && hostName == o.hostName && hasPassword == o.hasPassword && beginMs == o.beginMs && userId == o.userId
           && userName == o.userName && companyId == o.companyId && companyName == o.companyName
           && waitingRoom == o.waitingRoom;
}
