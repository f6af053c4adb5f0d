/*
 * Keeps the state of one meeting room and turns a member's intent into an Outcome: either a
 * refusal with a code and text, or a reply with the events to send and their audience. apply()
 * looks the member up, holds back whoever still waits and passes the intent to one handler, while
 * sharing intents go on to m_sharing and come back as events. Nothing is sent from here; reaches()
 * decides whether an event is for a given member. Members live in m_members by id and their order
 * of entry in m_order, so the two must change together. saved() and the constructor taking a Saved
 * store a room and rebuild it.
 */
#include "platform/riloroomcore/riloroom.h"

#include "platform/oscompat/kivojsonreader.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {

using Intent = RiloRoomProtocol::Intent;
using EventName = RiloRoomProtocol::Event;
using Control = RiloRoomProtocol::Control;

const QString kUser = QStringLiteral("user");
const QString kEvent = QStringLiteral("event");

QString eventName(EventName e) { return RiloRoomProtocol::name(e); }
QString controlName(Control c) { return RiloRoomProtocol::name(c); }

// Reads a member id given as a JSON number or as decimal text, with 0 for "no one". Both 7 and "7"
// give 7, while 7.5, -1, "x" and null give 0.
quint32 idFrom(const QJsonValue &v)
{
    bool ok = false;
    // A number names a member only as a whole number in the id range (else no one: 0).
    const double number = v.toDouble();
    // The range is tested before the cast because converting a double outside quint32 is
    // undefined; NaN fails the comparisons and ends as 0 too.
    if (v.isDouble())
        return number >= 0 && number <= 4294967295.0 && number == std::floor(number) ? quint32(number) : 0;
    const quint32 id = v.toString().toUInt(&ok);
    return ok ? id : 0;
}

// A message id of the history's bounds: whole numbers in range, anything else as 0.
qint64 messageIdFrom(const QJsonValue &v)
{
    return KivoJsonReader::wholeNumber(v);
}

} // namespace

RiloRoom::RiloRoom(const QString &id, quint32 hostId, bool waitingRoom)
    : m_id(id)
    , m_hostId(hostId)
    , m_waitingRoom(waitingRoom)
{
    // These keys also decide what a stored room can bring back: the restoring constructor takes
    // over a control only if its key is already here. SupportWait starts as waitingRoom, but
    // join() goes by m_waitingRoom.
    m_controls = QJsonObject{{controlName(Control::Locked), false},
                             {controlName(Control::MuteAll), false},
                             {controlName(Control::CloseAllCamera), false},
                             {controlName(Control::AllowControlCamera), true},
                             {controlName(Control::AllowControlMicrophone), true},
                             {controlName(Control::AllowControlChat), true},
                             {controlName(Control::SupportWait), waitingRoom}};
}

// Starts from the defaults of the other constructor and lays the stored values over them. A record
// that cannot be used is skipped and does not stop the rest from loading.
RiloRoom::RiloRoom(const Saved &saved)
    : RiloRoom(saved.id, saved.hostId, saved.waitingRoom)
{
    for (const QJsonValue &v : saved.members) {
        const Member m = memberFrom(v.toObject());
        // The first record of an id wins. Letting a repeat through would put the id into m_order
        // twice and list the member twice in snapshots.
        if (m.id == 0 || m_members.contains(m.id))
            continue;
        m_members.insert(m.id, m);
        m_order.append(m.id);
        if (m.role == kAssistant)
            m_assistants.insert(m.id);
    }
    // This list also names assistants who were away when the room was stored, which the member
    // records cannot show; join() gives them the role back by it.
    for (const QJsonValue &v : saved.assistants) {
        if (const quint32 id = idFrom(v))
            m_assistants.insert(id);
    }
    // Controls this program knows keep their defaults where the store has none.
    for (auto it = saved.controls.begin(); it != saved.controls.end(); ++it) {
        if (m_controls.contains(it.key()) && it.value().isBool())
            m_controls.insert(it.key(), it.value());
    }
    // Stored lines go through keepChatLine() like new ones, so the history limits hold and
    // m_chatBytes is counted up again.
    for (const QJsonValue &v : saved.chat) {
        const QJsonObject o = v.toObject();
        Message message;
        message.id = qint64(o.value(QStringLiteral("id")).toDouble());
        message.from = idFrom(o.value(QStringLiteral("from")));
        message.name = o.value(QStringLiteral("name")).toString();
        message.text = o.value(QStringLiteral("text")).toString();
        message.timeMs = qint64(o.value(QStringLiteral("time")).toDouble());
        keepChatLine(message);
    }
    m_seq = saved.seq;
    m_nextMessageId = qMax(saved.nextMessageId, m_chat.isEmpty() ? qint64(1) : m_chat.last().id + 1);
    m_sharing.restore(saved.sharing, saved.modules, saved.canvases);
    if (saved.otherCanvases > 0 || saved.otherDrawingBytes > 0)
        m_sharing.countOtherCanvases(saved.otherCanvases, saved.otherDrawingBytes);
}

