/*
 * Puts planned failures in front of the real file operations. Each override asks fails() first and
 * reaches the base class only when no rule fails the call, so a failed call changes nothing on
 * disk. The rules and the failure count share one mutex.
 */
#include "tests/upgrader/kivoupgradefaultyfilesystem.h"

#include <QMutexLocker>

KivoUpgradeFaultyFileSystem::KivoUpgradeFaultyFileSystem()
{
    install(this);
}

KivoUpgradeFaultyFileSystem::~KivoUpgradeFaultyFileSystem()
{
    install(nullptr);
}

void KivoUpgradeFaultyFileSystem::failWhere(int operations, const QString &pathPart, int passing, int failing)
{
    QMutexLocker lock(&m_mutex);
    m_faults.append({operations, pathPart, passing, failing});
}

int KivoUpgradeFaultyFileSystem::failures() const
{
    QMutexLocker lock(&m_mutex);
    return m_failures;
}

bool KivoUpgradeFaultyFileSystem::fails(Operation operation, const QString &path)
{
    QMutexLocker lock(&m_mutex);
    bool result = false;
    // No early exit: each matching rule counts the call, even when another has already failed it.
    for (Fault &fault : m_faults) {
        if (!(fault.operations & operation) || !path.contains(fault.pathPart))
            continue;
        // With passing 1 and failing 2, the first matching call goes through, the next two fail
        // and later ones pass. A failing of -1 is not counted down, so it does not run out.
        if (fault.passing > 0) {
            --fault.passing;
        } else if (fault.failing != 0) {
            result = true;
            if (fault.failing > 0)
                --fault.failing;
        }
    }
    // Counted once per call, however many rules failed it.
    if (result)
        ++m_failures;
    return result;
}

bool KivoUpgradeFaultyFileSystem::copyFile(const QString &source, const QString &target)
{
    return !fails(Copy, target) && KivoUpgradeFileSystem::copyFile(source, target);
}

bool KivoUpgradeFaultyFileSystem::rename(const QString &from, const QString &to)
{
    return !fails(Rename, to) && KivoUpgradeFileSystem::rename(from, to);
}

bool KivoUpgradeFaultyFileSystem::remove(const QString &path)
{
    return !fails(Remove, path) && KivoUpgradeFileSystem::remove(path);
}

bool KivoUpgradeFaultyFileSystem::makeLink(const QString &target, const QString &path)
{
    return !fails(Link, path) && KivoUpgradeFileSystem::makeLink(target, path);
}
