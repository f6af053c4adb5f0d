/*
 * Holds the room's streams and connects them to their sources: the camera capture, the sound
 * meter, the screen capture and, for other members, test pictures. Attaching a stream wires its
 * signals so that a change of its state recomputes whether the camera and the meter must run and
 * at which sizes pictures are made. Camera and test pictures reach the streams through direct
 * connections, outside the GUI thread's event queue, so teardown has to cut these and synchronize
 * with the media thread before a stream or the private data goes. The added and removed signals
 * are queued and arrive after the call that caused them.
 */
#include "platform/kivoroomengine/kivostreammanager.h"

#include "platform/kivoroomengine/kivoaudioloopback.h"
#include "platform/kivoroomengine/kivolocalstreammodel.h"
#include "platform/kivoroomengine/kivomediajournal.h"
#include "platform/kivoroomengine/kivomediathread.h"
#include "platform/kivoroomengine/kivoscreencapture.h"
#include "platform/kivoroomengine/kivosoundlevelmeter.h"
#include "platform/kivoroomengine/kivotestpicturesource.h"
#include "platform/kivoroomengine/kivothumbnaillist.h"
#include "platform/kivoroomengine/kivovideocapturesource.h"
#include "platform/oscompat/kivolog.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <atomic>

namespace {
constexpr int kDefaultMaxPlayStreamCount = 17;

// A user can have a main and an auxiliary stream at once; "u1" gives "u1|main" and "u1|aux".
QString streamKey(const QString &userId, bool mainStream)
{
    return userId + (mainStream ? QStringLiteral("|main") : QStringLiteral("|aux"));
}
} // namespace

class KivoStreamManagerPrivate
{
public:
    explicit KivoStreamManagerPrivate(KivoStreamManager *q)
        : q(q)
    {
    }

    void updateCapture();
    void updateMeter();
    void wireOwnStream(const QSharedPointer<KivoStreamModelQt> &stream);
    // The capture's shown size: the largest of the own camera's streams'; and the size its
    // pictures are needed at: that, and the size the own camera stream goes out at (its
    // sender's own size, else its encode resolution).
    void updateShownSize();
    void announce(const QString &streamId, const QString &userId);

    KivoStreamManager *q;
    bool initialized = false;
    bool lowLatency = false;
    bool agc = true;
    bool mixSystemSound = false;
    bool loopback = false;
    int trafficStrategy = 3;
    bool noiseSuppress = true;
    // Lives as long as the manager and is not in streams, so code that walks streams does not meet
    // it.
    QSharedPointer<KivoLocalStreamModel> preview;
    std::atomic<bool> ownCameraOn{false}; // read by the capture thread
    std::function<bool()> needPresent;
    // Keyed by streamKey(), as is pictures; the three connection tables below are keyed by the
    // stream's id instead.
    QHash<QString, QSharedPointer<KivoStreamModelQt>> streams;
    QHash<QString, KivoTestPictureSource *> pictures;
    QHash<QString, QMetaObject::Connection> frameConnections;
    QHash<QString, QMetaObject::Connection> renditionConnections;
    QHash<QString, QMetaObject::Connection> sentRenditionConnections;
    KivoVideoCaptureSource *capture = nullptr;
    KivoSoundLevelMeter *meter = nullptr;
    KivoScreenCapture *screen = nullptr;
    KivoThumbnailList *thumbnails = nullptr;
    KivoAudioLoopback *loopbackAudio = nullptr;
    QString localUserId;
    QString localUserName;
    QString cameraId;
    bool suspended = false;
    // While false, screen frames are dropped even though the screen capture may be running.
    bool captureReady = false;
    int maxPlay = kDefaultMaxPlayStreamCount;
};

// Recomputes from scratch whether the camera is needed, so it can be called after any change. The
// preview, the needPresent function and the own main stream each suffice to keep it running;
// suspending takes away only the last of these.
void KivoStreamManagerPrivate::updateCapture()
{
    bool run = preview && (preview->isVideoActive() && preview->playState() == 2);
    if (needPresent && needPresent())
        run = true;
    const auto own = streams.value(streamKey(localUserId, true));
    const bool ownCamera = own && own->isVideoActive() && own->playState() == 2 && own->isPublishVideoEnabled() && !suspended;
    // Set before the capture is started, because the preview's frame handler reads it for the
    // first frame already.
    ownCameraOn = ownCamera;
    capture->setRunning(run || ownCamera);
}

