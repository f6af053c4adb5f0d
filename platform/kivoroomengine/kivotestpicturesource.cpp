#include "platform/kivoroomengine/kivotestpicturesource.h"

#include "platform/kivoroomengine/kivomediathread.h"
#include "platform/kivoroomengine/kivomediatypes.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <QVector>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include <time.h>

KivoTestPictureSource::KivoTestPictureSource(const QString &label)
    : m_label(label)
    , m_stamp(!qEnvironmentVariableIsEmpty("RILO_TEST_PICTURE_STAMP")
              && qgetenv("RILO_TEST_PICTURE_STAMP") != "0")
{
    moveToThread(KivoMediaThread::thread());
}

KivoTestPictureSource::~KivoTestPictureSource()
{
    leaveClock();
}

void KivoTestPictureSource::setLabel(const QString &label)
{
    QMetaObject::invokeMethod(this, [this, label] { m_label = label; }, Qt::QueuedConnection);
}

void KivoTestPictureSource::setResolution(const QSize &size)
{
    if (size.isEmpty())
        return;
    QMetaObject::invokeMethod(this, [this, size] { m_size = size; }, Qt::QueuedConnection);
}

void KivoTestPictureSource::setFramerate(int fps)
{
    if (fps <= 0)
        return;
    QMetaObject::invokeMethod(this, [this, fps] {
        m_fps = fps;
        applyTimer();
    }, Qt::QueuedConnection);
}

void KivoTestPictureSource::setShownSize(const QSize &size, bool turned)
{
    QMetaObject::invokeMethod(this, [this, size, turned] {
        m_shownSize = size;
        m_shownTurned = turned;
    }, Qt::QueuedConnection);
}

void KivoTestPictureSource::setSentSize(const QSize &size)
{
    QMetaObject::invokeMethod(this, [this, size] { m_sentSize = size; }, Qt::QueuedConnection);
}

void KivoTestPictureSource::start()
{
    QMetaObject::invokeMethod(this, [this] {
        m_running = true;
        applyTimer();
    }, Qt::QueuedConnection);
}

void KivoTestPictureSource::stop()
{
    QMetaObject::invokeMethod(this, [this] {
        m_running = false;
        applyTimer();
    }, Qt::QueuedConnection);
}

