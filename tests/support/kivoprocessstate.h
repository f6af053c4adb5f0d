#pragma once
// The state of another process as the kernel shows it, for tests that stop and go on with the
// programs they start (SIGSTOP, SIGCONT).

#include <QtGlobal>

// The state letter of /proc/PID/stat: 'T' once the process is stopped by a signal, 'R' or 'S'
// while it runs or sleeps; '?' when it cannot be read (no such process).
char kivoProcessState(qint64 pid);
