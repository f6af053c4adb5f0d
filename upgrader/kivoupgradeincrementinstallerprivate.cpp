#include "upgrader/kivoupgradeincrementinstallerprivate.h"

#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivopaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QSet>

#include <algorithm>
#include <climits>
#include <limits>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

namespace {

constexpr const char *kModule = "Upgrade Increment Installer";

// An entry's path below the folder: folder entries end with a separator.
struct EntryTarget
{
    QString path;
    bool isFolder = false;
};

EntryTarget entryTarget(const QString &folder, const QuaZipFileInfo64 &info)
{
    QString name = info.name;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    EntryTarget target;
    target.isFolder = name.endsWith(QLatin1Char('/'));
    if (target.isFolder)
        name.chop(1);
    if (info.isSymbolicLink())
        return target;
    target.path = kivoSafeChild(folder, name);
    return target;
}

// The permission bits a file of the installed client may have: no write bit for others than
// its owner, no set-id or sticky bit (the archive's bits are only rwx for the three classes).
QFile::Permissions installedPermissions(QFile::Permissions permissions)
{
    permissions &= ~(QFile::WriteGroup | QFile::WriteOther);
    return permissions | QFile::ReadOwner | QFile::WriteOwner;
}

// Whether the file system can hold the path at all: no name in it longer than NAME_MAX bytes
// and the whole shorter than PATH_MAX.
bool fitsFileSystem(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (encoded.size() >= PATH_MAX)
        return false;
    const QList<QByteArray> names = encoded.split('/');
    return std::all_of(names.cbegin(), names.cend(), [](const QByteArray &name) { return name.size() <= NAME_MAX; });
}

// The folders between the unpacking folder and the path (the path itself for a folder entry),
// outermost first.
QStringList foldersOf(const QString &folder, const EntryTarget &target)
{
    QStringList folders;
    for (QString current = target.isFolder ? target.path : QFileInfo(target.path).path();
         current.startsWith(folder + QLatin1Char('/')); current = QFileInfo(current).path())
        folders.prepend(current);
    return folders;
}

// Whether every entry can be written as it is named: each target fits the file system, no file
// stands where another entry needs a folder (in the package or on disk), and no folder where a
// file is to go. `missing` receives the folders the unpacking will create, outermost first.
bool entriesWritable(const QString &folder, const QList<EntryTarget> &targets, QStringList *missing)
{
    QSet<QString> files;
    QStringList folders;
    for (const EntryTarget &target : targets) {
        if (!fitsFileSystem(target.path))
            return false;
        if (!target.isFolder)
            files.insert(target.path);
        folders << foldersOf(folder, target);
    }
    folders.removeDuplicates();
    for (const QString &path : qAsConst(folders)) {
        const QFileInfo info(path);
        if (files.contains(path) || (info.exists() && !info.isDir()))
            return false;
        if (!info.exists())
            missing->append(path);
    }
    for (const QString &path : qAsConst(files)) {
        if (QFileInfo(path).isDir())
            return false;
    }
    std::sort(missing->begin(), missing->end(), [](const QString &a, const QString &b) { return a.size() < b.size(); });
    return true;
}

bool writeEntry(QuaZip &zip, const QuaZipFileInfo64 &info, const QString &path)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QuaZipFile in(&zip);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const qint64 expected = qint64(info.uncompressedSize);
    qint64 total = 0;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 read = in.read(buffer.data(), buffer.size());
        if (read < 0)
            return false;
        if (read == 0)
            break;
        total += read;
        // Never more than the entry says it holds: that size was checked against the limit
        // and the free space.
        if (total > expected || out.write(buffer.constData(), read) != read)
            return false;
    }
    in.close();
    // Closing checks the entry's CRC, but only when the data ran to the entry's size: data that
    // ends early is caught by its size.
    if (total != expected) {
        KIVO_LOG(kModule, "[%s][%s] entry %s unpacked to %lld bytes, expected:%lld", qPrintable(info.name),
                 static_cast<long long>(total), static_cast<long long>(expected));
        return false;
    }
    if (in.getZipError() != UNZ_OK || !out.flush())
        return false;
    out.close();
    const QFile::Permissions permissions = info.getPermissions();
    if (permissions != QFile::Permissions())
        out.setPermissions(installedPermissions(permissions));
    return true;
}

} // namespace

