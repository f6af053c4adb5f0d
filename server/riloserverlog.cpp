/*
 * Writes log lines, stamped in UTC, to a file or, without one, to stderr, and bounds how many go
 * out each second. open() sets the bound and the file, then installs the two small writers as log
 * sinks; both end in writeLine(), which spends tokens and counts what it drops. g_mutex guards the
 * file and the counters, since lines may come from several threads.
 */
#include "server/riloserverlog.h"

#include "platform/oscompat/kivolog.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <mutex>
#include <algorithm>

namespace {

std::mutex g_mutex;
std::FILE *g_file = nullptr;
// The bound on lines a second: tokens left, when they were last counted, lines left out.
int g_perSecond = 0;
double g_tokens = 0;
QElapsedTimer g_clock;
qint64 g_lastMs = 0;
long long g_leftOut = 0;

void writeLine(const char *line, bool always)
{
    const QByteArray stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8();
    std::lock_guard<std::mutex> lock(g_mutex);
    std::FILE *out = g_file ? g_file : stderr;
    if (g_perSecond > 0) {
        const qint64 now = g_clock.elapsed();
        // The bucket holds one second's worth: at 100 lines a second, 10 ms bring back one token
        // and at most 100 can pile up.
        g_tokens = std::min<double>(g_perSecond, g_tokens + (now - g_lastMs) * g_perSecond / 1000.0);
        g_lastMs = now;
        if (g_tokens < 1 && !always) {
            ++g_leftOut;
            return;
        }
        // A line that must be written spends a token as well, which leaves fewer for notices; the
        // floor at zero keeps such lines from building a debt.
        g_tokens = std::max<double>(0, g_tokens - 1);
        if (g_leftOut > 0) {
            std::fprintf(out, "%s [RiloServer][RiloServerLog] %lld lines left out (more than %d a second)\n", stamp.constData(),
                         g_leftOut, g_perSecond);
            g_leftOut = 0;
        }
    }
    std::fprintf(out, "%s %s\n", stamp.constData(), line);
    std::fflush(out);
}

void writeNotice(const char *line)
{
    writeLine(line, false);
}

void writeAlways(const char *line)
{
    writeLine(line, true);
}

} // namespace

bool RiloServerLog::open(const QString &path, QString *error, int linesPerSecond, bool debug)
{
    // Takes the old sinks off and closes the old file, so opening again leaks nothing; if this
    // open fails, the sinks stay off.
    close();
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_perSecond = std::max(0, linesPerSecond);
        g_tokens = g_perSecond;
        g_clock.start();
        g_lastMs = 0;
        g_leftOut = 0;
    }
    if (!path.isEmpty()) {
        // Created owner-only; an existing file is appended to.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        std::FILE *f = fd >= 0 ? ::fdopen(fd, "a") : nullptr;
        if (!f) {
            if (fd >= 0)
                ::close(fd);
            *error = QStringLiteral("log file %1 cannot be opened: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        std::lock_guard<std::mutex> lock(g_mutex);
        g_file = f;
    }
    // Installed last, once the bound and the file are in place. Only the first sink can lose lines
    // to the bound.
    kivoSetLogSinks(writeNotice, writeAlways, writeAlways);
    kivoSetDebugLogSink(debug ? writeAlways : nullptr);
    return true;
}

void RiloServerLog::close()
{
    // The sinks go first, so that new lines stop coming before the file is closed; a writer
    // already waiting for the lock then finds g_file null and uses stderr.
    kivoSetLogSinks(nullptr, nullptr, nullptr);
    kivoSetDebugLogSink(nullptr);
    std::lock_guard<std::mutex> lock(g_mutex);
    // Lines left out last are told before the log ends.
    if (g_leftOut > 0) {
        const QByteArray stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8();
        std::fprintf(g_file ? g_file : stderr, "%s [RiloServer][RiloServerLog] %lld lines left out (more than %d a second)\n",
                     stamp.constData(), g_leftOut, g_perSecond);
        g_leftOut = 0;
    }
    if (g_file)
        std::fclose(g_file);
    g_file = nullptr;
}
