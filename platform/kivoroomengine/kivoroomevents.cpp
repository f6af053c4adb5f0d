/*
 * Turns room events, given as JSON objects, into calls on the engine's managers and room model.
 * apply() chooses by the event's kind, handing member states to applyState() and the sharing kinds
 * to applySharing(). The room and the own member are looked up again for each event, and an event
 * that finds either missing is dropped. Comparing the own id with the event's member ids separates
 * own changes from those of others. The applier itself keeps nothing but the pointers to its
 * parts.
 */
#include "platform/kivoroomengine/kivoroomevents.h"

#include "platform/kivoroomengine/kivocanvasitemmanager.h"
#include "platform/kivoroomengine/kivocustomcommandinterface.h"
#include "platform/kivoroomengine/kivomessageinterface.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivoroomoperations.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/riloroomcore/riloroomprotocol.h"
#include "platform/riloroomcore/riloroomsharing.h"

#include <QJsonArray>
#include <QPointer>

namespace {

using Event = RiloRoomProtocol::Event;

} // namespace

// Copies the pointers without taking ownership. They are used later without null checks, so each
// must be set before events arrive.
KivoRoomEvents::KivoRoomEvents(const Parts &parts)
    : m_parts(parts)
{
}

// Built on the first call and shared afterwards. Ids, types, the title, the extra info and the
// creation facts are not in it.
const QStringList &KivoRoomEvents::moduleProperties()
{
    static const QStringList keys{kKivoSharingModulePosition, kKivoSharingModuleSize,        kKivoSharingModuleZOrder,
                                  kKivoSharingModuleVisible,  kKivoSharingModuleEnable,      kKivoSharingModuleWindowState,
                                  kKivoSharingModuleReserved, kKivoSharingModuleContent};
    return keys;
}

QVariantMap KivoRoomEvents::memberState(const QJsonObject &member)
{
    QVariantMap state = member.toVariantMap();
    // Only the id goes: {"id": "7", "role": 2, "muted": true} becomes {"role": 2, "muted": true},
    // so a name or role in the record stays part of the state.
    state.remove(QStringLiteral("id"));
    return state;
}

QSharedPointer<KivoMessageModelQt> KivoRoomEvents::messageFrom(const QJsonObject &line)
{
    return KivoMessageInterface::lineMessage(line);
}

void KivoRoomEvents::apply(const QList<QJsonObject> &events) const
{
    // Strictly in list order, since a later event may build on an earlier one, as a module's
    // change does on its adding.
    for (const QJsonObject &event : events)
        apply(event);
}

// Applies a partial state to one member; an unknown id is ignored. An empty "by" differs from the
// member's id, so such a change of the own member counts as made by another.
void KivoRoomEvents::applyState(const QString &userId, const QVariantMap &state, const QString &by) const
{
    KivoRoomManager *manager = m_parts.rooms;
    const auto room = manager->currentRoom();
    const UserModel member = room ? room->queryMember(userId) : UserModel();
    if (!member)
        return;
    const bool own = member->isCurrentUser();
    // Both flags compare the new state with the member's present one, so they must be worked out
    // before the state is applied. The defaults make a state without "wait_state" set neither:
    // {"muted": true} reads as 1 here and as 0 below. With "wait_state" 0 and a member still at 1,
    // admitted is true.
    const bool admitted = own && state.value(QStringLiteral("wait_state"), 1).toInt() == 0 && member->waitState() != 0;
    const bool movedBack = own && state.value(QStringLiteral("wait_state"), 0).toInt() != 0 && member->waitState() == 0;
    // Another member's change of the own member is announced as such.
    if (own && by != userId)
        member->applyByOther([&] { manager->applyMemberState(member, state); });
    else
        manager->applyMemberState(member, state);
    // Told after the state is applied, so the manager's listeners find the member already updated.
    // The flags exclude each other, which lets movedBack alone give the direction: true for back
    // to waiting, false for let in.
    if (admitted || movedBack)
        manager->injectWaitingRoom(movedBack);
}

