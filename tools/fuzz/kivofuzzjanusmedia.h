#pragma once
// The fuzz entry of what Janus sends the client's media face (target "janusmedia"): a
// KivoJanusMedia joins a media room at a stand-in Janus (KivoFuzzJanus on 127.0.0.1) as member
// "10001" with the publisher ids 501 and 502, without publishing and without streams of its
// own (no media pipelines), and reads what Janus answers and announces: the session's and the
// join's answers, events with the room's publishers, trickles, hang-ups.
//
// The input's first line is the room's members' publisher ids as the server names them
// ({"<member id>":{"camera":id,"sharing":id}}); every further line answers the next request
// the media face sends, as the stand-in's script ("$T" its transaction, "$S" the session, "$H"
// the handle; "-" no answer), a line starting with "!" goes out unasked after the next answer,
// and one starting with "@" names the members' ids anew once Janus's lines are read.
//
// Rules: the feeds taken are only those of ids the server named for another member (the camera
// id as the member, the sharing id as its sharing stream), never the own; an own id reported as
// taken is one of the own ids; no refusal shows the member's token.

#include <QByteArray>

class KivoFuzzJanusMedia
{
public:
    static void run(const QByteArray &input);

    KivoFuzzJanusMedia() = delete;
};
