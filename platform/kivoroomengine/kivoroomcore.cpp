#include "platform/kivoroomengine/kivoroomcore.h"

#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/riloroomcore/riloroom.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QPoint>
#include <QSize>

namespace {

using Intent = RiloRoomProtocol::Intent;
using Decision = KivoRoomCore::Decision;
using Control = RiloRoomProtocol::Control;

// The engine's member ids and the core's numbers: members count from 1 in the room's order;
// an id the room does not know gets a number no member has.
struct Ids
{
    QHash<QString, quint32> number;
    QStringList id; // id[n - 1] is member n's

    quint32 numberOf(const QString &memberId) const { return number.value(memberId, quint32(id.size()) + 1); }
    QString idOf(const QString &text) const
    {
        const int n = text.toInt();
        return n >= 1 && n <= id.size() ? id.at(n - 1) : text;
    }
};

// The intent's member fields as the core numbers them.
QJsonObject numbered(QJsonObject args, const Ids &ids)
{
    const QString user = QStringLiteral("user");
    if (args.contains(user))
        args.insert(user, RiloRoom::idText(ids.numberOf(args.value(user).toString())));
    const QString to = QStringLiteral("to");
    if (args.contains(to)) {
        QJsonArray numbers;
        for (const QJsonValue &v : args.value(to).toArray())
            numbers.append(RiloRoom::idText(ids.numberOf(v.toString())));
        args.insert(to, numbers);
    }
    return args;
}

// One member field of an object (when it has it) renamed by `rename`.
template<typename Rename>
void renameField(QJsonObject *object, const QString &key, Rename rename)
{
    if (object->contains(key))
        object->insert(key, rename(object->value(key).toString()));
}

// The member fields of the sharing side (a module's creator, an item's author, a layout's
// modifier) renamed by `rename`.
template<typename Rename>
QJsonObject renamedSharing(QJsonObject object, const QString &key, Rename rename)
{
    QJsonObject inner = object.value(key).toObject();
    for (const QString &field : {QStringLiteral("module_creator_id"), QStringLiteral("author"), QStringLiteral("modifier")})
        renameField(&inner, field, rename);
    if (!inner.isEmpty())
        object.insert(key, inner);
    return object;
}

// An event's member fields as the engine names them.
QJsonObject named(QJsonObject event, const Ids &ids)
{
    const auto idOf = [&ids](const QString &text) { return ids.idOf(text); };
    for (const QString &key : {QStringLiteral("user"), QStringLiteral("by"), QStringLiteral("from")})
        renameField(&event, key, idOf);
    for (const QString &key : {QStringLiteral("module"), QStringLiteral("item"), QStringLiteral("layout")}) {
        if (event.contains(key))
            event = renamedSharing(event, key, idOf);
    }
    event.remove(QStringLiteral("room"));
    event.remove(QStringLiteral("seq"));
    return event;
}

// The engine's sharing side as the core keeps it, members numbered.
void fillSharing(RiloRoom::Saved *saved, RiloRoomProtocol::Intent intent, const QJsonObject &args,
                 const KivoRoomCore::Sharing &sharing, const Ids &ids)
{
    const auto numberOf = [&ids](const QString &id) { return RiloRoom::idText(ids.numberOf(id)); };
    for (const QJsonValue &v : sharing.modules) {
        QJsonObject record = renamedSharing(v.toObject(), QStringLiteral("params"), numberOf);
        renameField(&record, QStringLiteral("creator"), numberOf);
        saved->modules.append(record);
    }
    saved->sharing = QJsonObject{{QStringLiteral("current_module"), sharing.currentModule},
                                 {QStringLiteral("sharing"), sharing.sharing}};
    const QString canvas = args.value(QStringLiteral("canvas")).toString();
    const bool drawing = intent == Intent::CanvasPut || intent == Intent::CanvasRemove || intent == Intent::CanvasClear
        || intent == Intent::CanvasGet;
    if (!drawing || canvas.isEmpty())
        return;
    if (!sharing.canvas.isEmpty())
        saved->canvases.insert(canvas, sharing.canvas);
    saved->otherCanvases = sharing.otherCanvases;
    saved->otherDrawingBytes = sharing.otherBytes;
}

// What a decision is made with besides the room itself.
struct Extras
{
    const KivoRoomCore::Sharing *sharing = nullptr;
    const QJsonArray *chat = nullptr;
};

// actorId: the member who acts; empty for the own member.
Decision run(const KivoRoomModelQt *room, Intent intent, const QJsonObject &args, const Extras &extras,
             const QString &actorId = QString());

} // namespace

