#include "video/kivovideosourcefactory.h"

#include "video/kivovideosourcemodel.h"

#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/oscompat/kivolog.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"

#include <QPointer>

namespace {
const char *const kModule = "VideoSource";
const uint kVideoSharingModuleType = 1001;
}

KivoVideoSourceFactory::KivoVideoSourceFactory(QObject *parent)
    : QObject(parent)
{
}

KivoVideoSourceFactory::~KivoVideoSourceFactory()
{
    KIVO_LOG(kModule, "[%s][%s] destruct");
}

void KivoVideoSourceFactory::uninitialize()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
}

void KivoVideoSourceFactory::onNeededRegisterSelfVideoParams()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
}

void KivoVideoSourceFactory::initializePostEnter()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    KivoRoomEngine *engine = room ? room->roomEngine() : nullptr;
    KivoSharingModuleManager *modules = engine ? engine->sharingModuleManager() : nullptr;
    QPointer<KivoVideoSourceFactory> guard(this);
    const bool sent = modules && modules->getSharingModuleList(kVideoSharingModuleType,
                                                                 [guard](int error, QList<QVariantMap>) {
        if (guard)
            emit guard->initializeFinished(error == 0);
    });
    if (!sent)
        QMetaObject::invokeMethod(this, [this]() { emit initializeFinished(false); }, Qt::QueuedConnection);
}

QList<QSharedPointer<KivoVideoSourceModel>> KivoVideoSourceFactory::videoSources() const
{
    return {};
}

QSharedPointer<KivoVideoSourceModel> KivoVideoSourceFactory::queryVideoSource(const QString &id) const
{
    for (const QSharedPointer<KivoVideoSourceModel> &source : videoSources()) {
        if (source && source->id() == id)
            return source;
    }
    return {};
}

bool KivoVideoSourceFactory::isSelfScreenSharing() const
{
    return false;
}
