/*
 * Applies an archive of changed files to an installed folder in up to three background tasks:
 * check and unpack, apply, and, when applying fails or is aborted, restore from the backup. Each
 * task is a static function that works on copied arguments, and its watcher brings the result back
 * to a slot, which starts the next task or emits installFinished. The private object carries the
 * unpacked paths and the touched entries from one stage to the next. The abort flag is shared with
 * the applying task, so it can change while that task runs.
 */
#include "upgrader/kivoupgradeincrementinstaller.h"

#include "platform/kivoutils/kivosysteminfo.h"
#include "platform/oscompat/kivocrashhandler.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivopaths.h"
#include "upgrader/kivoupgradefilesystem.h"
#include "upgrader/kivoupgradeincrementinstallerprivate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QtConcurrent>

#include <sys/stat.h>
#include <unistd.h>

using Kivo::Upgrade::KivoOnlineVersionInfo;

namespace {

constexpr const char *kModule = "Upgrade Increment Installer";
// Each failed pass is followed by ending the listed processes again; after five failed passes
// rollbackFiles turns to restoring the whole folder.
constexpr int kRollbackPasses = 5;

const char *boolText(bool value)
{
    return value ? "true" : "false";
}

// True for anything at the path, a dangling link included.
bool pathExists(const QString &path)
{
    // exists() follows links and is false for a dangling one, so isSymLink() has to be asked as
    // well.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Link is separate from File and Folder so that a link is replaced, removed or recreated as itself
// and not as what it points to.
enum class Kind { Missing, Link, Folder, File, Other };

Kind kindOf(const QString &path)
{
    struct stat info{};
    // lstat does not follow a link at the end of the path. Any error it returns is reported as
    // Missing, not just an absent file.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return Kind::Missing;
    if (S_ISLNK(info.st_mode))
        return Kind::Link;
    if (S_ISDIR(info.st_mode))
        return Kind::Folder;
    return S_ISREG(info.st_mode) ? Kind::File : Kind::Other;
}

// What the link at path holds, as written; empty when it cannot be read.
QString linkText(const QString &path)
{
    // readlink adds no terminator and cuts long text silently. A result that fills the buffer may
    // therefore be cut, and is refused: 4095 bytes are accepted, 4096 give an empty string.
    QByteArray text(4096, '\0');
    const ssize_t size = ::readlink(QFile::encodeName(path).constData(), text.data(), size_t(text.size()));
    if (size <= 0 || size >= text.size())
        return QString();
    text.truncate(int(size));
    return QFile::decodeName(text);
}

// Where a new file is written before it is renamed over path: a hidden name beside it.
QString besidePath(const QString &path)
{
    // For example /opt/app/a.so gives /opt/app/.a.so.upgrading. Staying in the target's folder
    // keeps both names on one file system, which a plain rename needs.
    const QFileInfo info(path);
    return info.path() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".upgrading");
}

// Clears a left-over of an earlier run at the place of the copy; never follows a link there.
bool clearBeside(const QString &beside)
{
    // A folder under this name is left alone and gives false, so the caller gives up before it
    // copies anything.
    const Kind kind = kindOf(beside);
    return kind == Kind::Missing || (kind != Kind::Folder && KivoUpgradeFileSystem::current()->remove(beside));
}

// Bytes that must be free on one volume. The folder serves the log message; the decision uses
// storage and need.
struct VolumeNeed
{
    QString folder;
    QStorageInfo storage;
    quint64 need = 0;
};

// install_folder as the lookup compares it: "/" separators, one separator trimmed at each end.
QString entryFolder(const KivoOnlineVersionInfo &entry)
{
    QString folder = entry.install_folder;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return KivoUpgradeInstaller::trimSeparators(folder);
}

} // namespace