RiloRoom::Saved RiloRoom::saved() const
{
    Saved s;
    s.id = m_id;
    s.hostId = m_hostId;
    s.waitingRoom = m_waitingRoom;
    // m_members is keyed by id, so the order of entry is known from m_order alone; walking it lets
    // a restored room list its members as before.
    for (quint32 id : m_order)
        s.members.append(memberJson(m_members.value(id)));
    s.controls = m_controls;
    for (const quint32 id : assistants())
        s.assistants.append(idText(id));
    for (const Message &m : m_chat)
        s.chat.append(messageJson(m));
    s.seq = m_seq;
    s.nextMessageId = m_nextMessageId;
    s.sharing = m_sharing.state();
    s.modules = m_sharing.moduleRecords();
    s.canvases = m_sharing.canvases();
    return s;
}

void RiloRoom::setConfig(const QJsonObject &config)
{
    // A setting that is missing or null leaves the value in force. Going through QVariant accepts
    // true, 1 and "1" alike, and takes "0" and "false" as false.
    bool ok = false;
    const QVariant othersCameras = config.value(QStringLiteral("host_control_others_camera")).toVariant();
    if (othersCameras.isValid() && !othersCameras.isNull())
        m_managersOpenCameras = othersCameras.toBool();
    const int whiteboards = config.value(QStringLiteral("max_sharing_whiteboards_count")).toVariant().toInt(&ok);
    if (ok)
        m_sharing.setMaxWhiteboards(whiteboards);
}

