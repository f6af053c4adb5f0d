#pragma once
// Cameras, microphones and speakers of the computer, the current choice of each, volumes,
// mute and enable switches (kept in memory), volume observation and device errors.
//
// Lists come from the media backend plus a virtual camera "Test pattern", and a virtual
// speaker where the system has none; the microphones are the system's only (none listed: the
// machine has no microphone). Device arrival and removal are found by polling and announced
// through the state signals (state 0 = present, 1 = removed). A poll lists the cameras again
// only when the system's device folder changed since their last listing (a camera comes and
// goes as a device node there; where the folder cannot be watched, at every poll); the
// cameras and the default camera given are those of the last listing (or of the construction). The
// microphones and speakers are listed on a worker thread (the sound system reads its
// configuration for every listing), by a poll only when they may have changed since the last
// listing: the sound cards' device folder (/dev/snd) or the sound system's configuration files
// changed, or the sound server told of a change of its devices or defaults (a device it has
// without a node: Bluetooth, one it opens itself, one a module makes), also at the poll after
// that (the sound backend hears of it through its own connection); where the server's changes
// cannot be learnt, or none of those paths can be watched, at every poll. The lists and
// defaults the manager gives are those of the last listing, applied on the GUI thread. The default camera is the system's when the last
// poll listed it, else the first camera listed. While the chosen camera is unplugged the
// capture uses the default one (currentCamera gives it, currentCameraChanged announces it);
// once the chosen camera is back it is used again. One listing runs at a time in the whole process,
// whichever manager started it, on a thread of its own (a sound backend that hangs holds up
// no other work of the process); a manager destroyed while its listing runs leaves the listing
// to end on its own. The end of the program waits at most 2 s for a listing that still runs.
// Signals come on the GUI thread; deviceError may also be emitted by client code.

#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

struct KivoDeviceOverrides;

// One listing of the machine's microphones and speakers and their defaults.
struct KivoAudioDeviceList
{
    QStringList microphones;
    QStringList speakers;
    QString defaultMicrophone;
    QString defaultSpeaker;

    bool operator==(const KivoAudioDeviceList &other) const
    {
        return microphones == other.microphones && speakers == other.speakers
            && defaultMicrophone == other.defaultMicrophone && defaultSpeaker == other.defaultSpeaker;
    }
    bool operator!=(const KivoAudioDeviceList &other) const { return !(*this == other); }
};

class KivoDeviceManagerPrivate;

class KivoDeviceManager : public QObject
{
    Q_OBJECT
public:
    static const QString kTestPatternCameraId;
    static const QString kVirtualSpeakerId;
    // Device state values of the state signals.
    static constexpr int kDevicePresent = 0;
    static constexpr int kDeviceRemoved = 1;

    explicit KivoDeviceManager(QObject *parent = nullptr);
    ~KivoDeviceManager() override;

    QMap<QString, QString> cameraList() const;
    QMap<QString, QString> microphoneList() const;
    QMap<QString, QString> speakerList() const;
    QString defaultCamera() const;
    QString defaultMicrophone() const;
    QString defaultSpeaker() const;

    // An empty id means the system default.
    void setCurrentCamera(const QString &id);
    void setCurrentMicrophone(const QString &id);
    void setCurrentSpeaker(const QString &id);
    QString currentCamera() const;
    QString currentMicrophone() const;
    QString currentSpeaker() const;

    // 0..100; negative when the device is unknown.
    int microphoneVolume(const QString &id) const;
    int speakerVolume(const QString &id) const;
    void setMicrophoneVolume(const QString &id, int volume);
    void setSpeakerVolume(const QString &id, int volume);
    void startMicrophoneVolumeObserve(const QString &id);
    void stopMicrophoneVolumeObserve(const QString &id);
    void startSpeakerVolumeObserve(const QString &id);
    void stopSpeakerVolumeObserve(const QString &id);

