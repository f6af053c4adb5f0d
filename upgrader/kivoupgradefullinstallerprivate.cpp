/*
 * Stores the pointer to its owner; the other members keep their in-class defaults.
 */
#include "upgrader/kivoupgradefullinstallerprivate.h"

KivoUpgradeFullInstallerPrivate::KivoUpgradeFullInstallerPrivate(KivoUpgradeFullInstaller *owner)
    : owner(owner)
{
}
