/*
 * Runs a full package as a chain of pool tasks: check the digest, run the package and, if that
 * fails, restore the backup. Each task reports through its own future watcher, whose slot on this
 * object's thread decides the next step, so the blocking work stays off that thread. The step
 * number ties the chain to abort(): 0 while checking, 2 once the package is about to run, 3 after
 * it has ended. Every path through the slots ends in one installFinished signal.
 */
#include "upgrader/kivoupgradefullinstaller.h"

#include "platform/kivoutils/kivosysteminfo.h"
#include "platform/oscompat/kivocrashhandler.h"
#include "platform/oscompat/kivolog.h"
#include "upgrader/kivoupgradefullinstallerprivate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStorageInfo>
#include <QtConcurrent>

namespace {

constexpr const char *kModule = "Upgrade";
const QString kSilentArgument = QStringLiteral("/S");

} // namespace

KivoUpgradeFullInstaller::KivoUpgradeFullInstaller(QObject *parent)
    : KivoUpgradeInstaller(parent)
    , d(std::make_unique<KivoUpgradeFullInstallerPrivate>(this))
{
    d->checkWatcher = new QFutureWatcher<int>(this);
    d->runWatcher = new QFutureWatcher<QPair<bool, int>>(this);
    d->rollbackWatcher = new QFutureWatcher<bool>(this);
    connect(d->checkWatcher, &QFutureWatcherBase::finished, this, &KivoUpgradeFullInstaller::onCheckSumFinished,
            Qt::QueuedConnection);
    connect(d->runWatcher, &QFutureWatcherBase::finished, this, &KivoUpgradeFullInstaller::onInstallExecFinished,
            Qt::QueuedConnection);
    connect(d->rollbackWatcher, &QFutureWatcherBase::finished, this, &KivoUpgradeFullInstaller::onRollbackFinished,
            Qt::QueuedConnection);
}

KivoUpgradeFullInstaller::~KivoUpgradeFullInstaller()
{
    // cancel() does not stop a task begun with QtConcurrent::run. The tasks are static functions
    // working on their own copies of the paths, so one that is still running does not use this
    // object.
    d->checkWatcher->cancel();
    d->runWatcher->cancel();
    d->rollbackWatcher->cancel();
}

void KivoUpgradeFullInstaller::install(const QString &packagePath,
                                       const QVector<Kivo::Upgrade::KivoOnlineVersionInfo> &fileList)
{
    Q_UNUSED(fileList)
    KIVO_LOG(kModule, "[%s][%s] entry");
    setPackagePath(packagePath);
    d->step = 0;
    const QString expectedMd5 = pkgMd5();
    KIVO_LOG(kModule, "[%s][%s] path:%s, online md5:%s", qPrintable(packagePath),
             qPrintable(expectedMd5));
    d->checkWatcher->setFuture(QtConcurrent::run(&KivoUpgradeFullInstaller::checkPackage, packagePath, expectedMd5));
}

int KivoUpgradeFullInstaller::checkPackage(const QString &packagePath, const QString &expectedMd5)
{
    KivoCrashHandler::prepareThread();
    const QFileInfo package(packagePath);
    if (!package.isFile()) {
        KIVO_LOG(kModule, "[%s][%s] file is not exist!");
        return -2;
    }
    KIVO_LOG(kModule, "[%s][%s] package info, name:%s, path:%s, size:%lld", qPrintable(package.fileName()),
             qPrintable(package.absolutePath()), static_cast<long long>(package.size()));
    const QString md5 = QString::fromLatin1(getFileChecksum(packagePath, QCryptographicHash::Md5).toHex()).toUpper();
    // The comparison is case-sensitive and the computed digest is upper case, so expectedMd5 has
    // to be upper case too. An empty digest never matches, not even an empty expected one.
    const bool equal = !md5.isEmpty() && md5 == expectedMd5;
    KIVO_LOG(kModule,
             "[%s][%s] KivoUpgradeFullInstaller::install check sum, package calc md5: %s, is md5 equal:%s",
             qPrintable(md5), equal ? "true" : "false");
    return equal ? 0 : -1;
}

