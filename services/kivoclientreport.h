#pragma once
// Times named operations of the client and reports each finished run (result code, message,
// duration) to the backend through the data-collection library. GUI thread only.

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class KivoClientReportPrivate;

class KivoClientReport : public QObject
{
    Q_OBJECT

public:
    explicit KivoClientReport(QObject *parent = nullptr);
    ~KivoClientReport() override;

    // Sets the operation's name (replacing an earlier one).
    void registerOperation(int operation, const QString &name);
    // Starts a new run of the operation; an earlier unfinished run is forgotten.
    void startOperation(int operation, const QString &startDetail);
    // Reports the last started run with its outcome. True when the library took the report;
    // the completion then runs once with true when the backend answered with an error.
    // False (nothing sent, completion never called) without a started run or when refused.
    bool finishOperation(int operation, int code, const QString &finishDetail, const QString &message,
                         std::function<void(bool failed)> completion);
    // Stops the library's answers; completions still pending are never called.
    void uninitialize();

    // Clocks of the durations (monotonic milliseconds) and of the start and end stamps (wall
    // clock); tests put fake ones in. Empty functions restore the real clocks.
    void setClock(std::function<qint64()> monotonicMs, std::function<QDateTime()> wallClock);

private:
    friend class KivoClientReportPrivate;
    KivoClientReportPrivate *d;
};
