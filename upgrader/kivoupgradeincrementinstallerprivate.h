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

    // The most a package may hold, in bytes of its unpacked files.
    static constexpr qint64 kMaxContentSize = qint64(1) << 30;

    // The sum of the sizes the archive's directory gives for its files; -1 when it cannot be
    // read.
    static qint64 contentSize(const QString &packagePath);
    // Unpacks the zip archive entry by entry into folder; the written files' paths. Empty when
    // the archive is unusable, holds no file, names a link or a path outside the folder (then
    // nothing is written), or an entry's data does not unpack to the entry's size (then what
    // was written is removed). A file gets the entry's permission bits without the group's and
    // others' write bits (0755 or 0644 at most), and is always readable and writable for us.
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
