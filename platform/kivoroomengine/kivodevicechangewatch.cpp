/*
 * Turns file system notifications into one "changed" flag that the owner polls. The constructor
 * and setFolders choose the paths, and watch() builds a fresh QFileSystemWatcher for them, sorting
 * each path into watched or m_missing. Notifications arrive through the event loop in changed(),
 * which sets the flag and moves a vanished path to m_missing. takeChange() reads and clears the
 * flag, and also tries the missing paths again, so a path that returns is noticed only when the
 * owner asks.
 */
#include "platform/kivoroomengine/kivodevicechangewatch.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>

namespace {
QStringList cameraFolders()
{
    return {QStringLiteral("/dev")};
}

QStringList soundFolders()
{
    return {QStringLiteral("/dev/snd")};
}

// What ALSA's top configuration file reads (the machine's and the user's files, the folders of
// configuration snippets, the cards' configuration), and that file itself.
QStringList soundConfiguration()
{
    QStringList paths;
    // The variable may name several files, split at colons with empty parts dropped:
    // "/a.conf::/b.conf" gives /a.conf and /b.conf. When set, it replaces the usual alsa.conf, but
    // the paths below are still added.
    const QString top = qEnvironmentVariable("ALSA_CONFIG_PATH");
    if (top.isEmpty())
        paths << QStringLiteral("/usr/share/alsa/alsa.conf");
    else
        paths << top.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    paths << QStringLiteral("/usr/share/alsa/alsa.conf.d") << QStringLiteral("/usr/share/alsa/cards")
          << QStringLiteral("/usr/share/alsa/pcm") << QStringLiteral("/etc/alsa/conf.d")
          << QStringLiteral("/usr/etc/alsa/conf.d") << QStringLiteral("/var/lib/alsa")
          << QStringLiteral("/var/lib/alsa/conf.d") << QStringLiteral("/etc/asound.conf")
          << QStringLiteral("/usr/etc/asound.conf");
    const QString home = QDir::homePath();
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = home + QStringLiteral("/.config");
    paths << home + QStringLiteral("/.asoundrc") << config + QStringLiteral("/alsa/asoundrc");
    return paths;
}
} // namespace

KivoDeviceChangeWatch::KivoDeviceChangeWatch(QObject *parent)
    : KivoDeviceChangeWatch(cameraFolders(), QStringList(), parent)
{
}

// The given lists are stored twice: the m_system pair stays as it is, so that setFolders can
// return to it after other paths were used.
KivoDeviceChangeWatch::KivoDeviceChangeWatch(const QStringList &folders, const QStringList &configuration,
                                             QObject *parent)
    : QObject(parent)
    , m_systemFolders(folders)
    , m_systemConfiguration(configuration)
    , m_folders(folders)
    , m_configuration(configuration)
{
    watch();
}

KivoDeviceChangeWatch::~KivoDeviceChangeWatch() = default;

KivoDeviceChangeWatch *KivoDeviceChangeWatch::soundWatch(QObject *parent)
{
    return new KivoDeviceChangeWatch(soundFolders(), soundConfiguration(), parent);
}

void KivoDeviceChangeWatch::setFolders(const QStringList &folders, const QStringList &configuration)
{
    const bool system = folders.isEmpty() && configuration.isEmpty();
    m_folders = system ? m_systemFolders : folders;
    m_configuration = system ? m_systemConfiguration : configuration;
    // New paths count as a change, so a caller that has just listed the devices must call
    // takeChange() once to discard it.
    m_changed = true;
    watch();
}

QStringList KivoDeviceChangeWatch::folders() const
{
    return m_folders;
}

QStringList KivoDeviceChangeWatch::paths() const
{
    return m_folders + m_configuration;
}

bool KivoDeviceChangeWatch::takeChange()
{
    bool changed = m_changed;
    m_changed = false;
    // The flag is cleared before this return, and m_missing is not looked at.
    if (!m_watching)
        return true;
    // A path made (again) since it went away or was missing is watched now: its coming is a change.
    for (int i = 0; i < m_missing.size();) {
        const QString path = m_missing.at(i);
        if (!QFileInfo::exists(path) || !m_watcher->addPath(path)) {
            ++i;
            continue;
        }
        // The index stays put here, because removal moves the next path into this place.
        m_missing.removeAt(i);
        changed = true;
        if (m_configuration.contains(path) && QFileInfo(path).isDir())
            watchFilesOf(path);
    }
    return changed;
}

// Files added here are in neither paths() nor m_missing. One that is replaced is picked up again
// through its folder's directoryChanged, which calls this once more.
void KivoDeviceChangeWatch::watchFilesOf(const QString &folder)
{
    const QStringList watched = m_watcher->files();
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files)) {
        const QString file = dir.filePath(name);
        if (!watched.contains(file))
            m_watcher->addPath(file);
    }
}

void KivoDeviceChangeWatch::watch()
{
    // Deleting the old watcher also ends its connections and watched paths, so nothing from the
    // former lists can set the flag.
    delete m_watcher;
    m_watcher = new QFileSystemWatcher(this);
    m_watching = false;
    m_missing.clear();
    for (const QString &path : paths()) {
        if (QFileInfo::exists(path) && m_watcher->addPath(path))
            m_watching = true;
        else
            m_missing.append(path);
    }
    for (const QString &path : qAsConst(m_configuration)) {
        if (QFileInfo(path).isDir())
            watchFilesOf(path);
    }
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this](const QString &folder) {
        changed(folder);
        // A file made in a configuration folder is watched from now on.
        if (m_configuration.contains(folder) && QFileInfo(folder).isDir())
            watchFilesOf(folder);
    });
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &KivoDeviceChangeWatch::changed);
}

void KivoDeviceChangeWatch::changed(const QString &path)
{
    m_changed = true;
    // A path gone (or replaced: a file written anew under its name) is no longer watched; it is
    // looked for again from now on.
    if (!m_missing.contains(path) && paths().contains(path) && !m_watcher->directories().contains(path)
        && !m_watcher->files().contains(path))
        m_missing.append(path);
}
