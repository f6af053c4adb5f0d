/*
 * Looks up the room objects of the moment, starting from KivoCoreService. Nothing is kept between
 * calls: the manager is reached through the engine, and the current room and user through the
 * manager, so one missing link gives null at each step after it. The last two functions build on
 * this to judge the own user's role and to read a configuration value.
 */
#include "settings/room/kivoroomaccess.h"

#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "services/kivoroomservice.h"

KivoRoomEngine *kivoRoomEngine()
{
    KivoRoomService *service = KivoCoreService::instance()->roomService();
    return service ? service->roomEngine() : nullptr;
}

KivoRoomManager *kivoRoomManager()
{
    KivoRoomEngine *engine = kivoRoomEngine();
    return engine ? engine->roomManager() : nullptr;
}

KivoRoomControllerManager *kivoRoomControllerManager()
{
    KivoRoomService *service = KivoCoreService::instance()->roomService();
    return service ? service->roomControllerManager() : nullptr;
}

QSharedPointer<KivoRoomModelQt> kivoCurrentRoom()
{
    KivoRoomManager *rooms = kivoRoomManager();
    return rooms ? rooms->currentRoom() : QSharedPointer<KivoRoomModelQt>();
}

QSharedPointer<KivoUserModelQt> kivoCurrentUser()
{
    KivoRoomManager *rooms = kivoRoomManager();
    return rooms ? rooms->currentUser() : QSharedPointer<KivoUserModelQt>();
}

bool kivoIsSelfManager()
{
    const QSharedPointer<KivoUserModelQt> self = kivoCurrentUser();
    // No user counts as no manager, and so does a role other than the three below.
    if (!self)
        return false;
    const int role = self->role();
    return role == KivoUserRoleHost || role == KivoUserRoleAdministrator || role == KivoUserRoleAssistant;
}

QVariant kivoRoomConfig(const QString &key, const QVariant &defaultValue)
{
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    // A missing service and missing preferences both end as null here and fall through to the
    // room.
    if (KivoPreference *preference = misc ? misc->preference() : nullptr)
        return preference->getRoomConfig(key, defaultValue);
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    return room ? room->getRoomConfig(key, defaultValue) : defaultValue;
}
