#include "tools/fuzz/kivofuzzwebrtc.h"

#include "platform/kivoroomengine/media/kivowebrtcpeer.h"
#include "tools/fuzz/kivofuzzrule.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>

namespace {

int mediaLines(const QString &sdp)
{
    int count = 0;
    for (const QString &line : sdp.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("m=")))
            ++count;
    }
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
    QElapsedTimer waited;
    waited.start();
    while (!failed && answer.isEmpty() && waited.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    if (!answer.isEmpty() && mediaLines(answer) != mediaLines(offer))
        KivoFuzzRule::broken("an answer with other media lines than the offer", shown);
    peer->stop();
    peer.reset();
    QCoreApplication::processEvents();
}
