/*
 * Subscribes to one publisher in a Janus room with a bare GStreamer pipeline and counts the video
 * samples that arrive, as a baseline to compare a fuller receiver with. Control passes twice
 * through subscribe(): the first pass joins the room as a participant to get a private id, the
 * second attaches a subscriber handle whose offer build() gives to webrtcbin. The answer then
 * follows through a chain of promises, while ICE candidates pass both ways through the session.
 * GStreamer calls back on its own threads, so whatever must reach the session from there goes
 * through post(). The session is shared and must outlive the receiver.
 */
#include "tools/bench/media/kivobenchbarereceiver.h"

#include "platform/kivoroomengine/media/kivojanussession.h"
#include "platform/kivoroomengine/media/kivowebrtcpeer.h"

#include <QJsonArray>
#include <QPointer>
#include <QTimer>

#include <cstdio>

#define GST_USE_UNSTABLE_API
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

namespace {
// Runs fn on the receiver's thread while it lives.
template <typename F> void post(KivoBenchBareReceiver *r, F fn)
{
    QPointer<KivoBenchBareReceiver> guard(r);
    // Queued, so fn has not run yet when post() returns, and it needs an event loop on the
    // receiver's thread.
    QMetaObject::invokeMethod(r, [guard, fn] { if (guard) fn(); }, Qt::QueuedConnection);
}
} // namespace

KivoBenchBareReceiver::KivoBenchBareReceiver(KivoJanusSession *session, qint64 room, const QString &token, qint64 feed,
                                             const QString &audioSink, QObject *parent)
    : QObject(parent), m_session(session), m_room(room), m_token(token), m_feed(feed), m_audioSink(audioSink),
      m_retry(new QTimer(this))
{
    // One timer serves both as the pause after a failure and as the step from joining the room to
    // subscribing.
    m_retry->setSingleShot(true);
    m_retry->setInterval(500);
    connect(m_retry, &QTimer::timeout, this, &KivoBenchBareReceiver::subscribe);
    // The signal covers every handle of the shared session; onHandleEvent() picks out this
    // receiver's own.
    connect(m_session, &KivoJanusSession::handleEvent, this,
            [this](qint64 handle, const QString &kind, const QJsonObject &data, const QJsonObject &) {
                onHandleEvent(handle, kind, data);
            });
}

KivoBenchBareReceiver::~KivoBenchBareReceiver()
{
    // The state goes to NULL before the references are dropped, because elements must be stopped
    // before they are disposed of and their callbacks hold a raw pointer to this object. A
    // pipeline implies m_webrtc too, since build() clears both when it fails.
    if (m_pipeline) {
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_webrtc);
        gst_object_unref(m_pipeline);
    }
}

void KivoBenchBareReceiver::start()
{
    if (m_session->isReady())
        subscribe();
    else
        connect(m_session, &KivoJanusSession::ready, this, &KivoBenchBareReceiver::subscribe);
}

// Clearing m_handle is what lets the next subscribe() past its first check. The participant and
// its private id stay, so the retry repeats the subscriber step alone.
void KivoBenchBareReceiver::retryLater()
{
    if (m_handle)
        m_session->detach(m_handle);
    m_handle = 0;
    m_retry->start();
}

void KivoBenchBareReceiver::subscribe()
{
    // Leaves at once when a subscriber handle or pipeline exists, or while the participant's join
    // still waits for its private id.
    if (m_handle || m_pipeline || (m_participant && !m_privateId))
        return;
    m_localAddress = m_session->localAddress();
    if (!m_privateId) {
        // A participant of the room first (publishing nothing): the room takes subscribers of
        // its participants only.
        m_session->attach([this](const KivoJanusSession::Answer &a) {
            if (!a.ok) {
                m_retry->start();
                return;
            }
            // JSON numbers are read as doubles because toInt() gives 0 for an id beyond 32 bits; a
            // double holds whole numbers exactly up to 2^53.
            m_participant = qint64(a.data.value(QStringLiteral("id")).toDouble());
            const QJsonObject body{{"request", "join"}, {"ptype", "publisher"}, {"room", m_room}, {"token", m_token}};
            m_session->message(m_participant, body, {}, [this](const KivoJanusSession::Answer &joined) {
                m_privateId = qint64(joined.data.value(QStringLiteral("private_id")).toDouble());
                // With both ids back at 0, the next pass joins from the start.
                if (!joined.ok || !m_privateId) {
                    std::fprintf(stderr, "bare receiver: not in the room: %d %s\n", joined.code, qPrintable(joined.error));
                    m_session->detach(m_participant);
                    m_participant = 0;
                    m_privateId = 0;
                }
                // Runs after success as well: 500 ms later subscribe() finds the private id set
                // and goes on to the subscriber handle.
                m_retry->start();
            });
        });
        return;
    }
    m_session->attach([this](const KivoJanusSession::Answer &a) {
        if (!a.ok) {
            m_retry->start();
            return;
        }
        m_handle = qint64(a.data.value(QStringLiteral("id")).toDouble());
        const QJsonObject body{{"request", "join"}, {"ptype", "subscriber"}, {"room", m_room}, {"token", m_token},
                               {"private_id", m_privateId}, {"streams", QJsonArray{QJsonObject{{"feed", m_feed}}}}};
        m_session->message(m_handle, body, {}, [this](const KivoJanusSession::Answer &offered) {
            // Janus makes the offer for a subscriber, so an answer without a jsep is as useless as
            // an error. The order of the tests keeps build() from running without an offer.
            if (!offered.ok || offered.jsep.isEmpty() || !build(offered.jsep))
                retryLater();
        });
    });
}