KivoUpgradeIncrementInstallerPrivate::KivoUpgradeIncrementInstallerPrivate(KivoUpgradeIncrementInstaller *owner)
    : owner(owner)
{
    QTemporaryDir dir(kivoUpgradeTempRoot() + QStringLiteral("/RiloVideoConferenceUpgradePkgUnzip-XXXXXX"));
    dir.setAutoRemove(false);
    if (dir.isValid())
        unpackDir = QFileInfo(dir.path()).canonicalFilePath();
}

KivoUpgradeIncrementInstallerPrivate::~KivoUpgradeIncrementInstallerPrivate()
{
    // Only our own real folder is removed, never what a link there points to.
    if (!unpackDir.isEmpty() && kivoIsOwnRealDirectory(unpackDir))
        QDir(unpackDir).removeRecursively();
}

qint64 KivoUpgradeIncrementInstallerPrivate::contentSize(const QString &packagePath)
{
    QuaZip zip(packagePath);
    if (!zip.open(QuaZip::mdUnzip)) {
        KIVO_LOG(kModule, "[%s][%s] fail to open package, %s", qPrintable(packagePath));
        return -1;
    }
    const QList<QuaZipFileInfo64> infos = zip.getFileInfoList64();
    if (zip.getZipError() != UNZ_OK) {
        KIVO_LOG(kModule, "[%s][%s] fail to read package, %s", qPrintable(packagePath));
        return -1;
    }
    // A sum beyond the 64-bit range stops at its end.
    const quint64 largest = quint64(std::numeric_limits<qint64>::max());
    quint64 total = 0;
    for (const QuaZipFileInfo64 &info : infos) {
        if (info.uncompressedSize > largest - total)
            return qint64(largest);
        total += info.uncompressedSize;
    }
    return qint64(total);
}

QStringList KivoUpgradeIncrementInstallerPrivate::unpackPackage(const QString &packagePath, const QString &folder)
{
    QuaZip zip(packagePath);
    if (!zip.open(QuaZip::mdUnzip)) {
        KIVO_LOG(kModule, "[%s][%s] fail to open package, %s", qPrintable(packagePath));
        return QStringList();
    }

    // Every entry is checked before anything is written: one that is unsafe, or that could not
    // be written as named, refuses the package.
    const QList<QuaZipFileInfo64> infos = zip.getFileInfoList64();
    if (zip.getZipError() != UNZ_OK) {
        KIVO_LOG(kModule, "[%s][%s] fail to read package, %s", qPrintable(packagePath));
        return QStringList();
    }
    QList<EntryTarget> targets;
    for (const QuaZipFileInfo64 &info : infos) {
        const EntryTarget target = entryTarget(folder, info);
        if (target.path.isEmpty()) {
            KIVO_LOG(kModule, "[%s][%s] refuse package, unsafe entry:%s", qPrintable(info.name));
            return QStringList();
        }
        targets << target;
    }
    QStringList created;
    if (!entriesWritable(folder, targets, &created)) {
        KIVO_LOG(kModule, "[%s][%s] refuse package, entries that cannot be written as named");
        return QStringList();
    }

    QStringList written;
    bool ok = true;
    for (bool more = zip.goToFirstFile(); more && ok; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) {
            ok = false;
            break;
        }
        const EntryTarget target = entryTarget(folder, info);
        if (target.path.isEmpty()) {
            ok = false;
        } else if (target.isFolder) {
            ok = QDir().mkpath(target.path);
        } else {
            ok = writeEntry(zip, info, target.path);
            if (ok)
                written << target.path;
        }
        if (!ok)
            KIVO_LOG(kModule, "[%s][%s] fail to unpack %s", qPrintable(info.name));
    }
    if (ok && zip.getZipError() != UNZ_OK)
        ok = false;
    zip.close();
    if (!ok) {
        // Nothing of a package that failed stays: its files, then the folders it made, the
        // innermost first.
        for (const QString &path : qAsConst(written))
            QFile::remove(path);
        for (auto it = created.crbegin(); it != created.crend(); ++it)
            QDir().rmdir(*it);
        return QStringList();
    }
    return written;
}
