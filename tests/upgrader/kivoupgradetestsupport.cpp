/*
 * Builds the files, scripts and archives the installer tests work on, and reads folders and
 * install results back as plain values that can be compared. The file helpers rest on readFile and
 * writeFile. An archive is first made by writeZip and can then be patched byte by byte by
 * changeFirstZipEntry, which uses the little-endian helpers to find and replace fields. Failures
 * come back as false or an empty value, so the calling test has to check them.
 */
#include "tests/upgrader/kivoupgradetestsupport.h"

#include "upgrader/kivoupgradeinstaller.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSignalSpy>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <unistd.h>

bool KivoUpgradeTestSupport::writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

QByteArray KivoUpgradeTestSupport::readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool KivoUpgradeTestSupport::writeScript(const QString &path, const QByteArray &body)
{
    return writeFile(path, "#!/bin/sh\n" + body + "\n")
           && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QMap<QString, QString> KivoUpgradeTestSupport::snapshot(const QString &folder)
{
    QMap<QString, QString> result;
    const QDir root(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString relative = root.relativeFilePath(info.filePath());
        // Links are tested first because isDir() follows them: a link to a folder would otherwise
        // be recorded as "dir".
        if (info.isSymLink()) {
            char target[4096] = {};
            // readlink gives the link text as stored, so a relative link stays relative. It adds
            // no terminator and returns -1 on failure, which qMax turns into an empty text.
            const ssize_t size = ::readlink(QFile::encodeName(info.filePath()).constData(), target, sizeof(target) - 1);
            result.insert(relative, QStringLiteral("link:") + QString::fromLocal8Bit(target, int(qMax<ssize_t>(0, size))));
        }
        else if (info.isDir())
            result.insert(relative, QStringLiteral("dir"));
        else
            result.insert(relative, QStringLiteral("file:") + QString::fromUtf8(readFile(info.filePath())));
    }
    return result;
}

bool KivoUpgradeTestSupport::writeZip(const QString &path, const QList<ZipEntry> &entries)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const ZipEntry &entry : entries) {
        QuaZipFile file(&zip);
        QuaZipNewInfo info(entry.name);
        // The upper 16 bits hold the Unix mode, and 0100000 marks a regular file. Mode 0755
        // becomes 0100755, or 0x81ED, and is stored as 0x81ED0000.
        if (entry.mode != 0)
            info.externalAttr = quint32(0100000 | entry.mode) << 16;
        if (!file.open(QIODevice::WriteOnly, info))
            return false;
        if (file.write(entry.content) != entry.content.size())
            return false;
        file.close();
        if (file.getZipError() != 0)
            return false;
    }
    zip.close();
    return zip.getZipError() == 0;
}

namespace {

quint32 readLe32(const QByteArray &bytes, int at)
{
    // Unsigned bytes keep values from 0x80 up from being sign-extended before the shifts.
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData()) + at;
    return quint32(data[0]) | quint32(data[1]) << 8 | quint32(data[2]) << 16 | quint32(data[3]) << 24;
}

quint16 readLe16(const QByteArray &bytes, int at)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData()) + at;
    return quint16(data[0] | data[1] << 8);
}

void writeLe32(QByteArray &bytes, int at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

} // namespace

bool KivoUpgradeTestSupport::changeFirstZipEntry(const QString &path, const QByteArray &data, qint64 unpackedSize)
{
    QByteArray zip = readFile(path);
    // The first local header is at the start; its sizes are at 18 (stored) and 22 (unpacked).
    if (zip.size() < 30 || readLe32(zip, 0) != 0x04034b50)
        return false;
    // The fixed part of the header is 30 bytes, followed by the name and the extra field. For
    // "a.txt" without an extra field the data starts at 35.
    const int dataStart = 30 + readLe16(zip, 26) + readLe16(zip, 28);
    const int stored = int(readLe32(zip, 18));
    if (data.size() > stored || dataStart + stored > zip.size())
        return false;
    // Padding to the old length keeps the later offsets in the archive valid.
    if (!data.isEmpty())
        zip.replace(dataStart, stored, data + QByteArray(stored - data.size(), '\0'));
    const int directory = zip.indexOf(QByteArray("PK\x01\x02", 4));
    if (directory < 0)
        return false;
    if (unpackedSize >= 0) {
        writeLe32(zip, 22, quint32(unpackedSize));
        writeLe32(zip, directory + 24, quint32(unpackedSize));
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(zip) == zip.size();
}

QByteArray KivoUpgradeTestSupport::deflated(const QByteArray &content)
{
    // qCompress gives a 4-byte length, the 2-byte zlib header, the stream and a 4-byte checksum.
    const QByteArray compressed = qCompress(content, 9);
    return compressed.mid(6, compressed.size() - 10);
}

QString KivoUpgradeTestSupport::md5Of(const QString &path)
{
    return QString::fromLatin1(QCryptographicHash::hash(readFile(path), QCryptographicHash::Md5).toHex());
}

bool KivoUpgradeTestSupport::writeSparseFile(const QString &path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.resize(size);
}

QVariantList KivoUpgradeTestSupport::installResult(QSignalSpy &finished)
{
    // wait() reacts to a new emission only, so a result that is already there must be noticed
    // first or the call would sit out its 60 seconds.
    if (finished.isEmpty() && !finished.wait(60000))
        return {};
    // Lets events that are already queued run, so that a second result among them is counted
    // below.
    QCoreApplication::processEvents();
    if (finished.size() != 1)
        return {QStringLiteral("results:"), finished.size()};
    return {int(finished.first().at(0).value<InstallCode>()), finished.first().at(1).toInt()};
}
