#include "screenshare/kivodesktopviewmanager.h"

#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"

#include <QWidget>

KivoDesktopViewManager::KivoDesktopViewManager(QObject *parent)
    : QObject(parent)
{
}

KivoDesktopViewManager::~KivoDesktopViewManager() = default;

void KivoDesktopViewManager::setWindowExcluded(QWidget *widget, bool excluded, bool cover)
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    KivoRoomEngine *engine = room ? room->roomEngine() : nullptr;
    KivoStreamManager *streams = engine ? engine->streamManager() : nullptr;
    if (!widget || !streams)
        return;
    const WId window = widget->winId();
    streams->setExcludedWindow(window, excluded);
    if (cover)
        streams->setCoverExcludedWindow(window, excluded);
}
