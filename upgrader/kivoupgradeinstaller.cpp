/*
 * Holds an upgrade's settings and does the file and process work that concrete installers build
 * on. Copying walks a source folder level by level, classifies each entry without following links,
 * and hands files and links to the current KivoUpgradeFileSystem. Restoring goes from the backup
 * to the installed folder: restoreWholeFolder repeats restoreFolder, which uses restoreEntry for
 * files and links, and ends the named programs after a failed pass. The process calls first turn a
 * received name into a path inside the installed folder, so a name that fails this check matches
 * no process.
 */
#include "upgrader/kivoupgradeinstaller.h"

#include "platform/oscompat/kivocrashhandler.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivopaths.h"
#include "platform/oscompat/kivoprocess.h"
#include "upgrader/kivoupgradeconstants.h"
#include "upgrader/kivoupgradefilesystem.h"
#include "upgrader/kivoupgradeinstallerprivate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char *kModule = "Upgrade Installer";
// Full passes over the folder before restoreWholeFolder gives up; the log counts them from 0 to 4.
constexpr int kRollbackTries = 5;

// The program name as a file of the installed folder: one component, no wildcard; a received
// "X.exe" is "X". Empty when the name cannot be one.
QString validProgramName(const QString &imageName)
{
    const QString name = kivoExecutableName(imageName);
    // "." and ".." would name the installed folder itself or its parent instead of a program in
    // it.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    // One bad character rejects the whole name, nothing is stripped: "../KivoRecord" contains a
    // slash and gives an empty result, not "KivoRecord".
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('*') || c == QLatin1Char('?')
            || c == QLatin1Char('[') || c == QLatin1Char(']') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QString();
    }
    return name;
}

// Joins the checked name to the folder. An empty result means there is no such program, and
// callers must stop there; it covers both a rejected name and an unset folder.
QString programPath(const QString &imageName, const QString &installedDir)
{
    const QString name = validProgramName(imageName);
    if (name.isEmpty()) {
        KIVO_LOG(kModule, "[%s][%s] not a program name:%s", qPrintable(imageName));
        return QString();
    }
    if (installedDir.isEmpty())
        return QString();
    return QDir(installedDir).filePath(name);
}

enum class EntryKind { Missing, Link, Folder, File, Special };

// Uses lstat, so a link is reported as a link even when it points to a folder. The copy and
// restore walks rely on this to stay inside their own tree. Every lstat failure counts as Missing,
// including a path that may not be searched.
EntryKind entryKind(const QString &path)
{
    struct stat info{};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return EntryKind::Missing;
    if (S_ISLNK(info.st_mode))
        return EntryKind::Link;
    if (S_ISDIR(info.st_mode))
        return EntryKind::Folder;
    if (S_ISREG(info.st_mode))
        return EntryKind::File;
    return EntryKind::Special;
}

// A link is copied as the same link; a plain file with its permissions. Neither overwrites.
bool copyEntry(const QString &source, const QString &target, EntryKind kind)
{
    KivoUpgradeFileSystem *fileSystem = KivoUpgradeFileSystem::current();
    if (kind == EntryKind::Link) {
        const QByteArray sourceName = QFile::encodeName(source);
        // readlink adds no terminating zero and cuts a long target without an error. A result that
        // fills the buffer may therefore be cut and is refused; the longest accepted target has
        // 4095 bytes. A target "lib.so.1" returns 8, and the array is shortened to those 8 bytes.
        QByteArray link(4096, '\0');
        const ssize_t size = ::readlink(sourceName.constData(), link.data(), size_t(link.size()));
        if (size < 0 || size >= link.size())
            return false;
        link.truncate(int(size));
        return fileSystem->makeLink(QFile::decodeName(link), target);
    }
    return fileSystem->copyFile(source, target);
}

// The helpers below log under the name of the method they work for, so that all lines of one
// restore can be found together.
const char kRestoreFunction[] = "KivoUpgradeInstaller::restoreWholeFolder";

