#include "room/kivoroomcontrollermanager.h"

KivoRoomControllerManager::KivoRoomControllerManager(QObject *parent)
    : QObject(parent)
{
}

void KivoRoomControllerManager::onPreferenceUpdated(bool success)
{
    // No room controller is registered yet.
    Q_UNUSED(success);
}
