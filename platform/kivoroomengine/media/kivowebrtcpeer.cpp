#include "platform/kivoroomengine/media/kivowebrtcpeer.h"

#include "platform/kivoroomengine/kivopackedframe.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/media/kivopicturepool.h"
#include "platform/oscompat/kivolog.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QHostAddress>
#include <QMutex>
#include <QSemaphore>
#include <QPointer>
#include <QSet>
#include <QtConcurrent>

#include <atomic>
#include <future>
#include <cmath>

#define GST_USE_UNSTABLE_API
#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/video/video.h>
#include <gst/webrtc/webrtc.h>

namespace {
const char kModule[] = "RoomEngine";

// Whether a sound server takes capture clients (pulsesrc can open): asked once, on a thread of
// its own that starts when GStreamer is first found ready (opening may wait on the sound server).
std::shared_future<bool> &soundServerProbe()
{
    static std::shared_future<bool> probe = std::async(std::launch::async, [] {
        GstElement *element = gst_element_factory_make("pulsesrc", nullptr);
        if (!element)
            return false;
        const bool ok = gst_element_set_state(element, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
        gst_element_set_state(element, GST_STATE_NULL);
        gst_object_unref(element);
        return ok;
    }).share();
    return probe;
}

bool soundServerReachable()
{
    // Asked long before (at the media's join); its answer is there by the time a publisher is built.
    return soundServerProbe().get();
}

bool niceAgentsHooked();

QFuture<QString> &gstStart();

// The SHA-256 fingerprint of a PEM certificate, as SDP's "a=fingerprint" writes it (empty when
// the text holds none).
QString certificateFingerprint(const QByteArray &pem)
{
    static const QByteArray begin = QByteArrayLiteral("-----BEGIN CERTIFICATE-----");
    static const QByteArray end = QByteArrayLiteral("-----END CERTIFICATE-----");
    const int from = pem.indexOf(begin);
    const int to = from < 0 ? -1 : pem.indexOf(end, from);
    if (to < 0)
        return QString();
    const QByteArray der = QByteArray::fromBase64(pem.mid(from + begin.size(), to - from - begin.size()).simplified());
    if (der.isEmpty())
        return QString();
    return QString::fromLatin1(QCryptographicHash::hash(der, QCryptographicHash::Sha256).toHex(':').toUpper());
}

// The DTLS key and certificate of this process (a 2048-bit RSA key on this GStreamer, a fraction
// of a second and more on a busy machine), made once, on a thread of the pool, as GStreamer has
// started: GStreamer's DTLS elements make it with the first of them and every later one, each
// peer's included, takes that one. A peer that comes before it is made waits for it on
// GStreamer's threads (its answer or offer needs the fingerprint), never on the GUI thread. Only
// called once GStreamer has started. Answers the certificate's fingerprint (empty: none made).
QFuture<QString> &dtlsKey()
{
    static QFuture<QString> made = QtConcurrent::run([] {
        QString fingerprint;
        if (GstElement *dtls = gst_element_factory_make("dtlsdec", nullptr)) {
            gchar *pem = nullptr;
            g_object_get(dtls, "pem", &pem, nullptr);
            fingerprint = certificateFingerprint(QByteArray(pem));
            g_free(pem);
            gst_object_unref(dtls);
        }
        KIVO_LOG(kModule, "[%s][%s] DTLS certificate made");
        return fingerprint;
    });
    return made;
}

// GStreamer started on a thread of its own, once, so that no other thread waits on it: the
// library starts (reading, or on a first run making, the user's plugin registry, which may take
// seconds), the elements a peer needs are looked for and their plugins loaded, libnice's agents
// are hooked and the sound server is asked for, while the DTLS key is made beside. Answers why
// the media cannot work (empty when it can).
QFuture<QString> &gstStart()
{
    static QFuture<QString> started = QtConcurrent::run([] {
        GError *error = nullptr;
        if (!gst_init_check(nullptr, nullptr, &error)) {
            const QString text = QString::fromUtf8(error ? error->message : "GStreamer could not start");
            g_clear_error(&error);
            return text;
        }
        // Beside the plugins' loading, not on the first connection's way.
        dtlsKey();
        for (const char *name : {"webrtcbin", "nicesrc", "vp8enc", "vp8dec", "opusenc", "opusdec", "rtpvp8pay",
                                 "rtpvp8depay", "rtpopuspay", "rtpopusdepay", "appsrc", "appsink", "audiotestsrc",
                                 "level", "videoconvert", "audioconvert", "audioresample", "valve"}) {
            GstElementFactory *factory = gst_element_factory_find(name);
            if (!factory)
                return QStringLiteral("the GStreamer element %1 is missing").arg(QLatin1String(name));
            // Its plugin loaded here, not when the first pipeline is built.
            if (GstPluginFeature *loaded = gst_plugin_feature_load(GST_PLUGIN_FEATURE(factory)))
                gst_object_unref(loaded);
            gst_object_unref(factory);
        }
        soundServerProbe();
        niceAgentsHooked();
        KIVO_LOG(kModule, "[%s][%s] GStreamer started");
        return QString();
    });
    return started;
}

bool gstReady(QString *why)
{
    const QString failure = gstStart().result();
    if (why)
        *why = failure;
    return failure.isEmpty();
}

// The address of a candidate line ("candidate:F C udp P ADDRESS PORT typ ...").
QString candidateAddress(const QString &candidate)
{
    return candidate.split(QLatin1Char(' ')).value(4);
}

// libnice's agents of this process. webrtcbin makes its agent when it is made and offers no
// way to it, so every agent is caught as it is constructed: UPnP goes off there (before anything
// could gather), the live ones are counted, and those constructed by a thread while it builds a
// pipeline are handed to that pipeline.
struct NiceAgents
{
    QMutex lock;
    QSet<GObject *> live;
    void (*constructed)(GObject *) = nullptr;
};

NiceAgents &niceAgents()
{
    static NiceAgents agents;
    return agents;
}

thread_local QList<GObject *> *t_agentsBuilt = nullptr;

void niceAgentConstructed(GObject *agent)
{
    NiceAgents &agents = niceAgents();
    if (agents.constructed)
        agents.constructed(agent);
    g_object_set(agent, "upnp", FALSE, nullptr);
    {
        QMutexLocker lock(&agents.lock);
        agents.live.insert(agent);
    }
    g_object_weak_ref(agent, +[](gpointer, GObject *gone) {
        QMutexLocker lock(&niceAgents().lock);
        niceAgents().live.remove(gone);
    }, nullptr);
    if (t_agentsBuilt)
        t_agentsBuilt->append(agent);
}

// Hooks the construction of libnice's agents, once; false when their type is not to be found.
bool niceAgentsHooked()
{
    static const bool hooked = [] {
        // A webrtcbin made once loads its ICE and with it the agent's type (that first agent,
        // never started, gathers nothing).
        GstElement *probe = gst_element_factory_make("webrtcbin", nullptr);
        const GType type = g_type_from_name("NiceAgent");
        bool ok = false;
        if (type && g_type_is_a(type, G_TYPE_OBJECT)) {
            auto *klass = static_cast<GObjectClass *>(g_type_class_ref(type)); // kept for good
            niceAgents().constructed = klass->constructed;
            klass->constructed = niceAgentConstructed;
            ok = true;
        }
        if (probe)
            gst_object_unref(probe);
        return ok;
    }();
    return hooked;
}

// Whether a picture of `size` shown at `view` keeps its shape: one of the view's sides that the
// picture's shape gives for the view's other side lies within a pixel of the view's own (views
// lay a picture out at whole pixels, so a view twice the picture's size may be a pixel off its
// shape, two of the picture's halves).
bool sameShape(const QSize &size, const QSize &view)
{
    const qint64 cross = qAbs(qint64(size.width()) * view.height() - qint64(size.height()) * view.width());
    return !size.isEmpty() && !view.isEmpty() && cross <= qMax(size.width(), size.height());
}

} // namespace

// What webrtcbin's replies to the peer's promises (a description made or set, statistics)
// reach: the peer's private part while its pipeline lives, nothing once it stopped. A reply
// comes on webrtcbin's threads, maybe after the peer stopped or was destroyed; each promise
// holds this, and stop() empties it (waiting for a reply being handled) before it ends the
// pipeline. Recursive: a reply handled may make a promise that webrtcbin replies to at once.
struct KivoWebRtcPeerLife
{
    QRecursiveMutex lock;
    KivoWebRtcPeerPrivate *d = nullptr;
};

class KivoWebRtcPeerPrivate
{
public:
    KivoWebRtcPeerPrivate(KivoWebRtcPeer *q, KivoWebRtcPeer::Role role, const KivoWebRtcPeer::Settings &settings)
        : q(q), guard(q), role(role), settings(settings)
    {
    }

