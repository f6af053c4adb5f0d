#include "platform/kivoroomengine/kivodevicemanager.h"

#include "platform/kivomeetingroom/kivomediabackend.h"
#include "platform/kivoroomengine/kivodevicechangewatch.h"
#include "platform/kivoroomengine/kivodeviceoverrides.h"
#include "platform/kivoroomengine/kivomediatypes.h"
#include "platform/kivoroomengine/kivosoundlevelmeter.h"
#include "platform/kivoroomengine/kivovideocapturesource.h"
#include "platform/oscompat/kivocrashhandler.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivotimescale.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QMutex>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

const QString KivoDeviceManager::kTestPatternCameraId = QStringLiteral("kivo_test_pattern");
const QString KivoDeviceManager::kVirtualSpeakerId = QStringLiteral("kivo_virtual_speaker");

namespace {
constexpr int kPollIntervalMs = 3000;
constexpr int kDefaultVolume = 80;

const QString kCamera = QStringLiteral("camera");
const QString kMicrophone = QStringLiteral("microphone");
const QString kSpeaker = QStringLiteral("speaker");
// GUI thread only.
QList<KivoDeviceManager *> s_managers;
// How long the end of the program waits for a listing that still runs.
constexpr int kExitWaitMs = 2000;

// What the managers of the process share. Never destroyed: a listing the sound backend holds
// up may still run while the program ends, and touches nothing that goes away before it.
struct Listings
{
    // One listing of the sound devices in the whole process at a time, whichever manager asked
    // for it: the sound system's backend is not made for several at once. The pool's one
    // thread lists in turn; the lock keeps a first listing on the GUI thread apart from it.
    QMutex lock;
    QThreadPool pool;
    // The last listing of the machine's devices, for a manager made while another one lists.
    QMutex lastLock;
    KivoAudioDeviceList last;
};

// The end of the program gives a listing under way a little time and leaves one that hangs.
void endListings();

Listings &listings()
{
    static Listings *const shared = [] {
        auto *made = new Listings;
        // Its own thread: a listing that hangs holds up no other work of the process.
        made->pool.setMaxThreadCount(1);
        made->pool.setObjectName(QStringLiteral("KivoDeviceListing"));
        qAddPostRoutine(endListings);
        return made;
    }();
    return *shared;
}

void endListings()
{
    listings().pool.clear();
    if (!listings().pool.waitForDone(kExitWaitMs))
        KIVO_LOG_WARN("RoomEngine", "[WARN][%s][%s] a listing of the sound devices still runs at the end");
}

// Called with the listing lock held.
KivoAudioDeviceList listBackendAudio()
{
    KivoMediaBackend *media = KivoMediaBackend::instance();
    KivoAudioDeviceList list;
    list.microphones = media->audioDevices(true);
    list.speakers = media->audioDevices(false);
    list.defaultMicrophone = media->defaultAudioDevice(true);
    list.defaultSpeaker = media->defaultAudioDevice(false);
    QMutexLocker last(&listings().lastLock);
    listings().last = list;
    return list;
}

// The first lists of a new manager, on the GUI thread: listed now, unless a listing runs
// elsewhere; then the last one (the manager's own listing follows at its first poll).
KivoAudioDeviceList firstListing()
{
    Listings &shared = listings();
    if (shared.lock.tryLock()) {
        const KivoAudioDeviceList list = listBackendAudio();
        shared.lock.unlock();
        return list;
    }
    QMutexLocker last(&shared.lastLock);
    return shared.last;
}
} // namespace

class KivoDeviceManagerPrivate
{
public:
    QMap<QString, QString> systemList(const QString &kind) const;
    QMap<QString, QString> list(const QString &kind) const;
    void postVolume(KivoDeviceManager *q, bool microphone, const QString &id);
    void announce(KivoDeviceManager *q);
    void startListing();
    // Lists the cameras again (the media backend looks at the devices for every listing).
    void listCameras();
    // Whether the sound devices may have changed since the last poll: the sound cards' nodes
    // or the sound system's configuration changed, or the sound server's change count moved
    // (at this poll or the one before) or cannot be known; forgets what it reports.
    bool takeSoundChange();
    qint64 soundServerChanges() const;
    // Points the capture at the camera in use when that changed: the default while the chosen
    // one is unplugged, the chosen one again once it is back.
    void followCamera(KivoDeviceManager *q);

