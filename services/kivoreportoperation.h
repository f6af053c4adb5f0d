#pragma once
// One run of a timed client operation: its name, outcome and times.

#include <QDateTime>
#include <QString>

struct KivoReportOperation
{
    QString operate;        // the operation's name
    int code = 0;           // result code, 0 at start
    QString message;        // empty at start
    QDateTime startTime;    // wall clock
    QDateTime endTime;      // wall clock; null until finished
    QString startDetail;    // kept, not reported
    QString finishDetail;   // kept, not reported
    qint64 startTicks = 0;  // monotonic milliseconds at start; the duration is measured on it
    qint64 endTicks = 0;    // monotonic milliseconds at finish
};
