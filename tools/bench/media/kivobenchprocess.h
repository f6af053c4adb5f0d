#pragma once
// What the media benches read about processes while they run: CPU seconds and the resident
// memory of a process (from /proc), and the CPU share of several processes over a few seconds
// during which the event loop keeps running.

#include <QByteArray>
#include <QList>

namespace KivoBenchProcess {
// The fields of /proc/<pid>/stat after the program's name: the state letter, the parent, ...;
// empty when the process is gone.
QList<QByteArray> statFields(qint64 pid);
// CPU seconds the process used so far (user and system); 0 when it is gone.
double cpuSeconds(qint64 pid);
// Percent of one core each process used over the seconds given, while the loop runs.
QList<double> cpuPercent(const QList<qint64> &pids, int seconds);
// Resident memory of the process in KiB; 0 when it is gone.
qint64 residentKib(qint64 pid);
}
