/*
 * Decides an embedded meeting's operations on a RiloRoom kept beside the models, and tells the
 * models the result as server-style events. enter() builds that room from the KivoRoomModelQt and
 * lets the own member in; until then there is no room to change. apply() turns engine ids into the
 * room's numbers, runs the intent, keeps what the own member may hear, turns the numbers back and
 * hands the events to the applier. Other methods edit the saved state and rebuild the room from
 * it, without asking its rules. The id tables outlast each rebuild, and the drawings outlast the
 * core.
 */
#include "platform/kivoroomengine/kivoroomcore.h"

#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"

#include <QDateTime>
#include <QPoint>
#include <QSize>

namespace {

using Intent = RiloRoomProtocol::Intent;
using Decision = KivoRoomCore::Decision;
using Control = RiloRoomProtocol::Control;

// One member field of an object (when it has it) renamed by `rename`.
template<typename Rename>
void renameField(QJsonObject *object, const QString &key, Rename rename)
{
    // An absent field stays absent, so an event never gains a member it did not name. The field
    // has to be text: a value of another type would reach `rename` as an empty string.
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
    // A value that is not an object (a plain id under the same key, say) reads as empty here and
    // stays in the event as it came.
    if (!inner.isEmpty())
        object.insert(key, inner);
    return object;
}

// The room's configuration as the core reads it.
QJsonObject configOf(const KivoRoomModelQt *room)
{
    QJsonObject config;
    for (const QString &key : {QStringLiteral("host_control_others_camera"), QStringLiteral("max_sharing_whiteboards_count")}) {
        const QVariant value = room->getRoomConfig(key, QVariant());
        // A key the room has no value for is left out, so the core can tell "not configured" from
        // a configured value.
        if (value.isValid())
            config.insert(key, QJsonValue::fromVariant(value));
    }
    return config;
}

// The drawing of every embedded meeting that has not ended, by the meeting's id (GUI thread).
QHash<QString, QHash<QString, QJsonArray>> &meetingDrawings()
{
    // Kept for the whole process and not per core: keepDrawing() writes it and fromEntry() reads
    // it, which is how a meeting entered again finds its canvases as they were.
    static QHash<QString, QHash<QString, QJsonArray>> drawings;
    return drawings;
}

// Module ids come as text or as a JSON number: "17" and 17 both give 17. A missing or unreadable
// id gives 0, which putModule() takes as "no id yet". A JSON number is a double, exact for whole
// numbers up to 2^53 only.
quint64 moduleIdOf(const QJsonValue &value)
{
    return value.isString() ? value.toString().toULongLong() : quint64(value.toDouble());
}

// The module record of `id` among the saved ones (-1: none).
int moduleAt(const QJsonArray &modules, quint64 id)
{
    for (int i = 0; i < modules.size(); ++i) {
        if (moduleIdOf(modules.at(i).toObject().value(QStringLiteral("params")).toObject().value(QStringLiteral("module_id"))) == id)
            return i;
    }
    return -1;
}

// The room's saved state and where the module `id` is in it: 0, or why it is not there.
int findModule(const RiloRoom *room, quint64 id, RiloRoom::Saved *saved, int *at)
{
    // Without a room neither output is touched. With one, `saved` is filled even when the module
    // is gone, but `at` is an index to use only when the result is 0.
    if (!room)
        return RiloRoomProtocol::NotInRoom;
    *saved = room->saved();
    *at = moduleAt(saved->modules, id);
    return *at < 0 ? int(RiloRoomProtocol::ModuleGone) : 0;
}

QJsonObject eventNamed(RiloRoomProtocol::Event kind)
{
    return QJsonObject{{QStringLiteral("event"), RiloRoomProtocol::name(kind)}};
}

} // namespace

KivoRoomCore::KivoRoomCore(Applier applier)
    : m_applier(std::move(applier))
{
}

// The room knows members by number, the engine by text. The first call for an id gives it a number
// and records both directions, so even a lookup of a stranger adds an entry; code that must not do
// so asks m_numbers first, as remove() does.
quint32 KivoRoomCore::numberOf(const QString &memberId)
{
    const auto known = m_numbers.constFind(memberId);
    if (known != m_numbers.constEnd())
        return known.value();
    bool ok = false;
    quint32 number = memberId.toUInt(&ok);
    // A plain decimal id keeps its own value: "42" becomes 42. If "0042" comes later it reads as
    // 42 too, which is taken, so it gets the next free number from m_nextOther, as do ids that are
    // not numbers. 0 is never given out, because a hostId of 0 means that there is no host.
    if (!ok || number == 0 || number >= 0x80000000u || m_ids.contains(number)) {
        while (m_ids.contains(m_nextOther))
            ++m_nextOther;
        number = m_nextOther++;
    }
    m_numbers.insert(memberId, number);
    m_ids.insert(number, memberId);
    return number;
}

