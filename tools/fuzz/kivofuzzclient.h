#pragma once
// The fuzz entry of what rilo-server sends a client in a meeting (target "client"): the
// data-collection library's remote face (its connection reads every frame: replies, pushes,
// room events) talks to a stand-in server on 127.0.0.1, and the room engine's remote room
// (KivoRemoteRoom) turns the room's events into the engine's models, as in the program. The
// client's requests go over the socket; the frames of the input are handed to the connection's
// reading directly (KivoAppDCTesting::receiveRemoteFrame), without a round trip each.
//
// The client enters meeting "m1" as member 10001. The input's first line is the record the
// server answers the entry with (the room's snapshot: members, controls, chat, sharing); every
// further line is a frame the server sends then, as it stands ("$ID" is the number of the
// client's last request); an entry answer the client cannot read is followed by a refusal of the
// entry. Every other request of the client is answered at once with success and an empty record. A "media" push is sent with its Janus address pointed at a closed port
// on 127.0.0.1, so that nothing leaves the machine. Once the frames are read the client leaves.
//
// Rules: the entry reaches the server once and is answered once; the room holds no member
// twice, none without an id, and the own member while it is current; the sharing modules are
// distinct and each is the one its id names.

#include <QByteArray>

class KivoFuzzClient
{
public:
    static void run(const QByteArray &input);

    KivoFuzzClient() = delete;
};
