#include "platform/oscompat/kivomask.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>

namespace {

const QString kMasked = QStringLiteral("***");

bool isSecretQueryKey(const QString &key)
{
    static const QStringList keys = {QStringLiteral("token"), QStringLiteral("sign"), QStringLiteral("code"),
                                     QStringLiteral("password"), QStringLiteral("pwd")};
    return keys.contains(key);
}

bool isSecretJsonKey(const QString &key)
{
    static const QStringList keys = {QStringLiteral("password"), QStringLiteral("share_token"),
                                     QStringLiteral("token"), QStringLiteral("token_id"),
                                     QStringLiteral("room_token")};
    return keys.contains(key);
}

QJsonValue maskValue(const QJsonValue &value);

QJsonObject maskObject(const QJsonObject &object)
{
    QJsonObject result;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (isSecretJsonKey(it.key()))
            result.insert(it.key(), kMasked);
        else
            result.insert(it.key(), maskValue(it.value()));
    }
    return result;
}

QJsonValue maskValue(const QJsonValue &value)
{
    if (value.isObject())
        return maskObject(value.toObject());
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue &item : value.toArray())
            array.append(maskValue(item));
        return array;
    }
    return value;
}

} // namespace

QString kivoMask(const QString &text)
{
    return text.isEmpty() ? QString() : kMasked;
}

QString kivoMaskUrl(const QUrl &url)
{
    if (!url.hasQuery())
        return url.toString();
    QUrlQuery query(url);
    const auto items = query.queryItems(QUrl::FullyDecoded);
    QUrlQuery masked;
    for (const auto &item : items)
        masked.addQueryItem(item.first, isSecretQueryKey(item.first) ? kMasked : item.second);
    QUrl copy(url);
    copy.setQuery(masked);
    return copy.toString(QUrl::DecodeReserved);
}

QString kivoMaskUrl(const QString &url)
{
    return kivoMaskUrl(QUrl(url));
}

QString kivoMaskJson(const QString &text)
{
    if (text.isEmpty())
        return text;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error == QJsonParseError::NoError) {
        if (document.isObject())
            return QString::fromUtf8(QJsonDocument(maskObject(document.object())).toJson(QJsonDocument::Compact));
        if (document.isArray())
            return QString::fromUtf8(
                QJsonDocument(maskValue(document.array()).toArray()).toJson(QJsonDocument::Compact));
    }
    // Not JSON as a whole (a fragment or a cut line): mask what looks like a secret member.
    static const QRegularExpression member(
        QStringLiteral("(\"(?:password|share_token|token|token_id|room_token)\"\\s*:\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"|[^,}\\]\\s]+)"));
    QString result = text;
    result.replace(member, QStringLiteral("\\1\"***\""));
    return result;
}
