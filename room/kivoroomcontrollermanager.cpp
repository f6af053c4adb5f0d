#include "room/kivoroomcontrollermanager.h"

#include "platform/oscompat/kivolog.h"

KivoRoomControllerManager::KivoRoomControllerManager(QObject *parent)
    : QObject(parent)
{
}

KivoRoomControllerManager::~KivoRoomControllerManager()
{
    KIVO_LOG("RoomControllerManager", "[%s][%s] destruct");
}

void KivoRoomControllerManager::onPreferenceUpdated(bool success)
{
    // No room controller is registered yet.
    Q_UNUSED(success);
}

void KivoRoomControllerManager::onRoomLoginSucceed() {}
void KivoRoomControllerManager::onRoomLoginFailed(int) {}
void KivoRoomControllerManager::onRoomWillLogout() {}
void KivoRoomControllerManager::onRoomNetworkBroken(int) {}
void KivoRoomControllerManager::onRoomReconnect(int) {}
void KivoRoomControllerManager::onRoomDisconnect(int) {}
void KivoRoomControllerManager::onRoomKickout(int) {}
void KivoRoomControllerManager::onRoomConferenceEnd(QString) {}
