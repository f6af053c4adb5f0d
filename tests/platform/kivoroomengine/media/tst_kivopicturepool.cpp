// The pool of received pictures' pixels: a picture taken is its taker's to write; its buffer
// comes back when the last copy goes, on any thread, and the pool keeps one buffer spare (the
// last one given back), which the next picture of its size takes; others go back to the system.
// A holder that writes into a picture shared with another gets a copy of its own.

#include "platform/kivoroomengine/media/kivopicturepool.h"

#include <QPainter>
#include <QtTest>

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

class TestKivoPicturePool : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void buffersComeBackToOneSpare_data();
    void buffersComeBackToOneSpare();
    void writingASharedPictureCopiesIt();
    void picturesLetGoOnOtherThreadsComeBack();
};

void TestKivoPicturePool::init()
{
    QCOMPARE(KivoPicturePool::instance().live(), 0);
}

void TestKivoPicturePool::buffersComeBackToOneSpare_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("held");
    QTest::addColumn<QSize>("next");
    QTest::addColumn<bool>("reused"); // the next picture is made in the buffer given back last
    QTest::newRow("one picture, the next of its size") << QSize(640, 360) << 1 << QSize(640, 360) << true;
    QTest::newRow("three pictures, the next of their size") << QSize(640, 360) << 3 << QSize(640, 360) << true;
    QTest::newRow("odd sides") << QSize(641, 361) << 2 << QSize(641, 361) << true;
    QTest::newRow("the next of another size") << QSize(640, 360) << 2 << QSize(320, 180) << false;
    QTest::newRow("empty size") << QSize(0, 360) << 0 << QSize(0, 0) << false;
}

void TestKivoPicturePool::buffersComeBackToOneSpare()
{
    QFETCH(QSize, size);
    QFETCH(int, held);
    QFETCH(QSize, next);
    QFETCH(bool, reused);
    KivoPicturePool &pool = KivoPicturePool::instance();
    const uchar *givenBackLast = nullptr;
    {
        std::vector<QImage> pictures;
        std::vector<const uchar *> pixels;
        for (int i = 0; i < held; ++i) {
            pictures.push_back(pool.take(size));
            QImage &picture = pictures.back();
            QCOMPARE(picture.size(), size);
            QCOMPARE(picture.format(), QImage::Format_RGB32);
            QCOMPARE(picture.bytesPerLine(), size.width() * 4);
            // Written by its taker in place: no copy is made.
            const uchar *before = picture.constBits();
            picture.fill(QColor(10 * i, 20, 30));
            QCOMPARE(picture.constBits(), before);
            QVERIFY(std::find(pixels.begin(), pixels.end(), before) == pixels.end());
            pixels.push_back(before);
        }
        if (size.isEmpty())
            QVERIFY(pool.take(size).isNull());
        QCOMPARE(pool.live(), held);
        for (int i = 0; i < held; ++i)
            QCOMPARE(pictures[size_t(i)].pixelColor(size.width() - 1, size.height() - 1), QColor(10 * i, 20, 30));
        givenBackLast = pixels.empty() ? nullptr : pixels.back();
        // Let go in the order taken: the last one stays spare.
        for (QImage &picture : pictures)
            picture = QImage();
    }
    QCOMPARE(pool.live(), 0);
    QVERIFY(pool.spare() <= 1);
    if (held > 0)
        QCOMPARE(pool.spare(), 1);
    const QImage again = pool.take(next);
    QCOMPARE(again.isNull(), next.isEmpty());
    QCOMPARE(again.size(), next);
    if (!next.isEmpty())
        QCOMPARE(again.constBits() == givenBackLast, reused);
}

void TestKivoPicturePool::writingASharedPictureCopiesIt()
{
    KivoPicturePool &pool = KivoPicturePool::instance();
    QImage picture = pool.take(QSize(64, 36));
    picture.fill(Qt::red);
    const QImage held = picture; // a view's copy
    QCOMPARE(held.constBits(), picture.constBits());
    QImage painted = held;
    QPainter(&painted).fillRect(0, 0, 64, 36, Qt::blue);
    QVERIFY(painted.constBits() != held.constBits());
    QCOMPARE(held.pixelColor(10, 10), QColor(Qt::red));
    QCOMPARE(painted.pixelColor(10, 10), QColor(Qt::blue));
    QCOMPARE(pool.live(), 1);
    picture = QImage();
    QCOMPARE(pool.live(), 1);
}

void TestKivoPicturePool::picturesLetGoOnOtherThreadsComeBack()
{
    // Streams take on threads of their own while the pictures of others are let go elsewhere.
    KivoPicturePool &pool = KivoPicturePool::instance();
    constexpr int kThreads = 4;
    constexpr int kFrames = 200;
    QMutex lock;
    // The pictures handed over lately and the colour each was written in.
    std::vector<std::pair<QImage, QColor>> handedOver;
    std::vector<std::thread> streams;
    for (int t = 0; t < kThreads; ++t)
        streams.emplace_back([&, t] {
            for (int i = 0; i < kFrames; ++i) {
                QImage picture = pool.take(QSize(160, 90));
                const QColor colour(t * 50, i % 256, 0);
                picture.fill(colour);
                QMutexLocker locker(&lock);
                handedOver.emplace_back(picture, colour);
                if (handedOver.size() > 8)
                    handedOver.erase(handedOver.begin());
            }
        });
    for (std::thread &stream : streams)
        stream.join();
    QCOMPARE(pool.live(), int(handedOver.size()));
    // None was written again while it was held.
    for (const auto &[picture, colour] : handedOver) {
        QCOMPARE(picture.pixelColor(0, 0), colour);
        QCOMPARE(picture.pixelColor(159, 89), colour);
    }
    handedOver.clear();
    QCOMPARE(pool.live(), 0);
    QCOMPARE(pool.spare(), 1);
}

QTEST_MAIN(TestKivoPicturePool)
#include "tst_kivopicturepool.moc"