// Puts the backup's file or link in place of the installed entry: copied beside it first, then
// renamed over it, so that an entry that cannot be restored stays as it is. An installed folder
// in its place goes first (a real folder of this user only).
bool restoreEntry(const char *module, const QString &source, const QString &target, EntryKind kind)
{
    KivoUpgradeFileSystem *fileSystem = KivoUpgradeFileSystem::current();
    const QFileInfo info(target);
    // For /opt/kivo/app this is /opt/kivo/.app.restoring. Staying in the same folder lets the
    // final rename replace the entry without moving data between file systems.
    const QString beside = info.path() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".restoring");
    // A file or link cannot be renamed over a folder, so a folder in the target's place has to go
    // first. From here on each step runs only if the one before it succeeded.
    bool placed = entryKind(target) != EntryKind::Folder
                  || (kivoIsOwnRealDirectory(target) && QDir(target).removeRecursively());
    // An interrupted restore can leave its temporary copy behind. It is removed because copyEntry
    // does not overwrite; a folder of that name is not touched and makes the restore of this entry
    // fail.
    const EntryKind besideKind = entryKind(beside);
    placed = placed && (besideKind == EntryKind::Missing || (besideKind != EntryKind::Folder && fileSystem->remove(beside)));
    placed = placed && copyEntry(source, beside, kind);
    if (placed && !fileSystem->rename(beside, target)) {
        // The copy is complete but could not take its place; it is removed so that no stray hidden
        // file stays in the installed folder.
        fileSystem->remove(beside);
        placed = false;
    }
    if (!placed)
        kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] fail copy from %s to %s", module, kRestoreFunction,
                     qPrintable(source), qPrintable(target));
    return placed;
}

// Makes the installed folder hold what the backup holds, entry by entry (restoreEntry; folders
// walked alike), and removes what the backup lacks. What cannot be restored or removed stays
// in place. True when nothing failed.
bool restoreFolder(const char *module, const QString &from, const QString &to)
{
    KivoUpgradeFileSystem *fileSystem = KivoUpgradeFileSystem::current();
    // The top folder may be reached through a link.
    if (!QDir().mkpath(to))
        return false;
    bool ok = true;
    // Names found in the backup; the second loop deletes everything else from the installed
    // folder.
    QSet<QString> kept;
    const QDir source(from);
    for (const QFileInfo &entry : source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString name = entry.fileName();
        const QString target = QDir(to).filePath(name);
        const EntryKind kind = entryKind(entry.filePath());
        // Recorded before the outcome is known and for every kind of entry. If only successes were
        // recorded, an installed file whose restore failed would be deleted by the second loop. An
        // entry that is neither file, link nor folder is not restored, but its installed namesake
        // stays too.
        kept.insert(name);
        if (kind == EntryKind::Folder) {
            // Below the top, a file or link in a folder's place goes first.
            const EntryKind targetKind = entryKind(target);
            const bool cleared = targetKind == EntryKind::Folder || targetKind == EntryKind::Missing || fileSystem->remove(target);
            // "&& ok" stands last on purpose: with ok first, one earlier failure would skip the
            // remaining restores. As written, each entry gets its attempt and ok only remembers
            // that something failed.
            ok = cleared && restoreFolder(module, entry.filePath(), target) && ok;
        }
        else if (kind == EntryKind::File || kind == EntryKind::Link)
            ok = restoreEntry(module, entry.filePath(), target, kind) && ok;
    }
    // Listed after the first loop, so it sees the folder as just restored. With a, b in the backup
    // and a, b, c installed, only c is removed.
    for (const QFileInfo &entry : QDir(to).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (kept.contains(entry.fileName()))
            continue;
        const QString path = entry.filePath();
        kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] remove what the backup lacks: %s", module, kRestoreFunction,
                     qPrintable(path));
        // Only a real folder is removed with its contents. A link to a folder has the kind Link
        // and goes through remove(), which takes the link's own path, not the contents behind it.
        const bool removed = entryKind(path) == EntryKind::Folder
                                 ? kivoIsOwnRealDirectory(path) && QDir(path).removeRecursively()
                                 : fileSystem->remove(path);
        ok = removed && ok;
    }
    return ok;
}

} // namespace

