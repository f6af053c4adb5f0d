#pragma once
// The room engine's operations by name, each once: the name the engine's seam sees
// ("<Class>::<member>"), whether the operation is a request (answered through
// KivoEngineCalls::start) or a notice (shown through KivoEngineCalls::record or the media
// journal, no answer), and who serves it where the room lives at a server.
//
// Served::Local: done on this client, also where the room lives at a server: its devices, media
// players and views, the order of its lists, its copy of the room (kept up by the server's
// events) and the reads answered from that copy. Served::RoomService: room state that only the
// room service changes; the operation travels as the named intent. An operation that is not in
// the table, or a room-service operation the remote room cannot carry, has no route: where the
// room lives at a server it is answered with kUnroutedError and logged, never done locally.

#include "platform/riloroomcore/riloroomprotocol.h"

#include <QString>
#include <QStringList>

class KivoRoomOperations
{
public:
    enum Operation {
        NoOperation = -1,
        // KivoRoomEngine
        EngineInitialize,
        EngineUninitialize,
        EngineSuspend,
        EngineResume,
        // KivoRoomManager
        ManagerEnter,
        ManagerEnterWithToken,
        ManagerLeave,
        ManagerInitializePostEnter,
        ManagerSetRoomControl,
        ManagerGetRoomControl,
        ManagerGetAssistantHostList,
        ManagerKickoutMember,
        ManagerSetAssistantHost,
        ManagerOnSetAssistantHostCallback,
        ManagerOnGetAssistantHostListCallback,
        ManagerGetCurrentSharingModule,
        ManagerGetWhiteboardCounter,
        // KivoRoomModelQt
        RoomLock,
        RoomAllowControlCamera,
        RoomAllowControlMicrophone,
        RoomAllowControlChat,
        RoomCloseAllCamera,
        RoomMuteAll,
        RoomUnmuteAll,
        RoomSuspendSortMember,
        RoomResumeSortMember,
        RoomUpdateLockStatus,
        RoomUpdateRoomState,
        RoomSetSharingState,
        RoomSetSharingStateRequest,
        RoomSetCurrentSharingModuleId,
        RoomUpdateCurrentSharingModuleInner,
        RoomSynchronizeLayout,
        RoomConnectUI,
        // KivoUserInterface
        UsersSetMemberMute,
        UsersEnableMemberVideo,
        UsersSetMemberPermissions,
        // KivoUserModelQt
        UserSetPermissions,
        UserSetMute,
        UserEnableVideo,
        UserSetSpeakerMute,
        UserSetWaitStateToRemote,
        UserBeginPlayStream,
        UserEndPlayStream,
        UserUpdateMainStreamParams,
        // KivoSharingModuleManager
        ModuleCreate,
        ModuleDestroy,
        ModuleMove,
        ModuleResize,
        ModuleSetZOrder,
        ModuleSetVisible,
        ModuleSetEnable,
        ModuleSetWindowState,
        ModuleSetReserved,
        ModuleSetContent,
        ModuleGetSharingModuleList,
        ModuleSetParentWindowSize,
        // KivoMessageInterface
        ChatSend,
        ChatGetHistory,
        ChatEnableBigRoomMessage,
        // KivoCustomCommandInterface
        CommandSend,
        // KivoCanvasItemManager
        CanvasPutItem,
        CanvasRemoveItem,
        CanvasClearItems,
        CanvasGetItems,
        // KivoMediaPlayer (the media journal)
        PlayerReset,
        PlayerStart,
        PlayerPause,
        PlayerResume,
        PlayerSeek,
        PlayerSetVolume,
        OperationCount
    };
    enum class Served { Unknown, Local, RoomService };

    // The error a request without a route is answered with.
    static const int kUnroutedError;

    static QString name(Operation op);
    // NoOperation for a name that is no operation of the engine.
    static Operation find(const QString &name);
    static Served servedBy(Operation op);
    static Served servedBy(const QString &name);
    // Answered through KivoEngineCalls::start (true) or only shown (false).
    static bool isRequest(Operation op);
    // The room service's intent of an operation it serves (its name on the wire:
    // RiloRoomProtocol::name()); Intent::Unknown for the others.
    static RiloRoomProtocol::Intent intent(Operation op);
    // Every operation's name, in the order of the enumeration.
    static QStringList names();
};
