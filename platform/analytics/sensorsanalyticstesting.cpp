/*
 * Lets a test read and steer the kit through the one SensorsAnalyticsState, with no copy of its
 * own. Getters copy a value out under the state's mutex, setters change a switch under the same
 * mutex, and reset puts the fields it lists back to their starting values. Threads waiting on the
 * gate are woken by reset or by ending a hold.
 */
#include "platform/analytics/sensorsanalyticstesting.h"

#include "platform/analytics/sensorsanalyticsstate.h"

#include <QMutexLocker>

namespace {
SensorsAnalyticsState &state()
{
    return SensorsAnalyticsState::instance();
}
} // namespace

// Everything changes under one lock, so no other holder of the mutex sees a half-cleared state.
// The running delivery count is left alone.
void SensorsAnalyticsTesting::reset()
{
    SensorsAnalyticsState &s = state();
    QMutexLocker lock(&s.mutex);
    s.initialised = false;
    s.stagingFile.clear();
    s.serverUrl.clear();
    s.distinctId.clear();
    s.loginId.clear();
    s.isLoginId = false;
    s.maxRecords = 1000;
    s.staged.clear();
    s.initCalls.clear();
    s.loginIds.clear();
    s.tracked.clear();
    s.profiles.clear();
    s.flushCalls.clear();
    s.delivered = 0;
    s.shutdowns = 0;
    s.initFails = false;
    s.deliveryFails = false;
    s.deliveryDelayMs = 0;
    // Cleared before the wake-up, so a woken thread that checks it finds the hold ended.
    s.held = false;
    s.gate.wakeAll();
}

// The list is copied before the lock is released, so the caller's copy does not change with later
// calls. The other getters work the same way.
QVector<SensorsAnalyticsTesting::InitCall> SensorsAnalyticsTesting::initCalls()
{
    QMutexLocker lock(&state().mutex);
    return state().initCalls;
}

QStringList SensorsAnalyticsTesting::loginIds()
{
    QMutexLocker lock(&state().mutex);
    return state().loginIds;
}

QVector<SensorsAnalyticsTesting::Record> SensorsAnalyticsTesting::tracked()
{
    QMutexLocker lock(&state().mutex);
    return state().tracked;
}

QVector<SensorsAnalyticsTesting::Record> SensorsAnalyticsTesting::profiles()
{
    QMutexLocker lock(&state().mutex);
    return state().profiles;
}

QVector<int> SensorsAnalyticsTesting::flushCalls()
{
    QMutexLocker lock(&state().mutex);
    return state().flushCalls;
}

int SensorsAnalyticsTesting::deliveredCount()
{
    QMutexLocker lock(&state().mutex);
    return state().delivered;
}

int SensorsAnalyticsTesting::stagedCount()
{
    QMutexLocker lock(&state().mutex);
    return state().staged.size();
}

int SensorsAnalyticsTesting::shutdownCount()
{
    QMutexLocker lock(&state().mutex);
    return state().shutdowns;
}

bool SensorsAnalyticsTesting::isInitialised()
{
    QMutexLocker lock(&state().mutex);
    return state().initialised;
}

int SensorsAnalyticsTesting::runningDeliveries()
{
    QMutexLocker lock(&state().mutex);
    return state().runningDeliveries;
}

void SensorsAnalyticsTesting::setInitFails(bool fails)
{
    QMutexLocker lock(&state().mutex);
    state().initFails = fails;
}

void SensorsAnalyticsTesting::setDeliveryFails(bool fails)
{
    QMutexLocker lock(&state().mutex);
    state().deliveryFails = fails;
}

void SensorsAnalyticsTesting::setDeliveryDelayMs(int ms)
{
    QMutexLocker lock(&state().mutex);
    state().deliveryDelayMs = ms;
}

void SensorsAnalyticsTesting::holdDeliveries(bool hold)
{
    QMutexLocker lock(&state().mutex);
    state().held = hold;
    // Only the end of a hold wakes waiters; starting one has nobody to wake.
    if (!hold)
        state().gate.wakeAll();
}
