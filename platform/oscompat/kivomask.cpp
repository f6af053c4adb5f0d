#include "platform/oscompat/kivomask.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kMasked = QStringLiteral("***");

bool isSecretQueryKey(const QString &key)
{
    static const QStringList keys = {QStringLiteral("token"), QStringLiteral("sign"), QStringLiteral("code"),
                                     QStringLiteral("password"), QStringLiteral("pwd")};
    return keys.contains(key.trimmed(), Qt::CaseInsensitive);
}

const QStringList &secretJsonKeys()
{
    static const QStringList keys = {QStringLiteral("password"), QStringLiteral("share_token"),
                                     QStringLiteral("token"), QStringLiteral("token_id"),
                                     QStringLiteral("room_token")};
    return keys;
}

bool isSecretJsonKey(const QString &key)
{
    return secretJsonKeys().contains(key, Qt::CaseInsensitive);
}

// Percent-decoding repeated while it changes something (a few rounds): an encoded "=" or "&"
// must not hide an item from the masking.
QString decodedForLog(const QString &text)
{
    QString current = text;
    for (int round = 0; round < 4; ++round) {
        const QString next = QUrl::fromPercentEncoding(current.toUtf8());
        if (next == current)
            break;
        current = next;
    }
    return current;
}

// Masks the value of every "key=value" item of a query or fragment text whose key is secret.
// Items are separated by "&" or ";", and an item may also start after "?" or "#" (a link
// carried inside a value); a value ends at the next separator.
QString maskItems(const QString &text)
{
    QString result;
    result.reserve(text.size());
    int start = 0;
    const auto isSeparator = [](QChar c) {
        return c == QLatin1Char('&') || c == QLatin1Char(';') || c == QLatin1Char('?') || c == QLatin1Char('#');
    };
    while (start <= text.size()) {
        int end = start;
        while (end < text.size() && !isSeparator(text.at(end)))
            ++end;
        const QString item = text.mid(start, end - start);
        const int equals = item.indexOf(QLatin1Char('='));
        if (equals >= 0 && isSecretQueryKey(item.left(equals)))
            result += item.left(equals + 1) + kMasked;
        else
            result += item;
        if (end < text.size())
            result += text.at(end);
        start = end + 1;
    }
    return result;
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
    // JSON carried as text inside a value.
    if (value.isString() && value.toString().contains(QLatin1Char('"')))
        return kivoMaskJson(value.toString());
    return value;
}

bool startsWithKey(const QString &text, int at, const QString &key)
{
    return text.size() - at >= key.size()
           && QStringRef(&text, at, key.size()).compare(key, Qt::CaseInsensitive) == 0;
}

// Text that is not JSON (a fragment, a cut line, JSON escaped inside other text): the values
// of secret members are found by scanning, without a regular expression, so that values of
// any length are masked. A member is "key" or \"key\" (escaped inside a string), followed by
// ":"; its value is quoted the same way and runs to its closing quote (or to the end of a cut
// text), or is a bare word that runs to the next ",", "}", "]" or line end.
QString maskJsonText(const QString &text)
{
    QString result;
    result.reserve(text.size());
    int i = 0;
    while (i < text.size()) {
        const bool escaped = text.at(i) == QLatin1Char('\\') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"');
        if (text.at(i) != QLatin1Char('"') && !escaped) {
            result += text.at(i++);
            continue;
        }
        const QString quote = escaped ? QStringLiteral("\\\"") : QStringLiteral("\"");
        int matchedEnd = -1;
        for (const QString &key : secretJsonKeys()) {
            const int keyStart = i + quote.size();
            if (startsWithKey(text, keyStart, key) && text.midRef(keyStart + key.size(), quote.size()) == quote) {
                matchedEnd = keyStart + key.size() + quote.size();
                break;
            }
        }
        int cursor = matchedEnd;
        if (cursor >= 0) {
            while (cursor < text.size() && text.at(cursor).isSpace())
                ++cursor;
            if (cursor < text.size() && text.at(cursor) == QLatin1Char(':')) {
                ++cursor;
                while (cursor < text.size() && text.at(cursor).isSpace())
                    ++cursor;
            } else {
                cursor = -1;
            }
        }
        if (cursor < 0) {
            // Not a secret member: copy the quote and go on.
            result += quote;
            i += quote.size();
            continue;
        }
        result += text.midRef(i, cursor - i);
        int valueEnd = cursor;
        if (text.midRef(cursor, quote.size()) == quote) {
            valueEnd = cursor + quote.size();
            if (escaped) {
                const int close = text.indexOf(quote, valueEnd);
                valueEnd = close < 0 ? text.size() : close + quote.size();
            } else {
                while (valueEnd < text.size() && text.at(valueEnd) != QLatin1Char('"'))
                    valueEnd += text.at(valueEnd) == QLatin1Char('\\') ? 2 : 1;
                valueEnd = qMin(valueEnd + 1, text.size());
            }
            result += quote + kMasked + quote;
        } else {
            while (valueEnd < text.size() && text.at(valueEnd) != QLatin1Char(',') && text.at(valueEnd) != QLatin1Char('}')
                   && text.at(valueEnd) != QLatin1Char(']') && text.at(valueEnd) != QLatin1Char('\n'))
                ++valueEnd;
            result += QStringLiteral("\"") + kMasked + QStringLiteral("\"");
        }
        i = valueEnd;
    }
    return result;
}

} // namespace

QString kivoMask(const QString &text)
{
    return text.isEmpty() ? QString() : kMasked;
}

QString kivoMaskUrl(const QUrl &url)
{
    if (!url.isValid())
        return QString(); // Qt keeps no text of an invalid URL
    QUrl copy(url);
    if (!copy.password().isEmpty())
        copy.setPassword(kMasked);
    if (!copy.hasQuery() && !copy.hasFragment())
        return copy.toString();
    const QString query = copy.query(QUrl::FullyEncoded);
    const QString fragment = copy.fragment(QUrl::FullyEncoded);
    copy.setQuery(QString());
    copy.setFragment(QString());
    QString result = copy.toString(QUrl::DecodeReserved);
    if (url.hasQuery())
        result += QLatin1Char('?') + maskItems(decodedForLog(query));
    if (url.hasFragment())
        result += QLatin1Char('#') + maskItems(decodedForLog(fragment));
    return result;
}

QString kivoMaskUrl(const QString &url)
{
    const QUrl parsed(url);
    // Text that is no valid URL is masked item by item as it is.
    return parsed.isValid() ? kivoMaskUrl(parsed) : maskItems(decodedForLog(url));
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
    return maskJsonText(text);
}