KivoUpgradeInstaller::KivoUpgradeInstaller(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<KivoUpgradeInstallerPrivate>(this))
{
    // Queued connections look up argument types by name at run time; without this registration,
    // installFinished could not be delivered to a receiver in another thread.
    qRegisterMetaType<InstallCode>("InstallCode");
}

KivoUpgradeInstaller::~KivoUpgradeInstaller() = default;

void KivoUpgradeInstaller::rollback()
{
}

void KivoUpgradeInstaller::setCaller(const QString &caller)
{
    KIVO_LOG(kModule, "[%s][%s] caller:%s", qPrintable(caller));
    d->caller = caller;
}

// While this path is empty, programPath finds no program: queries answer false, nothing is ended,
// and runAppProcess fails.
void KivoUpgradeInstaller::setInstalledApplicationDirPath(const QString &path)
{
    KIVO_LOG(kModule, "[%s][%s] path:%s", qPrintable(path));
    d->installedApplicationDirPath = path;
}

void KivoUpgradeInstaller::setPackagePath(const QString &path)
{
    KIVO_LOG(kModule, "[%s][%s] path:%s", qPrintable(path));
    d->packagePath = path;
}

void KivoUpgradeInstaller::setPkgFileName(const QString &name)
{
    KIVO_LOG(kModule, "[%s][%s] name:%s", qPrintable(name));
    d->pkgFileName = name;
}

void KivoUpgradeInstaller::setPkgMd5(const QString &md5)
{
    KIVO_LOG(kModule, "[%s][%s] md5:%s", qPrintable(md5));
    d->pkgMd5 = md5;
}

void KivoUpgradeInstaller::setProcessesShouldKill(const QStringList &names)
{
    KIVO_LOG(kModule, "[%s][%s] process:%s", qPrintable(names.join(QLatin1Char(','))));
    d->processesShouldKill = names;
}

void KivoUpgradeInstaller::setBackupDirPath(const QString &path)
{
    KIVO_LOG(kModule, "[%s][%s] path:%s", qPrintable(path));
    d->backupDirPath = path;
}

QString KivoUpgradeInstaller::installedApplicationDirPath() const
{
    return d->installedApplicationDirPath;
}

QString KivoUpgradeInstaller::packagePath() const
{
    return d->packagePath;
}

QString KivoUpgradeInstaller::pkgMd5() const
{
    return d->pkgMd5;
}

QStringList KivoUpgradeInstaller::processesShouldKill() const
{
    return d->processesShouldKill;
}

QString KivoUpgradeInstaller::backupDirPath() const
{
    // The fallback is worked out on each call and needs a living QCoreApplication; backupDirPath
    // itself stays empty.
    return d->backupDirPath.isEmpty() ? QCoreApplication::applicationDirPath() : d->backupDirPath;
}

bool KivoUpgradeInstaller::isAborted() const
{
    // Relaxed order is enough because the flag announces no other data. Code that starts to pass
    // results along with it would need a stronger order.
    return d->aborted->load(std::memory_order_relaxed);
}

void KivoUpgradeInstaller::setAborted(bool aborted)
{
    d->aborted->store(aborted, std::memory_order_relaxed);
}

// The shared pointer keeps the flag alive for a task that outlives the installer, and the const
// type leaves such a task read access only.
std::shared_ptr<const std::atomic_bool> KivoUpgradeInstaller::abortFlag() const
{
    return d->aborted;
}

