/*
 * Brings the pictures of a room stream to the views of one video source. startPresent() finds the
 * stream and connects to its frames; each frame is fitted on the stream's thread to the view size,
 * part and mirroring read from the gate, then put into the mailbox, whose receiver sets it on the
 * GUI thread. updateGate() carries changes of the views the other way. The gate's lock guards what
 * both threads share, and its generation, raised by stopPresent(), tells frames of an ended
 * presentation from current ones. Quality reports bypass all this and become a line of text.
 */
#include "settings/video/kivoobrinsourcemodel.h"

#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"

#include "settings/video/kivovideosourcemodelprivate.h"

#include <QLocale>
#include <QPainter>

KivoObrinSourceModel::KivoObrinSourceModel(const QString &id, const QString &name, QObject *parent, bool closeable,
                                           bool mainStream)
    : KivoVideoSourceModel(parent, closeable)
    , m_mailbox([this](const QImage &frame, int soundLevel, bool aboveThreshold) {
        // A delivery may already have taken its frame out when the presentation stops; it must not
        // bring the picture back.
        if (!isPresenting())
            return;
        QSize size;
        {
            QMutexLocker lock(&m_gate->lock);
            size = m_gate->sourceSize;
        }
        setFrame(frame, 0);
        updateSoundLevel(soundLevel, aboveThreshold);
        // The frame may have been shrunk to the views: a 1920 x 1080 stream shown at 640 x 360
        // still reports 1920 x 1080. The frame's own size serves only while the stream gives none.
        setResolution(size.isEmpty() ? frame.size() : size);
    })
    , m_mainStream(mainStream)
{
    setSourceInfo(id, name, name);
    connect(privateModel(), &KivoVideoSourceModelPrivate::presentationChanged_p, this, &KivoObrinSourceModel::updateGate);
}

void KivoObrinSourceModel::updateGate()
{
    const QSize view = privateModel()->viewSize();
    const QRect part = privateModel()->viewPart();
    const bool turn = isMirrored();
    // Outside a presentation the stream is told an empty size and part, while the gate still gets
    // the views' values.
    if (const QSharedPointer<KivoStreamModelQt> stream = m_boundStream.toStrongRef())
        stream->setShownSize(isPresenting() ? view : QSize(), turn, isPresenting() ? part : QRect());
    QMutexLocker lock(&m_gate->lock);
    m_gate->view = view;
    m_gate->part = part;
    m_gate->turn = turn;
}

bool KivoObrinSourceModel::sameShape(const QSize &frame, const QSize &view)
{
    // The view's side that the frame's shape gives for the view's other side lies within a pixel
    // of the view's own, both ways.
    const qint64 cross = qAbs(qint64(frame.width()) * view.height() - qint64(frame.height()) * view.width());
    // A frame of 1366 x 768 against a view of 640 x 360 gives 491760 - 491520 = 240, within 768,
    // and passes; 640 x 480 against 320 x 180 gives 38400, above 480, and fails.
    return !frame.isEmpty() && !view.isEmpty() && cross <= qMin(frame.width(), frame.height());
}

