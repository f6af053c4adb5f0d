#include "home/kivoaccountcontrollermanager.h"

#include "platform/oscompat/kivolog.h"

namespace {
constexpr const char *kModule = "AccountCtrlManager";
}

KivoAccountControllerManager::KivoAccountControllerManager(QObject *parent)
    : QObject(parent)
{
}

bool KivoAccountControllerManager::isLogin() const
{
    return m_login;
}

void KivoAccountControllerManager::onAccountLoginSucceed()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    m_login = true;
}

void KivoAccountControllerManager::onAccountLoginFailed(int errorCode)
{
    KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] error code: %d, account enter failed", errorCode);
    m_login = false;
}

void KivoAccountControllerManager::onAccountWillLogout()
{
    KIVO_LOG(kModule, "[%s][%s] unload for account will leave");
}

void KivoAccountControllerManager::onAccountLogout()
{
    KIVO_LOG(kModule, "[%s][%s] unload for account leave");
    m_login = false;
}

void KivoAccountControllerManager::onAccountKickout(int reason)
{
    KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] reason: %d, account kickoutd", reason);
    m_login = false;
}

void KivoAccountControllerManager::onPreferenceUpdated(bool success)
{
    // No account-bound controller is registered yet.
    Q_UNUSED(success);
}
