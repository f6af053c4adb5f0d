/*
 * Records what the kit reports through its seam and lets a test decide how starts and deliveries
 * turn out. The first call that reaches face installs a SensorsAnalyticsFace as the interceptor;
 * from then on the kit's calls fill its lists and counters, which the static getters copy out. The
 * face has its own mutex, apart from the kit's. The staged count and the initialised flag are read
 * from the kit's state instead.
 */
#include "platform/analytics/testing/sensorsanalyticstesting.h"

#include "platform/analytics/sensorsanalyticsstate.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QWaitCondition>

namespace {

// The test face's side of the kit's seam.
class SensorsAnalyticsFace : public SensorsAnalyticsInterceptor
{
public:
    bool initAllowed() override
    {
        QMutexLocker lock(&mutex);
        return !initFails;
    }

    void initCalled(const SensorsAnalyticsInitCall &call) override
    {
        QMutexLocker lock(&mutex);
        initCalls.append(call);
    }

    void recorded(const SensorsAnalyticsRecord &record) override
    {
        QMutexLocker lock(&mutex);
        if (record.kind == QLatin1String("track"))
            tracked.append(record);
        else
            profiles.append(record);
    }

    void loggedIn(const QString &loginId) override
    {
        QMutexLocker lock(&mutex);
        loginIds.append(loginId);
    }

    void flushed(int partSize) override
    {
        QMutexLocker lock(&mutex);
        flushCalls.append(partSize);
    }

    // Counts itself as running before it waits, so a test can see a held delivery through
    // runningDeliveries. The mutex is free during both the wait and the sleep, which keeps the
    // getters and switches usable meanwhile.
    bool deliver(int) override
    {
        int delayMs = 0;
        {
            QMutexLocker lock(&mutex);
            ++running;
            // A loop, because a wait may end while the hold is still on, for instance when it was
            // set again at once.
            while (held)
                gate.wait(&mutex);
            delayMs = deliveryDelayMs;
        }
        if (delayMs > 0)
            QThread::msleep(static_cast<unsigned long>(delayMs));
        QMutexLocker lock(&mutex);
        --running;
        // Read at the very end, so a test can hold a delivery, choose its outcome and then release
        // it.
        return !deliveryFails;
    }

    void delivered(int count) override
    {
        QMutexLocker lock(&mutex);
        deliveredRecords += count;
    }

    void shutDown() override
    {
        QMutexLocker lock(&mutex);
        ++shutdowns;
    }

    // The kit calls recorded, loggedIn and initCalled with its own mutex held, so this one is
    // taken second. Code holding it must not then take the kit's mutex, or two threads could block
    // each other.
    QMutex mutex;
    QWaitCondition gate;
    QVector<SensorsAnalyticsInitCall> initCalls;
    QStringList loginIds;
    QVector<SensorsAnalyticsRecord> tracked;
    QVector<SensorsAnalyticsRecord> profiles;
    QVector<int> flushCalls;
    int deliveredRecords = 0;
    int shutdowns = 0;
    int running = 0;
    bool initFails = false;
    bool deliveryFails = false;
    int deliveryDelayMs = 0;
    bool held = false;
};

// Installed on first use, for the rest of the process (delivery threads may still call it).
SensorsAnalyticsFace &face()
{
    // A local static is initialised once even when threads race here, so only one face is created
    // and installed.
    static SensorsAnalyticsFace *instance = [] {
        auto *created = new SensorsAnalyticsFace;
        SensorsAnalyticsInterceptor::install(created);
        return created;
    }();
    return *instance;
}

} // namespace

void SensorsAnalyticsTesting::reset()
{
    // The kit's lock is taken and released inside this call, before the face's is taken, so the
    // two are not nested.
    SensorsAnalyticsState::instance().reset();
    SensorsAnalyticsFace &f = face();
    QMutexLocker lock(&f.mutex);
    f.initCalls.clear();
    f.loginIds.clear();
    f.tracked.clear();
    f.profiles.clear();
    f.flushCalls.clear();
    f.deliveredRecords = 0;
    f.shutdowns = 0;
    f.initFails = false;
    f.deliveryFails = false;
    f.deliveryDelayMs = 0;
    // Cleared before the wake-up, or the waiting deliveries would go back to sleep. The running
    // count is not reset: each of them still takes itself off, and from 0 that would give -1.
    f.held = false;
    f.gate.wakeAll();
}

QVector<SensorsAnalyticsTesting::InitCall> SensorsAnalyticsTesting::initCalls()
{
    QMutexLocker lock(&face().mutex);
    return face().initCalls;
}

QStringList SensorsAnalyticsTesting::loginIds()
{
    QMutexLocker lock(&face().mutex);
    return face().loginIds;
}

QVector<SensorsAnalyticsTesting::Record> SensorsAnalyticsTesting::tracked()
{
    QMutexLocker lock(&face().mutex);
    return face().tracked;
}

QVector<SensorsAnalyticsTesting::Record> SensorsAnalyticsTesting::profiles()
{
    QMutexLocker lock(&face().mutex);
    return face().profiles;
}

QVector<int> SensorsAnalyticsTesting::flushCalls()
{
    QMutexLocker lock(&face().mutex);
    return face().flushCalls;
}

// Counts records that left staging after a successful delivery; failed ones that were dropped are
// not included.
int SensorsAnalyticsTesting::deliveredCount()
{
    QMutexLocker lock(&face().mutex);
    return face().deliveredRecords;
}

int SensorsAnalyticsTesting::stagedCount()
{
    SensorsAnalyticsState &s = SensorsAnalyticsState::instance();
    QMutexLocker lock(&s.mutex);
    return s.staged.size();
}

int SensorsAnalyticsTesting::shutdownCount()
{
    QMutexLocker lock(&face().mutex);
    return face().shutdowns;
}

bool SensorsAnalyticsTesting::isInitialised()
{
    SensorsAnalyticsState &s = SensorsAnalyticsState::instance();
    QMutexLocker lock(&s.mutex);
    return s.initialised;
}

int SensorsAnalyticsTesting::runningDeliveries()
{
    QMutexLocker lock(&face().mutex);
    return face().running;
}

void SensorsAnalyticsTesting::setInitFails(bool fails)
{
    QMutexLocker lock(&face().mutex);
    face().initFails = fails;
}

void SensorsAnalyticsTesting::setDeliveryFails(bool fails)
{
    QMutexLocker lock(&face().mutex);
    face().deliveryFails = fails;
}

// Read when a delivery passes the hold; one already sleeping keeps its earlier delay.
void SensorsAnalyticsTesting::setDeliveryDelayMs(int ms)
{
    QMutexLocker lock(&face().mutex);
    face().deliveryDelayMs = ms;
}

void SensorsAnalyticsTesting::holdDeliveries(bool hold)
{
    QMutexLocker lock(&face().mutex);
    face().held = hold;
    if (!hold)
        face().gate.wakeAll();
}