// A number never given out has no engine id and comes back as its own text.
QString KivoRoomCore::idOf(quint32 number) const
{
    return m_ids.value(number, RiloRoom::idText(number));
}

// The way in, for an intent's arguments: the single member under "user" and the list under "to".
// Works on its own copy, so the caller's arguments keep the engine ids.
QJsonObject KivoRoomCore::numbered(QJsonObject args)
{
    const QString user = QStringLiteral("user");
    if (args.contains(user))
        args.insert(user, RiloRoom::idText(numberOf(args.value(user).toString())));
    const QString to = QStringLiteral("to");
    if (args.contains(to)) {
        QJsonArray numbers;
        for (const QJsonValue &v : args.value(to).toArray())
            numbers.append(RiloRoom::idText(numberOf(v.toString())));
        args.insert(to, numbers);
    }
    return args;
}

// Text that is not a number, or a number the table does not hold, passes unchanged; an empty id
// therefore stays empty.
QString KivoRoomCore::engineIdOf(const QString &text) const
{
    bool ok = false;
    const quint32 n = text.toUInt(&ok);
    return ok && m_ids.contains(n) ? m_ids.value(n) : text;
}

// The way out, for an event's member fields. Apply it once per event: if "0042" has the number N,
// N becomes "0042", but a second pass would read that as 42 and could turn it into another
// member's id.
QJsonObject KivoRoomCore::named(QJsonObject event) const
{
    const auto engineId = [this](const QString &text) { return engineIdOf(text); };
    for (const QString &key : {QStringLiteral("user"), QStringLiteral("by"), QStringLiteral("from")})
        renameField(&event, key, engineId);
    for (const QString &key : {QStringLiteral("module"), QStringLiteral("item"), QStringLiteral("layout")}) {
        if (event.contains(key))
            event = renamedSharing(event, key, engineId);
    }
    if (event.contains(QStringLiteral("message"))) {
        QJsonObject line = event.value(QStringLiteral("message")).toObject();
        renameField(&line, QStringLiteral("from"), engineId);
        event.insert(QStringLiteral("message"), line);
    }
    if (event.contains(QStringLiteral("member"))) {
        QJsonObject member = event.value(QStringLiteral("member")).toObject();
        renameField(&member, QStringLiteral("id"), engineId);
        event.insert(QStringLiteral("member"), member);
    }
    // The room's name and the running number belong to a connection; the models are fed without
    // them.
    event.remove(QStringLiteral("room"));
    event.remove(QStringLiteral("seq"));
    return event;
}

// Replaces the room object as a whole, so a pointer got from m_room->member() before this call is
// dead after it. The configuration is not part of the saved state and has to be set again each
// time.
void KivoRoomCore::rebuild(const RiloRoom::Saved &saved)
{
    m_room.reset(new RiloRoom(saved));
    m_room->setConfig(m_config);
}

// Builds the room from what the models show now: members, host, controls, configuration and the
// meeting's kept drawing. Chat and modules start empty. The id tables are not cleared, so a member
// keeps its number over a second entry.
void KivoRoomCore::fromEntry(const KivoRoomModelQt *room)
{
    RiloRoom::Saved saved;
    saved.id = room->id();
    saved.waitingRoom = room->supportAttendeeWait();
    QSet<quint32> present;
    for (int i = 0; i < room->memberListCount(); ++i) {
        const UserModel m = room->memberAt(i);
        if (!m)
            continue;
        RiloRoom::Member member;
        member.id = numberOf(m->id());
        // A member listed twice in the model goes into the room once, with the values of its first
        // appearance.
        if (present.contains(member.id))
            continue;
        present.insert(member.id);
        member.name = m->name();
        member.role = m->role();
        member.speaking = !m->isMuted();
        member.video = m->isVideoEnabled();
        member.permissions = m->permissions();
        member.waitState = int(m->waitState());
        member.enterMs = m->enterTime();
        saved.members.append(RiloRoom::memberJson(member));
    }
    saved.hostId = room->hostId().isEmpty() ? 0 : numberOf(room->hostId());
    for (const auto &control : {qMakePair(Control::Locked, room->isLocked()), qMakePair(Control::MuteAll, room->isMuted()),
                                qMakePair(Control::CloseAllCamera, room->isCloseAllCamera()),
                                qMakePair(Control::AllowControlCamera, room->isAllowControlCamera()),
                                qMakePair(Control::AllowControlMicrophone, room->isAllowControlMicrophone()),
                                qMakePair(Control::AllowControlChat, room->isAllowControlChat())})
        saved.controls.insert(RiloRoomProtocol::name(control.first), control.second);
    // Has to be set before rebuild(), which passes m_config to the new room. It replaces the whole
    // configuration, including what configure() added before this entry.
    m_config = configOf(room);
    saved.canvases = meetingDrawings().value(saved.id);
    rebuild(saved);
}

