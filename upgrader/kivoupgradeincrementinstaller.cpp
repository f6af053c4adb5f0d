#include "upgrader/kivoupgradeincrementinstaller.h"

#include "platform/kivoutils/kivosysteminfo.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivopaths.h"
#include "upgrader/kivoupgradeincrementinstallerprivate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QtConcurrent>

using Kivo::Upgrade::KivoOnlineVersionInfo;

namespace {

constexpr const char *kModule = "Upgrade Increment Installer";
constexpr int kRollbackPasses = 5;

const char *boolText(bool value)
{
    return value ? "true" : "false";
}

// True for anything at the path, a dangling link included.
bool pathExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// install_folder as the lookup compares it: "/" separators, one separator trimmed at each end.
QString entryFolder(const KivoOnlineVersionInfo &entry)
{
    QString folder = entry.install_folder;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return KivoUpgradeInstaller::trimSeparators(folder);
}

} // namespace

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

KivoUpgradeIncrementInstaller::~KivoUpgradeIncrementInstaller()
{
    d->checkWatcher->cancel();
    d->upgradeWatcher->cancel();
    d->rollbackWatcher->cancel();
    // A file task still running stops before its next file.
    setAborted(true);
}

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

void KivoUpgradeIncrementInstaller::checkPackageSum()
{
    const QString package = packagePath();
    const QString expectedMd5 = pkgMd5();
    KIVO_LOG(kModule, "[%s][%s] path:%s, md5:%s, pkg unzip path:%s", qPrintable(package),
             qPrintable(expectedMd5), qPrintable(d->unpackDir));
    d->checkWatcher->setFuture(QtConcurrent::run(&KivoUpgradeIncrementInstaller::checkAndUnpack, package,
                                                 expectedMd5, d->unpackDir, backupDirPath()));
}

QPair<int, QStringList> KivoUpgradeIncrementInstaller::checkAndUnpack(const QString &packagePath,
                                                                     const QString &expectedMd5,
                                                                     const QString &unpackDir,
                                                                     const QString &backupDir)
{
    if (!QFileInfo(packagePath).isFile()) {
        KIVO_LOG(kModule, "[%s][%s] package is not exist");
        return qMakePair(-1, QStringList());
    }

    const QString md5 = QString::fromLatin1(getFileChecksum(packagePath, QCryptographicHash::Md5).toHex()).toUpper();
    if (md5.isEmpty() || md5 != expectedMd5.toUpper()) {
        KIVO_LOG(kModule, "[%s][%s] package md5 is different: online is %s, local is %s",
                 qPrintable(expectedMd5), qPrintable(md5));
        return qMakePair(-2, QStringList());
    }

    const quint64 need = Kivo::Upgrade::KivoSystemInfo::direcotrySize(backupDir);
    const QStorageInfo storage(unpackDir);
    if (storage.isValid() && quint64(qMax<qint64>(0, storage.bytesAvailable())) < need) {
        KIVO_LOG(kModule, "[%s][%s] %s, bytes available:%lld MB, need:%lld MB", qPrintable(unpackDir),
                 static_cast<long long>(storage.bytesAvailable() / 1000 / 1000),
                 static_cast<long long>(need / 1000 / 1000));
        return qMakePair(-3, QStringList());
    }

    const QStringList files = KivoUpgradeIncrementInstallerPrivate::unpackPackage(packagePath, unpackDir);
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
        if (isAborted()) {
            emit installFinished(InstallAborted, -1);
            return;
        }
        killProcessShouldBeKilled();
        emit installBegin();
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

QPair<bool, KivoUpgradeIncrementInstaller::FileList>
KivoUpgradeIncrementInstaller::upgradeFiles(std::shared_ptr<const std::atomic_bool> aborted, const QStringList &files,
                                            const FileList &fileList, const QString &installedDir,
                                            const QString &unpackDir)
{
    bool ok = true;
    FileList done;
    for (const QString &path : files) {
        if (aborted->load(std::memory_order_relaxed)) {
            ok = false;
            break;
        }
        const QFileInfo file(path);
        QString folder = QDir::toNativeSeparators(file.path());
        if (folder.startsWith(unpackDir))
            folder.remove(0, unpackDir.size());
        folder = trimSeparators(folder);
        const KivoOnlineVersionInfo entry = findEntry(fileList, file.fileName(), folder);

        const char *failure = nullptr;
        bool success = true;
        QString target;
        switch (entry.file_flag) {
        case KivoOnlineVersionInfo::FileAppend:
            target = entryPath(installedDir, entry);
            success = !target.isEmpty() && append(path, target);
            failure = "fail append file";
            break;
        case KivoOnlineVersionInfo::FileErase:
            target = entryPath(installedDir, entry);
            success = !target.isEmpty() && erase(target);
            failure = "fail erase file";
            break;
        case KivoOnlineVersionInfo::FileUpgrade:
            target = entryPath(installedDir, entry);
            success = !target.isEmpty() && upgrade(path, target);
            failure = "fail upgrade file";
            break;
        default:
            continue;
        }
        if (success) {
            done << entry;
            continue;
        }
        if (target.isEmpty())
            target = entry.install_folder + QLatin1Char('/') + entry.file_name;
        KIVO_LOG(kModule, "[%s][%s] %s, from %s to %s", failure, qPrintable(path), qPrintable(target));
        ok = false;
    }
    return qMakePair(ok, done);
}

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
    const QString base = folder.isEmpty() ? QFileInfo(root).canonicalFilePath() : kivoSafeChild(root, folder);
    if (base.isEmpty())
        return QString();
    return QDir::toNativeSeparators(base + QLatin1Char('/') + name);
}

