#pragma once
// The places where outside bytes enter rilo-server, as functions of one byte buffer (the server's
// classes are a library of their own; see kivofuzzentries.h for how entries are used).
//
//   server       the text frames three connections send, one a line, read by the server with
//                its backend, room service, store and media rooms (see KivoFuzzServerHarness).
//   docservice   the same, with the document service's rules (uploads in parts, fetches of a
//                document and of its parts).
//   janusrooms   what Janus says to the server's media rooms (see KivoFuzzJanusRooms).
//   serverconfig first byte: the config file owner-only (bit 0) or not, and whether the command
//                line names a listen address too (bit 1); the rest is the config file (ini) the
//                server reads. A config taken passes the server's own check; its limits are in
//                their ranges; a secret (the database password, the Janus keys) is taken only
//                from an owner-only file and never shows in an error; reading it twice gives
//                the same.
//   serverpush   the frames of "server", where a line that starts with '!' is what another
//                server sharing the store published (see KivoFuzzServerHarness).
//   janusrelay   the media signalling a member sends through the server (see KivoFuzzJanusRelay).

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
    static int docService(const uint8_t *data, size_t size);
    static int janusRooms(const uint8_t *data, size_t size);
    static int serverConfig(const uint8_t *data, size_t size);
    static int serverPush(const uint8_t *data, size_t size);
    static int janusRelay(const uint8_t *data, size_t size);

    KivoFuzzServerEntries() = delete;
};
