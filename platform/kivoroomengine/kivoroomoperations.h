#pragma once
// The room engine's operations, each once: the name the engine's log shows
// ("<Class>::<member>"), whether the operation is a request (answered through
// KivoEngineCalls::start) or a notice (shown through KivoEngineCalls::record or the media
// journal, no answer), who serves it where the room lives at a server, and its fields.
//
// Served::Local: done on this client, also where the room lives at a server: its devices, media
// players and views, the order of its lists, its copy of the room (kept up by the server's
// events) and the reads answered from that copy. Served::RoomService: room state that only the
// room service changes; the operation travels as its intent. An operation that is not in the
// table, or a room-service operation whose call carries nothing to the room service, has no
// route: where the room lives at a server it is answered with kUnroutedError and logged, never
// done locally.
//
// Fields: a call of an operation (Call) holds its fields by name, built by the operation's
// helper below; the table declares each field's name and kind once and whether it travels to
// the room service, where its name is the intent's member. wire() gives the intents a call
// becomes; a call whose fields differ from the declared ones (one missing, of another kind, one
// more) is no call of its operation: the engine refuses it before anybody sees it.

#include "platform/riloroomcore/riloroomprotocol.h"

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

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

    // The kind of a field's value, and how it travels: Text, Flag (bool), Int, Uint (a number
    // on the wire), Int64 (qint64, a number), Id (quint64, decimal text on the wire), Texts (a
    // list of texts, an array), Map (QVariantMap, an object), Size (QSize), Any (any value).
    enum class Kind { Text, Flag, Int, Uint, Int64, Id, Texts, Map, Size, Any };
    struct Field
    {
        const char *name;
        Kind kind;
        bool sent; // travels to the room service as the intent's member of that name
    };

    // One call of an operation, its fields by name.
    struct Call
    {
        Operation operation = NoOperation;
        QVariantMap fields;
        // The fields' values in the order the table declares them (how logs and the test face
        // show a call).
        QVariantList values() const;
    };

    // The error a request without a route is answered with.
    static const int kUnroutedError;

    // For logs; "operation <n>" for a value that is no operation of the engine.
    static QString name(Operation op);
    static Served servedBy(Operation op);
    // Answered through KivoEngineCalls::start (true) or only shown (false).
    static bool isRequest(Operation op);
    // The room service's intent of an operation it serves (its name on the wire:
    // RiloRoomProtocol::name()); Intent::Unknown for the others.
    static RiloRoomProtocol::Intent intent(Operation op);
    static QVector<Field> fields(Operation op);

    // Empty where the call holds exactly the fields its operation declares, each of its kind;
    // otherwise what is wrong, for the log.
    static QString misfit(const Call &call);
    // The intents the room service gets for a call of one of its operations, in order: mostly
    // one, the sent fields as members (a removal of several members: one per member; the
    // history's direction as the member's name); none where the call carries nothing to it (a
    // room control other than the end, no member to remove, a current module not chosen by this
    // member).
    static QList<QJsonObject> wire(const Call &call);
    // A value as the wire writes it (points, sizes and maps as objects).
    static QJsonValue wireValue(const QVariant &value);
    // Back: a module parameter as the engine keeps it (points and sizes come back by the key
    // that holds them), and a module's parameters.
    static QVariant engineValue(const QString &key, const QJsonValue &value);
    static QVariantMap engineParams(const QJsonObject &params);

    // The calls, one helper for each operation with fields (shape() for those without).
    static Call shape(Operation op);
    static Call engineInitialize(uint appId, int bizType);
    // ManagerEnter or ManagerEnterWithToken.
    static Call managerEnter(Operation op, const QString &room, const QString &user, int role);
    static Call managerLeave(const QString &reason, bool flag);
    static Call managerSetRoomControl(const QString &room, const QString &key, bool value);
    // ManagerGetRoomControl, ManagerGetAssistantHostList, ManagerGetCurrentSharingModule,
    // ManagerGetWhiteboardCounter.
    static Call managerRoomRead(Operation op, const QString &room);
    static Call managerKickoutMember(const QStringList &users);
    static Call managerSetAssistantHost(const QString &room, const QString &user, const QString &name, bool set);
    static Call managerOnSetAssistantHostCallback(uint seq, int code);
    static Call managerOnGetAssistantHostListCallback(uint seq, int code, const QString &text);
    // RoomLock ... RoomUnmuteAll: the room control the operation switches, to value.
    static Call roomControl(Operation op, const QString &room, bool value);
    static Call roomUpdateLockStatus(bool locked);
    static Call roomUpdateRoomState(const QVariantMap &state);
    static Call roomSetSharingState(bool sharing);
    static Call roomSetSharingStateRequest(const QString &room, bool sharing);
    static Call roomSetCurrentSharingModuleId(const QString &id, bool byMember);
    static Call roomUpdateCurrentSharingModuleInner(const QVariantMap &params);
    static Call roomSynchronizeLayout(bool syncing, int mode, const QString &speaker, const QString &by);
    static Call usersSetMemberMute(const QString &user, bool mute);
    static Call usersEnableMemberVideo(const QString &user, bool enable);
    static Call usersSetMemberPermissions(const QString &user, uint permissions);
    static Call userSetPermissions(const QString &user, uint permissions);
    // UserSetMute, UserEnableVideo, UserSetSpeakerMute.
    static Call userSwitch(Operation op, const QString &user, bool on);
    static Call userSetWaitStateToRemote(const QString &user, uint wait);
    static Call userBeginPlayStream(const QString &user, bool main);
    static Call userEndPlayStream(const QString &user, bool main, int reason);
    static Call userUpdateMainStreamParams(const QString &user);
    static Call moduleCreate(const QVariantMap &params, int deleteFlag, int uniqueFlag);
    static Call moduleDestroy(quint64 id);
    // ModuleMove ... ModuleSetContent: the module property the operation sets, to value.
    static Call moduleProperty(Operation op, quint64 id, const QVariant &value);
    static Call moduleGetSharingModuleList(uint type);
    static Call moduleSetParentWindowSize(uint key, const QSize &size);
    static Call chatSend(int type, int category, const QString &text);
    // Up to count messages after the id, or before it (0: the latest).
    static Call chatGetHistory(qint64 id, uint count, bool after);
    static Call chatEnableBigRoomMessage(bool enable);
    static Call commandSend(const QStringList &to, const QString &content);
    static Call canvasPutItem(const QString &canvas, const QVariantMap &item);
    static Call canvasRemoveItem(const QString &canvas, const QString &id);
    // CanvasClearItems, CanvasGetItems.
    static Call canvasWhole(Operation op, const QString &canvas);
};

Q_DECLARE_METATYPE(KivoRoomOperations::Operation)