// Handles one level at a time: first the files and links, then each sub-folder through a recursive
// call with the same filter. A failure inside a sub-folder comes back as false and either ends
// this level too or, with continueOnError, only marks the result. What was already copied is not
// taken back.
bool KivoUpgradeInstaller::copyFolder(const QString &from, const QString &to, const QStringList &names, bool exclude,
                                      bool continueOnError)
{
    KIVO_LOG(kModule, "[%s][%s] from %s to %s", qPrintable(from), qPrintable(to));
    // The top folder may be reached through a link; below it links are copied as links.
    if (!QFileInfo(from).isDir() || to.isEmpty()) {
        KIVO_LOG(kModule, "[%s][%s] folder is not exist, %s", qPrintable(from));
        return false;
    }

    // Sorting by name makes the order repeatable, so a copy that stops at its first failure stops
    // at the same place each time.
    const QDir source(from, QString(), QDir::Name | QDir::IgnoreCase);
    const QFileInfoList entries =
        source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // An empty folder is reproduced, unless only some names are asked for.
    const bool mirror = names.isEmpty() || exclude;
    if (entries.isEmpty() && mirror && !QDir().mkpath(to)) {
        KIVO_LOG(kModule, "[%s][%s] fail copy folder from %s to %s", qPrintable(from),
                 qPrintable(to));
        return false;
    }

    bool ok = true;
    QStringList folders;
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        const EntryKind kind = entryKind(entry.filePath());
        if (kind == EntryKind::Folder) {
            // Folders bypass the name filter; names applies only to what lies in them.
            folders << name;
            continue;
        }
        // With names {a} and exclude set, a gives true == true and is skipped, while b is copied.
        // Without exclude, a gives true == false and is copied, while b gives false == false and
        // is skipped. An empty list filters nothing, whatever exclude says.
        if (!names.isEmpty() && names.contains(name) == exclude)
            continue;
        const QString target = QDir(to).filePath(name);
        // Pipes, sockets and devices hold no content to install; reading one could block.
        if (kind == EntryKind::Special || kind == EntryKind::Missing) {
            KIVO_LOG(kModule, "[%s][%s] skip special file %s", qPrintable(entry.filePath()));
            continue;
        }
        // The target folder is made when the first entry is about to be copied, so a search for
        // certain names leaves no empty folders where none matched.
        if (!QDir().mkpath(to) || !copyEntry(entry.filePath(), target, kind)) {
            KIVO_LOG(kModule, "[%s][%s] fail copy from %s to %s", qPrintable(entry.filePath()),
                     qPrintable(target));
            ok = false;
            if (!continueOnError)
                return false;
        }
    }

    for (const QString &name : qAsConst(folders)) {
        const QString sourceFolder = source.filePath(name);
        const QString targetFolder = QDir(to).filePath(name);
        if (!copyFolder(sourceFolder, targetFolder, names, exclude, continueOnError)) {
            KIVO_LOG(kModule, "[%s][%s] fail copy folder from %s to %s", qPrintable(sourceFolder),
                     qPrintable(targetFolder));
            ok = false;
            if (!continueOnError)
                return false;
        }
    }
    return ok;
}

// Reads through the hash in blocks, so a large package is not loaded into memory at once. The
// result is raw bytes: an MD5 has 16 and must be turned into 32 upper-case hexadecimal digits
// before it can be compared with pkgMd5. An empty file still has a digest, so an empty result can
// only mean failure.
QByteArray KivoUpgradeInstaller::getFileChecksum(const QString &path, QCryptographicHash::Algorithm algorithm)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        KIVO_LOG(kModule, "[%s][%s] file open failed, %s", qPrintable(path));
        return QByteArray();
    }
    QCryptographicHash hash(algorithm);
    // A read that breaks off early would otherwise give a valid-looking digest of only part of the
    // file.
    if (!hash.addData(&file) || !file.atEnd()) {
        KIVO_LOG(kModule, "[%s][%s] file read failed, %s", qPrintable(path));
        return QByteArray();
    }
    return hash.result();
}

bool KivoUpgradeInstaller::isProcessRunning(const QString &imageName, const QString &installedDir)
{
    if (imageName.isEmpty())
        return false;
    KIVO_LOG(kModule, "[%s][%s] name:%s", qPrintable(imageName));
    // A rejected name or an unset folder answers false here, before the process table is
    // consulted.
    const QString program = programPath(imageName, installedDir);
    if (program.isEmpty())
        return false;
    // Without a process table there is no answer; the program then counts as running.
    if (!QFileInfo(QStringLiteral("/proc/self")).exists())
        return true;
    return !processesOf(program).isEmpty();
}

