#include "platform/kivoroomengine/kivoremoteroom.h"

#include "platform/kivoappdc/kivoappdcremote.h"
#include "platform/kivoroomengine/kivocustomcommandinterface.h"
#include "platform/kivoroomengine/kivoenginecalls.h"
#include "platform/kivoroomengine/kivomessagebuilder.h"
#include "platform/kivoroomengine/kivomessageinterface.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivotextmessagemodel.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/oscompat/kivolog.h"

#include <QJsonArray>

namespace {

const char kModule[] = "RoomEngine";

// The room model's control operations and the room control each one switches (empty value:
// the operation's own flag; "mute_all"/"unmute_all" switch mute_all on or off).
const QHash<QString, QString> &controlOperations()
{
    static const QHash<QString, QString> ops{
        {QStringLiteral("KivoRoomModelQt::lock"), QStringLiteral("locked")},
        {QStringLiteral("KivoRoomModelQt::allowControlCamera"), QStringLiteral("allow_control_camera")},
        {QStringLiteral("KivoRoomModelQt::allowControlMicrophone"), QStringLiteral("allow_control_microphone")},
        {QStringLiteral("KivoRoomModelQt::allowControlChat"), QStringLiteral("allow_control_chat")},
        {QStringLiteral("KivoRoomModelQt::closeAllCamera"), QStringLiteral("close_all_camera")},
        {QStringLiteral("KivoRoomModelQt::muteAll"), QStringLiteral("mute_all")},
        {QStringLiteral("KivoRoomModelQt::unmuteAll"), QStringLiteral("mute_all")},
    };
    return ops;
}

// A member's state as the room manager applies it.
QVariantMap memberState(const QJsonObject &member)
{
    QVariantMap state = member.toVariantMap();
    state.remove(QStringLiteral("id"));
    return state;
}

// A chat line of the server as the message interface keeps it.
QSharedPointer<KivoMessageModelQt> messageFrom(const QJsonObject &line)
{
    auto message = KivoMessageBuilder::create(KivoMessageTypeText);
    message->setCategory(KivoMessageCategoryUser);
    message->setId(quint64(line.value(QStringLiteral("id")).toDouble()));
    message->setTime(qint64(line.value(QStringLiteral("time")).toDouble()));
    message->setUserId(line.value(QStringLiteral("from")).toString());
    message->setUserName(line.value(QStringLiteral("name")).toString());
    message->setStatus(eMessageSent);
    message.staticCast<KivoTextMessageModel>()->setText(line.value(QStringLiteral("text")).toString());
    return message;
}

} // namespace

bool KivoRemoteRoom::serverInUse()
{
    return KivoAppDCRemote::active();
}

KivoRemoteRoom::KivoRemoteRoom(KivoRoomEngine *engine)
    : QObject(engine)
    , m_engine(engine)
{
    KivoAppDCRemote::setRoomListener(this, [this](const QJsonObject &message) { onMessage(message); });
    KivoEngineCalls::setForwarder([this](QObject *, const QString &operation, const QVariantList &args, uint seq,
                                         KivoEngineCalls::Finish finish) {
        return forward(operation, args, seq, std::move(finish));
    });
    connect(engine->roomManager(), &KivoRoomManager::currentRoomChanged, this, &KivoRemoteRoom::onRoomChanged);
    KIVO_LOG(kModule, "[%s][%s] rooms are kept at the server");
}

KivoRemoteRoom::~KivoRemoteRoom()
{
    KivoEngineCalls::setForwarder({});
    KivoAppDCRemote::setRoomListener(nullptr, {});
}

QString KivoRemoteRoom::selfId() const
{
    const auto self = m_engine->roomManager()->currentUser();
    return self ? self->id() : QString();
}

