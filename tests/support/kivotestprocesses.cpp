#include "tests/support/kivotestprocesses.h"

#include "platform/oscompat/kivoprocess.h"

#include <QCoreApplication>

#include <sys/prctl.h>

bool KivoTestProcesses::adoptOrphans()
{
    return ::prctl(PR_SET_CHILD_SUBREAPER, 1L, 0L, 0L, 0L) == 0;
}

QList<qint64> KivoTestProcesses::descendantsOf(const QString &executablePath)
{
    const qint64 self = QCoreApplication::applicationPid();
    QList<qint64> result;
    for (const qint64 pid : processesOf(executablePath, true)) {
        // Up the chain of parents until this process or the system's first one.
        for (qint64 parent = processStat(pid).parent; parent > 1; parent = processStat(parent).parent) {
            if (parent == self) {
                result << pid;
                break;
            }
        }
    }
    return result;
}
