#include "upgrader/kivoupgradeincrementinstallerprivate.h"

#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivopaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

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

    // Every name is checked before anything is written: one unsafe entry refuses the package.
    const QList<QuaZipFileInfo64> infos = zip.getFileInfoList64();
    if (zip.getZipError() != UNZ_OK) {
        KIVO_LOG(kModule, "[%s][%s] fail to read package, %s", qPrintable(packagePath));
        return QStringList();
    }
    for (const QuaZipFileInfo64 &info : infos) {
        if (entryTarget(folder, info).path.isEmpty()) {
            KIVO_LOG(kModule, "[%s][%s] refuse package, unsafe entry:%s", qPrintable(info.name));
            return QStringList();
        }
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
        for (const QString &path : qAsConst(written))
            QFile::remove(path);
        return QStringList();
    }
    return written;
}
