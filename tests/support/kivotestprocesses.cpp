#include "tests/support/kivotestprocesses.h"

#include "platform/oscompat/kivoprocess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/prctl.h>

bool KivoTestProcesses::adoptOrphans()
{
    return ::prctl(PR_SET_CHILD_SUBREAPER, 1L, 0L, 0L, 0L) == 0;
}

QList<qint64> KivoTestProcesses::descendantsOf(const QString &executablePath)
{
    // Whoever they run as: a sandboxed program started by a test run as root runs as nobody.
    const qint64 self = QCoreApplication::applicationPid();
    const QFileInfo info(executablePath);
    const QString wanted = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    QList<qint64> result;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok || pid == self)
            continue;
        // A zombie's or an ending process's link cannot be read: it is not counted.
        if (QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)) != wanted)
            continue;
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