bool KivoRemoteRoom::forward(const QString &operation, const QVariantList &args, uint seq, Finish finish)
{
    const QString control = controlOperations().value(operation);
    if (!control.isEmpty()) {
        const bool value = operation == QLatin1String("KivoRoomModelQt::muteAll")
            || (operation != QLatin1String("KivoRoomModelQt::unmuteAll") && args.value(1).toBool());
        send(QStringLiteral("room_control"), QJsonObject{{QStringLiteral("key"), control}, {QStringLiteral("value"), value}},
             seq, std::move(finish));
    } else if (operation == QLatin1String("KivoRoomManager::enter") || operation == QLatin1String("KivoRoomManager::enterWithToken")) {
        m_entered = QJsonObject();
        send(QStringLiteral("room_join"), QJsonObject{{QStringLiteral("room"), args.value(0).toString()}}, seq, std::move(finish));
    } else if (operation == QLatin1String("KivoRoomManager::leave")) {
        send(QStringLiteral("room_leave"), QJsonObject(), seq, std::move(finish));
    } else if (operation == QLatin1String("KivoRoomManager::setRoomControl") && args.value(1).toString() == kKivoRoomControlEndFlag) {
        send(QStringLiteral("room_end"), QJsonObject(), seq, std::move(finish));
    } else if (operation == QLatin1String("KivoUserInterface::setMemberMute")) {
        send(QStringLiteral("room_mute"),
             QJsonObject{{QStringLiteral("user"), args.value(0).toString()}, {QStringLiteral("mute"), args.value(1).toBool()}},
             seq, std::move(finish));
    } else if (operation == QLatin1String("KivoUserInterface::enableMemberVideo")) {
        send(QStringLiteral("room_video"),
             QJsonObject{{QStringLiteral("user"), args.value(0).toString()}, {QStringLiteral("enable"), args.value(1).toBool()}},
             seq, std::move(finish));
    } else if (operation == QLatin1String("KivoUserModelQt::setWaitStateToRemote")) {
        send(QStringLiteral("room_admit"),
             QJsonObject{{QStringLiteral("user"), args.value(0).toString()}, {QStringLiteral("wait"), args.value(1).toUInt() != 0}},
             seq, std::move(finish));
    } else if (operation == QLatin1String("KivoUserInterface::setMemberPermissions")) {
        send(QStringLiteral("room_permissions"),
             QJsonObject{{QStringLiteral("user"), args.value(0).toString()},
                         {QStringLiteral("permissions"), double(args.value(1).toUInt())}},
             seq, std::move(finish));
    } else if (operation == QLatin1String("KivoMessageInterface::send")) {
        send(QStringLiteral("room_chat"), QJsonObject{{QStringLiteral("text"), args.value(2).toString()}}, seq, std::move(finish));
    } else if (operation == QLatin1String("KivoCustomCommandInterface::send")) {
        send(QStringLiteral("room_command"),
             QJsonObject{{QStringLiteral("to"), QJsonArray::fromStringList(args.value(0).toStringList())},
                         {QStringLiteral("content"), args.value(1).toString()}},
             seq, std::move(finish));
    } else {
        return false;
    }
    return true;
}

void KivoRemoteRoom::send(const QString &call, const QJsonObject &intent, uint seq, Finish finish)
{
    const qint64 id = KivoAppDCRemote::sendRoom(call, intent);
    m_waiting.insert(id, Waiting{call, seq, std::move(finish)});
}

void KivoRemoteRoom::onMessage(const QJsonObject &message)
{
    if (message.contains(QStringLiteral("push"))) {
        onEvent(message);
        return;
    }
    const QString link = message.value(QStringLiteral("link")).toString();
    KivoRoomManager *manager = m_engine->roomManager();
    if (link == QLatin1String("lost")) {
        if (manager->currentRoom()) {
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] connection to the room lost");
            manager->injectDisconnect(KivoAppDCRemote::kNetworkError, true);
        }
        return;
    }
    if (link == QLatin1String("back")) {
        if (manager->currentRoom() && !m_roomId.isEmpty()) {
            m_reentering = true;
            send(QStringLiteral("room_join"), QJsonObject{{QStringLiteral("room"), m_roomId}}, 0, {});
        }
        return;
    }
    const auto it = m_waiting.find(qint64(message.value(QStringLiteral("id")).toDouble()));
    if (it == m_waiting.end())
        return;
    const Waiting waiting = it.value();
    m_waiting.erase(it);
    onReply(waiting, message);
}

