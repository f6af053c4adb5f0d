/*
 * Keeps the state of one stream and passes its pictures to the consumers. Frames enter through
 * deliver, which drops those the play state and the video switch do not allow, stores the rest as
 * latest and hands them out synchronously on the calling thread. Starts and stops go from
 * enablePlay through a zero timer to setPlayState, which runs the statistics timer and updates
 * whether the stream is producing. A consumer can offer ready scaled pictures beforehand; the next
 * deliver takes them and exposes them through thread-local images while frameAvailable is emitted.
 */
#include "platform/kivoroomengine/kivostreammodelqt.h"

#include "platform/kivoroomengine/kivomediajournal.h"
#include "platform/kivoroomengine/kivomediathread.h"
#include "platform/oscompat/kivotimescale.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QPointer>
#include <QTimer>
#include <atomic>

// Keys of the map that emitQualityDetails fills. When a map is handed to setQualityDetails, only
// the level is evaluated there; the other entries are passed on as they are.
const QString KivoStreamModelQt::kStreamQualityPkgLostRate = QStringLiteral("pkg_lost_rate");
const QString KivoStreamModelQt::kStreamQualityRtt = QStringLiteral("rtt");
const QString KivoStreamModelQt::kStreamQualityAudioFramerate = QStringLiteral("audio_framerate");
const QString KivoStreamModelQt::kStreamQualityAudioBitrate = QStringLiteral("audio_bitrate");
const QString KivoStreamModelQt::kStreamQualityVideoWidth = QStringLiteral("video_width");
const QString KivoStreamModelQt::kStreamQualityVideoHeight = QStringLiteral("video_height");
const QString KivoStreamModelQt::kStreamQualityVideoFramerate = QStringLiteral("video_framerate");
const QString KivoStreamModelQt::kStreamQualityVideoBitrate = QStringLiteral("video_bitrate");
const QString KivoStreamModelQt::kStreamQualityLevel = QStringLiteral("level");
const QString KivoStreamModelQt::kStreamQualityDelay = QStringLiteral("delay");
const QString KivoStreamModelQt::kStreamQualityDelayPeerToPeer = QStringLiteral("delay_peer_to_peer");

namespace {
// Interval of the statistics the engine reports by itself.
constexpr int kQualityIntervalMs = 2000;
// Exclusive limit for the one-argument updateSoundLevel: 10 is still below it, 11 is above.
constexpr int kSpeakingThreshold = 10;
} // namespace

// What deliver shares with other threads is either atomic or guarded by frameMutex. A new field
// that deliver touches needs one of the two.
class KivoStreamModelQtPrivate
{
public:
    QString id;
    QString userId;
    QString userName;
    bool mainStream = true;
    KivoStreamModelQt::Kind kind = KivoStreamModelQt::Kind::Remote;

    // Read from the frame thread too.
    std::atomic<int> playState{0};
    std::atomic<bool> videoActive{true};
    std::atomic<bool> audioActive{true};
    std::atomic<bool> publishVideo{true};
    std::atomic<int> soundLevel{0};
    std::atomic<bool> aboveThreshold{false};
    // Counts from creation on and is not reset by a restart; rates come from the difference to
    // lastDelivered.
    std::atomic<quint64> delivered{0};

    // Held only while images are copied or swapped, not while frameAvailable is emitted. The mutex
    // is not recursive, so a slot calling latestFrame or offerRendition under it would deadlock.
    mutable QMutex frameMutex;
    QImage rendition; // offered for the next frame (frameMutex)
    QImage sentRendition; // the same at the sent size (frameMutex)
    QSize shownSize;
    bool shownTurned = false;
    // Empty stands for the whole picture; setShownSize stores it in that form.
    QRect shownPart;
    QSize sentSize;
    QImage latest;
    QSize latestStreamSize; // the stream's own size where latest has another (frameMutex)
    QSize configuredSize;