    // Runs fn on the GUI thread while the peer lives and, unless it reports a failure to build,
    // while the pipeline that posted it runs: what comes after stop() is dropped.
    template <typename F> void post(F fn, bool whileRunning = true)
    {
        QPointer<KivoWebRtcPeer> g = guard;
        std::shared_ptr<KivoWebRtcPeerLife> l = whileRunning ? life : nullptr;
        QMetaObject::invokeMethod(q, [g, l, fn] {
            if (g && (!l || l->d))
                fn(g.data());
        }, Qt::QueuedConnection);
    }

    bool build();
    // A promise whose reply goes to reply(), on webrtcbin's thread, while the pipeline lives;
    // one that comes later is dropped. reply() does not release the promise.
    GstPromise *promise(void (*reply)(KivoWebRtcPeerPrivate *d, GstPromise *promise));
    // Sets up the ICE agent; false when its UPnP is not known to be off (the peer must not start).
    bool configureIce(GObject *agent);
    void onNegotiationNeeded();
    // The remote description is set (webrtcbin's thread): an offer is answered.
    void onRemoteSet(GstPromise *promise, bool answerIt);
    // An offer or answer webrtcbin made ("offer" / "answer"): set locally and handed out.
    void onDescriptionCreated(GstPromise *promise, const char *kind);
    void onIceCandidate(guint mline, const gchar *candidate);
    void onPadAdded(GstPad *pad);
    void onSample(GstAppSink *sink);
    void onBusMessage(GstMessage *message);
    void onStats(const GstStructure *stats);
    void sendLocal(GstWebRTCSessionDescription *description);

