/*
 * Plays a media file through GStreamer's playbin on a thread of its own and hands pictures,
 * position and state back as signals. KivoGstMediaDecoder's calls are posted in order to
 * KivoGstMediaPipeline, which is made, used and destroyed on that thread; its results return as
 * queued calls on the decoder's thread. GStreamer's own threads only deliver: pictures go to
 * offerFrame(), bus messages to onMessage(). A source has a serial number, raised by setSource(),
 * and results that carry an older one are dropped, so they do not show up under a new file.
 */
#include "platform/kivomediaqt/kivogstmediadecoder.h"

#include "platform/oscompat/kivolog.h"

#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

namespace {
const char kModule[] = "MeetingRoom";

// Whether GStreamer and the elements a decoder needs are there: 1 yes, 0 no, -1 not asked yet.
std::atomic<int> g_available{-1};

// Starts GStreamer (once) and looks for the elements; the reason when they are not there.
QString gstMissing()
{
    // Runs once per process, so elements installed later are not noticed until a restart.
    static const QString missing = [] {
        GError *error = nullptr;
        if (!gst_init_check(nullptr, nullptr, &error)) {
            const QString text = QString::fromUtf8(error ? error->message : "GStreamer could not start");
            g_clear_error(&error);
            return text;
        }
        for (const char *name : {"playbin", "appsink", "videoconvert"}) {
            GstElementFactory *factory = gst_element_factory_find(name);
            if (!factory)
                return QStringLiteral("the GStreamer element %1 is missing").arg(QLatin1String(name));
            gst_object_unref(factory);
        }
        return QString();
    }();
    g_available = missing.isEmpty() ? 1 : 0;
    return missing;
}

// A picture of the sink (BGRx, as its caps ask), copied out of the buffer.
QImage imageOf(GstSample *sample)
{
    GstVideoInfo info;
    if (!sample || !gst_video_info_from_caps(&info, gst_sample_get_caps(sample)))
        return QImage();
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ))
        return QImage();
    // Wraps the mapped memory, whose rows may be padded, hence the stride; copy() takes the pixels
    // before the unmap makes that memory invalid. On a little-endian machine the bytes B, G, R, x
    // are what Format_RGB32 reads: 00 00 FF xx is red.
    const QImage image = QImage(static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                                GST_VIDEO_FRAME_WIDTH(&frame), GST_VIDEO_FRAME_HEIGHT(&frame),
                                GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), QImage::Format_RGB32)
                             .copy();
    gst_video_frame_unmap(&frame);
    return image;
}
} // namespace

// The decoder's pipeline and what it knows of it; lives on the decoder's thread, where every
// function of it runs (the sink's and the bus's callbacks excepted, which only hand over).
struct KivoGstMediaPipeline
{
    explicit KivoGstMediaPipeline(KivoGstMediaDecoder *decoder)
        : decoder(decoder)
    {
    }
    ~KivoGstMediaPipeline()
    {
        unload();
        delete positionTimer;
    }

    // Tells the decoder on its own thread, unless another source was set meanwhile.
    template <typename F> void tell(F fn)
    {
        // Both are copied now, on the pipeline's thread; m_serial is compared later, on the
        // decoder's, the thread that raises it. A call still queued when the decoder is destroyed
        // is discarded by Qt.
        KivoGstMediaDecoder *d = decoder;
        const quint64 of = serial;
        QMetaObject::invokeMethod(d, [d, of, fn] {
            if (of == d->m_serial)
                fn(d);
        }, Qt::QueuedConnection);
    }

    // The sink's picture (a new one, or the one it paused on) to the decoder; on a streaming thread.
    static void handOut(GstAppSink *sink, gpointer self, bool preroll);
    void load(const QString &path, quint64 sourceSerial, int volume, int notifyMs);
    void unload();
    void play();
    void pause();
    void stop();
    void seek(qint64 ms);
    void setVolume(int volume);
    void setNotifyInterval(int ms);
    void onMessage(GstMessage *message);
    void onLoaded();
    void fail(GError *error, const char *debug);
    void reportPosition();
    void tellPosition(qint64 ms);

