#include "courseware/kivocoursewarefactory.h"

#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivowhiteboard/kivowhiteboardmanager.h"
#include "platform/oscompat/kivolog.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"

#include <QPointer>

namespace {
const char *const kModule = "Courseware";
const int kReadyIntervalMs = 1000;
const uint kCoursewareModuleType = 1002;
}

KivoCoursewareFactory::KivoCoursewareFactory(QObject *parent)
    : QObject(parent)
{
    m_readyTimer.setInterval(kReadyIntervalMs);
}

KivoCoursewareFactory::~KivoCoursewareFactory()
{
    KIVO_LOG(kModule, "[%s][%s] destruct");
}

void KivoCoursewareFactory::uninitialize()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    bool hadCoursewares = false;
    {
        QMutexLocker locker(&m_mutex);
        hadCoursewares = !m_coursewares.isEmpty();
        m_coursewares.clear();
        m_pending.clear();
        m_requests.clear();
    }
    if (hadCoursewares) {
        KIVO_LOG(kModule, "[%s][%s] emit listChanged");
        emit coursewareListChanged(true);
    }
    m_readyTimer.stop();
    KivoWhiteboardManager::instance()->disconnect(this);
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    KivoRoomEngine *engine = room ? room->roomEngine() : nullptr;
    if (engine && engine->roomManager()) {
        if (QSharedPointer<KivoRoomModelQt> current = engine->roomManager()->currentRoom())
            current->disconnect(this);
    }
}

void KivoCoursewareFactory::initializePostEnter()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    KivoRoomEngine *engine = room ? room->roomEngine() : nullptr;
    KivoSharingModuleManager *modules = engine ? engine->sharingModuleManager() : nullptr;
    QPointer<KivoCoursewareFactory> guard(this);
    const bool sent = modules && modules->getSharingModuleList(kCoursewareModuleType,
                                                                 [guard](int error, QList<QVariantMap>) {
        if (guard)
            emit guard->initializeFinished(error == 0);
    });
    if (!sent)
        QMetaObject::invokeMethod(this, [this]() { emit initializeFinished(false); }, Qt::QueuedConnection);
}

QSharedPointer<KivoCoursewareModel> KivoCoursewareFactory::queryCourseware(const QString &) const
{
    return QSharedPointer<KivoCoursewareModel>();
}

bool KivoCoursewareFactory::setReserved(const QString &, uint)
{
    return false;
}
