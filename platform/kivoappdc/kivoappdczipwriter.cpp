/*
 * Packs the files lying directly in a folder into one ZIP archive, stored uncompressed. Each file
 * is read whole into memory, then written as a local header, its name and its data, while an entry
 * is remembered for later. Once the files are through, the remembered entries become the central
 * directory, followed by the end record that tells readers where the directory starts. The output
 * reaches its final name only with the closing commit.
 */
#include "platform/kivoappdc/kivoappdczipwriter.h"

#include "platform/oscompat/kivopaths.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// The table holds the result of eight bit steps for every byte value, so the data loop needs one
// lookup per byte. The all-ones start and final inversion belong to the CRC that ZIP readers
// check.
quint32 crc32(const QByteArray &data)
{
    static quint32 table[256];
    static bool ready = false;
    if (!ready) {
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : data)
        crc = table[(crc ^ static_cast<quint8>(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// What the local header said about a file, kept because the central directory has to repeat it.
struct Entry
{
    QByteArray name;
    quint32 crc = 0;
    quint32 size = 0;
    quint32 offset = 0;
    quint16 time = 0;
    quint16 date = 0;
};

} // namespace

bool KivoAppDCZipWriter::zipFolder(const QString &folder, const QString &zipFile)
{
    QDir dir(folder);
    if (!dir.exists())
        return false;
    // Owner-only from its creation: QSaveFile keeps the mode of the file it replaces.
    if (!kivoMakePrivateFolder(QFileInfo(zipFile).absolutePath()) || !kivoMakePrivateFile(zipFile))
        return false;
    QSaveFile out(zipFile);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QDataStream stream(&out);
    stream.setByteOrder(QDataStream::LittleEndian);

    QList<Entry> entries;
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &info : files) {
        // The archive may be placed in the folder it packs; it must not take itself in.
        if (info.absoluteFilePath() == QFileInfo(zipFile).absoluteFilePath())
            continue;
        QFile in(info.absoluteFilePath());
        if (!in.open(QIODevice::ReadOnly))
            continue;
        const QByteArray data = in.readAll();
        Entry e;
        e.name = info.fileName().toUtf8();
        e.crc = crc32(data);
        e.size = static_cast<quint32>(data.size());
        // Taken before the header is written: the directory must point at the header, not the
        // data.
        e.offset = static_cast<quint32>(out.pos());
        const QDateTime t = info.lastModified();
        // DOS format with two-second steps: 13:45:30 gives 26624 + 1440 + 15 = 28079.
        e.time = static_cast<quint16>((t.time().hour() << 11) | (t.time().minute() << 5) | (t.time().second() / 2));
        // Years count from 1980 in this format, so earlier dates are raised to that year; 5 March
        // 2024 gives 22528 + 96 + 5 = 22629.
        e.date = static_cast<quint16>(((qMax(1980, t.date().year()) - 1980) << 9) | (t.date().month() << 5) | t.date().day());
        // Flag 0x0800 marks the name as UTF-8. Method 0 means stored, hence the same size twice.
        stream << quint32(0x04034b50) << quint16(20) << quint16(0x0800) << quint16(0) << e.time << e.date << e.crc
               << e.size << e.size << quint16(e.name.size()) << quint16(0);
        stream.writeRawData(e.name.constData(), e.name.size());
        stream.writeRawData(data.constData(), data.size());
        entries.append(e);
    }
    const quint32 centralStart = static_cast<quint32>(out.pos());
    for (const Entry &e : entries) {
        stream << quint32(0x02014b50) << quint16(20) << quint16(20) << quint16(0x0800) << quint16(0) << e.time
               << e.date << e.crc << e.size << e.size << quint16(e.name.size()) << quint16(0) << quint16(0)
               << quint16(0) << quint16(0) << quint32(0) << e.offset;
        stream.writeRawData(e.name.constData(), e.name.size());
    }
    const quint32 centralSize = static_cast<quint32>(out.pos()) - centralStart;
    stream << quint32(0x06054b50) << quint16(0) << quint16(0) << quint16(entries.size()) << quint16(entries.size())
           << centralSize << centralStart << quint16(0);
    // A stream error skips the commit, and QSaveFile then discards what was written. A folder
    // without files still gives a valid archive, made of the end record alone.
    return stream.status() == QDataStream::Ok && out.commit();
}