    KivoDeviceOverrides overrides;                   // set by the test face
    QMap<QString, QMap<QString, QString>> known;     // last announced lists
    QString currentCamera;                            // the chosen camera, kept while it is unplugged
    QString appliedCamera;                            // the camera the capture was last pointed at
    QString currentMicrophone;
    QString currentSpeaker;
    QMap<QString, int> microphoneVolumes;
    QMap<QString, int> speakerVolumes;
    QSet<QString> microphoneMuted;
    QSet<QString> speakerMuted;
    QSet<QString> microphoneObserved;
    QSet<QString> speakerObserved;
    bool microphoneEnabled = true;
    bool speakerEnabled = true;
    bool previewing = false;
    QMap<QString, int> errors;
    QTimer *poll = nullptr;
    // Whether the machine's cameras may have changed since the last listing of them.
    KivoDeviceChangeWatch *cameraWatch = nullptr;
    // Whether the sound cards or the sound system's configuration may have changed since then.
    KivoDeviceChangeWatch *soundWatch = nullptr;
    std::function<qint64()> serverChanges;            // empty: the media backend's count
    qint64 serverCount = -1;                          // the sound server's count at the last poll
    bool serverMoved = false;                         // it moved at the last poll
    KivoAudioDeviceList audio;                        // last listing of the sound devices
    QMap<QString, QString> cameras;                   // last listing of the cameras, id -> name
    QString defaultCamera;                            // the system's default camera at that listing
    std::function<QList<QPair<QString, QString>>()> cameraListing; // empty: the media backend's
    std::function<KivoAudioDeviceList()> listing;     // empty: the media backend's (test face)
    QFutureWatcher<KivoAudioDeviceList> *watcher = nullptr;
    // A listing runs, or its result has not been taken yet: the watcher's report of a job that
    // ended is still queued, and a new future set on the watcher would drop it.
    bool listingPending = false;
    bool listingAgain = false;                         // a refresh came while a listing ran
};

QMap<QString, QString> KivoDeviceManagerPrivate::systemList(const QString &kind) const
{
    QMap<QString, QString> result;
    if (kind == kCamera)
        return cameras;
    const bool input = kind == kMicrophone;
    const QStringList &devices = input ? audio.microphones : audio.speakers;
    for (const QString &name : devices)
        result.insert(name, name);
    // No microphone stands in for a missing one: nothing could be heard from it, and an empty
    // list is what tells the settings and the meeting that the member cannot speak.
    if (result.isEmpty() && !input)
        result.insert(KivoDeviceManager::kVirtualSpeakerId, QStringLiteral("Virtual speaker"));
    return result;
}

QMap<QString, QString> KivoDeviceManagerPrivate::list(const QString &kind) const
{
    QMap<QString, QString> result = overrides.systemHidden.contains(kind) ? QMap<QString, QString>()
                                                                         : systemList(kind);
    const auto added = overrides.extra.value(kind);
    for (auto it = added.cbegin(); it != added.cend(); ++it)
        result.insert(it.key(), it.value());
    return result;
}

void KivoDeviceManagerPrivate::postVolume(KivoDeviceManager *q, bool microphone, const QString &id)
{
    if (!(microphone ? microphoneObserved : speakerObserved).contains(id))
        return;
    const int volume = microphone ? q->microphoneVolume(id) : q->speakerVolume(id);
    if (volume < 0)
        return;
    const bool muted = microphone ? q->isMicrophoneMuted(id) : q->isSpeakerMuted(id);
    QPointer<KivoDeviceManager> guard(q);
    QMetaObject::invokeMethod(q, [guard, microphone, id, volume, muted] {
        if (!guard)
            return;
        if (microphone)
            emit guard->microphoneVolumeChanged(id, uint(volume), muted);
        else
            emit guard->speakerVolumeChanged(id, uint(volume), muted);
    }, Qt::QueuedConnection);
}

