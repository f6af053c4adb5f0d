/*
 * Describes the engine's calls as data. One constant table holds a row per operation: its name,
 * whether it is a request, who serves it, the room service's intent and the fields it carries. The
 * builders at the end pack typed arguments into a Call by way of make, misfit compares a Call with
 * its row, and wire turns one served by the room service into zero, one or several JSON intents.
 * engineValue and engineParams go the other way, from JSON to the engine's types. The table is the
 * only shared state and is constant, so a Call keeps its own values and the lookups depend on the
 * operation alone.
 */
#include "platform/kivoroomengine/kivoroomoperations.h"

#include "platform/kivoroomengine/kivoroomenginetypes.h"

#include <QJsonArray>
#include <QPoint>
#include <QSize>

namespace {

using Op = KivoRoomOperations;
using Served = KivoRoomOperations::Served;
using Intent = RiloRoomProtocol::Intent;
using Control = RiloRoomProtocol::Control;
using K = KivoRoomOperations::Kind;
using Field = KivoRoomOperations::Field;

// The request column is independent of where a call is served: setAssistantHost is a notice and
// still goes to the room service, while getRoomControl is a request served on this client.
constexpr bool kRequest = true;
constexpr bool kNotice = false;
constexpr Intent kNoIntent = Intent::Unknown; // served here
constexpr bool kSent = true;  // travels to the room service
constexpr bool kHere = false; // describes the call on this client only

// The intents of a call from its sent fields as the wire writes them (and all its fields), for
// the operations whose intent is not simply those fields.
using Encode = QList<QJsonObject> (*)(const QJsonObject &sent, const QVariantMap &fields);

// A row of the table. Its QVector makes the table one that is filled during static initialisation,
// so lookups belong after that phase and not in another file's static initialisers.
struct Entry
{
    // Repeats the row's own position. entryOf uses it to detect a row that is out of order.
    Op::Operation op;
    const char *name;
    bool request;
    Served served;
    Intent intent; // the room service's, for Served::RoomService
    // The order matters: make assigns its values by position in this list, and values() returns
    // them in the same order. Changing a row's order means changing its builder as well.
    QVector<Field> fields;
    Encode encode; // null: one intent of the sent fields
};

// Takes the object by value, so the key is added to a copy. The result is a list with a single
// intent, as each encoder returns a list.
QList<QJsonObject> withKey(QJsonObject sent, const QString &key)
{
    sent.insert(QStringLiteral("key"), key);
    return {sent};
}

// The room controls: the control's name and the value it is switched to.
const QVector<Field> kControl = {{"room", K::Text, kHere}, {"value", K::Flag, kSent}};
// The room field is marked kHere, so it is not in the sent fields. Locking room "r1" gives
// {"value": true, "key": name(Control::Locked)}, without "r1".
QList<QJsonObject> lockedControl(const QJsonObject &s, const QVariantMap &) { return withKey(s, RiloRoomProtocol::name(Control::Locked)); }
QList<QJsonObject> cameraControl(const QJsonObject &s, const QVariantMap &)
{
    return withKey(s, RiloRoomProtocol::name(Control::AllowControlCamera));
}
QList<QJsonObject> microphoneControl(const QJsonObject &s, const QVariantMap &)
{
    return withKey(s, RiloRoomProtocol::name(Control::AllowControlMicrophone));
}
QList<QJsonObject> chatControl(const QJsonObject &s, const QVariantMap &)
{
    return withKey(s, RiloRoomProtocol::name(Control::AllowControlChat));
}
QList<QJsonObject> closeCamerasControl(const QJsonObject &s, const QVariantMap &)
{
    return withKey(s, RiloRoomProtocol::name(Control::CloseAllCamera));
}
// RoomMuteAll and RoomUnmuteAll both encode through here and share the same intent. On the wire
// only the value tells them apart.
QList<QJsonObject> muteAllControl(const QJsonObject &s, const QVariantMap &) { return withKey(s, RiloRoomProtocol::name(Control::MuteAll)); }

// The module properties: the module, the property's name and its value.
const QVector<Field> kProperty = {{"id", K::Id, kSent}, {"value", K::Any, kSent}};
// Moving module 7 to (10, 20) gives {"id": "7", "value": {"x": 10, "y": 20}, "key":
// kKivoSharingModulePosition}. The property builders differ in the key alone; the form of the
// value comes from the variant's type.
QList<QJsonObject> positionProperty(const QJsonObject &s, const QVariantMap &) { return withKey(s, kKivoSharingModulePosition); }
QList<QJsonObject> sizeProperty(const QJsonObject &s, const QVariantMap &) { return withKey(s, kKivoSharingModuleSize); }
QList<QJsonObject> zOrderProperty(const QJsonObject &s, const QVariantMap &) { return withKey(s, kKivoSharingModuleZOrder); }
QList<QJsonObject> visibleProperty(const QJsonObject &s, const QVariantMap &) { return withKey(s, kKivoSharingModuleVisible); }
QList<QJsonObject> enableProperty(const QJsonObject &s, const QVariantMap &) { return withKey(s, kKivoSharingModuleEnable); }
QList<QJsonObject> windowStateProperty(const QJsonObject &s, const QVariantMap &)
{
    return withKey(s, kKivoSharingModuleWindowState);
}
QList<QJsonObject> reservedProperty(const QJsonObject &s, const QVariantMap &) { return withKey(s, kKivoSharingModuleReserved); }
QList<QJsonObject> contentProperty(const QJsonObject &s, const QVariantMap &) { return withKey(s, kKivoSharingModuleContent); }

// The room service takes the end of the meeting; no other room control travels this way.
QList<QJsonObject> endOnly(const QJsonObject &, const QVariantMap &fields)
{
    // An empty list means that nothing is sent. A caller of wire has to expect this for a
    // setRoomControl with another key, although the operation is marked as the room service's.
    if (fields.value(QStringLiteral("key")).toString() != kKivoRoomControlEndFlag)
        return {};
    // One empty object is still one intent, without fields; it differs from the empty list above.
    // The flag's value is not carried.
    return {QJsonObject()};
}

// One removal for each member.
QList<QJsonObject> onePerMember(const QJsonObject &, const QVariantMap &fields)
{
    // Reads the list from all the fields and ignores the sent object, whose "users" array is not
    // what the intent takes. ["a", "b"] becomes {"user": "a"} and {"user": "b"}; an empty list
    // gives no intent, and an id listed twice gives two.
    QList<QJsonObject> intents;
    for (const QString &user : fields.value(QStringLiteral("users")).toStringList())
        intents << QJsonObject{{QStringLiteral("user"), user}};
    return intents;
}

// The current module as this member chose it; one set from another member's choice is this
// client's.
QList<QJsonObject> chosenHere(const QJsonObject &sent, const QVariantMap &fields)
{
    // by_member is marked kHere, so it is missing from the sent object and has to be read from the
    // call's fields.
    if (!fields.value(QStringLiteral("by_member")).toBool())
        return {};
    return {sent};
}

// The engine holds the wait state as an unsigned number, the intent as a flag. The insert replaces
// the number already stored under "wait": 0 becomes false, 1 or 2 becomes true.
QList<QJsonObject> waitAsFlag(const QJsonObject &s, const QVariantMap &fields)
{
    QJsonObject sent = s;
    sent.insert(QStringLiteral("wait"), fields.value(QStringLiteral("wait")).toUInt() != 0);
    return {sent};
}

// Up to count messages after the id, or before it (0: the latest).
QList<QJsonObject> historyPage(const QJsonObject &, const QVariantMap &fields)
{
    // The direction becomes the name of the key that carries the id, so the separate "id" and
    // "after" fields do not travel.
    const QString direction = fields.value(QStringLiteral("after")).toBool() ? QStringLiteral("after") : QStringLiteral("before");
    // A negative id is raised to 0, and the count is capped at the largest int before the cast,
    // which could otherwise turn it negative. An id of -5 with count 4000000000 and after false
    // gives {"before": 0, "count": 2147483647}.
    return {QJsonObject{{direction, double(qMax<qint64>(0, fields.value(QStringLiteral("id")).toLongLong()))},
                        {QStringLiteral("count"), int(qMin<uint>(fields.value(QStringLiteral("count")).toUInt(), 0x7FFFFFFFu))}}};
}

// Every operation once, in the order of the enumeration.
const Entry kEntries[] = {
    // The engine's own life on this client.
    {Op::EngineInitialize, "KivoRoomEngine::initialize", kNotice, Served::Local, kNoIntent,
     {{"app", K::Uint, kHere}, {"business", K::Int, kHere}}, nullptr},
    {Op::EngineUninitialize, "KivoRoomEngine::uninitialize", kNotice, Served::Local, kNoIntent,
     {}, nullptr},
    {Op::EngineSuspend, "KivoRoomEngine::suspend", kNotice, Served::Local, kNoIntent,
     {}, nullptr},
    {Op::EngineResume, "KivoRoomEngine::resume", kNotice, Served::Local, kNoIntent,
     {}, nullptr},
    // Entering and leaving, the end, removals and assistants go to the room service; the
    // controls, the assistants and the current module are read from the room as this client
    // keeps it; the whiteboard number is taken from the whiteboards it knows.
    {Op::ManagerEnter, "KivoRoomManager::enter", kRequest, Served::RoomService, Intent::Join,
     {{"room", K::Text, kSent}, {"user", K::Text, kHere}, {"role", K::Int, kHere}}, nullptr},
    {Op::ManagerEnterWithToken, "KivoRoomManager::enterWithToken", kRequest, Served::RoomService, Intent::Join,
     {{"room", K::Text, kSent}, {"user", K::Text, kHere}, {"role", K::Int, kHere}}, nullptr},
    {Op::ManagerLeave, "KivoRoomManager::leave", kRequest, Served::RoomService, Intent::Leave,
     {{"reason", K::Text, kHere}, {"flag", K::Flag, kHere}}, nullptr},
    {Op::ManagerInitializePostEnter, "KivoRoomManager::initializePostEnter", kRequest, Served::Local, kNoIntent,
     {}, nullptr},
    {Op::ManagerSetRoomControl, "KivoRoomManager::setRoomControl", kRequest, Served::RoomService, Intent::End,
     {{"room", K::Text, kHere}, {"key", K::Text, kHere}, {"value", K::Flag, kHere}}, endOnly},
    {Op::ManagerGetRoomControl, "KivoRoomManager::getRoomControl", kRequest, Served::Local, kNoIntent,
     {{"room", K::Text, kHere}}, nullptr},
    {Op::ManagerGetAssistantHostList, "KivoRoomManager::getAssistantHostList", kNotice, Served::Local, kNoIntent,
     {{"room", K::Text, kHere}}, nullptr},
    {Op::ManagerKickoutMember, "KivoRoomManager::kickoutMember", kRequest, Served::RoomService, Intent::Kick,
     {{"users", K::Texts, kSent}}, onePerMember},
    {Op::ManagerSetAssistantHost, "KivoRoomManager::setAssistantHost", kNotice, Served::RoomService, Intent::Assistant,
     {{"room", K::Text, kHere}, {"user", K::Text, kSent}, {"name", K::Text, kHere}, {"set", K::Flag, kSent}}, nullptr},
    {Op::ManagerOnSetAssistantHostCallback, "KivoRoomManager::onSetAssistantHostCallback", kNotice, Served::Local, kNoIntent,
     {{"seq", K::Uint, kHere}, {"code", K::Int, kHere}}, nullptr},
    {Op::ManagerOnGetAssistantHostListCallback, "KivoRoomManager::onGetAssistantHostListCallback", kNotice, Served::Local,
     kNoIntent,
     {{"seq", K::Uint, kHere}, {"code", K::Int, kHere}, {"text", K::Text, kHere}}, nullptr},
    {Op::ManagerGetCurrentSharingModule, "KivoRoomManager::getCurrentSharingModule", kRequest, Served::Local, kNoIntent,
     {{"room", K::Text, kHere}}, nullptr},
    {Op::ManagerGetWhiteboardCounter, "KivoRoomManager::getWhiteboardCounter", kRequest, Served::Local, kNoIntent,
     {{"room", K::Text, kHere}}, nullptr},
    // Room controls and the sharing state, the current module and the layout go to the room
    // service; the rest changes this client's copy or view of the room.
    {Op::RoomLock, "KivoRoomModelQt::lock", kRequest, Served::RoomService, Intent::Control,
     kControl, lockedControl},
    {Op::RoomAllowControlCamera, "KivoRoomModelQt::allowControlCamera", kRequest, Served::RoomService, Intent::Control,
     kControl, cameraControl},
    {Op::RoomAllowControlMicrophone, "KivoRoomModelQt::allowControlMicrophone", kRequest, Served::RoomService, Intent::Control,
     kControl, microphoneControl},
    {Op::RoomAllowControlChat, "KivoRoomModelQt::allowControlChat", kRequest, Served::RoomService, Intent::Control,
     kControl, chatControl},
    {Op::RoomCloseAllCamera, "KivoRoomModelQt::closeAllCamera", kRequest, Served::RoomService, Intent::Control,
     kControl, closeCamerasControl},
    {Op::RoomMuteAll, "KivoRoomModelQt::muteAll", kRequest, Served::RoomService, Intent::Control,
     kControl, muteAllControl},
    {Op::RoomUnmuteAll, "KivoRoomModelQt::unmuteAll", kRequest, Served::RoomService, Intent::Control,
     kControl, muteAllControl},
    {Op::RoomSuspendSortMember, "KivoRoomModelQt::suspendSortMember", kNotice, Served::Local, kNoIntent,
     {}, nullptr},
    {Op::RoomResumeSortMember, "KivoRoomModelQt::resumeSortMember", kNotice, Served::Local, kNoIntent,
     {}, nullptr},
    {Op::RoomUpdateLockStatus, "KivoRoomModelQt::updateLockStatus", kNotice, Served::Local, kNoIntent,
     {{"locked", K::Flag, kHere}}, nullptr},
    {Op::RoomUpdateRoomState, "KivoRoomModelQt::updateRoomState", kNotice, Served::Local, kNoIntent,
     {{"state", K::Map, kHere}}, nullptr},
    {Op::RoomSetSharingState, "KivoRoomModelQt::setSharingState", kNotice, Served::RoomService, Intent::Sharing,
     {{"sharing", K::Flag, kSent}}, nullptr},
    {Op::RoomSetSharingStateRequest, "KivoRoomModelQt::setSharingStateRequest", kRequest, Served::RoomService, Intent::Sharing,
     {{"room", K::Text, kHere}, {"sharing", K::Flag, kSent}}, nullptr},
    {Op::RoomSetCurrentSharingModuleId, "KivoRoomModelQt::setCurrentSharingModuleId", kRequest, Served::RoomService,
     Intent::ModuleCurrent,
     {{"id", K::Text, kSent}, {"by_member", K::Flag, kHere}}, chosenHere},
    {Op::RoomUpdateCurrentSharingModuleInner, "KivoRoomModelQt::updateCurrentSharingModuleInner", kNotice, Served::Local,
     kNoIntent,
     {{"params", K::Map, kHere}}, nullptr},
    {Op::RoomSynchronizeLayout, "KivoRoomModelQt::synchronizeLayout", kRequest, Served::RoomService, Intent::Layout,
     {{"syncing", K::Flag, kSent}, {"mode", K::Int, kSent}, {"speaker", K::Text, kSent}, {"by", K::Text, kHere}}, nullptr},
    {Op::RoomConnectUI, "KivoRoomModelQt::connectUI", kNotice, Served::Local, kNoIntent,
     {}, nullptr},
    // A member's microphone, camera and rights.
    {Op::UsersSetMemberMute, "KivoUserInterface::setMemberMute", kRequest, Served::RoomService, Intent::Mute,
     {{"user", K::Text, kSent}, {"mute", K::Flag, kSent}}, nullptr},
    {Op::UsersEnableMemberVideo, "KivoUserInterface::enableMemberVideo", kRequest, Served::RoomService, Intent::Video,
     {{"user", K::Text, kSent}, {"enable", K::Flag, kSent}}, nullptr},
    {Op::UsersSetMemberPermissions, "KivoUserInterface::setMemberPermissions", kRequest, Served::RoomService,
     Intent::Permissions,
     {{"user", K::Text, kSent}, {"permissions", K::Uint, kSent}}, nullptr},
    // A member model's setters change this client's copy (the own microphone and camera reach
    // the server as the remote room follows them); admitting from the waiting room is the
    // room service's.
    {Op::UserSetPermissions, "KivoUserModelQt::setPermissions", kNotice, Served::Local, kNoIntent,
     {{"user", K::Text, kHere}, {"permissions", K::Uint, kHere}}, nullptr},
    {Op::UserSetMute, "KivoUserModelQt::setMute", kNotice, Served::Local, kNoIntent,
     {{"user", K::Text, kHere}, {"on", K::Flag, kHere}}, nullptr},
    {Op::UserEnableVideo, "KivoUserModelQt::enableVideo", kNotice, Served::Local, kNoIntent,
     {{"user", K::Text, kHere}, {"on", K::Flag, kHere}}, nullptr},
    {Op::UserSetSpeakerMute, "KivoUserModelQt::setSpeakerMute", kNotice, Served::Local, kNoIntent,
     {{"user", K::Text, kHere}, {"on", K::Flag, kHere}}, nullptr},
    {Op::UserSetWaitStateToRemote, "KivoUserModelQt::setWaitStateToRemote", kRequest, Served::RoomService, Intent::Admit,
     {{"user", K::Text, kSent}, {"wait", K::Uint, kSent}}, waitAsFlag},
    {Op::UserBeginPlayStream, "KivoUserModelQt::beginPlayStream", kNotice, Served::Local, kNoIntent,
     {{"user", K::Text, kHere}, {"main", K::Flag, kHere}}, nullptr},
    {Op::UserEndPlayStream, "KivoUserModelQt::endPlayStream", kNotice, Served::Local, kNoIntent,
     {{"user", K::Text, kHere}, {"main", K::Flag, kHere}, {"reason", K::Int, kHere}}, nullptr},
    {Op::UserUpdateMainStreamParams, "KivoUserModelQt::updateMainStreamParams", kNotice, Served::Local, kNoIntent,
     {{"user", K::Text, kHere}}, nullptr},
    // Sharing modules and their properties; the list is read from this client's copy, the
    // parent window is this client's.
    {Op::ModuleCreate, "KivoSharingModuleManager::create", kRequest, Served::RoomService, Intent::ModuleCreate,
     {{"params", K::Map, kSent}, {"delete_flag", K::Int, kSent}, {"unique_flag", K::Int, kSent}}, nullptr},
    {Op::ModuleDestroy, "KivoSharingModuleManager::destroy", kRequest, Served::RoomService, Intent::ModuleDestroy,
     {{"id", K::Id, kSent}}, nullptr},
    {Op::ModuleMove, "KivoSharingModuleManager::move", kRequest, Served::RoomService, Intent::ModuleSet,
     kProperty, positionProperty},
    {Op::ModuleResize, "KivoSharingModuleManager::resize", kRequest, Served::RoomService, Intent::ModuleSet,
     kProperty, sizeProperty},
    {Op::ModuleSetZOrder, "KivoSharingModuleManager::setZOrder", kRequest, Served::RoomService, Intent::ModuleSet,
     kProperty, zOrderProperty},
    {Op::ModuleSetVisible, "KivoSharingModuleManager::setVisible", kRequest, Served::RoomService, Intent::ModuleSet,
     kProperty, visibleProperty},
    {Op::ModuleSetEnable, "KivoSharingModuleManager::setEnable", kRequest, Served::RoomService, Intent::ModuleSet,
     kProperty, enableProperty},
    {Op::ModuleSetWindowState, "KivoSharingModuleManager::setWindowState", kRequest, Served::RoomService, Intent::ModuleSet,
     kProperty, windowStateProperty},
    {Op::ModuleSetReserved, "KivoSharingModuleManager::setReserved", kRequest, Served::RoomService, Intent::ModuleSet,
     kProperty, reservedProperty},
    {Op::ModuleSetContent, "KivoSharingModuleManager::setContent", kRequest, Served::RoomService, Intent::ModuleSet,
     kProperty, contentProperty},
    {Op::ModuleGetSharingModuleList, "KivoSharingModuleManager::getSharingModuleList", kRequest, Served::Local, kNoIntent,
     {{"type", K::Uint, kHere}}, nullptr},
    {Op::ModuleSetParentWindowSize, "KivoSharingModuleManager::setParentWindowSize", kNotice, Served::Local, kNoIntent,
     {{"key", K::Uint, kHere}, {"size", K::Size, kHere}}, nullptr},
    // Chat and its history; big-room delivery is this client's way of showing it.
    {Op::ChatSend, "KivoMessageInterface::send", kRequest, Served::RoomService, Intent::Chat,
     {{"type", K::Int, kHere}, {"category", K::Int, kHere}, {"text", K::Text, kSent}}, nullptr},
    {Op::ChatGetHistory, "KivoMessageInterface::getHistory", kRequest, Served::RoomService, Intent::ChatHistory,
     {{"id", K::Int64, kSent}, {"count", K::Uint, kSent}, {"after", K::Flag, kSent}}, historyPage},
    {Op::ChatEnableBigRoomMessage, "KivoMessageInterface::enableBigRoomMessage", kNotice, Served::Local, kNoIntent,
     {{"enable", K::Flag, kHere}}, nullptr},
    {Op::CommandSend, "KivoCustomCommandInterface::send", kRequest, Served::RoomService, Intent::Command,
     {{"to", K::Texts, kSent}, {"content", K::Text, kSent}}, nullptr},
    // The canvases' drawing.
    {Op::CanvasPutItem, "KivoCanvasItemManager::putItem", kRequest, Served::RoomService, Intent::CanvasPut,
     {{"canvas", K::Text, kSent}, {"item", K::Map, kSent}}, nullptr},
    {Op::CanvasRemoveItem, "KivoCanvasItemManager::removeItem", kRequest, Served::RoomService, Intent::CanvasRemove,
     {{"canvas", K::Text, kSent}, {"id", K::Text, kSent}}, nullptr},
    {Op::CanvasClearItems, "KivoCanvasItemManager::clearItems", kRequest, Served::RoomService, Intent::CanvasClear,
     {{"canvas", K::Text, kSent}}, nullptr},
    {Op::CanvasGetItems, "KivoCanvasItemManager::getItems", kRequest, Served::RoomService, Intent::CanvasGet,
     {{"canvas", K::Text, kSent}}, nullptr},
    // The local media player (a shared media file plays on each member's own player).
    {Op::PlayerReset, "KivoMediaPlayer::reset", kNotice, Served::Local, kNoIntent,
     {}, nullptr},
    {Op::PlayerStart, "KivoMediaPlayer::start", kNotice, Served::Local, kNoIntent,
     {}, nullptr},
    {Op::PlayerPause, "KivoMediaPlayer::pause", kNotice, Served::Local, kNoIntent,
     {}, nullptr},
    {Op::PlayerResume, "KivoMediaPlayer::resume", kNotice, Served::Local, kNoIntent,
     {}, nullptr},
    {Op::PlayerSeek, "KivoMediaPlayer::seek", kNotice, Served::Local, kNoIntent,
     {}, nullptr},
    {Op::PlayerSetVolume, "KivoMediaPlayer::setVolume", kNotice, Served::Local, kNoIntent,
     {}, nullptr},
};

// Catches a row that was forgotten or added without an operation. It compares counts only, so two
// swapped rows pass here and are caught by entryOf.
static_assert(sizeof(kEntries) / sizeof(kEntries[0]) == Op::OperationCount, "every operation once");

// The row of an operation, found by using the operation's value as the index, or null. The callers
// must handle null, which they do by answering a neutral value.
const Entry *entryOf(Op::Operation op)
{
    // The range check has to come before the table is indexed, since the value may have been cast
    // from any integer.
    if (op <= Op::NoOperation || op >= Op::OperationCount)
        return nullptr;
    const Entry *entry = &kEntries[op];
    // With rows in the wrong order the index would find another operation's fields and intent.
    // Answering null makes such an operation unknown instead of sending the wrong call.
    return entry->op == op ? entry : nullptr;
}

// The exact variant type that misfit demands for a kind. No conversion is considered: an Id must
// be a ULongLong, so the same number stored as a uint does not fit.
int metaTypeOf(K kind)
{
    // Without a default label the compiler can warn when a kind is added to the enumeration and
    // not handled here.
    switch (kind) {
    case K::Text: return QMetaType::QString;
    case K::Flag: return QMetaType::Bool;
    case K::Int: return QMetaType::Int;
    case K::Uint: return QMetaType::UInt;
    case K::Int64: return QMetaType::LongLong;
    case K::Id: return QMetaType::ULongLong;
    case K::Texts: return QMetaType::QStringList;
    case K::Map: return QMetaType::QVariantMap;
    case K::Size: return QMetaType::QSize;
    // UnknownType is a marker for misfit here: it accepts any type as long as the value is valid.
    case K::Any: return QMetaType::UnknownType;
    }
    // Reached only for a value that is none of the kinds above; it is then treated like Any.
    return QMetaType::UnknownType;
}

// The JSON form of a sent field by its declared kind. Numbers and ids need the kind, because the
// variant's type alone would not say that an id has to travel as text.
QJsonValue onWire(K kind, const QVariant &value)
{
    switch (kind) {
    case K::Uint:
    // Going through a 64-bit integer keeps large unsigned values positive: 4294967295 stays
    // 4294967295. A double holds whole numbers exactly up to 2^53.
    case K::Int64: return double(value.toLongLong());
    // Ids use the full 64 bits and travel as decimal text, because a double would round the large
    // ones: 9007199254740993 would become 9007199254740992.
    case K::Id: return QString::number(value.toULongLong());
    case K::Texts: return QJsonArray::fromStringList(value.toStringList());
    // Text, flags and ints pass through unchanged. Maps and values of kind Any may contain points
    // and sizes, which wireValue turns into objects.
    default: return Op::wireValue(value);
    }
}

// A call from its values in the order the table declares the fields (the helpers below).
Op::Call make(Op::Operation op, const QVariantList &values)
{
    // The operation is stored even when it has no row, so misfit can still report the call as no
    // operation of the engine.
    Op::Call call;
    call.operation = op;
    const Entry *entry = entryOf(op);
    // Stops a debug build when a builder and its row disagree on the number of values. Only the
    // count is compared; wrong types show up in misfit.
    Q_ASSERT(entry && entry->fields.size() == values.size());
    // Where assertions are compiled out, the loop ends at the shorter of the two lists, so a
    // disagreement leaves fields missing instead of reading past the end.
    for (int i = 0; entry && i < entry->fields.size() && i < values.size(); ++i)
        call.fields.insert(QLatin1String(entry->fields.at(i).name), values.at(i));
    return call;
}

} // namespace

