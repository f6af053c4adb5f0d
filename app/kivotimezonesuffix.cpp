/*
 * Formats a date-time's offset from UTC as a signed hours-and-minutes suffix.
 */
#include "app/kivotimezonesuffix.h"

QString kivoTimeZoneSuffix(const QDateTime &dateTime)
{
    // Seconds, positive east of UTC: -12600 gives 210 minutes and so " (GMT-03:30)"; the sign is
    // written separately, which keeps the remainder positive.
    const int offset = dateTime.offsetFromUtc();
    const int minutes = qAbs(offset) / 60;
    return QStringLiteral(" (GMT%1%2:%3)")
        .arg(offset < 0 ? QStringLiteral("-") : QStringLiteral("+"))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}