// The meter runs for the preview as soon as its audio is active, but for the own main stream only
// while that is also in play state 2 and publishing is not suspended.
void KivoStreamManagerPrivate::updateMeter()
{
    bool run = preview && preview->isAudioActive();
    const auto own = streams.value(streamKey(localUserId, true));
    if (own && own->isAudioActive() && own->playState() == 2 && !suspended)
        run = true;
    meter->setRunning(run);
}

void KivoStreamManagerPrivate::updateShownSize()
{
    QSize largest;
    bool turned = false;
    const QSharedPointer<KivoStreamModelQt> own = streams.value(streamKey(localUserId, true));
    for (const QSharedPointer<KivoStreamModelQt> &stream : {QSharedPointer<KivoStreamModelQt>(preview), own}) {
        const QSize size = stream ? stream->shownSize() : QSize();
        // The areas are compared in 64 bits so that large sizes cannot overflow. On equal areas
        // the preview, which comes first in the loop, keeps its size and its turned flag.
        if (!size.isEmpty() && qint64(size.width()) * size.height() > qint64(largest.width()) * largest.height()) {
            largest = size;
            turned = stream->isShownTurned();
        }
    }
    capture->setShownSize(largest, turned);

    // Covers both sizes in both directions.
    const auto cover = [](const QSize &a, const QSize &b) {
        // An empty size gives way to the other one. Two sizes of different direction give a box
        // around both: 1280x720 and 720x1280 become 1280x1280.
        return a.isEmpty() ? b : b.isEmpty() ? a : a.expandedTo(b);
    };
    // Without an own main stream only the shown size counts. With one, a view of 320x180 and a
    // sent size of 1280x720 give 1280x720, so that the small view does not shrink what is sent.
    QSize needed = largest;
    if (own) {
        QSize sent = own->sentSize();
        if (sent.isEmpty())
            sent = own->streamParams().value(kKivoStreamEncodeResolution).toSize();
        // Without a size it is sent at, it is sent at the capture's own.
        needed = sent.isEmpty() ? QSize() : cover(needed, sent);
        // Only a sender of a size of its own takes a picture made at its size.
        capture->setSentSize(own->sentSize());
    } else {
        capture->setSentSize(QSize());
    }
    capture->setNeededSize(needed);
}

// Connects an own stream or the preview to the shared sources. Handlers with the manager as
// context are cut together in detachUserStream(); those from the capture have the stream as
// context, so their connections are stored by stream id to be cut one by one.
void KivoStreamManagerPrivate::wireOwnStream(const QSharedPointer<KivoStreamModelQt> &stream)
{
    KivoStreamModelQt *raw = stream.data();
    if (raw->kind() == KivoStreamModelQt::Kind::OwnMain || raw->kind() == KivoStreamModelQt::Kind::Preview) {
        QObject::connect(raw, &KivoStreamModelQt::shownSizeChanged, q, [this] { updateShownSize(); });
        QObject::connect(raw, &KivoStreamModelQt::sentSizeChanged, q, [this] { updateShownSize(); });
        // Direct, so the picture is handed over in the thread that emits it instead of being
        // queued. The handler holds a raw pointer, since a shared one would keep the stream alive
        // through its own connection.
        renditionConnections.insert(raw->id(), QObject::connect(capture, &KivoVideoCaptureSource::renditionReady, raw,
            [raw](const QImage &rendition) { raw->offerRendition(rendition); }, Qt::DirectConnection));
    }
    if (raw->kind() == KivoStreamModelQt::Kind::OwnMain) {
        // What its sender encodes; the preview sends nothing.
        sentRenditionConnections.insert(raw->id(), QObject::connect(capture, &KivoVideoCaptureSource::sentRenditionReady,
            raw, [raw](const QImage &rendition) { raw->offerSentRendition(rendition); }, Qt::DirectConnection));
    }
    QObject::connect(raw, &KivoStreamModelQt::producingChanged, q, [this] {
        updateCapture();
        updateMeter();
    });
    QObject::connect(raw, &KivoStreamModelQt::audioActiveChanged, q, [this] { updateMeter(); });
    QObject::connect(raw, &KivoStreamModelQt::videoActiveChanged, q, [this] { updateCapture(); });
    QObject::connect(raw, &KivoStreamModelQt::playStateChanged, q, [this] { updateMeter(); });
    QObject::connect(raw, &KivoStreamModelQt::streamParamsChanged, q, [this, raw](const QVariantMap &params) {
        // The auxiliary stream carries the screen, so its parameters must not touch the camera.
        // The screen's pictures reach it through the handler in the constructor.
        if (raw->kind() == KivoStreamModelQt::Kind::OwnAux) {
            screen->setEncodeResolution(params.value(kKivoStreamEncodeResolution).toSize());
            return;
        }
        // The capture resolution wins and the encode resolution stands in when it is missing.
        // Preview and main stream share one capture, so the parameters reported last apply to
        // both.
        QSize size = params.value(kKivoStreamCaptureResolution).toSize();
        if (size.isEmpty())
            size = params.value(kKivoStreamEncodeResolution).toSize();
        capture->setResolution(size);
        // A missing frame rate reads as 0 and leaves the present one as it is.
        const int fps = params.value(kKivoStreamFramerate).toInt();
        if (fps > 0)
            capture->setFramerate(fps);
        // The encode resolution can be the size the stream is sent at, so the needed size has to
        // follow it.
        updateShownSize();
    });
    if (raw->kind() == KivoStreamModelQt::Kind::OwnMain) {
        frameConnections.insert(raw->id(), QObject::connect(capture, &KivoVideoCaptureSource::frameReady, raw,
            [raw](const QImage &frame) { raw->deliverFrame(frame); }, Qt::DirectConnection));
    } else if (raw->kind() == KivoStreamModelQt::Kind::Preview) {
        // The local preview shows the camera while the own camera is on in a meeting, as well
        // as while it is played itself.
        frameConnections.insert(raw->id(), QObject::connect(capture, &KivoVideoCaptureSource::frameReady, raw,
            [this, raw](const QImage &frame) { raw->deliverFrame(frame, ownCameraOn); }, Qt::DirectConnection));
    }
}

