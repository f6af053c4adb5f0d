#include "platform/kivowhiteboard/kivowhiteboardmanager.h"

#include "platform/kivowhiteboard/kivowhiteboardinterceptor.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivotimescale.h"

#include <QPointer>
#include <QTimer>

KivoWhiteboardManager *KivoWhiteboardManager::instance()
{
    static KivoWhiteboardManager *manager = new KivoWhiteboardManager();
    return manager;
}

KivoWhiteboardManager::KivoWhiteboardManager() = default;

void KivoWhiteboardManager::initialize()
{
    KivoWhiteboardInterceptor *seam = KivoWhiteboardInterceptor::current();
    seam->called(QStringLiteral("initialize"));
    const KivoWhiteboardInit init = seam->initializing(KivoWhiteboardInit());
    KIVO_LOG("Whiteboard", "[%s][%s] entry");
    if (init.never)
        return;
    QPointer<KivoWhiteboardManager> guard(this);
    const int error = init.error;
    QTimer::singleShot(kivoScaledMs(qMax(0, init.delayMs)), this, [guard, error]() {
        if (guard)
            emit guard->initializeFinished(error);
    });
}

void KivoWhiteboardManager::clearGraphics()
{
    KivoWhiteboardInterceptor::current()->called(QStringLiteral("clearGraphics"));
    KIVO_LOG("Whiteboard", "[%s][%s] entry");
}

void KivoWhiteboardManager::uninitialize(bool keepCache)
{
    KivoWhiteboardInterceptor::current()->called(QStringLiteral("uninitialize(%1)").arg(keepCache ? 1 : 0));
    KIVO_LOG("Whiteboard", "[%s][%s] keep cache: %d", keepCache ? 1 : 0);
}
