// The generated camera picture of a running source: each frame, painted into a reused image
// where only what changed is drawn again, is the same picture as one drawn from scratch for
// its frame number and time, also after the name and the size change; a frame a consumer
// still holds is never painted over.

#include "platform/kivoroomengine/kivomediathread.h"
#include "platform/kivoroomengine/kivotestpicturesource.h"

#include <QtTest>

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
                   const QDateTime &now)
{
    for (const QString &label : labels) {
        for (QDateTime time = now; time >= since; time = time.addMSecs(-1)) {
            if (KivoTestPictureSource::render(frame.size(), label, number, time) == frame)
                return true;
        }
    }
    return false;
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
        source->start();
        QTRY_VERIFY_WITH_TIMEOUT([&check] {
            QMutexLocker locker(&check.mutex);
            return check.frames >= 16;
        }(), 60000);
        source->stop();
        KivoMediaThread::destroyObject(source);
        QMutexLocker locker(&check.mutex);
        QVERIFY2(check.failures.isEmpty(), qPrintable(check.failures.join(QLatin1Char('\n'))));
        QCOMPARE(check.held.last().first.size(), later);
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
};

QTEST_MAIN(TestKivoTestPictureSource)
#include "tst_kivotestpicturesource.moc"