// Queued, so that the caller of attachUserStream() has its stream before the slots run.
// detachUserStream() queues its signal to the same object, so for one stream the added signal
// comes before the removed one, even if it is detached at once.
void KivoStreamManagerPrivate::announce(const QString &streamId, const QString &userId)
{
    QPointer<KivoStreamManager> guard(q);
    QMetaObject::invokeMethod(q, [guard, streamId, userId] {
        if (!guard)
            return;
        emit guard->streamAdded(streamId, userId);
        emit guard->streamAttachToUser(userId);
    }, Qt::QueuedConnection);
}

KivoStreamManager::KivoStreamManager(QObject *parent)
    : QObject(parent)
    , d(new KivoStreamManagerPrivate(this))
{
    qRegisterMetaType<KivoScreenCaptureWindowStatus>("KivoScreenCaptureWindowStatus");
    qRegisterMetaType<KivoWindowHandle>("KivoWindowHandle");
    d->capture = new KivoVideoCaptureSource(this);
    d->meter = new KivoSoundLevelMeter(this);
    d->screen = new KivoScreenCapture(this);
    d->thumbnails = new KivoThumbnailList(this);
    d->loopbackAudio = new KivoAudioLoopback(this);
    // One meter serves both the preview and the own main stream; each takes the level only while
    // its own audio is active, whichever of them made the meter run.
    connect(d->meter, &KivoSoundLevelMeter::levelChanged, this, [this](int level) {
        if (d->preview && d->preview->isAudioActive())
            d->preview->updateSoundLevel(level);
        const auto own = d->streams.value(streamKey(d->localUserId, true));
        if (own && own->isAudioActive())
            own->updateSoundLevel(level);
    });
    // The auxiliary stream is looked up for every frame, so frames that come before it is attached
    // or after it is detached are dropped.
    connect(d->screen, &KivoScreenCapture::frameReady, this, [this](const QImage &frame) {
        if (!d->captureReady || d->suspended)
            return;
        if (const auto aux = d->streams.value(streamKey(d->localUserId, false)))
            aux->deliverFrame(frame);
    });
    connect(d->screen, &KivoScreenCapture::captureError, this, &KivoStreamManager::screenCaptureWindowError);
    connect(d->screen, &KivoScreenCapture::windowStateChanged, this,
            &KivoStreamManager::screenCaptureWindowStateChanged);
    connect(d->screen, &KivoScreenCapture::processWindowOpened, this, [this](const QVariantMap &params) {
        emit screenProcessWindowChanged(KivoScreenCaptureWindowStatus6, params);
    });
    connect(d->thumbnails, &KivoThumbnailList::statusChanged, this, &KivoStreamManager::thumbnailStatusChanged);

    // Made after the capture, because wireOwnStream() connects to it.
    d->preview = QSharedPointer<KivoLocalStreamModel>(new KivoLocalStreamModel(QString(), QString()));
    d->wireOwnStream(d->preview);
}