const int KivoRoomOperations::kUnroutedError = kKivoErrorNoSender;

// Never empty, so it can be used in messages for a value without a row as well: the number 999
// would read "operation 999" if it is outside the table.
QString KivoRoomOperations::name(Operation op)
{
    const Entry *entry = entryOf(op);
    return entry ? QLatin1String(entry->name) : QStringLiteral("operation %1").arg(int(op));
}

// The one lookup here that separates an unknown operation from a known one by its plain answer;
// isRequest, intent and fields give an unknown operation answers that known ones can have too.
KivoRoomOperations::Served KivoRoomOperations::servedBy(Operation op)
{
    const Entry *entry = entryOf(op);
    return entry ? entry->served : Served::Unknown;
}

// False for a notice and also for an operation without a row.
bool KivoRoomOperations::isRequest(Operation op)
{
    const Entry *entry = entryOf(op);
    return entry && entry->request;
}

// Intent::Unknown for operations served on this client as well as for those without a row. A known
// intent does not promise that something is sent, since the row's encoder may return an empty
// list.
RiloRoomProtocol::Intent KivoRoomOperations::intent(Operation op)
{
    const Entry *entry = entryOf(op);
    return entry ? entry->intent : Intent::Unknown;
}

// Returns the declared fields in table order; an empty vector can mean an operation without
// arguments, such as connectUI, or one without a row.
QVector<KivoRoomOperations::Field> KivoRoomOperations::fields(Operation op)
{
    const Entry *entry = entryOf(op);
    return entry ? entry->fields : QVector<Field>();
}