    int streamState = 0;
    bool extendLayer = false;
    bool svc = true;
    QVariantMap params;
    // Range 0 to 3. It starts at 3, the value for no frames, so a first interval without frames
    // announces no change.
    int quality = 3;
    QVariantMap qualityDetails;
    bool qualityIgnored = false;
    bool automaticQuality = true;
    bool networkGood = true;
    bool producing = false;
    // Pairs of state and error for the next start; used once.
    QVector<QPair<int, int>> playScript;
    int playUnderWay = -1; // the last enablePlay (1 start, 0 stop) until it has gone through; -1 none
    quint64 playCalls = 0; // enablePlay calls that were carried out
    quint64 lastStopCall = 0; // the number of the latest enablePlay(false) among them
    QTimer *qualityTimer = nullptr;
    quint64 lastDelivered = 0;
    QElapsedTimer qualityClock;
};

KivoStreamModelQt::KivoStreamModelQt(const QString &streamId, const QString &userId, const QString &userName,
                                     bool mainStream, Kind kind, QObject *parent)
    : QObject(parent)
    , d(new KivoStreamModelQtPrivate)
{
    d->id = streamId;
    d->userId = userId;
    d->userName = userName;
    d->mainStream = mainStream;
    d->kind = kind;
    // Answers videoSize until the first frame is there; setStreamParams can replace it before
    // that.
    d->configuredSize = mainStream ? QSize(640, 360) : QSize(1920, 1080);
    d->qualityTimer = new QTimer(this);
    connect(d->qualityTimer, &QTimer::timeout, this, &KivoStreamModelQt::emitQualityDetails);
}

KivoStreamModelQt::~KivoStreamModelQt()
{
    // A frame may be on its way on the media thread; let it finish before the state goes.
    d->playState = 0;
    // The state is already 0 here, so a deliver that begins during the wait drops its frame unless
    // it is marked as shown. d has to outlive the wait because deliver reads it.
    KivoMediaThread::sync();
    delete d;
}

QString KivoStreamModelQt::id() const { return d->id; }
QString KivoStreamModelQt::userId() const { return d->userId; }
QString KivoStreamModelQt::userName() const { return d->userName; }
bool KivoStreamModelQt::isMainStream() const { return d->mainStream; }
KivoStreamModelQt::Kind KivoStreamModelQt::kind() const { return d->kind; }

void KivoStreamModelQt::setUserName(const QString &name)
{
    d->userName = name;
}

// A stored frame wins over the configured size, so later parameters no longer change the result. A
// 320x180 frame delivered with stream size 1280x720 gives 1280x720; without a separate stream size
// it gives 320x180.
QSize KivoStreamModelQt::videoSize() const
{
    QMutexLocker locker(&d->frameMutex);
    if (!d->latest.isNull())
        return d->latestStreamSize.isEmpty() ? d->latest.size() : d->latestStreamSize;
    return d->configuredSize;
}

int KivoStreamModelQt::playState() const { return d->playState; }
int KivoStreamModelQt::streamState() const { return d->streamState; }

void KivoStreamModelQt::setStreamState(int state)
{
    d->streamState = state;
}

bool KivoStreamModelQt::isVideoActive() const { return d->videoActive; }

// The call is journaled even when nothing changes. videoActiveChanged is queued while
// updateProducing emits directly, so producingChanged arrives before videoActiveChanged.
void KivoStreamModelQt::setVideoActive(bool active)
{
    KivoMediaJournal::record(d->id + QStringLiteral(".setVideoActive"), {active});
    if (d->videoActive == active)
        return;
    d->videoActive = active;
    QMetaObject::invokeMethod(this, [this, active] { emit videoActiveChanged(active); }, Qt::QueuedConnection);
    updateProducing();
}

bool KivoStreamModelQt::isAudioActive() const { return d->audioActive; }

void KivoStreamModelQt::setAudioActive(bool active)
{
    KivoMediaJournal::record(d->id + QStringLiteral(".setAudioActive"), {active});
    if (d->audioActive == active)
        return;
    d->audioActive = active;
    // A muted stream must not keep its last level. This queues soundLevelChanged ahead of
    // audioActiveChanged, so listeners see the level fall first.
    if (!active)
        updateSoundLevel(0, false);
    QMetaObject::invokeMethod(this, [this, active] { emit audioActiveChanged(active); }, Qt::QueuedConnection);
}

