#pragma once
// The installers' file system for tests that need a failure the machine cannot make: calls whose
// path contains a chosen text fail, after a chosen number of them went through (a disk that
// fills up, a file that cannot be replaced or restored). Everything else goes to the real file
// system. It is installed while it lives; calls may come from the installers' pool tasks.

#include "upgrader/kivoupgradefilesystem.h"

#include <QMutex>
#include <QVector>

class KivoUpgradeFaultyFileSystem : public KivoUpgradeFileSystem
{
public:
    enum Operation { Copy = 1, Rename = 2, Remove = 4, Link = 8 };

    KivoUpgradeFaultyFileSystem();
    ~KivoUpgradeFaultyFileSystem() override;

    // Calls of the operations (a combination of Operation) whose path (the new file of a copy
    // or a link, the new name of a rename, the removed path) contains pathPart fail once
    // passing of them have gone through; failing of them fail (-1: all that follow).
    void failWhere(int operations, const QString &pathPart, int passing = 0, int failing = -1);
    // How many calls failed so far.
    int failures() const;

    bool copyFile(const QString &source, const QString &target) override;
    bool rename(const QString &from, const QString &to) override;
    bool remove(const QString &path) override;
    bool makeLink(const QString &target, const QString &path) override;

private:
    struct Fault
    {
        int operations = 0;
        QString pathPart;
        int passing = 0;
        int failing = -1;
    };

    // True when this call is to fail.
    bool fails(Operation operation, const QString &path);

    mutable QMutex m_mutex;
    QVector<Fault> m_faults;
    int m_failures = 0;
};
