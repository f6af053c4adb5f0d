#include "services/kivoroomservice.h"

#include "platform/oscompat/kivolog.h"
#include "room/kivoroomcontrollermanager.h"
#include "room/kivoroomloginhandler.h"
#include "room/kivoroomwindowmanager.h"

KivoRoomService::KivoRoomService(QObject *parent)
    : QObject(parent)
{
}

KivoRoomService::~KivoRoomService()
{
    uninitialize();
}

void KivoRoomService::initialize(uint appId, const QByteArray &appSign, int bizType)
{
    Q_UNUSED(appId);
    Q_UNUSED(appSign);
    Q_UNUSED(bizType);
    if (m_initialized) {
        KIVO_LOG_WARN("RoomService", "[WARN][%s][%s] already init, no necessary for init");
        return;
    }
    if (!m_loginHandler)
        m_loginHandler = new KivoRoomLoginHandler(this);
    if (!m_roomControllerManager)
        m_roomControllerManager = new KivoRoomControllerManager(this);
    if (!m_roomWindowManager)
        m_roomWindowManager = new KivoRoomWindowManager(this);
    m_roomWindowManager->initialize(true);
    m_initialized = true;
}

void KivoRoomService::uninitialize()
{
    if (!m_initialized)
        return;
    m_roomWindowManager->uninitialize();
    delete m_roomWindowManager;
    m_roomWindowManager = nullptr;
    delete m_roomControllerManager;
    m_roomControllerManager = nullptr;
    delete m_loginHandler;
    m_loginHandler = nullptr;
    m_initialized = false;
}

KivoRoomLoginHandler *KivoRoomService::loginHandler() const
{
    return m_loginHandler;
}

KivoRoomControllerManager *KivoRoomService::roomControllerManager() const
{
    return m_roomControllerManager;
}

KivoRoomWindowManager *KivoRoomService::roomWindowManager() const
{
    return m_roomWindowManager;
}
