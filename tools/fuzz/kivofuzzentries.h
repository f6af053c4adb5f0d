#pragma once
// The places where outside bytes enter the client, as functions of one byte buffer: the fuzz
// targets call them with generated input, and a normal test replays the stored corpus through
// the same functions.
//
// Each entry reads the input the way the program receives it and checks what must hold for
// any input (a framed message reads back as it was sent, a handed-over URL arrives whole); a
// broken rule aborts, like a crash, so the fuzzer keeps the input.
//
//   launchurl  first byte picks the way a launch URL arrives (command-line argument, datagram
//              as received, datagram that carries the secret, file-open event); the rest is
//              the URL, logged masked and given to the protocol parser.
//   condition  a room-feature or tool condition evaluated against a filled context.
//   records    first byte picks the reader (upgrade reply, account, member, conference,
//              organisation tree, banners, log masking of JSON); the rest is its JSON text.
//   peerframe  bytes as they arrive on the single-instance socket.
//   syncmessages  first byte picks what another member sent (a sharing module's content and
//              extra information, read plainly or by the courseware's readers; a custom
//              command to the meeting windows; the courseware's sync-open command; the
//              assistants' list); the rest is its text.
//   listings   a cloud disk's folder listing (JSON) read into the folder tree.
//   roomtoken  a room token as the room engine reads it (base64url of compact JSON).

#include <QStringList>

#include <cstddef>
#include <cstdint>

class KivoFuzzEntries
{
public:
    using Entry = int (*)(const uint8_t *data, size_t size);

    // The targets' names, in the order above.
    static QStringList targets();
    // The entry of a target; null for an unknown name.
    static Entry entry(const QString &target);

    static int launchUrl(const uint8_t *data, size_t size);
    static int condition(const uint8_t *data, size_t size);
    static int records(const uint8_t *data, size_t size);
    static int peerFrame(const uint8_t *data, size_t size);
    static int syncMessages(const uint8_t *data, size_t size);
    static int listings(const uint8_t *data, size_t size);
    static int roomToken(const uint8_t *data, size_t size);

    KivoFuzzEntries() = delete;
};