void KivoRemoteRoom::onReply(const Waiting &waiting, const QJsonObject &reply)
{
    KivoEngineAnswer answer;
    answer.seq = waiting.seq;
    answer.error = reply.value(QStringLiteral("error")).toInt();
    const QJsonObject record = reply.value(QStringLiteral("record")).toObject();
    if (answer.error != 0)
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] %s refused: %d %s", qUtf8Printable(waiting.call), answer.error,
                      qUtf8Printable(reply.value(QStringLiteral("text")).toString()));
    if (waiting.call == QLatin1String("room_join")) {
        if (answer.error == 0)
            m_roomId = record.value(QStringLiteral("room")).toString();
        if (m_reentering && !waiting.finish) {
            m_reentering = false;
            KivoRoomManager *manager = m_engine->roomManager();
            if (answer.error != 0) {
                // The room is gone (ended, or this member removed) while the connection was down.
                manager->injectDisconnect(answer.error, false);
                return;
            }
            applySnapshot(record);
            manager->injectReconnect(0);
            return;
        }
        m_entered = record;
    } else if (waiting.call == QLatin1String("room_leave")) {
        // Leaving a room the server no longer has is leaving all the same.
        if (answer.error == 10001)
            answer.error = 0;
        m_roomId.clear();
    } else if (waiting.call == QLatin1String("room_chat") && answer.error == 0) {
        answer.value = QVariantMap{{QStringLiteral("id"), record.value(QStringLiteral("id")).toVariant()},
                                   {QStringLiteral("time"), record.value(QStringLiteral("time")).toVariant()}};
    }
    if (waiting.finish)
        waiting.finish(answer);
}

void KivoRemoteRoom::onRoomChanged(const QSharedPointer<KivoRoomModelQt> &room)
{
    if (!room) {
        m_roomId.clear();
        return;
    }
    const QJsonObject snapshot = m_entered;
    m_entered = QJsonObject();
    applySnapshot(snapshot);
    // The server learns the microphone and camera this client entered with.
    const auto self = m_engine->roomManager()->currentUser();
    const QJsonObject own = snapshot.value(QStringLiteral("self")).toObject();
    if (!self || own.isEmpty())
        return;
    if (own.value(QStringLiteral("muted")).toBool() != self->isMuted())
        send(QStringLiteral("room_mute"), QJsonObject{{QStringLiteral("user"), self->id()}, {QStringLiteral("mute"), self->isMuted()}}, 0, {});
    if (own.value(QStringLiteral("video")).toBool() != self->isVideoEnabled())
        send(QStringLiteral("room_video"),
             QJsonObject{{QStringLiteral("user"), self->id()}, {QStringLiteral("enable"), self->isVideoEnabled()}}, 0, {});
}