// Decides by the last request, not by the state alone. When a playing stream is stopped and
// started again before the event loop runs, playState is still 2 but playUnderWay is 0, so the
// start is accepted and the states run 0, 1, 2.
void KivoStreamModelQt::enablePlay(bool play)
{
    KivoMediaJournal::record(d->id + QStringLiteral(".enablePlay"), {play});
    QVector<QPair<int, int>> steps;
    if (play) {
        // A stream that plays, or whose start is under way, is started once only.
        const bool started = d->playUnderWay == 1 || (d->playUnderWay == -1 && d->playState == 2);
        // A waiting script lets the start through even on a playing stream, so that its states and
        // errors can be run.
        if (started && d->playScript.isEmpty())
            return;
        steps = d->playScript.isEmpty() ? QVector<QPair<int, int>>{{1, 0}, {2, 0}} : d->playScript;
        d->playScript.clear();
    } else {
        steps = {{0, 0}};
    }
    d->playUnderWay = play ? 1 : 0;
    const quint64 call = ++d->playCalls;
    if (!play)
        d->lastStopCall = call;
    // Announced later, never inside the call. A start stopped again before it went through
    // announces nothing; a stop always announces its 0.
    QPointer<KivoStreamModelQt> self(this);
    // Start, stop, start on a stopped stream are calls 1, 2 and 3. Call 1 is dropped because the
    // last stop, 2, is later; call 2 sets 0; call 3 goes through 1 and 2. Only call 3, the latest,
    // resets playUnderWay.
    QTimer::singleShot(0, this, [self, steps, call, play] {
        if (self && self->d->playCalls == call)
            self->d->playUnderWay = -1;
        if (self && play && self->d->lastStopCall > call)
            return;
        // A slot of playStateChanged may delete the stream, so the pointer is checked before each
        // step.
        for (const auto &step : steps) {
            if (!self)
                return;
            self->setPlayState(step.first, step.second);
        }
    });
}

// Replaces an earlier script. The next enablePlay(true) consumes it, a stop leaves it waiting, and
// an empty one restores the default steps 1 and 2.
void KivoStreamModelQt::scriptPlayStates(const QVector<QPair<int, int>> &steps)
{
    d->playScript = steps;
}

void KivoStreamModelQt::setPlayState(int state, int error)
{
    const int old = d->playState.exchange(state);
    // A repeated state is announced only when it carries an error.
    if (old == state && error == 0)
        return;
    if (state == 2) {
        // Frames delivered before the start, such as shown ones, must not count in the first
        // interval.
        d->lastDelivered = d->delivered;
        d->qualityClock.start();
        d->qualityTimer->start(kivoScaledMs(kQualityIntervalMs));
    } else {
        d->qualityTimer->stop();
    }
    // Comes before the signal so that isProducing already fits the new state in the slots of
    // playStateChanged.
    updateProducing();
    emit playStateChanged(state, error);
}

void KivoStreamModelQt::setExtendLayer(bool extendLayer) {
    KivoMediaJournal::record(d->id + QStringLiteral(".setExtendLayer"), {extendLayer});
    d->extendLayer = extendLayer;
}
bool KivoStreamModelQt::isExtendLayer() const { return d->extendLayer; }

void KivoStreamModelQt::enablePublishVideo(bool publish)
{
    KivoMediaJournal::record(d->id + QStringLiteral(".enablePublishVideo"), {publish});
    d->publishVideo = publish;
}

bool KivoStreamModelQt::isPublishVideoEnabled() const { return d->publishVideo; }

// Merges the known keys into the stored parameters and drops unknown ones, though the journal
// lists the keys as passed. Keys left out keep their value.
void KivoStreamModelQt::setStreamParams(const QVariantMap &params)
{
    KivoMediaJournal::record(d->id + QStringLiteral(".setStreamParams"), {QVariant(params.keys().join(QLatin1Char('|')))});
    static const QStringList known = {kKivoStreamCaptureResolution, kKivoStreamEncodeResolution,
                                      kKivoStreamFramerate, kKivoStreamBitrate, kKivoStreamSVCScaleFactor};
    QVariantMap merged = d->params;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        if (known.contains(it.key()))
            merged.insert(it.key(), it.value());
    }
    if (merged == d->params)
        return;
    d->params = merged;
    // The encode size goes before the capture size: 640x360 encoded from 1280x720 captured gives
    // 640x360. As this reads the merged map, a later call with only a capture size still yields
    // the stored encode size.
    QSize size = merged.value(kKivoStreamEncodeResolution).toSize();
    if (size.isEmpty())
        size = merged.value(kKivoStreamCaptureResolution).toSize();
    if (!size.isEmpty())
        d->configuredSize = size;
    emit streamParamsChanged(merged);
}