// The counterpart of make: the values in the order the row declares them. Walking the map itself
// would sort them by name, so a leave call would give flag before reason instead of reason before
// flag.
QVariantList KivoRoomOperations::Call::values() const
{
    QVariantList list;
    // The qualified name is needed because the call's own map is also called fields and would hide
    // the static function.
    for (const Field &f : KivoRoomOperations::fields(operation))
        list << fields.value(QLatin1String(f.name));
    return list;
}

// Why a call does not match its row, as text for a message, or an empty string when it fits.
// Missing fields and wrong types are reported first, in table order, and undeclared fields only
// after that; the first mismatch ends the check.
QString KivoRoomOperations::misfit(const Call &call)
{
    const Entry *entry = entryOf(call.operation);
    if (!entry)
        return QStringLiteral("no operation of the engine");
    for (const Field &f : entry->fields) {
        const auto it = call.fields.constFind(QLatin1String(f.name));
        if (it == call.fields.constEnd())
            return QStringLiteral("field %1 missing").arg(QLatin1String(f.name));
        const int type = metaTypeOf(f.kind);
        // For kind Any a valid value is enough; every other kind needs exactly its type. An int
        // given for the permissions, declared Uint, is reported as "field permissions is a int".
        // An invalid variant has no type name, so "nothing" stands in for it.
        if (type == QMetaType::UnknownType ? !it->isValid() : it->userType() != type)
            return QStringLiteral("field %1 is a %2").arg(QLatin1String(f.name), QLatin1String(it->typeName() ? it->typeName() : "nothing"));
    }
    // All declared fields are known to be present at this point, so a different size can only mean
    // extra ones. The search for their names is needed only then.
    if (call.fields.size() != entry->fields.size()) {
        for (auto it = call.fields.constBegin(); it != call.fields.constEnd(); ++it) {
            bool declared = false;
            for (const Field &f : entry->fields)
                declared = declared || it.key() == QLatin1String(f.name);
            if (!declared)
                return QStringLiteral("field %1 unknown").arg(it.key());
        }
    }
    return QString();
}