void KivoRemoteRoom::applySnapshot(const QJsonObject &snapshot)
{
    KivoRoomManager *manager = m_engine->roomManager();
    const auto room = manager->currentRoom();
    if (!room || snapshot.isEmpty())
        return;
    const QString self = selfId();
    QSet<QString> present;
    for (const QJsonValue &v : snapshot.value(QStringLiteral("members")).toArray()) {
        const QJsonObject m = v.toObject();
        const QString id = m.value(QStringLiteral("id")).toString();
        present.insert(id);
        if (id == self) {
            QVariantMap state = memberState(m);
            // The own microphone and camera are this client's; the server follows them.
            state.remove(QStringLiteral("muted"));
            state.remove(QStringLiteral("video"));
            manager->applyMemberState(room->self(), state);
            if (m.value(QStringLiteral("wait_state")).toInt() != 0)
                manager->injectWaitingRoom(true);
        } else if (const UserModel known = room->queryMember(id)) {
            manager->applyMemberState(known, memberState(m));
        } else {
            manager->addMember(id, m.value(QStringLiteral("name")).toString(), m.value(QStringLiteral("role")).toInt(),
                               memberState(m));
        }
    }
    for (int i = room->memberListCount() - 1; i >= 0; --i) {
        const UserModel m = room->memberAt(i);
        if (m && !present.contains(m->id()) && m->id() != self)
            manager->removeMember(m->id());
    }
    room->applyRoomState(snapshot.value(QStringLiteral("controls")).toObject().toVariantMap());
    KivoMessageInterface *messages = m_engine->messageInterface();
    QSet<quint64> stored;
    for (const auto &m : messages->storedMessages())
        stored.insert(m->id());
    for (const QJsonValue &v : snapshot.value(QStringLiteral("chat")).toArray()) {
        const QJsonObject c = v.toObject();
        if (!stored.contains(quint64(c.value(QStringLiteral("id")).toDouble())))
            messages->storeMessage(messageFrom(c));
    }
}

void KivoRemoteRoom::applyState(const QString &userId, const QVariantMap &state, const QString &by)
{
    KivoRoomManager *manager = m_engine->roomManager();
    const auto room = manager->currentRoom();
    const UserModel member = room ? room->queryMember(userId) : UserModel();
    if (!member)
        return;
    const bool own = member->isCurrentUser();
    // The own client's requests took effect with their answer.
    if (own && by == userId)
        return;
    const bool admitted = own && state.value(QStringLiteral("wait_state"), 1).toInt() == 0 && member->waitState() != 0;
    if (own)
        member->applyByOther([&] { manager->applyMemberState(member, state); });
    else
        manager->applyMemberState(member, state);
    if (admitted)
        manager->injectWaitingRoom(false);
}

void KivoRemoteRoom::onEvent(const QJsonObject &event)
{
    KivoRoomManager *manager = m_engine->roomManager();
    const auto room = manager->currentRoom();
    if (!room || event.value(QStringLiteral("room")).toString() != m_roomId)
        return;
    const QString kind = event.value(QStringLiteral("event")).toString();
    const QString self = selfId();
    const QString by = event.value(QStringLiteral("by")).toString();
    if (kind == QLatin1String("member_joined")) {
        const QJsonObject m = event.value(QStringLiteral("member")).toObject();
        manager->addMember(m.value(QStringLiteral("id")).toString(), m.value(QStringLiteral("name")).toString(),
                           m.value(QStringLiteral("role")).toInt(), memberState(m));
    } else if (kind == QLatin1String("member_left")) {
        manager->removeMember(event.value(QStringLiteral("user")).toString());
    } else if (kind == QLatin1String("member_state")) {
        applyState(event.value(QStringLiteral("user")).toString(),
                   event.value(QStringLiteral("state")).toObject().toVariantMap(), by);
    } else if (kind == QLatin1String("controls")) {
        if (by != self)
            room->applyRoomState(event.value(QStringLiteral("controls")).toObject().toVariantMap());
    } else if (kind == QLatin1String("chat")) {
        const QJsonObject c = event.value(QStringLiteral("message")).toObject();
        if (c.value(QStringLiteral("from")).toString() != self)
            m_engine->messageInterface()->deliverMessage(messageFrom(c));
    } else if (kind == QLatin1String("command")) {
        m_engine->customCommandInterface()->deliver(event.value(QStringLiteral("from")).toString(),
                                                    event.value(QStringLiteral("name")).toString(),
                                                    event.value(QStringLiteral("content")).toString());
    } else if (kind == QLatin1String("kicked")) {
        m_roomId.clear();
        manager->injectKickout(0, QString());
    } else if (kind == QLatin1String("ended")) {
        m_roomId.clear();
        manager->injectConferenceEnd(QString());
    }
}
