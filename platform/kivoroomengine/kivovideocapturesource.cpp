/*
 * Feeds the own picture from one of two producers: a camera opened through the media backend, or
 * the test picture when the backend gives none. Setters store their value in d and pass it to a
 * test picture that already exists; restart() drops the current producer and sets up the next one
 * from the stored values. Producers' frame signals are chained straight to this object's signals,
 * so receivers are called on the producing thread. The file-level list and camera name let one
 * static call switch all existing sources.
 */
#include "platform/kivoroomengine/kivovideocapturesource.h"

#include "platform/kivomeetingroom/kivocameracapture.h"
#include "platform/kivomeetingroom/kivomediabackend.h"
#include "platform/kivoroomengine/kivodevicemanager.h"
#include "platform/kivoroomengine/kivomediatypes.h"
#include "platform/kivoroomengine/kivomediathread.h"
#include "platform/kivoroomengine/kivotestpicturesource.h"
#include "platform/oscompat/kivolog.h"


namespace {
// GUI thread only.
QList<KivoVideoCaptureSource *> s_sources;
// Also the starting camera of sources created later.
QString s_selectedCamera;
} // namespace

class KivoVideoCaptureSourcePrivate
{
public:
    // Compared by setCamera(), so naming the same camera again does not reopen it.
    QString cameraId;
    QString label;
    QSize size{640, 360};
    // Empty means not known, and pictureSize() then gives the full resolution.
    QSize needed;
    // The size a running camera was asked for.
    QSize cameraSize;
    // A camera takes this only when it is opened; a test picture follows it at once.
    int fps = kKivoDefaultFramerate;
    QSize shownSize;
    bool shownTurned = false;
    QSize sentSize;
    bool running = false;
    // Built at the first need and then kept, stopped, while a camera is in use. It has no parent,
    // so the destructor has to dispose of it.
    KivoTestPictureSource *picture = nullptr;
    KivoCameraCapture *camera = nullptr;
};

KivoVideoCaptureSource::KivoVideoCaptureSource(QObject *parent)
    : QObject(parent)
    , d(new KivoVideoCaptureSourcePrivate)
{
    d->cameraId = s_selectedCamera;
    s_sources.append(this);
}

void KivoVideoCaptureSource::setSelectedCamera(const QString &cameraId)
{
    s_selectedCamera = cameraId;
    for (KivoVideoCaptureSource *source : qAsConst(s_sources))
        source->setCamera(cameraId);
}

QString KivoVideoCaptureSource::selectedCamera()
{
    return s_selectedCamera;
}

KivoVideoCaptureSource::~KivoVideoCaptureSource()
{
    // Taken off the list first, so that setSelectedCamera() can no longer reach this object.
    s_sources.removeAll(this);
    delete d->camera;
    if (d->picture) {
        // Frames may be on their way on the media thread: end them before going away.
        disconnect(d->picture, nullptr, this, nullptr);
        KivoMediaThread::destroyObject(d->picture);
    }
    delete d;
}

void KivoVideoCaptureSource::setCamera(const QString &cameraId)
{
    if (d->cameraId == cameraId)
        return;
    d->cameraId = cameraId;
    if (d->running)
        restart();
}

QString KivoVideoCaptureSource::camera() const { return d->cameraId; }
// Tells of the open camera, not the chosen name: false while stopped, whatever camera() says.
bool KivoVideoCaptureSource::usesRealCamera() const { return d->camera != nullptr; }

void KivoVideoCaptureSource::setLabel(const QString &label)
{
    d->label = label;
    if (d->picture)
        d->picture->setLabel(label);
}

void KivoVideoCaptureSource::setResolution(const QSize &size)
{
    // An empty size is ignored here, while in setNeededSize() it removes the limit.
    if (size.isEmpty() || size == d->size)
        return;
    d->size = size;
    applyPictureSize();
}

QSize KivoVideoCaptureSource::resolution() const { return d->size; }

void KivoVideoCaptureSource::setNeededSize(const QSize &size)
{
    if (size == d->needed)
        return;
    d->needed = size;
    applyPictureSize();
}

QSize KivoVideoCaptureSource::neededSize() const { return d->needed; }

QSize KivoVideoCaptureSource::pictureSize() const
{
    return pictureSizeFor(d->size, d->needed);
}

