#include "server/riloserverlog.h"

#include "platform/oscompat/kivolog.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <mutex>

namespace {

std::mutex g_mutex;
std::FILE *g_file = nullptr;

void writeLine(const char *line)
{
    const QByteArray stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8();
    std::lock_guard<std::mutex> lock(g_mutex);
    std::FILE *out = g_file ? g_file : stderr;
    std::fprintf(out, "%s %s\n", stamp.constData(), line);
    std::fflush(out);
}

} // namespace

bool RiloServerLog::open(const QString &path, QString *error)
{
    close();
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
    kivoSetLogSinks(writeLine, writeLine, writeLine);
    return true;
}

void RiloServerLog::close()
{
    kivoSetLogSinks(nullptr, nullptr, nullptr);
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_file)
        std::fclose(g_file);
    g_file = nullptr;
}
