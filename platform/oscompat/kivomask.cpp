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
                                     QStringLiteral("room_token"), QStringLiteral("code"),
                                     QStringLiteral("sign"), QStringLiteral("pwd"),
                                     QStringLiteral("verify_code"), QStringLiteral("conference_password"),
                                     QStringLiteral("secret"), QStringLiteral("access_token"),
                                     QStringLiteral("admin_key"), QStringLiteral("url_protocol_secret")};
    return keys;
}

bool isSecretJsonKey(const QString &key)
{
    return secretJsonKeys().contains(key, Qt::CaseInsensitive);
}

// "code" is also the member of every result code ("ret"."code", a notice's code): a number
// there is no secret and stays readable; authorisation and verification codes are text.
bool keepsNumbers(const QString &key)
{
    return key.compare(QLatin1String("code"), Qt::CaseInsensitive) == 0;
}

bool isNumberText(const QStringRef &text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

// How many layers of percent-encoding are looked through; what is encoded deeper is not shown.
const int kMaxEncodingLayers = 4;

QString maskItems(const QString &text, int layer);

// A query item whose key is not secret, shown percent-decoded. What one round of decoding
// reveals is masked in its turn: separators ("a=1%26token%3D…"), or a link with a query and a
// fragment ("next=https%3A%2F%2Fx%2F%3Fsign%3D…"); a link's query starts at its first "?" and
// its fragment at the first "#" after that.
QString maskPlainItem(const QString &item, int layer)
{
    const QString decoded = QUrl::fromPercentEncoding(item.toUtf8());
    const int query = decoded.indexOf(QLatin1Char('?'));
    const int fragment = decoded.indexOf(QLatin1Char('#'), qMax(query, 0));
    if (decoded == item && query < 0 && fragment < 0)
        return item;
    const int next = decoded == item ? layer : layer + 1;
    if (next >= kMaxEncodingLayers)
        return kMasked;
    const int headEnd = query >= 0 ? query : (fragment >= 0 ? fragment : decoded.size());
    QString result = maskItems(decoded.left(headEnd), next);
    if (query >= 0) {
        const int queryEnd = fragment >= 0 ? fragment : decoded.size();
        result += QLatin1Char('?') + maskItems(decoded.mid(query + 1, queryEnd - query - 1), next);
    }
    if (fragment >= 0)
        result += QLatin1Char('#') + maskItems(decoded.mid(fragment + 1), next);
    return result;
}

// Masks the value of every "key=value" item of a query or fragment text whose key is secret.
// Items are separated by "&" or ";"; a secret value runs to the next "&" (a ";" or an escaped
// separator inside it hides nothing). Other items are shown decoded, their content masked
// layer by layer.
QString maskItems(const QString &text, int layer)
{
    QString result;
    result.reserve(text.size());
    int start = 0;
    while (start <= text.size()) {
        int end = start;
        while (end < text.size() && text.at(end) != QLatin1Char('&') && text.at(end) != QLatin1Char(';'))
            ++end;
        const int equals = text.midRef(start, end - start).indexOf(QLatin1Char('='));
        const QString key = equals >= 0 ? QUrl::fromPercentEncoding(text.mid(start, equals).toUtf8()) : QString();
        if (equals >= 0 && isSecretQueryKey(key)) {
            end = text.indexOf(QLatin1Char('&'), start);
            if (end < 0)
                end = text.size();
            result += key + QLatin1Char('=') + kMasked;
        } else {
            result += maskPlainItem(text.mid(start, end - start), layer);
        }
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
        if (isSecretJsonKey(it.key()) && !(keepsNumbers(it.key()) && it.value().isDouble()))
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
        bool numbersStay = false;
        for (const QString &key : secretJsonKeys()) {
            const int keyStart = i + quote.size();
            if (startsWithKey(text, keyStart, key) && text.midRef(keyStart + key.size(), quote.size()) == quote) {
                matchedEnd = keyStart + key.size() + quote.size();
                numbersStay = keepsNumbers(key);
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
            if (numbersStay && isNumberText(text.midRef(cursor, valueEnd - cursor)))
                result += text.midRef(cursor, valueEnd - cursor);
            else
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
        result += QLatin1Char('?') + maskItems(query, 0);
    if (url.hasFragment())
        result += QLatin1Char('#') + maskItems(fragment, 0);
    return result;
}

QString kivoMaskUrl(const QString &url)
{
    const QUrl parsed(url);
    // Text that is no valid URL is masked item by item as it is.
    return parsed.isValid() ? kivoMaskUrl(parsed) : maskPlainItem(url, 0);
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
