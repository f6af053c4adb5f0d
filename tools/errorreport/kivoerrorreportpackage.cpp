/*
 * Turns the reporter's command line into a zip of crash files. The constructor sorts the arguments
 * into a map that the option and path getters read, and pack() does the work from those getters
 * alone. It builds the archive under a temporary name, feeds files to addFile() one by one and
 * renames the result once the archive has closed without error. Each pack() resets the error text
 * and the count, so errorText() and packedCount() describe the latest run.
 */
#include "kivoerrorreportpackage.h"

#include "platform/oscompat/kivopaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

namespace {
bool addFile(QuaZip &zip, const QString &source, const QString &name)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QuaZipFile out(&zip);
    if (!out.open(QIODevice::WriteOnly, QuaZipNewInfo(name, source)))
        return false;
    while (!in.atEnd()) {
        // Reads 64 KiB (65536 bytes) at a time, so a large dump never sits in memory whole.
        const QByteArray chunk = in.read(1 << 16);
        // An empty chunk before the end means the read failed; without this test the loop would
        // spin forever. A short write, as on a full disk, fails the same way.
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            out.close();
            return false;
        }
    }
    out.close();
    // Closing the entry can itself fail, so the error is asked for after close().
    return out.getZipError() == 0;
}
} // namespace

KivoErrorReportPackage::KivoErrorReportPackage(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (!argument.startsWith(QLatin1String("--")))
            continue;
        // Splits at the first equals sign, so a value may hold more of them. For
        // "--zippath=/tmp/a.zip" eq is 9: the name is the 7 characters from index 2, the value
        // starts at 10. A repeated option keeps its last value.
        const int eq = argument.indexOf(QLatin1Char('='));
        if (eq < 0)
            m_options.insert(argument.mid(2), QString(""));
        else
            m_options.insert(argument.mid(2, eq - 2), argument.mid(eq + 1));
    }
}

QString KivoErrorReportPackage::option(const QString &name) const
{
    return m_options.value(name);
}

bool KivoErrorReportPackage::hasOption(const QString &name) const
{
    return m_options.contains(name);
}

QStringList KivoErrorReportPackage::uploadPaths() const
{
    QStringList paths;
    const QStringList parts = option(QStringLiteral("uploadpath")).split(QLatin1Char('|'));
    for (const QString &part : parts) {
        // Trimming serves only the test: "a| |b" gives "a" and "b", and a path keeps its own
        // spaces.
        if (!part.trimmed().isEmpty())
            paths << QDir::fromNativeSeparators(part);
    }
    return paths;
}

QString KivoErrorReportPackage::zipPath() const
{
    return QDir::fromNativeSeparators(option(QStringLiteral("zippath")));
}

bool KivoErrorReportPackage::pack()
{
    m_error.clear();
    m_packed = 0;
    const QString target = zipPath();
    if (target.isEmpty()) {
        m_error = QStringLiteral("no package path given");
        return false;
    }
    // A missing folder is made owner-only; an existing one is left as it is.
    const QString folder = QFileInfo(target).absolutePath();
    if (!QFileInfo::exists(folder))
        kivoMakePrivateFolder(folder);
    // The package is written beside its place and moved there when complete; it holds the
    // user's logs and is owner-only from its creation.
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    QuaZip zip(partial);
    // The order matters: the private file must exist before QuaZip opens it, or QuaZip would
    // create it with the default permissions.
    if (!kivoMakePrivateFile(partial) || !zip.open(QuaZip::mdCreate)) {
        m_error = QStringLiteral("cannot write %1").arg(target);
        return false;
    }
    QStringList missing;
    for (const QString &path : uploadPaths()) {
        const QFileInfo info(path);
        if (info.isDir()) {
            const QDir root(info.absoluteFilePath());
            QDirIterator it(root.absolutePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next();
                // Links are passed over without counting as missing, so a link in a log folder
                // cannot pull in a file from elsewhere.
                if (QFileInfo(file).isSymLink())
                    continue;
                // For the folder /home/u/logs, the file /home/u/logs/old/a.txt is named
                // logs/old/a.txt.
                const QString name = info.fileName() + QLatin1Char('/') + root.relativeFilePath(file);
                if (addFile(zip, file, name))
                    ++m_packed;
                else
                    missing << file;
            }
        } else if (info.isFile()) {
            if (addFile(zip, info.absoluteFilePath(), info.fileName()))
                ++m_packed;
            else
                missing << path;
        } else {
            missing << path;
        }
    }
    zip.close();
    // The zip's directory is written on closing, so an archive that looked fine until now can
    // still fail here.
    if (zip.getZipError() != 0) {
        QFile::remove(partial);
        m_error = QStringLiteral("cannot write %1").arg(target);
        return false;
    }
    // QFile::rename does not overwrite, so an earlier package has to go first.
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        m_error = QStringLiteral("cannot write %1").arg(target);
        return false;
    }
    if (!missing.isEmpty())
        m_error = QStringLiteral("not found: %1").arg(missing.join(QStringLiteral(", ")));
    return true;
}

QString KivoErrorReportPackage::errorText() const
{
    return m_error;
}

int KivoErrorReportPackage::packedCount() const
{
    return m_packed;
}