QJsonValue KivoRoomCore::wireValue(const QVariant &value)
{
    if (value.type() == QVariant::Point)
        return QJsonObject{{QStringLiteral("x"), value.toPoint().x()}, {QStringLiteral("y"), value.toPoint().y()}};
    if (value.type() == QVariant::Size)
        return QJsonObject{{QStringLiteral("width"), value.toSize().width()}, {QStringLiteral("height"), value.toSize().height()}};
    if (value.type() == QVariant::Map) {
        QJsonObject o;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            o.insert(it.key(), wireValue(it.value()));
        return o;
    }
    return QJsonValue::fromVariant(value);
}

KivoRoomCore::Decision KivoRoomCore::decide(const KivoRoomModelQt *room, Intent intent, const QJsonObject &args)
{
    return run(room, intent, args, Extras());
}

KivoRoomCore::Decision KivoRoomCore::decide(const KivoRoomModelQt *room, Intent intent, const QJsonObject &args,
                                            const Sharing &sharing)
{
    Extras extras;
    extras.sharing = &sharing;
    return run(room, intent, args, extras);
}

KivoRoomCore::Decision KivoRoomCore::decide(const KivoRoomModelQt *room, Intent intent, const QJsonObject &args,
                                            const QJsonArray &chat)
{
    Extras extras;
    extras.chat = &chat;
    return run(room, intent, args, extras);
}

KivoRoomCore::Decision KivoRoomCore::decideBy(const KivoRoomModelQt *room, const QString &memberId, Intent intent,
                                              const QJsonObject &args)
{
    if (memberId.isEmpty()) {
        Decision refused;
        refused.error = RiloRoomProtocol::NotInRoom;
        return refused;
    }
    return run(room, intent, args, Extras(), memberId);
}