    KivoGstMediaDecoder *decoder;
    // Receives the bus's messages on the decoder's thread; made and deleted with the pipeline.
    QObject messages;
    GstElement *playbin = nullptr;
    QTimer *positionTimer = nullptr;
    quint64 serial = 0;
    bool loaded = false;    // prerolled once since the source was set
    bool prerolled = false; // paused or playing, prerolled since it was last loaded or stopped
    bool playing = false;   // playing asked for
    bool atEnd = false;
    // Milliseconds; -1 means none waits, since 0 is a real target.
    qint64 pendingSeek = -1;
    qint64 position = 0;
};

void KivoGstMediaPipeline::handOut(GstAppSink *sink, gpointer self, bool preroll)
{
    auto *p = static_cast<KivoGstMediaPipeline *>(self);
    GstSample *sample = preroll ? gst_app_sink_pull_preroll(sink) : gst_app_sink_pull_sample(sink);
    const QImage frame = imageOf(sample);
    if (sample)
        gst_sample_unref(sample);
    if (!frame.isNull())
        p->decoder->offerFrame(frame, p->serial);
}

// Ends the old source, builds a new playbin and asks for the paused state. That state is reached
// later, on GStreamer's threads; onMessage() learns of it through ASYNC_DONE and only then is the
// file announced as loaded.
void KivoGstMediaPipeline::load(const QString &path, quint64 sourceSerial, int volume, int notifyMs)
{
    unload();
    // Set after unload() has ended the streaming threads, which read it, and before the early
    // exits below, so that their failures carry the new source's number and are not dropped as
    // stale.
    serial = sourceSerial;
    if (path.isEmpty())
        return;
    const QString missing = gstMissing();
    if (!missing.isEmpty()) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] media files cannot be played: %s", qUtf8Printable(missing));
        tell([](KivoGstMediaDecoder *d) { emit d->failed(KivoMediaDecoder::UnsupportedError); });
        return;
    }
    GError *error = nullptr;
    gchar *uri = gst_filename_to_uri(path.toUtf8().constData(), &error);
    if (!uri) {
        g_clear_error(&error);
        tell([](KivoGstMediaDecoder *d) { emit d->failed(KivoMediaDecoder::ResourceError); });
        return;
    }
    playbin = gst_element_factory_make("playbin", nullptr);
    GstElement *sink = gst_element_factory_make("appsink", nullptr);
    GstCaps *caps = gst_caps_from_string("video/x-raw,format=BGRx");
    // sync shows a picture at its time on the clock; one buffer with drop keeps only the newest
    // when pictures come faster than they are taken.
    g_object_set(sink, "caps", caps, "sync", TRUE, "max-buffers", 1, "drop", TRUE, "enable-last-sample", FALSE, nullptr);
    gst_caps_unref(caps);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = +[](GstAppSink *appsink, gpointer self) {
        handOut(appsink, self, false);
        return GST_FLOW_OK;
    };
    callbacks.new_preroll = +[](GstAppSink *appsink, gpointer self) {
        handOut(appsink, self, true);
        return GST_FLOW_OK;
    };
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    // Pictures and sound; no subtitles drawn into the pictures.
    gst_util_set_object_arg(G_OBJECT(playbin), "flags", "video+audio+soft-volume");
    // playbin takes the sink over, so releasing playbin releases both. The volume goes from 0..100
    // to 0.0..1.0: 35 gives 0.35, 150 gives 1.0.
    g_object_set(playbin, "uri", uri, "video-sink", sink, "volume", qBound(0, volume, 100) / 100.0, nullptr);
    g_free(uri);
    GstBus *bus = gst_element_get_bus(playbin);
    gst_bus_set_sync_handler(bus, +[](GstBus *, GstMessage *message, gpointer self) {
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR:
        case GST_MESSAGE_EOS:
        case GST_MESSAGE_ASYNC_DONE:
        case GST_MESSAGE_DURATION_CHANGED: {
            auto *p = static_cast<KivoGstMediaPipeline *>(self);
            // Posted to the pipeline's own receiver: a message still on its way when the
            // pipeline goes (its teardown posts some too) goes with it, and so does its hold.
            const std::shared_ptr<GstMessage> held(gst_message_ref(message), gst_message_unref);
            const quint64 of = p->serial;
            QMetaObject::invokeMethod(&p->messages, [p, of, held] {
                if (of == p->serial && p->playbin)
                    p->onMessage(held.get());
            }, Qt::QueuedConnection);
            break;
        }
        default:
            break;
        }
        // Dropped here, so released here: a message left behind would keep its element, and
        // with it the whole pipeline, after unload().
        gst_message_unref(message);
        return GST_BUS_DROP;
    }, this, nullptr);
    gst_object_unref(bus);
    // Before the state change: play(), pause(), stop(), fail() and onMessage() use the timer
    // without checking that it exists.
    setNotifyInterval(notifyMs);
    // Paused at its start: loaded, its first picture out.
    prerolled = false;
    gst_element_set_state(playbin, GST_STATE_PAUSED);
}

