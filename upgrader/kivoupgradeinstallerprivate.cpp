/*
 * Starts each installer with its own abort flag, not yet set.
 */
#include "upgrader/kivoupgradeinstallerprivate.h"

KivoUpgradeInstallerPrivate::KivoUpgradeInstallerPrivate(KivoUpgradeInstaller *owner)
    : owner(owner)
    , aborted(std::make_shared<std::atomic_bool>(false))
{
}