// The order matters. The frame connections are cut first, then the sources are stopped, and sync()
// comes before d is deleted, since the preview's frame handler reads ownCameraOn through d from
// the capture thread.
KivoStreamManager::~KivoStreamManager()
{
    for (const auto &connection : qAsConst(d->frameConnections))
        disconnect(connection);
    for (const auto &connection : qAsConst(d->renditionConnections))
        disconnect(connection);
    for (const auto &connection : qAsConst(d->sentRenditionConnections))
        disconnect(connection);
    for (KivoTestPictureSource *picture : qAsConst(d->pictures))
        KivoMediaThread::destroyObject(picture);
    d->capture->setRunning(false);
    KivoMediaThread::sync();
    delete d;
}

bool KivoStreamManager::initialize(bool enableAudio, int mode, bool enableVideo)
{
    KIVO_LOG("RoomEngine", "[%s][%s] audio: %d, mode: %d, video: %d", int(enableAudio), mode, int(enableVideo));
    d->initialized = true;
    return true;
}

// The screen capture is stopped first, while its auxiliary stream can still be found. The preview
// is not one of the detached streams, so it is stopped on its own and stays usable.
void KivoStreamManager::uninitialize()
{
    d->initialized = false;
    stopScreenCapture();
    detachAllStreams();
    d->preview->enablePlay(false);
}

bool KivoStreamManager::isInitialized() const { return d->initialized; }
void KivoStreamManager::enableLowLatency(bool enable) { d->lowLatency = enable; }
void KivoStreamManager::enableAGC(bool enable) { d->agc = enable; }
void KivoStreamManager::enableMixSystemSound(bool enable) { d->mixSystemSound = enable; }
// The other switches here are kept for their getters; this one also starts or stops the loopback
// audio.
void KivoStreamManager::enableLoopback(bool enable)
{
    d->loopback = enable;
    d->loopbackAudio->setRunning(enable);
}
void KivoStreamManager::enableTrafficStrategy(int strategy) { d->trafficStrategy = strategy; }
void KivoStreamManager::enableNoiseSuppress(bool enable) { d->noiseSuppress = enable; }
bool KivoStreamManager::isLowLatencyEnabled() const { return d->lowLatency; }
bool KivoStreamManager::isAGCEnabled() const { return d->agc; }
bool KivoStreamManager::isMixSystemSoundEnabled() const { return d->mixSystemSound; }
bool KivoStreamManager::isLoopbackEnabled() const { return d->loopback; }
int KivoStreamManager::trafficStrategy() const { return d->trafficStrategy; }
bool KivoStreamManager::isNoiseSuppressEnabled() const { return d->noiseSuppress; }

QSharedPointer<KivoStreamModelQt> KivoStreamManager::localPreviewStream() const { return d->preview; }

// The function is asked whenever updateCapture() runs, not watched. If only its answer changes,
// the camera follows at the next update, for which setting the function again is enough.
void KivoStreamManager::setLocalPreviewNeedPresentFunc(std::function<bool()> func)
{
    d->needPresent = std::move(func);
    d->updateCapture();
}

bool KivoStreamManager::localPreviewNeedPresent() const { return d->needPresent && d->needPresent(); }

QSharedPointer<KivoStreamModelQt> KivoStreamManager::queryUserStream(const QString &userId, bool mainStream) const
{
    return d->streams.value(streamKey(userId, mainStream));
}

QSharedPointer<KivoStreamModelQt> KivoStreamManager::queryStream(const QString &streamId) const
{
    // The preview is not in the table and is tested on its own. The others are searched one by
    // one, since the table is keyed by user and not by stream id.
    if (d->preview->id() == streamId)
        return d->preview;
    for (const auto &stream : qAsConst(d->streams)) {
        if (stream->id() == streamId)
            return stream;
    }
    return {};
}

