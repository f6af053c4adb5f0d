#include "sharing/kivosharingmodulewindowfactory.h"

#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/oscompat/kivolog.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"

#include <QPointer>

namespace {
const char *const kModule = "SharingModuleWindowFactory";

KivoSharingModuleManager *moduleManager()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    KivoRoomEngine *engine = room ? room->roomEngine() : nullptr;
    return engine ? engine->sharingModuleManager() : nullptr;
}
} // namespace

KivoSharingModuleWindowFactory::KivoSharingModuleWindowFactory(uint moduleType, bool syncWindows, QObject *parent)
    : KivoWindowManager(2, parent)
    , m_moduleType(moduleType)
    , m_syncWindows(syncWindows)
{
    qRegisterMetaType<WindowModel>("WindowModel");
}

KivoSharingModuleWindowFactory::~KivoSharingModuleWindowFactory() = default;

void KivoSharingModuleWindowFactory::registerUserDataFunc(UserDataFunc func)
{
    m_userDataFunc = std::move(func);
}

void KivoSharingModuleWindowFactory::initializePostEnter()
{
    KivoSharingModuleManager *modules = moduleManager();
    if (!modules) {
        emit initializeFinished(false);
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] entry");
    QPointer<KivoSharingModuleWindowFactory> guard(this);
    const uint type = m_moduleType;
    const bool sent = modules->getSharingModuleList(type, [guard, type](int error, QList<QVariantMap> list) {
        KIVO_LOG(kModule, "[%s][%s] [initializePostEnter] type: %u, error code: %d. size of window list: %u", type,
                 error, uint(list.size()));
        if (error != 0)
            KIVO_LOG(kModule, "[%s][%s] [initializePostEnter] fail to getSharingModuleList code: %d", error);
        if (guard)
            emit guard->initializeFinished(error == 0);
    });
    if (!sent)
        emit initializeFinished(false);
    m_initialized = true;
}

bool KivoSharingModuleWindowFactory::isInitialized() const
{
    return m_initialized;
}

void KivoSharingModuleWindowFactory::applySync() {}

void KivoSharingModuleWindowFactory::uninitialize()
{
    m_initialized = false;
    removeAllWindows(false);
}

bool KivoSharingModuleWindowFactory::forceDestroySharingModule(quint64 moduleId)
{
    KivoSharingModuleManager *modules = moduleManager();
    return modules && modules->destroy(moduleId, nullptr) != 0;
}

SharingModuleModel KivoSharingModuleWindowFactory::querySharingModule(const QString &moduleId) const
{
    bool ok = false;
    const quint64 id = moduleId.toULongLong(&ok, 10);
    return ok ? querySharingModule(id) : SharingModuleModel();
}

SharingModuleModel KivoSharingModuleWindowFactory::querySharingModule(quint64 moduleId) const
{
    KivoSharingModuleManager *modules = moduleManager();
    return modules ? modules->queryModule(moduleId) : SharingModuleModel();
}

WindowModel KivoSharingModuleWindowFactory::queryWindowOfUser(const QString &userId, uint subType) const
{
    const QString type = QString::number(subType);
    for (const WindowModel &window : windowModels()) {
        if (window && window->userData().toString() == userId && window->subType() == type)
            return window;
    }
    return WindowModel();
}

SharingModuleModel KivoSharingModuleWindowFactory::querySharingModuleOfUser(const QString &userId, uint subType) const
{
    const WindowModel window = queryWindowOfUser(userId, subType);
    return window ? querySharingModule(window->id()) : SharingModuleModel();
}
