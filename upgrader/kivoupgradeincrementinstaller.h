#pragma once
// Installs an incremental package: a zip archive of the changed files, applied file by file as
// the package's file list says (add, remove, replace). The digest, the package's content size
// and the free space are checked, the archive is unpacked into a temporary folder, the listed
// programs are ended, the files are applied and the client is started. A new file is written
// beside its target and renamed over it, so a target is always the old file or the new one. A
// failed or aborted run restores every touched file (or, when that does not work, the whole
// folder) from the backup and reports a failed rollback when anything stays unrestored.
// Changes to the installed folder go through KivoUpgradeFileSystem.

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
    // (1, unpacked files); -1 no package, -2 digest differs, -3 no space to unpack or install
    // (the backup folder's size or the package's content size on the unpacking folder's volume,
    // the content size once more on the installed folder's), -4 nothing unpacked (or the
    // archive is unusable, holds more than the content limit, names a path outside the folder,
    // or an entry's data is damaged).
    static QPair<int, QStringList> checkAndUnpack(const QString &packagePath, const QString &expectedMd5,
                                                  const QString &unpackDir, const QString &backupDir,
                                                  const QString &installedDir);
    // (every action succeeded, the entries whose target the task began to change, in order).
    static QPair<bool, FileList> upgradeFiles(std::shared_ptr<const std::atomic_bool> aborted,
                                              const QStringList &files, const FileList &fileList,
                                              const QString &installedDir, const QString &unpackDir);
    // Brings every touched entry back to its state in the backup, last touched first; true only
    // when all of them (or, after that failed, the whole folder) could be restored.
    static bool rollbackFiles(const QString &backupDir, const QString &installedDir, const FileList &done,
                              const QStringList &processNames);

    // The entry for the unpacked file name in the relative folder; an empty entry when none.
    static Kivo::Upgrade::KivoOnlineVersionInfo findEntry(const FileList &fileList, const QString &name,
                                                          const QString &folder);
    // root/install_folder/file_name; empty when the entry's names lead outside root.
    static QString entryPath(const QString &root, const Kivo::Upgrade::KivoOnlineVersionInfo &entry);
    // The actions. Each sets touched right before its first change below the installed folder;
    // a failed action leaves the target as it was (the old file or none).
    static bool append(const QString &source, const QString &target, bool *touched);
    static bool erase(const QString &target, bool *touched);
    static bool upgrade(const QString &source, const QString &target, bool *touched);
    // Puts a copy of source in place of target: the copy is written beside target and renamed
    // over it.
    static bool replaceFile(const QString &source, const QString &target, bool *touched);
    // Makes target what source is in the backup: the same file, the same link, or nothing; then
    // removes the empty folders above target that the backup lacks, up to installedDir.
    static bool restoreEntry(const QString &source, const QString &target, const QString &installedDir);

    std::unique_ptr<KivoUpgradeIncrementInstallerPrivate> d;
};
