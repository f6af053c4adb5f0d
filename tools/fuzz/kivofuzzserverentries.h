#pragma once
// The places where outside bytes enter rilo-server, as functions of one byte buffer (the server's
// classes are a library of their own; see kivofuzzentries.h for how entries are used).
//
//   server  the text frames three connections send, one a line: the line's first byte picks the
//           connection (a host's, an attendee's, one that never signs in), the rest is the frame
//           as the server reads it from that connection's socket, with the room service of
//           four meetings behind it. Every frame is answered once to its sender (a reply or a
//           refusal; at most once when it closes the connection); a call a connection without a
//           session may not make is never served; every room event a frame causes names its
//           sender's member as the actor.

#include <QStringList>

#include <cstddef>
#include <cstdint>

class KivoFuzzServerEntries
{
public:
    using Entry = int (*)(const uint8_t *data, size_t size);

    static QStringList targets();
    // The entry of a target; null for an unknown name.
    static Entry entry(const QString &target);

    static int server(const uint8_t *data, size_t size);

    KivoFuzzServerEntries() = delete;
};