// Ends the source and returns the playback fields to their starting values; with no playbin they
// already have them. The timer is stopped but kept for the next load.
void KivoGstMediaPipeline::unload()
{
    if (positionTimer)
        positionTimer->stop();
    if (!playbin)
        return;
    // Its threads end here: no callback of this pipeline runs after it.
    gst_element_set_state(playbin, GST_STATE_NULL);
    GstBus *bus = gst_element_get_bus(playbin);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(playbin);
    playbin = nullptr;
    loaded = prerolled = playing = atEnd = false;
    pendingSeek = -1;
    position = 0;
}

void KivoGstMediaPipeline::onMessage(GstMessage *message)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: {
        GError *error = nullptr;
        gchar *debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        fail(error, debug);
        g_clear_error(&error);
        g_free(debug);
        break;
    }
    case GST_MESSAGE_EOS:
        playing = false;
        atEnd = true;
        positionTimer->stop();
        reportPosition();
        tell([](KivoGstMediaDecoder *d) {
            emit d->statusChanged(KivoMediaDecoder::EndOfMedia);
            d->setState(KivoMediaDecoder::Stopped);
        });
        break;
    case GST_MESSAGE_ASYNC_DONE:
        // Elements inside playbin can send such a message too; only playbin's own means that the
        // whole pipeline is ready.
        if (GST_MESSAGE_SRC(message) != GST_OBJECT(playbin))
            break;
        // Set before the waiting seek below, which would otherwise only be put off again.
        // ASYNC_DONE also follows a flushing seek and a restart after stop(), hence the loaded
        // check. Example: stop(), seek(5000) and play() leave 5000 waiting, and the seek happens
        // here.
        prerolled = true;
        if (!loaded)
            onLoaded();
        if (pendingSeek >= 0) {
            const qint64 ms = pendingSeek;
            pendingSeek = -1;
            seek(ms);
        }
        break;
    case GST_MESSAGE_DURATION_CHANGED: {
        gint64 duration = 0;
        // The message brings no value, so it is asked for; before loading, onLoaded() does that.
        // Nanoseconds become milliseconds: 1500000000 gives 1500.
        if (loaded && gst_element_query_duration(playbin, GST_FORMAT_TIME, &duration) && duration >= 0)
            tell([ms = qint64(duration / GST_MSECOND)](KivoGstMediaDecoder *d) { emit d->durationChanged(ms); });
        break;
    }
    default:
        break;
    }
}

void KivoGstMediaPipeline::onLoaded()
{
    loaded = true;
    gint64 duration = 0;
    const qint64 ms = gst_element_query_duration(playbin, GST_FORMAT_TIME, &duration) && duration >= 0
        ? qint64(duration / GST_MSECOND) : 0;
    gint videos = 0;
    g_object_get(playbin, "n-video", &videos, nullptr);
    // One posted call keeps the order: whoever hears Loaded has already been told the length, 0
    // when unknown, and whether there is video to expect.
    tell([ms, video = videos > 0](KivoGstMediaDecoder *d) {
        emit d->durationChanged(ms);
        if (video)
            emit d->videoAvailableChanged(true);
        emit d->statusChanged(KivoMediaDecoder::Loaded);
    });
}

