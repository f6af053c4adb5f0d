#include "tools/bench/media/kivobenchprocess.h"

#include <QFile>
#include <QTest>

#include <unistd.h>

namespace KivoBenchProcess {

QList<QByteArray> statFields(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The name may hold spaces and parentheses: the fields follow the last ')'.
    const QByteArray stat = f.readAll();
    return stat.mid(stat.lastIndexOf(')') + 2).split(' ');
}

double cpuSeconds(qint64 pid)
{
    const QList<QByteArray> fields = statFields(pid);
    if (fields.isEmpty())
        return 0;
    // utime and stime are the 14th and 15th fields, the 12th and 13th after the name.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

QList<double> cpuPercent(const QList<qint64> &pids, int seconds)
{
    QList<double> before;
    for (qint64 pid : pids)
        before.append(cpuSeconds(pid));
    QTest::qWait(seconds * 1000);
    QList<double> percent;
    for (int i = 0; i < pids.size(); ++i)
        percent.append((cpuSeconds(pids.at(i)) - before.at(i)) * 100.0 / seconds);
    return percent;
}

qint64 residentKib(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

} // namespace KivoBenchProcess