void KivoDeviceManagerPrivate::listCameras()
{
    KivoMediaBackend *media = KivoMediaBackend::instance();
    const QList<QPair<QString, QString>> system = cameraListing ? cameraListing() : media->cameras();
    cameras.clear();
    for (const auto &camera : system)
        cameras.insert(camera.first, camera.second.isEmpty() ? camera.first : camera.second);
    cameras.insert(KivoDeviceManager::kTestPatternCameraId, QStringLiteral("Test pattern"));
    // The system's default camera when it is among the cameras just listed (the backend asks
    // the machine again and may see another set); else the first listed. A listing of the test
    // face names none: its first one.
    const QString named = cameraListing ? QString() : media->defaultCamera();
    defaultCamera.clear();
    for (const auto &camera : system) {
        if (camera.first == named)
            defaultCamera = named;
    }
    if (defaultCamera.isEmpty() && !system.isEmpty())
        defaultCamera = system.first().first;
}

void KivoDeviceManagerPrivate::followCamera(KivoDeviceManager *q)
{
    const QString camera = q->currentCamera();
    if (camera == appliedCamera)
        return;
    KIVO_LOG_FOR(KivoLogLevel::Notice, "RoomEngine", "KivoDeviceManager::refreshDevices",
                 "[%s][%s] camera %s in use (chosen: %s)", qUtf8Printable(camera), qUtf8Printable(currentCamera));
    appliedCamera = camera;
    KivoVideoCaptureSource::setSelectedCamera(camera);
    QPointer<KivoDeviceManager> guard(q);
    QMetaObject::invokeMethod(q, [guard, camera] {
        if (guard)
            emit guard->currentCameraChanged(camera);
    }, Qt::QueuedConnection);
}

qint64 KivoDeviceManagerPrivate::soundServerChanges() const
{
    return serverChanges ? serverChanges() : KivoMediaBackend::instance()->audioServerChanges();
}

bool KivoDeviceManagerPrivate::takeSoundChange()
{
    const bool files = soundWatch->takeChange();
    const qint64 count = soundServerChanges();
    const bool moved = count >= 0 && count != serverCount;
    // The sound backend learns of the server's change through its own connection, a moment
    // after this count moved: the poll after lists again, for what it had not seen yet.
    const bool again = serverMoved;
    serverMoved = moved;
    serverCount = count;
    return files || moved || again || count < 0;
}

void KivoDeviceManagerPrivate::startListing()
{
    if (listingPending) {
        listingAgain = true;
        return;
    }
    listingPending = true;
    listingAgain = false;
    // The job holds its own copy of the listing and nothing of the manager, so it may outlive it.
    const std::function<KivoAudioDeviceList()> function = listing ? listing : listBackendAudio;
    // Jobs wait in the listing pool's queue, not on a thread: the lock is only ever held
    // elsewhere by a new manager's first listing on the GUI thread.
    watcher->setFuture(QtConcurrent::run(&listings().pool, [function] {
        KivoCrashHandler::prepareThread();
        QMutexLocker lock(&listings().lock);
        return function();
    }));
}

KivoDeviceManager::KivoDeviceManager(QObject *parent)
    : QObject(parent)
    , d(new KivoDeviceManagerPrivate)
{
    // The first listing is made here, so that the lists are there from the start.
    d->audio = firstListing();
    d->listCameras();
    d->watcher = new QFutureWatcher<KivoAudioDeviceList>(this);
    connect(d->watcher, &QFutureWatcherBase::finished, this, &KivoDeviceManager::listingDone);
    for (const QString &kind : {kCamera, kMicrophone, kSpeaker})
        d->known.insert(kind, d->list(kind));
    d->cameraWatch = new KivoDeviceChangeWatch(this);
    d->cameraWatch->takeChange(); // the cameras were just listed
    d->soundWatch = KivoDeviceChangeWatch::soundWatch(this);
    d->takeSoundChange(); // and the sound devices
    d->serverMoved = false;
    d->poll = new QTimer(this);
    connect(d->poll, &QTimer::timeout, this, [this] {
        const bool cameras = d->cameraWatch->takeChange();
        refresh(cameras, d->takeSoundChange());
    });
    d->poll->start(kivoScaledMs(kPollIntervalMs));
    s_managers.append(this);
}

KivoDeviceManager::~KivoDeviceManager()
{
    s_managers.removeAll(this);
    // A listing still running is left to end on its own: without its watcher its result goes
    // nowhere, and the job touches nothing of this manager.
    delete d->watcher;
    d->watcher = nullptr;
    delete d;
}