QList<QSharedPointer<KivoStreamModelQt>> KivoStreamManager::streams() const { return d->streams.values(); }
int KivoStreamManager::maxPlayStreamCount() const { return d->maxPlay; }
// At least one stream may play, so 0 and negative counts become 1.
void KivoStreamManager::setMaxPlayStreamCount(int count) { d->maxPlay = qMax(1, count); }

// Counts other members' streams only; the own ones and the preview do not use up the limit.
int KivoStreamManager::playingStreamCount() const
{
    int count = 0;
    for (const auto &stream : qAsConst(d->streams)) {
        if (stream->kind() == KivoStreamModelQt::Kind::Remote && stream->playState() == 2)
            ++count;
    }
    return count;
}

// Steps by area, so the direction does not matter: 640x360 and 360x640 both give 500000. The
// bounds belong to the lower step, and 1024x768, lying between 960x540 and 1280x720, gives
// 1200000. Negative sides count as 0 and end in the lowest step.
uint KivoStreamManager::calcMatchedBitrate(const QSize &resolution)
{
    const qint64 area = qint64(qMax(0, resolution.width())) * qMax(0, resolution.height());
    if (area <= 320 * 180)
        return 200000;
    if (area <= 640 * 360)
        return 500000;
    if (area <= 960 * 540)
        return 800000;
    if (area <= 1280 * 720)
        return 1200000;
    if (area <= 1920 * 1080)
        return 2000000;
    return 4000000;
}

uint KivoStreamManager::calcMatchedMediaBitrate(const QSize &resolution)
{
    // Media files move more than a camera picture: half as much again.
    return calcMatchedBitrate(resolution) / 2 * 3;
}

// Narrows to the given width and keeps the proportions; smaller pictures are not enlarged, and a
// width of 0 or less means no limit. An empty resolution is taken as 1280x720 before the limit
// applies.
QSize KivoStreamManager::toLimitedResolution(const QSize &resolution, int width)
{
    QSize size = resolution.isEmpty() ? QSize(1280, 720) : resolution;
    if (width > 0 && size.width() > width) {
        const int height = int(qint64(size.height()) * width / size.width());
        // The height is rounded down to an even number, at least 2: 1366x768 limited to 640 gives
        // 359, then 358.
        size = QSize(width, qMax(2, height & ~1));
    }
    return size;
}

// Returns false when the handle does not lead to a window of ownWindow(). Otherwise it returns
// true even if nothing had to be done: mode 0 leaves a minimized window as it is.
bool KivoStreamManager::showSourceThumbnailWindow(KivoWindowHandle handle, int mode)
{
    KivoMediaJournal::record(QStringLiteral("showSourceThumbnailWindow"), {handle, mode});
    QWindow *window = KivoScreenCapture::ownWindow(handle);
    if (!window)
        return false;
    if (mode != 0 && (window->windowState() & Qt::WindowMinimized))
        window->showNormal();
    return true;
}

// The rectangle includes the window's frame. Without a window, rect keeps the caller's value.
bool KivoStreamManager::windowRect(KivoWindowHandle handle, QRect &rect) const
{
    QWindow *window = KivoScreenCapture::ownWindow(handle);
    if (!window)
        return false;
    rect = window->frameGeometry();
    return rect.isValid();
}

void KivoStreamManager::setScreenCaptureBlackBar(bool enable)
{
    KivoMediaJournal::record(QStringLiteral("setScreenCaptureBlackBar"), {enable});
    d->screen->setBlackBar(enable);
}
void KivoStreamManager::setScreenCaptureFps(int fps)
{
    KivoMediaJournal::record(QStringLiteral("setScreenCaptureFps"), {fps});
    d->screen->setFps(fps);
}

bool KivoStreamManager::setScreenCaptureScreen(const char *utf8ScreenName)
{
    // A null name is turned into an empty one here, so the journal and the screen capture both get
    // a valid string.
    const QString name = QString::fromUtf8(utf8ScreenName ? utf8ScreenName : "");
    KivoMediaJournal::record(QStringLiteral("setScreenCaptureScreen"), {name});
    return d->screen->setScreen(name);
}

void KivoStreamManager::setScreenCaptureRect(const QRect &globalRect)
{
    KivoMediaJournal::record(QStringLiteral("setScreenCaptureRect"), {globalRect});
    d->screen->setRegion(globalRect);
}
bool KivoStreamManager::setScreenCaptureWindow(KivoWindowHandle handle)
{
    KivoMediaJournal::record(QStringLiteral("setScreenCaptureWindow"), {handle});
    return d->screen->setWindow(handle);
}
void KivoStreamManager::setScreenCaptureWindowMode(int mode)
{
    KivoMediaJournal::record(QStringLiteral("setScreenCaptureWindowMode"), {mode});
    d->screen->setWindowMode(mode);
}

