#include "tests/support/kivotestprocesses.h"

#include "platform/oscompat/kivoprocess.h"

#include <QCoreApplication>
#include <QFile>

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
        for (qint64 parent = parentOf(pid); parent > 1; parent = parentOf(parent)) {
            if (parent == self) {
                result << pid;
                break;
            }
        }
    }
    return result;
}

qint64 KivoTestProcesses::parentOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // "<pid> (<command>) <state> <parent> ...": the command may hold spaces and brackets.
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() : 0;
}