QVariantMap KivoStreamModelQt::streamParams() const { return d->params; }

// The parameters are already stored by setStreamParams; committing announces them again, even
// unchanged.
void KivoStreamModelQt::commitStreamParams(bool commit)
{
    KivoMediaJournal::record(d->id + QStringLiteral(".commitStreamParams"), {commit});
    if (commit)
        emit streamParamsChanged(d->params);
}

void KivoStreamModelQt::enableSVC(bool enable) {
    KivoMediaJournal::record(d->id + QStringLiteral(".enableSVC"), {enable});
    d->svc = enable;
}
bool KivoStreamModelQt::isSVCEnabled() const { return d->svc; }

int KivoStreamModelQt::soundLevel(bool &aboveThreshold) const
{
    aboveThreshold = d->aboveThreshold;
    return d->soundLevel;
}

int KivoStreamModelQt::soundLevel() const { return d->soundLevel; }

int KivoStreamModelQt::speakingThreshold() { return kSpeakingThreshold; }

void KivoStreamModelQt::updateSoundLevel(int level)
{
    updateSoundLevel(level, level > kSpeakingThreshold);
}

// Clamps to 0 to 100, so 150 becomes 100. The flag is the caller's and is not derived from the
// clamped level. A change of either one is announced, queued with the values of this call.
void KivoStreamModelQt::updateSoundLevel(int level, bool aboveThreshold)
{
    level = qBound(0, level, 100);
    const int oldLevel = d->soundLevel.exchange(level);
    const bool oldAbove = d->aboveThreshold.exchange(aboveThreshold);
    if (oldLevel == level && oldAbove == aboveThreshold)
        return;
    QMetaObject::invokeMethod(this, [this, level, aboveThreshold] {
        emit soundLevelChanged(level, aboveThreshold);
    }, Qt::QueuedConnection);
}

int KivoStreamModelQt::quality() const { return d->quality; }

void KivoStreamModelQt::setQuality(int quality)
{
    quality = qBound(0, quality, 3);
    if (d->quality == quality)
        return;
    d->quality = quality;
    QMetaObject::invokeMethod(this, [this, quality] { emit qualityChanged(quality); }, Qt::QueuedConnection);
}

QVariantMap KivoStreamModelQt::qualityDetails() const { return d->qualityDetails; }

// Replaces the whole map. Ignoring holds back only qualityDetailUpdated; a level in the map still
// changes the quality and is announced through qualityChanged.
void KivoStreamModelQt::setQualityDetails(const QVariantMap &details)
{
    d->qualityDetails = details;
    if (details.contains(kStreamQualityLevel))
        setQuality(details.value(kStreamQualityLevel).toInt());
    if (d->qualityIgnored)
        return;
    QMetaObject::invokeMethod(this, [this, details] { emit qualityDetailUpdated(details); }, Qt::QueuedConnection);
}

// While off, the timer keeps running but its ticks do nothing, so details set by hand stay. The
// first report after switching on averages over the whole time since the last one.
void KivoStreamModelQt::setAutomaticQuality(bool automatic) { d->automaticQuality = automatic; }

void KivoStreamModelQt::clearNetworkQualityCount()
{
    // The count of bad reports starts again: the next bad report is announced anew.
    d->networkGood = true;
}

// Only changes are announced. After clearNetworkQualityCount a repeated false counts as a change
// again.
void KivoStreamModelQt::setNetworkQuality(bool good)
{
    if (d->networkGood == good)
        return;
    d->networkGood = good;
    QMetaObject::invokeMethod(this, [this, good] { emit networkQualityChanged(good); }, Qt::QueuedConnection);
}

void KivoStreamModelQt::ignoreQualityUpdatedSignal(bool ignore) { d->qualityIgnored = ignore; }
bool KivoStreamModelQt::isQualityUpdatedSignalIgnored() const { return d->qualityIgnored; }

