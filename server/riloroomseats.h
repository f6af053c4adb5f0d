#pragma once
// Seats and grace time of rilo-server's rooms: which room each connection is in (one at a time),
// and the member's seat there. A member whose connection closes keeps its seat, without a
// connection, for kLostGraceMs, so that a connection that comes back and joins again finds
// everything as it was; graceOver() then tells the room service to drop the member ("lost"),
// unless the seat was taken again meanwhile (the loss it names is no longer the seat's).
// A seat follows the member's latest connection: the earlier one leaves the room. The seats live
// in the rooms (RiloLiveRoom::seats); this class keeps the connections' side in step with them.

#include "server/riloliveroom.h"

#include <QHash>
#include <QObject>
#include <QString>

class RiloServer;
class RiloServerConnection;

class RiloRoomSeats : public QObject
{
    Q_OBJECT
public:
    static constexpr int kLostGraceMs = 15000;

    explicit RiloRoomSeats(RiloServer *server, QObject *parent = nullptr);

    // The room the connection is in (empty: none).
    QString roomOf(RiloServerConnection *c) const { return m_roomOf.value(c); }
    // The connection is in the room no more (its seat is the caller's).
    void exit(RiloServerConnection *c) { m_roomOf.remove(c); }
    // The member's seat in the room is now the connection's (an earlier connection of the
    // member leaves the room: its events go to the new one only).
    void take(RiloLiveRoom &live, quint32 member, RiloServerConnection *c);
    // The member's seat goes; its connection leaves the room (when it is still in it).
    void free(RiloLiveRoom &live, quint32 member);
    // The seats of members no longer in the room (removed by a change) go with them.
    void freeRemoved(RiloLiveRoom &live);
    // The member's seat has no connection now: after the grace time the member is lost.
    void lose(const QString &roomId, quint32 member, RiloLiveRoom::Seat &seat);
    // A connection closed: its seat (found by its connection, as its member id may have changed
    // since it joined) is lost.
    void connectionClosed(RiloServerConnection *c, const RiloLiveRoom::Map &rooms);
    // The room's changes were taken back: the seats of the members it has again are as they
    // are now, or as the pass found them while that connection is still open and in no other
    // room (else the member is lost).
    void takeBack(RiloLiveRoom &live);
    // The room is served here no more: its members' connections are closed.
    void vacate(RiloLiveRoom &live);

signals:
    // A member lost `lostAt` is past its grace time.
    void graceOver(const QString &roomId, quint32 member, quint64 lostAt);

private:
    RiloServer *m_server;
    QHash<RiloServerConnection *, QString> m_roomOf;
    quint64 m_losses = 0;
};
