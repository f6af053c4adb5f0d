#pragma once
// Installs an incremental package: a zip archive of the changed files, applied file by file as
// the package's file list says (add, remove, replace). The digest and the free space are checked,
// the archive is unpacked into a temporary folder, the listed programs are ended, the files are
// applied and the client is started; a failed or aborted run restores the touched files (or, when
// that does not work, the whole folder) from the backup.

#include "upgrader/kivoupgradeinstaller.h"

#include <QPair>

#include <memory>

class KivoUpgradeIncrementInstallerPrivate;

class KivoUpgradeIncrementInstaller : public KivoUpgradeInstaller
{
    Q_OBJECT

public:
    using FileList = QVector<Kivo::Upgrade::KivoOnlineVersionInfo>;

    explicit KivoUpgradeIncrementInstaller(QObject *parent = nullptr);
    ~KivoUpgradeIncrementInstaller() override;

    void install(const QString &packagePath, const FileList &fileList) override;
    // Takes effect at the check's result or before the next file.
    void abort() override;
    bool canAbort() const override;
    void rollback() override;

    void checkPackageSum();

protected slots:
    void onCheckSumFinished();
    void onUpgradeAppFinished();
    void onRollbackFinished();

private:
    // Pool-thread tasks.
    // (1, unpacked files); -1 no package, -2 digest differs, -3 no space to unpack, -4 nothing
    // unpacked (or the archive is unusable or names a path outside the folder).
    static QPair<int, QStringList> checkAndUnpack(const QString &packagePath, const QString &expectedMd5,
                                                  const QString &unpackDir, const QString &backupDir);
    // (every action succeeded, the entries whose action succeeded).
    static QPair<bool, FileList> upgradeFiles(std::shared_ptr<const std::atomic_bool> aborted,
                                              const QStringList &files, const FileList &fileList,
                                              const QString &installedDir, const QString &unpackDir);
    static bool rollbackFiles(const QString &backupDir, const QString &installedDir, const FileList &done,
                              const QStringList &processNames);

    // The entry for the unpacked file name in the relative folder; an empty entry when none.
    static Kivo::Upgrade::KivoOnlineVersionInfo findEntry(const FileList &fileList, const QString &name,
                                                          const QString &folder);
    // root/install_folder/file_name; empty when the entry's names lead outside root.
    static QString entryPath(const QString &root, const Kivo::Upgrade::KivoOnlineVersionInfo &entry);
    static bool append(const QString &source, const QString &target);
    static bool erase(const QString &target);
    static bool upgrade(const QString &source, const QString &target);

    std::unique_ptr<KivoUpgradeIncrementInstallerPrivate> d;
};