void KivoRoomCore::keepDrawing(bool ended)
{
    // A trial copy made by check() must leave the shared drawings alone, since its operation never
    // really happens.
    if (!m_room || m_room->id().isEmpty() || m_trial)
        return;
    if (ended)
        meetingDrawings().remove(m_room->id());
    else
        meetingDrawings().insert(m_room->id(), m_room->sharing().canvases());
}

// Rooms already built keep their own canvases, and the next sharing operation in one of them
// stores its drawing again; only later entries start blank.
void KivoRoomCore::forgetMeetings()
{
    meetingDrawings().clear();
}

// Turns the room's outcome into what one member would learn of it. Membership is asked after the
// operation has run: a viewer whom the operation itself removed already counts as out. The reply
// is filled only for an accepted operation.
Decision KivoRoomCore::decisionOf(const RiloRoom::Outcome &outcome, quint32 viewer) const
{
    Decision decision;
    decision.error = outcome.error;
    // A member out of the room hears of its removal and of the end only, as a server's client
    // that left or was removed (nothing at all after leaving).
    const bool out = !m_room->contains(viewer);
    for (const RiloRoom::Event &event : outcome.events) {
        const RiloRoomProtocol::Event kind = RiloRoomProtocol::eventOf(event.body);
        if (out && kind != RiloRoomProtocol::Event::Kicked && kind != RiloRoomProtocol::Event::Ended)
            continue;
        if (m_room->reaches(event, viewer))
            decision.events.append(named(event.body));
    }
    if (outcome.error == 0) {
        decision.reply = outcome.reply;
        renameField(&decision.reply, QStringLiteral("module_creator_id"), [this](const QString &text) {
            return idOf(text.toUInt());
        });
        // A canvas's page: its items' authors.
        if (decision.reply.contains(QStringLiteral("items"))) {
            QJsonArray items = decision.reply.value(QStringLiteral("items")).toArray();
            for (int i = 0; i < items.size(); ++i) {
                QJsonObject item = items.at(i).toObject();
                renameField(&item, QStringLiteral("author"), [this](const QString &text) { return engineIdOf(text); });
                items.replace(i, item);
            }
            decision.reply.insert(QStringLiteral("items"), items);
        }
    }
    return decision;
}

// Unlike the other operations this does not call the applier: the events of the entry are returned
// in the decision for the caller to use.
Decision KivoRoomCore::enter(const KivoRoomModelQt *room, const QString &memberId, const QString &name, int role)
{
    Decision decision;
    if (!room || memberId.isEmpty()) {
        decision.error = RiloRoomProtocol::NotFound;
        return decision;
    }
    fromEntry(room);
    // fromEntry() has already built a room; its saved state is taken out again to add the role the
    // entering member comes with, and the room is rebuilt before the join. A plain member gets no
    // such preparation and meets the join as the room decides it.
    RiloRoom::Saved saved = m_room->saved();
    const quint32 number = numberOf(memberId);
    if (role == RiloRoomProtocol::RoleHost) {
        saved.hostId = number;
    } else if (RiloRoomProtocol::manages(role)) {
        // An assistant (or administrator) is a member the room keeps in that role: it comes in
        // again as itself, let in and past the lock, as a server lets in a member it still has.
        RiloRoom::Member member;
        member.id = number;
        member.name = name;
        member.role = role;
        member.permissions = RiloRoom::kAllPermissions;
        member.enterMs = QDateTime::currentMSecsSinceEpoch();
        saved.members.append(RiloRoom::memberJson(member));
        if (role == RiloRoomProtocol::RoleAssistant)
            saved.assistants.append(RiloRoom::idText(number));
    }
    rebuild(saved);
    decision = decisionOf(m_room->join(number, name), number);
    // decisionOf() does not translate the id inside "self", so the room's number is replaced here
    // by the engine id. A refused join has an empty reply and skips this.
    QJsonObject self = decision.reply.value(QStringLiteral("self")).toObject();
    if (!self.isEmpty()) {
        self.insert(QStringLiteral("id"), memberId);
        decision.reply.insert(QStringLiteral("self"), self);
    }
    return decision;
}

// An empty `actorId` means the own member. Another actor's operation is still reported as the own
// member sees it, and the actor's refusal code is returned in either case.
Decision KivoRoomCore::apply(const KivoRoomModelQt *room, Intent intent, const QJsonObject &args, const QString &actorId)
{
    Decision decision;
    const UserModel self = room ? room->self() : UserModel();
    if (!self || (actorId.isEmpty() && self->id().isEmpty())) {
        decision.error = RiloRoomProtocol::NotInRoom;
        return decision;
    }
    const QString actor = actorId.isEmpty() ? self->id() : actorId;
    const quint32 number = numberOf(actor);
    // The actor must be in the room as the core holds it, which can differ from the model's member
    // list.
    if (!m_room || !m_room->contains(number)) {
        decision.error = RiloRoomProtocol::NotInRoom;
        return decision;
    }
    const RiloRoom::Outcome outcome = m_room->apply(number, intent, numbered(args));
    // Stored before the applier runs, so whatever the events set off already finds the drawing up
    // to date. The end of the meeting drops its drawing instead.
    if (outcome.error == 0 && (outcome.ended || RiloRoomProtocol::isSharing(intent)))
        keepDrawing(outcome.ended);
    // What the own member learns of it, as a server tells its client.
    decision = decisionOf(outcome, numberOf(self->id()));
    if (actor != self->id()) {
        // Another member's reply is not the own member's to read.
        decision.reply = QJsonObject();
    } else if (decision.error == 0 && decision.reply.contains(QStringLiteral("event"))) {
        // An answer that is the room's event (the own operation as the room made it) changes
        // the models as the server's answer does with the remote face.
        decision.reply = named(decision.reply);
        // Added last, so the models first take the other events of the operation and then the own
        // one.
        decision.events.append(decision.reply);
    }
    if (m_applier && !decision.events.isEmpty())
        m_applier(decision.events);
    return decision;
}

