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
// they are set. The chat lines are the room's own (said through it, or held before the own
// member entered: holdChat). The sharing side (modules,
// the current module, the sharing state, the layout, every canvas's drawing) is the room's only:
// it changes by the members' intents, or where another member of the embedded meeting changes it
// with no client of the room to bring the intent (the test face's members), as given
// (putModule ...), and the models follow from the room's events. The drawing lives as long as
// the meeting, as a server keeps it while its room runs: a canvas reopened shows it again, and
// so does the meeting entered again (by its id) until it ends there; another meeting starts
// without it.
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
                   const QString &actorId = QString());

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
    // The sharing side as another member of the meeting changed it outside the room's intents,
    // held as given (no rights or limits apply) and told to the own member as the room's events
    // tell it: a module (the parameters as the wire carries them, KivoRoomOperations::wireValue;
    // its "module_id" kept when no module has it, else the room's next; the creation time now
    // where it has none) made by a member (any id), a module's property, its removal, the
    // current module, the sharing state and the layout chosen by a member. Refused as not in the room before
    // the entry; a module the room does not hold is gone (ModuleGone). The reply of putModule is
    // the module's parameters as the room keeps them (member ids as the engine's).
    Decision putModule(const QJsonObject &params, const QString &creatorId);
    Decision changeModule(quint64 id, const QString &key, const QJsonValue &value);
    Decision dropModule(quint64 id);
    Decision setCurrentModule(const QString &id, const QString &memberId, const QString &name);
    Decision setSharing(bool sharing, const QString &memberId);
    // The layout a manager synchronised (the modifier: an engine member id).
    Decision setLayout(bool syncing, int mode, const QString &speakerId, const QString &modifierId);
    // A canvas's drawing (items oldest first) as the room holds it, and as it becomes by another
    // member's doing outside the room's intents (nobody is told: the caller tells whom it shows).
    QJsonArray canvas(const QString &name) const;
    QStringList canvasNames() const;
    bool setCanvas(const QString &name, const QJsonArray &items);
    // Forgets the drawing of every meeting the process held.
    static void forgetMeetings();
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
    // Another member of the room acts; a member id the room does not know is not in the room.
    static Decision decideBy(const KivoRoomModelQt *room, const QString &memberId, RiloRoomProtocol::Intent intent,
                             const QJsonObject &args);
    // Whether the room would allow the own member's intent now: its code, nothing changes.
    static int check(const KivoRoomModelQt *room, RiloRoomProtocol::Intent intent, const QJsonObject &args);

private:
    // The room as the entry finds it: the facts the room model was built with.
    void fromEntry(const KivoRoomModelQt *room);
    // The events of a change made as given, named and told to the own member.
    Decision tell(QList<QJsonObject> events, const QJsonObject &reply = QJsonObject());
    // A module the room holds changed as given (`change` on the saved room at the module's
    // index), told with `event`; ModuleGone where there is no such module.
    Decision changeHeld(quint64 id, const std::function<void(RiloRoom::Saved *, int)> &change, const QJsonObject &event);
    // The room made again from what it keeps, with its configuration.
    void rebuild(const RiloRoom::Saved &saved);
    // The meeting's drawing kept past this room (gone when the meeting ended).
    void keepDrawing(bool ended);
    QJsonObject numbered(QJsonObject args);
    QJsonObject named(QJsonObject event) const;
    // The engine's id of a member number (as text), or the text where it names none.
    QString engineIdOf(const QString &text) const;
    Decision decisionOf(const RiloRoom::Outcome &outcome, quint32 actor) const;
    static std::shared_ptr<KivoRoomCore> coreOf(const KivoRoomModelQt *room);

    Applier m_applier;
    std::unique_ptr<RiloRoom> m_room;
    QJsonObject m_config;
    QHash<QString, quint32> m_numbers;
    QHash<quint32, QString> m_ids;
    quint32 m_nextOther = 0x80000000u;
    // A copy that only tries an intent (check()): the meeting keeps nothing of it.
    bool m_trial = false;
};
