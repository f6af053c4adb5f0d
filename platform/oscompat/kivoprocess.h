#pragma once
// Finding and ending this user's processes of one installed program, and telling whether a
// stored process id still names a process of this program.
// Processes are matched by their executable (never by a name pattern).

#include <QList>
#include <QString>

// Process ids of this user whose executable is executablePath; a process whose executable
// link cannot be read is not counted. Our own process is left out when excludeSelf is true.
QList<qint64> processesOf(const QString &executablePath, bool excludeSelf = true);
// SIGTERM to each of them, then SIGKILL to those still running after graceMs.
// Returns the number of processes that were asked to end.
int endProcessesOf(const QString &executablePath, int graceMs = 3000);
// Whether pid is another process (not this one) that still runs a program of the same file
// name as this one: guards a stored process id against its reuse by another program. A process
// of another user counts when it exists, as its executable cannot be read.
bool isOtherProcessOfThisProgram(qint64 pid);