// The intents to send for a call. It does not check the call, so misfit belongs before it: a
// missing field would be converted from an invalid variant without notice. An empty list means
// nothing is to be sent.
QList<QJsonObject> KivoRoomOperations::wire(const Call &call)
{
    const Entry *entry = entryOf(call.operation);
    // A call served on this client yields nothing, even if its fields resemble a sent one:
    // UserSetPermissions has the fields of UsersSetMemberPermissions but produces no intent.
    if (!entry || entry->served != Served::RoomService)
        return {};
    QJsonObject sent;
    // Fields marked kHere stay out of the object. An encoder that needs one of them takes it from
    // the call's fields, which it gets as its second argument.
    for (const Field &f : entry->fields)
        if (f.sent)
            sent.insert(QLatin1String(f.name), onWire(f.kind, call.fields.value(QLatin1String(f.name))));
    // Without an encoder there is exactly one intent, even if no field is sent: leave gives a list
    // with one empty object.
    return entry->encode ? entry->encode(sent, call.fields) : QList<QJsonObject>{sent};
}

// Gives points and sizes a JSON form with named members, also inside nested maps. Only maps are
// walked: a list goes as a whole to QJsonValue::fromVariant, so a point inside a list does not get
// this form.
QJsonValue KivoRoomOperations::wireValue(const QVariant &value)
{
    if (value.type() == QVariant::Point)
        return QJsonObject{{QStringLiteral("x"), value.toPoint().x()}, {QStringLiteral("y"), value.toPoint().y()}};
    if (value.type() == QVariant::Size)
        return QJsonObject{{QStringLiteral("width"), value.toSize().width()}, {QStringLiteral("height"), value.toSize().height()}};
    if (value.type() == QVariant::Map) {
        QJsonObject o;
        const QVariantMap map = value.toMap();
        // The recursion applies the same rule at each depth, so a module's parameters can hold its
        // position and size next to plain values.
        for (auto it = map.begin(); it != map.end(); ++it)
            o.insert(it.key(), wireValue(it.value()));
        return o;
    }
    return QJsonValue::fromVariant(value);
}