// The watchers are children of the installer and are deleted by the QObject base after d is gone.
// Queued connections let the slots run from the event loop of the installer's thread, not from
// inside the code that reports the end of a task.
KivoUpgradeIncrementInstaller::KivoUpgradeIncrementInstaller(QObject *parent)
    : KivoUpgradeInstaller(parent)
    , d(std::make_unique<KivoUpgradeIncrementInstallerPrivate>(this))
{
    KIVO_LOG(kModule, "[%s][%s] install zip temp dir:%s", qPrintable(d->unpackDir));
    d->checkWatcher = new QFutureWatcher<QPair<int, QStringList>>(this);
    d->upgradeWatcher = new QFutureWatcher<QPair<bool, FileList>>(this);
    d->rollbackWatcher = new QFutureWatcher<bool>(this);
    connect(d->checkWatcher, &QFutureWatcherBase::finished, this, &KivoUpgradeIncrementInstaller::onCheckSumFinished,
            Qt::QueuedConnection);
    connect(d->upgradeWatcher, &QFutureWatcherBase::finished, this,
            &KivoUpgradeIncrementInstaller::onUpgradeAppFinished, Qt::QueuedConnection);
    connect(d->rollbackWatcher, &QFutureWatcherBase::finished, this,
            &KivoUpgradeIncrementInstaller::onRollbackFinished, Qt::QueuedConnection);
}

// cancel() can keep a queued task from starting but cannot stop a function started by
// QtConcurrent::run, hence the abort flag as well. upgradeFiles holds the flag through a shared
// pointer, so it may read it after the installer is destroyed. The other two tasks do not look at
// it and run to their end.
KivoUpgradeIncrementInstaller::~KivoUpgradeIncrementInstaller()
{
    d->checkWatcher->cancel();
    d->upgradeWatcher->cancel();
    d->rollbackWatcher->cancel();
    // A file task still running stops before its next file.
    setAborted(true);
}

// The unpacking folder is created along with the private object, so a failure there shows up here,
// and installFinished is then emitted before install returns. The package path must be set before
// checkPackageSum, which reads it back; the file list waits in d until the check has succeeded.
void KivoUpgradeIncrementInstaller::install(const QString &packagePath, const FileList &fileList)
{
    if (d->unpackDir.isEmpty()) {
        KIVO_LOG(kModule, "[%s][%s] fail to make install package zip temp directory");
        emit installFinished(InstallMakeTempDirFailed, -1);
        return;
    }
    setPackagePath(packagePath);
    d->fileList = fileList;
    checkPackageSum();
}

// Collects all inputs on the calling thread, so the task reads no member of the installer. The
// outcome arrives in onCheckSumFinished.
void KivoUpgradeIncrementInstaller::checkPackageSum()
{
    const QString package = packagePath();
    const QString expectedMd5 = pkgMd5();
    KIVO_LOG(kModule, "[%s][%s] path:%s, md5:%s, pkg unzip path:%s", qPrintable(package),
             qPrintable(expectedMd5), qPrintable(d->unpackDir));
    d->checkWatcher->setFuture(QtConcurrent::run(&KivoUpgradeIncrementInstaller::checkAndUnpack, package,
                                                 expectedMd5, d->unpackDir, backupDirPath(),
                                                 installedApplicationDirPath()));
}

