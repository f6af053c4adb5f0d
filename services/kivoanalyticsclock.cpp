/*
 * Answers the current time from one replaceable function kept in a function-local static, falling
 * back to the system clock while that function is empty.
 */
#include "services/kivoanalyticsclock.h"

namespace {
KivoAnalyticsClock::Source &source()
{
    static KivoAnalyticsClock::Source s;
    return s;
}
} // namespace

QDateTime KivoAnalyticsClock::now()
{
    const Source &s = source();
    return s ? s() : QDateTime::currentDateTime();
}

qint64 KivoAnalyticsClock::nowSecs()
{
    return now().toSecsSinceEpoch();
}

void KivoAnalyticsClock::setSource(Source s)
{
    source() = std::move(s);
}