QMap<QString, QString> KivoDeviceManager::cameraList() const { return d->list(kCamera); }
QMap<QString, QString> KivoDeviceManager::microphoneList() const { return d->list(kMicrophone); }
QMap<QString, QString> KivoDeviceManager::speakerList() const { return d->list(kSpeaker); }

QString KivoDeviceManager::defaultCamera() const
{
    const QString named = d->overrides.defaults.value(kCamera);
    if (!named.isEmpty() && cameraList().contains(named))
        return named;
    return d->defaultCamera.isEmpty() ? kTestPatternCameraId : d->defaultCamera;
}

QString KivoDeviceManager::defaultMicrophone() const
{
    if (!d->overrides.defaults.value(kMicrophone).isEmpty())
        return d->overrides.defaults.value(kMicrophone);
    const QString device = d->audio.defaultMicrophone;
    if (!device.isEmpty())
        return device;
    const auto list = microphoneList();
    return list.isEmpty() ? QString() : list.firstKey();
}

QString KivoDeviceManager::defaultSpeaker() const
{
    if (!d->overrides.defaults.value(kSpeaker).isEmpty())
        return d->overrides.defaults.value(kSpeaker);
    const QString device = d->audio.defaultSpeaker;
    if (!device.isEmpty())
        return device;
    const auto list = speakerList();
    return list.isEmpty() ? QString() : list.firstKey();
}

void KivoDeviceManager::setCurrentCamera(const QString &id)
{
    const QString chosen = id.isEmpty() ? defaultCamera() : id;
    KIVO_LOG("RoomEngine", "[%s][%s] camera: %s", qUtf8Printable(chosen));
    d->currentCamera = chosen;
    d->appliedCamera = currentCamera();
    KivoVideoCaptureSource::setSelectedCamera(d->appliedCamera);
    QPointer<KivoDeviceManager> guard(this);
    QMetaObject::invokeMethod(this, [guard, chosen] {
        if (guard)
            emit guard->currentCameraChanged(chosen);
    }, Qt::QueuedConnection);
}

void KivoDeviceManager::setCurrentMicrophone(const QString &id)
{
    const QString chosen = id.isEmpty() ? defaultMicrophone() : id;
    KIVO_LOG("RoomEngine", "[%s][%s] microphone: %s", qUtf8Printable(chosen));
    d->currentMicrophone = chosen;
    KivoSoundLevelMeter::setSelectedDevice(chosen);
    QPointer<KivoDeviceManager> guard(this);
    QMetaObject::invokeMethod(this, [guard, chosen] {
        if (guard)
            emit guard->currentMicrophoneChanged(chosen);
    }, Qt::QueuedConnection);
}

void KivoDeviceManager::setCurrentSpeaker(const QString &id)
{
    const QString chosen = id.isEmpty() ? defaultSpeaker() : id;
    KIVO_LOG("RoomEngine", "[%s][%s] speaker: %s", qUtf8Printable(chosen));
    d->currentSpeaker = chosen;
    QPointer<KivoDeviceManager> guard(this);
    QMetaObject::invokeMethod(this, [guard, chosen] {
        if (guard)
            emit guard->currentSpeakerChanged(chosen);
    }, Qt::QueuedConnection);
}

QString KivoDeviceManager::currentCamera() const
{
    if (d->currentCamera.isEmpty() || !cameraList().contains(d->currentCamera))
        return defaultCamera();
    return d->currentCamera;
}

QString KivoDeviceManager::currentMicrophone() const
{
    return d->currentMicrophone.isEmpty() ? defaultMicrophone() : d->currentMicrophone;
}

QString KivoDeviceManager::currentSpeaker() const
{
    return d->currentSpeaker.isEmpty() ? defaultSpeaker() : d->currentSpeaker;
}

int KivoDeviceManager::microphoneVolume(const QString &id) const
{
    const QString key = id.isEmpty() ? currentMicrophone() : id;
    if (!microphoneList().contains(key))
        return -1;
    return d->microphoneVolumes.value(key, kDefaultVolume);
}

int KivoDeviceManager::speakerVolume(const QString &id) const
{
    const QString key = id.isEmpty() ? currentSpeaker() : id;
    if (!speakerList().contains(key))
        return -1;
    return d->speakerVolumes.value(key, kDefaultVolume);
}

