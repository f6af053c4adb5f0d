#include "room/kivoroomcontrollermanager.h"

#include "platform/oscompat/kivolog.h"
#include "room/kivoroomcontroller.h"
#include "room/kivoroomcontrollerprivate.h"
#include "room/kivoroomloginhandler.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"

#include <QPointer>

#include <algorithm>

namespace {
const char *const kModule = "CtrlMgr";
constexpr int kReasonEntered = 1;
} // namespace

KivoRoomControllerManager::KivoRoomControllerManager(QObject *parent)
    : QObject(parent)
{
}

KivoRoomControllerManager::~KivoRoomControllerManager()
{
    KIVO_LOG("RoomControllerManager", "[%s][%s] destruct");
    const QList<KivoRoomController *> controllers = m_controllers;
    for (KivoRoomController *each : controllers)
        each->privateController()->uninitialize(1);
    for (KivoRoomController *each : controllers)
        each->privateController()->uninitialize(2);
    for (KivoRoomController *each : controllers) {
        each->privateController()->uninitialize(3);
        m_controllers.removeAll(each);
        delete each;
    }
}

bool KivoRoomControllerManager::addController(KivoRoomController *controller)
{
    if (!controller || m_controllers.contains(controller))
        return false;
    KIVO_LOG(kModule, "[%s][%s] %llu", static_cast<unsigned long long>(reinterpret_cast<quintptr>(controller)));
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    KivoRoomLoginHandler *login = room ? room->loginHandler() : nullptr;
    if (login && login->isLoggedIn()) {
        KIVO_LOG(kModule, "[%s][%s] already login, can load");
        controller->privateController()->readyStates[kReasonEntered] = true;
    }
    QPointer<KivoRoomControllerManager> self(this);
    controller->privateController()->setPreparedCheck([self]() { return self && self->isRoomPrepared(); });
    m_controllers.append(controller);
    controller->setParent(this);
    connect(controller, &QObject::destroyed, this, [this](QObject *gone) {
        m_controllers.erase(std::remove_if(m_controllers.begin(), m_controllers.end(),
                                           [gone](KivoRoomController *each) {
                                               return static_cast<QObject *>(each) == gone;
                                           }),
                            m_controllers.end());
    });
    return true;
}

void KivoRoomControllerManager::removeController(KivoRoomController *controller)
{
    if (!controller || m_controllers.isEmpty())
        return;
    KIVO_LOG(kModule, "[%s][%s] %llu", static_cast<unsigned long long>(reinterpret_cast<quintptr>(controller)));
    if (!m_controllers.contains(controller))
        return;
    for (int phase = 1; phase <= 3; ++phase)
        controller->privateController()->uninitialize(phase);
    m_controllers.removeAll(controller);
}

bool KivoRoomControllerManager::isRoomPrepared() const
{
    if (m_moduleReady.size() != m_prepareModules.size())
        return false;
    return std::all_of(m_moduleReady.cbegin(), m_moduleReady.cend(), [](bool ready) { return ready; });
}

void KivoRoomControllerManager::onPreferenceUpdated(bool success)
{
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
