#include "tools/fuzz/kivofuzzwebrtc.h"

#include "platform/kivoroomengine/media/kivowebrtcpeer.h"
#include "tools/fuzz/kivofuzzrule.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gst/sdp/sdp.h>

#include <memory>

namespace {

// How long webrtcbin has to answer an offer or fail on it.
constexpr int kAnswerMs = 1500;

// The media lines of a description as an SDP reader reads it (GStreamer's, which webrtcbin
// answers from): a last line that is a bare "m=" is none, for one.
int mediaLines(const QString &sdp)
{
    GstSDPMessage *message = nullptr;
    if (gst_sdp_message_new(&message) != GST_SDP_OK)
        return -1;
    const QByteArray text = sdp.toUtf8();
    int count = -1;
    if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8 *>(text.constData()), guint(text.size()), message) == GST_SDP_OK)
        count = int(gst_sdp_message_medias_len(message));
    gst_sdp_message_free(message);
    return count;
}

} // namespace

void KivoFuzzWebRtc::run(const QByteArray &input)
{
    static const bool available = KivoWebRtcPeer::available();
    if (!available)
        return;
    const int split = input.indexOf("\n--\n");
    const QString offer = QString::fromUtf8(split < 0 ? input : input.left(split + 1));
    const QList<QByteArray> candidates = split < 0 ? QList<QByteArray>() : input.mid(split + 4).split('\n');
    const QString shown = QString::fromUtf8(input.left(300));

    KivoWebRtcPeer::Settings settings;
    auto peer = std::make_unique<KivoWebRtcPeer>(KivoWebRtcPeer::Role::Subscriber, settings);
    bool failed = false;
    QString answer;
    QObject::connect(peer.get(), &KivoWebRtcPeer::failed, [&failed](const QString &) { failed = true; });
    QObject::connect(peer.get(), &KivoWebRtcPeer::localDescription, [&answer, &shown](const QString &type, const QString &sdp) {
        if (type != QLatin1String("answer"))
            KivoFuzzRule::broken("a received stream offered instead of answering", shown);
        answer = sdp;
    });
    QObject::connect(peer.get(), &KivoWebRtcPeer::localCandidate, [&shown](int, const QString &candidate) {
        if (!candidate.isEmpty())
            KivoFuzzRule::broken("a local candidate handed out without a local address", candidate + QStringLiteral(": ") + shown);
    });
    if (!peer->start())
        return;
    peer->setRemoteDescription(QStringLiteral("offer"), offer);
    for (int i = 0; i < candidates.size() && i < 32; ++i) {
        const QByteArray &line = candidates.at(i);
        if (!line.isEmpty())
            peer->addRemoteCandidate(uchar(line.at(0)) % 4, QString::fromUtf8(line.mid(1)));
    }
    // webrtcbin answers on threads of its own: the loop sleeps until the answer or the failure
    // comes to it, leaving the processor to them.
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    QElapsedTimer waited;
    waited.start();
    QTimer wake;
    wake.setSingleShot(true);
    while (!failed && answer.isEmpty() && waited.elapsed() < kAnswerMs) {
        if (dispatcher->processEvents(QEventLoop::AllEvents))
            continue;
        wake.start(int(qMax<qint64>(1, kAnswerMs - waited.elapsed())));
        dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        wake.stop();
    }
    if (!answer.isEmpty() && mediaLines(answer) != mediaLines(offer))
        KivoFuzzRule::broken("an answer with other media lines than the offer", shown);
    peer->stop();
    peer.reset();
    QCoreApplication::processEvents();
}