bool KivoUpgradeIncrementInstaller::erase(const QString &target)
{
    if (pathExists(target))
        return QFile::remove(target);
    KIVO_LOG(kModule, "[%s][%s] erase, target is not exist, %s", qPrintable(target));
    return true;
}

bool KivoUpgradeIncrementInstaller::append(const QString &source, const QString &target)
{
    if (!pathExists(target))
        KIVO_LOG(kModule, "[%s][%s] append, target is not exist, %s", qPrintable(target));
    else if (!QFile::remove(target))
        KIVO_LOG(kModule, "[%s][%s] append file, remove failed %s", qPrintable(target));
    const QString folder = QFileInfo(target).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        KIVO_LOG(kModule, "[%s][%s] directory is not exist, create:%s", qPrintable(folder));
        QDir().mkpath(folder);
    }
    const bool copied = QFile::copy(source, target);
    KIVO_LOG(kModule, "[%s][%s] append, is copied:%s, from %s to %s", boolText(copied), qPrintable(source),
             qPrintable(target));
    return copied;
}

bool KivoUpgradeIncrementInstaller::upgrade(const QString &source, const QString &target)
{
    if (!erase(target)) {
        KIVO_LOG(kModule, "[%s][%s] upgrade file, erase failed %s", qPrintable(target));
        return false;
    }
    return append(source, target);
}

void KivoUpgradeIncrementInstaller::onUpgradeAppFinished()
{
    const QPair<bool, FileList> result = d->upgradeWatcher->result();
    d->doneEntries = result.second;
    KIVO_LOG(kModule, "[%s][%s] %s", boolText(result.first));
    if (!result.first) {
        KIVO_LOG(kModule, "[%s][%s] fail to upgrade app's files, ready rollback");
        rollback();
        return;
    }
    if (!QFile::remove(packagePath()))
        KIVO_LOG(kModule, "[%s][%s] fail to remove local package:%s", qPrintable(packagePath()));
    if (!runAppProcess()) {
        KIVO_LOG(kModule, "[%s][%s] fail to run application process.");
        emit installFinished(InstallRunAppProcessFailed, -1);
        return;
    }
    emit installFinished(InstallSucceeded, 0);
}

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

bool KivoUpgradeIncrementInstaller::rollbackFiles(const QString &backupDir, const QString &installedDir,
                                                  const FileList &done, const QStringList &processNames)
{
    if (done.isEmpty())
        return true;
    for (int pass = 0; pass < kRollbackPasses; ++pass) {
        bool allOk = true;
        for (const KivoOnlineVersionInfo &entry : done) {
            const QString source = entryPath(backupDir, entry);
            const QString target = entryPath(installedDir, entry);
            KIVO_LOG(kModule, "[%s][%s] ready rollback %s to %s", qPrintable(source), qPrintable(target));
            if (!QFile::remove(target)) {
                allOk = false;
                KIVO_LOG(kModule, "[%s][%s] fail remove %s", qPrintable(target));
            }
            if (!QFile::copy(source, target)) {
                allOk = false;
                KIVO_LOG(kModule, "[%s][%s] fail copy from %s to %s", qPrintable(source),
                         qPrintable(target));
            }
        }
        if (allOk)
            return true;
        killProcessShouldBeKilled(processNames, installedDir);
        KIVO_LOG(kModule, "[%s][%s] try rollback %d times", pass);
    }
    return restoreWholeFolder(kModule, backupDir, installedDir, processNames);
}

void KivoUpgradeIncrementInstaller::onRollbackFinished()
{
    const bool ok = d->rollbackWatcher->result();
    KIVO_LOG(kModule, "[%s][%s] %d", int(ok));
    emit installFinished(ok ? InstallRollbackSucceeded : InstallRollbackFailed, ok ? 0 : -1);
}

void KivoUpgradeIncrementInstaller::abort()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    setAborted(true);
}

bool KivoUpgradeIncrementInstaller::canAbort() const
{
    return true;
}
