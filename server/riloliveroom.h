#pragma once
// A running room at rilo-server, as the room service's parts share it on the server's one event
// loop: the room (RiloRoom), each member's seat (the connection it is served on, or when that was
// lost), the members granted a media token, and what the store's pass keeps of it (whether its
// next write is the whole room, the retries of a write that was lost, and the room, seats and
// changes as the open pass found and made them, for a take-back). A part that waits for
// something (a grace time, Janus, a retry) holds the room weakly: a room that went is left alone.

#include "server/rilobackoff.h"
#include "server/riloroomstore.h"

#include "platform/riloroomcore/riloroom.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>

#include <memory>

class RiloServerConnection;
struct KivoAppDCAnswer;

class RiloLiveRoom
{
public:
    // A member's connection in the room; null while lost (then `lostAt` names the loss).
    struct Seat
    {
        RiloServerConnection *connection = nullptr;
        quint64 lostAt = 0;
    };
    // One change of the room in the open pass: what its output is tagged with, the request it
    // answers (none for a loss or a leaving on the way to another room, nor once its connection
    // has closed), and the member leaving; or a reading of the room after a change of the pass.
    struct Change
    {
        enum Kind
        {
            TakenBack, // taken back when the pass cannot be stored
            Leaving,   // stands: made again after a take-back
            Loss,      // stands likewise
            Reading,   // answered anew from the room as it is after a take-back
        };
        Kind kind = TakenBack;
        quint64 tag = 0;
        RiloServerConnection *connection = nullptr;
        qint64 id = 0;
        quint32 member = 0;
        // A reading's request.
        QString call;
        QJsonObject intent;
    };
    using Map = QHash<QString, std::shared_ptr<RiloLiveRoom>>;

    // A new room of the meeting (its host, whether it has a waiting room, its configuration).
    RiloLiveRoom(const QString &meeting, quint32 host, bool waitingRoom, const QJsonObject &config);
    // A room taken up from what the store kept of it.
    explicit RiloLiveRoom(const RiloRoom::Saved &saved);

    // Whether the member is in the room and not waiting to be let in.
    bool admitted(quint32 member) const;
    // The error and text of the reply to an intent with this outcome; its record is the
    // outcome's reply, sent as the JSON it is.
    static KivoAppDCAnswer answerOf(const RiloRoom::Outcome &outcome);

    RiloRoom room;
    QHash<quint32, Seat> seats;
    QSet<quint32> media; // members granted a media token
    // The room's member count when its seats were last matched to its members
    // (RiloRoomSeats::freeRemoved): only a change that took members out leaves seats behind.
    int membersSeated = 0;
    // The next write is the whole room (a new room replaces what was kept; a room whose
    // writes were lost is written afresh).
    bool whole = false;
    // Its writes were lost: it is written whole by the retries (and by its changes).
    RiloBackoff retry;
    // To be written with the next job; the rows of its changes since the last job (the room's
    // own record is written with the job); written again whole after a refusal.
    bool queued = false;
    RiloRoomStore::Statements pending;
    bool again = false;
    // Changed since the last job: the room and its seats as the job found them (null: not
    // changed yet), and the changes in their order, for a take-back.
    std::unique_ptr<RiloRoom> passRoom;
    QHash<quint32, Seat> passSeats;
    QList<Change> passChanges;
};