// Only opens or closes the gate for screen frames. It does not start the capture, and starting or
// stopping the capture does not change it, so both are needed before a picture reaches the
// auxiliary stream.
void KivoStreamManager::setCaptureReady(bool ready)
{
    KivoMediaJournal::record(QStringLiteral("setCaptureReady"), {ready});
    d->captureReady = ready;
}

bool KivoStreamManager::startScreenCapture(int fps)
{
    KivoMediaJournal::record(QStringLiteral("startScreenCapture"), {fps});
    if (d->localUserId.isEmpty()) {
        KIVO_LOG_WARN("RoomEngine", "[WARN][%s][%s] no own user, capture not started");
        return false;
    }
    // Attached before the start, so that the first frame finds its stream. A stream left from an
    // earlier capture is returned again, and after a failed start it stays attached but is not set
    // playing.
    const auto aux = attachUserStream(d->localUserId, d->localUserName, false);
    if (!d->screen->start(fps))
        return false;
    aux->enablePlay(true);
    return true;
}

// The auxiliary stream only stops playing and stays attached, ready for the next start. Detaching
// it is up to detachUserStream().
void KivoStreamManager::stopScreenCapture()
{
    KivoMediaJournal::record(QStringLiteral("stopScreenCapture"));
    d->screen->stop();
    if (const auto aux = d->streams.value(streamKey(d->localUserId, false)))
        aux->enablePlay(false);
}

bool KivoStreamManager::isScreenCapturing() const { return d->screen->isRunning(); }
bool KivoStreamManager::isCaptureReady() const { return d->captureReady; }

// Describes the target as text: "screen:" with the screen's name, "rect", "window", or an empty
// string when no target is set.
QString KivoStreamManager::screenCaptureTarget() const
{
    switch (d->screen->target()) {
    case KivoScreenCapture::Target::Screen:
        return QStringLiteral("screen:") + d->screen->screenName();
    case KivoScreenCapture::Target::Region:
        return QStringLiteral("rect");
    case KivoScreenCapture::Target::Window:
        return QStringLiteral("window");
    case KivoScreenCapture::Target::None:
        break;
    }
    return QString();
}

QRect KivoStreamManager::screenCaptureRect() const { return d->screen->region(); }
int KivoStreamManager::screenCaptureFps() const { return d->screen->fps(); }
void KivoStreamManager::setExcludedWindow(WId window, bool excluded)
{
    KivoMediaJournal::record(QStringLiteral("setExcludedWindow"), {qulonglong(window), excluded});
    d->screen->setExcluded(window, excluded);
}

void KivoStreamManager::setCoverExcludedWindow(WId window, bool excluded)
{
    KivoMediaJournal::record(QStringLiteral("setCoverExcludedWindow"), {qulonglong(window), excluded});
    d->screen->setCoverExcluded(window, excluded);
}

void KivoStreamManager::clearAllExcludedWindow()
{
    KivoMediaJournal::record(QStringLiteral("clearAllExcludedWindow"));
    d->screen->clearExcluded();
}
QList<WId> KivoStreamManager::excludedWindows() const { return d->screen->excluded(); }
QList<WId> KivoStreamManager::coverExcludedWindows() const { return d->screen->coverExcluded(); }

QVariantList KivoStreamManager::enumThumbnailWindowList() { return d->thumbnails->enumerate(); }

// The registration is kept by the thumbnail list under thumbnailId, the number that
// updateThumbnailRect() and unRegisterThumbnailWindow() take later.
bool KivoStreamManager::registerThumbnailWindow(unsigned int window, int thumbnailId, const QRectF &destination,
                                                const QRectF &visibleArea)
{
    KivoMediaJournal::record(QStringLiteral("registerThumbnailWindow"), {window, thumbnailId, destination, visibleArea});
    return d->thumbnails->registerThumbnail(window, thumbnailId, destination, visibleArea);
}