// True means that the offer was handed to webrtcbin, not that media flows. On false both element
// pointers are null, so a retry can build again.
bool KivoBenchBareReceiver::build(const QJsonObject &offer)
{
    QString why;
    if (!KivoWebRtcPeer::available(&why)) {
        std::fprintf(stderr, "bare receiver: %s\n", qPrintable(why));
        return false;
    }
    m_pipeline = gst_pipeline_new(nullptr);
    m_webrtc = gst_element_factory_make("webrtcbin", nullptr);
    // Starts at 1 so that a count left unwritten leads to refusal.
    int withUpnp = 1;
    KivoWebRtcPeer::iceAgents(&withUpnp);
    if (!m_webrtc || withUpnp != 0) {
        std::fprintf(stderr, "bare receiver: no webrtcbin, or an ICE agent with UPnP on\n");
        if (m_webrtc)
            gst_object_unref(m_webrtc);
        gst_object_unref(m_pipeline);
        m_webrtc = m_pipeline = nullptr;
        return false;
    }
    // gst_bin_add() takes over the element's floating reference; this extra one is released in the
    // destructor.
    gst_object_ref(m_webrtc); // kept besides the pipeline's
    gst_util_set_object_arg(G_OBJECT(m_webrtc), "bundle-policy", "max-bundle");
    gst_bin_add(GST_BIN(m_pipeline), m_webrtc);
    // The agent is set up before any description is applied, since gathering starts from the local
    // description and would otherwise use other addresses too.
    GObject *ice = nullptr;
    g_object_get(m_webrtc, "ice-agent", &ice, nullptr);
    if (ice) {
        // Setting a property the agent's class lacks would log a warning, hence the lookup.
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "ice-tcp"))
            g_object_set(ice, "ice-tcp", FALSE, nullptr);
        gboolean ok = FALSE;
        g_signal_emit_by_name(ice, "add-local-ip-address", m_localAddress.toUtf8().constData(), &ok);
        gst_object_unref(ice);
    }
    g_signal_connect(m_webrtc, "on-ice-candidate", G_CALLBACK(+[](GstElement *, guint mline, gchar *candidate, gpointer self) {
        auto *r = static_cast<KivoBenchBareReceiver *>(self);
        const QString line = QString::fromUtf8(candidate);
        // Split at spaces, a candidate line holds foundation, component, transport, priority and
        // then the address at index 4. A shorter line gives an empty string there and is dropped
        // as well.
        if (line.split(QLatin1Char(' ')).value(4) != r->m_localAddress)
            return;
        post(r, [r, mline, line] { r->m_session->trickle(r->m_handle, int(mline), line); });
    }), this);
    g_signal_connect(m_webrtc, "pad-added", G_CALLBACK(+[](GstElement *, GstPad *pad, gpointer self) {
        static_cast<KivoBenchBareReceiver *>(self)->onPadAdded(pad);
    }), this);
    gst_element_set_state(m_pipeline, GST_STATE_PLAYING);

    GstSDPMessage *message = nullptr;
    gst_sdp_message_new(&message);
    const QByteArray text = offer.value(QStringLiteral("sdp")).toString().toUtf8();
    gst_sdp_message_parse_buffer(reinterpret_cast<const guint8 *>(text.constData()), guint(text.size()), message);
    GstWebRTCSessionDescription *description = gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_OFFER, message);
    // An answer can be created only once the remote offer is applied, so the next step hangs on
    // this promise. The callback drops the reference made here.
    GstPromise *set = gst_promise_new_with_change_func(+[](GstPromise *p, gpointer self) {
        gst_promise_unref(p);
        static_cast<KivoBenchBareReceiver *>(self)->onOfferSet();
    }, this, nullptr);
    g_signal_emit_by_name(m_webrtc, "set-remote-description", description, set);
    gst_webrtc_session_description_free(description);
    return true;
}