// Compares the two shares by cross-multiplying in 64 bits, so nothing is lost to division. For
// 1280x720 and a needed 400x300, 400*720 = 288000 is less than 300*1280 = 384000, so the height
// decides: h = 300, w = 533.3 rounded up to 534.
QSize KivoVideoCaptureSource::pictureSizeFor(const QSize &resolution, const QSize &needed)
{
    if (resolution.isEmpty() || needed.isEmpty())
        return resolution;
    const qint64 rw = resolution.width();
    const qint64 rh = resolution.height();
    qint64 w = 0;
    qint64 h = 0;
    // The side that needs the larger share of the resolution decides; the other follows the shape.
    if (qint64(needed.width()) * rh >= qint64(needed.height()) * rw) {
        w = needed.width();
        // Adding rw - 1 rounds the division up; rounding down could leave the picture a line short
        // of the needed size.
        h = (w * rh + rw - 1) / rw;
    } else {
        h = needed.height();
        w = (h * rw + rh - 1) / rh;
    }
    // Odd sides grow by one, never shrink, so the needed size stays covered.
    w += w & 1;
    h += h & 1;
    // A side that reaches the resolution ends the shrinking: pictures are never made larger than
    // it.
    if (w >= rw || h >= rh)
        return resolution;
    return QSize(int(w), int(h));
}

void KivoVideoCaptureSource::applyPictureSize()
{
    const QSize size = pictureSize();
    if (d->picture)
        d->picture->setResolution(size);
    // Compared with the size asked for at opening. A camera opened at 640x360 stays open when
    // 320x180 is enough.
    if (d->camera && (size.width() > d->cameraSize.width() || size.height() > d->cameraSize.height()))
        restart();
}

void KivoVideoCaptureSource::setFramerate(int fps)
{
    if (fps <= 0 || fps == d->fps)
        return;
    d->fps = fps;
    if (d->picture)
        d->picture->setFramerate(fps);
}

int KivoVideoCaptureSource::framerate() const { return d->fps; }

void KivoVideoCaptureSource::setShownSize(const QSize &size, bool turned)
{
    if (size == d->shownSize && turned == d->shownTurned)
        return;
    d->shownSize = size;
    d->shownTurned = turned;
    if (d->picture)
        d->picture->setShownSize(size, turned);
}

QSize KivoVideoCaptureSource::shownSize() const { return d->shownSize; }

void KivoVideoCaptureSource::setSentSize(const QSize &size)
{
    if (size == d->sentSize)
        return;
    d->sentSize = size;
    if (d->picture)
        d->picture->setSentSize(size);
}

QSize KivoVideoCaptureSource::sentSize() const { return d->sentSize; }

void KivoVideoCaptureSource::setRunning(bool running)
{
    // A plain flag, not a count: one setRunning(false) stops the source however often it was
    // started.
    if (d->running == running)
        return;
    d->running = running;
    restart();
}

bool KivoVideoCaptureSource::isRunning() const { return d->running; }

void KivoVideoCaptureSource::restart()
{
    if (d->camera) {
        // Frames may still come from its delivery thread until it is gone.
        disconnect(d->camera, nullptr, this, nullptr);
        // Deferred, because this can be reached from the camera's own failed signal, when a
        // cameraError listener picks another camera.
        d->camera->deleteLater();
        d->camera = nullptr;
    }
    if (d->picture)
        d->picture->stop();
    if (!d->running)
        return;

    // Kept for applyPictureSize(), which measures later needs against it.
    d->cameraSize = pictureSize();
    d->camera = KivoMediaBackend::instance()->openCamera(d->cameraId, d->cameraSize, d->fps, this);
    if (d->camera) {
        connect(d->camera, &KivoCameraCapture::frameReady, this, &KivoVideoCaptureSource::frameReady,
                Qt::DirectConnection);
        connect(d->camera, &KivoCameraCapture::failed, this, [this](int error, bool notSupported) {
            KIVO_LOG_WARN("RoomEngine", "[WARN][%s][%s] camera error: %d", error);
            const int code = notSupported ? kKivoDeviceErrorNoDevice : -1;
            emit cameraError(code);
            KivoDeviceManager::reportDeviceErrorToAll(QStringLiteral("camera"), code);
        });
        d->camera->start();
        return;
    }

    // Connected only once, when built; connecting at each restart would deliver every frame
    // several times.
    if (!d->picture) {
        d->picture = new KivoTestPictureSource(d->label);
        connect(d->picture, &KivoTestPictureSource::frameReady, this, &KivoVideoCaptureSource::frameReady,
                Qt::DirectConnection);
        connect(d->picture, &KivoTestPictureSource::renditionReady, this, &KivoVideoCaptureSource::renditionReady,
                Qt::DirectConnection);
        connect(d->picture, &KivoTestPictureSource::sentRenditionReady, this,
                &KivoVideoCaptureSource::sentRenditionReady, Qt::DirectConnection);
    }
    // Setters called before the picture existed reached only d, so all values are handed over
    // before the first frame is made.
    d->picture->setShownSize(d->shownSize, d->shownTurned);
    d->picture->setSentSize(d->sentSize);
    d->picture->setLabel(d->label);
    d->picture->setResolution(pictureSize());
    d->picture->setFramerate(d->fps);
    d->picture->start();
}
