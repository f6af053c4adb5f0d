#include "platform/kivoroomengine/kivoroomcore.h"

#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/riloroomcore/riloroom.h"

#include <QHash>
#include <QJsonArray>

namespace {

using Intent = RiloRoomProtocol::Intent;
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

// An event's member fields as the engine names them.
QJsonObject named(QJsonObject event, const Ids &ids)
{
    for (const QString &key : {QStringLiteral("user"), QStringLiteral("by"), QStringLiteral("from")}) {
        if (event.contains(key))
            event.insert(key, ids.idOf(event.value(key).toString()));
    }
    event.remove(QStringLiteral("room"));
    event.remove(QStringLiteral("seq"));
    return event;
}

} // namespace

KivoRoomCore::Decision KivoRoomCore::decide(const KivoRoomModelQt *room, Intent intent, const QJsonObject &args)
{
    Decision decision;
    const UserModel self = room ? room->self() : UserModel();
    if (!self) {
        decision.error = RiloRoomProtocol::NotInRoom;
        return decision;
    }
    Ids ids;
    RiloRoom::Saved saved;
    saved.id = room->id();
    saved.waitingRoom = room->supportAttendeeWait();
    for (int i = 0; i < room->memberListCount(); ++i) {
        const UserModel m = room->memberAt(i);
        if (!m || ids.number.contains(m->id()))
            continue;
        ids.id.append(m->id());
        ids.number.insert(m->id(), quint32(ids.id.size()));
        RiloRoom::Member member;
        member.id = quint32(ids.id.size());
        member.name = m->name();
        member.role = m->role();
        member.speaking = !m->isMuted();
        member.video = m->isVideoEnabled();
        member.permissions = m->permissions();
        member.waitState = int(m->waitState());
        member.enterMs = m->enterTime();
        // The own microphone and camera switch while waiting, as they do with a server.
        const bool ownDevice = (intent == Intent::Mute || intent == Intent::Video)
            && args.value(QStringLiteral("user")).toString() == self->id();
        if (m == self && ownDevice)
            member.waitState = 0;
        saved.members.append(RiloRoom::memberJson(member));
    }
    if (!ids.number.contains(self->id())) {
        decision.error = RiloRoomProtocol::NotInRoom;
        return decision;
    }
    saved.hostId = ids.number.value(room->hostId());
    saved.controls = QJsonObject{{RiloRoomProtocol::name(Control::Locked), room->isLocked()},
                                 {RiloRoomProtocol::name(Control::MuteAll), room->isMuted()},
                                 {RiloRoomProtocol::name(Control::CloseAllCamera), room->isCloseAllCamera()},
                                 {RiloRoomProtocol::name(Control::AllowControlCamera), room->isAllowControlCamera()},
                                 {RiloRoomProtocol::name(Control::AllowControlMicrophone), room->isAllowControlMicrophone()},
                                 {RiloRoomProtocol::name(Control::AllowControlChat), room->isAllowControlChat()}};
    RiloRoom core(saved);
    core.setManagersOpenCameras(room->getRoomConfig(QStringLiteral("host_control_others_camera"), 0).toBool());
    const RiloRoom::Outcome outcome = core.apply(ids.number.value(self->id()), intent, numbered(args, ids));
    decision.error = outcome.error;
    for (const RiloRoom::Event &event : outcome.events)
        decision.events.append(named(event.body, ids));
    return decision;
}
