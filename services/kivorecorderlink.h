#pragma once
// What travels between the meeting client and the recorder over their local socket, as the
// client reads and writes it: frames of a 4-byte big-endian length, then that many bytes; the
// recorder's reports inside them.

#include <QByteArray>
#include <QList>

class KivoRecorderLink
{
public:
    // The payloads of the complete frames at the front of buf, in order, each removed from buf;
    // a partial frame stays. A negative length field sets broken: it and what follows it never
    // become frames.
    static QList<QByteArray> takeFrames(QByteArray *buf, bool *broken);
    // A frame around msg: its 4-byte big-endian length, then msg.
    static QByteArray frame(const QByteArray &msg);
    // A report of the recorder (one frame's payload, big-endian): its type, and for a state (2)
    // or a finish (3) the value after it. False when the payload is cut off before what its type
    // needs (a finish without its code is no successful finish).
    static bool readReport(const QByteArray &payload, qint32 *type, qint32 *value);

    KivoRecorderLink() = delete;
};