bool KivoStreamManager::updateThumbnailRect(int thumbnailId, const QRectF &destination, const QRectF &visibleArea)
{
    KivoMediaJournal::record(QStringLiteral("updateThumbnailRect"), {thumbnailId, destination, visibleArea});
    return d->thumbnails->updateRect(thumbnailId, destination, visibleArea);
}

bool KivoStreamManager::unRegisterThumbnailWindow(int thumbnailId)
{
    KivoMediaJournal::record(QStringLiteral("unRegisterThumbnailWindow"), {thumbnailId});
    return d->thumbnails->unregisterThumbnail(thumbnailId);
}
// Switches the notifying inside the thumbnail list. The signal connection itself is made once in
// the constructor and stays.
void KivoStreamManager::connectThumbnailStatusChange() { d->thumbnails->setNotifying(true); }
void KivoStreamManager::disconnectThumbnailStatusChange() { d->thumbnails->setNotifying(false); }
bool KivoStreamManager::isThumbnailStatusConnected() const { return d->thumbnails->isNotifying(); }
QHash<int, QVariantMap> KivoStreamManager::registeredThumbnails() const { return d->thumbnails->registered(); }

KivoThumbnailList *KivoStreamManager::thumbnailList() const
{
    return d->thumbnails;
}

// Has to come before the own streams are attached. attachUserStream() decides from this id whether
// a stream is an own one, and a stream attached earlier keeps its kind; the lookups for camera,
// meter and screen use the id too.
void KivoStreamManager::setLocalUser(const QString &userId, const QString &userName)
{
    d->localUserId = userId;
    d->localUserName = userName;
    d->preview->setUserName(userName);
    d->capture->setLabel(userName);
}

QString KivoStreamManager::localUserId() const { return d->localUserId; }

// Returns the user's stream and creates it on the first call. An own stream is wired to the camera
// or the screen, another member's main stream can get a test picture, and other streams are given
// no source here.
QSharedPointer<KivoStreamModelQt> KivoStreamManager::attachUserStream(const QString &userId, const QString &userName,
                                                                       bool mainStream, bool testPicture)
{
    const QString key = streamKey(userId, mainStream);
    // A repeated call changes nothing: the new name and testPicture are ignored, and no added
    // signal is sent.
    if (const auto existing = d->streams.value(key))
        return existing;
    // An empty user id is never the own one, even while no local user is set.
    const bool own = !userId.isEmpty() && userId == d->localUserId;
    const KivoStreamModelQt::Kind kind = own ? (mainStream ? KivoStreamModelQt::Kind::OwnMain
                                                           : KivoStreamModelQt::Kind::OwnAux)
                                             : KivoStreamModelQt::Kind::Remote;
    const QString streamId = QStringLiteral("stream_%1_%2").arg(userId, mainStream ? QStringLiteral("main")
                                                                                   : QStringLiteral("aux"));
    QSharedPointer<KivoStreamModelQt> stream(new KivoStreamModelQt(streamId, userId, userName, mainStream, kind));
    // Inserted before it is wired and played, because updateCapture() and updateMeter() find the
    // own stream through this table.
    d->streams.insert(key, stream);
    if (own) {
        d->wireOwnStream(stream);
        if (mainStream) {
            // The sizes are set before playing, which can start the camera.
            d->updateShownSize();
            stream->enablePlay(true);
        }
    } else if (testPicture && mainStream) {
        // Has no parent, because it is destroyed through KivoMediaThread::destroyObject() when the
        // stream is detached or the manager goes.
        auto *picture = new KivoTestPictureSource(userName);
        d->pictures.insert(key, picture);
        KivoStreamModelQt *raw = stream.data();
        d->frameConnections.insert(streamId, connect(picture, &KivoTestPictureSource::frameReady, raw,
            [raw](const QImage &frame) { raw->deliverFrame(frame); }, Qt::DirectConnection));
        // Each frame is also made at the size the member's views show it at, as the own camera's.
        d->renditionConnections.insert(streamId, connect(picture, &KivoTestPictureSource::renditionReady, raw,
            [raw](const QImage &rendition) { raw->offerRendition(rendition); }, Qt::DirectConnection));
        // The manager is the context here, so that detachUserStream() cuts this handler before it
        // destroys the picture the handler points to.
        connect(raw, &KivoStreamModelQt::shownSizeChanged, this, [picture, raw](const QSize &size) {
            picture->setShownSize(size, raw->isShownTurned());
        });
        // A moving level of its own, so that the member seems to speak now and then.
        const qint64 offset = qint64(qHash(userId) % 4000u);
        // The offset shifts each user within the 4000 ms wave, so that members do not usually rise
        // and fall together; 1000 puts one a quarter turn ahead. The level moves with the frames
        // and rests when the picture stops.
        connect(picture, &KivoTestPictureSource::frameReady, raw, [raw, offset](const QImage &) {
            raw->updateSoundLevel(KivoSoundLevelMeter::syntheticLevel(QDateTime::currentMSecsSinceEpoch() + offset));
        }, Qt::DirectConnection);
        // The picture is drawn only while the stream is producing, so members nobody watches cost
        // no drawing.
        connect(raw, &KivoStreamModelQt::producingChanged, picture, [picture](bool producing) {
            if (producing)
                picture->start();
            else
                picture->stop();
        }, Qt::DirectConnection);
    }
    KIVO_LOG("RoomEngine", "[%s][%s] stream added: %s, user: %s", qUtf8Printable(streamId), qUtf8Printable(userId));
    d->announce(streamId, userId);
    return stream;
}

