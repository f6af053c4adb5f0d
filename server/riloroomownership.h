#pragma once
// Which rooms rilo-server serves, and taking up the rooms its store keeps.
//
// restoreRooms() takes the rooms up again when the server starts: their members are back as
// members whose connection was lost, so each one that connects again within the grace time (the
// session in the store is still valid) and joins finds the meeting as it was; the others leave as
// lost once it is over. A kept room is forgotten only when its meeting is known to be over (or
// gone); when the store cannot be read, the rooms stay in it and reading them is tried again.
//
// Servers sharing one store (setOwners, RiloRoomOwners): a meeting's room is served only by the
// server that owns the meeting. A join of a meeting that another server owns is answered
// KIVO_APPDC_ERR_ELSEWHERE with the record {"server": that server's advertised address} (empty
// while it is not known: the client asks again), and nothing changes here; a client then joins
// there (its session is valid at every server of the store). A join of a meeting that nobody
// owns makes this server its owner, taking up what the store keeps of its room (its owner died)
// as restoreRooms() does; so does the regular look for kept rooms without an owner
// (RiloRoomOwners::takeUpDue), so that a dead server's meetings go on within the grace time even
// before a member comes back. A meeting whose room ends or empties is let go once that is in the
// store (releaseLater). Rooms whose claims are lost (the store session ended) are served no more
// at once: their members' connections are closed, and those clients come back through the owner.

#include "server/riloliveroom.h"
#include "server/rilomeeting.h"

#include <QObject>
#include <QSet>

class RiloRoomMedia;
class RiloRoomOwners;
class RiloRoomPass;
class RiloRoomSeats;
class RiloServer;
class RiloServerConnection;

class RiloRoomOwnership : public QObject
{
    Q_OBJECT
public:
    // `rooms`: the running rooms (the room service's), which this adds rooms taken up to and
    // takes those served here no more out of; `lookup`: the room service's meeting lookup.
    RiloRoomOwnership(RiloServer *server, RiloLiveRoom::Map &rooms, RiloRoomSeats *seats, RiloRoomPass *pass,
                      RiloRoomMedia *media, const RiloMeeting::Lookup &lookup, QObject *parent = nullptr);

    // Which server serves each meeting, on a shared store (null: this one serves every
    // meeting); not owned, outlives this. After the pass has its store.
    void setOwners(RiloRoomOwners *owners);
    // Takes up the rooms the store kept (before the server listens); how many.
    int restoreRooms();
    // Whether this server serves the meeting's room now (taking it up from the store when nobody
    // owned it); otherwise the join is answered here (elsewhere, or the store's error).
    bool serveHere(RiloServerConnection *c, qint64 id, const RiloMeeting &meeting);
    // Lets go of the meeting (on a shared store) once its room's end or emptying is written.
    void releaseLater(const QString &roomId);
    // Lets go of the meetings whose rooms ended or emptied (once that was written).
    void releaseEnded();

private:
    // Makes a running room of what the store kept of it, its members lost (false: it is over,
    // or gone, and was taken out).
    bool takeUpSaved(const RiloRoom::Saved &saved, const RiloMeeting &meeting, bool found);
    // Takes up the kept rooms that no server owns (a dead server's).
    void takeUpRooms();
    void onOwnersLost(const QStringList &meetings);

    RiloServer *m_server;
    RiloLiveRoom::Map &m_rooms;
    RiloRoomSeats *m_seats;
    RiloRoomPass *m_pass;
    RiloRoomMedia *m_media;
    const RiloMeeting::Lookup &m_meetingLookup;
    RiloRoomOwners *m_owners = nullptr;
    QSet<QString> m_toRelease;
    // Reading the kept rooms again after the store could not be read.
    RiloBackoff m_restoreRetry;
};