void KivoUpgradeFullInstaller::onCheckSumFinished()
{
    const int result = d->checkWatcher->result();
    KIVO_LOG(kModule, "[%s][%s] %d", result);
    // Tested before the result: abort() cannot interrupt the digest check, so a request made
    // meanwhile takes effect here and wins over a failed check.
    if (isAborted()) {
        emit installFinished(InstallAborted, -1);
        return;
    }
    if (result == -1) {
        emit installFinished(InstallHashCompareFailed, -1);
        return;
    }
    if (result == -2) {
        emit installFinished(InstallPackageNotExist, -1);
        return;
    }

    const QString installed = installedApplicationDirPath();
    const quint64 need = Kivo::Upgrade::KivoSystemInfo::direcotrySize(backupDirPath());
    const QStorageInfo storage(installed);
    // The backup's size stands for the space needed, plus a tenth in reserve: a 500 MB backup asks
    // for 550 MB, so 540 MB free is refused. When the volume cannot be determined the test is
    // skipped.
    if (storage.isValid() && double(storage.bytesAvailable()) < double(need) * 1.1) {
        KIVO_LOG(kModule, "[%s][%s] %s, bytes available:%lld MB, need:%lld MB", qPrintable(installed),
                 static_cast<long long>(storage.bytesAvailable() / 1000 / 1000),
                 static_cast<long long>(need / 1000 / 1000));
        emit installFinished(InstallDiskSizeNotEnough, -1);
        return;
    }

    killProcessShouldBeKilled();
    emit installBegin();
    // Set before the task is queued, so abort() is already ignored while the package waits for a
    // pool thread.
    d->step = 2;
    const QString package = packagePath();
    KIVO_LOG(kModule, "[%s][%s] process command:%s %s", qPrintable(package),
             qPrintable(kSilentArgument));
    d->runWatcher->setFuture(QtConcurrent::run(&KivoUpgradeFullInstaller::runPackage, package));
}

QPair<bool, int> KivoUpgradeFullInstaller::runPackage(const QString &packagePath)
{
    KivoCrashHandler::prepareThread();
    // A downloaded package arrives without its exec bit.
    QFile::setPermissions(packagePath, QFile::permissions(packagePath) | QFile::ExeOwner | QFile::ReadOwner);
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(packagePath, QStringList{kSilentArgument});
    // -1 waits without a time limit, here and for the end of the process; a package that never
    // exits keeps this pool thread busy and the installation open.
    if (!process.waitForStarted(-1))
        return qMakePair(false, -2);
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit)
        return qMakePair(false, -1);
    // Read only after a normal exit, as the exit code means nothing after a crash. A code of 3
    // gives (false, 3).
    const int code = process.exitCode();
    return qMakePair(code == 0, code);
}

void KivoUpgradeFullInstaller::onInstallExecFinished()
{
    d->step = 3;
    const QPair<bool, int> result = d->runWatcher->result();
    KIVO_LOG(kModule, "[%s][%s] success:%s, return code:%d", result.first ? "true" : "false", result.second);
    if (result.first) {
        emit installFinished(InstallSucceeded, 0);
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] fail to run upgrade process, ready rollback");
    // Reached for a package that did not start as well as for one that crashed or returned an
    // error; the code is only logged, and the final signal comes from the rollback.
    rollback();
}

void KivoUpgradeFullInstaller::rollback()
{
    // A listed program may have been started again since the first round, so they are ended once
    // more before the folder is restored.
    killProcessShouldBeKilled();
    const QString from = backupDirPath();
    const QString to = installedApplicationDirPath();
    KIVO_LOG(kModule, "[%s][%s] ready rollback, from %s to %s", qPrintable(from), qPrintable(to));
    d->rollbackWatcher->setFuture(
        QtConcurrent::run(&KivoUpgradeInstaller::restoreWholeFolder, kModule, from, to, processesShouldKill()));
}

void KivoUpgradeFullInstaller::onRollbackFinished()
{
    const bool ok = d->rollbackWatcher->result();
    KIVO_LOG(kModule, "[%s][%s] %d", int(ok));
    // A successful rollback also carries code 0, so a receiver has to look at the first value to
    // tell it from a successful installation.
    emit installFinished(ok ? InstallRollbackSucceeded : InstallRollbackFailed, ok ? 0 : -1);
}

void KivoUpgradeFullInstaller::abort()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // From step 2 on the request is dropped silently, without a signal.
    if (d->step < 2)
        setAborted(true);
}

bool KivoUpgradeFullInstaller::canAbort() const
{
    return d->step != 2;
}
