/*
 * Builds the per-user paths of the program and keeps its folders and files owner-only through
 * direct system calls. The data folder is the base: the temp root lies below it, the clone folder
 * and the reply file below that, and asking for a deeper path first creates or repairs the folders
 * above it. The two reply functions are a pair, one producing the argument value and the other
 * turning it back into bytes. Relative names from outside are checked as text first and then
 * against the links on disk.
 */
#include "platform/oscompat/kivopaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isOwnDirectory(const struct stat &info)
{
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
}

// The link-free form of a path inside root (canonical), or empty when a component is a link
// that leads out of root or nowhere. Components that do not exist are kept as they are.
QString resolveInside(const QString &canonicalRoot, const QStringList &parts)
{
    QString current = canonicalRoot;
    for (int i = 0; i < parts.size(); ++i) {
        // Each step continues from the resolved place: if /r/a links to /r/x, the parts a, b lead
        // to a check of /r/x/b.
        const QString next = current + QLatin1Char('/') + parts.at(i);
        struct stat info{};
        if (::lstat(QFile::encodeName(next).constData(), &info) != 0) {
            // Other errors, such as ENOTDIR when a file stands where a folder is needed, leave the
            // path undecided and so refuse it.
            if (errno != ENOENT)
                return QString();
            // Nothing below a missing component exists either.
            QStringList rest = parts.mid(i);
            return current + QLatin1Char('/') + rest.join(QLatin1Char('/'));
        }
        if (S_ISLNK(info.st_mode)) {
            const QString target = QFileInfo(next).canonicalFilePath();
            if (target.isEmpty())
                return QString(); // dangling: writing through it would create its target
            // The added slash keeps siblings out: for the root /r/app, the target /r/app2 shares
            // the bare prefix but lies outside.
            if (target != canonicalRoot && !target.startsWith(canonicalRoot + QLatin1Char('/')))
                return QString();
            current = target;
        } else {
            current = next;
        }
    }
    return current;
}

// Creates the missing folders of a clean absolute path from the top down, each with mode 0700.
bool makeMissingFolders(const QString &clean)
{
    const QByteArray path = QFile::encodeName(clean);
    struct stat info{};
    if (::stat(path.constData(), &info) == 0)
        return S_ISDIR(info.st_mode);
    const QString parent = QFileInfo(clean).absolutePath();
    // The recursion ends at the nearest existing ancestor; "/" is its own parent, which the
    // comparison catches.
    if (parent != clean && !makeMissingFolders(parent))
        return false;
    // Another process may create the folder between stat and mkdir, so EEXIST counts as success;
    // kivoMakePrivateFolder checks type and owner of the final folder afterwards.
    return ::mkdir(path.constData(), 0700) == 0 || errno == EEXIST;
}

} // namespace