// Brings another member in under the room's own rules, unlike place(), which just writes it there.
// The own member must exist because the events are picked for it.
Decision KivoRoomCore::join(const KivoRoomModelQt *room, const QString &memberId, const QString &name)
{
    Decision decision;
    const UserModel self = room ? room->self() : UserModel();
    if (!self || memberId.isEmpty() || !m_room) {
        decision.error = RiloRoomProtocol::NotFound;
        return decision;
    }
    decision = decisionOf(m_room->join(numberOf(memberId), name), numberOf(self->id()));
    // The reply is meant for the member that joined, not for the own one.
    decision.reply = QJsonObject();
    if (m_applier && !decision.events.isEmpty())
        m_applier(decision.events);
    return decision;
}

// The copy is independent and keeps its members by number; the tables that lead back to engine ids
// stay here.
bool KivoRoomCore::copy(RiloRoom *out) const
{
    if (!m_room || !out)
        return false;
    *out = *m_room;
    return true;
}

// Writes a member into the saved state without asking the room's rules. `name` and `role` count
// for a new member only; one already there changes by `state` alone. With `tell` false the models
// hear nothing.
Decision KivoRoomCore::place(const KivoRoomModelQt *room, const QString &memberId, const QString &name, int role,
                             const QVariantMap &state, bool tell)
{
    Decision decision;
    if (!m_room || !room || memberId.isEmpty()) {
        decision.error = RiloRoomProtocol::NotInRoom;
        return decision;
    }
    const quint32 number = numberOf(memberId);
    RiloRoom::Saved saved = m_room->saved();
    int at = -1;
    for (int i = 0; i < saved.members.size() && at < 0; ++i) {
        if (RiloRoom::memberFrom(saved.members.at(i).toObject()).id == number)
            at = i;
    }
    const bool known = at >= 0;
    RiloRoom::Member member;
    if (known) {
        member = RiloRoom::memberFrom(saved.members.at(at).toObject());
    } else {
        // As a member model starts: muted, without a camera, the rights of its role.
        member.id = number;
        member.name = name;
        member.role = role;
        member.speaking = false;
        member.permissions = RiloRoomProtocol::manages(role) ? RiloRoom::kAllPermissions : 0;
        member.enterMs = QDateTime::currentMSecsSinceEpoch();
    }
    QJsonObject changed;
    if (state.contains(QStringLiteral("name")))
        member.name = state.value(QStringLiteral("name")).toString();
    // Acts on a real change of role only; naming the same role again leaves the permissions alone.
    // An assistant with all rights who becomes a plain member drops to 0, while one holding just
    // some rights keeps them.
    if (state.contains(QStringLiteral("role")) && state.value(QStringLiteral("role")).toInt() != member.role) {
        // A manager has every right; a member who no longer manages keeps none of them.
        member.role = state.value(QStringLiteral("role")).toInt();
        if (RiloRoomProtocol::manages(member.role))
            member.permissions = RiloRoom::kAllPermissions;
        else if (member.permissions == RiloRoom::kAllPermissions)
            member.permissions = 0;
    }
    if (state.contains(QStringLiteral("muted")))
        member.speaking = !state.value(QStringLiteral("muted")).toBool();
    if (state.contains(QStringLiteral("video")))
        member.video = state.value(QStringLiteral("video")).toBool();
    // Read after the role, so permissions given together with a new role win over those the role
    // has just set.
    if (state.contains(QStringLiteral("permissions")))
        member.permissions = state.value(QStringLiteral("permissions")).toUInt();
    if (state.contains(QStringLiteral("wait_state")))
        member.waitState = state.value(QStringLiteral("wait_state")).toInt();
    if (state.contains(QStringLiteral("enter_time")))
        member.enterMs = state.value(QStringLiteral("enter_time")).toLongLong();
    QJsonObject record = RiloRoom::memberJson(member);
    if (known) {
        saved.members.replace(at, record);
        // The event takes its values from the finished record, but only for the fields the caller
        // named. The id is left out because the event carries it as "user".
        for (auto it = record.constBegin(); it != record.constEnd(); ++it) {
            if (it.key() != QLatin1String("id") && state.contains(it.key()))
                changed.insert(it.key(), it.value());
        }
    } else {
        saved.members.append(record);
    }
    // The room's assistants are the members it holds in that role (and those who left as such).
    QJsonArray assistants;
    // Taken out first and put back only if the role asks for it, so a member placed twice as
    // assistant is listed once.
    for (const QJsonValue &v : qAsConst(saved.assistants)) {
        if (v.toString() != RiloRoom::idText(number))
            assistants.append(v);
    }
    if (member.role == RiloRoomProtocol::RoleAssistant)
        assistants.append(RiloRoom::idText(number));
    saved.assistants = assistants;
    // A host is only filled in where there is none; placing a second member in that role does not
    // replace the first.
    if (member.role == RiloRoomProtocol::RoleHost && saved.hostId == 0)
        saved.hostId = number;
    rebuild(saved);
    if (!tell || !m_applier)
        return decision;
    // This client's own view of the member travels with it.
    for (const QString &key : {QStringLiteral("speaker_muted"), QStringLiteral("skip")}) {
        // The room was rebuilt above, so these two reach the models without ever being stored in
        // it. Both branches are objects of the same type, so the insert changes the chosen one
        // itself and not a copy.
        if (state.contains(key))
            (known ? changed : record).insert(key, QJsonValue::fromVariant(state.value(key)));
    }
    // From here on the record is for the event: the room already holds it under the number, the
    // models know the engine id.
    record.insert(QStringLiteral("id"), memberId);
    if (known) {
        if (changed.isEmpty())
            return decision;
        decision.events.append(QJsonObject{{QStringLiteral("event"), RiloRoomProtocol::name(RiloRoomProtocol::Event::MemberState)},
                                           {QStringLiteral("user"), memberId},
                                           {QStringLiteral("state"), changed}});
    } else {
        decision.events.append(QJsonObject{{QStringLiteral("event"), RiloRoomProtocol::name(RiloRoomProtocol::Event::MemberJoined)},
                                           {QStringLiteral("member"), record}});
    }
    // Called directly and not through tell(), because these events already carry engine ids and
    // must not be translated a second time.
    m_applier(decision.events);
    return decision;
}