    KivoWebRtcPeer *q;
    QPointer<KivoWebRtcPeer> guard;
    KivoWebRtcPeer::Role role;
    KivoWebRtcPeer::Settings settings;
    GstElement *pipeline = nullptr;
    GstElement *webrtc = nullptr;
    GstElement *videoSource = nullptr;
    GstElement *valve = nullptr;
    QMutex sinkLock;
    KivoWebRtcPeer::FrameSink frameSink;
    QSize frameSize; // sinkLock
    QRect framePart; // sinkLock
    KivoWebRtcPeer::LevelSink levelSink;
    std::atomic<bool> audioSending{true};
    std::atomic<quint64> frames{0};
    // publisher: bytes of the video going out (its RTP packets), apart from the sound's
    std::atomic<quint64> videoBytes{0};
    quint64 lastVideoBytes = 0;
    // statistics between two requests
    quint64 lastBytes = 0;
    quint64 lastFrames = 0;
    QElapsedTimer statsClock;
    // that of the pipeline running now (none while stopped)
    std::shared_ptr<KivoWebRtcPeerLife> life;
};

GstPromise *KivoWebRtcPeerPrivate::promise(void (*reply)(KivoWebRtcPeerPrivate *d, GstPromise *promise))
{
    struct Pending
    {
        std::shared_ptr<KivoWebRtcPeerLife> life;
        void (*reply)(KivoWebRtcPeerPrivate *, GstPromise *);
    };
    return gst_promise_new_with_change_func(+[](GstPromise *p, gpointer data) {
        auto *pending = static_cast<Pending *>(data);
        {
            QMutexLocker lock(&pending->life->lock);
            if (pending->life->d)
                pending->reply(pending->life->d, p);
        }
        gst_promise_unref(p);
    }, new Pending{life, reply}, +[](gpointer data) { delete static_cast<Pending *>(data); });
}

bool KivoWebRtcPeerPrivate::build()
{
    QString why;
    if (!gstReady(&why)) {
        post([why](KivoWebRtcPeer *p) { emit p->failed(why); }, false);
        return false;
    }
    QString description = QStringLiteral("webrtcbin name=webrtc bundle-policy=max-bundle");
    if (role == KivoWebRtcPeer::Role::Publisher) {
        const QSize size = settings.sentVideoSize();
        const int fps = qBound(1, settings.framerate, 60);
        description += QStringLiteral(
            " appsrc name=video is-live=true format=time do-timestamp=true max-buffers=2"
            " caps=video/x-raw,format=I420,width=%1,height=%2,framerate=%3/1,colorimetry=bt601"
            " ! queue max-size-buffers=2 leaky=downstream"
            " ! vp8enc deadline=1 cpu-used=8 end-usage=cbr target-bitrate=%4 keyframe-max-dist=%5 error-resilient=partitions"
            " ! rtpvp8pay name=vpay pt=96 picture-id-mode=15-bit"
            " ! application/x-rtp,media=video,encoding-name=VP8,payload=96,clock-rate=90000 ! webrtc.")
                           .arg(size.width()).arg(size.height()).arg(fps).arg(settings.bitrate).arg(fps * 2);
        if (settings.audio)
            description += QStringLiteral(" %1 ! application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000 ! webrtc.")
                               .arg(KivoWebRtcPeer::sentSoundBranch(soundServerReachable() ? settings.microphone : QString()));
    }
    if (!niceAgentsHooked()) {
        post([](KivoWebRtcPeer *p) { emit p->failed(QStringLiteral("libnice's agent type was not found: UPnP could not be switched off, no media connection is made")); }, false);
        return false;
    }
    GError *error = nullptr;
    QList<GObject *> agentsBuilt;
    t_agentsBuilt = &agentsBuilt;
    GstElement *elements = gst_parse_launch_full(description.toUtf8().constData(), nullptr, GST_PARSE_FLAG_PLACE_IN_BIN, &error);
    t_agentsBuilt = nullptr;
    if (!elements || error) {
        const QString text = QString::fromUtf8(error ? error->message : "no pipeline");
        g_clear_error(&error);
        if (elements)
            gst_object_unref(elements);
        post([text](KivoWebRtcPeer *p) { emit p->failed(text); }, false);
        return false;
    }
    pipeline = gst_pipeline_new(nullptr);
    gst_bin_add(GST_BIN(pipeline), elements);
    life = std::make_shared<KivoWebRtcPeerLife>();
    life->d = this;
    webrtc = gst_bin_get_by_name(GST_BIN(pipeline), "webrtc");
    videoSource = gst_bin_get_by_name(GST_BIN(pipeline), "video");
    valve = gst_bin_get_by_name(GST_BIN(pipeline), "mute");
    if (GstElement *pay = gst_bin_get_by_name(GST_BIN(pipeline), "vpay")) {
        GstPad *pad = gst_element_get_static_pad(pay, "src");
        gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                          +[](GstPad *, GstPadProbeInfo *info, gpointer self) {
                              auto *d = static_cast<KivoWebRtcPeerPrivate *>(self);
                              if (info->type & GST_PAD_PROBE_TYPE_BUFFER)
                                  d->videoBytes += gst_buffer_get_size(GST_PAD_PROBE_INFO_BUFFER(info));
                              else if (info->type & GST_PAD_PROBE_TYPE_BUFFER_LIST)
                                  d->videoBytes += gst_buffer_list_calculate_size(GST_PAD_PROBE_INFO_BUFFER_LIST(info));
                              return GST_PAD_PROBE_OK;
                          }, this, nullptr);
        gst_object_unref(pad);
        gst_object_unref(pay);
    }
    if (videoSource)
        gst_util_set_object_arg(G_OBJECT(videoSource), "leaky-type", "downstream");
    if (valve)
        g_object_set(valve, "drop", !audioSending.load(), nullptr);
    if (!configureIce(agentsBuilt.size() == 1 ? agentsBuilt.first() : nullptr)) {
        post([](KivoWebRtcPeer *p) { emit p->failed(QStringLiteral("UPnP could not be switched off: no media connection is made")); }, false);
        return false;
    }