// Sorts the error by domain, then by code. A file whose type or container cannot be read is told
// as the status InvalidMedia instead of as a failure; what no case names stays OtherError.
void KivoGstMediaPipeline::fail(GError *error, const char *debug)
{
    KIVO_LOG_WARN(kModule, "[WARN][%s][%s] media file: %s (%s)", error ? error->message : "error", debug ? debug : "");
    int kind = KivoMediaDecoder::OtherError;
    bool invalid = false;
    if (error && error->domain == GST_RESOURCE_ERROR) {
        kind = error->code == GST_RESOURCE_ERROR_NOT_AUTHORIZED ? KivoMediaDecoder::AccessDeniedError
                                                                : KivoMediaDecoder::ResourceError;
    } else if (error && error->domain == GST_STREAM_ERROR) {
        switch (error->code) {
        case GST_STREAM_ERROR_TYPE_NOT_FOUND:
        case GST_STREAM_ERROR_WRONG_TYPE:
        case GST_STREAM_ERROR_DEMUX:
            invalid = true;
            break;
        case GST_STREAM_ERROR_CODEC_NOT_FOUND:
        case GST_STREAM_ERROR_DECODE:
        case GST_STREAM_ERROR_FORMAT:
            kind = KivoMediaDecoder::FormatError;
            break;
        default:
            break;
        }
    } else if (error && error->domain == GST_CORE_ERROR && error->code == GST_CORE_ERROR_MISSING_PLUGIN) {
        kind = KivoMediaDecoder::UnsupportedError;
    }
    // Stopped where it failed; playing it again starts it anew.
    gst_element_set_state(playbin, GST_STATE_READY);
    playing = prerolled = false;
    positionTimer->stop();
    tell([invalid, kind](KivoGstMediaDecoder *d) {
        if (invalid)
            emit d->statusChanged(KivoMediaDecoder::InvalidMedia);
        else
            emit d->failed(kind);
        d->setState(KivoMediaDecoder::Stopped);
    });
}

void KivoGstMediaPipeline::play()
{
    if (!playbin)
        return;
    // At the end the pipeline is still in the playing state, so asking for that again would do
    // nothing; the flushing seek is what gets it going.
    if (atEnd) {
        atEnd = false;
        seek(0);
    }
    playing = true;
    gst_element_set_state(playbin, GST_STATE_PLAYING);
    positionTimer->start();
}

void KivoGstMediaPipeline::pause()
{
    if (!playbin)
        return;
    playing = false;
    positionTimer->stop();
    gst_element_set_state(playbin, GST_STATE_PAUSED);
    reportPosition();
}

void KivoGstMediaPipeline::stop()
{
    if (!playbin)
        return;
    playing = prerolled = atEnd = false;
    positionTimer->stop();
    // Back at the start: the next play or pause loads it there again.
    gst_element_set_state(playbin, GST_STATE_READY);
    // Told outright, as a pipeline in READY has no position to ask for.
    tellPosition(0);
}

void KivoGstMediaPipeline::seek(qint64 ms)
{
    if (!playbin)
        return;
    if (!prerolled) {
        // Taken once it is loaded (again).
        pendingSeek = ms;
        return;
    }
    atEnd = false;
    // FLUSH drops what is already decoded, so the jump takes effect at once and, when paused,
    // brings out the picture of the new place. The position is told only if the seek was accepted;
    // 2500 ms is sent as 2500000000 ns.
    if (gst_element_seek_simple(playbin, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                ms * GST_MSECOND))
        tellPosition(ms);
}

void KivoGstMediaPipeline::setVolume(int volume)
{
    if (playbin)
        g_object_set(playbin, "volume", qBound(0, volume, 100) / 100.0, nullptr);
}

void KivoGstMediaPipeline::setNotifyInterval(int ms)
{
    if (!positionTimer) {
        // A child of m_context, as the timer has to live on the pipeline's thread; the pipeline's
        // destructor deletes it there, so it cannot fire into a pipeline that is gone.
        positionTimer = new QTimer(decoder->m_context);
        QObject::connect(positionTimer, &QTimer::timeout, positionTimer, [this] { reportPosition(); });
    }
    // At least 10 ms: an interval of 0 would fire without pause.
    positionTimer->setInterval(qMax(10, ms));
}

void KivoGstMediaPipeline::reportPosition()
{
    gint64 now = 0;
    if (playbin && gst_element_query_position(playbin, GST_FORMAT_TIME, &now) && now >= 0)
        tellPosition(qint64(now / GST_MSECOND));
}

void KivoGstMediaPipeline::tellPosition(qint64 ms)
{
    if (ms == position)
        return;
    position = ms;
    tell([ms](KivoGstMediaDecoder *d) { emit d->positionChanged(ms); });
}

KivoGstMediaDecoder::KivoGstMediaDecoder(QObject *parent)
    : KivoMediaDecoder(parent)
{
}

