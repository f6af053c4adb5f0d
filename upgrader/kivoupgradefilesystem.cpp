/*
 * Does the installers' file changes with plain POSIX calls and reports each outcome as a bool.
 * Callers reach it through current(), which reads one atomic pointer and falls back to a shared
 * default object. The installed object is not owned here: whoever installs it keeps it alive and
 * deletes it.
 */
#include "upgrader/kivoupgradefilesystem.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<KivoUpgradeFileSystem *> g_installed{nullptr};

KivoUpgradeFileSystem *realFileSystem()
{
    // Built on the first call; C++ makes that safe when several pool threads arrive together.
    static KivoUpgradeFileSystem fileSystem;
    return &fileSystem;
}

bool writeAll(int fd, const char *data, ssize_t size)
{
    // write() may take less than asked: of 65536 bytes it may accept 4096, and the next round then
    // offers the remaining 61440 from the advanced pointer.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

KivoUpgradeFileSystem::~KivoUpgradeFileSystem() = default;

KivoUpgradeFileSystem *KivoUpgradeFileSystem::current()
{
    KivoUpgradeFileSystem *installed = g_installed.load();
    return installed ? installed : realFileSystem();
}

void KivoUpgradeFileSystem::install(KivoUpgradeFileSystem *fileSystem)
{
    g_installed.store(fileSystem);
}

bool KivoUpgradeFileSystem::copyFile(const QString &source, const QString &target)
{
    const QByteArray sourceName = QFile::encodeName(source);
    const QByteArray targetName = QFile::encodeName(target);
    const int in = ::open(sourceName.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return false;
    // Checks the descriptor already open, not the path, so the file tested is the one copied even
    // if the name is replaced meanwhile.
    struct stat info{};
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(in);
        return false;
    }
    // Owner-only while it is written; the source's bits once it is complete.
    const int out = ::open(targetName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t read = ::read(in, buffer, sizeof(buffer));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0) {
            ok = false;
            break;
        }
        if (read == 0)
            break;
        if (!writeAll(out, buffer, read)) {
            ok = false;
            break;
        }
    }
    ::close(in);
    // fchmod() ignores the umask, so a mode of 0100755 gives exactly 0755; the mask drops the file
    // type and the setuid, setgid and sticky bits.
    ok = ok && ::fchmod(out, info.st_mode & 0777) == 0 && ::fsync(out) == 0;
    // A full disk may show only here, on a file system that delays its writes.
    ok = ::close(out) == 0 && ok;
    if (!ok)
        ::unlink(targetName.constData());
    return ok;
}

bool KivoUpgradeFileSystem::rename(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool KivoUpgradeFileSystem::remove(const QString &path)
{
    return ::unlink(QFile::encodeName(path).constData()) == 0;
}

bool KivoUpgradeFileSystem::makeLink(const QString &target, const QString &path)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0;
}
