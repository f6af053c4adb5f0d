/*
 * Measures runs of numbered operations and sends the finished ones as JSON through the
 * data-collection library. startOperation stores a stamped run under its number; finishOperation
 * completes a copy, sends it and files the completion under the returned seq until the private
 * object gets the answer. A name has to be registered before the start, because the run takes its
 * name then.
 */
#include "services/kivoclientreport.h"

#include "platform/kivoappdc/kivoappdc.h"
#include "platform/oscompat/kivolog.h"
#include "services/kivoclientreportprivate.h"

namespace {
const char *const kModule = "Entry";
} // namespace

KivoClientReport::KivoClientReport(QObject *parent)
    : QObject(parent)
    , d(new KivoClientReportPrivate(this))
{
}

KivoClientReport::~KivoClientReport()
{
    delete d;
    d = nullptr;
}

void KivoClientReport::registerOperation(int operation, const QString &name)
{
    d->m_operationNames.insert(operation, name);
}

void KivoClientReport::startOperation(int operation, const QString &startDetail)
{
    KivoReportOperation run;
    // An unregistered number gets an empty name, which is then remembered.
    run.operate = d->m_operationNames[operation];
    run.startTime = d->wallNow();
    run.startTicks = d->monotonicNow();
    run.startDetail = startDetail;
    d->m_operations.insert(operation, run);
}

bool KivoClientReport::finishOperation(int operation, int code, const QString &finishDetail,
                                       const QString &message, std::function<void(bool failed)> completion)
{
    const auto it = d->m_operations.constFind(operation);
    if (it == d->m_operations.constEnd())
        return false;
    // Works on a copy; the stored run stays, so a second finish without a new start is measured
    // from the same start.
    KivoReportOperation run = it.value();
    run.endTime = d->wallNow();
    run.endTicks = d->monotonicNow();
    run.code = code;
    run.message = message;
    run.finishDetail = finishDetail;

    const QByteArray json = KivoClientReportPrivate::reportJson(run);
    const KivoSeq seq = kivo_appdc_report_send(json.constData());
    if (seq == 0)
        return false;
    // The answer is handled through a queued event, so this entry exists by then even if the
    // library answers during the send.
    d->m_pendingReports.insert(seq, std::move(completion));
    return true;
}

void KivoClientReport::uninitialize()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    d->disconnectCallback();
}

void KivoClientReport::setClock(std::function<qint64()> monotonicMs, std::function<QDateTime()> wallClock)
{
    d->m_monotonicMs = std::move(monotonicMs);
    d->m_wallClock = std::move(wallClock);
}