namespace {

// The painter's source-over of a premultiplied pixel onto an opaque one.
inline quint32 sourceOver(quint32 source, quint32 destination)
{
    const quint32 alpha = 255 - qAlpha(source);
    quint32 low = (destination & 0xff00ff) * alpha;
    low = ((low + ((low >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    quint32 high = ((destination >> 8) & 0xff00ff) * alpha;
    high = (high + ((high >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return source + (high | low);
}

// The running sources of one frame interval tick together, from one timer of the media thread:
// the thread, and the consumers of the frames after it, wake once per round of frames instead
// of once per source. Touched on the media thread only.
struct Clock
{
    QTimer *timer = nullptr;
    QVector<KivoTestPictureSource *> sources;
};

QHash<int, Clock> &clocks()
{
    // Never destroyed: sources that live to the end of the program keep their clock with them.
    static auto *all = new QHash<int, Clock>;
    return *all;
}

} // namespace

void KivoTestPictureSource::applyTimer()
{
    const int interval = m_running ? qMax(1, 1000 / qMax(1, m_fps)) : 0;
    if (interval == m_interval)
        return;
    leaveClock();
    if (interval == 0)
        return;
    Clock &clock = clocks()[interval];
    if (!clock.timer) {
        clock.timer = new QTimer;
        clock.timer->setTimerType(Qt::PreciseTimer);
        connect(clock.timer, &QTimer::timeout, clock.timer, [interval] {
            const QVector<KivoTestPictureSource *> round = clocks().value(interval).sources;
            for (KivoTestPictureSource *source : round)
                source->make();
            for (KivoTestPictureSource *source : round) {
                // A frame's consumer may have stopped (or destroyed) a later source of the round.
                if (clocks().value(interval).sources.contains(source))
                    source->send();
            }
        });
        clock.timer->start(interval);
    }
    clock.sources.append(this);
    m_interval = interval;
}

void KivoTestPictureSource::leaveClock()
{
    if (m_interval == 0)
        return;
    const auto found = clocks().find(m_interval);
    m_interval = 0;
    if (found == clocks().end())
        return;
    found->sources.removeAll(this);
    if (!found->sources.isEmpty())
        return;
    QTimer *timer = found->timer;
    clocks().erase(found);
    // A thread that has ended runs no more deferred deletions: the timer goes at once then.
    QThread *owner = timer->thread();
    if (owner == QThread::currentThread() || !owner || owner->isFinished())
        delete timer;
    else
        timer->deleteLater();
}

namespace {

// The local time of day. The zone's offset from UTC is read at most once per second of the UTC
// clock (a zone changes its offset only at a whole second), not with each frame: reading it
// looks at the zone's file every time.
QTime localTimeOfDay()
{
    constexpr qint64 kDayMs = 24 * 3600 * 1000;
    thread_local qint64 offsetMs = 0;
    thread_local qint64 readSecond = std::numeric_limits<qint64>::min();
    const qint64 utc = QDateTime::currentMSecsSinceEpoch();
    const qint64 second = utc >= 0 ? utc / 1000 : (utc - 999) / 1000;
    if (second != readSecond) {
        offsetMs = qint64(QDateTime::fromMSecsSinceEpoch(utc).offsetFromUtc()) * 1000;
        readSecond = second;
    }
    return QTime::fromMSecsSinceStartOfDay(int(((utc + offsetMs) % kDayMs + kDayMs) % kDayMs));
}

} // namespace

quint64 KivoTestPictureSource::madeFrames() const
{
    return m_frameNumber;
}

namespace {
std::atomic<quint64> s_stampedPixels{0};
std::atomic<quint64> s_blendedPixels{0};
} // namespace

quint64 KivoTestPictureSource::stampedPixels()
{
    return s_stampedPixels.load();
}

quint64 KivoTestPictureSource::blendedPixels()
{
    return s_blendedPixels.load();
}

void KivoTestPictureSource::make()
{
    m_madeSent = QImage();
    m_madeRendition = QImage();
    m_madeFrame = QImage();
    if (!m_running)
        return;
    const QSize size = m_size.isEmpty() ? QSize(640, 360) : m_size;
    if (m_pattern.size != size)
        m_pattern = makePattern(size);
    const quint64 number = m_frameNumber++;
    const QTime time = localTimeOfDay();
    const auto smaller = [size](const QSize &other) {
        return !other.isEmpty() && other.width() < size.width() && other.height() < size.height();
    };
    const QSize sent = m_sentSize;
    m_madeSent = makeRendition(m_sent, smaller(sent), sent, false, size.width(), number, time);
    const QSize shown = m_shownSize;
    // A mirrored view of the picture's own size takes a turned rendition too: made from its own
    // buffers, it spares turning every whole frame on its way to the view.
    m_madeRendition = makeRendition(m_shown, smaller(shown) || (shown == size && m_shownTurned), shown,
                                    m_shownTurned, 0, number, time);
    m_madeFrame = nextFrame(m_frames, m_pattern, number, time).image;
}

QImage KivoTestPictureSource::makeRendition(Rendition &rendition, bool wanted, const QSize &size, bool turned,
                                            int scrollWidth, quint64 frameNumber, const QTime &time)
{
    if (!wanted) {
        if (rendition.pattern.size.isValid())
            rendition = Rendition();
        return QImage();
    }
    Pattern &pattern = rendition.pattern;
    if (pattern.size != size || pattern.turned != turned || pattern.scrollWidth != scrollWidth) {
        pattern = makePattern(size, turned, scrollWidth);
        // Buffers laid out for the other pattern are of no use any more.
        for (Frame &frame : rendition.frames)
            frame = Frame();
    }
    return nextFrame(rendition.frames, pattern, frameNumber, time).image;
}

void KivoTestPictureSource::send()
{
    // Handed out without keeping a copy: a buffer is painted again only once nobody else holds
    // its frame.
    const QImage sent = std::exchange(m_madeSent, QImage());
    const QImage rendition = std::exchange(m_madeRendition, QImage());
    const QImage frame = std::exchange(m_madeFrame, QImage());
    if (!m_running || frame.isNull())
        return;
    if (!sent.isNull())
        emit sentRenditionReady(sent);
    if (!rendition.isNull())
        emit renditionReady(rendition);
    emit frameReady(frame);
}

KivoTestPictureSource::Frame &KivoTestPictureSource::nextFrame(Frame (&frames)[4], Pattern &pattern,
                                                               quint64 frameNumber, const QTime &time)
{
    // Painted while only this source holds it; the consumers share it from then on.
    Frame &frame = takeFrame(frames, pattern);
    paint(frame, pattern, m_label, frameNumber, time);
    if (m_stamp) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        stamp(frame, pattern, quint16(quint64(now.tv_sec) * 1000u + quint64(now.tv_nsec) / 1000000u));
    }
    if (pattern.turned)
        frame.image.setText(QString::fromLatin1(kKivoTurnedPictureText), QStringLiteral("1"));
    return frame;
}

KivoTestPictureSource::Frame &KivoTestPictureSource::takeFrame(Frame (&frames)[4], const Pattern &pattern)
{
    Frame *best = nullptr;
    Frame *spare = nullptr;
    for (Frame &frame : frames) {
        // Held only here: the consumers are done with it (a consumer's copy would share it).
        const bool free = frame.buffer && frame.size == pattern.size && frame.image.isDetached();
        if (free && (!best || frame.number > best->number))
            best = &frame;
        if (!spare || frame.size != pattern.size || frame.number < spare->number)
            spare = &frame;
    }
    if (best)
        return *best;
    // Every picture is still shown somewhere: a new buffer takes the place of the oldest.
    *spare = makeFrame(pattern);
    return *spare;
}

KivoTestPictureSource::Pattern KivoTestPictureSource::makePattern(const QSize &size, bool turned, int scrollWidth)
{
    static const QColor bars[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green,
                                  Qt::magenta, Qt::red, Qt::blue, Qt::black};
    const int count = int(sizeof(bars) / sizeof(bars[0]));
    Pattern pattern;
    pattern.size = size;
    pattern.scrollWidth = qMax(0, scrollWidth);
    pattern.barWidth = qMax(1, size.width() / count);
    pattern.period = pattern.barWidth * count;
    pattern.stride = pattern.period * ((size.width() + pattern.period - 1) / pattern.period);
    pattern.band = qMax(12, size.height() / 4);
    pattern.bandTop = qMax(0, size.height() - pattern.band);
    pattern.rows = QImage(pattern.period + size.width(), 2, QImage::Format_RGB32);
    QPainter painter(&pattern.rows);
    for (int x = 0, i = 0; x < pattern.rows.width(); x += pattern.barWidth, ++i)
        painter.fillRect(QRect(x, 0, pattern.barWidth, 2), bars[i % count]);
    painter.fillRect(QRect(0, 1, pattern.rows.width(), 1), QColor(0, 0, 0, 180));
    // The texts: the painter's own font at a third of the band, each on a line of its own in
    // half the band, vertically centred, where QPainter::drawText would put them.
    pattern.font = painter.font();
    pattern.font.setPixelSize(qMax(8, pattern.band / 3));
    painter.setFont(pattern.font);
    const qreal ascent = QFontMetricsF(pattern.font, &pattern.rows).ascent();
    const int flags = Qt::AlignLeft | Qt::AlignVCenter;
    const QRectF clock = painter.boundingRect(QRectF(clockArea(pattern)), flags, QStringLiteral("00:00:00.000"));
    pattern.clockOrigin = QPointF(clock.left(), clock.top() + ascent);
    const QRectF label = painter.boundingRect(QRectF(labelArea(pattern)), flags, QStringLiteral("X"));
    pattern.labelOrigin = QPointF(label.left(), label.top() + ascent);
    painter.end();
    if (turned) {
        // The turned picture's column x shows the bars of column w - 1 - x: the rows repeat the
        // period read backwards, and a view into them starts where paint() says.
        pattern.turned = true;
        const QImage forward = pattern.rows.copy();
        for (int y = 0; y < 2; ++y) {
            const auto *from = reinterpret_cast<const quint32 *>(forward.constScanLine(y));
            auto *to = reinterpret_cast<quint32 *>(pattern.rows.scanLine(y));
            for (int x = 0; x < pattern.rows.width(); ++x)
                to[x] = from[pattern.period - 1 - x % pattern.period];
        }
    }
    return pattern;
}

QRect KivoTestPictureSource::clockArea(const Pattern &pattern)
{
    const int w = pattern.size.width();
    const int h = pattern.size.height();
    const int band = pattern.band;
    return QRect(band / 4, h - band, w - band / 2, band / 2);
}

QRect KivoTestPictureSource::labelArea(const Pattern &pattern)
{
    const int w = pattern.size.width();
    const int h = pattern.size.height();
    const int band = pattern.band;
    return QRect(band / 4, h - band / 2, w - band / 2, band / 2);
}

KivoTestPictureSource::Stamp KivoTestPictureSource::makeStamp(const Pattern &pattern, const QString &text,
                                                             const QPointF &origin)
{
    const QFontMetricsF metrics(pattern.font, &pattern.rows);
    // Room for glyphs that reach past their advance or their line.
    const int pad = int(std::ceil(metrics.height() / 4)) + 2;
    Stamp stamp;
    stamp.at = QPoint(int(std::floor(origin.x())) - pad, int(std::floor(origin.y() - metrics.ascent())) - pad);
    stamp.image = QImage(int(std::ceil(metrics.horizontalAdvance(text))) + 2 * pad + 1,
                         int(std::ceil(metrics.height())) + 2 * pad + 1, QImage::Format_ARGB32_Premultiplied);
    stamp.image.fill(Qt::transparent);
    QPainter painter(&stamp.image);
    painter.setFont(pattern.font);
    painter.setPen(Qt::white);
    painter.drawText(origin - QPointF(stamp.at), text);
    painter.end();
    // Only the pixels the text covers are stamped: the stamp keeps their bounding box.
    int left = stamp.image.width(), right = -1, top = stamp.image.height(), bottom = -1;
    for (int y = 0; y < stamp.image.height(); ++y) {
        const auto *row = reinterpret_cast<const quint32 *>(stamp.image.constScanLine(y));
        for (int x = 0; x < stamp.image.width(); ++x) {
            if (!row[x])
                continue;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = y;
        }
    }
    if (right < 0)
        return Stamp{QImage(), stamp.at, {}, {}, {}};
    const QRect covered(QPoint(left, top), QPoint(right, bottom));
    stamp.image = stamp.image.copy(covered);
    stamp.at += covered.topLeft();
    // A turned pattern's stamps are turned (their place stays the unturned text's: paint() turns
    // it).
    if (pattern.turned)
        stamp.image = stamp.image.mirrored(true, false);
    QVector<quint32> inked;
    for (int y = 0; y < stamp.image.height(); ++y) {
        const auto *row = reinterpret_cast<const quint32 *>(stamp.image.constScanLine(y));
        for (int x = 0; x < stamp.image.width();) {
            if (!row[x]) {
                ++x;
                continue;
            }
            Run run;
            run.y = y;
            run.x = x;
            run.offset = inked.size();
            while (x < stamp.image.width() && row[x])
                inked.append(row[x++]);
            run.length = x - run.x;
            stamp.runs.append(run);
        }
    }
    const auto *band = reinterpret_cast<const quint32 *>(pattern.rows.constScanLine(1));
    for (int x = 0; x < pattern.period; ++x) {
        if (stamp.colours.contains(band[x]))
            continue;
        stamp.colours.append(band[x]);
        QVector<quint32> over(inked.size());
        for (int i = 0; i < inked.size(); ++i)
            over[i] = qAlpha(inked.at(i)) == 255 ? inked.at(i) : sourceOver(inked.at(i), band[x]);
        stamp.over.append(over);
    }
    return stamp;
}

const KivoTestPictureSource::Stamp &KivoTestPictureSource::glyphStamp(Pattern &pattern, QChar glyph, qreal x)
{
    // A glyph looks the same at every place of the same quarter-pixel phase.
    const int phase = qBound(0, int((x - std::floor(x)) * 4), 3);
    const QPair<QChar, int> key(glyph, phase);
    auto found = pattern.glyphs.find(key);
    if (found == pattern.glyphs.end())
        found = pattern.glyphs.insert(key, makeStamp(pattern, QString(glyph), QPointF(phase / 4.0, pattern.clockOrigin.y())));
    return *found;
}

namespace {

// Where the column x starts in the pattern's rows when the bars are scrolled by `offset`: the
// column x shows the bar of column x - offset.
int patternStart(int offset, int period)
{
    return (period - offset % period) % period;
}

void releaseBuffer(void *info)
{
    delete static_cast<QSharedPointer<std::vector<quint32>> *>(info);
}

} // namespace

KivoTestPictureSource::Frame KivoTestPictureSource::makeFrame(const Pattern &pattern)
{
    // Every pixel of a view (x, y) starting at s is the buffer's pixel y * stride + s + x, with
    // s below the period: the rows repeat the bars with the period, darkened from the band's
    // row on (that row itself is set per view).
    const int w = pattern.size.width();
    const int h = pattern.size.height();
    const size_t count = size_t(h - 1) * size_t(pattern.stride) + size_t(pattern.period + w);
    Frame frame;
    frame.size = pattern.size;
    frame.buffer = Buffer::create(count);
    quint32 *pixels = frame.buffer->data();
    const size_t darkFrom = size_t(pattern.bandTop) * size_t(pattern.stride);
    for (size_t at = 0; at < count; at += size_t(pattern.period)) {
        const auto *row = reinterpret_cast<const quint32 *>(pattern.rows.constScanLine(at < darkFrom ? 0 : 1));
        std::memcpy(pixels + at, row, qMin(size_t(pattern.period), count - at) * sizeof(quint32));
    }
    return frame;
}

void KivoTestPictureSource::paint(Frame &frame, Pattern &pattern, const QString &label, quint64 frameNumber,
                                  const QTime &time)
{
    const int w = pattern.size.width();
    const int h = pattern.size.height();
    const int stride = pattern.stride;
    quint32 *pixels = frame.buffer->data();
    const auto *bars = reinterpret_cast<const quint32 *>(pattern.rows.constScanLine(0));
    const auto *darkened = reinterpret_cast<const quint32 *>(pattern.rows.constScanLine(1));
    // The earlier frame's texts go: back to the bars (or the band) of that frame's view.
    frame.image = QImage();
    if (frame.painted) {
        for (const QRect &texts : {frame.clockTexts, frame.labelTexts}) {
            for (int y = texts.top(); y <= texts.bottom(); ++y) {
                const int from = frame.start + texts.left();
                std::memcpy(pixels + size_t(y) * size_t(stride) + size_t(from),
                            (y < pattern.bandTop ? bars : darkened) + from % pattern.period,
                            size_t(texts.width()) * sizeof(quint32));
            }
        }
    }
    // Bars scroll by a few pixels per frame so that a still picture is easy to tell apart: 4 at
    // the scroll width, in this picture's pixels.
    const quint64 across = pattern.scrollWidth > 0 && pattern.scrollWidth != w
        ? (frameNumber * 4 * quint64(w) + quint64(pattern.scrollWidth) / 2) / quint64(pattern.scrollWidth)
        : frameNumber * 4;
    const int offset = int(across % quint64(qMax(1, w)));
    int start = patternStart(offset, pattern.period);
    // Turned, column x shows what column w - 1 - x shows unturned: in the reversed rows that
    // is the view starting at period - start - w (modulo the period).
    if (pattern.turned)
        start = ((pattern.period - start - w) % pattern.period + pattern.period) % pattern.period;
    // The band's first row begins at the view's first pixel: bars before it, darkened from it.
    if (pattern.bandTop > 0) {
        quint32 *row = pixels + size_t(pattern.bandTop) * size_t(stride);
        std::memcpy(row, bars, size_t(start) * sizeof(quint32));
        std::memcpy(row + start, darkened + start, size_t(pattern.period - start) * sizeof(quint32));
    }
    quint32 *view = pixels + start;
    // Places are given as in the picture unturned.
    const auto stamp = [&](const Stamp &stamp, QPoint at, QRect area) {
        if (pattern.turned) {
            at.setX(w - at.x() - stamp.image.width());
            area.moveLeft(w - area.x() - area.width());
        }
        const QRect drawn = QRect(at, stamp.image.size()) & area & QRect(QPoint(0, 0), pattern.size);
        if (drawn.isEmpty())
            return drawn;
        quint64 gone = 0;
        quint64 blended = 0;
        for (const Run &run : stamp.runs) {
            const int y = at.y() + run.y;
            const int from = qMax(at.x() + run.x, drawn.left());
            const int to = qMin(at.x() + run.x + run.length - 1, drawn.right());
            if (y < drawn.top() || y > drawn.bottom() || from > to)
                continue;
            quint32 *target = view + size_t(y) * size_t(stride);
            // The run's pixels from its first one on, in the stamp's list.
            const int first = run.offset - (at.x() + run.x);
            for (int x = from; x <= to;) {
                // Where the view's column x lies in the bars' period; a bar is barWidth columns
                // wide there, turned or not.
                const int p = (start + x) % pattern.period;
                const int count = qMin(to - x + 1, pattern.barWidth - p % pattern.barWidth);
                const int colour = y >= pattern.bandTop ? stamp.colours.indexOf(darkened[p]) : -1;
                // Over the band's colour alone (a neighbouring glyph's edge may reach under it).
                if (colour >= 0 && std::all_of(target + x, target + x + count,
                                               [c = darkened[p]](quint32 pixel) { return pixel == c; })) {
                    std::memcpy(target + x, stamp.over.at(colour).constData() + first + x,
                                size_t(count) * sizeof(quint32));
                } else {
                    // Not on the band's colour alone: laid over pixel by pixel.
                    const auto *source = reinterpret_cast<const quint32 *>(stamp.image.constScanLine(run.y)) - at.x();
                    for (int i = x; i < x + count; ++i)
                        target[i] = qAlpha(source[i]) == 255 ? source[i] : sourceOver(source[i], target[i]);
                    blended += quint64(count);
                }
                x += count;
            }
            gone += quint64(to - from + 1);
        }
        s_stampedPixels += gone;
        s_blendedPixels += blended;
        return drawn;
    };
    // The clock, glyph by glyph at their advances (its glyphs change from frame to frame).
    const QRect clockPlace = clockArea(pattern);
    QRect clockTexts;
    const QString clock = time.toString(QStringLiteral("HH:mm:ss.zzz"));
    qreal x = pattern.clockOrigin.x();
    for (const QChar glyph : clock) {
        const Stamp &glyphImage = glyphStamp(pattern, glyph, x);
        clockTexts |= stamp(glyphImage, QPoint(int(std::floor(x)) + glyphImage.at.x(), glyphImage.at.y()), clockPlace);
        auto advance = pattern.advances.find(glyph);
        if (advance == pattern.advances.end())
            advance = pattern.advances.insert(glyph, QFontMetricsF(pattern.font, &pattern.rows).horizontalAdvance(glyph));
        x += *advance;
    }
    // The name, in one piece.
    if (!pattern.labelMade || pattern.label != label) {
        pattern.labelMade = true;
        pattern.label = label;
        pattern.labelStamp = makeStamp(pattern, label, pattern.labelOrigin);
    }
    frame.labelTexts = stamp(pattern.labelStamp, pattern.labelStamp.at, labelArea(pattern));
    frame.clockTexts = clockTexts;
    frame.start = start;
    frame.painted = true;
    frame.number = frameNumber;
    // The view keeps the buffer alive as long as any copy of it lives.
    frame.image = QImage(reinterpret_cast<uchar *>(view), w, h, stride * int(sizeof(quint32)), QImage::Format_RGB32,
                         releaseBuffer, new Buffer(frame.buffer));
}

QRect KivoTestPictureSource::stampArea(const QSize &size)
{
    const int left = size.width() * 3 / 10;
    const int blockHeight = size.height() / 6;
    return QRect(left, size.height() / 8, size.width() * 7 / 10 - left, 2 * blockHeight);
}

void KivoTestPictureSource::stamp(Frame &frame, const Pattern &pattern, quint16 moment)
{
    const QRect area = stampArea(pattern.size);
    if (area.height() < 2 || area.width() < kStampColumns || area.bottom() >= pattern.bandTop)
        return;
    const int stride = pattern.stride;
    const int w = pattern.size.width();
    quint32 *pixels = frame.buffer->data();
    // Turned, the stamp lies where the unturned one's turn lies, its columns from the right.
    const QRect place = pattern.turned ? area.translated(w - area.x() - area.width() - area.x(), 0) : area;
    // The stamp drawn into this buffer for an earlier view goes first: other views of the
    // buffer show those pixels elsewhere, some in rows above or below.
    if (frame.stampStart >= 0) {
        const int from = frame.stampStart + place.left();
        const auto *bars = reinterpret_cast<const quint32 *>(pattern.rows.constScanLine(0)) + from % pattern.period;
        for (int y = area.top(); y <= area.bottom(); ++y)
            std::memcpy(pixels + size_t(y) * size_t(stride) + size_t(from), bars, size_t(area.width()) * sizeof(quint32));
    }
    const int blockHeight = area.height() / 2;
    quint32 *view = pixels + frame.start;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        quint32 *row = view + size_t(y) * size_t(stride);
        const bool check = y - area.top() >= blockHeight;
        for (int c = 0; c < kStampColumns; ++c) {
            const bool one = (((moment >> c) & 1) != 0) != check;
            const int from = area.left() + c * area.width() / kStampColumns;
            const int to = area.left() + (c + 1) * area.width() / kStampColumns;
            if (pattern.turned)
                std::fill(row + (w - to), row + (w - from), one ? 0xffffffffu : 0xff000000u);
            else
                std::fill(row + from, row + to, one ? 0xffffffffu : 0xff000000u);
        }
    }
    frame.stampStart = frame.start;
}

QImage KivoTestPictureSource::render(const QSize &size, const QString &label, quint64 frameNumber,
                                     const QDateTime &time, int frameWidth)
{
    Pattern pattern = makePattern(size.isEmpty() ? QSize(640, 360) : size, false, frameWidth);
    Frame frame = makeFrame(pattern);
    paint(frame, pattern, label, frameNumber, time.isValid() ? time.time() : QTime());
    return frame.image;
}
