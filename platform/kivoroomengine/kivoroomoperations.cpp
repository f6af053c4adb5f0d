#include "platform/kivoroomengine/kivoroomoperations.h"

#include "platform/kivoroomengine/kivoroomenginetypes.h"

#include <QHash>

namespace {

using Op = KivoRoomOperations;
using Served = KivoRoomOperations::Served;
using Intent = RiloRoomProtocol::Intent;

constexpr bool kRequest = true;
constexpr bool kNotice = false;
constexpr Intent kNoIntent = Intent::Unknown; // served here

struct Entry
{
    Op::Operation op;
    const char *name;
    bool request;
    Served served;
    Intent intent; // the room service's, for Served::RoomService
};

// Every operation once, in the order of the enumeration.
const Entry kEntries[] = {
    // The engine's own life on this client.
    {Op::EngineInitialize, "KivoRoomEngine::initialize", kNotice, Served::Local, kNoIntent},
    {Op::EngineUninitialize, "KivoRoomEngine::uninitialize", kNotice, Served::Local, kNoIntent},
    {Op::EngineSuspend, "KivoRoomEngine::suspend", kNotice, Served::Local, kNoIntent},
    {Op::EngineResume, "KivoRoomEngine::resume", kNotice, Served::Local, kNoIntent},
    // Entering and leaving, the end, removals and assistants go to the room service; the
    // controls, the assistants and the current module are read from the room as this client
    // keeps it; the whiteboard number is taken from the whiteboards it knows.
    {Op::ManagerEnter, "KivoRoomManager::enter", kRequest, Served::RoomService, Intent::Join},
    {Op::ManagerEnterWithToken, "KivoRoomManager::enterWithToken", kRequest, Served::RoomService, Intent::Join},
    {Op::ManagerLeave, "KivoRoomManager::leave", kRequest, Served::RoomService, Intent::Leave},
    {Op::ManagerInitializePostEnter, "KivoRoomManager::initializePostEnter", kRequest, Served::Local, kNoIntent},
    {Op::ManagerSetRoomControl, "KivoRoomManager::setRoomControl", kRequest, Served::RoomService, Intent::End},
    {Op::ManagerGetRoomControl, "KivoRoomManager::getRoomControl", kRequest, Served::Local, kNoIntent},
    {Op::ManagerGetAssistantHostList, "KivoRoomManager::getAssistantHostList", kNotice, Served::Local, kNoIntent},
    {Op::ManagerKickoutMember, "KivoRoomManager::kickoutMember", kRequest, Served::RoomService, Intent::Kick},
    {Op::ManagerSetAssistantHost, "KivoRoomManager::setAssistantHost", kNotice, Served::RoomService, Intent::Assistant},
    {Op::ManagerOnSetAssistantHostCallback, "KivoRoomManager::onSetAssistantHostCallback", kNotice, Served::Local, kNoIntent},
    {Op::ManagerOnGetAssistantHostListCallback, "KivoRoomManager::onGetAssistantHostListCallback", kNotice, Served::Local,
     kNoIntent},
    {Op::ManagerGetCurrentSharingModule, "KivoRoomManager::getCurrentSharingModule", kRequest, Served::Local, kNoIntent},
    {Op::ManagerGetWhiteboardCounter, "KivoRoomManager::getWhiteboardCounter", kRequest, Served::Local, kNoIntent},
    // Room controls and the sharing state, the current module and the layout go to the room
    // service; the rest changes this client's copy or view of the room.
    {Op::RoomLock, "KivoRoomModelQt::lock", kRequest, Served::RoomService, Intent::Control},
    {Op::RoomAllowControlCamera, "KivoRoomModelQt::allowControlCamera", kRequest, Served::RoomService, Intent::Control},
    {Op::RoomAllowControlMicrophone, "KivoRoomModelQt::allowControlMicrophone", kRequest, Served::RoomService, Intent::Control},
    {Op::RoomAllowControlChat, "KivoRoomModelQt::allowControlChat", kRequest, Served::RoomService, Intent::Control},
    {Op::RoomCloseAllCamera, "KivoRoomModelQt::closeAllCamera", kRequest, Served::RoomService, Intent::Control},
    {Op::RoomMuteAll, "KivoRoomModelQt::muteAll", kRequest, Served::RoomService, Intent::Control},
    {Op::RoomUnmuteAll, "KivoRoomModelQt::unmuteAll", kRequest, Served::RoomService, Intent::Control},
    {Op::RoomSuspendSortMember, "KivoRoomModelQt::suspendSortMember", kNotice, Served::Local, kNoIntent},
    {Op::RoomResumeSortMember, "KivoRoomModelQt::resumeSortMember", kNotice, Served::Local, kNoIntent},
    {Op::RoomUpdateLockStatus, "KivoRoomModelQt::updateLockStatus", kNotice, Served::Local, kNoIntent},
    {Op::RoomUpdateRoomState, "KivoRoomModelQt::updateRoomState", kNotice, Served::Local, kNoIntent},
    {Op::RoomSetSharingState, "KivoRoomModelQt::setSharingState", kNotice, Served::Local, kNoIntent},
    {Op::RoomSetSharingStateRequest, "KivoRoomModelQt::setSharingStateRequest", kRequest, Served::RoomService, Intent::Sharing},
    {Op::RoomSetCurrentSharingModuleId, "KivoRoomModelQt::setCurrentSharingModuleId", kNotice, Served::RoomService,
     Intent::ModuleCurrent},
    {Op::RoomUpdateCurrentSharingModuleInner, "KivoRoomModelQt::updateCurrentSharingModuleInner", kNotice, Served::Local,
     kNoIntent},
    {Op::RoomSynchronizeLayout, "KivoRoomModelQt::synchronizeLayout", kRequest, Served::RoomService, Intent::Layout},
    {Op::RoomConnectUI, "KivoRoomModelQt::connectUI", kNotice, Served::Local, kNoIntent},
    // A member's microphone, camera and rights.
    {Op::UsersSetMemberMute, "KivoUserInterface::setMemberMute", kRequest, Served::RoomService, Intent::Mute},
    {Op::UsersEnableMemberVideo, "KivoUserInterface::enableMemberVideo", kRequest, Served::RoomService, Intent::Video},
    {Op::UsersSetMemberPermissions, "KivoUserInterface::setMemberPermissions", kRequest, Served::RoomService,
     Intent::Permissions},
    // A member model's setters change this client's copy (the own microphone and camera reach
    // the server as the remote room follows them); admitting from the waiting room is the
    // room service's.
    {Op::UserSetPermissions, "KivoUserModelQt::setPermissions", kNotice, Served::Local, kNoIntent},
    {Op::UserSetMute, "KivoUserModelQt::setMute", kNotice, Served::Local, kNoIntent},
    {Op::UserEnableVideo, "KivoUserModelQt::enableVideo", kNotice, Served::Local, kNoIntent},
    {Op::UserSetSpeakerMute, "KivoUserModelQt::setSpeakerMute", kNotice, Served::Local, kNoIntent},
    {Op::UserSetWaitStateToRemote, "KivoUserModelQt::setWaitStateToRemote", kRequest, Served::RoomService, Intent::Admit},
    {Op::UserBeginPlayStream, "KivoUserModelQt::beginPlayStream", kNotice, Served::Local, kNoIntent},
    {Op::UserEndPlayStream, "KivoUserModelQt::endPlayStream", kNotice, Served::Local, kNoIntent},
    {Op::UserUpdateMainStreamParams, "KivoUserModelQt::updateMainStreamParams", kNotice, Served::Local, kNoIntent},
    // Sharing modules and their properties; the list is read from this client's copy, the
    // parent window is this client's.
    {Op::ModuleCreate, "KivoSharingModuleManager::create", kRequest, Served::RoomService, Intent::ModuleCreate},
    {Op::ModuleDestroy, "KivoSharingModuleManager::destroy", kRequest, Served::RoomService, Intent::ModuleDestroy},
    {Op::ModuleMove, "KivoSharingModuleManager::move", kRequest, Served::RoomService, Intent::ModuleSet},
    {Op::ModuleResize, "KivoSharingModuleManager::resize", kRequest, Served::RoomService, Intent::ModuleSet},
    {Op::ModuleSetZOrder, "KivoSharingModuleManager::setZOrder", kRequest, Served::RoomService, Intent::ModuleSet},
    {Op::ModuleSetVisible, "KivoSharingModuleManager::setVisible", kRequest, Served::RoomService, Intent::ModuleSet},
    {Op::ModuleSetEnable, "KivoSharingModuleManager::setEnable", kRequest, Served::RoomService, Intent::ModuleSet},
    {Op::ModuleSetWindowState, "KivoSharingModuleManager::setWindowState", kRequest, Served::RoomService, Intent::ModuleSet},
    {Op::ModuleSetReserved, "KivoSharingModuleManager::setReserved", kRequest, Served::RoomService, Intent::ModuleSet},
    {Op::ModuleSetContent, "KivoSharingModuleManager::setContent", kRequest, Served::RoomService, Intent::ModuleSet},
    {Op::ModuleGetSharingModuleList, "KivoSharingModuleManager::getSharingModuleList", kRequest, Served::Local, kNoIntent},
    {Op::ModuleSetParentWindowSize, "KivoSharingModuleManager::setParentWindowSize", kNotice, Served::Local, kNoIntent},
    // Chat and its history; big-room delivery is this client's way of showing it.
    {Op::ChatSend, "KivoMessageInterface::send", kRequest, Served::RoomService, Intent::Chat},
    {Op::ChatGetHistory, "KivoMessageInterface::getHistory", kRequest, Served::RoomService, Intent::ChatHistory},
    {Op::ChatEnableBigRoomMessage, "KivoMessageInterface::enableBigRoomMessage", kNotice, Served::Local, kNoIntent},
    {Op::CommandSend, "KivoCustomCommandInterface::send", kRequest, Served::RoomService, Intent::Command},
    // The canvases' drawing.
    {Op::CanvasPutItem, "KivoCanvasItemManager::putItem", kRequest, Served::RoomService, Intent::CanvasPut},
    {Op::CanvasRemoveItem, "KivoCanvasItemManager::removeItem", kRequest, Served::RoomService, Intent::CanvasRemove},
    {Op::CanvasClearItems, "KivoCanvasItemManager::clearItems", kRequest, Served::RoomService, Intent::CanvasClear},
    {Op::CanvasGetItems, "KivoCanvasItemManager::getItems", kRequest, Served::RoomService, Intent::CanvasGet},
    // The local media player (a shared media file plays on each member's own player).
    {Op::PlayerReset, "KivoMediaPlayer::reset", kNotice, Served::Local, kNoIntent},
    {Op::PlayerStart, "KivoMediaPlayer::start", kNotice, Served::Local, kNoIntent},
    {Op::PlayerPause, "KivoMediaPlayer::pause", kNotice, Served::Local, kNoIntent},
    {Op::PlayerResume, "KivoMediaPlayer::resume", kNotice, Served::Local, kNoIntent},
    {Op::PlayerSeek, "KivoMediaPlayer::seek", kNotice, Served::Local, kNoIntent},
    {Op::PlayerSetVolume, "KivoMediaPlayer::setVolume", kNotice, Served::Local, kNoIntent},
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

RiloRoomProtocol::Intent KivoRoomOperations::intent(Operation op)
{
    const Entry *entry = entryOf(op);
    return entry ? entry->intent : Intent::Unknown;
}

QStringList KivoRoomOperations::names()
{
    QStringList list;
    for (const Entry &e : kEntries)
        list << QLatin1String(e.name);
    return list;
}
