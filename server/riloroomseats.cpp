/*
 * Keeps two records of the same fact in step: each room's seats, by member, and m_roomOf, from a
 * connection to its room's id. A change to one is matched in the other here, or by the caller
 * where it edits the seats itself. A closed connection goes through m_roomOf to its seat and into
 * lose(), whose timer ends in graceOver(). The number in lostAt ties that signal to one loss.
 */
#include "server/riloroomseats.h"

#include "platform/oscompat/kivotimescale.h"
#include "server/riloserver.h"
#include "server/riloserverconnection.h"

#include <QTimer>

RiloRoomSeats::RiloRoomSeats(RiloServer *server, QObject *parent)
    : QObject(parent)
    , m_server(server)
{
}

void RiloRoomSeats::take(RiloLiveRoom &live, quint32 member, RiloServerConnection *c)
{
    RiloLiveRoom::Seat &seat = live.seats[member];
    // The earlier connection stays open; without its entry here, its closing later finds no room
    // and leaves the new seat alone.
    if (seat.connection && seat.connection != c)
        m_roomOf.remove(seat.connection);
    seat.connection = c;
    seat.lostAt = 0;
    m_roomOf.insert(c, live.room.id());
}

void RiloRoomSeats::free(RiloLiveRoom &live, quint32 member)
{
    const RiloLiveRoom::Seat seat = live.seats.take(member);
    // A connection that has since entered another room keeps its entry, which names that room.
    if (seat.connection && m_roomOf.value(seat.connection) == live.room.id())
        m_roomOf.remove(seat.connection);
}

void RiloRoomSeats::freeRemoved(RiloLiveRoom &live)
{
    // No member went since the last look: no seat is left without its member (a change takes
    // members out or lets them in, not both), and the seats are not walked.
    const int members = live.room.memberIds().size();
    // With 5 seated before, 4 members now walk the seats; 6 only raise the mark to 6.
    const bool fewer = members < live.membersSeated;
    live.membersSeated = members;
    if (!fewer)
        return;
    for (auto it = live.seats.begin(); it != live.seats.end();) {
        if (!live.room.contains(it.key())) {
            if (it->connection)
                m_roomOf.remove(it->connection);
            it = live.seats.erase(it);
        } else {
            ++it;
        }
    }
}

void RiloRoomSeats::lose(const QString &roomId, quint32 member, RiloLiveRoom::Seat &seat)
{
    seat.connection = nullptr;
    // Numbers start at 1, as 0 means not lost. A seat lost as 7, taken again and lost as 8
    // outlives the timer of 7, since the receiver compares the numbers.
    seat.lostAt = ++m_losses;
    const quint64 lostAt = seat.lostAt;
    QTimer::singleShot(kivoScaledMs(kLostGraceMs), this, [this, roomId, member, lostAt] { emit graceOver(roomId, member, lostAt); });
}

void RiloRoomSeats::connectionClosed(RiloServerConnection *c, const RiloLiveRoom::Map &rooms)
{
    const QString roomId = m_roomOf.take(c);
    const auto live = rooms.value(roomId);
    if (!live)
        return;
    auto seat = live->seats.begin();
    while (seat != live->seats.end() && seat->connection != c)
        ++seat;
    if (seat == live->seats.end())
        return;
    lose(roomId, seat.key(), *seat);
}

void RiloRoomSeats::takeBack(RiloLiveRoom &live)
{
    const QString roomId = live.room.id();
    QHash<quint32, RiloLiveRoom::Seat> seats;
    QList<quint32> lost;
    for (const quint32 member : live.room.memberIds()) {
        const auto now = live.seats.constFind(member);
        if (now != live.seats.constEnd()) {
            seats.insert(member, *now);
            continue;
        }
        RiloLiveRoom::Seat seat = live.passSeats.value(member);
        // A connection with no entry passes, as value() falls back to this room; only one entered
        // elsewhere is turned down.
        if (seat.connection && (!m_server->isOpen(seat.connection) || m_roomOf.value(seat.connection, roomId) != roomId)) {
            seat.connection = nullptr;
            seat.lostAt = 0;
        }
        // A seat already lost keeps its number and gets no second timer.
        if (!seat.connection && seat.lostAt == 0)
            lost.append(member);
        seats.insert(member, seat);
    }
    for (auto it = live.seats.cbegin(); it != live.seats.cend(); ++it) {
        if (!seats.contains(it.key()) && it->connection && m_roomOf.value(it->connection) == roomId)
            m_roomOf.remove(it->connection);
    }
    live.seats = seats;
    for (auto it = live.seats.cbegin(); it != live.seats.cend(); ++it) {
        if (it->connection)
            m_roomOf.insert(it->connection, roomId);
    }
    // Runs after the new seats are in place, since lose() writes into the seat it is given.
    for (const quint32 member : lost)
        lose(roomId, member, live.seats[member]);
}

void RiloRoomSeats::vacate(RiloLiveRoom &live)
{
    for (auto it = live.seats.begin(); it != live.seats.end(); ++it) {
        RiloServerConnection *c = it->connection;
        if (!c)
            continue;
        // Removed before the close, so that connectionClosed() finds no room and starts no grace
        // time.
        m_roomOf.remove(c);
        c->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("the meeting moved to another server"));
    }
}
