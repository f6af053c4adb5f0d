#pragma once
// The embedded room of one meeting: the room core (RiloRoom, the code rilo-server runs its rooms
// with) held for as long as the meeting lasts, so that the embedded room and the server refuse,
// allow and change alike. The room manager makes it at the embedded entry (enter()), hangs it on
// the room model it builds (KivoRoomModelQt::setRoomCore) and lets it go with the room.
//
// Every intent of a member on the room (microphones, cameras, permissions, room controls,
// removals, the waiting room, assistants, chat lines and their history, custom commands, sharing
// modules, the current module, the sharing state, the layout, the drawing, leaving, ending) is
// applied to it as the intent the remote face sends the server: refused with the room's code
// (nothing changes), or applied, and the events that reach the own member go to the models
// through the one event applier (KivoRoomEvents), as the remote face applies the server's pushes.
// What the room keeps lives on between intents: the assistants (who come back as such), the
// room's event numbers, its chat lines and their ids, its sharing modules' id counter.
//
// Member ids are the engine's on both sides ("user", "to", and the members the events name); the
// room numbers them: an engine id that is a decimal number (the backend's members) keeps that
// number, any other (simulated members) gets one from the top half. An id that names no member
// of the room is not found.
//
// The room keeps what it holds between intents: its members and their states, its controls and
// its configuration. Facts of the meeting that arise outside the room's intents enter it where
// they arise, and reach the models as the room's events as any change does: the own member's
// facts at the entry, its own microphone and camera as this client switches them (not while it
// waits in the waiting room, where they act here only: once it is let in), members the room
// holds as given (the simulated members, the test face's), the controls and the configuration as
// they are set. With a sharing intent the modules, the current module, the sharing state and the
// drawing the sharing managers hold enter it. The chat lines are the room's own (said through
// it, or held before the own member entered: holdChat).
//
// The statics work on the room core a room model holds. A model without one is a room kept at a
// server, which alone decides: nothing is refused, nothing changes here (its events bring what
// it changed); another member's intent is not in the room there (the server's clients act
// for them).

#include "platform/riloroomcore/riloroom.h"
#include "platform/riloroomcore/riloroomprotocol.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class KivoRoomModelQt;

class KivoRoomCore
{
public:
    struct Decision
    {
        int error = 0;             // 0 or the room's refusal code (RiloRoomProtocol::Error)
        QList<QJsonObject> events; // the events the room tells the own member, member ids as the engine's
        QJsonObject reply;         // the answer's fields on success (a new module's parameters)
    };

    // The room's sharing side as the engine holds it.
    struct Sharing
    {
        // {"params" (KivoRoomOperations::wireValue of the module's parameters), "creator" (member id)},
        // oldest first. Whether a module goes with its creator stays the room's.
        QJsonArray modules;
        QString currentModule;
        bool sharing = false;
        // A canvas intent: the items of the canvas it names (oldest first), and the room's other
        // canvases that hold items, with the bytes of those items (as compact JSON).
        QJsonArray canvas;
        int otherCanvases = 0;
        qint64 otherBytes = 0;
    };

    using Applier = std::function<void(const QList<QJsonObject> &events)>;

    // applier: where the events that reach the own member go (null: nowhere).
    explicit KivoRoomCore(Applier applier = Applier());

    // The own member's entry into the room the engine has just built from the entry's facts
    // (the room model, before the member is in it): refused as the room refuses it (a locked
    // room lets in its host only, 10002), or accepted with the room's snapshot as the reply
    // ("self" named by the engine's id, with the waiting state the room gives it: an attendee
    // waits where the room has a waiting room; the host does not). An assistant or
    // administrator enters as a member the room keeps in that role (as a server lets in again a
    // member it still has: not waiting, past the lock). role: the role the member enters with;
    // the host enters as the room's host whatever host the room names. Without a room or a
    // member id refused as not found.
    Decision enter(const KivoRoomModelQt *room, const QString &memberId, const QString &name, int role);

