#pragma once
// State of an incremental installation: the unpacking folder, the file list, what was unpacked
// and applied, and the watchers of its tasks.

#include "platform/kivoupgradeutils/kivoonlineversioninfo.h"

#include <QFutureWatcher>
#include <QPair>
#include <QStringList>
#include <QVector>

class KivoUpgradeIncrementInstaller;

class KivoUpgradeIncrementInstallerPrivate
{
public:
    using FileList = QVector<Kivo::Upgrade::KivoOnlineVersionInfo>;

    explicit KivoUpgradeIncrementInstallerPrivate(KivoUpgradeIncrementInstaller *owner);
    // Removes the unpacking folder with its contents.
    ~KivoUpgradeIncrementInstallerPrivate();

    // Unpacks the zip archive entry by entry into folder; the written files' paths. Empty when
    // the archive is unusable, holds no file, or names a link or a path outside the folder (then
    // nothing is written).
    static QStringList unpackPackage(const QString &packagePath, const QString &folder);

    QStringList extractedFiles;
    FileList doneEntries;
    // Canonical path of the unpacking folder; empty when it could not be made.
    QString unpackDir;
    FileList fileList;
    QFutureWatcher<QPair<int, QStringList>> *checkWatcher = nullptr;
    QFutureWatcher<QPair<bool, FileList>> *upgradeWatcher = nullptr;
    QFutureWatcher<bool> *rollbackWatcher = nullptr;
    KivoUpgradeIncrementInstaller *owner;
};