void KivoBenchBareReceiver::onOfferSet()
{
    GstPromise *answer = gst_promise_new_with_change_func(+[](GstPromise *p, gpointer self) {
        static_cast<KivoBenchBareReceiver *>(self)->onAnswer(p);
    }, this, nullptr);
    g_signal_emit_by_name(m_webrtc, "create-answer", nullptr, answer);
}

void KivoBenchBareReceiver::onAnswer(GstPromise *promise)
{
    GstWebRTCSessionDescription *answer = nullptr;
    // The wait returns at once, as the promise has already changed state. gst_structure_get()
    // copies the description, so it outlives the promise and is freed separately below.
    if (gst_promise_wait(promise) == GST_PROMISE_RESULT_REPLIED)
        gst_structure_get(gst_promise_get_reply(promise), "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &answer, nullptr);
    gst_promise_unref(promise);
    if (!answer)
        return;
    GstPromise *set = gst_promise_new();
    g_signal_emit_by_name(m_webrtc, "set-local-description", answer, set);
    gst_promise_unref(set);
    gchar *text = gst_sdp_message_as_text(answer->sdp);
    const QString sdp = QString::fromUtf8(text);
    g_free(text);
    gst_webrtc_session_description_free(answer);
    post(this, [this, sdp] {
        m_session->message(m_handle, {{"request", "start"}}, {{"type", "answer"}, {"sdp", sdp}},
                           [](const KivoJanusSession::Answer &) {});
    });
}

void KivoBenchBareReceiver::onHandleEvent(qint64 handle, const QString &kind, const QJsonObject &data)
{
    // Candidates of other receivers on the session, and those arriving before webrtcbin exists,
    // stop here.
    if (handle != m_handle || !m_webrtc || kind != QLatin1String("trickle"))
        return;
    const QString candidate = data.value(QStringLiteral("candidate")).toString();
    // Janus ends its candidates with a message that has no candidate text.
    if (!candidate.isEmpty())
        g_signal_emit_by_name(m_webrtc, "add-ice-candidate", guint(data.value(QStringLiteral("sdpMLineIndex")).toInt()),
                              candidate.toUtf8().constData());
}

void KivoBenchBareReceiver::onPadAdded(GstPad *pad)
{
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    // Current caps are missing until the pad has negotiated; the query then tells what it can
    // carry.
    GstCaps *caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    const GstStructure *s = gst_caps_get_structure(caps, 0);
    const QString branch = KivoWebRtcPeer::receivedBranch(QString::fromUtf8(gst_structure_get_string(s, "media")),
                                                          QString::fromUtf8(gst_structure_get_string(s, "encoding-name")),
                                                          m_audioSink);
    gst_caps_unref(caps);
    // TRUE turns the branch's unlinked pads into ghost pads, which gives the bin the "sink" pad
    // linked below.
    GstElement *bin = gst_parse_bin_from_description(branch.toUtf8().constData(), TRUE, nullptr);
    if (!bin)
        return;
    gst_bin_add(GST_BIN(m_pipeline), bin);
    // A branch without an element of this name still plays but adds nothing to the count.
    if (GstElement *frames = gst_bin_get_by_name(GST_BIN(bin), "frames")) {
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = +[](GstAppSink *sink, gpointer self) {
            // Each sample is pulled, to empty the sink's queue, and released at once, so the
            // receiver keeps no pictures in memory.
            if (GstSample *sample = gst_app_sink_pull_sample(sink)) {
                ++static_cast<KivoBenchBareReceiver *>(self)->m_frames;
                gst_sample_unref(sample);
            }
            return GST_FLOW_OK;
        };
        gst_app_sink_set_callbacks(GST_APP_SINK(frames), &callbacks, this, nullptr);
        gst_object_unref(frames);
    }
    // A bin added to a running pipeline does not follow its state by itself; it is started before
    // linking so that the first buffers meet an active pad.
    gst_element_sync_state_with_parent(bin);
    GstPad *sinkPad = gst_element_get_static_pad(bin, "sink");
    gst_pad_link(pad, sinkPad);
    gst_object_unref(sinkPad);
}
