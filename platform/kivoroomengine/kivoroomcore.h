#pragma once
// The embedded room's rules: every intent of the own member on the room (microphones, cameras,
// permissions, room controls, removals, the waiting room, assistants, chat lines, custom
// commands) is decided by the room core (RiloRoom), the same code rilo-server decides with, so
// the embedded room and the server refuse and allow alike.
//
// decide() runs the intent on a room core made from the room as the engine holds it now: its
// members with their roles, microphones, cameras, permissions and waiting states, its controls,
// its waiting room and its configuration ("host_control_others_camera": managers may switch
// another member's camera on; "max_sharing_whiteboards_count": the whiteboards the room holds at
// most). The own member acts. Member ids are the engine's on both sides:
// "user" and the addressees ("to") of the intent, and the members the events name. An id that
// names no member of the room is not found. The own member's microphone and camera switch while
// it waits in the waiting room, as with a server (where the own switches act locally until the
// member is let in). Nothing of the engine changes: the caller applies the accepted intent.
//
// decideEntry() is the own member's entry (the join intent) into the room the engine has just
// built from the entry's facts, before the member is in it: refused as the room refuses it (a
// locked room lets in its host only, 10002), or accepted with the room's snapshot as the reply ("self"
// named by the engine's id, with the waiting state the room gives it: an attendee waits where
// the room has a waiting room; the host does not). An assistant or administrator enters as a
// member the room keeps in that role (as a server lets in again a member it still has: not
// waiting, past the lock). Leaving and the chat history are intents of the own member like the
// others (decide(); the history with the chat lines the engine keeps).
//
// decideBy() is an intent of another member of the room (a host letting the own member in, as
// the engine's test face plays it); a member id the room does not know is not in the room.

#include "platform/riloroomcore/riloroomprotocol.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QVariant>

class KivoRoomModelQt;

class KivoRoomCore
{
public:
    struct Decision
    {
        int error = 0;             // 0 or the room's refusal code (RiloRoomProtocol::Error)
        QList<QJsonObject> events; // the events the room tells the acting member, member ids as the engine's
        QJsonObject reply;         // the answer's fields on success (a new module's parameters)
    };

    // The room's sharing side as the engine holds it.
    struct Sharing
    {
        // {"params" (wireValue of the module's parameters), "creator" (member id),
        // "goes_with_creator"}, oldest first.
        QJsonArray modules;
        QString currentModule;
        bool sharing = false;
        // A canvas intent: the items of the canvas it names (oldest first), and the room's other
        // canvases that hold items, with the bytes of those items (as compact JSON).
        QJsonArray canvas;
        int otherCanvases = 0;
        qint64 otherBytes = 0;
    };

    // Without a room or an own member the intent is refused as not in the room.
    static Decision decide(const KivoRoomModelQt *room, RiloRoomProtocol::Intent intent, const QJsonObject &args);
    static Decision decide(const KivoRoomModelQt *room, RiloRoomProtocol::Intent intent, const QJsonObject &args,
                           const Sharing &sharing);
    // chat: the room's chat lines, oldest first: {"id", "from" (member id), "name", "text",
    // "time"}. The reply's lines keep the ids; their "from" is not the engine's.
    static Decision decide(const KivoRoomModelQt *room, RiloRoomProtocol::Intent intent, const QJsonObject &args,
                           const QJsonArray &chat);
    // Another member of the room acts.
    static Decision decideBy(const KivoRoomModelQt *room, const QString &memberId, RiloRoomProtocol::Intent intent,
                             const QJsonObject &args);
    // role: the role the member enters with; the host enters as the room's host whatever host
    // the room names (the engine's room may name none). Without a room or a member id refused
    // as not found.
    static Decision decideEntry(const KivoRoomModelQt *room, const QString &memberId, const QString &name, int role);

    // A value of the engine (module parameters, item fields) as the room's intents carry it:
    // points as {"x", "y"}, sizes as {"width", "height"}, maps as objects.
    static QJsonValue wireValue(const QVariant &value);

    KivoRoomCore() = delete;
};
