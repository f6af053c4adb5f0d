#pragma once
// Tells whether the machine's cameras may have changed since it was last asked. A camera comes
// and goes as a device node of the system's device folder (/dev: the node is made, removed, or
// given its owner and permissions), which is watched through the file system's change
// notification; while nothing there changed, a listing of the cameras would find what the last
// one found. A folder that goes away is a change, and so is its coming back (then watched
// again). Where none of the folders can be watched, every question is answered "changed", so
// that the owner lists as if polling.
// GUI thread only (its reports come through the event loop).

#include <QObject>
#include <QStringList>

class QFileSystemWatcher;

class KivoDeviceChangeWatch : public QObject
{
    Q_OBJECT
public:
    // Watches the system's device folder.
    explicit KivoDeviceChangeWatch(QObject *parent = nullptr);
    ~KivoDeviceChangeWatch() override;

    // Watches these folders instead (the test face); an empty list: the system's again.
    void setFolders(const QStringList &folders);
    QStringList folders() const;
    // Whether something changed in the watched folders since the last call (or since the watch
    // was made or given its folders), and forgets it; always true where nothing is watched.
    bool takeChange();

private:
    void watch();

    QFileSystemWatcher *m_watcher = nullptr;
    QStringList m_folders;
    // Whether any folder could be watched when it was given.
    bool m_watching = false;
    bool m_changed = true;
};