namespace {

// The room as the core keeps it, members numbered in the room's order (`joining`, not yet among
// them, last).
RiloRoom::Saved savedOf(const KivoRoomModelQt *room, const QString &selfId, Intent intent, const QJsonObject &args,
                        const QString &joining, Ids *ids)
{
    RiloRoom::Saved saved;
    saved.id = room->id();
    saved.waitingRoom = room->supportAttendeeWait();
    for (int i = 0; i < room->memberListCount(); ++i) {
        const UserModel m = room->memberAt(i);
        if (!m || ids->number.contains(m->id()))
            continue;
        ids->id.append(m->id());
        ids->number.insert(m->id(), quint32(ids->id.size()));
        RiloRoom::Member member;
        member.id = quint32(ids->id.size());
        member.name = m->name();
        member.role = m->role();
        member.speaking = !m->isMuted();
        member.video = m->isVideoEnabled();
        member.permissions = m->permissions();
        member.waitState = int(m->waitState());
        member.enterMs = m->enterTime();
        // The own microphone and camera switch while waiting, as they do with a server.
        const bool ownDevice = (intent == Intent::Mute || intent == Intent::Video)
            && args.value(QStringLiteral("user")).toString() == selfId;
        if (m->id() == selfId && ownDevice)
            member.waitState = 0;
        saved.members.append(RiloRoom::memberJson(member));
    }
    if (!joining.isEmpty() && !ids->number.contains(joining)) {
        ids->id.append(joining);
        ids->number.insert(joining, quint32(ids->id.size()));
    }
    saved.hostId = ids->number.value(room->hostId());
    saved.controls = QJsonObject{{RiloRoomProtocol::name(Control::Locked), room->isLocked()},
                                 {RiloRoomProtocol::name(Control::MuteAll), room->isMuted()},
                                 {RiloRoomProtocol::name(Control::CloseAllCamera), room->isCloseAllCamera()},
                                 {RiloRoomProtocol::name(Control::AllowControlCamera), room->isAllowControlCamera()},
                                 {RiloRoomProtocol::name(Control::AllowControlMicrophone), room->isAllowControlMicrophone()},
                                 {RiloRoomProtocol::name(Control::AllowControlChat), room->isAllowControlChat()}};
    return saved;
}

// The room's configuration as the core reads it.
QJsonObject configOf(const KivoRoomModelQt *room)
{
    QJsonObject config;
    for (const QString &key : {QStringLiteral("host_control_others_camera"), QStringLiteral("max_sharing_whiteboards_count")}) {
        const QVariant value = room->getRoomConfig(key, QVariant());
        if (value.isValid())
            config.insert(key, QJsonValue::fromVariant(value));
    }
    return config;
}

// The outcome as the acting member learns it: the events that reach it.
Decision decisionOf(const RiloRoom::Outcome &outcome, const Ids &ids, const RiloRoom &core, quint32 actor)
{
    Decision decision;
    decision.error = outcome.error;
    for (const RiloRoom::Event &event : outcome.events)
        if (core.reaches(event, actor))
            decision.events.append(named(event.body, ids));
    if (outcome.error == 0) {
        decision.reply = outcome.reply;
        renameField(&decision.reply, QStringLiteral("module_creator_id"), [&ids](const QString &text) { return ids.idOf(text); });
    }
    return decision;
}

Decision run(const KivoRoomModelQt *room, Intent intent, const QJsonObject &args, const Extras &extras,
             const QString &actorId)
{
    Decision decision;
    const UserModel self = room ? room->self() : UserModel();
    if (!self) {
        decision.error = RiloRoomProtocol::NotInRoom;
        return decision;
    }
    const QString actor = actorId.isEmpty() ? self->id() : actorId;
    Ids ids;
    // The own devices' exception is the own member's (another member's switches are the room's).
    RiloRoom::Saved saved = savedOf(room, actor == self->id() ? actor : QString(), intent, args, QString(), &ids);
    if (!ids.number.contains(actor)) {
        decision.error = RiloRoomProtocol::NotInRoom;
        return decision;
    }
    if (extras.sharing)
        fillSharing(&saved, intent, args, *extras.sharing, ids);
    if (extras.chat) {
        for (const QJsonValue &v : *extras.chat) {
            QJsonObject line = v.toObject();
            renameField(&line, QStringLiteral("from"), [&ids](const QString &id) { return RiloRoom::idText(ids.numberOf(id)); });
            saved.chat.append(line);
        }
    }
    RiloRoom core(saved);
    core.setConfig(configOf(room));
    const quint32 number = ids.number.value(actor);
    const RiloRoom::Outcome outcome = core.apply(number, intent, numbered(args, ids));
    return decisionOf(outcome, ids, core, number);
}

} // namespace

KivoRoomCore::Decision KivoRoomCore::decideEntry(const KivoRoomModelQt *room, const QString &memberId, const QString &name,
                                                 int role)
{
    if (!room || memberId.isEmpty()) {
        Decision refused;
        refused.error = RiloRoomProtocol::NotFound;
        return refused;
    }
    Ids ids;
    RiloRoom::Saved saved = savedOf(room, QString(), Intent::Join, QJsonObject(), memberId, &ids);
    if (role == RiloRoomProtocol::RoleHost) {
        saved.hostId = ids.number.value(memberId);
    } else if (RiloRoomProtocol::manages(role)) {
        // An assistant (or administrator) is a member the room keeps in that role: it comes in
        // again as itself, let in and past the lock, as a server lets in a member it still has.
        RiloRoom::Member member;
        member.id = ids.number.value(memberId);
        member.name = name;
        member.role = role;
        member.permissions = RiloRoom::kAllPermissions;
        member.enterMs = QDateTime::currentMSecsSinceEpoch();
        saved.members.append(RiloRoom::memberJson(member));
    }
    RiloRoom core(saved);
    core.setConfig(configOf(room));
    const quint32 number = ids.number.value(memberId);
    const RiloRoom::Outcome outcome = core.join(number, name);
    Decision decision = decisionOf(outcome, ids, core, number);
    const auto rename = [&ids](const QString &text) { return ids.idOf(text); };
    QJsonObject self = decision.reply.value(QStringLiteral("self")).toObject();
    renameField(&self, QStringLiteral("id"), rename);
    if (!self.isEmpty())
        decision.reply.insert(QStringLiteral("self"), self);
    return decision;
}
