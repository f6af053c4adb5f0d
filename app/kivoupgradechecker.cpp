/*
 * A stateless QObject, owned by its parent if given one, that answers false to the forced-upgrade
 * question.
 */
#include "app/kivoupgradechecker.h"

KivoUpgradeChecker::KivoUpgradeChecker(QObject *parent)
    : QObject(parent)
{
}

KivoUpgradeChecker::~KivoUpgradeChecker() = default;

bool KivoUpgradeChecker::isForceUpgradeRequired() const
{
    return false;
}
