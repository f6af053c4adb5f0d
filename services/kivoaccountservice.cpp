#include "services/kivoaccountservice.h"

#include "home/kivoaccountcontrollermanager.h"

KivoAccountService::KivoAccountService(QObject *parent)
    : QObject(parent)
{
}

KivoAccountService::~KivoAccountService() = default;

void KivoAccountService::initialize()
{
    if (!m_controllerManager)
        m_controllerManager = new KivoAccountControllerManager(this);
}

KivoAccountControllerManager *KivoAccountService::controllerManager() const
{
    return m_controllerManager;
}
