/*
 * Reads processor and memory figures by parsing /proc anew on each call. The two usage functions
 * measure against the previous call: each keeps its last reading in local statics, guarded by one
 * shared mutex, so all callers in the process share the same interval and one that polls often
 * shortens it for the rest. A file that cannot be opened yields an empty string or zero.
 */
#include "platform/kivoutils/kivowindowsutils.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <unistd.h>

namespace {

QByteArray readProc(const char *path)
{
    QFile f(QString::fromLatin1(path));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Writes the outputs only on success. The line "cpu 100 0 50 800 50" gives total 1000 and idle
// 850, as the fifth number, time spent waiting for I/O, counts as idle.
bool readSystemTimes(quint64 *idle, quint64 *total)
{
    const QByteArray stat = readProc("/proc/stat");
    const int end = stat.indexOf('\n');
    const QList<QByteArray> f = stat.left(end).simplified().split(' ');
    if (f.size() < 5 || f.at(0) != "cpu")
        return false;
    quint64 sum = 0;
    for (int i = 1; i < f.size(); ++i)
        sum += f.at(i).toULongLong();
    *idle = f.at(4).toULongLong() + (f.size() > 5 ? f.at(5).toULongLong() : 0);
    *total = sum;
    return true;
}

quint64 readSelfTicks()
{
    const QByteArray stat = readProc("/proc/self/stat");
    // The command name stands in parentheses and may itself contain spaces or parentheses, so
    // fields are counted from the last one.
    const int close = stat.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> f = stat.mid(close + 2).simplified().split(' ');
    // after the command: state(0) ... utime is field 14 of the file, i.e. index 11 here
    if (f.size() < 13)
        return 0;
    // User time plus system time, both in clock ticks.
    return f.at(11).toULongLong() + f.at(12).toULongLong();
}

QMutex &statsMutex()
{
    static QMutex m;
    return m;
}

} // namespace

QString KivoWindowsUtils::getCpuInfo()
{
    const QList<QByteArray> lines = readProc("/proc/cpuinfo").split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("model name")) {
            const int colon = line.indexOf(':');
            return QString::fromUtf8(line.mid(colon + 1)).trimmed();
        }
    }
    return QString();
}

int KivoWindowsUtils::getMemoryMBSize()
{
    const QList<QByteArray> lines = readProc("/proc/meminfo").split('\n');
    for (const QByteArray &line : lines) {
        // The figure is in kB: "MemTotal: 16384000 kB" gives 16000.
        if (line.startsWith("MemTotal:"))
            return int(line.mid(9).simplified().split(' ').value(0).toULongLong() / 1024);
    }
    return 0;
}

double KivoWindowsUtils::getCpuSelfUsage()
{
    QMutexLocker lock(&statsMutex());
    static quint64 lastTicks = 0;
    static QElapsedTimer clock;
    const quint64 ticks = readSelfTicks();
    // The first call has nothing to compare with, so it sets the baseline and returns 0.
    if (!clock.isValid()) {
        clock.start();
        lastTicks = ticks;
        return 0.0;
    }
    const qint64 ms = clock.restart();
    // The values are unsigned, so a smaller reading, such as the 0 of a failed read, would wrap to
    // a huge difference.
    const quint64 delta = ticks >= lastTicks ? ticks - lastTicks : 0;
    lastTicks = ticks;
    if (ms <= 0)
        return 0.0;
    const double hz = double(sysconf(_SC_CLK_TCK));
    const double cpus = qMax(1, QThread::idealThreadCount());
    // 50 ticks at 100 per second, over 1000 ms on 4 processors, give 0.5 / 1 / 4 * 100 = 12.5
    // percent.
    const double usage = (double(delta) / hz) / (double(ms) / 1000.0) / cpus * 100.0;
    return qBound(0.0, usage, 100.0);
}

double KivoWindowsUtils::getCpuTotalUsage()
{
    QMutexLocker lock(&statsMutex());
    static quint64 lastIdle = 0, lastTotal = 0;
    quint64 idle = 0, total = 0;
    if (!readSystemTimes(&idle, &total))
        return 0.0;
    const quint64 dTotal = total > lastTotal ? total - lastTotal : 0;
    const quint64 dIdle = idle > lastIdle ? idle - lastIdle : 0;
    const bool first = lastTotal == 0;
    lastIdle = idle;
    lastTotal = total;
    // With no interval to measure, the answer is the average since boot. Otherwise 200 new ticks
    // with 150 of them idle give 0.25.
    if (first || dTotal == 0)
        return total > 0 ? qBound(0.0, 1.0 - double(idle) / double(total), 1.0) : 0.0;
    return qBound(0.0, 1.0 - double(dIdle) / double(dTotal), 1.0);
}

int KivoWindowsUtils::getUsedMemoryMBSize()
{
    const QList<QByteArray> f = readProc("/proc/self/statm").simplified().split(' ');
    if (f.size() < 2)
        return 0;
    // The second field is the resident size in pages: 25600 pages of 4096 bytes make 100 MB.
    const quint64 pages = f.at(1).toULongLong();
    return int(pages * quint64(sysconf(_SC_PAGESIZE)) / (1024 * 1024));
}