KivoGstMediaDecoder::~KivoGstMediaDecoder()
{
    if (!m_thread)
        return;
    // The pipeline ends on its thread (its streaming threads with it) before the decoder goes.
    QMetaObject::invokeMethod(m_context, [this] {
        // Calls run in the order they were posted, so the pipeline's making and the earlier calls
        // come first. The wait would never end if the decoder were destroyed on m_thread itself.
        m_pipeline.reset();
    }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_context;
    delete m_thread;
}

// Runs fn on the pipeline's thread and returns at once. The first call starts the thread and posts
// the pipeline's making ahead of fn, so m_pipeline is set by the time fn runs.
template <typename F> void KivoGstMediaDecoder::onPipeline(F fn)
{
    if (!m_thread) {
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("KivoMediaFile"));
        m_context = new QObject;
        m_context->moveToThread(m_thread);
        m_thread->start();
        QMetaObject::invokeMethod(m_context, [this] { m_pipeline = std::make_unique<KivoGstMediaPipeline>(this); },
                                  Qt::QueuedConnection);
    }
    QMetaObject::invokeMethod(m_context, [this, fn] { fn(*m_pipeline); }, Qt::QueuedConnection);
}

bool KivoGstMediaDecoder::isAvailable() const
{
    // Until a first file has been loaded the answer is not known (-1) and counts as yes.
    return g_available != 0;
}

void KivoGstMediaDecoder::setSource(const QString &path)
{
    // Raised before the old picture is cleared: a late picture of the old source is then refused
    // by offerFrame() instead of slipping in after the clearing.
    const quint64 serial = ++m_serial;
    {
        QMutexLocker lock(&m_frameLock);
        m_latest = QImage();
    }
    setState(Stopped);
    if (!m_thread && path.isEmpty())
        return;
    onPipeline([path, serial, volume = m_volume, notifyMs = m_notifyMs](KivoGstMediaPipeline &p) {
        p.load(path, serial, volume, notifyMs);
    });
}

void KivoGstMediaDecoder::play()
{
    if (!m_thread)
        return;
    // Told at once, before the pipeline has acted; an error or the end later brings it back to
    // Stopped.
    setState(Playing);
    onPipeline([](KivoGstMediaPipeline &p) { p.play(); });
}

void KivoGstMediaDecoder::pause()
{
    if (!m_thread)
        return;
    setState(Paused);
    onPipeline([](KivoGstMediaPipeline &p) { p.pause(); });
}

void KivoGstMediaDecoder::stop()
{
    setState(Stopped);
    if (m_thread)
        onPipeline([](KivoGstMediaPipeline &p) { p.stop(); });
}

void KivoGstMediaDecoder::setPosition(qint64 ms)
{
    // Below 0 becomes 0, as -1 would read as no waiting seek.
    if (m_thread)
        onPipeline([ms = qMax<qint64>(0, ms)](KivoGstMediaPipeline &p) { p.seek(ms); });
}

void KivoGstMediaDecoder::setVolume(int volume)
{
    // Kept for the next load as well, whether or not the thread runs.
    m_volume = qBound(0, volume, 100);
    if (m_thread)
        onPipeline([volume = m_volume](KivoGstMediaPipeline &p) { p.setVolume(volume); });
}

void KivoGstMediaDecoder::setNotifyInterval(int ms)
{
    m_notifyMs = ms;
    if (m_thread)
        onPipeline([ms](KivoGstMediaPipeline &p) { p.setNotifyInterval(ms); });
}

void KivoGstMediaDecoder::setState(int state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

// Keeps only the newest picture and at most one queued delivery. When three pictures arrive before
// the decoder's thread gets round to them, the first posts the call, the second and third replace
// m_latest, and frameReady goes out once with the third.
void KivoGstMediaDecoder::offerFrame(const QImage &frame, quint64 serial)
{
    {
        QMutexLocker lock(&m_frameLock);
        if (serial != m_serial)
            return;
        m_latest = frame;
        if (m_frameQueued)
            return;
        m_frameQueued = true;
    }
    QMetaObject::invokeMethod(this, [this] {
        QImage latest;
        {
            QMutexLocker lock(&m_frameLock);
            latest.swap(m_latest);
            m_frameQueued = false;
        }
        // Null when setSource() cleared the picture while this call was queued. Emitted outside
        // the lock, since a slot that calls setSource() takes it too.
        if (!latest.isNull())
            emit frameReady(latest);
    }, Qt::QueuedConnection);
}
