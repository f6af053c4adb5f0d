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

namespace {

KivoStreamManager *captureStreams()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    KivoRoomEngine *engine = room ? room->roomEngine() : nullptr;
    return engine ? engine->streamManager() : nullptr;
}

} // namespace

void KivoDesktopViewManager::setWindowExcluded(QWidget *widget, bool excluded, bool cover)
{
    if (!widget || !captureStreams())
        return;
    setWindowIdExcluded(widget->winId(), excluded, cover);
}

void KivoDesktopViewManager::setWindowIdExcluded(WId window, bool excluded, bool cover)
{
    KivoStreamManager *streams = captureStreams();
    if (!streams)
        return;
    streams->setExcludedWindow(window, excluded);
    if (cover)
        streams->setCoverExcludedWindow(window, excluded);
}