// Does nothing for an empty name, a rejected name or an unset folder, and reports no result; a
// caller that must know has to ask isProcessRunning afterwards.
void KivoUpgradeInstaller::killProcess(const QString &imageName, const QString &installedDir)
{
    if (imageName.isEmpty())
        return;
    KIVO_LOG(kModule, "[%s][%s] name:%s", qPrintable(imageName));
    const QString program = programPath(imageName, installedDir);
    if (!program.isEmpty())
        endProcessesOf(program);
}

// Removes at most one separator per end: "/opt/kivo/" becomes "opt/kivo", "//a" becomes "/a", and
// "/" becomes empty because the second test already sees the shortened string.
QString KivoUpgradeInstaller::trimSeparators(const QString &path)
{
    QString result = path;
    const QChar separator = QDir::separator();
    if (result.startsWith(separator))
        result.remove(0, 1);
    if (result.endsWith(separator))
        result.chop(1);
    return result;
}

void KivoUpgradeInstaller::killProcessShouldBeKilled()
{
    killProcessShouldBeKilled(d->processesShouldKill, d->installedApplicationDirPath);
}

void KivoUpgradeInstaller::killProcessShouldBeKilled(const QStringList &names, const QString &installedDir)
{
    for (const QString &name : names) {
        // When the process table is unavailable isProcessRunning answers true, so the attempt to
        // end the program is still made.
        if (isProcessRunning(name, installedDir)) {
            KIVO_LOG(kModule, "[%s][%s] %s app is running, try kill", qPrintable(name));
            killProcess(name, installedDir);
        }
    }
}

bool KivoUpgradeInstaller::runAppProcess()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    const QString folder = d->installedApplicationDirPath;
    // An unset folder must give an empty path here: QDir of an empty string means the current
    // directory, and a program could then be picked up from there.
    const QString program =
        folder.isEmpty() ? QString() : QDir::toNativeSeparators(QDir(folder).filePath(kivoExecutableName(kKivoUpgradeMainAppName)));
    KIVO_LOG(kModule, "[%s][%s] app process path: %s", qPrintable(program));
    if (program.isEmpty() || !QFileInfo(program).isFile()) {
        KIVO_LOG(kModule, "[%s][%s] file is not exist");
        return false;
    }
    // The folder also becomes the client's working directory. True only says that the process was
    // started, not that it keeps running.
    return QProcess::startDetached(program, QStringList(), folder);
}

bool KivoUpgradeInstaller::restoreWholeFolder(const char *module, const QString &from, const QString &to,
                                              const QStringList &processNames)
{
    // A pool task of its own in the full installer.
    KivoCrashHandler::prepareThread();
    // Without a backup there is nothing to restore from: the target is left as it is.
    if (!QFileInfo(from).isDir() || to.isEmpty()) {
        kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] backup folder is not exist, %s", module, kRestoreFunction,
                     qPrintable(from));
        return false;
    }
    // Entry by entry, never by wiping the folder first: a file that cannot be restored stays as
    // it is, and so does everything else that could not be.
    for (int i = 0; i < kRollbackTries; ++i) {
        kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] restore the whole folder %s from %s", module, kRestoreFunction,
                     qPrintable(to), qPrintable(from));
        // Each pass starts again from the top. That is harmless for entries already restored, as
        // they are replaced by the same content once more.
        if (restoreFolder(module, from, to))
            return true;
        // Programs are looked up in the folder being restored, and only after a failed pass, so a
        // restore that succeeds at once ends no process. This also runs after the fifth failure,
        // before false is returned.
        killProcessShouldBeKilled(processNames, to);
        kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] try rollback %d times", module, kRestoreFunction, i);
    }
    return false;
}
