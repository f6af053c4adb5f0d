/*
 * Keeps one replaceable time function in a function-local static; today() goes through now(), so
 * setSource moves both together.
 */
#include "home/kivohomeclock.h"

namespace {
KivoHomeClock::Source &source()
{
    static KivoHomeClock::Source s;
    return s;
}
} // namespace

QDateTime KivoHomeClock::now()
{
    const Source &s = source();
    return s ? s() : QDateTime::currentDateTime();
}

QDate KivoHomeClock::today()
{
    return now().date();
}

void KivoHomeClock::setSource(Source s)
{
    source() = std::move(s);
}