// Scales a frame down to the view, mirrors it and cuts it to the part in one painting. Frames
// carry marks for being turned and for being a part; pixels are mirrored only when the turned mark
// differs from what is asked, so that no frame is mirrored twice. A whole frame that is not larger
// than the view in both directions, or has another shape, comes back unchanged with the mark it
// had, unless it has exactly the view's size.
QImage KivoObrinSourceModel::fitToView(const QImage &frame, const QSize &view, bool turn, const QRect &part)
{
    const bool turnedAlready = isTurnedFrame(frame);
    QPoint at;
    const QSize whole = KivoStreamModelQt::wholeOf(frame, &at);
    if (whole != frame.size()) {
        // Made as a part already (where it was decoded): turned when asked, its place with it.
        if (turn == turnedAlready)
            return frame;
        QImage other = frame.mirrored(true, false);
        markTurned(other, turn);
        // Mirroring moves the part within the whole: 200 wide at x 100 of 640 lands at 640 - 100 -
        // 200 = 340.
        KivoStreamModelQt::markPart(other, whole, QPoint(whole.width() - at.x() - frame.width(), at.y()));
        return other;
    }
    if (!view.isEmpty() && frame.size() == view) {
        if (turn == turnedAlready)
            return frame;
        QImage other = frame.mirrored(true, false);
        markTurned(other, turn);
        return other;
    }
    // A frame of another shape than the one the views were laid out for (the stream changed its
    // resolution) is not squeezed into it here: it reaches the views as it is.
    if (view.isEmpty() || frame.width() <= view.width() || frame.height() <= view.height()
        || !sameShape(frame.size(), view))
        return frame;
    // A frame made turned is turned back by the same painter when the view is not mirrored.
    const bool flip = turn != turnedAlready;
    const bool alpha = frame.hasAlphaChannel();
    // Only the part the views show is made, where they show a part.
    const QRect made = part.isEmpty() ? QRect(QPoint(0, 0), view) : part.intersected(QRect(QPoint(0, 0), view));
    QImage fitted(made.size(), alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // A new QImage has undefined pixels, and a translucent frame is blended onto them; an opaque
    // one covers them.
    if (alpha)
        fitted.fill(Qt::transparent);
    {
        QPainter painter(&fitted);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Shifted first and flipped after, so the part is cut from the view as it is shown,
        // mirrored or not. With a view 640 wide and a part at x 100, a flipped frame's left edge
        // lands at 640 - 100 = 540.
        painter.translate(-made.topLeft());
        if (flip) {
            painter.translate(view.width(), 0);
            painter.scale(-1, 1);
        }
        painter.drawImage(QRect(QPoint(0, 0), view), frame);
    }
    // The painter copies pixels only, so the marks are set anew; a cut piece without its mark
    // would pass for a whole frame.
    if (turn)
        markTurned(fitted);
    if (made.size() != view)
        KivoStreamModelQt::markPart(fitted, view, made.topLeft());
    return fitted;
}

KivoObrinSourceModel::~KivoObrinSourceModel()
{
    // The receiver holds a bare this, while the waiting list and the stream's connection may still
    // hold the box.
    m_mailbox.close();
}

void KivoObrinSourceModel::setStream(QSharedPointer<KivoStreamModelQt> stream)
{
    // Read by findStream(), where it goes before the room's lookup; a running presentation keeps
    // its stream until the next start.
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

    // An empty picture, but already the stream's size, until the first frame arrives.
    setFrame(QImage(), 0);
    setResolution(stream->videoSize());

    KivoStreamModelQt *raw = stream.data();
    // Runs on the stream's thread: only the mailbox (a shared handle) and the gate are touched
    // there; the frame is fitted to the views outside the gate's lock.
    const KivoFrameMailbox mailbox = m_mailbox;
    const std::shared_ptr<FrameGate> gate = m_gate;
    // The code connected below may run on the stream's thread at once, so the gate must hold the
    // views' values before that.
    updateGate();
    // Each presentation keeps the number it began with: if that was 3, stopPresent() makes the
    // gate's 4, and a late frame finds itself outdated.
    const quint64 generation = [&] {
        QMutexLocker lock(&gate->lock);
        return gate->generation;
    }();
    m_frames = connect(raw, &KivoStreamModelQt::frameAvailable, this,
                       [raw, mailbox, gate, generation](const QImage &frame, int soundLevel, bool aboveThreshold) {
                           QSize view;
                           QRect part;
                           bool turn = false;
                           {
                               QMutexLocker lock(&gate->lock);
                               if (gate->generation != generation)
                                   return;
                               view = gate->view;
                               part = gate->part;
                               turn = gate->turn;
                           }
                           // A picture made at the views' size comes with the frame where its
                           // maker can (the test picture); else the frame is fitted here.
                           const QImage rendition = KivoStreamModelQt::deliveredRendition();
                           // The ready picture must have exactly the views' size, and the stream
                           // must still have their shape, or a squeezed picture would be shown.
                           const bool madeToSize = !rendition.isNull() && KivoStreamModelQt::wholeOf(rendition) == view
                                                   && sameShape(KivoStreamModelQt::wholeOf(frame), view);
                           const QImage shown = fitToView(madeToSize ? rendition : frame, view, turn, part);
                           QMutexLocker lock(&gate->lock);
                           // Checked again because stopPresent() may have run during the fitting.
                           // The put stays under the gate's lock, so it comes either before the
                           // clear in stopPresent() or not at all. Both places take the gate's
                           // lock before the mailbox's mutex; the opposite order could deadlock.
                           if (gate->generation != generation)
                               return;
                           // The stream's own size, also where the frame was made at the views' size.
                           gate->sourceSize = raw->videoSize();
                           mailbox.put(shown, soundLevel, aboveThreshold);
                       }, Qt::DirectConnection);
    connect(raw, &KivoStreamModelQt::qualityChanged, this, &KivoVideoSourceModel::setQuality);
    connect(raw, &KivoStreamModelQt::qualityDetailUpdated, this, &KivoObrinSourceModel::onSourceQualityUpdated);
    connect(raw, &KivoStreamModelQt::networkQualityChanged, this, &KivoVideoSourceModel::networkQualityChanged);
    // stopPresent() leaves this one connected, so without the disconnect a restart would handle
    // each level twice.
    disconnect(raw, &KivoStreamModelQt::soundLevelChanged, this, &KivoVideoSourceModel::updateSoundLevel);
    connect(raw, &KivoStreamModelQt::soundLevelChanged, this, &KivoVideoSourceModel::updateSoundLevel);
    m_boundStream = stream;

    setPresenting(true);
    // The earlier call came before this stream was bound and presenting was set; this one tells
    // the stream the size shown.
    updateGate();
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
    // The stream is held weakly; one that is gone took its connections with it.
    if (!stream)
        return true;
    // Presenting is already off, so this tells the stream that nothing of it is shown.
    updateGate();
    KivoStreamModelQt *raw = stream.data();
    disconnect(raw, &KivoStreamModelQt::qualityChanged, this, &KivoVideoSourceModel::setQuality);
    disconnect(raw, &KivoStreamModelQt::qualityDetailUpdated, this, &KivoObrinSourceModel::onSourceQualityUpdated);
    disconnect(raw, &KivoStreamModelQt::networkQualityChanged, this, &KivoVideoSourceModel::networkQualityChanged);
    return true;
}

// Takes a frame without gate, mailbox or fitting, so the frame's own size becomes the resolution.
void KivoObrinSourceModel::onSourceFrame(QImage frame, int soundLevel, bool aboveThreshold)
{
    const QSize size = frame.size();
    setFrame(frame, 0);
    updateSoundLevel(soundLevel, aboveThreshold);
    setResolution(size);
}

// Values missing from the map read as 0. The loss rate is printed unscaled before the percent
// sign.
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
        // Half the round trip stands for one way: 200 peer to peer, a delay of 50 and an rtt of 40
        // give 200 - 50 - 20 = 130.
        text += QStringLiteral(" | delay: %1 ms")
                    .arg(QString::number(peerToPeer - delay - rtt * 0.5, 'g', QLocale::FloatingPointShortest));
    }
    setQualityDetail(text);

    // With neither frame rate nor video bitrate the last picture would stay frozen in the views,
    // so it is removed, unless the source shows a static frame.
    if (qFuzzyIsNull(frameRate) && qFuzzyIsNull(videoBitrate) && !isStaticFrame())
        setFrame(QImage(), 0);
}
