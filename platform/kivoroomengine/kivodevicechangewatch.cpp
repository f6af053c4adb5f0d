#include "platform/kivoroomengine/kivodevicechangewatch.h"

#include <QDir>
#include <QFileSystemWatcher>

namespace {
QStringList systemFolders()
{
    return {QStringLiteral("/dev")};
}
} // namespace

KivoDeviceChangeWatch::KivoDeviceChangeWatch(QObject *parent)
    : QObject(parent)
    , m_folders(systemFolders())
{
    watch();
}

KivoDeviceChangeWatch::~KivoDeviceChangeWatch() = default;

void KivoDeviceChangeWatch::setFolders(const QStringList &folders)
{
    m_folders = folders.isEmpty() ? systemFolders() : folders;
    m_changed = true;
    watch();
}

QStringList KivoDeviceChangeWatch::folders() const
{
    return m_folders;
}

bool KivoDeviceChangeWatch::takeChange()
{
    bool changed = m_changed;
    m_changed = false;
    if (!m_watching)
        return true;
    // A folder made again since it went away is watched again: its coming back is a change.
    const QStringList watched = m_watcher->directories();
    if (watched.size() < m_folders.size()) {
        for (const QString &folder : qAsConst(m_folders)) {
            if (!watched.contains(folder) && QDir(folder).exists() && m_watcher->addPath(folder))
                changed = true;
        }
    }
    return changed;
}

void KivoDeviceChangeWatch::watch()
{
    delete m_watcher;
    m_watcher = new QFileSystemWatcher(this);
    m_watching = false;
    for (const QString &folder : qAsConst(m_folders)) {
        if (QDir(folder).exists() && m_watcher->addPath(folder))
            m_watching = true;
    }
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_changed = true; });
}