// Only the member's record goes; its number, its place among the assistants, the host id and its
// modules stay. If it comes back, it has the same number.
Decision KivoRoomCore::remove(const QString &memberId)
{
    Decision decision;
    if (!m_room || memberId.isEmpty() || !m_numbers.contains(memberId)) {
        decision.error = RiloRoomProtocol::NotInRoom;
        return decision;
    }
    const QString number = RiloRoom::idText(m_numbers.value(memberId));
    RiloRoom::Saved saved = m_room->saved();
    QJsonArray members;
    for (const QJsonValue &v : qAsConst(saved.members)) {
        if (v.toObject().value(QStringLiteral("id")).toString() != number)
            members.append(v);
    }
    // Nothing was filtered out: the id has a number from earlier but its member is not in the room
    // now.
    if (members.size() == saved.members.size()) {
        decision.error = RiloRoomProtocol::NotInRoom;
        return decision;
    }
    saved.members = members;
    rebuild(saved);
    decision.events.append(QJsonObject{{QStringLiteral("event"), RiloRoomProtocol::name(RiloRoomProtocol::Event::MemberLeft)},
                                       {QStringLiteral("user"), memberId}});
    if (m_applier)
        m_applier(decision.events);
    return decision;
}

// Takes events that still carry the room's numbers and translates them before the applier sees
// them. `reply` is passed on as it is, so it must already hold engine ids.
Decision KivoRoomCore::tell(QList<QJsonObject> events, const QJsonObject &reply)
{
    Decision decision;
    for (QJsonObject &event : events)
        event = named(event);
    decision.events = events;
    decision.reply = reply;
    if (m_applier && !events.isEmpty())
        m_applier(events);
    return decision;
}

Decision KivoRoomCore::putModule(const QJsonObject &params, const QString &creatorId)
{
    Decision decision;
    if (!m_room) {
        decision.error = RiloRoomProtocol::NotInRoom;
        return decision;
    }
    RiloRoom::Saved saved = m_room->saved();
    QJsonObject made = params;
    quint64 id = moduleIdOf(made.value(QStringLiteral("module_id")));
    // A wanted id is kept if it is free. Otherwise the search starts at the room's next id: with
    // modules 3 and 4 held, 3 asked for and "next_module" at 4, the loop passes 4 and the module
    // becomes 5.
    if (id == 0 || moduleAt(saved.modules, id) >= 0)
        id = saved.sharing.value(QStringLiteral("next_module")).toString().toULongLong();
    while (id == 0 || moduleAt(saved.modules, id) >= 0)
        ++id;
    const QString creator = RiloRoom::idText(numberOf(creatorId));
    made.insert(QStringLiteral("module_id"), double(id));
    made.insert(QStringLiteral("module_creator_id"), creator);
    if (!made.contains(QStringLiteral("module_created_time")))
        made.insert(QStringLiteral("module_created_time"), double(QDateTime::currentMSecsSinceEpoch()));
    saved.modules.append(QJsonObject{{QStringLiteral("params"), made}, {QStringLiteral("creator"), creator},
                                     {QStringLiteral("goes_with_creator"), false}});
    rebuild(saved);
    QJsonObject added = eventNamed(RiloRoomProtocol::Event::ModuleAdded);
    added.insert(QStringLiteral("module"), made);
    // The event goes to tell() untranslated, while the reply is taken from a translated copy, so
    // each of them is translated exactly once.
    return tell({added}, named(added).value(QStringLiteral("module")).toObject());
}