QList<quint32> RiloRoom::assistants() const
{
    // Sorted so that the same set of assistants gives the same list each time, whatever order the
    // set iterates in.
    QList<quint32> ids(m_assistants.begin(), m_assistants.end());
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Null for an id that is not in the room. The pointer leads into m_members, so it must not be kept
// across a change of that map.
const RiloRoom::Member *RiloRoom::member(quint32 id) const
{
    const auto it = m_members.constFind(id);
    return it == m_members.constEnd() ? nullptr : &it.value();
}

// The result carries the code and text alone. The room's own handlers make their checks before
// they touch any state, so their refusals leave the room as it was.
RiloRoom::Outcome RiloRoom::refuse(int code, const QString &text)
{
    Outcome o;
    o.error = code;
    o.text = text;
    return o;
}

// Calling this uses up a sequence number, so a body should be stamped only when it goes out.
// snapshot() reports the same counter without advancing it.
QJsonObject RiloRoom::stamp(QJsonObject body)
{
    body.insert(QStringLiteral("room"), m_id);
    body.insert(QStringLiteral("seq"), double(++m_seq));
    return body;
}

// One form serves events, snapshots and the store, and memberFrom() reads it back, so a key
// changed here must change there too. Note that "muted" is the opposite of the field speaking.
QJsonObject RiloRoom::memberJson(const Member &m)
{
    return QJsonObject{{QStringLiteral("id"), idText(m.id)},
                       {QStringLiteral("name"), m.name},
                       {QStringLiteral("role"), m.role},
                       {QStringLiteral("muted"), !m.speaking},
                       {QStringLiteral("video"), m.video},
                       {QStringLiteral("permissions"), double(m.permissions)},
                       {QStringLiteral("wait_state"), m.waitState},
                       {QStringLiteral("enter_time"), double(m.enterMs)}};
}

RiloRoom::Member RiloRoom::memberFrom(const QJsonObject &json)
{
    Member m;
    m.id = idFrom(json.value(QStringLiteral("id")));
    m.name = json.value(QStringLiteral("name")).toString();
    m.role = json.value(QStringLiteral("role")).toInt(kAttendee);
    // A record without "muted" counts as muted, so a microphone is on only where the record says
    // so.
    m.speaking = !json.value(QStringLiteral("muted")).toBool(true);
    m.video = json.value(QStringLiteral("video")).toBool();
    m.permissions = uint(json.value(QStringLiteral("permissions")).toDouble());
    m.waitState = json.value(QStringLiteral("wait_state")).toInt();
    m.enterMs = qint64(json.value(QStringLiteral("enter_time")).toDouble());
    return m;
}

QJsonObject RiloRoom::messageJson(const Message &m)
{
    return QJsonObject{{QStringLiteral("id"), double(m.id)},
                       {QStringLiteral("from"), idText(m.from)},
                       {QStringLiteral("name"), m.name},
                       {QStringLiteral("text"), m.text},
                       {QStringLiteral("time"), double(m.timeMs)}};
}

// Gives the room as one member may see it. Someone who waits gets a bare form with itself as the
// sole member, and an id that is not in the room gets the same form without "self".
QJsonObject RiloRoom::snapshot(quint32 forMember) const
{
    const Member *self = member(forMember);
    QJsonObject o{{QStringLiteral("room"), m_id},
                  {QStringLiteral("host"), idText(m_hostId)},
                  {QStringLiteral("controls"), m_controls},
                  {QStringLiteral("seq"), double(m_seq)}};
    if (self)
        o.insert(QStringLiteral("self"), memberJson(*self));
    if (!self || self->waitState != 0) {
        // The waiting room: the member itself and nothing of what goes on in the room.
        o.insert(QStringLiteral("members"), self ? QJsonArray{memberJson(*self)} : QJsonArray());
        o.insert(QStringLiteral("chat"), QJsonArray());
        o.insert(QStringLiteral("chat_more"), false);
        // A fresh RiloRoomSharing fills this part, so the field keeps its usual form while showing
        // nothing of the real shares.
        o.insert(QStringLiteral("sharing"), RiloRoomSharing().snapshot());
        return o;
    }
    QJsonArray members;
    for (quint32 id : m_order)
        members.append(memberJson(m_members.value(id)));
    QJsonArray chat;
    // Sends the latest kJoinHistory lines, oldest first. Were the limit 50, a chat of 130 lines
    // would start at index 80; "chat_more" then says that older ones can be fetched through
    // history().
    for (int i = qMax(0, m_chat.size() - kJoinHistory); i < m_chat.size(); ++i)
        chat.append(messageJson(m_chat.at(i)));
    o.insert(QStringLiteral("members"), members);
    o.insert(QStringLiteral("chat"), chat);
    o.insert(QStringLiteral("chat_more"), m_chat.size() > kJoinHistory);
    o.insert(QStringLiteral("sharing"), m_sharing.snapshot());
    return o;
}

// Two questions in turn: does the audience include this member, and may the member see the room at
// all?
bool RiloRoom::reaches(const Event &event, quint32 to) const
{
    const bool addressed = event.audience == Audience::All || (event.audience == Audience::AllBut && to != event.member)
        || (event.audience == Audience::One && to == event.member);
    if (!addressed)
        return false;
    const Member *m = member(to);
    if (m && m->waitState == 0)
        return true;
    // Someone who waits or is no longer a member still gets the end of the meeting and events that
    // name it as "user". Without this, a kicked member would not hear of it, since remove() has
    // already taken it out, and end() would reach nobody once it has cleared the members.
    return RiloRoomProtocol::eventOf(event.body) == EventName::Ended || event.body.value(kUser).toString() == idText(to);
}

// `state` holds just the fields the change concerns, under the keys memberJson() uses, and `by`
// names the member who caused it.
RiloRoom::Event RiloRoom::memberState(quint32 user, const QJsonObject &state, quint32 by)
{
    return toAll(QJsonObject{{kEvent, eventName(EventName::MemberState)},
                             {kUser, idText(user)},
                             {QStringLiteral("state"), state},
                             {QStringLiteral("by"), idText(by)}});
}

RiloRoom::Outcome RiloRoom::join(quint32 id, const QString &name)
{
    Outcome o;
    if (contains(id)) {
        // The same member again (a new connection): the room as it is now, no event.
        o.reply = snapshot(id);
        return o;
    }
    const bool host = id == m_hostId;
    // The lock spares the host but not a returning assistant. Members still in the room were
    // answered above, so they can reconnect while it is locked.
    if (!host && m_controls.value(controlName(Control::Locked)).toBool())
        return refuse(kNoPermission, QStringLiteral("the room is locked"));
    Member m;
    m.id = id;
    m.name = name;
    // An assistant who left comes back as one.
    const bool administrator = !host && m_administrators.contains(id);
    const bool assistant = !host && !administrator && m_assistants.contains(id);
    // An id that fits several roles takes the first in this order: host, administrator, assistant,
    // attendee. Only an attendee starts without permissions and can be sent to the waiting room;
    // the other roles go straight in.
    m.role = host ? kHost : administrator ? kAdministrator : assistant ? kAssistant : kAttendee;
    m.permissions = m.role != kAttendee ? kAllPermissions : 0;
    m.waitState = m.role == kAttendee && m_waitingRoom ? 1 : 0;
    m.enterMs = QDateTime::currentMSecsSinceEpoch();
    m_members.insert(id, m);
    m_order.append(id);
    o.events.append(Event{Audience::AllBut, id,
                          stamp(QJsonObject{{kEvent, eventName(EventName::MemberJoined)}, {QStringLiteral("member"), memberJson(m)}})});
    // Taken after the member is inserted and the event stamped, so the snapshot includes the
    // newcomer and its "seq" already counts this join.
    o.reply = snapshot(id);
    return o;
}

RiloRoom::Outcome RiloRoom::apply(quint32 id, const QString &call, const QJsonObject &args)
{
    const Intent intent = RiloRoomProtocol::intentOf(call);
    if (intent != Intent::Join && intent != Intent::Unknown && !RiloRoomProtocol::isMedia(intent))
        return apply(id, intent, args);
    // Entering is join(); a name that is no intent of the room (the media intents are the
    // server's) is refused as such, after the membership.
    const Outcome o = apply(id, Intent::Unknown, args);
    // Only kInvalidParam is reworded to name the call. A caller who is not a member, or who still
    // waits, keeps the kNotInRoom answer.
    return o.error == kInvalidParam ? refuse(kInvalidParam, QStringLiteral("%1 is no room intent").arg(call)) : o;
}

RiloRoom::Outcome RiloRoom::apply(quint32 id, Intent call, const QJsonObject &args)
{
    const Member *found = member(id);
    if (!found)
        return refuse(kNotInRoom, QStringLiteral("not a member of this room"));
    // Handled before the waiting room check, so that someone who still waits can go away.
    if (call == Intent::Leave)
        return leave(id);
    // Sent to the waiting room, a member's client still ends the video share the room shows
    // (with the rights it had); nothing else.
    const bool endsCurrentShare = call == Intent::ModuleDestroy && m_sharing.isCurrentVideoShare(args.value(QStringLiteral("id")));
    if (found->waitState != 0 && !endsCurrentShare)
        return refuse(kNotInRoom, QStringLiteral("still in the waiting room"));
    // A copy, because handlers erase entries of m_members or clear it: kick() still reads actor.id
    // after remove(). It shows the member as it was before the intent, even when the handler
    // changes that same member.
    const Member actor = *found;
    switch (call) {
    case Intent::End:
        return end(actor);
    case Intent::Mute:
        return mute(actor, args);
    case Intent::Video:
        return video(actor, args);
    case Intent::Permissions:
        return permissions(actor, args);
    case Intent::Control:
        return control(actor, args);
    case Intent::Kick:
        return kick(actor, args);
    case Intent::Admit:
        return admit(actor, args);
    case Intent::Assistant:
        return assistant(actor, args);
    case Intent::Chat:
        return chat(actor, args);
    case Intent::ChatHistory:
        return history(args);
    case Intent::Command:
        return command(actor, args);
    default:
        break;
    }
    if (RiloRoomProtocol::isSharing(call))
        return share(actor, call, args);
    return refuse(kInvalidParam, QStringLiteral("no room intent"));
}

RiloRoom::Outcome RiloRoom::drop(quint32 id)
{
    if (!contains(id))
        return refuse(kNotInRoom, QStringLiteral("not a member of this room"));
    return remove(id, QStringLiteral("lost"));
}

// The common end of leave(), drop() and kick(). m_assistants is left alone, so an assistant who
// leaves or loses the connection keeps the place; kick() strikes the id off itself.
RiloRoom::Outcome RiloRoom::remove(quint32 id, const QString &reason)
{
    Outcome o;
    m_members.remove(id);
    m_order.removeAll(id);
    o.events.append(toAll(QJsonObject{{kEvent, eventName(EventName::MemberLeft)}, {kUser, idText(id)},
                                      {QStringLiteral("reason"), reason}}));
    // What the member was sharing ends with it, and those events follow the one that says it left.
    for (const QJsonObject &gone : m_sharing.removeModulesOf(id))
        o.events.append(toAll(gone));
    return o;
}

// Returns 0 after writing the refusal to *outcome, which the caller hands back. Any other result
// is a present member, so m_members[target] in the callers finds an entry and does not create an
// empty one. Waiting members count as present.
quint32 RiloRoom::targetOf(const QJsonObject &args, Outcome *outcome) const
{
    const quint32 target = idFrom(args.value(kUser));
    if (target == 0)
        *outcome = refuse(kInvalidParam, QStringLiteral("the intent names no member"));
    else if (!contains(target))
        *outcome = refuse(kNotFound, QStringLiteral("no such member in the room"));
    else
        return target;
    return 0;
}

// The host can leave as well without ending the meeting: m_hostId stays, and join() makes that id
// the host again.
RiloRoom::Outcome RiloRoom::leave(quint32 id)
{
    return remove(id, QStringLiteral("leave"));
}

RiloRoom::Outcome RiloRoom::end(const Member &actor)
{
    if (actor.role != kHost && actor.role != kAdministrator)
        return refuse(kNoPermission, QStringLiteral("only the host or an administrator ends the meeting"));
    Outcome o;
    o.events.append(toAll(QJsonObject{{kEvent, eventName(EventName::Ended)},
                                      {QStringLiteral("by"), idText(actor.id)},
                                      {QStringLiteral("name"), actor.name}}));
    o.ended = true;
    // With no members left, later intents are refused with kNotInRoom. The event above is built
    // first, and reaches() lets it through to people who are no longer members.
    m_members.clear();
    m_order.clear();
    return o;
}

// A member's microphone or camera as an intent names it.
struct RiloRoom::Device
{
    const char *argKey;   // the intent's field: "mute" (true = off) or "enable" (true = on)
    bool argMeansOn;
    const char *stateKey; // the member state's field
    Control hold;         // the room control that holds it off
    Control allow;        // the room control that lets attendees switch it on all the same
    bool othersOn;        // managers may switch it on for another member (else as the room lets them)
    bool Member::*on;     // the member's field (true = on)
};

RiloRoom::Outcome RiloRoom::mute(const Member &actor, const QJsonObject &args)
{
    static const Device microphone{"mute", false, "muted", Control::MuteAll, Control::AllowControlMicrophone, true, &Member::speaking};
    return switchDevice(actor, args, microphone);
}

RiloRoom::Outcome RiloRoom::video(const Member &actor, const QJsonObject &args)
{
    static const Device camera{"enable", true, "video", Control::CloseAllCamera, Control::AllowControlCamera, false, &Member::video};
    return switchDevice(actor, args, camera);
}

// Serves both devices; the Device entry says which field, keys and room controls are meant.
RiloRoom::Outcome RiloRoom::switchDevice(const Member &actor, const QJsonObject &args, const Device &device)
{
    Outcome o;
    const quint32 target = targetOf(args, &o);
    if (target == 0)
        return o;
    const QJsonValue value = args.value(QLatin1String(device.argKey));
    if (!value.isBool())
        return refuse(kInvalidParam, QStringLiteral("%1 is true or false").arg(QLatin1String(device.argKey)));
    // Translates the intent's flag to on or off. "mute" true compares true with false and gives
    // off; "enable" true compares true with true and gives on.
    const bool on = value.toBool() == device.argMeansOn;
    Member &m = m_members[target];
    // Switching another member's device takes a managing role, and switching it on also needs
    // othersOn or the room's setting for cameras. For one's own device, off is always allowed; on
    // is refused to a non-manager while the hold control is set and the allow control is not.
    if (target != actor.id) {
        if (!manages(actor.role) || (on && !device.othersOn && !m_managersOpenCameras))
            return refuse(kNoPermission, QStringLiteral("may not switch another member's %1").arg(QLatin1String(device.stateKey)));
    } else if (on && !manages(actor.role) && m_controls.value(controlName(device.hold)).toBool()
               && !m_controls.value(controlName(device.allow)).toBool()) {
        return refuse(kNoPermission, QStringLiteral("the room holds it off (%1)").arg(controlName(device.hold)));
    }
    m.*device.on = on;
    // The same comparison turns the state back into the key's sense: a microphone now off goes out
    // as "muted" true, a camera now on as "video" true. An intent that repeats the present state
    // still produces an event.
    o.events.append(memberState(target, QJsonObject{{QLatin1String(device.stateKey), on == device.argMeansOn}}, actor.id));
    return o;
}

RiloRoom::Outcome RiloRoom::permissions(const Member &actor, const QJsonObject &args)
{
    Outcome o;
    const quint32 target = targetOf(args, &o);
    if (target == 0)
        return o;
    if (!manages(actor.role))
        return refuse(kNoPermission, QStringLiteral("only managers give permissions"));
    const QJsonValue value = args.value(QStringLiteral("permissions"));
    // The bounds are those of a 32-bit mask and are tested before the cast, which is undefined for
    // values outside them.
    if (!value.isDouble() || value.toDouble() < 0 || value.toDouble() > 4294967295.0)
        return refuse(kInvalidParam, QStringLiteral("permissions is a number"));
    // share() asks only whether this mask is zero, so any bit set here gives an attendee
    // mayOperate there.
    m_members[target].permissions = uint(value.toDouble());
    o.events.append(memberState(target, QJsonObject{{QStringLiteral("permissions"), value.toDouble()}}, actor.id));
    return o;
}

RiloRoom::Outcome RiloRoom::control(const Member &actor, const QJsonObject &args)
{
    if (!manages(actor.role))
        return refuse(kNoPermission, QStringLiteral("only managers change room controls"));
    const QString key = args.value(QStringLiteral("key")).toString();
    // Being in m_controls is not enough: the key must be among the switchable ones, and the value
    // must be a real boolean, not 0 or 1.
    if (!RiloRoomProtocol::switchableControls().contains(key) || !args.value(QStringLiteral("value")).isBool())
        return refuse(kInvalidParam, QStringLiteral("no room control of that name and value"));
    const bool value = args.value(QStringLiteral("value")).toBool();
    Outcome o;
    m_controls.insert(key, value);
    o.events.append(toAll(QJsonObject{{kEvent, eventName(EventName::Controls)},
                                      {QStringLiteral("controls"), QJsonObject{{key, value}}},
                                      {QStringLiteral("by"), idText(actor.id)}}));
    // Muting all (closing all cameras) switches every attendee's microphone (camera) off.
    const Control switched = RiloRoomProtocol::controlOf(key);
    // Only switching the hold on acts on the devices. Lifting it leaves them off, and attendees
    // switch them on again themselves.
    const bool muteAll = switched == Control::MuteAll && value;
    const bool closeAll = switched == Control::CloseAllCamera && value;
    if (muteAll || closeAll) {
        for (quint32 id : qAsConst(m_order)) {
            Member &m = m_members[id];
            // Managers keep their devices running, and waiting members are passed over. Of five
            // admitted attendees with two speaking, muting all gives one controls event and two
            // member events, as those already silent are not reported.
            if (manages(m.role) || m.waitState != 0)
                continue;
            if (muteAll && m.speaking) {
                m.speaking = false;
                o.events.append(memberState(id, QJsonObject{{QStringLiteral("muted"), true}}, actor.id));
            } else if (closeAll && m.video) {
                m.video = false;
                o.events.append(memberState(id, QJsonObject{{QStringLiteral("video"), false}}, actor.id));
            }
        }
    }
    return o;
}

RiloRoom::Outcome RiloRoom::kick(const Member &actor, const QJsonObject &args)
{
    Outcome o;
    const quint32 target = targetOf(args, &o);
    if (target == 0)
        return o;
    const Member &m = m_members[target];
    // No one removes themselves, the host or an administrator, and an assistant may remove
    // attendees but not another assistant.
    if (!manages(actor.role) || target == actor.id || m.role == kHost || m.role == kAdministrator
        || (actor.role == kAssistant && m.role != kAttendee))
        return refuse(kNoPermission, QStringLiteral("may not remove that member"));
    // Otherwise join() would give the removed member the assistant role again on return.
    m_assistants.remove(target);
    // `m` refers to the entry erased here and must not be used after this call.
    Outcome removed = remove(target, QStringLiteral("kicked"));
    // Put in front so that the member learns it was kicked before the event that it has left.
    removed.events.prepend(Event{Audience::One, target,
                                 stamp(QJsonObject{{kEvent, eventName(EventName::Kicked)}, {kUser, idText(target)},
                                                   {QStringLiteral("by"), idText(actor.id)}})});
    return removed;
}

RiloRoom::Outcome RiloRoom::admit(const Member &actor, const QJsonObject &args)
{
    Outcome o;
    const quint32 target = targetOf(args, &o);
    if (target == 0)
        return o;
    Member &m = m_members[target];
    // "wait": true moves a member back to the waiting room.
    const int wanted = args.value(QStringLiteral("wait")).toBool() ? 1 : 0;
    // Other roles do not wait, so they cannot be moved; join() lets them straight in by the same
    // rule.
    if (!manages(actor.role) || target == actor.id || m.role != kAttendee)
        return refuse(kNoPermission, QStringLiteral("only managers move attendees in and out of the waiting room"));
    if (m.waitState == wanted)
        return refuse(kInvalidParam, QStringLiteral("the member is there already"));
    // Must be set before the snapshot is built: with the old value, snapshot() would give the
    // admitted member the bare waiting room form. A member sent back keeps its shares, which is
    // why apply() lets it end the current video share.
    m.waitState = wanted;
    o.events.append(memberState(target, QJsonObject{{QStringLiteral("wait_state"), wanted}}, actor.id));
    // Let in: what the member did not see while it waited, at once.
    if (wanted == 0)
        o.events.append(Event{Audience::One, target,
                              stamp(QJsonObject{{kEvent, eventName(EventName::Snapshot)}, {kUser, idText(target)},
                                                {QStringLiteral("snapshot"), snapshot(target)}})});
    return o;
}

RiloRoom::Outcome RiloRoom::assistant(const Member &actor, const QJsonObject &args)
{
    Outcome o;
    const quint32 target = targetOf(args, &o);
    if (target == 0)
        return o;
    Member &m = m_members[target];
    if ((actor.role != kHost && actor.role != kAdministrator) || target == actor.id
        || (m.role != kAttendee && m.role != kAssistant))
        return refuse(kNoPermission, QStringLiteral("only the host names assistants"));
    const bool set = args.value(QStringLiteral("set")).toBool();
    // Assistants who left still hold a place in m_assistants and count towards the limit. Naming
    // someone who is an assistant already is not held up by it.
    if (set && m.role != kAssistant && m_assistants.size() >= kMaxAssistants)
        return refuse(RiloRoomProtocol::AssistantLimit, QStringLiteral("at most %1 assistants").arg(kMaxAssistants));
    m.role = set ? kAssistant : kAttendee;
    if (m.role == kAssistant)
        m_assistants.insert(target);
    else
        m_assistants.remove(target);
    QJsonObject state{{QStringLiteral("role"), m.role}};
    // An assistant holds every permission bit, and gives them back with the role.
    const uint permissions = m.role == kAssistant ? kAllPermissions : m.permissions == kAllPermissions ? 0 : m.permissions;
    // Only the full mask is taken back with the role: an assistant with every bit drops to 0, but
    // one whose mask a manager had set to 5 keeps 5. The event mentions permissions only when they
    // changed.
    if (permissions != m.permissions) {
        m.permissions = permissions;
        state.insert(QStringLiteral("permissions"), double(permissions));
    }
    o.events.append(memberState(target, state, actor.id));
    return o;
}

RiloRoom::Outcome RiloRoom::chat(const Member &actor, const QJsonObject &args)
{
    const QString text = args.value(QStringLiteral("text")).toString();
    if (text.isEmpty())
        return refuse(kInvalidParam, QStringLiteral("an empty chat line"));
    // size() counts UTF-16 units, so a character outside the basic plane, such as most emoji,
    // counts as two.
    if (text.size() > kMaxChatChars)
        return refuse(kInvalidParam, QStringLiteral("a chat line is at most %1 characters").arg(kMaxChatChars));
    // Closing the chat binds attendees; managers can still write.
    if (!manages(actor.role) && !m_controls.value(controlName(Control::AllowControlChat)).toBool())
        return refuse(kNoPermission, QStringLiteral("chat is not allowed in the room"));
    Message message;
    // Ids rise with each line, and history() relies on that order.
    message.id = m_nextMessageId++;
    message.from = actor.id;
    message.name = actor.name;
    message.text = text;
    message.timeMs = QDateTime::currentMSecsSinceEpoch();
    keepChatLine(message);
    Outcome o;
    o.reply = messageJson(message);
    o.events.append(toAll(QJsonObject{{kEvent, eventName(EventName::Chat)}, {QStringLiteral("message"), o.reply}}));
    return o;
}

// Adds a line and drops the oldest ones until both the line limit and the byte limit hold. The
// number to drop is worked out first, so the list is shifted once.
void RiloRoom::keepChatLine(const Message &message)
{
    // An estimate of the memory used: two bytes for each UTF-16 unit plus a flat 64. A text of 10
    // with a name of 5 counts 15 * 2 + 64 = 94.
    const auto bytes = [](const Message &m) { return qint64(m.text.size() + m.name.size()) * 2 + 64; };
    m_chat.append(message);
    m_chatBytes += bytes(message);
    int drop = qMax(0, m_chat.size() - kMaxHistory);
    qint64 kept = m_chatBytes;
    for (int i = 0; i < drop; ++i)
        kept -= bytes(m_chat.at(i));
    // Stops one short of the end, so the newest line stays even if it exceeds the byte limit
    // alone.
    while (kept > kMaxHistoryBytes && drop < m_chat.size() - 1)
        kept -= bytes(m_chat.at(drop++));
    if (drop > 0) {
        m_chat.remove(0, drop);
        // Keeps the total equal to the sum over the lines still held; changing m_chat elsewhere
        // without this would make the byte limit drift.
        m_chatBytes = kept;
    }
}

RiloRoom::Outcome RiloRoom::history(const QJsonObject &args) const
{
    // "before": up to count messages before that id (0: the latest); "after": up to count after.
    const int count = qBound(0, args.value(QStringLiteral("count")).toInt(20), kMaxHistoryPage);
    // If both bounds are given, "after" wins and "before" is not read.
    const bool after = args.contains(QStringLiteral("after"));
    const qint64 anchor = messageIdFrom(args.value(after ? QStringLiteral("after") : QStringLiteral("before")));
    QJsonArray page;
    bool more = false;
    if (after) {
        for (const Message &m : m_chat) {
            if (m.id <= anchor)
                continue;
            if (page.size() == count) {
                more = true;
                break;
            }
            page.append(messageJson(m));
        }
    } else {
        for (int i = m_chat.size() - 1; i >= 0; --i) {
            const Message &m = m_chat.at(i);
            // An anchor of 0, which a missing or unreadable bound also gives, skips nothing, so
            // the page starts from the newest line.
            if (anchor > 0 && m.id >= anchor)
                continue;
            if (page.size() == count) {
                more = true;
                break;
            }
            // Walking backwards and prepending keeps the page oldest first: before 8 with count 3
            // finds 7, 6, 5 and returns 5, 6, 7.
            page.prepend(messageJson(m));
        }
    }
    Outcome o;
    o.reply = QJsonObject{{QStringLiteral("messages"), page}, {QStringLiteral("more"), more}};
    return o;
}

RiloRoom::Outcome RiloRoom::command(const Member &actor, const QJsonObject &args)
{
    const QString content = args.value(QStringLiteral("content")).toString();
    if (content.size() > kMaxCommandChars)
        return refuse(kInvalidParam, QStringLiteral("a command is at most %1 characters").arg(kMaxCommandChars));
    // Parsed just to check its form; the members get the original text unchanged. Text that is not
    // a JSON object gives an empty object and fails the test for "cmd".
    const QJsonObject parsed = KivoJsonReader::read(content.toUtf8()).object();
    if (!parsed.contains(QStringLiteral("cmd")))
        return refuse(kInvalidParam, QStringLiteral("a command is an object with \"cmd\" and \"data\""));
    // The whole list is checked before any event is built, so one bad addressee refuses the
    // command for all of them.
    QList<quint32> to;
    for (const QJsonValue &v : args.value(QStringLiteral("to")).toArray()) {
        const quint32 id = idFrom(v);
        if (!contains(id))
            return refuse(kNotFound, QStringLiteral("an addressee is not in the room"));
        // A waiting member gets no command: it would be answered as delivered to nobody.
        if (member(id)->waitState != 0)
            return refuse(kNotFound, QStringLiteral("an addressee is in the waiting room"));
        if (!to.contains(id)) // each addressee once, however often the list names it
            to.append(id);
    }
    const QJsonObject body{{kEvent, eventName(EventName::Command)},
                           {QStringLiteral("from"), idText(actor.id)},
                           {QStringLiteral("name"), actor.name},
                           {QStringLiteral("content"), content}};
    Outcome o;
    // A missing or empty list means everyone except the sender.
    if (to.isEmpty()) {
        o.events.append(Event{Audience::AllBut, actor.id, stamp(body)});
    } else {
        // Each addressee gets its own stamped copy, so the same command carries a different "seq"
        // for each.
        for (quint32 id : qAsConst(to))
            o.events.append(Event{Audience::One, id, stamp(body)});
    }
    return o;
}

RiloRoom::Outcome RiloRoom::share(const Member &actor, Intent call, const QJsonObject &args)
{
    RiloRoomSharing::Actor who;
    who.id = actor.id;
    who.name = actor.name;
    who.manages = manages(actor.role);
    // Any permission bit will do here; the mask is not passed on, so m_sharing sees just the two
    // flags and not the role.
    who.mayOperate = who.manages || actor.permissions != 0;
    const RiloRoomSharing::Result result = m_sharing.apply(who, call, args);
    if (result.error != 0)
        return refuse(result.error, result.text);
    Outcome o;
    o.reply = result.reply;
    for (const QJsonObject &body : result.toAll)
        o.events.append(toAll(body));
    // These leave out the actor, who has the result in the reply; the bodies in result.toAll go
    // through toAll() instead.
    for (const QJsonObject &body : result.events)
        o.events.append(Event{Audience::AllBut, actor.id, stamp(body)});
    return o;
}
