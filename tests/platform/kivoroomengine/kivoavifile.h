/*
 * Builds the whole AVI in memory from the inside out and writes it in one go. Each picture becomes
 * a JPEG first, because the headers need the largest one's size; the headers, the picture data and
 * the index are then wrapped by chunk() and list(), which work out the sizes from finished bodies.
 */
#pragma once
// Writes a small MJPEG AVI file (video only) for the media player tests.

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>
#include <QtEndian>

namespace kivoavi {
inline void u32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian<quint32>(value, bytes);
    out.append(bytes, 4);
}

inline void u16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian<quint16>(value, bytes);
    out.append(bytes, 2);
}

// The stored size leaves out the 8-byte header and the padding that keeps chunks on even offsets:
// a 5-byte body is stored as size 5 but takes 14 bytes.
inline QByteArray chunk(const char *id, const QByteArray &body)
{
    QByteArray out(id, 4);
    u32(out, quint32(body.size()));
    out.append(body);
    if (body.size() & 1)
        out.append('\0');
    return out;
}

// The type is part of the body, so a 10-byte body gives a list of size 14.
inline QByteArray list(const char *type, const QByteArray &body)
{
    QByteArray inner(type, 4);
    inner.append(body);
    return chunk("LIST", inner);
}
} // namespace kivoavi

// frames pictures of size at fps frames per second.
inline bool kivoWriteTestAvi(const QString &path, const QList<QImage> &frames, int fps)
{
    using namespace kivoavi;
    if (frames.isEmpty())
        return false;
    // The first picture sets the size for the whole file; the others are expected to match it.
    const int width = frames.first().width();
    const int height = frames.first().height();
    QList<QByteArray> jpegs;
    int largest = 0;
    for (const QImage &frame : frames) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        if (!frame.save(&buffer, "JPEG", 90))
            return false;
        jpegs.append(jpeg);
        largest = qMax(largest, int(jpeg.size()));
    }

    QByteArray avih;
    // fps must be above zero. 25 gives 40000, while 30 gives 33333 with the fraction dropped.
    u32(avih, quint32(1000000 / fps)); // microseconds per frame
    u32(avih, quint32(largest * fps));
    u32(avih, 0);
    u32(avih, 0x10); // has index
    u32(avih, quint32(frames.size()));
    u32(avih, 0);
    u32(avih, 1); // streams
    u32(avih, quint32(largest));
    u32(avih, quint32(width));
    u32(avih, quint32(height));
    for (int i = 0; i < 4; ++i)
        u32(avih, 0);

    QByteArray strh("vidsMJPG", 8);
    u32(strh, 0); // flags
    u16(strh, 0); // priority
    u16(strh, 0); // language
    u32(strh, 0); // initial frames
    // The frame rate is rate divided by scale, so a scale of 1 lets fps stand as it is.
    u32(strh, 1); // scale
    u32(strh, quint32(fps)); // rate
    u32(strh, 0); // start
    u32(strh, quint32(frames.size()));
    u32(strh, quint32(largest));
    u32(strh, 0xFFFFFFFF); // quality
    u32(strh, 0); // sample size
    u16(strh, 0);
    u16(strh, 0);
    u16(strh, quint16(width));
    u16(strh, quint16(height));

    QByteArray strf;
    // The size of this format header itself: the fields up to the four closing zeros add up to 40
    // bytes.
    u32(strf, 40);
    u32(strf, quint32(width));
    u32(strf, quint32(height));
    u16(strf, 1);
    u16(strf, 24);
    strf.append("MJPG", 4);
    u32(strf, quint32(width * height * 3));
    for (int i = 0; i < 4; ++i)
        u32(strf, 0);

    const QByteArray hdrl = list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));

    QByteArray movi;
    QByteArray idx;
    for (const QByteArray &jpeg : qAsConst(jpegs)) {
        idx.append("00dc", 4);
        u32(idx, 0x10);
        // Taken before the picture is appended, so it points at the picture's own chunk header.
        // The first offset is 4; after a 101-byte JPEG, padded to 110 bytes with its header, the
        // next is 114.
        u32(idx, quint32(4 + movi.size())); // from the "movi" type
        u32(idx, quint32(jpeg.size()));
        movi.append(chunk("00dc", jpeg));
    }
    QByteArray riff("AVI ", 4);
    riff.append(hdrl);
    riff.append(list("movi", movi));
    riff.append(chunk("idx1", idx));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray all = chunk("RIFF", riff);
    return file.write(all) == all.size();
}