// Goes from the cheap tests to the costly ones and unpacks only after the file, digest, size and
// space checks have passed. Each failure has a negative code that onCheckSumFinished turns into an
// install result.
QPair<int, QStringList> KivoUpgradeIncrementInstaller::checkAndUnpack(const QString &packagePath,
                                                                     const QString &expectedMd5,
                                                                     const QString &unpackDir,
                                                                     const QString &backupDir,
                                                                     const QString &installedDir)
{
    KivoCrashHandler::prepareThread();
    if (!QFileInfo(packagePath).isFile()) {
        KIVO_LOG(kModule, "[%s][%s] package is not exist");
        return qMakePair(-1, QStringList());
    }

    const QString md5 = QString::fromLatin1(getFileChecksum(packagePath, QCryptographicHash::Md5).toHex()).toUpper();
    // An empty local digest is refused on its own, because it would otherwise equal an empty
    // expected one. Upper case on both sides makes the comparison ignore the case of the hex
    // digits.
    if (md5.isEmpty() || md5 != expectedMd5.toUpper()) {
        KIVO_LOG(kModule, "[%s][%s] package md5 is different: online is %s, local is %s",
                 qPrintable(expectedMd5), qPrintable(md5));
        return qMakePair(-2, QStringList());
    }

    // The sizes the archive gives for its files: unpacking writes no more than that (a file
    // whose data does not match its size fails), so the limit and the space check hold.
    const qint64 content = KivoUpgradeIncrementInstallerPrivate::contentSize(packagePath);
    // Negative means that the archive could not be opened or listed. A sum too large for 64 bits
    // comes back as the largest qint64, so it fails the limit test below and does not wrap to a
    // small number.
    if (content < 0)
        return qMakePair(-4, QStringList());
    if (content > KivoUpgradeIncrementInstallerPrivate::kMaxContentSize) {
        KIVO_LOG(kModule, "[%s][%s] package content is too large: %lld bytes, limit:%lld bytes",
                 static_cast<long long>(content),
                 static_cast<long long>(KivoUpgradeIncrementInstallerPrivate::kMaxContentSize));
        return qMakePair(-4, QStringList());
    }

    // The unpacked files go to the unpacking folder, and their copies beside the installed
    // files before they replace them; both may be on one volume.
    const quint64 backupSize = Kivo::Upgrade::KivoSystemInfo::direcotrySize(backupDir);
    // With a 300 MB backup and 80 MB of content, the unpacking volume needs max(300, 80) = 300 MB
    // and the installed volume 80 MB. If both folders are on one volume, the single record asks
    // for 380 MB.
    QVector<VolumeNeed> volumes;
    volumes.append({unpackDir, QStorageInfo(unpackDir), qMax(backupSize, quint64(content))});
    const QStorageInfo installedStorage(installedDir);
    // Volumes are merged only when both are valid and agree in mount point and device; otherwise
    // each keeps its own record.
    if (installedStorage.isValid() && volumes.first().storage.isValid()
        && installedStorage.rootPath() == volumes.first().storage.rootPath()
        && installedStorage.device() == volumes.first().storage.device())
        volumes.first().need += quint64(content);
    else
        volumes.append({installedDir, installedStorage, quint64(content)});
    for (const VolumeNeed &volume : qAsConst(volumes)) {
        // A volume that cannot be determined is skipped, not treated as full. A negative byte
        // count is raised to 0 first, since -1 cast to quint64 would be the largest value and
        // would pass for any need.
        if (!volume.storage.isValid() || quint64(qMax<qint64>(0, volume.storage.bytesAvailable())) >= volume.need)
            continue;
        KIVO_LOG(kModule, "[%s][%s] %s, bytes available:%lld MB, need:%lld MB", qPrintable(volume.folder),
                 static_cast<long long>(volume.storage.bytesAvailable() / 1000 / 1000),
                 static_cast<long long>(volume.need / 1000 / 1000));
        return qMakePair(-3, QStringList());
    }

    const QStringList files = KivoUpgradeIncrementInstallerPrivate::unpackPackage(packagePath, unpackDir);
    // unpackPackage returns an empty list for a failure as well as for an archive without files,
    // so a package holding nothing but folder entries also ends as -4.
    if (files.isEmpty()) {
        KIVO_LOG(kModule, "[%s][%s] package is empty");
        return qMakePair(-4, QStringList());
    }
    return qMakePair(1, files);
}