    bool isMicrophoneEnabled() const;
    bool isSpeakerEnabled() const;
    bool isMicrophoneMuted(const QString &id) const;
    bool isSpeakerMuted(const QString &id) const;
    void enableMicrophone(bool enable, bool notify = false);
    void enableSpeaker(bool enable);
    void setMicrophoneMute(const QString &id, bool muted);
    void setSpeakerMute(const QString &id, bool muted);
    void startPreview(bool start);
    bool isPreviewing() const;

    // Last error of "camera", "microphone" or "speaker" (0 none, -3 denied, -6 no device).
    int queryLastDeviceErrorState(const QString &device) const;
    // Forgets the errors; each device that had one is announced by deviceErrorStateReset.
    void flushDeviceErrorStates();

    // ---- engine side (test face, polling) ----
    // Lists the cameras again, announces arrivals and removals against the last lists and starts
    // listing the sound devices again (on a worker thread; what changed is announced when it is
    // done). A poll does the same, the cameras only after a change of the device folder, the
    // sound devices only after a change that could have touched them.
    void refreshDevices();
    // Records an error and announces it (deviceError, queued).
    void reportDeviceError(const QString &device, int code);
    // Reports an error to every device manager of the program (the engine's capture side).
    static void reportDeviceErrorToAll(const QString &device, int code);

signals:
    void cameraStateChanged(QString id, QString name, int state);
    void microphoneStateChanged(QString id, QString name, int state);
    void speakerStateChanged(QString id, QString name, int state);
    void microphoneVolumeChanged(QString id, uint volume, bool muted);
    void speakerVolumeChanged(QString id, uint volume, bool muted);
    void deviceError(QString deviceName, int code);
    void deviceErrorStateReset(QString deviceName);
    void currentCameraChanged(QString id);
    void currentMicrophoneChanged(QString id);
    void currentSpeakerChanged(QString id);
    void previewStateChanged(bool previewing);

private:
    // ---- seam of the test face (KivoRoomEngineMediaTesting) ----
    // Extra devices, hidden system devices and defaults the face sets; after changing the
    // devices the face calls refreshDevices, after changing the defaults defaultsChanged.
    KivoDeviceOverrides &overrides();
    // The defaults changed: the capture follows the default camera where it uses it.
    void defaultsChanged();
    // Polls every ms milliseconds (at least 1) from now on instead of the program's interval.
    void setPollingInterval(int ms);
    // A poll lists the cameras again after a change in these folders instead of the system's
    // device folder (an empty list: that folder again).
    void setDeviceFolders(const QStringList &folders);
    // A poll lists the sound devices again after a change in these folders (nodes) or
    // configuration paths (files, folders with the files in them) instead of the system's; both
    // empty: the system's again.
    void setSoundFolders(const QStringList &folders, const QStringList &configuration);
    // The sound server's change count (negative: cannot be known) is asked from this function
    // instead of the media backend; an empty function restores that.
    void setSoundServerChanges(std::function<qint64()> changes);
    // Lists the sound devices with this function (called on a worker thread) instead of the
    // media backend's listing; an empty function restores that.
    void setAudioDeviceListing(std::function<KivoAudioDeviceList()> listing);
    // Lists the cameras (id, name) with this function instead of the media backend's, the first
    // being the default; an empty function restores that. The cameras are listed again now.
    void setCameraListing(std::function<QList<QPair<QString, QString>>()> listing);
    // Waits up to timeoutMs until no listing of the sound devices runs or waits in the process
    // (what they found still reaches the managers through the event loop); false on time-out.
    static bool waitForListings(int timeoutMs);

    // A listing of the sound devices has ended: its lists are applied and announced.
    void listingDone();
    // One poll: the cameras and the sound devices listed again when asked.
    void refresh(bool listCameras, bool listSound);

    KivoDeviceManagerPrivate *d;
    friend class KivoDeviceManagerPrivate;
    friend class KivoRoomEngineMediaTesting;
};