    g_signal_connect(webrtc, "on-negotiation-needed", G_CALLBACK(+[](GstElement *, gpointer self) {
        static_cast<KivoWebRtcPeerPrivate *>(self)->onNegotiationNeeded();
    }), this);
    g_signal_connect(webrtc, "on-ice-candidate", G_CALLBACK(+[](GstElement *, guint mline, gchar *candidate, gpointer self) {
        static_cast<KivoWebRtcPeerPrivate *>(self)->onIceCandidate(mline, candidate);
    }), this);
    g_signal_connect(webrtc, "notify::ice-gathering-state", G_CALLBACK(+[](GstElement *element, GParamSpec *, gpointer self) {
        GstWebRTCICEGatheringState state;
        g_object_get(element, "ice-gathering-state", &state, nullptr);
        if (state == GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE)
            static_cast<KivoWebRtcPeerPrivate *>(self)->post([](KivoWebRtcPeer *p) { emit p->localCandidate(0, QString()); });
    }), this);
    g_signal_connect(webrtc, "notify::connection-state", G_CALLBACK(+[](GstElement *element, GParamSpec *, gpointer self) {
        GstWebRTCPeerConnectionState state;
        g_object_get(element, "connection-state", &state, nullptr);
        auto *d = static_cast<KivoWebRtcPeerPrivate *>(self);
        if (state == GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED)
            d->post([](KivoWebRtcPeer *p) { emit p->connected(); });
        else if (state == GST_WEBRTC_PEER_CONNECTION_STATE_FAILED)
            d->post([](KivoWebRtcPeer *p) { emit p->failed(QStringLiteral("the media connection failed")); });
    }), this);
    g_signal_connect(webrtc, "pad-added", G_CALLBACK(+[](GstElement *, GstPad *pad, gpointer self) {
        static_cast<KivoWebRtcPeerPrivate *>(self)->onPadAdded(pad);
    }), this);

    GstBus *bus = gst_element_get_bus(pipeline);
    // A message the handler drops is its own to release: each one holds its element, and one
    // left behind keeps the whole pipeline (its ICE agent, threads and sockets) after stop().
    gst_bus_set_sync_handler(bus, +[](GstBus *, GstMessage *message, gpointer self) {
        static_cast<KivoWebRtcPeerPrivate *>(self)->onBusMessage(message);
        gst_message_unref(message);
        return GST_BUS_DROP;
    }, this, nullptr);
    gst_object_unref(bus);

    // The own streams only send; what Janus sends a publisher is nothing.
    if (role == KivoWebRtcPeer::Role::Publisher) {
        GArray *transceivers = nullptr;
        g_signal_emit_by_name(webrtc, "get-transceivers", &transceivers);
        for (guint i = 0; transceivers && i < transceivers->len; ++i)
            g_object_set(g_array_index(transceivers, GstWebRTCRTPTransceiver *, i), "direction",
                         GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY, nullptr);
        if (transceivers)
            g_array_unref(transceivers);
    }
    statsClock.start();
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        post([](KivoWebRtcPeer *p) { emit p->failed(QStringLiteral("the media pipeline did not start")); }, false);
        return false;
    }
    return true;
}

bool KivoWebRtcPeerPrivate::configureIce(GObject *agent)
{
    // The agent this pipeline made (its UPnP switched off as it was made), read back: no UPnP
    // discovery (multicasts on every interface), no STUN/TURN.
    gboolean upnp = TRUE;
    if (agent)
        g_object_get(agent, "upnp", &upnp, nullptr);
    if (upnp) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] libnice's agent not found: UPnP could not be switched off");
        return false;
    }
    GObject *ice = nullptr;
    g_object_get(webrtc, "ice-agent", &ice, nullptr);
    if (!ice) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] no ICE agent to configure");
        return false;
    }
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "ice-tcp"))
        g_object_set(ice, "ice-tcp", FALSE, nullptr);
    // Only the given addresses take part; an agent with none added would take every interface.
    bool added = false;
    for (const QString &address : qAsConst(settings.localAddresses)) {
        if (QHostAddress(address).isNull())
            continue;
        gboolean ok = FALSE;
        g_signal_emit_by_name(ice, "add-local-ip-address", address.toUtf8().constData(), &ok);
        added = added || ok;
    }
    if (!added) {
        // An address that no interface has: nothing is gathered rather than everything.
        gboolean ok = FALSE;
        g_signal_emit_by_name(ice, "add-local-ip-address", "192.0.2.254", &ok);
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] no local address for media");
    }
    gst_object_unref(ice);
    return true;
}

void KivoWebRtcPeerPrivate::onNegotiationNeeded()
{
    if (role != KivoWebRtcPeer::Role::Publisher)
        return;
    GstPromise *promise = this->promise(+[](KivoWebRtcPeerPrivate *self, GstPromise *p) {
        self->onDescriptionCreated(p, "offer");
    });
    g_signal_emit_by_name(webrtc, "create-offer", nullptr, promise);
}