// The shared path for changing a module: `change` gets the saved state and a valid index, then the
// room is rebuilt and `event` told. For a missing module `change` does not run and no event goes
// out.
Decision KivoRoomCore::changeHeld(quint64 id, const std::function<void(RiloRoom::Saved *, int)> &change,
                                  const QJsonObject &event)
{
    Decision decision;
    RiloRoom::Saved saved;
    int at = -1;
    decision.error = findModule(m_room.get(), id, &saved, &at);
    if (decision.error != 0)
        return decision;
    change(&saved, at);
    rebuild(saved);
    return tell({event});
}

Decision KivoRoomCore::changeModule(quint64 id, const QString &key, const QJsonValue &value)
{
    QJsonObject changed = eventNamed(RiloRoomProtocol::Event::ModuleChanged);
    changed.insert(QStringLiteral("id"), QString::number(id));
    changed.insert(QStringLiteral("key"), key);
    changed.insert(QStringLiteral("value"), value);
    // Objects taken from a JSON array are copies, so the changed params go back into the record
    // and the record back into the array.
    return changeHeld(id, [&](RiloRoom::Saved *saved, int at) {
        QJsonObject record = saved->modules.at(at).toObject();
        QJsonObject params = record.value(QStringLiteral("params")).toObject();
        params.insert(key, value);
        record.insert(QStringLiteral("params"), params);
        saved->modules.replace(at, record);
    }, changed);
}

Decision KivoRoomCore::dropModule(quint64 id)
{
    QJsonObject removed = eventNamed(RiloRoomProtocol::Event::ModuleRemoved);
    removed.insert(QStringLiteral("id"), QString::number(id));
    return changeHeld(id, [id](RiloRoom::Saved *saved, int at) {
        saved->modules.removeAt(at);
        // Otherwise the room would go on naming a module it no longer has as the current one.
        if (saved->sharing.value(QStringLiteral("current_module")).toString() == QString::number(id))
            saved->sharing.insert(QStringLiteral("current_module"), QString());
    }, removed);
}

Decision KivoRoomCore::setCurrentModule(const QString &id, const QString &memberId, const QString &name)
{
    if (!m_room) {
        Decision refused;
        refused.error = RiloRoomProtocol::NotInRoom;
        return refused;
    }
    RiloRoom::Saved saved = m_room->saved();
    // An empty member stays empty; numberOf() would give the empty id a number of its own. The
    // number is both stored and put in the event, where tell() turns it back into the engine id.
    const QString by = memberId.isEmpty() ? QString() : RiloRoom::idText(numberOf(memberId));
    saved.sharing.insert(QStringLiteral("current_module"), id);
    saved.sharing.insert(QStringLiteral("current_module_by"), by);
    rebuild(saved);
    QJsonObject current = eventNamed(RiloRoomProtocol::Event::CurrentModule);
    current.insert(QStringLiteral("id"), id);
    current.insert(QStringLiteral("user"), by);
    current.insert(QStringLiteral("name"), name);
    return tell({current});
}

Decision KivoRoomCore::setSharing(bool sharing, const QString &memberId)
{
    if (!m_room) {
        Decision refused;
        refused.error = RiloRoomProtocol::NotInRoom;
        return refused;
    }
    RiloRoom::Saved saved = m_room->saved();
    saved.sharing.insert(QStringLiteral("sharing"), sharing);
    rebuild(saved);
    QJsonObject state = eventNamed(RiloRoomProtocol::Event::Sharing);
    state.insert(QStringLiteral("sharing"), sharing);
    // Who switched the sharing travels in the event only; the saved state keeps just whether it is
    // on.
    state.insert(QStringLiteral("user"), memberId.isEmpty() ? QString() : RiloRoom::idText(numberOf(memberId)));
    return tell({state});
}

