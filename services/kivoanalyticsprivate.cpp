#include "services/kivoanalyticsprivate.h"

#include "platform/oscompat/kivolog.h"
#include "services/kivoanalytics.h"

#include <QThread>

KivoAnalyticsPrivate::KivoAnalyticsPrivate(KivoAnalytics *owner)
    : QObject(owner)
    , q(owner)
{
}

KivoAnalyticsPrivate::~KivoAnalyticsPrivate()
{
    KIVO_LOG("Analytics", "[%s][%s] entry");
    for (QThread *thread : qAsConst(m_flushThreads)) {
        // A worker that is still uploading cannot be destroyed; it ends with the process.
        if (thread->isFinished() || !thread->isRunning())
            delete thread;
    }
    m_flushThreads.clear();
}
