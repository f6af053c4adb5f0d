/*
 * Resolves the objects the sharing scene works with at the moment of the call and keeps no pointer
 * between calls. Courseware, whiteboard and video lookups start at the room service; the module
 * and media player lookups start at the engine. Both kinds test that first link before going
 * through it, so a caller has just the final result to check.
 */
#include "sharing/kivosharingscenecontext.h"

#include "platform/kivoroomengine/kivoroomengine.h"
#include "settings/room/kivoroomaccess.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"

namespace KivoSharingSceneContext {

KivoRoomService *roomService()
{
    return KivoCoreService::instance()->roomService();
}

KivoRoomEngine *engine()
{
    return kivoRoomEngine();
}

KivoSharingModuleManager *modules()
{
    KivoRoomEngine *current = engine();
    return current ? current->sharingModuleManager() : nullptr;
}

KivoRoomControllerManager *controllers()
{
    return kivoRoomControllerManager();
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
