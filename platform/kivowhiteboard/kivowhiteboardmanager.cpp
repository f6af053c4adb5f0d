#include "platform/kivowhiteboard/kivowhiteboardmanager.h"

#include "platform/oscompat/kivolog.h"

KivoWhiteboardManager *KivoWhiteboardManager::instance()
{
    static KivoWhiteboardManager *manager = new KivoWhiteboardManager();
    return manager;
}

KivoWhiteboardManager::KivoWhiteboardManager() = default;

void KivoWhiteboardManager::uninitialize(bool keepCache)
{
    KIVO_LOG("Whiteboard", "[%s][%s] keep cache: %d", keepCache ? 1 : 0);
}
