#pragma once
// The fuzz entry of the media signalling members send through rilo-server (target "janusrelay"):
// what RiloJanusRelayRules makes of a member's VideoRoom request and candidate.
//
// The input's first byte: bits 0 and 1 what the handle was joined as (none, the camera's
// publisher, the sharing's, a subscriber), bit 2 whether the member's publisher has a private id,
// bit 3 the rest is a trickled candidate instead; the rest is the JSON text: {"body":..,"jsep":..}
// of a Janus "message", or the candidate.
//
// Rules: what passes is one of the requests a member may make on such a handle, with only the
// fields the rules keep; the room, token, display and private id are the member's own, a
// publisher's id is one of its two and a subscription's feeds are the room's other members';
// a description is an offer or an answer with its SDP only; a refusal says why and never shows
// the token; reading the same input again gives the same.

#include <QByteArray>

class KivoFuzzJanusRelay
{
public:
    static void run(const QByteArray &input);

    KivoFuzzJanusRelay() = delete;
};