void KivoUpgradeIncrementInstaller::onCheckSumFinished()
{
    const QPair<int, QStringList> result = d->checkWatcher->result();
    KIVO_LOG(kModule, "[%s][%s] %d", result.first);
    d->extractedFiles = result.second;
    switch (result.first) {
    case 1:
        // An abort requested during the check is honoured here, before any process is ended or
        // installBegin is emitted. Later aborts are seen by upgradeFiles and end in a rollback,
        // not in InstallAborted.
        if (isAborted()) {
            emit installFinished(InstallAborted, -1);
            return;
        }
        killProcessShouldBeKilled();
        emit installBegin();
        // Drops the entries of an earlier run, so that a rollback cannot act on them before this
        // run has delivered its own.
        d->doneEntries.clear();
        d->upgradeWatcher->setFuture(QtConcurrent::run(&KivoUpgradeIncrementInstaller::upgradeFiles, abortFlag(),
                                                       d->extractedFiles, d->fileList, installedApplicationDirPath(),
                                                       QDir::toNativeSeparators(d->unpackDir)));
        return;
    case -1:
        KIVO_LOG(kModule, "[%s][%s] package is not exist");
        emit installFinished(InstallPackageNotExist, -1);
        return;
    case -2:
        KIVO_LOG(kModule, "[%s][%s] pending upgrade package's md5 is not equal to online's md5");
        emit installFinished(InstallHashCompareFailed, -1);
        return;
    // Lack of space and a failed unpacking share InstallDecompressFailed; the second argument, -1
    // here and -2 below, tells them apart.
    case -3:
        KIVO_LOG(kModule, "[%s][%s] decompress failed, disk is full");
        emit installFinished(InstallDecompressFailed, -1);
        return;
    default:
        KIVO_LOG(kModule, "[%s][%s] decompress failed");
        emit installFinished(InstallDecompressFailed, -2);
        return;
    }
}

// The unpacked files drive the loop, not the list: a listed entry without a file in the package is
// not acted on, even if it asks for an erase. A failed file does not end the loop; ok stays false
// and the caller rolls back what was touched. Only an abort stops it early.
QPair<bool, KivoUpgradeIncrementInstaller::FileList>
KivoUpgradeIncrementInstaller::upgradeFiles(std::shared_ptr<const std::atomic_bool> aborted, const QStringList &files,
                                            const FileList &fileList, const QString &installedDir,
                                            const QString &unpackDir)
{
    KivoCrashHandler::prepareThread();
    bool ok = true;
    FileList done;
    for (const QString &path : files) {
        // Relaxed order is enough because the flag is a bare stop signal and publishes no other
        // data. An abort before the first file returns an empty list, for which the rollback
        // succeeds at once.
        if (aborted->load(std::memory_order_relaxed)) {
            ok = false;
            break;
        }
        const QFileInfo file(path);
        QString folder = QDir::toNativeSeparators(file.path());
        // With unpackDir /tmp/u, the file /tmp/u/bin/x/a.so gives /bin/x and, once trimmed, bin/x.
        // A file at the top of the package gives an empty folder. This is the form findEntry
        // compares with.
        if (folder.startsWith(unpackDir))
            folder.remove(0, unpackDir.size());
        folder = trimSeparators(folder);
        const KivoOnlineVersionInfo entry = findEntry(fileList, file.fileName(), folder);

        const char *failure = nullptr;
        bool success = true;
        bool touched = false;
        QString target;
        switch (entry.file_flag) {
        case KivoOnlineVersionInfo::FileAppend:
            target = entryPath(installedDir, entry);
            success = !target.isEmpty() && append(path, target, &touched);
            failure = "fail append file";
            break;
        case KivoOnlineVersionInfo::FileErase:
            target = entryPath(installedDir, entry);
            success = !target.isEmpty() && erase(target, &touched);
            failure = "fail erase file";
            break;
        case KivoOnlineVersionInfo::FileUpgrade:
            target = entryPath(installedDir, entry);
            success = !target.isEmpty() && upgrade(path, target, &touched);
            failure = "fail upgrade file";
            break;
        // An entry with any other flag is passed over: it is neither recorded as touched nor
        // counted as a failure.
        default:
            continue;
        }
        // Whatever began to change is restored on failure, also when the action itself failed.
        if (touched)
            done << entry;
        if (success)
            continue;
        // entryPath refused the entry, so its raw names are put together for the log message only.
        if (target.isEmpty())
            target = entry.install_folder + QLatin1Char('/') + entry.file_name;
        KIVO_LOG(kModule, "[%s][%s] %s, from %s to %s", failure, qPrintable(path), qPrintable(target));
        ok = false;
    }
    return qMakePair(ok, done);
}

