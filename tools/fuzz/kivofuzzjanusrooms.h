#pragma once
// The fuzz entry of what Janus says to rilo-server's media rooms (target "janusrooms"): a fresh
// RiloJanusRooms at a stand-in Janus (KivoFuzzJanus) whose answers the input writes, reached
// inside the process (KivoFuzzJanusLink: Janus's messages without a socket), with its timers
// on a clock of the target's (RiloTimersTesting) that moves on to the next time-out or retry
// once nothing else is left to handle.
//
// The input's first line is the plan, one call a byte: the byte's value modulo 7 picks the call
// (0 a meeting starts, 1 a member joins, 2 leaves, 3 finds an own id taken, 4 says it publishes,
// 5 the meeting ends, 6 Janus drops the connection), bit 3 the meeting ("m1", "m2"; for a drop,
// whether the next call comes while the rooms are still away or once they are back), bits 4 and 5
// the member ("1" to "3"), bit 6 whether a taken id is the member's camera or a stranger's; the
// first byte's bit 7 has rooms derived from a room key. Every further line answers the next
// request the rooms send, as the stand-in's script (see KivoFuzzJanus): "$T" is the request's
// transaction; a line starting with "!" goes out unasked after the next answer instead.
//
// Rules: every call answers exactly once, and never before it returned, whatever Janus says or
// leaves unsaid; no answer's error shows the admin key, a room secret or a member's token; a
// member is given a token only once the rooms asked Janus to allow it, with a room and two
// different publisher ids; the feeds named are those of members granted; a meeting that ended
// has no room.

#include <QByteArray>

class KivoFuzzJanusRooms
{
public:
    static void run(const QByteArray &input);

    KivoFuzzJanusRooms() = delete;
};
