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
        if (info.isSymLink()) {
            char target[4096] = {};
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
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.name)))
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
    if (finished.isEmpty() && !finished.wait(60000))
        return {};
    QCoreApplication::processEvents();
    if (finished.size() != 1)
        return {QStringLiteral("results:"), finished.size()};
    return {int(finished.first().at(0).value<InstallCode>()), finished.first().at(1).toInt()};
}
