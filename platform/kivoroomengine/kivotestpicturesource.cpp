#include "platform/kivoroomengine/kivotestpicturesource.h"

#include "platform/kivoroomengine/kivomediathread.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <QVector>

#include <cmath>
#include <cstring>

KivoTestPictureSource::KivoTestPictureSource(const QString &label)
    : m_label(label)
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
            for (KivoTestPictureSource *source : round) {
                // A frame's consumer may have stopped a later source of the round.
                if (clocks().value(interval).sources.contains(source))
                    source->tick();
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

void KivoTestPictureSource::tick()
{
    if (!m_running)
        return;
    const QSize size = m_size.isEmpty() ? QSize(640, 360) : m_size;
    if (m_pattern.size != size)
        m_pattern = makePattern(size);
    // Painted while only this source holds it; the consumers share it from then on.
    Frame &frame = takeFrame();
    paint(frame, m_pattern, m_label, m_frameNumber++, QDateTime::currentDateTime());
    emit frameReady(frame.image);
}

KivoTestPictureSource::Frame &KivoTestPictureSource::takeFrame()
{
    Frame *best = nullptr;
    Frame *spare = nullptr;
    for (Frame &frame : m_frames) {
        // Held only here: the consumers are done with it (a consumer's copy would share it).
        const bool free = frame.image.size() == m_pattern.size && frame.image.isDetached();
        if (free && (!best || frame.number > best->number))
            best = &frame;
        if (!spare || frame.image.size() != m_pattern.size || frame.number < spare->number)
            spare = &frame;
    }
    if (best)
        return *best;
    // Every image is still shown somewhere: a new one takes the place of the oldest.
    *spare = Frame();
    spare->image = QImage(m_pattern.size, QImage::Format_RGB32);
    return *spare;
}

KivoTestPictureSource::Pattern KivoTestPictureSource::makePattern(const QSize &size)
{
    static const QColor bars[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green,
                                  Qt::magenta, Qt::red, Qt::blue, Qt::black};
    const int count = int(sizeof(bars) / sizeof(bars[0]));
    Pattern pattern;
    pattern.size = size;
    pattern.barWidth = qMax(1, size.width() / count);
    pattern.period = pattern.barWidth * count;
    pattern.band = qMax(12, size.height() / 4);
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

} // namespace

void KivoTestPictureSource::paint(Frame &frame, Pattern &pattern, const QString &label, quint64 frameNumber,
                                  const QDateTime &time)
{
    QImage &image = frame.image;
    const int w = image.width();
    const int h = image.height();
    const int band = pattern.band;
    // Bars scroll by a few pixels per frame so that a still picture is easy to tell apart.
    const auto offsetOf = [w](quint64 number) { return int((number * 4) % quint64(qMax(1, w))); };
    const int start = patternStart(offsetOf(frameNumber), pattern.period);
    const auto *bars = reinterpret_cast<const quint32 *>(pattern.rows.constScanLine(0)) + start;
    const auto *darkened = reinterpret_cast<const quint32 *>(pattern.rows.constScanLine(1)) + start;
    const auto source = [&](int y) { return y < h - band ? bars : darkened; };
    const auto copy = [&](int y, int from, int to) {
        std::memcpy(reinterpret_cast<quint32 *>(image.scanLine(y)) + from, source(y) + from,
                    size_t(to - from) * sizeof(quint32));
    };
    if (!frame.painted) {
        for (int y = 0; y < h; ++y)
            copy(y, 0, w);
    } else {
        // The image shows an earlier frame: the columns whose bar changed (the same in every row,
        // as the darkened band changes where the bars do), then the old texts' place.
        const auto *before = reinterpret_cast<const quint32 *>(pattern.rows.constScanLine(0))
                             + patternStart(offsetOf(frame.number), pattern.period);
        QVector<QPair<int, int>> spans;
        for (int x = 0; x < w;) {
            if (before[x] == bars[x]) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < w && before[x] != bars[x])
                ++x;
            spans.append({from, x});
        }
        for (int y = 0; y < h; ++y) {
            for (const auto &span : qAsConst(spans))
                copy(y, span.first, span.second);
        }
        const QRect texts = frame.texts & image.rect();
        for (int y = texts.top(); y <= texts.bottom(); ++y)
            copy(y, texts.left(), texts.right() + 1);
    }
    QPainter painter(&image);
    // The clock, glyph by glyph at their advances (its glyphs change from frame to frame).
    QRect texts;
    painter.setClipRect(clockArea(pattern));
    const QString clock = time.toString(QStringLiteral("HH:mm:ss.zzz"));
    qreal x = pattern.clockOrigin.x();
    for (const QChar glyph : clock) {
        const Stamp &stamp = glyphStamp(pattern, glyph, x);
        const QPoint at(int(std::floor(x)) + stamp.at.x(), stamp.at.y());
        painter.drawImage(at, stamp.image);
        texts |= QRect(at, stamp.image.size());
        auto advance = pattern.advances.find(glyph);
        if (advance == pattern.advances.end())
            advance = pattern.advances.insert(glyph, QFontMetricsF(pattern.font, &pattern.rows).horizontalAdvance(glyph));
        x += *advance;
    }
    // The name, in one piece.
    if (pattern.labelStamp.image.isNull() || pattern.label != label) {
        pattern.label = label;
        pattern.labelStamp = makeStamp(pattern, label, pattern.labelOrigin);
    }
    painter.setClipRect(labelArea(pattern));
    painter.drawImage(pattern.labelStamp.at, pattern.labelStamp.image);
    texts |= QRect(pattern.labelStamp.at, pattern.labelStamp.image.size());
    frame.texts = texts;
    frame.painted = true;
    frame.number = frameNumber;
}

QImage KivoTestPictureSource::render(const QSize &size, const QString &label, quint64 frameNumber,
                                     const QDateTime &time)
{
    Pattern pattern = makePattern(size.isEmpty() ? QSize(640, 360) : size);
    Frame frame;
    frame.image = QImage(pattern.size, QImage::Format_RGB32);
    paint(frame, pattern, label, frameNumber, time);
    return frame.image;
}
