#pragma once
// The fuzz entry of what Janus sends the client's media face (target "janusmedia"): a
// KivoJanusMedia joins a media room at a stand-in Janus (KivoFuzzJanus) as member "10001" with
// the publisher ids 501 and 502, without publishing and without streams of its own (no media
// pipelines), and reads what Janus answers and announces: the session's and the join's answers,
// events with the room's publishers, trickles, hang-ups. The signalling goes over the relay, as
// rilo-server relays it (a line of the stand-in inside the process, no socket); an input whose
// first line starts with "~" joins straight at Janus's WebSocket API on 127.0.0.1 instead.
//
// The input's first line is the room's members' publisher ids as the server names them
// ({"<member id>":{"camera":id,"sharing":id}}); every further line answers the next request
// the media face sends, as the stand-in's script ("$T" its transaction, "$S" the session, "$H"
// the handle; "-" no answer), a line starting with "!" goes out unasked after the next answer,
// and one starting with "@" names the members' ids anew once Janus's lines are read. An input
// is done once its lines are taken and the join settled, with nothing left for the event loop
// to handle, or when nothing came or went for a moment (a request left unanswered).
//
// Rules: the feeds taken are never the own member's, and straight at Janus only those of ids
// the server named for another member (the camera id as the member, the sharing id as its
// sharing stream; over the relay the server names the publishers as well); an own id reported
// as taken is one of the own ids; no refusal shows the member's token.

#include <QByteArray>

class KivoFuzzJanusMedia
{
public:
    static void run(const QByteArray &input);

    KivoFuzzJanusMedia() = delete;
};
