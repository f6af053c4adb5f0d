#pragma once
// The words of the room, typed: the intents a member sends, the events the room tells, the
// member roles, the room controls and the refusal codes, each as an enum with its one name on
// the wire ("room_mute", "member_state", "mute_all", ...). rilo-server, the client's embedded
// room and its remote room (the engine's operations name their intents here) use these values
// and names only; nothing else spells them. The media intents (MediaTaken, MediaPublishing,
// MediaSignal) are served by rilo-server itself, beside the room: MediaSignal carries one
// request of the member's media signalling, {"janus":{...}} as Janus's API words it, which the
// server checks, completes with the member's own room, token and ids, and relays to Janus
// (kMediaSignalPush brings Janus's answers and events back).
//
// Codec: name() gives an enum's wire text; intentOf(), eventOf() and controlOf() read one back
// (Intent::Unknown, Event::Unknown, Control::Unknown for a text that is none). An intent travels
// as {"call": name, "args": {...}} (RiloRoomIntent) and every event body carries its name as
// "event".

#include <QJsonObject>
#include <QString>
#include <QStringList>

class RiloRoomProtocol
{
public:
    // Every intent's name begins so (the server routes such calls to its rooms).
    static constexpr char kIntentPrefix[] = "room_";
    // The push that brings a member's media signalling back: {"push":..,"room":..,"janus":{...}}.
    static constexpr char kMediaSignalPush[] = "media_signal";

    enum class Intent {
        Unknown,
        Join,
        Leave,
        End,
        Mute,
        Video,
        Permissions,
        Control,
        Kick,
        Admit,
        Assistant,
        Chat,
        ChatHistory,
        Command,
        ModuleCreate,
        ModuleDestroy,
        ModuleSet,
        ModuleCurrent,
        Sharing,
        Layout,
        CanvasPut,
        CanvasRemove,
        CanvasClear,
        CanvasGet,
        MediaTaken,
        MediaPublishing,
        MediaSignal,
    };

    enum class Event {
        Unknown,
        MemberJoined,
        MemberLeft,
        Kicked,
        MemberState,
        Controls,
        Chat,
        Command,
        Ended,
        Snapshot,
        ModuleAdded,
        ModuleRemoved,
        ModuleChanged,
        CurrentModule,
        Sharing,
        Layout,
        Canvas,
    };

    // Member roles by their numbers. Host, administrator and assistant manage the room.
    enum Role : int {
        RoleUnknown = 0,
        RoleHost = 1,
        RoleAttendee = 2,
        RoleAssistant = 4,
        RoleAdministrator = 32,
    };

    // The room controls a manager switches, and the waiting room the room was made with.
    enum class Control {
        Unknown,
        Locked,
        MuteAll,
        CloseAllCamera,
        AllowControlCamera,
        AllowControlMicrophone,
        AllowControlChat,
        SupportWait,
    };

    // The room's refusal codes.
    enum Error : int {
        NoError = 0,
        NotInRoom = 10001,    // the member is not in the room (or still waits)
        NoPermission = 10002, // the member's role may not do this
        NotFound = 10003,     // no such member (or addressee)
        NoSender = 10004,     // nothing to send the request with
        InvalidParam = 10005, // the intent's fields make no sense
        AssistantLimit = 20026, // the room has as many assistants as it may (RiloRoom::kMaxAssistants)
        ModuleGone = 120001101, // the module or canvas no longer exists
    };

    static bool manages(int role)
    {
        return role == RoleHost || role == RoleAssistant || role == RoleAdministrator;
    }

    static QString name(Intent intent);
    static QString name(Event event);
    static QString name(Control control);
    static Intent intentOf(const QString &name);
    static Event eventOf(const QString &name);
    static Control controlOf(const QString &name);
    // The event of an event body (its "event").
    static Event eventOf(const QJsonObject &body);
    // The controls a manager may switch (all but SupportWait), in their order on the wire.
    static const QStringList &switchableControls();
    // The sharing intents (modules, current module, sharing state, layout, canvases).
    static bool isSharing(Intent intent);
    // The intents about a member's media at the server (a publisher id taken by another
    // participant, the own publisher in the media room); the server serves them, not the room.
    static bool isMedia(Intent intent);

    RiloRoomProtocol() = delete;
};

// One intent with its fields.
struct RiloRoomIntent
{
    RiloRoomProtocol::Intent call = RiloRoomProtocol::Intent::Unknown;
    QJsonObject args;

    QJsonObject toJson() const;
    static RiloRoomIntent fromJson(const QJsonObject &json);
};
