#include "sharing/kivosharingscenecontext.h"

#include "platform/kivoroomengine/kivoroomengine.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"

namespace KivoSharingSceneContext {

KivoRoomService *roomService()
{
    return KivoCoreService::instance()->roomService();
}

KivoRoomEngine *engine()
{
    KivoRoomService *room = roomService();
    return room ? room->roomEngine() : nullptr;
}

KivoSharingModuleManager *modules()
{
    KivoRoomEngine *current = engine();
    return current ? current->sharingModuleManager() : nullptr;
}

KivoRoomControllerManager *controllers()
{
    KivoRoomService *room = roomService();
    return room ? room->roomControllerManager() : nullptr;
}

KivoCoursewareFactory *coursewares()
{
    KivoRoomService *room = roomService();
    return room ? room->coursewareFactory() : nullptr;
}

KivoWhiteboardManager *whiteboard()
{
    KivoRoomService *room = roomService();
    return room ? room->whiteboardManager() : nullptr;
}

KivoVideoSourceFactory *videos()
{
    KivoRoomService *room = roomService();
    return room ? room->videoSourceFactory() : nullptr;
}

KivoMediaPlayer *mediaPlayer()
{
    KivoRoomEngine *current = engine();
    return current ? current->mediaPlayer() : nullptr;
}

} // namespace KivoSharingSceneContext
