#include "platform/oscompat/kivoprocess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool ownedByMe(const QString &procDir)
{
    struct stat info{};
    if (::stat(QFile::encodeName(procDir).constData(), &info) != 0)
        return false;
    return info.st_uid == ::getuid();
}

bool isAlive(qint64 pid)
{
    if (::kill(static_cast<pid_t>(pid), 0) != 0)
        return false;
    // A zombie still answers kill(0); treat it as ended.
    const char state = processStat(pid).state;
    return state != '?' && state != 'Z';
}

// The executable of a process, without the mark of a replaced binary; empty when unreadable.
QString executableOf(const QString &procDir)
{
    QString path = QFile::symLinkTarget(procDir + QStringLiteral("/exe"));
    // A replaced binary shows as "<path> (deleted)".
    if (path.endsWith(QLatin1String(" (deleted)")))
        path.chop(10);
    return path;
}

} // namespace

QList<qint64> processesOf(const QString &executablePath, bool excludeSelf)
{
    QList<qint64> result;
    const QString wanted = QFileInfo(executablePath).canonicalFilePath().isEmpty()
                               ? QFileInfo(executablePath).absoluteFilePath()
                               : QFileInfo(executablePath).canonicalFilePath();
    const qint64 self = QCoreApplication::applicationPid();

    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok || (excludeSelf && pid == self))
            continue;
        const QString procDir = QStringLiteral("/proc/") + entry;
        if (!ownedByMe(procDir))
            continue;
        // Only the executable link tells which program runs. The kernel's command name is cut
        // to 15 characters and can be set by any process, so a process whose link cannot be
        // read (a zombie, one that is ending) is not counted.
        const QString path = executableOf(procDir);
        if (!path.isEmpty() && path == wanted)
            result << pid;
    }
    return result;
}

int endProcessesOf(const QString &executablePath, int graceMs)
{
    const QList<qint64> pids = processesOf(executablePath, true);
    for (const qint64 pid : pids)
        ::kill(static_cast<pid_t>(pid), SIGTERM);

    QElapsedTimer timer;
    timer.start();
    QList<qint64> remaining = pids;
    while (!remaining.isEmpty() && timer.elapsed() < graceMs) {
        for (int i = remaining.size() - 1; i >= 0; --i) {
            if (!isAlive(remaining.at(i)))
                remaining.removeAt(i);
        }
        if (!remaining.isEmpty())
            QThread::msleep(20);
    }
    for (const qint64 pid : remaining)
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    return pids.size();
}

KivoProcessStat processStat(qint64 pid)
{
    KivoProcessStat result;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return result;
    // "<pid> (<command>) <state> <parent> ...": the command may hold spaces and brackets, so the
    // fields after it are counted from the last closing bracket.
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    if (close < 0)
        return result;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 2 || fields.at(0).size() != 1)
        return result;
    result.state = fields.at(0).at(0);
    result.parent = fields.at(1).toLongLong();
    return result;
}

bool isOtherProcessOfThisProgram(qint64 pid)
{
    if (pid <= 0 || pid == QCoreApplication::applicationPid() || pid != static_cast<pid_t>(pid))
        return false;
    if (::kill(static_cast<pid_t>(pid), 0) != 0)
        return errno == EPERM;
    if (!isAlive(pid))
        return false;
    const QString path = executableOf(QStringLiteral("/proc/%1").arg(pid));
    if (path.isEmpty())
        return true;
    return QFileInfo(path).fileName() == QFileInfo(executableOf(QStringLiteral("/proc/self"))).fileName();
}