// Name and folder must both match exactly, including case. A file of the same name in another
// folder is logged and the search goes on; of duplicate entries the first one wins. The folder has
// to come in already trimmed and with "/" separators.
KivoOnlineVersionInfo KivoUpgradeIncrementInstaller::findEntry(const FileList &fileList, const QString &name,
                                                               const QString &folder)
{
    for (const KivoOnlineVersionInfo &entry : fileList) {
        if (entry.file_name != name)
            continue;
        const QString entryDir = entryFolder(entry);
        if (entryDir == folder)
            return entry;
        KIVO_LOG(kModule, "[%s][%s] find file have same name, name:%s, folder:%s", qPrintable(entry.file_name),
                 qPrintable(entryDir));
    }
    KIVO_LOG(kModule, "[%s][%s] could not find file, name:%s, folder:%s", qPrintable(name),
             qPrintable(folder));
    return KivoOnlineVersionInfo();
}

// Used with the installed folder and with the backup folder as root, so one entry gives two
// parallel paths: bin and a.so become /opt/app/bin/a.so below /opt/app. An empty result makes the
// action or the restore fail.
QString KivoUpgradeIncrementInstaller::entryPath(const QString &root, const KivoOnlineVersionInfo &entry)
{
    // The file name is one component; the folder is checked to stay below root. The file itself
    // is not resolved, so a link there is replaced or removed as a link.
    const QString name = entry.file_name;
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QString();
    }
    const QString folder = entryFolder(entry);
    // An entry without a folder belongs directly in root, so root itself is resolved;
    // canonicalFilePath is empty when root does not exist, which refuses the entry.
    const QString base = folder.isEmpty() ? QFileInfo(root).canonicalFilePath() : kivoSafeChild(root, folder);
    if (base.isEmpty())
        return QString();
    return QDir::toNativeSeparators(base + QLatin1Char('/') + name);
}

bool KivoUpgradeIncrementInstaller::erase(const QString &target, bool *touched)
{
    // A target that is already gone counts as success and leaves touched unset, so a rollback does
    // not deal with this entry. A dangling link counts as present and is removed.
    if (!pathExists(target)) {
        KIVO_LOG(kModule, "[%s][%s] erase, target is not exist, %s", qPrintable(target));
        return true;
    }
    // A folder is never removed in place of a file.
    if (kindOf(target) == Kind::Folder)
        return false;
    *touched = true;
    return KivoUpgradeFileSystem::current()->remove(target);
}

bool KivoUpgradeIncrementInstaller::replaceFile(const QString &source, const QString &target, bool *touched)
{
    KivoUpgradeFileSystem *fileSystem = KivoUpgradeFileSystem::current();
    const QString beside = besidePath(target);
    *touched = true;
    // The order matters: a left-over file or link has to be gone before the copy is written under
    // that name. A failure here returns before target itself has been changed.
    if (!clearBeside(beside) || !fileSystem->copyFile(source, beside))
        return false;
    if (fileSystem->rename(beside, target))
        return true;
    // The rename failed, so target is still what it was and just the finished copy has to go.
    fileSystem->remove(beside);
    return false;
}

// A missing target is normal here and is merely logged. Unlike upgrade, a folder at the target
// does not end the call early: the attempt goes on and touched gets set.
bool KivoUpgradeIncrementInstaller::append(const QString &source, const QString &target, bool *touched)
{
    // The old file stays in place until the new one is complete beside it; a folder cannot be
    // replaced by a file.
    if (!pathExists(target))
        KIVO_LOG(kModule, "[%s][%s] append, target is not exist, %s", qPrintable(target));
    else if (kindOf(target) == Kind::Folder)
        KIVO_LOG(kModule, "[%s][%s] append file, remove failed %s", qPrintable(target));
    const QString folder = QFileInfo(target).absolutePath();
    // touched is set before the folders are made, so that a rollback reaches restoreEntry, which
    // removes them again. The result of mkpath is not read: without the folder the copy in
    // replaceFile cannot be written, and that failure is returned.
    if (!QFileInfo(folder).isDir()) {
        KIVO_LOG(kModule, "[%s][%s] directory is not exist, create:%s", qPrintable(folder));
        *touched = true;
        QDir().mkpath(folder);
    }
    const bool copied = replaceFile(source, target, touched);
    KIVO_LOG(kModule, "[%s][%s] append, is copied:%s, from %s to %s", boolText(copied), qPrintable(source),
             qPrintable(target));
    return copied;
}

