/*
 * Packs messages into length-prefixed frames, cuts received bytes back into payloads and decodes
 * the reports in them; it keeps no state, so the caller holds the buffer between reads.
 */
#include "services/kivorecorderlink.h"

#include <QDataStream>
#include <QtEndian>

QList<QByteArray> KivoRecorderLink::takeFrames(QByteArray *buf, bool *broken)
{
    QList<QByteArray> frames;
    *broken = false;
    int offset = 0;
    while (buf->size() - offset >= 4) {
        const qint32 size = qFromBigEndian<qint32>(buf->constData() + offset);
        if (size < 0) {
            *broken = true;
            break;
        }
        // Subtracting keeps a huge length from overflowing the sum. From 00 00 00 02 41 42 00,
        // "AB" is taken, offset becomes 6 and the last byte waits.
        if (buf->size() - offset - 4 < size)
            break;
        frames.append(buf->mid(offset + 4, size));
        offset += 4 + size;
    }
    buf->remove(0, offset);
    return frames;
}

QByteArray KivoRecorderLink::frame(const QByteArray &msg)
{
    QByteArray out(4, '\0');
    qToBigEndian<qint32>(msg.size(), out.data());
    out.append(msg);
    return out;
}

bool KivoRecorderLink::readReport(const QByteArray &payload, qint32 *type, qint32 *value)
{
    QDataStream stream(payload);
    stream.setVersion(QDataStream::Qt_4_0);
    *type = 0;
    *value = 0;
    stream >> *type;
    if (stream.status() != QDataStream::Ok)
        return false;
    if (*type == 2 || *type == 3)
        stream >> *value;
    return stream.status() == QDataStream::Ok;
}
