/*
 * Receives the library's send answers and runs the matching completion on the object's own thread.
 * reportSendCallback only emits accountEvent; the queued connection leads to onReportEvent, which
 * looks the seq up in m_pendingReports. The object also supplies the two clocks and the JSON to
 * KivoClientReport, which fills the maps directly.
 */
#include "services/kivoclientreportprivate.h"

#include "platform/oscompat/kivolog.h"
#include "services/kivoclientreport.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
const char *const kModule = "Entry";
} // namespace

KivoClientReportPrivate::KivoClientReportPrivate(KivoClientReport *owner)
    : QObject(owner)
    , owner(owner)
{
    // Started before any use, since elapsed() is undefined on a timer that was never started.
    m_clock.start();
    connect(this, &KivoClientReportPrivate::accountEvent, this, &KivoClientReportPrivate::onReportEvent,
            Qt::QueuedConnection);
    // Registered last, so that the slot is connected before the first answer can come in.
    connectCallback();
}

KivoClientReportPrivate::~KivoClientReportPrivate()
{
    disconnect(this, &KivoClientReportPrivate::accountEvent, this, &KivoClientReportPrivate::onReportEvent);
    disconnectCallback();
}

void KivoClientReportPrivate::connectCallback()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    kivo_appdc_report_reg_send_callback(&KivoClientReportPrivate::reportSendCallback, this);
}

void KivoClientReportPrivate::disconnectCallback()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    kivo_appdc_report_reg_send_callback(nullptr, nullptr);
}

void KivoClientReportPrivate::reportSendCallback(KivoSeq seq, int error, void *userData)
{
    if (!userData)
        return;
    emit static_cast<KivoClientReportPrivate *>(userData)->accountEvent(seq, error, 0, QVariant());
}

// Start and end of one run need the same source; replacing the clock between them makes the
// difference meaningless.
qint64 KivoClientReportPrivate::monotonicNow() const
{
    return m_monotonicMs ? m_monotonicMs() : m_clock.elapsed();
}

QDateTime KivoClientReportPrivate::wallNow() const
{
    return m_wallClock ? m_wallClock() : QDateTime::currentDateTime();
}

// A start at 1000 and an end at 1250 ticks give a cost_time of 250; the wall-clock stamps and both
// detail texts are not sent.
QByteArray KivoClientReportPrivate::reportJson(const KivoReportOperation &run)
{
    QJsonObject report;
    report.insert(QStringLiteral("code"), run.code);
    report.insert(QStringLiteral("cost_time"), run.endTicks - run.startTicks);
    report.insert(QStringLiteral("message"), run.message);
    report.insert(QStringLiteral("operate"), run.operate);
    return QJsonDocument(report).toJson(QJsonDocument::Compact);
}

void KivoClientReportPrivate::onReportEvent(uint seq, int errorCode, int key, QVariant value)
{
    Q_UNUSED(value);
    KIVO_LOG(kModule, "[%s][%s] seq:%d, code:%d, key:%d", static_cast<int>(seq), errorCode, key);
    if (key != 0)
        return;
    auto it = m_pendingReports.find(seq);
    if (it == m_pendingReports.end())
        return;
    // Taken out first: the completion may start and finish further operations.
    const std::function<void(bool)> completion = it.value();
    m_pendingReports.erase(it);
    if (completion)
        completion(errorCode != 0);
}