QImage KivoStreamModelQt::latestFrame() const
{
    QMutexLocker locker(&d->frameMutex);
    return d->latest;
}

quint64 KivoStreamModelQt::deliveredFrameCount() const { return d->delivered; }

namespace {
// The renditions of the frame being handed out on this thread.
thread_local QImage t_rendition;
// Filled only inside deliver. A slot on a queued connection or another thread gets a null image.
thread_local QImage t_sentRendition;
} // namespace

// Has to be called before the frame it belongs to is delivered; a second offer replaces the first.
void KivoStreamModelQt::offerRendition(const QImage &rendition)
{
    QMutexLocker locker(&d->frameMutex);
    d->rendition = rendition;
}

QImage KivoStreamModelQt::deliveredRendition()
{
    return t_rendition;
}

void KivoStreamModelQt::offerSentRendition(const QImage &rendition)
{
    QMutexLocker locker(&d->frameMutex);
    d->sentRendition = rendition;
}

QImage KivoStreamModelQt::deliveredSentRendition()
{
    return t_sentRendition;
}

// With size 640x360, a part at x 600 that is 100 wide is cut to 40. A part wholly outside becomes
// empty and so means the whole picture.
void KivoStreamModelQt::setShownSize(const QSize &size, bool turned, const QRect &part)
{
    // A part is of the picture at the shown size; one that is all of it (or none) is no part.
    QRect within = size.isEmpty() ? QRect() : part.intersected(QRect(QPoint(0, 0), size));
    if (within.size() == size)
        within = QRect();
    if (size == d->shownSize && turned == d->shownTurned && within == d->shownPart)
        return;
    d->shownSize = size;
    d->shownTurned = turned;
    d->shownPart = within;
    // Also emitted when only the turn or the part changed; receivers read those from the stream.
    emit shownSizeChanged(size);
}

QRect KivoStreamModelQt::shownPart() const
{
    return d->shownPart;
}

// Mirrors the part left to right: in a width of 640, a part at x 100 that is 200 wide lands at 640
// - 100 - 200 = 340. The vertical place stays.
QRect KivoStreamModelQt::shownPartUnturned() const
{
    const QRect part = d->shownPart;
    if (part.isEmpty() || !d->shownTurned)
        return part;
    return QRect(d->shownSize.width() - part.x() - part.width(), part.y(), part.width(), part.height());
}

// Writes the whole size and the place into the image's text, for example "1920 1080 100 50".
// wholeOf parses this form, so both must change together.
void KivoStreamModelQt::markPart(QImage &frame, const QSize &whole, const QPoint &at)
{
    frame.setText(QString::fromLatin1(kKivoPicturePartText),
                  whole.isEmpty() ? QString()
                                  : QStringLiteral("%1 %2 %3 %4").arg(whole.width()).arg(whole.height()).arg(at.x()).arg(at.y()));
}

// A 400x300 frame marked "1920 1080 100 50" gives 1920x1080 and the place 100, 50. With x 1600 it
// would reach 2000, beyond 1920, so the frame's own size is returned and the place stays 0, 0.
QSize KivoStreamModelQt::wholeOf(const QImage &frame, QPoint *at)
{
    if (at)
        *at = QPoint(0, 0);
    const QString text = frame.text(QString::fromLatin1(kKivoPicturePartText));
    if (text.isEmpty())
        return frame.size();
    const QVector<QStringRef> values = text.splitRef(QLatin1Char(' '));
    if (values.size() != 4)
        return frame.size();
    const QSize whole(values.at(0).toInt(), values.at(1).toInt());
    const QPoint place(values.at(2).toInt(), values.at(3).toInt());
    // A mark that does not fit the frame is no mark.
    if (whole.isEmpty() || !QRect(QPoint(0, 0), whole).contains(QRect(place, frame.size())))
        return frame.size();
    if (at)
        *at = place;
    return whole;
}

bool KivoStreamModelQt::isShownTurned() const
{
    return d->shownTurned;
}

QSize KivoStreamModelQt::shownSize() const
{
    return d->shownSize;
}

