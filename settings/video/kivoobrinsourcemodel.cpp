#include "settings/video/kivoobrinsourcemodel.h"

#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"

#include <QLocale>

KivoObrinSourceModel::KivoObrinSourceModel(const QString &id, const QString &name, QObject *parent, bool closeable,
                                           bool mainStream)
    : KivoVideoSourceModel(parent, closeable)
    , m_mailbox([this](const QImage &frame, int soundLevel, bool aboveThreshold) {
        if (isPresenting())
            onSourceFrame(frame, soundLevel, aboveThreshold);
    })
    , m_mainStream(mainStream)
{
    setSourceInfo(id, name, name);
}

KivoObrinSourceModel::~KivoObrinSourceModel()
{
    m_mailbox.close();
}

void KivoObrinSourceModel::setStream(QSharedPointer<KivoStreamModelQt> stream)
{
    m_fixedStream = stream;
}

bool KivoObrinSourceModel::isMainStream() const
{
    return m_mainStream;
}

bool KivoObrinSourceModel::isStreamSource()
{
    return true;
}

QSharedPointer<KivoStreamModelQt> KivoObrinSourceModel::findStream() const
{
    if (m_fixedStream)
        return m_fixedStream;
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    KivoRoomEngine *engine = room ? room->roomEngine() : nullptr;
    if (!engine || !engine->streamManager())
        return {};
    return engine->streamManager()->queryUserStream(id(), m_mainStream);
}

bool KivoObrinSourceModel::startPresent()
{
    if (isPresenting())
        return true;
    if (!m_fixedStream && !KivoCoreService::instance()->roomService())
        return false;
    const QSharedPointer<KivoStreamModelQt> stream = findStream();
    if (!stream)
        return false;

    setFrame(QImage(), 0);
    setResolution(stream->videoSize());

    KivoStreamModelQt *raw = stream.data();
    // Runs on the stream's thread: only the mailbox (a shared handle) is touched there.
    const KivoFrameMailbox mailbox = m_mailbox;
    const std::shared_ptr<FrameGate> gate = m_gate;
    const quint64 generation = [&] {
        QMutexLocker lock(&gate->lock);
        return gate->generation;
    }();
    m_frames = connect(raw, &KivoStreamModelQt::frameAvailable, this,
                       [mailbox, gate, generation](const QImage &frame, int soundLevel, bool aboveThreshold) {
                           QMutexLocker lock(&gate->lock);
                           if (gate->generation == generation)
                               mailbox.put(frame, soundLevel, aboveThreshold);
                       }, Qt::DirectConnection);
    connect(raw, &KivoStreamModelQt::qualityChanged, this, &KivoVideoSourceModel::setQuality);
    connect(raw, &KivoStreamModelQt::qualityDetailUpdated, this, &KivoObrinSourceModel::onSourceQualityUpdated);
    connect(raw, &KivoStreamModelQt::networkQualityChanged, this, &KivoVideoSourceModel::networkQualityChanged);
    disconnect(raw, &KivoStreamModelQt::soundLevelChanged, this, &KivoVideoSourceModel::updateSoundLevel);
    connect(raw, &KivoStreamModelQt::soundLevelChanged, this, &KivoVideoSourceModel::updateSoundLevel);
    m_boundStream = stream;

    setPresenting(true);
    return true;
}

bool KivoObrinSourceModel::stopPresent()
{
    setFrame(QImage(), 0);
    setPresenting(false);
    disconnect(m_frames);
    {
        // A frame the stream's thread is putting right now waits for this, then is dropped.
        QMutexLocker lock(&m_gate->lock);
        ++m_gate->generation;
        m_mailbox.clear();
    }
    const QSharedPointer<KivoStreamModelQt> stream = m_boundStream.toStrongRef();
    if (!stream)
        return true;
    KivoStreamModelQt *raw = stream.data();
    disconnect(raw, &KivoStreamModelQt::qualityChanged, this, &KivoVideoSourceModel::setQuality);
    disconnect(raw, &KivoStreamModelQt::qualityDetailUpdated, this, &KivoObrinSourceModel::onSourceQualityUpdated);
    disconnect(raw, &KivoStreamModelQt::networkQualityChanged, this, &KivoVideoSourceModel::networkQualityChanged);
    return true;
}

void KivoObrinSourceModel::onSourceFrame(QImage frame, int soundLevel, bool aboveThreshold)
{
    const QSize size = frame.size();
    setFrame(frame, 0);
    updateSoundLevel(soundLevel, aboveThreshold);
    setResolution(size);
}

void KivoObrinSourceModel::onSourceQualityUpdated(QVariantMap qualities)
{
    const double frameRate = qualities.value(KivoStreamModelQt::kStreamQualityVideoFramerate).toDouble();
    const double videoBitrate = qualities.value(KivoStreamModelQt::kStreamQualityVideoBitrate).toDouble();
    const double audioBitrate = qualities.value(KivoStreamModelQt::kStreamQualityAudioBitrate).toDouble();
    const double lostRate = qualities.value(KivoStreamModelQt::kStreamQualityPkgLostRate).toDouble();
    const int rtt = qualities.value(KivoStreamModelQt::kStreamQualityRtt).toInt();
    const int level = qualities.value(KivoStreamModelQt::kStreamQualityLevel).toInt();
    const QSize size = resolution();

    QString text = QStringLiteral("(%1 * %2) | %3 f/s | %4 kb/s | rtt: %5 ms | pkg lost: %6% | level: %7")
                       .arg(size.width())
                       .arg(size.height())
                       .arg(QString::number(frameRate, 'f', 2))
                       .arg(QString::number(audioBitrate + videoBitrate, 'f', 2))
                       .arg(rtt)
                       .arg(QString::number(lostRate, 'f', 2))
                       .arg(level);
    if (qualities.contains(KivoStreamModelQt::kStreamQualityDelayPeerToPeer)) {
        const double peerToPeer = qualities.value(KivoStreamModelQt::kStreamQualityDelayPeerToPeer).toDouble();
        const double delay = qualities.value(KivoStreamModelQt::kStreamQualityDelay).toDouble();
        text += QStringLiteral(" | delay: %1 ms")
                    .arg(QString::number(peerToPeer - delay - rtt * 0.5, 'g', QLocale::FloatingPointShortest));
    }
    setQualityDetail(text);

    if (qFuzzyIsNull(frameRate) && qFuzzyIsNull(videoBitrate) && !isStaticFrame())
        setFrame(QImage(), 0);
}