Decision KivoRoomCore::setLayout(bool syncing, int mode, const QString &speakerId, const QString &modifierId)
{
    if (!m_room) {
        Decision refused;
        refused.error = RiloRoomProtocol::NotInRoom;
        return refused;
    }
    // The speaker travels as it was given; the modifier is a member of the room.
    const QJsonObject layout{{QStringLiteral("syncing"), syncing},
                             {QStringLiteral("mode"), mode},
                             {QStringLiteral("speaker"), speakerId},
                             {QStringLiteral("modifier"), modifierId.isEmpty() ? QString() : RiloRoom::idText(numberOf(modifierId))}};
    RiloRoom::Saved saved = m_room->saved();
    saved.sharing.insert(QStringLiteral("layout"), layout);
    rebuild(saved);
    QJsonObject event = eventNamed(RiloRoomProtocol::Event::Layout);
    event.insert(QStringLiteral("layout"), layout);
    return tell({event});
}

// The room keeps authors by number; the returned copy names them by engine id.
QJsonArray KivoRoomCore::canvas(const QString &name) const
{
    if (!m_room)
        return QJsonArray();
    QJsonArray items = m_room->sharing().canvases().value(name);
    for (int i = 0; i < items.size(); ++i) {
        QJsonObject item = items.at(i).toObject();
        renameField(&item, QStringLiteral("author"), [this](const QString &text) { return engineIdOf(text); });
        items.replace(i, item);
    }
    return items;
}

QStringList KivoRoomCore::canvasNames() const
{
    return m_room ? m_room->sharing().canvases().keys() : QStringList();
}

// Replaces the canvas as a whole and sends no event. An author without a number keeps the text
// given, so reading old drawings adds nobody to the id tables. An empty list removes the canvas.
bool KivoRoomCore::setCanvas(const QString &name, const QJsonArray &items)
{
    if (!m_room || name.isEmpty())
        return false;
    RiloRoom::Saved saved = m_room->saved();
    QJsonArray held;
    for (const QJsonValue &v : items) {
        QJsonObject item = v.toObject();
        renameField(&item, QStringLiteral("author"), [this](const QString &id) {
            return m_numbers.contains(id) ? RiloRoom::idText(m_numbers.value(id)) : id;
        });
        held.append(item);
    }
    if (held.isEmpty())
        saved.canvases.remove(name);
    else
        saved.canvases.insert(name, held);
    rebuild(saved);
    keepDrawing(false);
    return true;
}

// Switches controls under the room's rules for someone who is not a member, by adding an
// administrator for the duration. It stops at the first refusal: if the second of three fails, the
// first stays switched and is told, the third is not tried, and the second's error is returned.
Decision KivoRoomCore::switchControls(const KivoRoomModelQt *room, const QJsonObject &controls)
{
    Decision decision;
    const UserModel self = room ? room->self() : UserModel();
    if (!m_room || !self || self->id().isEmpty()) {
        decision.error = RiloRoomProtocol::NotInRoom;
        return decision;
    }
    // The manager is in the room for as long as it switches: a number no engine id is given.
    const quint32 manager = 0x7FFFFFFFu;
    const quint32 viewer = numberOf(self->id());
    RiloRoom::Saved saved = m_room->saved();
    RiloRoom::Member outside;
    outside.id = manager;
    outside.role = RiloRoomProtocol::RoleAdministrator;
    outside.permissions = RiloRoom::kAllPermissions;
    saved.members.append(RiloRoom::memberJson(outside));
    rebuild(saved);
    for (auto it = controls.constBegin(); it != controls.constEnd() && decision.error == 0; ++it) {
        const Decision one = decisionOf(
            m_room->apply(manager, Intent::Control, {{QStringLiteral("key"), it.key()}, {QStringLiteral("value"), it.value()}}),
            viewer);
        decision.error = one.error;
        decision.events += one.events;
    }
    // Read again after the switches; writing back the earlier copy would undo them. The
    // administrator goes before the applier runs, so the models' reactions never meet it in the
    // room.
    saved = m_room->saved();
    for (int i = saved.members.size() - 1; i >= 0; --i) {
        if (RiloRoom::memberFrom(saved.members.at(i).toObject()).id == manager)
            saved.members.removeAt(i);
    }
    rebuild(saved);
    if (m_applier && !decision.events.isEmpty())
        m_applier(decision.events);
    return decision;
}

// Brings the core's idea of the own microphone and camera to what the model shows, by ordinary
// intents. Does nothing while either side has the member waiting.
void KivoRoomCore::followOwnDevices(const KivoRoomModelQt *room)
{
    const UserModel self = room ? room->self() : UserModel();
    if (!m_room || !self || self->id().isEmpty() || self->waitState() != 0)
        return;
    const RiloRoom::Member *known = m_room->member(numberOf(self->id()));
    if (!known || known->waitState != 0)
        return;
    // `speaking` is the opposite of muted, so equal values mean that the two disagree: speaking
    // true with muted true sends a mute.
    if (known->speaking == self->isMuted())
        apply(room, Intent::Mute, {{QStringLiteral("user"), self->id()}, {QStringLiteral("mute"), self->isMuted()}});
    // Fetched again because the mute, or what its events set off, may have replaced the room and
    // with it the member pointed to.
    known = m_room->member(numberOf(self->id()));
    if (known && known->video != self->isVideoEnabled())
        apply(room, Intent::Video, {{QStringLiteral("user"), self->id()}, {QStringLiteral("enable"), self->isVideoEnabled()}});
}