// The reverse of wireValue for one value. JSON does not say whether an object was a point, a size
// or a map, so the key decides.
QVariant KivoRoomOperations::engineValue(const QString &key, const QJsonValue &value)
{
    // For a value that is no object this is empty, and a position or size then reads as zeros.
    const QJsonObject o = value.toObject();
    // A missing or non-numeric member counts as 0: {"x": 10} gives QPoint(10, 0).
    if (key == kKivoSharingModulePosition)
        return QPoint(o.value(QStringLiteral("x")).toInt(), o.value(QStringLiteral("y")).toInt());
    // Missing members give QSize(0, 0), which Qt counts as a valid size, unlike a default QSize of
    // (-1, -1).
    if (key == kKivoSharingModuleSize || key == QLatin1String("parent_window_size"))
        return QSize(o.value(QStringLiteral("width")).toInt(), o.value(QStringLiteral("height")).toInt());
    // Other values keep JSON's types, so an int that was sent does not come back as an int
    // variant. Code that reads them should convert the value and not compare its type.
    return value.toVariant();
}

// Converts a module's parameters by their top-level keys. Unlike wireValue it does not descend: a
// position inside a nested object stays a map with x and y.
QVariantMap KivoRoomOperations::engineParams(const QJsonObject &params)
{
    QVariantMap map;
    for (auto it = params.begin(); it != params.end(); ++it)
        map.insert(it.key(), engineValue(it.key(), it.value()));
    return map;
}

