/*
 * Turns a room token string into its fields and back. decode checks the base64, then the JSON,
 * then the meeting id, and stops at the first that fails; encode writes the same member names, so
 * its text reads back through decode when meetingId is set.
 */
#include "platform/kivoroomengine/kivoroomtoken.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

bool KivoRoomToken::decode(const QString &token, KivoRoomToken *out)
{
    const QByteArray raw = token.trimmed().toLatin1();
    if (raw.isEmpty())
        return false;
    const auto result = QByteArray::fromBase64Encoding(
        raw, QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return false;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(result.decoded, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    KivoRoomToken t;
    t.meetingId = o.value(QStringLiteral("meeting_id")).toString();
    if (t.meetingId.isEmpty())
        return false;
    t.number = o.value(QStringLiteral("number")).toString();
    t.title = o.value(QStringLiteral("title")).toString();
    // The id travels as a double, which holds whole numbers exactly up to 2^53; beginMs goes the
    // same way.
    t.hostId = quint64(o.value(QStringLiteral("host_id")).toDouble());
    t.hostName = o.value(QStringLiteral("host_name")).toString();
    t.hasPassword = o.value(QStringLiteral("has_password")).toBool();
    t.beginMs = qint64(o.value(QStringLiteral("begin_ms")).toDouble());
    // Going through QVariant takes the id as a JSON string or a number: "42" and 42 both give
    // "42".
    t.userId = o.value(QStringLiteral("user_id")).toVariant().toString();
    t.userName = o.value(QStringLiteral("user_name")).toString();
    // Written after the last check, so a failed decode leaves the caller's object untouched; a
    // null out merely tests the token.
    if (out)
        *out = t;
    return true;
}

QString KivoRoomToken::encode() const
{
    QJsonObject o;
    o.insert(QStringLiteral("meeting_id"), meetingId);
    o.insert(QStringLiteral("number"), number);
    o.insert(QStringLiteral("title"), title);
    o.insert(QStringLiteral("host_id"), double(hostId));
    o.insert(QStringLiteral("host_name"), hostName);
    o.insert(QStringLiteral("has_password"), hasPassword);
    o.insert(QStringLiteral("begin_ms"), double(beginMs));
    if (!userId.isEmpty())
        o.insert(QStringLiteral("user_id"), userId);
    if (!userName.isEmpty())
        o.insert(QStringLiteral("user_name"), userName);
    return QString::fromLatin1(QJsonDocument(o).toJson(QJsonDocument::Compact)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}
