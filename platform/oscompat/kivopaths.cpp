#include "platform/oscompat/kivopaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

QString kivoExecutableName(const QString &base)
{
    if (base.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        return base.left(base.size() - 4);
    return base;
}

QString kivoUserDataFolder()
{
    // The parent is taken from the path itself: the location need not exist yet.
    const QString location = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    const QString folder = QFileInfo(location).absolutePath() + QStringLiteral("/RiloVideoConference");
    QDir().mkpath(folder);
    return folder;
}

QString kivoUpgradeTempRoot()
{
    const QString folder = kivoUserDataFolder() + QStringLiteral("/tmp");
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    return folder;
}

QString kivoUpgradeCloneFolder()
{
    return kivoUpgradeTempRoot() + QStringLiteral("/RiloVideoConferenceUpgradeAppClone");
}

QString kivoSafeChild(const QString &root, const QString &relative)
{
    if (root.isEmpty() || relative.isEmpty())
        return QString();
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty())
        return QString();
    if (relative.startsWith(QLatin1Char('/')) || relative.startsWith(QLatin1Char('\\')))
        return QString();

    QString normalised = relative;
    normalised.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = normalised.split(QLatin1Char('/'));
    QStringList kept;
    for (const QString &part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return QString();
        if (part.size() >= 2 && part.at(1) == QLatin1Char(':'))
            return QString();
        for (const QChar c : part) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                return QString();
        }
        kept << part;
    }
    const QString joined = canonicalRoot + QLatin1Char('/') + kept.join(QLatin1Char('/'));

    // Resolve the deepest existing ancestor so a link inside the root cannot lead out of it.
    QString existing = joined;
    QString rest;
    while (!QFileInfo::exists(existing) && existing.size() > canonicalRoot.size()) {
        const int slash = existing.lastIndexOf(QLatin1Char('/'));
        rest.prepend(existing.mid(slash));
        existing = existing.left(slash);
    }
    const QString canonicalExisting = QFileInfo(existing).canonicalFilePath();
    if (canonicalExisting.isEmpty())
        return QString();
    if (canonicalExisting != canonicalRoot && !canonicalExisting.startsWith(canonicalRoot + QLatin1Char('/')))
        return QString();
    return canonicalExisting + rest;
}

bool kivoIsOwnRealDirectory(const QString &path)
{
    struct stat info{};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
}
