#pragma once
// Test face of the event-tracking kit: what was initialised, tracked, set and flushed, and
// switches that make initialisation or delivery fail, slow delivery down or hold it until
// the test releases it. It works through the kit's seam (SensorsAnalyticsInterceptor),
// installed on first use.

#include "platform/analytics/sensorsanalyticsinterceptor.h"

#include <QString>
#include <QStringList>
#include <QVector>

class SensorsAnalyticsTesting
{
public:
    using InitCall = SensorsAnalyticsInitCall;
    using Record = SensorsAnalyticsRecord;

    // Forgets every record and switch and returns the kit to "not initialised".
    static void reset();

    static QVector<InitCall> initCalls();
    static QStringList loginIds();
    // Records the kit accepted, in order (also the ones flushed since).
    static QVector<Record> tracked();
    static QVector<Record> profiles();
    // One entry per flush: 0 for "everything", else the part size.
    static QVector<int> flushCalls();
    static int deliveredCount();
    static int stagedCount();
    static int shutdownCount();
    static bool isInitialised();
    // Deliveries running right now (a held or delayed flush).
    static int runningDeliveries();

    static void setInitFails(bool fails);
    static void setDeliveryFails(bool fails);
    static void setDeliveryDelayMs(int ms);
    // While held, every delivery waits until released (or reset()).
    static void holdDeliveries(bool hold);

    SensorsAnalyticsTesting() = delete;
};