void KivoWebRtcPeerPrivate::sendLocal(GstWebRTCSessionDescription *description)
{
    // With a promise, released here (webrtcbin holds its own reference until it replies): set
    // without one, what webrtcbin's task makes for the reply was now and then left behind.
    GstPromise *set = gst_promise_new();
    g_signal_emit_by_name(webrtc, "set-local-description", description, set);
    gst_promise_unref(set);
    gchar *text = gst_sdp_message_as_text(description->sdp);
    const QString sdp = QString::fromUtf8(text);
    g_free(text);
    const QString type = description->type == GST_WEBRTC_SDP_TYPE_OFFER ? QStringLiteral("offer") : QStringLiteral("answer");
    post([type, sdp](KivoWebRtcPeer *p) { emit p->localDescription(type, sdp); });
}

void KivoWebRtcPeerPrivate::onDescriptionCreated(GstPromise *promise, const char *kind)
{
    GstWebRTCSessionDescription *description = nullptr;
    if (gst_promise_wait(promise) == GST_PROMISE_RESULT_REPLIED)
        gst_structure_get(gst_promise_get_reply(promise), kind, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description, nullptr);
    if (!description) {
        const QString why = QStringLiteral("no %1 could be made").arg(QLatin1String(kind));
        post([why](KivoWebRtcPeer *p) { emit p->failed(why); });
        return;
    }
    sendLocal(description);
    gst_webrtc_session_description_free(description);
}

void KivoWebRtcPeerPrivate::onIceCandidate(guint mline, const gchar *candidate)
{
    const QString line = QString::fromUtf8(candidate);
    if (!settings.localAddresses.contains(candidateAddress(line)))
        return;
    const int index = int(mline);
    post([index, line](KivoWebRtcPeer *p) { emit p->localCandidate(index, line); });
}

void KivoWebRtcPeerPrivate::onPadAdded(GstPad *pad)
{
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    GstCaps *caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    const GstStructure *s = gst_caps_get_structure(caps, 0);
    const QString media = QString::fromUtf8(gst_structure_get_string(s, "media"));
    const QString encoding = QString::fromUtf8(gst_structure_get_string(s, "encoding-name")).toUpper();
    gst_caps_unref(caps);
    const QString branch = KivoWebRtcPeer::receivedBranch(media, encoding, settings.audioSink);
    GError *error = nullptr;
    GstElement *bin = gst_parse_bin_from_description(branch.toUtf8().constData(), TRUE, &error);
    if (!bin) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] received %s not played: %s", qUtf8Printable(media),
                      error ? error->message : "");
        g_clear_error(&error);
        return;
    }
    g_clear_error(&error);
    gst_bin_add(GST_BIN(pipeline), bin);
    if (GstElement *frames = gst_bin_get_by_name(GST_BIN(bin), "frames")) {
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = +[](GstAppSink *sink, gpointer self) {
            static_cast<KivoWebRtcPeerPrivate *>(self)->onSample(sink);
            return GST_FLOW_OK;
        };
        gst_app_sink_set_callbacks(GST_APP_SINK(frames), &callbacks, this, nullptr);
        gst_object_unref(frames);
    }
    gst_element_sync_state_with_parent(bin);
    GstPad *sinkPad = gst_element_get_static_pad(bin, "sink");
    if (gst_pad_link(pad, sinkPad) != GST_PAD_LINK_OK)
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] received %s could not be linked", qUtf8Printable(media));
    gst_object_unref(sinkPad);
}

void KivoWebRtcPeerPrivate::onSample(GstAppSink *sink)
{
    GstSample *sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return;
    GstVideoInfo info;
    GstVideoFrame decoded;
    if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) && GST_VIDEO_INFO_FORMAT(&info) == GST_VIDEO_FORMAT_I420
        && gst_video_frame_map(&decoded, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) {
        const QSize size(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info));
        QSize asked;
        QRect part;
        {
            QMutexLocker lock(&sinkLock);
            asked = frameSize;
            part = framePart;
        }
        const QSize shown = sameShape(size, asked) ? asked : size;
        // Only the part shown is made, where it is a part of the picture at the size shown.
        if (shown != asked || part.isEmpty() || !QRect(QPoint(0, 0), shown).contains(part))
            part = QRect(QPoint(0, 0), shown);
        // Its pixels from the pool that all received streams share: the stream keeps none of its
        // own between frames.
        QImage picture = KivoPicturePool::instance().take(part.size());
        if (picture.isNull()) {
            gst_video_frame_unmap(&decoded);
            gst_sample_unref(sample);
            return;
        }
        KivoPackedFrame::ConstPlanes planes;
        for (int plane = 0; plane < 3; ++plane) {
            planes.data[plane] = static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&decoded, plane));
            planes.stride[plane] = GST_VIDEO_FRAME_PLANE_STRIDE(&decoded, plane);
        }
        KivoPackedFrame::unpackPlanar(planes, size, picture, shown, part.topLeft());
        gst_video_frame_unmap(&decoded);
        ++frames;
        KivoStreamModelQt::markPart(picture, part.size() == shown ? QSize() : shown, part.topLeft());
        QMutexLocker lock(&sinkLock);
        if (frameSink)
            frameSink(picture, size);
    }
    gst_sample_unref(sample);
}

