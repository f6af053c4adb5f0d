#pragma once
// State of an installer's base: the settings the upgrade flow hands over and the abort flag.

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class KivoUpgradeInstaller;

class KivoUpgradeInstallerPrivate
{
public:
    explicit KivoUpgradeInstallerPrivate(KivoUpgradeInstaller *owner);

    KivoUpgradeInstaller *owner;
    // Written on the GUI thread; running tasks hold a reference and read it.
    std::shared_ptr<std::atomic_bool> aborted;
    QString caller;
    QString packagePath;
    QString pkgMd5;
    QString pkgFileName;
    QString installedApplicationDirPath;
    QStringList processesShouldKill;
    QString backupDirPath;
};