// Differs from append in refusing a folder at the target before anything is touched, so such an
// entry fails the run but is not itself rolled back. A missing target is no failure; the file is
// then simply added.
bool KivoUpgradeIncrementInstaller::upgrade(const QString &source, const QString &target, bool *touched)
{
    if (!pathExists(target)) {
        KIVO_LOG(kModule, "[%s][%s] erase, target is not exist, %s", qPrintable(target));
    } else if (kindOf(target) == Kind::Folder) {
        KIVO_LOG(kModule, "[%s][%s] upgrade file, erase failed %s", qPrintable(target));
        return false;
    }
    return append(source, target, touched);
}

// The kinds on both sides choose the work: two folders need nothing, no backup means that the
// installed file is removed, and anything else is copied from the backup. Repeating the call on a
// restored entry gives the same state, which lets rollbackFiles run several passes over the same
// list.
bool KivoUpgradeIncrementInstaller::restoreEntry(const QString &source, const QString &target,
                                                 const QString &installedDir)
{
    KivoUpgradeFileSystem *fileSystem = KivoUpgradeFileSystem::current();
    const Kind backupKind = kindOf(source);
    const Kind installedKind = kindOf(target);
    bool ok = true;
    if (backupKind == Kind::Folder && installedKind == Kind::Folder) {
        // Folders are not replaced by the actions: nothing changed there.
    } else if (backupKind == Kind::Missing) {
        // A file the upgrade added. A folder there is none of its work.
        if (installedKind != Kind::Missing && installedKind != Kind::Folder && !fileSystem->remove(target)) {
            KIVO_LOG(kModule, "[%s][%s] fail remove %s", qPrintable(target));
            ok = false;
        }
    } else {
        const QString beside = besidePath(target);
        bool placed = clearBeside(beside);
        // A link is rebuilt from its stored text, so a relative or dangling link comes back as it
        // was, without copying the file it points to.
        if (placed && backupKind == Kind::Link) {
            const QString text = linkText(source);
            placed = !text.isEmpty() && fileSystem->makeLink(text, beside);
        } else if (placed) {
            // Only a regular file is copied. A folder or special file in the backup leaves placed
            // false, and the entry is reported as not restored.
            placed = backupKind == Kind::File && fileSystem->copyFile(source, beside);
        }
        if (placed && !fileSystem->rename(beside, target)) {
            fileSystem->remove(beside);
            placed = false;
        }
        if (!placed) {
            KIVO_LOG(kModule, "[%s][%s] fail copy from %s to %s", qPrintable(source), qPrintable(target));
            ok = false;
        }
    }
    // Folders the upgrade made for the entry go again when they are empty.
    const QString root = QFileInfo(installedDir).canonicalFilePath();
    QString folder = QFileInfo(target).path();
    QString backupFolder = QFileInfo(source).path();
    // For target /opt/app/a/b/x with neither a nor a/b in the backup, this removes /opt/app/a/b,
    // then /opt/app/a, and stops at /opt/app, which does not start with "/opt/app/". The added
    // slash also keeps a neighbour such as /opt/app2 from matching. Both paths climb in step, so
    // each folder is compared with its counterpart in the backup.
    while (ok && !root.isEmpty() && folder.startsWith(root + QLatin1Char('/')) && !pathExists(backupFolder)) {
        // rmdir refuses a folder that still has content, for instance files of entries not yet
        // restored. That ends the climb but does not count as a failure.
        if (!QDir().rmdir(folder))
            break;
        folder = QFileInfo(folder).path();
        backupFolder = QFileInfo(backupFolder).path();
    }
    return ok;
}

