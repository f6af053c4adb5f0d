#pragma once
// Hidden state of the client report: operation names, the last run of each operation, the
// pending report completions and the library registration. GUI thread, except the static
// receiver (library thread).

#include "platform/kivoappdc/kivoappdc.h"
#include "services/kivoreportoperation.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class KivoClientReport;

class KivoClientReportPrivate : public QObject
{
    Q_OBJECT

public:
    explicit KivoClientReportPrivate(KivoClientReport *owner);
    ~KivoClientReportPrivate() override;

    void connectCallback();
    void disconnectCallback();

    // Library receiver; it only emits accountEvent.
    static void reportSendCallback(KivoSeq seq, int error, void *userData);

    qint64 monotonicNow() const;
    QDateTime wallNow() const;
    // Compact JSON of a finished run: code, cost_time, message, operate.
    static QByteArray reportJson(const KivoReportOperation &run);

    KivoClientReport *owner = nullptr;
    QMap<int, QString> m_operationNames;
    QMap<int, KivoReportOperation> m_operations;
    QMap<uint, std::function<void(bool failed)>> m_pendingReports;
    QElapsedTimer m_clock;
    std::function<qint64()> m_monotonicMs;
    std::function<QDateTime()> m_wallClock;

signals:
    void accountEvent(uint seq, int errorCode, int key, QVariant value);

protected slots:
    void onReportEvent(uint seq, int errorCode, int key, QVariant value);
};
