#pragma once
// Finding and ending this user's processes of one installed program.
// Processes are matched by their executable (never by a name pattern).
// What the kernel tells of one process (its state, its parent).

#include <QList>
#include <QString>

// A process as /proc/PID/stat shows it.
struct KivoProcessStat
{
    // 'R' running, 'S' sleeping, 'T' stopped by a signal, 'Z' ended but not reaped yet, ...;
    // '?' when the process cannot be read (gone, or no such process).
    char state = '?';
    // The parent's process id; 0 when the process cannot be read.
    qint64 parent = 0;
};

// Process ids of this user whose executable is executablePath; a process whose executable
// link cannot be read is not counted. Our own process is left out when excludeSelf is true.
QList<qint64> processesOf(const QString &executablePath, bool excludeSelf = true);
// SIGTERM to each of them, then SIGKILL to those still running after graceMs.
// Returns the number of processes that were asked to end.
int endProcessesOf(const QString &executablePath, int graceMs = 3000);
// The state and the parent of process pid.
KivoProcessStat processStat(qint64 pid);
