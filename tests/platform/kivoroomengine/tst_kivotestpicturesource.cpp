// The generated camera picture of a running source: each frame, painted into a reused image
// where only what changed is drawn again, is the same picture as one drawn from scratch for
// its frame number and time, also after the name and the size change; a frame a consumer
// still holds is never painted over. Asked to by the environment, a source draws the moment
// of each frame into it, leaving the rest of the picture as it was. With a shown size, each frame
// comes with its picture at that size, turned when asked; with a smaller sent size, with its
// picture at that size as well, whose bars stand where the frame's stand. Sources of one frame rate hand out a
// round's pictures together: each is made before the first of the round is sent.

#include "platform/kivoroomengine/kivomediathread.h"
#include "platform/kivoroomengine/kivomediatypes.h"
#include "platform/kivoroomengine/kivotestpicturesource.h"
#include "tests/support/kivotestwait.h"

#include <QPainter>
#include <QScopeGuard>
#include <QtTest>

#include <functional>
#include <utility>

#include <time.h>

namespace {

struct Check
{
    QMutex mutex;
    int frames = 0;
    QStringList failures;
    // Frames still held, with copies of what they showed when they arrived.
    QList<QPair<QImage, QImage>> held;
    QString label;
    QString previousLabel;
    // When the source may have read its clock for the next frame at the earliest: it paints the
    // frames one after the other on the thread that hands them out.
    QDateTime since;
};

// The one-off picture of that frame number and name whose clock shows a time between `since`
// and `now`, the latest first (the source reads the clock just before it paints; on a busy
// machine painting may take a while).
bool matchesOneOff(const QImage &frame, quint64 number, const QStringList &labels, const QDateTime &since,
                   const QDateTime &now, int frameWidth = 0)
{
    for (const QString &label : labels) {
        for (QDateTime time = now; time >= since; time = time.addMSecs(-1)) {
            if (KivoTestPictureSource::render(frame.size(), label, number, time, frameWidth) == frame)
                return true;
        }
    }
    return false;
}

// Waits until the source handed out that many frames (each may be checked on the source's thread
// against pictures drawn from scratch, several times slower in a sanitized build).
bool waitForFrames(Check &check, int count)
{
    return QTest::qWaitFor([&check, count] {
        QMutexLocker locker(&check.mutex);
        return check.frames >= count;
    }, kivoTestWaitMs(60000));
}

// Started sources, stopped and handed to the media thread to go by stop() or at the latest when
// this goes: made after what their frames are checked against, it goes before that, also when a
// failed check returns from the test while they run.
class RunningSources
{
public:
    explicit RunningSources(std::initializer_list<KivoTestPictureSource *> sources)
        : m_sources(sources)
    {
        for (KivoTestPictureSource *source : m_sources)
            source->start();
    }
    ~RunningSources() { stop(); }
    RunningSources(const RunningSources &) = delete;
    RunningSources &operator=(const RunningSources &) = delete;

    void stop()
    {
        for (KivoTestPictureSource *source : std::exchange(m_sources, {})) {
            source->stop();
            KivoMediaThread::destroyObject(source);
        }
    }

private:
    QList<KivoTestPictureSource *> m_sources;
};

// Runs the source for 10 frames, then has `stop` take away the size of the pictures `made`
// counts, and gives what `made` counted by the 14th frame (-1: the frames did not come). The
// source runs on to the 18th frame and goes.
int countThenStopMaking(KivoTestPictureSource *source, Check &check, const int &made, const std::function<void()> &stop)
{
    check.since = QDateTime::currentDateTime();
    source->start();
    int before = -1;
    if (waitForFrames(check, 10)) {
        stop();
        QTest::qWaitFor([&] {
            QMutexLocker locker(&check.mutex);
            before = made;
            return check.frames >= 14;
        }, kivoTestWaitMs(60000));
        if (!waitForFrames(check, 18))
            before = -1;
    }
    source->stop();
    KivoMediaThread::destroyObject(source);
    return before;
}

quint64 monotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return quint64(now.tv_sec) * 1000u + quint64(now.tv_nsec) / 1000000u;
}

