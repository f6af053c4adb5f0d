#pragma once
// Tells whether the machine's devices of a kind may have changed since it was last asked.
//
// A camera comes and goes as a device node of the system's device folder (/dev: the node is
// made, removed, or given its owner and permissions), which is watched through the file
// system's change notification; while nothing there changed, a listing of the cameras would
// find what the last one found. The sound cards' watch (soundWatch) looks at their nodes' folder
// (/dev/snd) and at the sound system's configuration (ALSA's files and folders, each file in
// those folders included, so that a file changed in place is seen as well as one made or
// removed): ALSA builds its device list from both. A watched folder or file that goes away is a
// change, and so is its coming back (then watched again); a path missing at the start is looked
// for at each question and is a change once it is there. Where none of the paths can be
// watched, every question is answered "changed", so that the owner lists as if polling.
// GUI thread only (its reports come through the event loop).

#include <QObject>
#include <QStringList>

class QFileSystemWatcher;

class KivoDeviceChangeWatch : public QObject
{
    Q_OBJECT
public:
    // Watches the system's device folder (the cameras).
    explicit KivoDeviceChangeWatch(QObject *parent = nullptr);
    ~KivoDeviceChangeWatch() override;
    // Watches the sound cards' nodes and the sound system's configuration.
    static KivoDeviceChangeWatch *soundWatch(QObject *parent = nullptr);

    // Watches these folders (nodes: the folder alone) and configuration paths (files, and
    // folders watched with each file in them) instead (the test face); both empty: the
    // system's again.
    void setFolders(const QStringList &folders, const QStringList &configuration = QStringList());
    QStringList folders() const;
    // Whether something changed in the watched paths since the last call (or since the watch
    // was made or given its paths), and forgets it; always true where nothing is watched.
    bool takeChange();

private:
    KivoDeviceChangeWatch(const QStringList &folders, const QStringList &configuration, QObject *parent);
    void watch();
    // A watched path reported a change (it may have gone with it).
    void changed(const QString &path);
    // Adds the files of a configuration folder that are not watched yet.
    void watchFilesOf(const QString &folder);
    QStringList paths() const;

    QFileSystemWatcher *m_watcher = nullptr;
    QStringList m_systemFolders;
    QStringList m_systemConfiguration;
    QStringList m_folders;
    QStringList m_configuration;
    // The paths not watched now: missing when given, or gone since.
    QStringList m_missing;
    // Whether any path could be watched when it was given.
    bool m_watching = false;
    bool m_changed = true;
};