// Takes the stream out of use in steps: out of the table, cut from its sources, synchronized with
// the media thread, then set to play state 0. An unknown stream is ignored without a signal.
void KivoStreamManager::detachUserStream(const QString &userId, bool mainStream)
{
    const QString key = streamKey(userId, mainStream);
    // Taken out first, so that the updates below no longer count it. The local pointer keeps it
    // alive until the end of this method.
    const auto stream = d->streams.take(key);
    if (!stream)
        return;
    // A stream without an entry gives an empty connection, for which disconnect() does nothing.
    disconnect(d->frameConnections.take(stream->id()));
    disconnect(d->renditionConnections.take(stream->id()));
    disconnect(d->sentRenditionConnections.take(stream->id()));
    disconnect(stream.data(), nullptr, this, nullptr);
    if (KivoTestPictureSource *picture = d->pictures.take(key))
        KivoMediaThread::destroyObject(picture);
    // The direct handlers hold a raw pointer to the stream, so this has to come before the shared
    // pointer can be released.
    KivoMediaThread::sync();
    stream->setPlayState(0);
    // The manager's handlers were cut above, so the stream's last state change no longer triggers
    // these updates and they are made by hand. The camera may stop or go to a smaller size now.
    d->updateShownSize();
    d->updateCapture();
    d->updateMeter();
    QPointer<KivoStreamManager> guard(this);
    const QString streamId = stream->id();
    // Carries copies of the ids, since the stream itself may be gone by the time the slots run.
    QMetaObject::invokeMethod(this, [guard, streamId, userId] {
        if (guard)
            emit guard->streamRemoved(streamId, userId);
    }, Qt::QueuedConnection);
}

void KivoStreamManager::detachUserStreams(const QString &userId)
{
    detachUserStream(userId, true);
    detachUserStream(userId, false);
}

void KivoStreamManager::detachAllStreams()
{
    // Works on a copy of the keys, because each detach changes the table. The check below covers a
    // stream that a slot has detached in the meantime.
    const auto keys = d->streams.keys();
    for (const QString &key : keys) {
        const auto stream = d->streams.value(key);
        if (stream)
            detachUserStream(stream->userId(), stream->isMainStream());
    }
}

void KivoStreamManager::setCaptureCamera(const QString &cameraId)
{
    d->cameraId = cameraId;
    d->capture->setCamera(cameraId);
}

QString KivoStreamManager::captureCamera() const { return d->cameraId; }

// The own streams stay attached and keep their play state. While suspended, the main stream no
// longer asks for camera or meter and screen frames are dropped; the preview can still keep camera
// and meter running.
void KivoStreamManager::setPublishingSuspended(bool suspended)
{
    d->suspended = suspended;
    d->updateCapture();
    d->updateMeter();
}

bool KivoStreamManager::isPublishingSuspended() const { return d->suspended; }

// Queued, so the slots run after the caller has returned. The stream id is passed on without a
// check that such a stream is attached.
void KivoStreamManager::postMediaSideInfo(const QString &streamId, int cmd, const QString &data)
{
    QPointer<KivoStreamManager> guard(this);
    QMetaObject::invokeMethod(this, [guard, streamId, cmd, data] {
        if (guard)
            emit guard->streamMediaSideInfoUpdate(streamId, cmd, data);
    }, Qt::QueuedConnection);
}