void KivoUpgradeIncrementInstaller::onUpgradeAppFinished()
{
    const QPair<bool, FileList> result = d->upgradeWatcher->result();
    // Stored before the result is examined, because rollback() reads the entries from d.
    d->doneEntries = result.second;
    KIVO_LOG(kModule, "[%s][%s] %s", boolText(result.first));
    if (!result.first) {
        KIVO_LOG(kModule, "[%s][%s] fail to upgrade app's files, ready rollback");
        rollback();
        return;
    }
    // The package is deleted only after the files have been applied; if the deletion fails, that
    // is logged and the install goes on.
    if (!QFile::remove(packagePath()))
        KIVO_LOG(kModule, "[%s][%s] fail to remove local package:%s", qPrintable(packagePath()));
    // The new files are already in place at this point, so a failed start is reported without
    // rolling them back.
    if (!runAppProcess()) {
        KIVO_LOG(kModule, "[%s][%s] fail to run application process.");
        emit installFinished(InstallRunAppProcessFailed, -1);
        return;
    }
    emit installFinished(InstallSucceeded, 0);
}

// Restores the entries recorded in d->doneEntries; with none recorded, the task succeeds without
// changing a file. The processes are ended first, as they were before the upgrade, so that they do
// not keep running while their files are swapped.
void KivoUpgradeIncrementInstaller::rollback()
{
    killProcessShouldBeKilled();
    const QString backup = backupDirPath();
    const QString target = installedApplicationDirPath();
    KIVO_LOG(kModule, "[%s][%s] backup app path:%s, target eapp path:%s", qPrintable(backup),
             qPrintable(target));
    d->rollbackWatcher->setFuture(QtConcurrent::run(&KivoUpgradeIncrementInstaller::rollbackFiles, backup, target,
                                                    d->doneEntries, processesShouldKill()));
}

// A failed entry does not stop its pass: the others are still restored, and the next pass goes
// through the whole list again. Processes are ended after each failed pass, including the fifth,
// so also right before the whole folder is restored.
bool KivoUpgradeIncrementInstaller::rollbackFiles(const QString &backupDir, const QString &installedDir,
                                                  const FileList &done, const QStringList &processNames)
{
    KivoCrashHandler::prepareThread();
    if (done.isEmpty())
        return true;
    for (int pass = 0; pass < kRollbackPasses; ++pass) {
        bool allOk = true;
        for (auto it = done.crbegin(); it != done.crend(); ++it) {
            const QString source = entryPath(backupDir, *it);
            const QString target = entryPath(installedDir, *it);
            KIVO_LOG(kModule, "[%s][%s] ready rollback %s to %s", qPrintable(source), qPrintable(target));
            // An entry whose path is refused on either side spoils the pass and so leads on to the
            // restore of the whole folder.
            if (source.isEmpty() || target.isEmpty() || !restoreEntry(source, target, installedDir))
                allOk = false;
        }
        if (allOk)
            return true;
        killProcessShouldBeKilled(processNames, installedDir);
        KIVO_LOG(kModule, "[%s][%s] try rollback %d times", pass);
    }
    return restoreWholeFolder(kModule, backupDir, installedDir, processNames);
}

// A successful rollback still ends the install with InstallRollbackSucceeded, not
// InstallSucceeded. The failure that caused the rollback is not passed on here.
void KivoUpgradeIncrementInstaller::onRollbackFinished()
{
    const bool ok = d->rollbackWatcher->result();
    KIVO_LOG(kModule, "[%s][%s] %d", int(ok));
    emit installFinished(ok ? InstallRollbackSucceeded : InstallRollbackFailed, ok ? 0 : -1);
}

// Sets the flag and returns without waiting. Once the last file has been applied, or while a
// rollback runs, the flag no longer changes the outcome.
void KivoUpgradeIncrementInstaller::abort()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    setAborted(true);
}

// Holds in every state, even during a rollback, which does not react to abort().
bool KivoUpgradeIncrementInstaller::canAbort() const
{
    return true;
}
