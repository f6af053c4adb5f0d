#pragma once
// Finding and ending this user's processes of one installed program, telling whether a stored
// process id still names a process of this program, and what the kernel tells of one process
// (its state, its parent). Processes are matched by their executable (never by a name pattern).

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
// Whether pid is another process (not this one) that still runs a program of the same file
// name as this one: guards a stored process id against its reuse by another program. A process
// of another user counts when it exists, as its executable cannot be read.
bool isOtherProcessOfThisProgram(qint64 pid);
