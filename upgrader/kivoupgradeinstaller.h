#pragma once
// Common base of the upgrade installers: the settings the upgrade flow hands over, the file and
// process operations shared by the installers, the start-up and the flow (folder copy, file
// digest, process query and end, client start), and the installer interface with its signals.
// Every install call ends with exactly one installFinished.

#include "platform/kivoupgradeutils/kivoonlineversioninfo.h"

#include <QCryptographicHash>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <memory>

class KivoUpgradeInstallerPrivate;

// Result of one installation; installFinished's subCode refines it.
enum InstallCode {
    InstallSucceeded = 300,          // package applied (incremental: and the client started)
    InstallAborted = 301,            // aborted before the installed folder was changed
    InstallRollbackFailed = 302,
    InstallRollbackSucceeded = 303,
    InstallBackupAppFailed = 304,
    InstallMakeTempDirFailed = 400,
    InstallHashCompareFailed = 401,
    InstallPackageNotExist = 402,
    InstallDiskSizeNotEnough = 403,
    InstallDecompressFailed = 404,   // subCode -1: no space to unpack, -2: nothing unpacked
    InstallDetachProcessFailed = 500,
    InstallChmodAppFailed = 501,
    InstallChmodUpgradeAppFailed = 502,
    InstallRunAppProcessFailed = 503
};
Q_DECLARE_METATYPE(InstallCode)

class KivoUpgradeInstaller : public QObject
{
    Q_OBJECT

public:
    explicit KivoUpgradeInstaller(QObject *parent = nullptr);
    ~KivoUpgradeInstaller() override;

    // Starts installing the package at packagePath.
    virtual void install(const QString &packagePath, const QVector<Kivo::Upgrade::KivoOnlineVersionInfo> &fileList) = 0;
    // Asks the installation to stop at its next check.
    virtual void abort() = 0;
    // Whether an abort can still take effect.
    virtual bool canAbort() const = 0;
    // Restores the installed folder from the backup; the base does nothing.
    virtual void rollback();

    void setCaller(const QString &caller);
    void setInstalledApplicationDirPath(const QString &path);
    void setPackagePath(const QString &path);
    void setPkgFileName(const QString &name);
    // Expected MD5 digest of the package, upper-case hexadecimal.
    void setPkgMd5(const QString &md5);
    // Program names ("KivoRecord.exe" or "KivoRecord") of the installed client to end before
    // its folder changes.
    void setProcessesShouldKill(const QStringList &names);
    // The backup of the installed folder: the running program's folder unless set.
    void setBackupDirPath(const QString &path);

    QString installedApplicationDirPath() const;
    QString packagePath() const;
    QString pkgMd5() const;
    QStringList processesShouldKill() const;
    QString backupDirPath() const;
    bool isAborted() const;
    void setAborted(bool aborted);

    // Copies the folder from into the folder to, sub-folder by sub-folder, hidden files, empty
    // folders and links (as links) included. names filters files at every depth: with exclude
    // the listed names are skipped, without it only they are copied. A copy never overwrites.
    // Stops at the first failure unless continueOnError. True when nothing failed.
    static bool copyFolder(const QString &from, const QString &to, const QStringList &names, bool exclude,
                           bool continueOnError);
    // Raw digest of the whole file; empty when it cannot be read.
    static QByteArray getFileChecksum(const QString &path, QCryptographicHash::Algorithm algorithm);
    // Whether this user runs the program imageName of the folder installedDir. The name is one
    // file-name component without wildcards; a trailing ".exe" is dropped.
    static bool isProcessRunning(const QString &imageName, const QString &installedDir);
    // Ends this user's processes of the program imageName of the folder installedDir.
    static void killProcess(const QString &imageName, const QString &installedDir);
    // Removes one leading and one trailing directory separator.
    static QString trimSeparators(const QString &path);

    // Ends every running program of processesShouldKill.
    void killProcessShouldBeKilled();
    // Starts the installed client detached; false when it is missing or does not start.
    bool runAppProcess();

signals:
    // The installer is about to change the installed folder.
    void installBegin();
    void installFinished(InstallCode code, int subCode);

protected:
    // The abort flag, for tasks that read it while they run.
    std::shared_ptr<const std::atomic_bool> abortFlag() const;
    // killProcessShouldBeKilled for tasks: the names and the folder are copies.
    static void killProcessShouldBeKilled(const QStringList &names, const QString &installedDir);
    // Up to five tries to make to a copy of from, entry by entry: each file or link of from is
    // copied beside its place in to and renamed over it, what from lacks is removed; after a
    // failed try the listed programs are ended. What cannot be restored stays in place (to is
    // never wiped). False when from is not a folder or a try never succeeded.
    static bool restoreWholeFolder(const char *module, const QString &from, const QString &to,
                                   const QStringList &processNames);

private:
    std::unique_ptr<KivoUpgradeInstallerPrivate> d;
};