void KivoDeviceManager::setMicrophoneVolume(const QString &id, int volume)
{
    const QString key = id.isEmpty() ? currentMicrophone() : id;
    if (!microphoneList().contains(key))
        return;
    volume = qBound(0, volume, 100);
    if (d->microphoneVolumes.value(key, kDefaultVolume) == volume && d->microphoneVolumes.contains(key))
        return;
    d->microphoneVolumes.insert(key, volume);
    d->postVolume(this, true, key);
}

void KivoDeviceManager::setSpeakerVolume(const QString &id, int volume)
{
    const QString key = id.isEmpty() ? currentSpeaker() : id;
    if (!speakerList().contains(key))
        return;
    volume = qBound(0, volume, 100);
    if (d->speakerVolumes.value(key, kDefaultVolume) == volume && d->speakerVolumes.contains(key))
        return;
    d->speakerVolumes.insert(key, volume);
    d->postVolume(this, false, key);
}

void KivoDeviceManager::startMicrophoneVolumeObserve(const QString &id) { d->microphoneObserved.insert(id); }
void KivoDeviceManager::stopMicrophoneVolumeObserve(const QString &id) { d->microphoneObserved.remove(id); }
void KivoDeviceManager::startSpeakerVolumeObserve(const QString &id) { d->speakerObserved.insert(id); }
void KivoDeviceManager::stopSpeakerVolumeObserve(const QString &id) { d->speakerObserved.remove(id); }

bool KivoDeviceManager::isMicrophoneEnabled() const { return d->microphoneEnabled; }
bool KivoDeviceManager::isSpeakerEnabled() const { return d->speakerEnabled; }
bool KivoDeviceManager::isMicrophoneMuted(const QString &id) const { return d->microphoneMuted.contains(id.isEmpty() ? currentMicrophone() : id); }
bool KivoDeviceManager::isSpeakerMuted(const QString &id) const { return d->speakerMuted.contains(id.isEmpty() ? currentSpeaker() : id); }

void KivoDeviceManager::enableMicrophone(bool enable, bool notify)
{
    d->microphoneEnabled = enable;
    if (notify)
        d->postVolume(this, true, currentMicrophone());
}

void KivoDeviceManager::enableSpeaker(bool enable)
{
    d->speakerEnabled = enable;
}

void KivoDeviceManager::setMicrophoneMute(const QString &id, bool muted)
{
    const QString key = id.isEmpty() ? currentMicrophone() : id;
    if (muted == d->microphoneMuted.contains(key))
        return;
    if (muted)
        d->microphoneMuted.insert(key);
    else
        d->microphoneMuted.remove(key);
    d->postVolume(this, true, key);
}

void KivoDeviceManager::setSpeakerMute(const QString &id, bool muted)
{
    const QString key = id.isEmpty() ? currentSpeaker() : id;
    if (muted == d->speakerMuted.contains(key))
        return;
    if (muted)
        d->speakerMuted.insert(key);
    else
        d->speakerMuted.remove(key);
    d->postVolume(this, false, key);
}

void KivoDeviceManager::startPreview(bool start)
{
    if (d->previewing == start)
        return;
    d->previewing = start;
    QPointer<KivoDeviceManager> guard(this);
    QMetaObject::invokeMethod(this, [guard, start] {
        if (guard)
            emit guard->previewStateChanged(start);
    }, Qt::QueuedConnection);
}

bool KivoDeviceManager::isPreviewing() const { return d->previewing; }

int KivoDeviceManager::queryLastDeviceErrorState(const QString &device) const
{
    return d->errors.value(device, kKivoDeviceErrorNone);
}

void KivoDeviceManager::flushDeviceErrorStates()
{
    QStringList reset;
    for (auto it = d->errors.cbegin(); it != d->errors.cend(); ++it) {
        if (it.value() != kKivoDeviceErrorNone)
            reset.append(it.key());
    }
    d->errors.clear();
    QPointer<KivoDeviceManager> guard(this);
    QMetaObject::invokeMethod(this, [guard, reset] {
        for (const QString &device : reset) {
            if (!guard)
                return;
            emit guard->deviceErrorStateReset(device);
        }
    }, Qt::QueuedConnection);
}

