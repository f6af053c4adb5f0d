#include "home/kivoaccountcontrollermanager.h"

KivoAccountControllerManager::KivoAccountControllerManager(QObject *parent)
    : QObject(parent)
{
}

void KivoAccountControllerManager::onPreferenceUpdated(bool success)
{
    // No account-bound controller is registered yet.
    Q_UNUSED(success);
}