QString kivoExecutableName(const QString &base)
{
    if (base.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        return base.left(base.size() - 4);
    return base;
}

QString kivoUserDataFolder()
{
    // The parent is taken from the path itself: the location need not exist yet.
    const QString location = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    // A location /h/share/App gives /h/share/RiloVideoConference, so programs differing only in
    // application name share one folder.
    const QString folder = QFileInfo(location).absolutePath() + QStringLiteral("/RiloVideoConference");
    kivoMakePrivateFolder(folder);
    return folder;
}

bool kivoMakePrivateFolder(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    const QByteArray path = QFile::encodeName(clean);
    struct stat info{};
    // A folder the user links elsewhere is taken where it leads.
    if (::stat(path.constData(), &info) != 0) {
        if (!makeMissingFolders(clean) || ::stat(path.constData(), &info) != 0)
            return false;
    }
    if (!isOwnDirectory(info))
        return false;
    // The mask covers setuid, setgid and sticky bits too, so a mode of 02700 is also reset.
    if ((info.st_mode & 07777) != 0700)
        return ::chmod(path.constData(), 0700) == 0;
    return true;
}

bool kivoMakePrivateFile(const QString &file, int *error)
{
    int reason = 0;
    bool ok = false;
    // Without O_TRUNC an existing file keeps its content; O_NOFOLLOW makes open fail when the last
    // component is a link.
    const int fd = file.isEmpty() ? -1
                                  : ::open(QFile::encodeName(file).constData(),
                                           O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file.isEmpty()) {
        reason = ENOENT;
    } else if (fd < 0) {
        reason = errno;
    } else {
        struct stat info{};
        // Checks and mode change go through the descriptor, so they concern the very file that was
        // opened, even if the path is renamed meanwhile.
        if (::fstat(fd, &info) != 0)
            reason = errno;
        else if (!S_ISREG(info.st_mode) || info.st_uid != ::getuid())
            reason = EPERM;
        else if ((info.st_mode & 07777) != 0600 && ::fchmod(fd, 0600) != 0)
            reason = errno;
        ok = reason == 0;
        ::close(fd);
    }
    if (error)
        *error = reason;
    return ok;
}

void kivoRepairPrivateFile(const QString &file)
{
    const QByteArray path = QFile::encodeName(file);
    struct stat info{};
    // lstat reports a link as a link, which fails the regular-file test, so its target keeps its
    // mode.
    if (::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid())
        return;
    if ((info.st_mode & 07777) != 0600)
        ::chmod(path.constData(), 0600);
}

QString kivoUpgradeTempRoot()
{
    const QString folder = kivoUserDataFolder() + QStringLiteral("/tmp");
    kivoMakePrivateFolder(folder);
    return folder;
}

QString kivoUpgradeCloneFolder()
{
    return kivoUpgradeTempRoot() + QStringLiteral("/RiloVideoConferenceUpgradeAppClone");
}

QString kivoUpgradeReplyArgument(const QString &percentEncodedReply)
{
    // One argument, with its option and the closing NUL, stays below the kernel's limit.
    constexpr int kArgumentLimit = 128 * 1024;
    // sizeof counts the closing NUL, hence the -1: the option takes 16 bytes, and a reply of up to
    // 131055 characters still fits inline.
    const int optionLength = int(sizeof("--response_json=")) - 1;
    if (optionLength + percentEncodedReply.size() + 1 <= kArgumentLimit)
        return percentEncodedReply;
    const QString path = kivoUpgradeTempRoot() + QStringLiteral("/upgrade-reply.json");
    QFile file(path);
    // The file must exist with mode 0600 before QFile opens it, as QFile would create a missing
    // one with the umask's mode.
    if (!kivoMakePrivateFile(path) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    const QByteArray reply = QByteArray::fromPercentEncoding(percentEncodedReply.toLatin1());
    // flush hands Qt's buffer to the kernel here, so a full disk is noticed before the path is
    // returned.
    if (file.write(reply) != reply.size() || !file.flush())
        return QString();
    return path;
}

bool kivoReadUpgradeReplyArgument(const QString &value, QByteArray *reply)
{
    if (!value.startsWith(QLatin1Char('/'))) {
        *reply = QByteArray::fromPercentEncoding(value.toLatin1());
        return true;
    }
    reply->clear();
    const QFileInfo info(value);
    const QString root = QFileInfo(kivoUpgradeTempRoot()).canonicalFilePath();
    struct stat status{};
    // Comparing the canonical parent with the root resolves ".." and linked folders, and refuses
    // files in subfolders; lstat then refuses a link as the file itself.
    if (root.isEmpty() || QFileInfo(info.absolutePath()).canonicalFilePath() != root
        || ::lstat(QFile::encodeName(value).constData(), &status) != 0 || !S_ISREG(status.st_mode)
        || status.st_uid != ::getuid())
        return false;
    QFile file(value);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *reply = file.readAll();
    return true;
}

QString kivoSafeChild(const QString &root, const QString &relative)
{
    if (root.isEmpty() || relative.isEmpty())
        return QString();
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty())
        return QString();
    if (relative.startsWith(QLatin1Char('/')) || relative.startsWith(QLatin1Char('\\')))
        return QString();

    QString normalised = relative;
    // With backslashes as separators, "a\..\b" splits into three parts and is refused for its
    // "..".
    normalised.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = normalised.split(QLatin1Char('/'));
    QStringList kept;
    for (const QString &part : parts) {
        // An empty part also arises from "a//b" or a trailing slash, so those names are refused
        // too.
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return QString();
        if (part.size() >= 2 && part.at(1) == QLatin1Char(':'))
            return QString();
        for (const QChar c : part) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                return QString();
        }
        kept << part;
    }
    return resolveInside(canonicalRoot, kept);
}

bool kivoIsOwnRealDirectory(const QString &path)
{
    struct stat info{};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
}

bool kivoIsFolderTreeWritable(const QString &folder)
{
    const QFileInfo root(folder);
    if (!root.isDir() || ::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        return false;
    // Hidden adds dot files and System adds special files such as sockets, which the listing would
    // otherwise omit.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // Links have no influence on the result, and skipping them keeps a link to a parent folder
        // from causing endless recursion.
        if (entry.isSymLink())
            continue;
        if (entry.isDir() ? !kivoIsFolderTreeWritable(entry.filePath())
                          : ::access(QFile::encodeName(entry.filePath()).constData(), W_OK) != 0)
            return false;
    }
    return true;
}
