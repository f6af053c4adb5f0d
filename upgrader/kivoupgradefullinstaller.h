#pragma once
// Installs a full package: an installer program that runs silently with "/S". Its digest and the
// free space are checked, the listed programs are ended, the package runs, and when it fails the
// installed folder is restored from the backup.

#include "upgrader/kivoupgradeinstaller.h"

#include <QPair>

#include <memory>

class KivoUpgradeFullInstallerPrivate;

class KivoUpgradeFullInstaller : public KivoUpgradeInstaller
{
    Q_OBJECT

public:
    explicit KivoUpgradeFullInstaller(QObject *parent = nullptr);
    ~KivoUpgradeFullInstaller() override;

    // The file list is not used by a full package.
    void install(const QString &packagePath, const QVector<Kivo::Upgrade::KivoOnlineVersionInfo> &fileList) override;
    // Takes effect only before the package is started.
    void abort() override;
    // False while the package runs.
    bool canAbort() const override;
    void rollback() override;

private slots:
    void onCheckSumFinished();
    void onInstallExecFinished();
    void onRollbackFinished();

private:
    // Pool-thread tasks: 0 digest equal, -1 digest differs, -2 no package.
    static int checkPackage(const QString &packagePath, const QString &expectedMd5);
    // (exit code is 0, exit code); -2 when it did not start, -1 when it crashed.
    static QPair<bool, int> runPackage(const QString &packagePath);

    std::unique_ptr<KivoUpgradeFullInstallerPrivate> d;
};
