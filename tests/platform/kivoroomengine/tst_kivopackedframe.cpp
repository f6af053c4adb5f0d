// The pixels a published picture hands to the video pipeline: rows of exactly width * 4 bytes,
// also when the picture is a view into a wider buffer (the generated camera picture at a width
// that is no multiple of 8) or its rows are padded, and from pictures in other formats.

#include "platform/kivoroomengine/kivopackedframe.h"
#include "platform/kivoroomengine/kivotestpicturesource.h"

#include <QtTest>

#include <vector>

class TestKivoPackedFrame : public QObject
{
    Q_OBJECT

private slots:
    void rowsArePacked_data()
    {
        QTest::addColumn<QImage>("image");
        const QDateTime time = QDateTime::fromMSecsSinceEpoch(1700000000000);
        QTest::newRow("generated 854x480") << KivoTestPictureSource::render(QSize(854, 480), "Ada", 7, time);
        QTest::newRow("generated 640x360") << KivoTestPictureSource::render(QSize(640, 360), "Ada", 7, time);
        QTest::newRow("generated 30x10") << KivoTestPictureSource::render(QSize(30, 10), "Ada", 7, time);
        QImage pattern(13, 5, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < pattern.height(); ++y)
            for (int x = 0; x < pattern.width(); ++x)
                pattern.setPixel(x, y, qRgb(x * 19, y * 50, (x + y) * 7));
        QTest::newRow("other format") << pattern;
        QTest::newRow("24-bit") << pattern.convertToFormat(QImage::Format_RGB888);
    }

    void rowsArePacked()
    {
        QFETCH(QImage, image);
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        QCOMPARE(KivoPackedFrame::size(image), std::size_t(image.width()) * 4 * std::size_t(image.height()));
        // One guard byte after the packed rows shows a copy that writes too far.
        std::vector<uchar> target(KivoPackedFrame::size(image) + 1, 0xA5);
        KivoPackedFrame::pack(image, target.data());
        const std::size_t row = std::size_t(image.width()) * 4;
        for (int y = 0; y < image.height(); ++y)
            QVERIFY2(memcmp(target.data() + std::size_t(y) * row, rgb.constScanLine(y), row) == 0,
                     qPrintable(QStringLiteral("row %1").arg(y)));
        QCOMPARE(target.back(), uchar(0xA5));
    }

    // The generated picture at 854 pixels is a view whose rows are wider than the picture: the
    // case a copy of bytesPerLine() * height() from the first pixel reads past the buffer.
    void generatedPictureIsAView()
    {
        const QImage frame = KivoTestPictureSource::render(QSize(854, 480), "Ada", 1, QDateTime::currentDateTime());
        QVERIFY(frame.bytesPerLine() > frame.width() * 4);
    }

    // Rows padded beyond the picture: the padding never reaches the packed pixels.
    void paddedRowsAreSkipped()
    {
        const int width = 7, height = 3, stride = 40;
        std::vector<uchar> pixels(std::size_t(stride) * height, 0xEE);
        QImage padded(pixels.data(), width, height, stride, QImage::Format_RGB32);
        padded.fill(qRgb(1, 2, 3));
        std::vector<uchar> target(KivoPackedFrame::size(padded));
        KivoPackedFrame::pack(padded, target.data());
        QVERIFY(std::find(target.begin(), target.end(), uchar(0xEE)) == target.end());
        QCOMPARE(reinterpret_cast<const QRgb *>(target.data())[width * height - 1], qRgb(1, 2, 3));
    }
};

QTEST_MAIN(TestKivoPackedFrame)
#include "tst_kivopackedframe.moc"
