/*
 * Sends analytics records from a thread of its own, with the record count read in run(), so the
 * count has to be set before start().
 */
#include "services/analyticsworkthread.h"

#include "platform/analytics/sdk.h"
#include "platform/oscompat/kivocrashhandler.h"
#include "platform/oscompat/kivolog.h"

#include <QVariant>

namespace {
const char *const kModule = "Analytics";
}

AnalyticsWorkThread::AnalyticsWorkThread()
    : QThread(nullptr)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
}

AnalyticsWorkThread::~AnalyticsWorkThread() = default;

void AnalyticsWorkThread::run()
{
    KivoCrashHandler::prepareThread();
    KIVO_LOG(kModule, "[%s][%s] entry");
    // An unset property reads as 0 and so flushes everything.
    const int count = property("count").toInt();
    if (count < 1)
        sensors_analytics::Sdk::Flush();
    else
        sensors_analytics::Sdk::FlushPart(count, false);
}