// The calls.
Op::Call KivoRoomOperations::shape(Operation op) { return make(op, {}); }
// The parameter types of the builders are part of the contract: uint and int become the variant
// types that the row's kinds demand, and misfit rejects any other.
Op::Call KivoRoomOperations::engineInitialize(uint appId, int bizType) { return make(EngineInitialize, {appId, bizType}); }
// Serves ManagerEnter and ManagerEnterWithToken, whose rows declare the same three fields. Only
// the room is sent; user and role describe the call on this client.
Op::Call KivoRoomOperations::managerEnter(Operation op, const QString &room, const QString &user, int role)
{
    return make(op, {room, user, role});
}
Op::Call KivoRoomOperations::managerLeave(const QString &reason, bool flag) { return make(ManagerLeave, {reason, flag}); }
Op::Call KivoRoomOperations::managerSetRoomControl(const QString &room, const QString &key, bool value)
{
    return make(ManagerSetRoomControl, {room, key, value});
}
// For the operations whose single field is the room, such as ManagerGetRoomControl and
// ManagerGetWhiteboardCounter. An operation with other fields would fail make's count check.
Op::Call KivoRoomOperations::managerRoomRead(Operation op, const QString &room) { return make(op, {room}); }
// The braces make the whole string list one value, as the row declares one field; wire later
// splits it into one intent per member.
Op::Call KivoRoomOperations::managerKickoutMember(const QStringList &users) { return make(ManagerKickoutMember, {users}); }
Op::Call KivoRoomOperations::managerSetAssistantHost(const QString &room, const QString &user, const QString &name, bool set)
{
    return make(ManagerSetAssistantHost, {room, user, name, set});
}
Op::Call KivoRoomOperations::managerOnSetAssistantHostCallback(uint seq, int code)
{
    return make(ManagerOnSetAssistantHostCallback, {seq, code});
}
Op::Call KivoRoomOperations::managerOnGetAssistantHostListCallback(uint seq, int code, const QString &text)
{
    return make(ManagerOnGetAssistantHostListCallback, {seq, code, text});
}
// For the operations whose row uses kControl. The value is taken as given: RoomUnmuteAll does not
// turn it to false by itself, so the caller passes the state to switch to.
Op::Call KivoRoomOperations::roomControl(Operation op, const QString &room, bool value) { return make(op, {room, value}); }
Op::Call KivoRoomOperations::roomUpdateLockStatus(bool locked) { return make(RoomUpdateLockStatus, {locked}); }
Op::Call KivoRoomOperations::roomUpdateRoomState(const QVariantMap &state) { return make(RoomUpdateRoomState, {state}); }
Op::Call KivoRoomOperations::roomSetSharingState(bool sharing) { return make(RoomSetSharingState, {sharing}); }
// Gives the same intent as roomSetSharingState, since the room stays here; the difference is that
// this operation is marked as a request.
Op::Call KivoRoomOperations::roomSetSharingStateRequest(const QString &room, bool sharing)
{
    return make(RoomSetSharingStateRequest, {room, sharing});
}
// With byMember false the call is still complete and fits its row, but wire returns no intent for
// it.
Op::Call KivoRoomOperations::roomSetCurrentSharingModuleId(const QString &id, bool byMember)
{
    return make(RoomSetCurrentSharingModuleId, {id, byMember});
}
Op::Call KivoRoomOperations::roomUpdateCurrentSharingModuleInner(const QVariantMap &params)
{
    return make(RoomUpdateCurrentSharingModuleInner, {params});
}
// The modifying user is kept in the call only; the intent carries syncing, mode and speaker.
Op::Call KivoRoomOperations::roomSynchronizeLayout(bool syncing, int mode, const QString &speaker, const QString &by)
{
    return make(RoomSynchronizeLayout, {syncing, mode, speaker, by});
}
Op::Call KivoRoomOperations::usersSetMemberMute(const QString &user, bool mute) { return make(UsersSetMemberMute, {user, mute}); }
Op::Call KivoRoomOperations::usersEnableMemberVideo(const QString &user, bool enable)
{
    return make(UsersEnableMemberVideo, {user, enable});
}
Op::Call KivoRoomOperations::usersSetMemberPermissions(const QString &user, uint permissions)
{
    return make(UsersSetMemberPermissions, {user, permissions});
}
Op::Call KivoRoomOperations::userSetPermissions(const QString &user, uint permissions)
{
    return make(UserSetPermissions, {user, permissions});
}
// For the member switches whose second field is "on": UserSetMute, UserEnableVideo and
// UserSetSpeakerMute. They are served on this client, so wire gives nothing for them.
Op::Call KivoRoomOperations::userSwitch(Operation op, const QString &user, bool on) { return make(op, {user, on}); }
Op::Call KivoRoomOperations::userSetWaitStateToRemote(const QString &user, uint wait)
{
    return make(UserSetWaitStateToRemote, {user, wait});
}
Op::Call KivoRoomOperations::userBeginPlayStream(const QString &user, bool main) { return make(UserBeginPlayStream, {user, main}); }
Op::Call KivoRoomOperations::userEndPlayStream(const QString &user, bool main, int reason)
{
    return make(UserEndPlayStream, {user, main, reason});
}
Op::Call KivoRoomOperations::userUpdateMainStreamParams(const QString &user) { return make(UserUpdateMainStreamParams, {user}); }
// Points and sizes in the parameters travel as objects, and engineParams restores them by their
// keys. Both flags are sent beside the map, not inside it.
Op::Call KivoRoomOperations::moduleCreate(const QVariantMap &params, int deleteFlag, int uniqueFlag)
{
    return make(ModuleCreate, {params, deleteFlag, uniqueFlag});
}
Op::Call KivoRoomOperations::moduleDestroy(quint64 id) { return make(ModuleDestroy, {id}); }
// The value's type is not checked against the property, since its kind is Any; it only has to be
// valid. The caller must give a QPoint for a move and a QSize for a resize to get the object form
// that engineValue reads back.
Op::Call KivoRoomOperations::moduleProperty(Operation op, quint64 id, const QVariant &value) { return make(op, {id, value}); }
Op::Call KivoRoomOperations::moduleGetSharingModuleList(uint type) { return make(ModuleGetSharingModuleList, {type}); }
Op::Call KivoRoomOperations::moduleSetParentWindowSize(uint key, const QSize &size)
{
    return make(ModuleSetParentWindowSize, {key, size});
}
// Only the text is sent; type and category remain in the call on this client.
Op::Call KivoRoomOperations::chatSend(int type, int category, const QString &text) { return make(ChatSend, {type, category, text}); }
// A call of (120, 50, true) leads to {"after": 120, "count": 50}; with after false the same id is
// sent as "before".
Op::Call KivoRoomOperations::chatGetHistory(qint64 id, uint count, bool after) { return make(ChatGetHistory, {id, count, after}); }
Op::Call KivoRoomOperations::chatEnableBigRoomMessage(bool enable) { return make(ChatEnableBigRoomMessage, {enable}); }
Op::Call KivoRoomOperations::commandSend(const QStringList &to, const QString &content) { return make(CommandSend, {to, content}); }
Op::Call KivoRoomOperations::canvasPutItem(const QString &canvas, const QVariantMap &item) { return make(CanvasPutItem, {canvas, item}); }
Op::Call KivoRoomOperations::canvasRemoveItem(const QString &canvas, const QString &id) { return make(CanvasRemoveItem, {canvas, id}); }
// For the operations that address a canvas as a whole, CanvasClearItems and CanvasGetItems. Both
// send the canvas alone and are told apart by their intent.
Op::Call KivoRoomOperations::canvasWhole(Operation op, const QString &canvas) { return make(op, {canvas}); }
