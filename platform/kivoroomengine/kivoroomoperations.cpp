#include "platform/kivoroomengine/kivoroomoperations.h"

#include "platform/kivoroomengine/kivoroomenginetypes.h"

#include <QHash>

namespace {

using Op = KivoRoomOperations;
using Served = KivoRoomOperations::Served;

constexpr bool kRequest = true;
constexpr bool kNotice = false;

struct Entry
{
    Op::Operation op;
    const char *name;
    bool request;
    Served served;
    const char *intent; // the room service's, for Served::RoomService
};

// Every operation once, in the order of the enumeration.
const Entry kEntries[] = {
    // The engine's own life on this client.
    {Op::EngineInitialize, "KivoRoomEngine::initialize", kNotice, Served::Local, nullptr},
    {Op::EngineUninitialize, "KivoRoomEngine::uninitialize", kNotice, Served::Local, nullptr},
    {Op::EngineSuspend, "KivoRoomEngine::suspend", kNotice, Served::Local, nullptr},
    {Op::EngineResume, "KivoRoomEngine::resume", kNotice, Served::Local, nullptr},
    // Entering and leaving, the end, removals and assistants go to the room service; the
    // controls, the assistants and the current module are read from the room as this client
    // keeps it; the whiteboard number is taken from the whiteboards it knows.
    {Op::ManagerEnter, "KivoRoomManager::enter", kRequest, Served::RoomService, "room_join"},
    {Op::ManagerEnterWithToken, "KivoRoomManager::enterWithToken", kRequest, Served::RoomService, "room_join"},
    {Op::ManagerLeave, "KivoRoomManager::leave", kRequest, Served::RoomService, "room_leave"},
    {Op::ManagerInitializePostEnter, "KivoRoomManager::initializePostEnter", kRequest, Served::Local, nullptr},
    {Op::ManagerSetRoomControl, "KivoRoomManager::setRoomControl", kRequest, Served::RoomService, "room_end"},
    {Op::ManagerGetRoomControl, "KivoRoomManager::getRoomControl", kRequest, Served::Local, nullptr},
    {Op::ManagerGetAssistantHostList, "KivoRoomManager::getAssistantHostList", kNotice, Served::Local, nullptr},
    {Op::ManagerKickoutMember, "KivoRoomManager::kickoutMember", kNotice, Served::RoomService, "room_kick"},
    {Op::ManagerSetAssistantHost, "KivoRoomManager::setAssistantHost", kNotice, Served::RoomService, "room_assistant"},
    {Op::ManagerOnKickoutCallback, "KivoRoomManager::onKickoutCallback", kNotice, Served::Local, nullptr},
    {Op::ManagerOnSetAssistantHostCallback, "KivoRoomManager::onSetAssistantHostCallback", kNotice, Served::Local, nullptr},
    {Op::ManagerOnGetAssistantHostListCallback, "KivoRoomManager::onGetAssistantHostListCallback", kNotice, Served::Local,
     nullptr},
    {Op::ManagerGetCurrentSharingModule, "KivoRoomManager::getCurrentSharingModule", kRequest, Served::Local, nullptr},
    {Op::ManagerGetWhiteboardCounter, "KivoRoomManager::getWhiteboardCounter", kRequest, Served::Local, nullptr},
    // Room controls and the sharing state, the current module and the layout go to the room
    // service; the rest changes this client's copy or view of the room.
    {Op::RoomLock, "KivoRoomModelQt::lock", kRequest, Served::RoomService, "room_control"},
    {Op::RoomAllowControlCamera, "KivoRoomModelQt::allowControlCamera", kRequest, Served::RoomService, "room_control"},
    {Op::RoomAllowControlMicrophone, "KivoRoomModelQt::allowControlMicrophone", kRequest, Served::RoomService, "room_control"},
    {Op::RoomAllowControlChat, "KivoRoomModelQt::allowControlChat", kRequest, Served::RoomService, "room_control"},
    {Op::RoomCloseAllCamera, "KivoRoomModelQt::closeAllCamera", kRequest, Served::RoomService, "room_control"},
    {Op::RoomMuteAll, "KivoRoomModelQt::muteAll", kRequest, Served::RoomService, "room_control"},
    {Op::RoomUnmuteAll, "KivoRoomModelQt::unmuteAll", kRequest, Served::RoomService, "room_control"},
    {Op::RoomSuspendSortMember, "KivoRoomModelQt::suspendSortMember", kNotice, Served::Local, nullptr},
    {Op::RoomResumeSortMember, "KivoRoomModelQt::resumeSortMember", kNotice, Served::Local, nullptr},
    {Op::RoomUpdateLockStatus, "KivoRoomModelQt::updateLockStatus", kNotice, Served::Local, nullptr},
    {Op::RoomUpdateRoomState, "KivoRoomModelQt::updateRoomState", kNotice, Served::Local, nullptr},
    {Op::RoomSetSharingState, "KivoRoomModelQt::setSharingState", kNotice, Served::Local, nullptr},
    {Op::RoomSetSharingStateRequest, "KivoRoomModelQt::setSharingStateRequest", kRequest, Served::RoomService, "room_sharing"},
    {Op::RoomSetCurrentSharingModuleId, "KivoRoomModelQt::setCurrentSharingModuleId", kNotice, Served::RoomService,
     "room_module_current"},
    {Op::RoomUpdateCurrentSharingModuleInner, "KivoRoomModelQt::updateCurrentSharingModuleInner", kNotice, Served::Local,
     nullptr},
    {Op::RoomSynchronizeLayout, "KivoRoomModelQt::synchronizeLayout", kRequest, Served::RoomService, "room_layout"},
    {Op::RoomConnectUI, "KivoRoomModelQt::connectUI", kNotice, Served::Local, nullptr},
    // A member's microphone, camera and rights.
    {Op::UsersSetMemberMute, "KivoUserInterface::setMemberMute", kRequest, Served::RoomService, "room_mute"},
    {Op::UsersEnableMemberVideo, "KivoUserInterface::enableMemberVideo", kRequest, Served::RoomService, "room_video"},
    {Op::UsersSetMemberPermissions, "KivoUserInterface::setMemberPermissions", kRequest, Served::RoomService,
     "room_permissions"},
    // A member model's setters change this client's copy (the own microphone and camera reach
    // the server as the remote room follows them); admitting from the waiting room is the
    // room service's.
    {Op::UserSetPermissions, "KivoUserModelQt::setPermissions", kNotice, Served::Local, nullptr},
    {Op::UserSetMute, "KivoUserModelQt::setMute", kNotice, Served::Local, nullptr},
    {Op::UserEnableVideo, "KivoUserModelQt::enableVideo", kNotice, Served::Local, nullptr},
    {Op::UserSetSpeakerMute, "KivoUserModelQt::setSpeakerMute", kNotice, Served::Local, nullptr},
    {Op::UserSetWaitStateToRemote, "KivoUserModelQt::setWaitStateToRemote", kRequest, Served::RoomService, "room_admit"},
    {Op::UserBeginPlayStream, "KivoUserModelQt::beginPlayStream", kNotice, Served::Local, nullptr},
    {Op::UserEndPlayStream, "KivoUserModelQt::endPlayStream", kNotice, Served::Local, nullptr},
    {Op::UserUpdateMainStreamParams, "KivoUserModelQt::updateMainStreamParams", kNotice, Served::Local, nullptr},
    // Sharing modules and their properties; the list is read from this client's copy, the
    // parent window is this client's.
    {Op::ModuleCreate, "KivoSharingModuleManager::create", kRequest, Served::RoomService, "room_module_create"},
    {Op::ModuleDestroy, "KivoSharingModuleManager::destroy", kRequest, Served::RoomService, "room_module_destroy"},
    {Op::ModuleMove, "KivoSharingModuleManager::move", kRequest, Served::RoomService, "room_module_set"},
    {Op::ModuleResize, "KivoSharingModuleManager::resize", kRequest, Served::RoomService, "room_module_set"},
    {Op::ModuleSetZOrder, "KivoSharingModuleManager::setZOrder", kRequest, Served::RoomService, "room_module_set"},
    {Op::ModuleSetVisible, "KivoSharingModuleManager::setVisible", kRequest, Served::RoomService, "room_module_set"},
    {Op::ModuleSetEnable, "KivoSharingModuleManager::setEnable", kRequest, Served::RoomService, "room_module_set"},
    {Op::ModuleSetWindowState, "KivoSharingModuleManager::setWindowState", kRequest, Served::RoomService, "room_module_set"},
    {Op::ModuleSetReserved, "KivoSharingModuleManager::setReserved", kRequest, Served::RoomService, "room_module_set"},
    {Op::ModuleSetContent, "KivoSharingModuleManager::setContent", kRequest, Served::RoomService, "room_module_set"},
    {Op::ModuleGetSharingModuleList, "KivoSharingModuleManager::getSharingModuleList", kRequest, Served::Local, nullptr},
    {Op::ModuleSetParentWindowSize, "KivoSharingModuleManager::setParentWindowSize", kNotice, Served::Local, nullptr},
    // Chat and its history; big-room delivery is this client's way of showing it.
    {Op::ChatSend, "KivoMessageInterface::send", kRequest, Served::RoomService, "room_chat"},
    {Op::ChatGetHistory, "KivoMessageInterface::getHistory", kRequest, Served::RoomService, "room_chat_history"},
    {Op::ChatEnableBigRoomMessage, "KivoMessageInterface::enableBigRoomMessage", kNotice, Served::Local, nullptr},
    {Op::CommandSend, "KivoCustomCommandInterface::send", kRequest, Served::RoomService, "room_command"},
    // The canvases' drawing.
    {Op::CanvasPutItem, "KivoCanvasItemManager::putItem", kRequest, Served::RoomService, "room_canvas_put"},
    {Op::CanvasRemoveItem, "KivoCanvasItemManager::removeItem", kRequest, Served::RoomService, "room_canvas_remove"},
    {Op::CanvasClearItems, "KivoCanvasItemManager::clearItems", kRequest, Served::RoomService, "room_canvas_clear"},
    {Op::CanvasGetItems, "KivoCanvasItemManager::getItems", kRequest, Served::RoomService, "room_canvas_get"},
    // The local media player (a shared media file plays on each member's own player).
    {Op::PlayerReset, "KivoMediaPlayer::reset", kNotice, Served::Local, nullptr},
    {Op::PlayerStart, "KivoMediaPlayer::start", kNotice, Served::Local, nullptr},
    {Op::PlayerPause, "KivoMediaPlayer::pause", kNotice, Served::Local, nullptr},
    {Op::PlayerResume, "KivoMediaPlayer::resume", kNotice, Served::Local, nullptr},
    {Op::PlayerSeek, "KivoMediaPlayer::seek", kNotice, Served::Local, nullptr},
    {Op::PlayerSetVolume, "KivoMediaPlayer::setVolume", kNotice, Served::Local, nullptr},
};

static_assert(sizeof(kEntries) / sizeof(kEntries[0]) == Op::OperationCount, "every operation once");

const Entry *entryOf(Op::Operation op)
{
    if (op <= Op::NoOperation || op >= Op::OperationCount)
        return nullptr;
    const Entry *entry = &kEntries[op];
    return entry->op == op ? entry : nullptr;
}

const QHash<QString, Op::Operation> &byName()
{
    static const QHash<QString, Op::Operation> names = [] {
        QHash<QString, Op::Operation> map;
        for (const Entry &e : kEntries)
            map.insert(QLatin1String(e.name), e.op);
        return map;
    }();
    return names;
}

} // namespace

const int KivoRoomOperations::kUnroutedError = kKivoErrorNoSender;

QString KivoRoomOperations::name(Operation op)
{
    const Entry *entry = entryOf(op);
    return entry ? QLatin1String(entry->name) : QString();
}

KivoRoomOperations::Operation KivoRoomOperations::find(const QString &name)
{
    return byName().value(name, NoOperation);
}

KivoRoomOperations::Served KivoRoomOperations::servedBy(Operation op)
{
    const Entry *entry = entryOf(op);
    return entry ? entry->served : Served::Unknown;
}

KivoRoomOperations::Served KivoRoomOperations::servedBy(const QString &name)
{
    return servedBy(find(name));
}

bool KivoRoomOperations::isRequest(Operation op)
{
    const Entry *entry = entryOf(op);
    return entry && entry->request;
}

QString KivoRoomOperations::intent(Operation op)
{
    const Entry *entry = entryOf(op);
    return entry && entry->intent ? QLatin1String(entry->intent) : QString();
}

QStringList KivoRoomOperations::names()
{
    QStringList list;
    for (const Entry &e : kEntries)
        list << QLatin1String(e.name);
    return list;
}