    // Another member enters the room as it enters a server's room (the own member hears of it).
    Decision join(const KivoRoomModelQt *room, const QString &memberId, const QString &name);
    // An intent of the own member (actorId empty) or of another member of the room.
    Decision apply(const KivoRoomModelQt *room, RiloRoomProtocol::Intent intent, const QJsonObject &args,
                   const QString &actorId = QString(), const Sharing *sharing = nullptr);

    // A member the room holds as given (a member of the embedded meeting that no client of the
    // room brings in: the simulated members, the test face's), or a change of a member it holds:
    // "role", "muted", "video", "permissions", "wait_state", "enter_time", "name"; "speaker_muted"
    // and "skip" are this client's own view of the member and travel with the event only. The own
    // member hears of it as of a member who joined or whose state another member changed (tell
    // false: not at all, it knows already). role: a new member's (ignored for a known one).
    // Refused as not in the room before the entry.
    Decision place(const KivoRoomModelQt *room, const QString &memberId, const QString &name, int role,
                   const QVariantMap &state, bool tell = true);
    // A member no longer in the room (as the room model lets it go: nothing else changes).
    Decision remove(const QString &memberId);
    // A manager of the meeting who is none of the room's members (one at another client, as the
    // test face plays it) switches room controls: the room decides and changes as for a manager
    // among its members, and the own member hears of it as of another member's switch. Refused
    // before the entry, or with the room's code for a control of no such name or value.
    Decision switchControls(const KivoRoomModelQt *room, const QJsonObject &controls);
    // The own member's microphone and camera as the room model shows them reach the room where
    // it knows them otherwise (as the own member's intents; nothing while it waits).
    void followOwnDevices(const KivoRoomModelQt *room);
    // The room's controls (by their names, as the room's events carry them), whether it has a
    // waiting room, and its configuration, as they are set.
    void setControls(const QJsonObject &controls);
    void setWaitingRoom(bool on);
    void configure(const QJsonObject &config);
    // Chat lines the room held before the own member entered ({"from" (member id), "name",
    // "text"}, oldest first), numbered and timed by the room (now) after its own; returned as
    // the room keeps them ({"id", "from", "name", "text", "time"}, member ids as the engine's).
    // Nothing before the entry.
    QJsonArray holdChat(const QJsonArray &lines);
    // A copy of the room as it is now (its members numbered as above); false before the entry.
    bool copy(RiloRoom *out) const;
    // The room's number of an engine member id, and back.
    quint32 numberOf(const QString &memberId);
    QString idOf(quint32 number) const;

    // The room model's core decides (and changes) for the own member.
    static Decision decide(const KivoRoomModelQt *room, RiloRoomProtocol::Intent intent, const QJsonObject &args);
    static Decision decide(const KivoRoomModelQt *room, RiloRoomProtocol::Intent intent, const QJsonObject &args,
                           const Sharing &sharing);
    // Another member of the room acts; a member id the room does not know is not in the room.
    static Decision decideBy(const KivoRoomModelQt *room, const QString &memberId, RiloRoomProtocol::Intent intent,
                             const QJsonObject &args);
    // Whether the room would allow the own member's intent now: its code, nothing changes.
    static int check(const KivoRoomModelQt *room, RiloRoomProtocol::Intent intent, const QJsonObject &args);

private:
    // The room as the entry finds it: the facts the room model was built with.
    void fromEntry(const KivoRoomModelQt *room);
    // The sharing side the engine holds (see above).
    void bringIn(RiloRoomProtocol::Intent intent, const QJsonObject &args, const Sharing *sharing);
    // The room made again from what it keeps, with its configuration.
    void rebuild(const RiloRoom::Saved &saved);
    QJsonObject numbered(QJsonObject args);
    QJsonObject named(QJsonObject event) const;
    Decision decisionOf(const RiloRoom::Outcome &outcome, quint32 actor) const;
    static std::shared_ptr<KivoRoomCore> coreOf(const KivoRoomModelQt *room);

    Applier m_applier;
    std::unique_ptr<RiloRoom> m_room;
    QJsonObject m_config;
    QHash<QString, quint32> m_numbers;
    QHash<quint32, QString> m_ids;
    quint32 m_nextOther = 0x80000000u;
};
