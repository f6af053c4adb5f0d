#pragma once
// Files, folders, scripts and zip packages that the installer tests build in temporary folders,
// and the result of an install call.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantList>

class QSignalSpy;

class KivoUpgradeTestSupport
{
public:
    struct ZipEntry
    {
        QString name;          // a name ending with "/" is a folder entry
        QByteArray content;
        int mode = 0;          // Unix mode bits of a file entry (0: none recorded)
    };

    // Writes the file, creating its folders.
    static bool writeFile(const QString &path, const QByteArray &content);
    static QByteArray readFile(const QString &path);
    // An executable shell script: "#!/bin/sh" followed by body.
    static bool writeScript(const QString &path, const QByteArray &body);
    // Every entry below folder by relative path: "file:<content>", "dir" or "link:<link text>".
    static QMap<QString, QString> snapshot(const QString &folder);
    static bool writeZip(const QString &path, const QList<ZipEntry> &entries);
    // Rewrites the first entry of an archive that writeZip made: its stored data with data
    // (padded with zero bytes to the old length when shorter; an empty one keeps the data) and
    // the unpacked size in its local header and in the directory (-1 keeps the size).
    static bool changeFirstZipEntry(const QString &path, const QByteArray &data, qint64 unpackedSize);
    // The bare deflate stream of content (as a zip entry holds it).
    static QByteArray deflated(const QByteArray &content);
    // Lower-case hexadecimal MD5 of the file.
    static QString md5Of(const QString &path);
    // A file of the given size that takes no room on the disk.
    static bool writeSparseFile(const QString &path, qint64 size);

    // Waits for installFinished and gives {code, subCode}; {"results:", n} when there is not
    // exactly one result.
    static QVariantList installResult(QSignalSpy &finished);

    KivoUpgradeTestSupport() = delete;
};
