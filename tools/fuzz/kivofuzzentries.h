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

    KivoFuzzEntries() = delete;
};
