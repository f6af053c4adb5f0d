/*
 * Extracts a number of 1 to 20 digits from pasted text in two ways that differ in which source is
 * tried first, the link's "rn" item or the digits of the whole text. For a link with host "m2" and
 * rn=123456, linkFirst gives 123456 and digitsFirst gives 2123456.
 */
#include "services/kivopastedmeetingnumber.h"

#include <QRegExp>
#include <QUrl>
#include <QUrlQuery>

const QString KivoPastedMeetingNumber::kPattern = QStringLiteral("^[0-9]{1,20}$");

QString KivoPastedMeetingNumber::linkFirst(const QString &text)
{
    const QRegExp number(kPattern);
    if (text.isEmpty() || number.exactMatch(text))
        return QString();
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    if (url.isValid()) {
        const QString candidate = QUrlQuery(url).queryItemValue(QStringLiteral("rn"));
        // A valid URL without the item gives an empty candidate, which fails the pattern, so the
        // digits of the text are tried next.
        if (number.exactMatch(candidate))
            return candidate;
    }
    QString digits = text.trimmed();
    digits.remove(QRegExp(QStringLiteral("[^0-9]")));
    return number.exactMatch(digits) ? digits : QString();
}

QString KivoPastedMeetingNumber::digitsFirst(const QString &text)
{
    const QRegExp number(kPattern);
    // Only an exact number stops here; with spaces around it the text fails the anchored pattern
    // and is reduced to its digits below.
    if (text.isEmpty() || number.indexIn(text) != -1)
        return QString();
    QString value = text.trimmed();
    value.remove(QRegExp(QStringLiteral("[^0-9]")));
    // The link is consulted only when no digits or more than 20 are left: a 15-digit token beside
    // a 9-digit "rn" leaves 24, so the item is taken.
    if (!number.exactMatch(value)) {
        const QUrl url(text);
        const QUrlQuery query(url);
        if (!url.isValid() || !query.hasQueryItem(QStringLiteral("rn")))
            return QString();
        value = query.queryItemValue(QStringLiteral("rn"));
    }
    return !value.isEmpty() && number.exactMatch(value) ? value : QString();
}
