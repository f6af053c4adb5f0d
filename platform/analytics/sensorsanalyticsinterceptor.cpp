/*
 * Supplies the default behaviour of the kit's seam, where starts are allowed, deliveries succeed
 * and notifications do nothing, and holds the process-wide pointer to the interceptor in use.
 */
#include "platform/analytics/sensorsanalyticsinterceptor.h"

#include <atomic>

namespace {
SensorsAnalyticsInterceptor g_embedded;
std::atomic<SensorsAnalyticsInterceptor *> g_current{&g_embedded};
} // namespace

SensorsAnalyticsInterceptor::~SensorsAnalyticsInterceptor() = default;

SensorsAnalyticsInterceptor *SensorsAnalyticsInterceptor::current()
{
    return g_current.load(std::memory_order_acquire);
}

// Null selects g_embedded, so current never returns null. The release store pairs with the acquire
// load there: a thread that sees the new pointer also sees the finished object.
void SensorsAnalyticsInterceptor::install(SensorsAnalyticsInterceptor *interceptor)
{
    g_current.store(interceptor ? interceptor : &g_embedded, std::memory_order_release);
}

bool SensorsAnalyticsInterceptor::initAllowed()
{
    return true;
}

void SensorsAnalyticsInterceptor::initCalled(const SensorsAnalyticsInitCall &)
{
}

void SensorsAnalyticsInterceptor::recorded(const SensorsAnalyticsRecord &)
{
}

void SensorsAnalyticsInterceptor::loggedIn(const QString &)
{
}

void SensorsAnalyticsInterceptor::flushed(int)
{
}

bool SensorsAnalyticsInterceptor::deliver(int)
{
    return true;
}

void SensorsAnalyticsInterceptor::delivered(int)
{
}

void SensorsAnalyticsInterceptor::shutDown()
{
}