void KivoWebRtcPeerPrivate::onBusMessage(GstMessage *message)
{
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError *error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        const QString text = QString::fromUtf8(error ? error->message : "media pipeline error");
        g_clear_error(&error);
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] media pipeline: %s", qUtf8Printable(text));
        post([text](KivoWebRtcPeer *p) { emit p->failed(text); });
        return;
    }
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ELEMENT)
        return;
    const GstStructure *s = gst_message_get_structure(message);
    if (!s || !gst_structure_has_name(s, "level"))
        return;
    const GValue *rms = gst_structure_get_value(s, "rms");
    if (!rms)
        return;
    double loudest = -700;
    // The level element posts one value per channel in a GValueArray (deprecated in GLib, still
    // what it posts); a list or an array is read as well.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (G_VALUE_HOLDS(rms, g_value_array_get_type())) {
        GValueArray *channels = static_cast<GValueArray *>(g_value_get_boxed(rms));
        for (guint i = 0; channels && i < channels->n_values; ++i)
            loudest = qMax(loudest, g_value_get_double(g_value_array_get_nth(channels, i)));
    }
G_GNUC_END_IGNORE_DEPRECATIONS
    if (GST_VALUE_HOLDS_LIST(rms) || GST_VALUE_HOLDS_ARRAY(rms)) {
        const guint n = GST_VALUE_HOLDS_LIST(rms) ? gst_value_list_get_size(rms) : gst_value_array_get_size(rms);
        for (guint i = 0; i < n; ++i)
            loudest = qMax(loudest, g_value_get_double(GST_VALUE_HOLDS_LIST(rms) ? gst_value_list_get_value(rms, i)
                                                                                  : gst_value_array_get_value(rms, i)));
    }
    // -60 dB and below is silence, 0 dB full scale.
    const int level = qBound(0, int(std::lround((loudest + 60.0) * 100.0 / 60.0)), 100);
    QMutexLocker lock(&sinkLock);
    if (levelSink)
        levelSink(level);
}

void KivoWebRtcPeerPrivate::onStats(const GstStructure *stats)
{
    quint64 bytes = 0;
    quint64 packets = 0, lost = 0;
    double rtt = -1;
    const int fields = gst_structure_n_fields(stats);
    for (int i = 0; i < fields; ++i) {
        const GValue *value = gst_structure_get_value(stats, gst_structure_nth_field_name(stats, i));
        if (!GST_VALUE_HOLDS_STRUCTURE(value))
            continue;
        const GstStructure *entry = gst_value_get_structure(value);
        GstWebRTCStatsType type;
        if (!gst_structure_get(entry, "type", GST_TYPE_WEBRTC_STATS_TYPE, &type, nullptr))
            continue;
        guint64 n = 0;
        gint64 signedLost = 0;
        double seconds = 0;
        if (type == GST_WEBRTC_STATS_INBOUND_RTP) {
            if (gst_structure_get_uint64(entry, "bytes-received", &n))
                bytes += n;
            if (gst_structure_get_uint64(entry, "packets-received", &n))
                packets += n;
            if (gst_structure_get_int64(entry, "packets-lost", &signedLost) && signedLost > 0)
                lost += quint64(signedLost);
        } else if (type == GST_WEBRTC_STATS_OUTBOUND_RTP) {
            if (gst_structure_get_uint64(entry, "bytes-sent", &n))
                bytes += n;
            if (gst_structure_get_uint64(entry, "packets-sent", &n))
                packets += n;
        } else if (type == GST_WEBRTC_STATS_REMOTE_INBOUND_RTP) {
            if (gst_structure_get_double(entry, "round-trip-time", &seconds) && seconds > 0)
                rtt = qMax(rtt, seconds * 1000.0);
            if (gst_structure_get_int64(entry, "packets-lost", &signedLost) && signedLost > 0)
                lost += quint64(signedLost);
        } else if (type == GST_WEBRTC_STATS_CANDIDATE_PAIR && rtt < 0) {
            if (gst_structure_get_double(entry, "current-round-trip-time", &seconds) && seconds > 0)
                rtt = seconds * 1000.0;
        }
    }
    const double elapsed = qMax<qint64>(1, statsClock.restart()) / 1000.0;
    const quint64 frameCount = frames;
    const double kbits = bytes >= lastBytes ? double(bytes - lastBytes) * 8.0 / 1000.0 / elapsed : 0.0;
    const double fps = frameCount >= lastFrames ? double(frameCount - lastFrames) / elapsed : 0.0;
    lastBytes = bytes;
    lastFrames = frameCount;
    // A publisher tells its video apart from its sound.
    const quint64 video = videoBytes;
    const double videoKbits = video >= lastVideoBytes ? double(video - lastVideoBytes) * 8.0 / 1000.0 / elapsed : 0.0;
    lastVideoBytes = video;
    const bool publisher = role == KivoWebRtcPeer::Role::Publisher;
    const double lossPercent = packets + lost > 0 ? 100.0 * double(lost) / double(packets + lost) : 0.0;
    // The level the network indicator shows: 0 best .. 3 worst, by loss and round trip.
    const int rttMs = rtt < 0 ? 0 : int(std::lround(rtt));
    const int level = lossPercent < 1 && rttMs < 100 ? 0 : lossPercent < 3 && rttMs < 250 ? 1
                    : lossPercent < 8 && rttMs < 500 ? 2 : 3;
    QVariantMap quality{{KivoStreamModelQt::kStreamQualityVideoBitrate, publisher ? videoKbits : kbits},
                        {KivoStreamModelQt::kStreamQualityVideoFramerate, fps},
                        {KivoStreamModelQt::kStreamQualityPkgLostRate, lossPercent},
                        {KivoStreamModelQt::kStreamQualityRtt, rttMs},
                        {KivoStreamModelQt::kStreamQualityLevel, level}};
    if (publisher)
        quality.insert(KivoStreamModelQt::kStreamQualityAudioBitrate, qMax(0.0, kbits - videoKbits));
    post([quality](KivoWebRtcPeer *p) { emit p->statsReady(quality); });
}