// Writes the values straight into the state, with no check of rights and no event;
// switchControls() is the way that asks the room and tells the models.
void KivoRoomCore::setControls(const QJsonObject &controls)
{
    if (!m_room)
        return;
    RiloRoom::Saved saved = m_room->saved();
    for (auto it = controls.constBegin(); it != controls.constEnd(); ++it)
        saved.controls.insert(it.key(), it.value());
    rebuild(saved);
}

void KivoRoomCore::setWaitingRoom(bool on)
{
    if (!m_room || m_room->waitingRoom() == on)
        return;
    // Only the switch changes; the wait states of members already there stay as saved, and nobody
    // is told.
    RiloRoom::Saved saved = m_room->saved();
    saved.waitingRoom = on;
    rebuild(saved);
}

QJsonArray KivoRoomCore::holdChat(const QJsonArray &lines)
{
    QJsonArray held;
    if (!m_room)
        return held;
    RiloRoom::Saved saved = m_room->saved();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (const QJsonValue &v : lines) {
        const QJsonObject given = v.toObject();
        // Ids run on from the room's counter: at 12, two lines get 12 and 13 and the saved counter
        // stands at 14. All lines of one call share the same time.
        const QJsonObject line{{QStringLiteral("id"), double(saved.nextMessageId++)},
                               {QStringLiteral("from"), RiloRoom::idText(numberOf(given.value(QStringLiteral("from")).toString()))},
                               {QStringLiteral("name"), given.value(QStringLiteral("name"))},
                               {QStringLiteral("text"), given.value(QStringLiteral("text"))},
                               {QStringLiteral("time"), double(now)}};
        saved.chat.append(line);
        // The stored line names its sender by number, the returned one by the engine id it was
        // given with.
        QJsonObject named = line;
        named.insert(QStringLiteral("from"), given.value(QStringLiteral("from")));
        held.append(named);
    }
    rebuild(saved);
    return held;
}

// Merges the given keys into the kept configuration, so later rebuilds still have them, and passes
// the result to the room at once if there is one.
void KivoRoomCore::configure(const QJsonObject &config)
{
    for (auto it = config.constBegin(); it != config.constEnd(); ++it)
        m_config.insert(it.key(), it.value());
    if (m_room)
        m_room->setConfig(m_config);
}

std::shared_ptr<KivoRoomCore> KivoRoomCore::coreOf(const KivoRoomModelQt *room)
{
    return room ? room->roomCore() : nullptr;
}

namespace {

// With a core the core decides. Without one, the own member of a room gets an empty decision with
// error 0, which means no objection from here, while acting for another member is refused.
Decision decideOn(const KivoRoomModelQt *room, Intent intent, const QJsonObject &args, const QString &actor,
                  const std::shared_ptr<KivoRoomCore> &core)
{
    if (core)
        return core->apply(room, intent, args, actor);
    Decision decision;
    // Outside a room nobody acts; a room kept at a server decides there, never here.
    if (!room || !room->self() || !actor.isEmpty())
        decision.error = RiloRoomProtocol::NotInRoom;
    return decision;
}

} // namespace

Decision KivoRoomCore::decide(const KivoRoomModelQt *room, Intent intent, const QJsonObject &args)
{
    return decideOn(room, intent, args, QString(), coreOf(room));
}

Decision KivoRoomCore::decideBy(const KivoRoomModelQt *room, const QString &memberId, Intent intent, const QJsonObject &args)
{
    // Refused here because apply() takes an empty actor as the own member, and the operation would
    // run in the wrong name.
    if (memberId.isEmpty()) {
        Decision refused;
        refused.error = RiloRoomProtocol::NotInRoom;
        return refused;
    }
    return decideOn(room, intent, args, memberId, coreOf(room));
}

// Tells whether the own member's operation would be accepted, by really running it on a throwaway
// core. Only the error code comes back.
int KivoRoomCore::check(const KivoRoomModelQt *room, Intent intent, const QJsonObject &args)
{
    const std::shared_ptr<KivoRoomCore> core = coreOf(room);
    if (!core)
        return decideOn(room, intent, args, QString(), core).error;
    // On a copy of the room, which tells nobody.
    KivoRoomCore once;
    // The trial mark keeps the shared drawings unchanged, and with no applier the models hear
    // nothing. The id tables are copied so that the numbers match the copied room, and new ids met
    // in the trial do not enter the real tables.
    once.m_trial = true;
    once.m_numbers = core->m_numbers;
    once.m_ids = core->m_ids;
    once.m_nextOther = core->m_nextOther;
    if (core->m_room)
        once.m_room.reset(new RiloRoom(*core->m_room));
    return once.apply(room, intent, args).error;
}
