/*
 * Copies files into and out of a sandbox folder, addressing everything inside it relative to open
 * directory descriptors. Both inward copies create their entries under MadeAs and move the bytes
 * with copyData, and copyTree recurses with the descriptor of each subfolder. The outward copy
 * walks its path one component at a time. New files are opened with O_EXCL, so a name that is
 * already taken makes the creation fail. A failed inward copy leaves behind what it had made so
 * far.
 */
#include "platform/oscompat/kivosandboxfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <errno.h>
#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What this thread makes in the sandbox's file system belongs to the sandbox's user: its file
// system maps no other (the creation fails otherwise). Only this thread's file-system ids
// change, and only while it creates.
class MadeAs
{
public:
    MadeAs(uid_t uid, gid_t gid, bool on)
        : m_on(on)
    {
        if (m_on) {
            // Both calls return the previous id, which the destructor puts back in reverse order.
            m_gid = gid_t(setfsgid(gid));
            m_uid = uid_t(setfsuid(uid));
        }
    }
    ~MadeAs()
    {
        if (m_on) {
            setfsuid(m_uid);
            setfsgid(m_gid);
        }
    }

private:
    bool m_on;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
};

bool copyData(int from, int to)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        // write() may take fewer bytes than offered: after 40000 of 65536, the next round offers
        // the remaining 25536.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(to, buffer + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            // A result of 0 fails too, because done would not advance and the loop would not end.
            if (w <= 0)
                return false;
            done += w;
        }
    }
}

bool copyTree(const QString &folder, int targetFd, uid_t uid, gid_t gid, bool giveAway)
{
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // Tested first, since isDir() and isFile() follow a link and would describe its target.
        // Entries that are neither folder nor regular file, such as FIFOs, match no branch below
        // and are skipped without failing the copy.
        if (entry.isSymLink())
            continue;
        const QByteArray name = QFile::encodeName(entry.fileName());
        if (entry.isDir()) {
            int sub = -1;
            {
                // This scope ends before the recursion, so the source is listed and opened with
                // the thread's own ids.
                const MadeAs owner(uid, gid, giveAway);
                // An existing folder is accepted and filled further; the openat() below then fails
                // if the name is really a file or a link.
                if (mkdirat(targetFd, name.constData(), 0700) != 0 && errno != EEXIST)
                    return false;
                sub = openat(targetFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            }
            if (sub < 0)
                return false;
            const bool ok = copyTree(entry.filePath(), sub, uid, gid, giveAway);
            close(sub);
            if (!ok)
                return false;
        } else if (entry.isFile()) {
            const int from = open(QFile::encodeName(entry.filePath()).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (from < 0)
                return false;
            int to = -1;
            {
                const MadeAs owner(uid, gid, giveAway);
                to = openat(targetFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            }
            const bool ok = to >= 0 && copyData(from, to);
            close(from);
            if (to >= 0)
                close(to);
            if (!ok)
                return false;
        }
    }
    return true;
}

} // namespace

bool KivoSandboxFiles::copyIn(const QString &folder, int folderFd, uid_t ownerUid, gid_t ownerGid, bool giveAway)
{
    return copyTree(folder, folderFd, ownerUid, ownerGid, giveAway);
}

bool KivoSandboxFiles::copyFileIn(const QString &file, int folderFd, const QString &name, uid_t ownerUid,
                                  gid_t ownerGid, bool giveAway)
{
    // The name must stay one component: a slash or ".." would let openat() reach outside folderFd.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // O_NONBLOCK keeps the open from hanging when the path is a FIFO without a writer.
    const int from = open(QFile::encodeName(file).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (from < 0)
        return false;
    struct stat info;
    // Checks the opened descriptor rather than the path, so the file examined is the file copied.
    // Setting the flags to 0 then ends the non-blocking mode; the access mode is not affected.
    bool ok = fstat(from, &info) == 0 && S_ISREG(info.st_mode) && fcntl(from, F_SETFL, 0) == 0;
    int to = -1;
    if (ok) {
        const MadeAs owner(ownerUid, ownerGid, giveAway);
        to = openat(folderFd, QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0600);
    }
    ok = ok && to >= 0 && copyData(from, to);
    close(from);
    if (to >= 0)
        close(to);
    return ok;
}

bool KivoSandboxFiles::copyOut(int folderFd, const QString &relative, const QString &destination)
{
    // Empty parts are dropped, so "/out//input.pdf" gives "out" and "input.pdf" and still starts
    // at folderFd.
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return false;
    // Each folder on the way is opened without following a link, and so is the file.
    int at = dup(folderFd);
    // at is the one descriptor held during the walk. It starts as a duplicate, so the caller's
    // folderFd stays open, and each step closes the folder it came from. A failed open makes at
    // negative and ends the loop.
    for (int i = 0; at >= 0 && i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        // O_NOFOLLOW does not stop "..", which is a real directory, so it is refused by name.
        if (part == QLatin1String(".") || part == QLatin1String("..")) {
            close(at);
            return false;
        }
        const bool last = i == parts.size() - 1;
        const int next = openat(at, QFile::encodeName(part).constData(),
                                O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (last ? O_NONBLOCK : O_DIRECTORY));
        close(at);
        at = next;
    }
    if (at < 0)
        return false;
    struct stat info;
    bool ok = fstat(at, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) {
        // O_EXCL needs the name free. The old destination goes only once the source has proved to
        // be a regular file, so a failed lookup leaves it untouched.
        QFile::remove(destination);
        const int to = open(QFile::encodeName(destination).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        const int flags = fcntl(at, F_GETFL);
        ok = to >= 0 && fcntl(at, F_SETFL, flags & ~O_NONBLOCK) == 0 && copyData(at, to);
        if (to >= 0)
            close(to);
        // Leaves no partly written copy behind.
        if (!ok)
            QFile::remove(destination);
    }
    close(at);
    return ok;
}
