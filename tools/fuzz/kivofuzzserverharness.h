#pragma once
// rilo-server as the fuzz targets "server" and "docservice" run it: its front (RiloServer) with
// the real backend dispatch (RiloBackendService over the data-collection library's handlers,
// KivoAppDCCalls), the room service with its store (RiloRoomService, RiloRoomStore) and media
// rooms at a stand-in Janus (KivoFuzzJanus, reached inside the process), and the document
// service (RiloDocumentService), all on one temporary store made once per process (in memory,
// under /dev/shm, where the machine has it): a SQLite file with the seeded company, the meetings
// "m1" (host 10001, 10002 invited), "w1" (the same with a waiting room), "p1" (the same with the
// password "pw") and "over" (ended), and a converted text document of 10001's. The library runs deterministically: its work runs between frames,
// on this thread; the office converter is left out (office uploads fail at once).
//
// The server (its front, services, room writer) is made once and kept for the next inputs, each
// of which leaves it as it found it (no connection, room or conversion left); an input whose
// first line is empty gets a server of its own, made for it and ended after it.
//
// An input is lines of frames of three connections without sockets. A line's first byte picks
// the connection (its value modulo 3) and, with its high bit, arms a store fault for that
// frame: every write of a running room fails at its commit, so its changes are taken back or
// written again later. The rest is the frame as the server reads it, where "member-N" (N 1..6)
// stands for a valid session token of member 1000N (a hello that names one takes that session
// up), "$U" for the last upload id the connection was given and "$D" for the seeded document.
// Every verification code the library sends is "246810".
//
// Rules for any input:
//  - every frame is answered: at most once for each time its id was sent, and without an answer
//    only when its call answers nothing by design or the connection closed (a refusal of the
//    back-off of tries comes a while later: it is waited for). What strangers tried is forgotten
//    between inputs;
//  - a call that needs a session reaches the services only on a connection with one;
//  - every room event a frame causes names that frame's member as its actor;
//  - once the frames are read and the retries done, the store keeps exactly the rooms the room
//    service runs, as they are;
//  - "serverpush": a line that starts with '!' is no frame but what another server published
//    (the rest is the notification's payload as the database hands it over), heard through the
//    push relay by the backend and document services: what it makes the server send goes only
//    to connections of members it names, and a connection of a member it does not name keeps
//    its session;
//  - "docservice": a document's parts go only to a connection that fetched it with the right
//    to (its uploader, or a member the store entitles), each part is the file's bytes at its
//    offset, no larger than the service's part size; an upload's bytes received are the sum of
//    its parts and never exceed its announced size.

#include <QByteArray>

class KivoFuzzServerHarness
{
public:
    enum class Mode
    {
        Server,
        Documents,
        Pushes,
    };

    static void run(const QByteArray &input, Mode mode);

    KivoFuzzServerHarness() = delete;
};