void KivoRoomEvents::apply(const QJsonObject &event) const
{
    KivoRoomManager *manager = m_parts.rooms;
    const auto room = manager->currentRoom();
    const auto self = manager->currentUser();
    // applySharing() relies on this check, as it uses the room and the own member without testing
    // them again.
    if (!room || !self)
        return;
    const Event kind = RiloRoomProtocol::eventOf(event);
    const QString selfId = self->id();
    const QString by = event.value(QStringLiteral("by")).toString();
    switch (kind) {
    case Event::MemberJoined: {
        const QJsonObject m = event.value(QStringLiteral("member")).toObject();
        manager->addMember(m.value(QStringLiteral("id")).toString(), m.value(QStringLiteral("name")).toString(),
                           m.value(QStringLiteral("role")).toInt(), memberState(m));
        break;
    }
    case Event::MemberLeft:
        manager->removeMember(event.value(QStringLiteral("user")).toString());
        break;
    case Event::MemberState:
        applyState(event.value(QStringLiteral("user")).toString(),
                   event.value(QStringLiteral("state")).toObject().toVariantMap(), by);
        break;
    case Event::Controls:
        room->applyControls(event.value(QStringLiteral("controls")).toObject().toVariantMap(), by == selfId);
        break;
    case Event::Chat: {
        // The own line is stored (its answer tells the sender); another member's is delivered.
        const QJsonObject c = event.value(QStringLiteral("message")).toObject();
        // A line without "from" does not match the own id and is delivered like another member's.
        if (c.value(QStringLiteral("from")).toString() != selfId)
            m_parts.chat->deliverMessage(messageFrom(c));
        else
            m_parts.chat->storeMessage(messageFrom(c));
        break;
    }
    case Event::Command:
        m_parts.commands->deliver(event.value(QStringLiteral("from")).toString(),
                                                    event.value(QStringLiteral("name")).toString(),
                                                    event.value(QStringLiteral("content")).toString());
        break;
    case Event::ModuleAdded:
    case Event::ModuleRemoved:
    case Event::ModuleChanged:
    case Event::CurrentModule:
    case Event::Sharing:
    case Event::Layout:
    case Event::Canvas:
        applySharing(event);
        break;
    case Event::Kicked:
        manager->injectKickout(0, QString());
        break;
    case Event::Ended: {
        // Ended by another member: the room's end flag as that member set it, which closes the
        // meeting windows and tells who ended it. The own end closes them on its own.
        const QPointer<KivoRoomManager> alive(manager);
        // An end that names nobody skips the flag and goes straight to the conference end.
        if (!by.isEmpty() && by != selfId) {
            const UserModel ender = room->queryMember(by);
            // The name carried by the event comes first, as the ender may no longer be in the
            // member list. If neither source has one, the name stays empty.
            QString name = event.value(QStringLiteral("name")).toString();
            if (name.isEmpty() && ender)
                name = ender->name();
            room->applyRoomControl(kKivoRoomControlEndFlag,
                                   QVariantMap{{QStringLiteral("value"), QStringLiteral("1")},
                                               {QStringLiteral("modify_user_id"), by},
                                               {QStringLiteral("modify_user_name"), name}});
        }
        // Applying the end flag can set off the closing of the meeting windows, and the manager
        // may be deleted meanwhile. The QPointer then reads null and the last call is skipped.
        if (alive)
            manager->injectConferenceEnd(QString());
        break;
    }
    // Listed by name instead of under a default label, so that a compiler's switch warning can
    // point out a kind added later without a case.
    case Event::Snapshot:
    case Event::Unknown:
        break;
    }
}

// Reached only through apply(), after its check for room and own member.
void KivoRoomEvents::applySharing(const QJsonObject &event) const
{
    KivoSharingModuleManager *modules = m_parts.modules;
    const auto room = m_parts.rooms->currentRoom();
    const Event kind = RiloRoomProtocol::eventOf(event);
    // Ids travel as text because a JSON number held as a double is exact only up to 2^53. Missing
    // or non-numeric text gives 0. Only the removed and changed branches use this value; an added
    // module brings its id in its own record.
    const quint64 id = event.value(QStringLiteral("id")).toString().toULongLong();
    if (kind == Event::ModuleAdded) {
        const QVariantMap params = KivoRoomOperations::engineParams(event.value(QStringLiteral("module")).toObject());
        // A module already held is left as it is, so a repeated event makes no second one.
        if (!modules->queryModule(params.value(kKivoSharingModuleId).toULongLong()))
            modules->addRemoteModule(params, params.value(kKivoSharingModuleCreatorId).toString());
    } else if (kind == Event::ModuleRemoved) {
        modules->removeRemoteModule(id);
    } else if (kind == Event::ModuleChanged) {
        const QString key = event.value(QStringLiteral("key")).toString();
        modules->changeRemoteModule(id, key, KivoRoomOperations::engineValue(key, event.value(QStringLiteral("value"))));
    } else if (kind == Event::CurrentModule) {
        room->applyCurrentSharingModule(event.value(QStringLiteral("id")).toString(), event.value(QStringLiteral("user")).toString(),
                                        event.value(QStringLiteral("name")).toString());
    } else if (kind == Event::Sharing) {
        room->applySharingState(event.value(QStringLiteral("sharing")).toBool(), true);
    } else if (kind == Event::Layout) {
        const QJsonObject layout = event.value(QStringLiteral("layout")).toObject();
        // Built from scratch: a field missing in the event becomes false, 0 (LayoutModeNone) or
        // empty instead of keeping its former value, so the event has to carry the whole layout.
        KivoRemoteLayoutModeState state;
        state.syncing = layout.value(QStringLiteral("syncing")).toBool();
        state.mode = layout.value(QStringLiteral("mode")).toInt();
        state.speakerId = layout.value(QStringLiteral("speaker")).toString();
        state.modifyUserId = layout.value(QStringLiteral("modifier")).toString();
        room->applyLayoutSync(state);
    } else if (kind == Event::Canvas) {
        // The drawing the engine answers with follows the operation as the room made it; an
        // open canvas hears of another member's (its own drew it already).
        const QString canvas = event.value(QStringLiteral("canvas")).toString();
        // The stored drawing is turned into JSON, changed by the room core's own function and
        // turned back. The canvas manager thus receives the complete resulting list, not just the
        // changed items.
        QJsonArray items;
        for (const QVariantMap &item : m_parts.canvases->storedItems(canvas))
            items.append(QJsonObject::fromVariantMap(item));
        RiloRoomSharing::applyCanvasOperation(&items, event);
        QList<QVariantMap> drawing;
        for (const QJsonValue &item : qAsConst(items))
            drawing.append(item.toObject().toVariantMap());
        // An event without "by" takes the second way, as another member's.
        if (event.value(QStringLiteral("by")).toString() == m_parts.rooms->currentUser()->id())
            m_parts.canvases->keepItems(canvas, drawing);
        else
            m_parts.canvases->applyOthersItems(canvas, drawing);
    }
}