void KivoDeviceManager::reportDeviceError(const QString &device, int code)
{
    KIVO_LOG_WARN("RoomEngine", "[WARN][%s][%s] device: %s, error: %d", qUtf8Printable(device), code);
    d->errors.insert(device, code);
    QPointer<KivoDeviceManager> guard(this);
    QMetaObject::invokeMethod(this, [guard, device, code] {
        if (guard)
            emit guard->deviceError(device, code);
    }, Qt::QueuedConnection);
}

void KivoDeviceManager::reportDeviceErrorToAll(const QString &device, int code)
{
    const auto managers = s_managers;
    for (KivoDeviceManager *manager : managers)
        manager->reportDeviceError(device, code);
}

void KivoDeviceManager::setPollingInterval(int ms)
{
    d->poll->start(qMax(1, ms));
}

KivoDeviceOverrides &KivoDeviceManager::overrides()
{
    return d->overrides;
}

void KivoDeviceManager::defaultsChanged()
{
    if (!d->currentCamera.isEmpty())
        d->followCamera(this);
}

void KivoDeviceManager::setAudioDeviceListing(std::function<KivoAudioDeviceList()> listing)
{
    d->listing = std::move(listing);
}

void KivoDeviceManager::setCameraListing(std::function<QList<QPair<QString, QString>>()> listing)
{
    d->cameraListing = std::move(listing);
    refreshDevices();
}

bool KivoDeviceManager::waitForListings(int timeoutMs)
{
    return listings().pool.waitForDone(timeoutMs);
}

void KivoDeviceManager::refreshDevices()
{
    d->cameraWatch->takeChange(); // what changed until now is in this listing
    d->takeSoundChange();
    refresh(true, true);
}

void KivoDeviceManager::setDeviceFolders(const QStringList &folders)
{
    d->cameraWatch->setFolders(folders);
    d->cameraWatch->takeChange();
}

void KivoDeviceManager::setSoundFolders(const QStringList &folders, const QStringList &configuration)
{
    d->soundWatch->setFolders(folders, configuration);
    d->soundWatch->takeChange();
}

void KivoDeviceManager::setSoundServerChanges(std::function<qint64()> changes)
{
    d->serverChanges = std::move(changes);
    d->serverCount = d->soundServerChanges();
    d->serverMoved = false;
}

void KivoDeviceManager::refresh(bool listCameras, bool listSound)
{
    if (listCameras)
        d->listCameras();
    if (!d->currentCamera.isEmpty())
        d->followCamera(this);
    d->announce(this);
    if (listSound)
        d->startListing();
}

void KivoDeviceManager::listingDone()
{
    d->listingPending = false;
    const QFuture<KivoAudioDeviceList> future = d->watcher->future();
    if (future.resultCount() > 0 && future.result() != d->audio) {
        d->audio = future.result();
        d->announce(this);
    }
    if (d->listingAgain)
        d->startListing();
}

void KivoDeviceManagerPrivate::announce(KivoDeviceManager *q)
{
    for (const QString &kind : {kCamera, kMicrophone, kSpeaker}) {
        const QMap<QString, QString> now = list(kind);
        const QMap<QString, QString> before = known.value(kind);
        if (now == before)
            continue;
        known.insert(kind, now);
        QList<std::tuple<QString, QString, int>> changes;
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (!now.contains(it.key()))
                changes.append({it.key(), it.value(), KivoDeviceManager::kDeviceRemoved});
        }
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            if (!before.contains(it.key()) || before.value(it.key()) != it.value())
                changes.append({it.key(), it.value(), KivoDeviceManager::kDevicePresent});
        }
        QPointer<KivoDeviceManager> guard(q);
        QMetaObject::invokeMethod(q, [guard, kind, changes] {
            for (const auto &change : changes) {
                if (!guard)
                    return;
                KIVO_LOG("RoomEngine", "[%s][%s] %s %s state %d", qUtf8Printable(kind),
                         qUtf8Printable(std::get<0>(change)), std::get<2>(change));
                if (kind == kCamera)
                    emit guard->cameraStateChanged(std::get<0>(change), std::get<1>(change), std::get<2>(change));
                else if (kind == kMicrophone)
                    emit guard->microphoneStateChanged(std::get<0>(change), std::get<1>(change), std::get<2>(change));
                else
                    emit guard->speakerStateChanged(std::get<0>(change), std::get<1>(change), std::get<2>(change));
            }
        }, Qt::QueuedConnection);
    }
}