KivoWebRtcPeer::KivoWebRtcPeer(Role role, const Settings &settings, QObject *parent)
    : QObject(parent)
    , d(new KivoWebRtcPeerPrivate(this, role, settings))
{
}

KivoWebRtcPeer::~KivoWebRtcPeer()
{
    stop();
}

int KivoWebRtcPeer::iceAgents(int *withUpnp)
{
    NiceAgents &agents = niceAgents();
    QMutexLocker lock(&agents.lock);
    int upnp = 0;
    for (GObject *agent : qAsConst(agents.live)) {
        gboolean on = TRUE;
        g_object_get(agent, "upnp", &on, nullptr);
        upnp += on ? 1 : 0;
    }
    if (withUpnp)
        *withUpnp = upnp;
    return agents.live.size();
}

bool KivoWebRtcPeer::available(QString *why)
{
    return gstReady(why);
}

void KivoWebRtcPeer::prepare()
{
    gstStart();
}

bool KivoWebRtcPeer::dtlsKeyReady()
{
    // GStreamer's start begins the key's making before it ends.
    return gstStart().isFinished() && gstStart().result().isEmpty() && dtlsKey().isFinished();
}

QString KivoWebRtcPeer::dtlsFingerprint()
{
    if (!gstReady(nullptr))
        return QString();
    return dtlsKey().result();
}

bool KivoWebRtcPeer::whenPrepared(QObject *context, std::function<void()> then)
{
    if (gstStart().isFinished())
        return false;
    auto *watcher = new QFutureWatcher<QString>(context);
    QObject::connect(watcher, &QFutureWatcher<QString>::finished, context, [watcher, then] {
        watcher->deleteLater();
        then();
    });
    watcher->setFuture(gstStart());
    return true;
}

QString KivoWebRtcPeer::sentSoundBranch(const QString &microphone)
{
    // The tone is made as the encoder takes it (48 kHz, one channel, 16 bits) a 20 ms Opus frame
    // a buffer: each buffer is encoded as it comes, none waits for the next to fill a frame. A
    // microphone's sound comes as the sound server gives it and is converted here.
    // No queue: the source's thread encodes and sends each frame it made, one thread woken a
    // frame instead of two.
    const QString source = microphone.isEmpty()
        ? QStringLiteral("audiotestsrc is-live=true wave=sine freq=440 volume=0.4 samplesperbuffer=960"
                         " ! audio/x-raw,format=S16LE,rate=48000,channels=1")
        : QStringLiteral("pulsesrc device=\"%1\"").arg(QString(microphone).remove(QLatin1Char('"')));
    return source + QStringLiteral(" ! valve name=mute drop=false ! audioconvert ! audioresample"
                                   " ! opusenc bitrate=32000 ! rtpopuspay pt=111");
}