void KivoStreamModelQt::setSentSize(const QSize &size)
{
    if (size == d->sentSize)
        return;
    d->sentSize = size;
    emit sentSizeChanged(size);
}

QSize KivoStreamModelQt::sentSize() const
{
    return d->sentSize;
}

void KivoStreamModelQt::deliverFrame(const QImage &frame, bool shown)
{
    deliver(frame, shown, QSize());
}

void KivoStreamModelQt::deliverFrame(const QImage &frame, const QSize &streamSize)
{
    // An empty size tells videoSize to use the frame's own.
    deliver(frame, false, streamSize == frame.size() ? QSize() : streamSize);
}

void KivoStreamModelQt::deliver(const QImage &frame, bool shown, const QSize &streamSize)
{
    QImage rendition;
    QImage sent;
    {
        QMutexLocker locker(&d->frameMutex);
        // Taken before the frame can be dropped; otherwise the offer for a dropped frame would go
        // out with the next one.
        rendition.swap(d->rendition);
        sent.swap(d->sentRendition);
    }
    if ((!shown && (d->playState != 2 || !d->videoActive)) || frame.isNull())
        return;
    {
        QMutexLocker locker(&d->frameMutex);
        d->latest = frame;
        d->latestStreamSize = streamSize;
    }
    ++d->delivered;
    // Consumers of frameAvailable run on this thread (direct connections) and may take it.
    t_rendition.swap(rendition);
    t_sentRendition.swap(sent);
    emit frameAvailable(frame, d->soundLevel, d->aboveThreshold);
    // Swapping back restores what was there before, so a slot that delivers a frame of another
    // stream does not lose the outer frame's renditions.
    t_sentRendition.swap(sent);
    t_rendition.swap(rendition);
}

bool KivoStreamModelQt::isProducing() const { return d->producing; }

// Has to run after each change of playState or videoActive, since both make up the result.
void KivoStreamModelQt::updateProducing()
{
    const bool producing = d->playState == 2 && d->videoActive;
    if (producing == d->producing)
        return;
    d->producing = producing;
    emit producingChanged(producing);
}

void KivoStreamModelQt::emitQualityDetails()
{
    if (!d->automaticQuality || d->playState != 2)
        return;
    // Read once, so a frame arriving during the calculation counts in the next interval.
    const quint64 delivered = d->delivered;
    const qint64 elapsed = qMax<qint64>(1, d->qualityClock.restart());
    // Converts to unscaled time: 200 ms at scale 0.1 count as 2 seconds, so 60 frames give 30 per
    // second. The lower bounds prevent a division by zero.
    const double scaledSeconds = double(elapsed) / 1000.0 / qMax(0.001, kivoTimeScale());
    const double fps = double(delivered - d->lastDelivered) / qMax(0.001, scaledSeconds);
    d->lastDelivered = delivered;
    const QSize size = videoSize();
    // Not measured: the configured bitrate divided by 1000, 800 by default, as long as a frame
    // came in the interval.
    const double videoBitrate = fps > 0 ? double(d->params.value(kKivoStreamBitrate, 800000).toUInt()) / 1000.0
                                        : 0.0;
    QVariantMap details;
    details.insert(kStreamQualityVideoWidth, fps > 0 ? size.width() : 0);
    details.insert(kStreamQualityVideoHeight, fps > 0 ? size.height() : 0);
    details.insert(kStreamQualityVideoFramerate, fps);
    details.insert(kStreamQualityVideoBitrate, videoBitrate);
    details.insert(kStreamQualityAudioFramerate, d->audioActive ? 50.0 : 0.0);
    details.insert(kStreamQualityAudioBitrate, d->audioActive ? 32.0 : 0.0);
    details.insert(kStreamQualityPkgLostRate, 0.0);
    details.insert(kStreamQualityRtt, 0);
    details.insert(kStreamQualityLevel, fps > 0 ? 0 : 3);
    details.insert(kStreamQualityDelay, 0);
    d->qualityDetails = details;
    // The map was stored directly, so the quality has to be set here with the same rule as the
    // level entry. Its signal is queued and follows qualityDetailUpdated.
    setQuality(fps > 0 ? 0 : 3);
    if (!d->qualityIgnored)
        emit qualityDetailUpdated(details);
}