// The stamp's upper row read at each block's centre, or -1 when the lower row is not its inverse.
int readStamp(const QImage &frame)
{
    const int columns = KivoTestPictureSource::kStampColumns;
    const QRect area = KivoTestPictureSource::stampArea(frame.size());
    const int upper = area.top() + area.height() / 4;
    const int lower = area.top() + area.height() * 3 / 4;
    int bits = 0;
    for (int c = 0; c < columns; ++c) {
        const int x = area.left() + (2 * c + 1) * area.width() / (2 * columns);
        const bool one = qGray(frame.pixel(x, upper)) > 128;
        if (one == (qGray(frame.pixel(x, lower)) > 128))
            return -1;
        bits |= int(one) << c;
    }
    return bits;
}

} // namespace

class TestKivoTestPictureSource : public QObject
{
    Q_OBJECT

private slots:
    void framesAreTheirOneOffPicture_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("later");
        QTest::newRow("small") << QSize(320, 180) << QSize(640, 360);
        // Glyphs of this size are drawn as paths by the painter.
        QTest::newRow("large") << QSize(1920, 1080) << QSize(1280, 720);
        QTest::newRow("tiny") << QSize(30, 10) << QSize(200, 113);
    }

    void framesAreTheirOneOffPicture()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, later);
        Check check;
        check.label = QStringLiteral("Ada");
        auto *source = new KivoTestPictureSource(check.label);
        source->setResolution(size);
        source->setFramerate(100);
        connect(source, &KivoTestPictureSource::frameReady, source, [&check, source, later](const QImage &frame) {
            const QDateTime now = QDateTime::currentDateTime();
            QMutexLocker locker(&check.mutex);
            const int number = check.frames++;
            if (!matchesOneOff(frame, quint64(number), {check.label, check.previousLabel}, check.since, now))
                check.failures.append(QStringLiteral("frame %1 (%2x%3) differs from its one-off picture")
                                          .arg(number).arg(frame.width()).arg(frame.height()));
            for (const auto &kept : qAsConst(check.held)) {
                if (kept.first != kept.second)
                    check.failures.append(QStringLiteral("a held frame was painted over at frame %1").arg(number));
            }
            // Two frames stay held, so the source paints into images some frames old.
            check.held.append({frame, frame.copy()});
            if (check.held.size() > 2)
                check.held.removeFirst();
            if (number == 5) {
                check.previousLabel = check.label;
                check.label = QStringLiteral("Bruno with a longer name");
                source->setLabel(check.label);
            } else if (number == 10) {
                source->setResolution(later);
            }
            check.since = QDateTime::currentDateTime();
        }, Qt::DirectConnection);
        check.since = QDateTime::currentDateTime();
        RunningSources running{source};
        QVERIFY(waitForFrames(check, 16));
        running.stop();
        QMutexLocker locker(&check.mutex);
        QVERIFY2(check.failures.isEmpty(), qPrintable(check.failures.join(QLatin1Char('\n'))));
        QCOMPARE(check.held.last().first.size(), later);
    }

    void renditionsAreTheFramesPictureAtTheShownSize_data()
    {
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<bool>("turned");
        QTest::addColumn<bool>("stamped");
        QTest::newRow("as it is") << QSize(320, 180) << false << false;
        // A width that is no whole number of bar periods.
        QTest::newRow("turned") << QSize(323, 181) << true << false;
        QTest::newRow("turned, stamped") << QSize(480, 270) << true << true;
        // A mirrored view of the picture's own size: turned here, not each frame on its way.
        QTest::newRow("turned, at the picture's size") << QSize(640, 360) << true << false;
    }

    void renditionsAreTheFramesPictureAtTheShownSize()
    {
        QFETCH(QSize, shown);
        QFETCH(bool, turned);
        QFETCH(bool, stamped);
        if (stamped)
            qputenv("RILO_TEST_PICTURE_STAMP", "1");
        auto *source = new KivoTestPictureSource(QStringLiteral("Ada"));
        qunsetenv("RILO_TEST_PICTURE_STAMP");
        source->setResolution(QSize(640, 360));
        source->setFramerate(100);
        source->setShownSize(shown, turned);
        Check check;
        QImage rendition;
        int renditions = 0;
        connect(source, &KivoTestPictureSource::renditionReady, source, [&](const QImage &picture) {
            QMutexLocker locker(&check.mutex);
            rendition = picture;
            ++renditions;
        }, Qt::DirectConnection);
        connect(source, &KivoTestPictureSource::frameReady, source, [&](const QImage &frame) {
            const QDateTime now = QDateTime::currentDateTime();
            QMutexLocker locker(&check.mutex);
            const int number = check.frames++;
            const QImage made = rendition;
            rendition = QImage();
            if (made.isNull() || check.frames > 6)
                return;
            if (made.size() != shown || (made.text(QString::fromLatin1(kKivoTurnedPictureText)) == QLatin1String("1")) != turned)
                check.failures.append(QStringLiteral("rendition %1 is %2x%3, marked \"%4\"")
                                          .arg(number).arg(made.width()).arg(made.height())
                                          .arg(made.text(QString::fromLatin1(kKivoTurnedPictureText))));
            const QImage upright = turned ? made.mirrored(true, false) : made;
            if (stamped) {
                if (readStamp(upright) < 0 || qAbs(readStamp(upright) - readStamp(frame)) > 50)
                    check.failures.append(QStringLiteral("rendition %1 has the stamp %2, its frame %3")
                                              .arg(number).arg(readStamp(upright)).arg(readStamp(frame)));
            } else if (!matchesOneOff(upright, quint64(number), {QStringLiteral("Ada")}, check.since, now)) {
                check.failures.append(QStringLiteral("rendition %1 is not its one-off picture%2")
                                          .arg(number).arg(turned ? QStringLiteral(" turned") : QString()));
            }
            check.since = QDateTime::currentDateTime();
        }, Qt::DirectConnection);
        // Without a shown size no rendition comes (from the frame after the next on).
        const int before = countThenStopMaking(source, check, renditions, [source] { source->setShownSize(QSize()); });
        QMutexLocker locker(&check.mutex);
        QVERIFY2(check.failures.isEmpty(), qPrintable(check.failures.join(QLatin1Char('\n'))));
        QVERIFY(before >= 6);
        QCOMPARE(renditions, before);
    }

    void sentRenditionsAreTheFramesPictureAtTheSentSize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("sent");
        QTest::addColumn<QSize>("shown");
        // The size of the sent renditions (empty: none).
        QTest::addColumn<QSize>("made");
        // The own camera of a meeting of two: made for its seat, sent at half of it.
        QTest::newRow("seat-size picture, sent at half") << QSize(1282, 722) << QSize(640, 360) << QSize() << QSize(640, 360);
        QTest::newRow("with a turned rendition for the view as well")
            << QSize(640, 360) << QSize(323, 181) << QSize(480, 270) << QSize(323, 181);
        QTest::newRow("sent at the picture's size: the frame itself") << QSize(640, 360) << QSize(640, 360) << QSize() << QSize();
        QTest::newRow("sent larger in one direction") << QSize(640, 360) << QSize(320, 400) << QSize() << QSize();
    }

    void sentRenditionsAreTheFramesPictureAtTheSentSize()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, sent);
        QFETCH(QSize, shown);
        QFETCH(QSize, made);
        auto *source = new KivoTestPictureSource(QStringLiteral("Ada"));
        source->setResolution(size);
        source->setFramerate(100);
        source->setShownSize(shown, true);
        source->setSentSize(sent);
        Check check;
        QImage rendition;
        QImage sentRendition;
        int sentRenditions = 0;
        connect(source, &KivoTestPictureSource::sentRenditionReady, source, [&](const QImage &picture) {
            QMutexLocker locker(&check.mutex);
            if (!rendition.isNull())
                check.failures.append(QStringLiteral("the sent rendition came after the shown one"));
            sentRendition = picture;
            ++sentRenditions;
        }, Qt::DirectConnection);
        connect(source, &KivoTestPictureSource::renditionReady, source, [&](const QImage &picture) {
            QMutexLocker locker(&check.mutex);
            rendition = picture;
        }, Qt::DirectConnection);
        connect(source, &KivoTestPictureSource::frameReady, source, [&](const QImage &frame) {
            const QDateTime now = QDateTime::currentDateTime();
            QMutexLocker locker(&check.mutex);
            const int number = check.frames++;
            const QImage picture = std::exchange(sentRendition, QImage());
            const QImage shownPicture = std::exchange(rendition, QImage());
            const QDateTime since = check.since;
            // The next frame's clock is read after this one is handed out.
            const auto done = qScopeGuard([&check] { check.since = QDateTime::currentDateTime(); });
            if (number < 2 || number > 8)
                return;
            if (picture.size() != (made.isEmpty() ? QSize(0, 0) : made))
                check.failures.append(QStringLiteral("frame %1 came with a sent picture of %2x%3")
                                          .arg(number).arg(picture.width()).arg(picture.height()));
            if (!shown.isEmpty() && shownPicture.size() != shown)
                check.failures.append(QStringLiteral("frame %1 came without its shown picture").arg(number));
            if (picture.isNull() || picture.size() != made)
                return;
            if (!picture.text(QString::fromLatin1(kKivoTurnedPictureText)).isEmpty())
                check.failures.append(QStringLiteral("sent picture %1 is marked turned").arg(number));
            if (!matchesOneOff(picture, quint64(number), {QStringLiteral("Ada")}, since, now, size.width()))
                check.failures.append(QStringLiteral("sent picture %1 is not its one-off picture").arg(number));
            // Above the band, each column shows the bar of the frame's column under its centre
            // (but next to a bar's edge, where the two sizes round apart).
            const int y = made.height() / 4;
            const QImage sampled = frame.scaled(made, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            const auto *own = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
            const auto *theFrames = reinterpret_cast<const QRgb *>(sampled.constScanLine(y));
            int wrong = 0;
            for (int x = 3; x + 3 < made.width(); ++x) {
                const bool edge = own[x - 3] != own[x + 3];
                if (!edge && own[x] != theFrames[x])
                    ++wrong;
            }
            if (wrong > 0)
                check.failures.append(QStringLiteral("sent picture %1: %2 columns show another bar than the frame")
                                          .arg(number).arg(wrong));
        }, Qt::DirectConnection);
        // Without a sent size no sent picture comes (from the frame after the next on).
        const int before = countThenStopMaking(source, check, sentRenditions, [source] { source->setSentSize(QSize()); });
        QVERIFY(before >= 0);
        QMutexLocker locker(&check.mutex);
        QVERIFY2(check.failures.isEmpty(), qPrintable(check.failures.join(QLatin1Char('\n'))));
        QCOMPARE(sentRenditions, before);
        QCOMPARE(before >= 6, !made.isEmpty());
    }

    void stampedFramesCarryTheirMoment_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("640x360") << QSize(640, 360);
        // Widths that are no whole number of bar periods: the views reach into the next row.
        QTest::newRow("854x480") << QSize(854, 480);
        QTest::newRow("333x187") << QSize(333, 187);
    }

    void stampedFramesCarryTheirMoment()
    {
        QFETCH(QSize, size);
        qputenv("RILO_TEST_PICTURE_STAMP", "1");
        auto *source = new KivoTestPictureSource(QStringLiteral("Ada"));
        qunsetenv("RILO_TEST_PICTURE_STAMP");
        QMutex mutex;
        QStringList failures;
        int frames = 0;
        quint64 since = monotonicMs();
        source->setResolution(size);
        source->setFramerate(100);
        connect(source, &KivoTestPictureSource::frameReady, source, [&](const QImage &frame) {
            const quint64 now = monotonicMs();
            QMutexLocker locker(&mutex);
            const int number = frames++;
            const int stamp = readStamp(frame);
            // The moment lies between the previous frame's hand-over and this one's.
            if (stamp < 0 || quint16(now - quint64(stamp)) > now - since)
                failures.append(QStringLiteral("frame %1: stamp %2 outside %3..%4").arg(number).arg(stamp).arg(since & 0xffff).arg(now & 0xffff));
            // Around the stamp, down to the band with the clock, the picture is the bars alone.
            const int bandTop = size.height() - qMax(12, size.height() / 4);
            QImage bars = frame.copy(0, 0, size.width(), bandTop);
            QImage plain = KivoTestPictureSource::render(size, QStringLiteral("Ada"), quint64(number), QDateTime())
                               .copy(0, 0, size.width(), bandTop);
            for (QImage *picture : {&bars, &plain}) {
                QPainter painter(picture);
                painter.fillRect(KivoTestPictureSource::stampArea(size), Qt::black);
            }
            if (bars != plain) {
                QString where;
                for (int y = 0; y < bars.height() && where.isEmpty(); ++y)
                    for (int x = 0; x < bars.width() && where.isEmpty(); ++x)
                        if (bars.pixel(x, y) != plain.pixel(x, y))
                            where = QStringLiteral("%1,%2 %3 %4").arg(x).arg(y).arg(bars.pixel(x, y), 0, 16).arg(plain.pixel(x, y), 0, 16);
                failures.append(QStringLiteral("frame %1: the bars around the stamp differ at %2").arg(number).arg(where));
            }
            since = monotonicMs();
        }, Qt::DirectConnection);
        RunningSources running{source};
        // Enough frames that the views' starts go round the bars' period.
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            QMutexLocker locker(&mutex);
            return frames >= 40;
        }(), kivoTestWaitMs(60000));
        running.stop();
        QMutexLocker locker(&mutex);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        // Made without the variable, a source draws no stamp.
        const QImage plain = KivoTestPictureSource::render(size, QStringLiteral("Ada"), 0, QDateTime());
        QCOMPARE(readStamp(plain), -1);
    }

    void aFrameShowsBarsClockAndName()
    {
        const QDateTime time(QDate(2026, 12, 15), QTime(21, 45, 56, 107));
        const QImage first = KivoTestPictureSource::render(QSize(640, 360), QStringLiteral("Ada"), 0, time);
        const QImage next = KivoTestPictureSource::render(QSize(640, 360), QStringLiteral("Ada"), 1, time);
        QCOMPARE(first.size(), QSize(640, 360));
        // Bars of 80 pixels from white at the left, moving 4 pixels per frame.
        QCOMPARE(first.pixel(10, 10), QColor(Qt::white).rgb());
        QCOMPARE(first.pixel(90, 10), QColor(Qt::yellow).rgb());
        QCOMPARE(next.pixel(2, 10), QColor(Qt::black).rgb());
        QCOMPARE(next.pixel(10, 10), QColor(Qt::white).rgb());
        // The band darkens the bars; the texts are drawn in white on it.
        QVERIFY(qRed(first.pixel(10, 350)) < 100);
        const QImage other = KivoTestPictureSource::render(QSize(640, 360), QStringLiteral("Bruno"), 0, time);
        const QImage later = KivoTestPictureSource::render(QSize(640, 360), QStringLiteral("Ada"), 0, time.addSecs(1));
        QCOMPARE(other.copy(0, 0, 640, 270), first.copy(0, 0, 640, 270));
        QVERIFY(other != first);
        QVERIFY(later != first);
    }
    void aPicturesTextsGoOverOnlyThePixelsTheyCover_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("320x180") << QSize(320, 180);
        QTest::newRow("640x360") << QSize(640, 360);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }

    void aPicturesTextsGoOverOnlyThePixelsTheyCover()
    {
        // Each frame stamps its clock and name over the moving bars: that is the work a frame
        // does beyond moving its view, so it goes over the pixels the texts cover and not the
        // boxes around their glyphs.
        QFETCH(QSize, size);
        const QDateTime time(QDate(2026, 12, 15), QTime(21, 45, 56, 107));
        const QImage bare = KivoTestPictureSource::render(size, QString(), 3, QDateTime());
        const quint64 before = KivoTestPictureSource::stampedPixels();
        const quint64 blendedBefore = KivoTestPictureSource::blendedPixels();
        const QImage texts = KivoTestPictureSource::render(size, QStringLiteral("Bruno"), 3, time);
        const quint64 stamped = KivoTestPictureSource::stampedPixels() - before;
        const quint64 blended = KivoTestPictureSource::blendedPixels() - blendedBefore;
        quint64 changed = 0;
        for (int y = 0; y < size.height(); ++y) {
            const auto *a = reinterpret_cast<const QRgb *>(bare.constScanLine(y));
            const auto *b = reinterpret_cast<const QRgb *>(texts.constScanLine(y));
            for (int x = 0; x < size.width(); ++x)
                changed += a[x] != b[x];
        }
        QVERIFY(changed > 0);
        // Every pixel a text changed was gone over; the only others are the faintest edges of
        // glyphs, which may leave their pixel as it was.
        QVERIFY2(stamped >= changed && stamped <= changed + changed / 4,
                 qPrintable(QStringLiteral("%1 pixels gone over for %2 changed").arg(stamped).arg(changed)));
        // They are copied as laid over the band's colours beforehand, not laid over the picture
        // one by one, but where a glyph's edge reaches under its neighbour's.
        QVERIFY2(blended <= stamped / 20, qPrintable(QStringLiteral("%1 of %2 laid over one by one").arg(blended).arg(stamped)));
    }

    void aRoundsPicturesAreAllMadeBeforeAnyIsSent_data()
    {
        QTest::addColumn<QSize>("shown");
        QTest::newRow("frames") << QSize();
        // The first thing the round hands out is then a rendition.
        QTest::newRow("frames and renditions") << QSize(320, 180);
    }

    void aRoundsPicturesAreAllMadeBeforeAnyIsSent()
    {
        QFETCH(QSize, shown);
        auto *first = new KivoTestPictureSource(QStringLiteral("Ada"));
        auto *second = new KivoTestPictureSource(QStringLiteral("Bruno"));
        for (KivoTestPictureSource *source : {first, second}) {
            source->setFramerate(50);
            source->setShownSize(shown);
        }
        // Counted on the media thread, where the sources make and send their pictures.
        QMutex mutex;
        int checkedRounds = 0;
        int secondSent = 0;
        QStringList failures;
        const auto sendsFirst = [&] {
            QMutexLocker locker(&mutex);
            // Until the second source sends, it may not be in the round yet.
            if (secondSent == 0)
                return;
            ++checkedRounds;
            // The second source's picture of this round is made already, though not sent.
            if (second->madeFrames() != quint64(secondSent) + 1)
                failures.append(QStringLiteral("round %1: the second source made %2 pictures and sent %3")
                                    .arg(checkedRounds).arg(second->madeFrames()).arg(secondSent));
        };
        if (shown.isValid())
            connect(first, &KivoTestPictureSource::renditionReady, first, sendsFirst, Qt::DirectConnection);
        else
            connect(first, &KivoTestPictureSource::frameReady, first, sendsFirst, Qt::DirectConnection);
        connect(second, &KivoTestPictureSource::frameReady, second, [&] {
            QMutexLocker locker(&mutex);
            ++secondSent;
        }, Qt::DirectConnection);
        RunningSources running{first, second};
        QVERIFY(QTest::qWaitFor([&] {
            QMutexLocker locker(&mutex);
            return checkedRounds >= 5;
        }, kivoTestWaitMs(60000)));
        running.stop();
        QMutexLocker locker(&mutex);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestKivoTestPictureSource)
#include "tst_kivotestpicturesource.moc"
