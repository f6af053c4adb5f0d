#pragma once
// Test face of the media side of the room engine: pushes frames, sound levels, quality and
// play states into any member's stream, scripts device lists, hot plug, polling, volumes and
// errors, drives the media player's states and errors, and injects the stream manager's capture,
// window and thumbnail notifications. Works on the managers it is given (normally those
// of the engine object). Everything it injects arrives like the engine's own notices: on
// the GUI thread after the call (frames on the media thread).

#include "platform/kivoroomengine/kivodevicemanager.h"
#include "platform/kivoroomengine/kivomediatypes.h"

#include <QImage>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QRect>
#include <QSharedPointer>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <QVector>

class KivoMediaPlayer;
class KivoStreamManager;
class KivoStreamModelQt;
class KivoThumbnailList;

class KivoRoomEngineMediaTesting : public QObject
{
    Q_OBJECT
public:
    KivoRoomEngineMediaTesting(KivoStreamManager *streams, KivoDeviceManager *devices,
                               KivoMediaPlayer *player, QObject *parent = nullptr);
    ~KivoRoomEngineMediaTesting() override;

    KivoStreamManager *streamManager() const;
    KivoDeviceManager *deviceManager() const;
    KivoMediaPlayer *mediaPlayer() const;

    // ---- streams ----
    QSharedPointer<KivoStreamModelQt> addStream(const QString &userId, const QString &userName, bool mainStream,
                                                bool testPicture = false);
    void removeStream(const QString &userId, bool mainStream);
    // Announces the stream again (streamAdded, streamAttachToUser).
    void announceStream(const QString &userId, bool mainStream);
    // Delivered from the media thread, as the engine's own frames are. Returns false
    // when the member has no such stream.
    bool pushFrame(const QString &userId, bool mainStream, const QImage &frame, int soundLevel = -1,
                   bool aboveThreshold = false);
    // A plain picture of the given size and colour.
    static QImage makeFrame(const QSize &size, const QColor &color);
    // Everything queued on the media thread so far has run, and what it and this face posted to
    // the GUI thread has been delivered (frames, notices, play states): after it, a stopped
    // source has handed out its last frame.
    static void settle();
    bool pushSoundLevel(const QString &userId, bool mainStream, int level, bool aboveThreshold);
    bool pushQuality(const QString &userId, bool mainStream, int quality);
    // Turns the engine's own statistics off for this stream.
    bool pushQualityDetails(const QString &userId, bool mainStream, const QVariantMap &details);
    bool pushNetworkQuality(const QString &userId, bool mainStream, bool good);
    // Play states (state, error) that the next enablePlay(true) (beginPlayStream) goes through.
    bool scriptPlayStates(const QString &userId, bool mainStream, const QVector<QPair<int, int>> &steps);
    bool setPlayState(const QString &userId, bool mainStream, int state, int error = 0);
    // The stream's streamState() (no signal); false when the member has no such stream.
    bool setStreamState(const QString &userId, bool mainStream, int state);
    // The stream manager's maxPlayStreamCount() (at least 1).
    void setMaxPlayStreamCount(int count);
    // Side information of a stream (streamMediaSideInfoUpdate, queued); the media form builds
    // {"module_id", "reserved"} (1001).
    void pushSideInfo(const QString &streamId, int cmd, const QString &data);
    void pushMediaSideInfo(const QString &streamId, quint64 moduleId, quint32 reserved);

    // ---- devices ----
    void plugDevice(const QString &kind, const QString &id, const QString &name);
    void unplugDevice(const QString &kind, const QString &id);
    // The machine's own devices of a kind disappear (true) or come back (false).
    void hideSystemDevices(const QString &kind, bool hidden);
    // Names the system default of "microphone" or "speaker" (an empty id: the system's own).
    void setDefaultDevice(const QString &kind, const QString &id);
    // The sound devices are listed with this function, on the manager's worker thread (an
    // empty function: the machine's own listing again); a function is called at every poll, as
    // where the sound server's changes cannot be learnt, until setSoundServerChanges says else.
    void setAudioDeviceListing(std::function<KivoAudioDeviceList()> listing);
    // The sound server's change count (negative: its changes cannot be learnt) comes from this
    // function, asked at each poll (an empty function: the media backend's again); a poll lists
    // the sound devices after the count moved, and at the poll after that.
    void setSoundServerChanges(std::function<qint64()> changes);
    // A poll lists the sound devices again only after a change in these folders (device nodes:
    // a file made, removed or given other permissions) or configuration paths (a file changed,
    // made or removed; a folder with the files in it), or a move of the server's count, instead
    // of the system's sound folders and files; both empty: those again.
    void setSoundFolders(const QStringList &folders, const QStringList &configuration);
    // Waits until no listing of the sound devices runs or waits in the process (false after
    // timeoutMs); their results still come through the event loop.
    static bool waitForAudioListings(int timeoutMs = 5000);
    // The cameras (id, name; the first is the default) are listed with this function, on the GUI
    // thread, now and at every poll that follows a change of the device folder (an empty
    // function: the machine's own listing again).
    void setCameraListing(std::function<QList<QPair<QString, QString>>()> listing);
    // The device manager polls every ms milliseconds (at least 1) from now on.
    void setPollingInterval(int ms);
    // A poll lists the cameras again only after a change in these folders (a file made, removed
    // or given other permissions there) instead of the system's device folder; an empty list:
    // that folder again.
    void setDeviceFolders(const QStringList &folders);
    void deviceError(const QString &device, int code);
    void resetDeviceErrors();
    void setMicrophoneVolume(const QString &id, int volume);
    void setSpeakerVolume(const QString &id, int volume);

    // ---- media player ----
    void mediaPlayState(int state);
    void mediaDuration(qint64 total, qint64 current);
    void mediaError(int error);

    // ---- capture and thumbnails ----
    void thumbnailStatus(int code, const QVariantMap &info);
    // A window share target (id from 10) in the list; announced (code 1 / 2) while the
    // notifications are on.
    QVariantMap addThumbnailWindow(int thumbnailId, const QString &title, quint64 handle,
                                   const QImage &icon = QImage());
    void removeThumbnailWindow(int thumbnailId);
    // The same on a share target list of its own (an entry of the addThumbnailWindow form).
    static void addWindowSource(KivoThumbnailList *list, const QVariantMap &entry);
    static void removeWindowSource(KivoThumbnailList *list, int thumbnailId);
    void captureWindowState(KivoScreenCaptureWindowStatus status, KivoWindowHandle handle, const QRect &rect);
    void processWindowChanged(KivoScreenCaptureWindowStatus status, const QVariantMap &processParams);
    void captureError(int error);
    void compositionChanged();

    // ---- media server session ----
    // The session's keep-alives go out every ms milliseconds from now on instead of every 25 s.
    // Made in the test that uses it (a KivoJanusSession, of the media library this one does not
    // link), so nothing here needs the session's code.
    template <typename Session>
    static void setKeepAliveInterval(Session *session, int ms)
    {
        if (session)
            session->m_keepAlive->setInterval(ms);
    }

    // ---- journal of calls into the media side ----
    void enableJournal(bool enable);
    QStringList journal() const;
    QStringList journal(const QString &call) const;
    void clearJournal();

private:
    QSharedPointer<KivoStreamModelQt> stream(const QString &userId, bool mainStream) const;
    void later(std::function<void()> function);

    QPointer<KivoStreamManager> m_streams;
    QPointer<KivoDeviceManager> m_devices;
    QPointer<KivoMediaPlayer> m_player;
};