QString KivoWebRtcPeer::receivedBranch(const QString &media, const QString &encoding, const QString &audioSink)
{
    if (media == QLatin1String("video") && encoding.compare(QLatin1String("VP8"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("queue ! rtpvp8depay ! vp8dec ! video/x-raw,format=I420"
                              " ! appsink name=frames sync=false max-buffers=1 drop=true");
    if (media == QLatin1String("audio") && encoding.compare(QLatin1String("OPUS"), Qt::CaseInsensitive) == 0)
        // No queue: the jitter buffer's thread, which hands the packets over as they are due,
        // decodes and plays them (one thread woken a packet instead of two).
        return QStringLiteral("rtpopusdepay ! opusdec ! audioconvert ! audioresample"
                              " ! level name=level interval=100000000 post-messages=true ! %1")
            .arg(audioSink.isEmpty() ? QStringLiteral("autoaudiosink") : audioSink);
    return QStringLiteral("fakesink");
}

KivoWebRtcPeer::Role KivoWebRtcPeer::role() const { return d->role; }

bool KivoWebRtcPeer::start()
{
    if (d->pipeline)
        return true;
    if (d->build())
        return true;
    stop();
    return false;
}

void KivoWebRtcPeer::stop()
{
    if (!d->pipeline)
        return;
    // Nothing webrtcbin replies or signals from now on reaches the peer.
    if (d->life) {
        QMutexLocker lock(&d->life->lock);
        d->life->d = nullptr;
    }
    d->life.reset();
    if (d->webrtc) {
        g_signal_handlers_disconnect_by_data(d->webrtc, d.get());
        // webrtcbin runs what it was asked in turn on its thread: ended while it still sets a
        // description (an answer handed out a moment ago), it leaves that description's
        // receiving transport behind, with its elements and their descriptors. A request made
        // now is answered once what came before it is done; waited for a short time at most.
        auto done = std::make_shared<QSemaphore>();
        GstPromise *drained = gst_promise_new_with_change_func(
            +[](GstPromise *, gpointer data) { (*static_cast<std::shared_ptr<QSemaphore> *>(data))->release(); },
            new std::shared_ptr<QSemaphore>(done),
            +[](gpointer data) { delete static_cast<std::shared_ptr<QSemaphore> *>(data); });
        g_signal_emit_by_name(d->webrtc, "get-stats", nullptr, drained);
        gst_promise_unref(drained);
        done->tryAcquire(1, 2000);
    }
    gst_element_set_state(d->pipeline, GST_STATE_NULL);
    GstBus *bus = gst_element_get_bus(d->pipeline);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    for (GstElement **element : {&d->webrtc, &d->videoSource, &d->valve})
        if (*element) {
            gst_object_unref(*element);
            *element = nullptr;
        }
    gst_object_unref(d->pipeline);
    d->pipeline = nullptr;
}

void KivoWebRtcPeer::setRemoteDescription(const QString &type, const QString &sdp)
{
    if (!d->webrtc)
        return;
    GstSDPMessage *message = nullptr;
    gst_sdp_message_new(&message);
    const QByteArray text = sdp.toUtf8();
    if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8 *>(text.constData()), guint(text.size()), message) != GST_SDP_OK) {
        gst_sdp_message_free(message);
        emit failed(QStringLiteral("the media server's description could not be read"));
        return;
    }
    const bool offer = type == QLatin1String("offer");
    GstWebRTCSessionDescription *description =
        gst_webrtc_session_description_new(offer ? GST_WEBRTC_SDP_TYPE_OFFER : GST_WEBRTC_SDP_TYPE_ANSWER, message);
    // Taken on webrtcbin's thread; an offer is answered from there once it is set (the GUI
    // thread does not wait for it).
    GstPromise *promise = d->promise(
        offer ? +[](KivoWebRtcPeerPrivate *self, GstPromise *p) { self->onRemoteSet(p, true); }
              : +[](KivoWebRtcPeerPrivate *self, GstPromise *p) { self->onRemoteSet(p, false); });
    g_signal_emit_by_name(d->webrtc, "set-remote-description", description, promise);
    gst_webrtc_session_description_free(description);
}

void KivoWebRtcPeerPrivate::onRemoteSet(GstPromise *promise, bool answerIt)
{
    const GstPromiseResult result = gst_promise_wait(promise);
    const GstStructure *reply = result == GST_PROMISE_RESULT_REPLIED ? gst_promise_get_reply(promise) : nullptr;
    GError *error = nullptr;
    if (reply && gst_structure_has_field(reply, "error"))
        gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
    const bool ok = (result == GST_PROMISE_RESULT_REPLIED || result == GST_PROMISE_RESULT_PENDING) && !error;
    const QString why = error ? QString::fromUtf8(error->message) : QString();
    g_clear_error(&error);
    if (!ok) {
        post([why](KivoWebRtcPeer *p) { emit p->failed(QStringLiteral("the media server's description was not taken: ") + why); });
        return;
    }
    if (answerIt) {
        GstPromise *answer = this->promise(+[](KivoWebRtcPeerPrivate *self, GstPromise *p) {
            self->onDescriptionCreated(p, "answer");
        });
        g_signal_emit_by_name(webrtc, "create-answer", nullptr, answer);
    }
}

void KivoWebRtcPeer::addRemoteCandidate(int mlineIndex, const QString &candidate)
{
    if (d->webrtc && !candidate.isEmpty())
        g_signal_emit_by_name(d->webrtc, "add-ice-candidate", guint(mlineIndex), candidate.toUtf8().constData());
}

void KivoWebRtcPeer::pushVideoFrame(const QImage &frame)
{
    GstElement *source = d->videoSource;
    if (!source || frame.isNull())
        return;
    const QSize size = d->settings.sentVideoSize();
    // The encoder's own format, made from the picture in one pass at the encoded size (no
    // scaled picture, no conversion element in between), laid out as the caps say.
    GstVideoInfo info;
    gst_video_info_init(&info);
    if (!gst_video_info_set_format(&info, GST_VIDEO_FORMAT_I420, guint(size.width()), guint(size.height())))
        return;
    GstBuffer *buffer = gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&info), nullptr);
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
        gst_buffer_unref(buffer);
        return;
    }
    KivoPackedFrame::Planes planes;
    for (int plane = 0; plane < 3; ++plane) {
        planes.data[plane] = map.data + GST_VIDEO_INFO_PLANE_OFFSET(&info, plane);
        planes.stride[plane] = GST_VIDEO_INFO_PLANE_STRIDE(&info, plane);
    }
    KivoPackedFrame::packPlanar(frame, size, planes);
    gst_buffer_unmap(buffer, &map);
    ++d->frames;
    gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
}

void KivoWebRtcPeer::setAudioSending(bool sending)
{
    d->audioSending = sending;
    if (d->valve)
        g_object_set(d->valve, "drop", !sending, nullptr);
}

bool KivoWebRtcPeer::isAudioSending() const { return d->audioSending; }

void KivoWebRtcPeer::setFrameSink(FrameSink sink)
{
    QMutexLocker lock(&d->sinkLock);
    d->frameSink = std::move(sink);
}

void KivoWebRtcPeer::setFrameSize(const QSize &size, const QRect &part)
{
    QMutexLocker lock(&d->sinkLock);
    d->frameSize = size;
    d->framePart = part;
}

void KivoWebRtcPeer::setLevelSink(LevelSink sink)
{
    QMutexLocker lock(&d->sinkLock);
    d->levelSink = std::move(sink);
}

void KivoWebRtcPeer::requestStats()
{
    if (!d->webrtc)
        return;
    GstPromise *promise = d->promise(+[](KivoWebRtcPeerPrivate *self, GstPromise *p) {
        if (gst_promise_wait(p) == GST_PROMISE_RESULT_REPLIED)
            self->onStats(gst_promise_get_reply(p));
    });
    g_signal_emit_by_name(d->webrtc, "get-stats", nullptr, promise);
}
