// The pixels a published picture hands to the video pipeline: rows of exactly width * 4 bytes,
// also when the picture is a view into a wider buffer (the generated camera picture at a width
// that is no multiple of 8) or its rows are padded, and from pictures in other formats; and the
// planar pixels the encoder takes: the colours of standard-definition video, each pixel sampled
// where the picture scaled without smoothing has it, chroma the mean of its 2x2 pixels; and
// planar pictures turned back into pixels at the size they are shown at, scaled bilinearly.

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
    // Known colours in limited-range BT.601 (what the receiving end turns back into the same
    // colours), at sizes whose chroma planes are rounded up, from pictures of several layouts.
    void planarColours_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("luma");
        QTest::addColumn<int>("blue");
        QTest::addColumn<int>("red");
        QTest::newRow("white") << QColor(255, 255, 255) << 235 << 128 << 128;
        QTest::newRow("black") << QColor(0, 0, 0) << 16 << 128 << 128;
        QTest::newRow("red") << QColor(255, 0, 0) << 82 << 90 << 240;
        QTest::newRow("green") << QColor(0, 255, 0) << 144 << 54 << 34;
        QTest::newRow("blue") << QColor(0, 0, 255) << 41 << 240 << 110;
        QTest::newRow("dark cyan") << QColor(0, 128, 128) << 93 << 147 << 72;
    }

    void planarColours()
    {
        QFETCH(QColor, colour);
        QFETCH(int, luma);
        QFETCH(int, blue);
        QFETCH(int, red);
        QImage wide(40, 9, QImage::Format_RGB32);
        wide.fill(Qt::magenta);
        // A view into the middle of a wider picture, whose other pixels must not show.
        QImage inner(wide.bits() + 8 * 4, 20, 9, wide.bytesPerLine(), QImage::Format_RGB32);
        inner.fill(colour);
        for (const QSize size : {QSize(20, 9), QSize(7, 5), QSize(64, 36)}) {
            const Planar planar = planarOf(inner, size);
            const auto within = [](int value, int expected) { return qAbs(value - expected) <= 1; };
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    QVERIFY2(within(planar.luma(x, y), luma),
                             qPrintable(QStringLiteral("%1x%2 luma at %3,%4: %5").arg(size.width()).arg(size.height())
                                            .arg(x).arg(y).arg(planar.luma(x, y))));
            for (int y = 0; y < (size.height() + 1) / 2; ++y)
                for (int x = 0; x < (size.width() + 1) / 2; ++x) {
                    QVERIFY2(within(planar.blue(x, y), blue), qPrintable(QString::number(planar.blue(x, y))));
                    QVERIFY2(within(planar.red(x, y), red), qPrintable(QString::number(planar.red(x, y))));
                }
            QVERIFY(planar.guardsIntact());
        }
    }

    // Scaled down, up or kept: each luma sample shows the pixel under its centre, as the picture
    // scaled without smoothing shows it, and each chroma sample the mean of the four it covers.
    void planarSamplesAsScaled_data()
    {
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        QTest::newRow("1920x1080 to 640x360") << QSize(1920, 1080) << QSize(640, 360);
        QTest::newRow("854x480 to 320x180") << QSize(854, 480) << QSize(320, 180);
        QTest::newRow("same size, odd") << QSize(13, 7) << QSize(13, 7);
        // Rows of whole groups of eight are converted as they are.
        QTest::newRow("same size, whole groups, odd height") << QSize(24, 7) << QSize(24, 7);
        QTest::newRow("same size, 640x360") << QSize(640, 360) << QSize(640, 360);
        QTest::newRow("up") << QSize(16, 9) << QSize(50, 29);
    }

    void planarSamplesAsScaled()
    {
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        QImage picture(from, QImage::Format_RGB32);
        for (int y = 0; y < from.height(); ++y)
            for (int x = 0; x < from.width(); ++x)
                picture.setPixel(x, y, qRgb((x * 37) % 256, (y * 53) % 256, ((x ^ y) * 11) % 256));
        // The pixel under each target pixel's centre (where a centre falls on a border between
        // two pixels, the one after it).
        QImage scaled(to, QImage::Format_RGB32);
        for (int y = 0; y < to.height(); ++y)
            for (int x = 0; x < to.width(); ++x)
                scaled.setPixel(x, y, picture.pixel(int((2 * x + 1) * qint64(from.width()) / (2 * to.width())),
                                                    int((2 * y + 1) * qint64(from.height()) / (2 * to.height()))));
        const Planar planar = planarOf(picture, to);
        for (int y = 0; y < to.height(); ++y)
            for (int x = 0; x < to.width(); ++x) {
                const QRgb p = scaled.pixel(x, y);
                const int expected = ((66 * qRed(p) + 129 * qGreen(p) + 25 * qBlue(p) + 128) >> 8) + 16;
                QVERIFY2(qAbs(planar.luma(x, y) - expected) <= 1,
                         qPrintable(QStringLiteral("luma at %1,%2: %3, not %4").arg(x).arg(y).arg(planar.luma(x, y)).arg(expected)));
            }
        for (int y = 0; y + 1 < to.height(); y += 2)
            for (int x = 0; x + 1 < to.width(); x += 2) {
                int r = 0, g = 0, b = 0;
                for (const QPoint at : {QPoint(x, y), QPoint(x + 1, y), QPoint(x, y + 1), QPoint(x + 1, y + 1)}) {
                    r += qRed(scaled.pixel(at));
                    g += qGreen(scaled.pixel(at));
                    b += qBlue(scaled.pixel(at));
                }
                const double blue = 128 + (-0.148 * r - 0.291 * g + 0.439 * b) / 4;
                const double red = 128 + (0.439 * r - 0.368 * g - 0.071 * b) / 4;
                QVERIFY2(qAbs(planar.blue(x / 2, y / 2) - blue) <= 1.5 && qAbs(planar.red(x / 2, y / 2) - red) <= 1.5,
                         qPrintable(QStringLiteral("chroma at %1,%2").arg(x).arg(y)));
            }
        QVERIFY(planar.guardsIntact());
    }

    // Planar pictures turned back into pixels at the size they are shown at: the colours they
    // were made from, up, down and at the same size, at odd sizes and widths that are no
    // multiple of 8 (the last pixels of a row taken one by one).
    void unpackedColours_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("shown");
        const QList<QPair<QSize, QSize>> sizes = {{QSize(640, 360), QSize(1280, 720)},
                                                  {QSize(640, 360), QSize(319, 179)},
                                                  {QSize(33, 17), QSize(33, 17)},
                                                  {QSize(2, 2), QSize(7, 5)},
                                                  {QSize(17, 9), QSize(8, 3)}};
        const QList<QPair<const char *, QColor>> colours = {
            {"white", QColor(255, 255, 255)}, {"black", QColor(0, 0, 0)},      {"red", QColor(255, 0, 0)},
            {"green", QColor(0, 255, 0)},     {"blue", QColor(0, 0, 255)},     {"grey", QColor(128, 128, 128)},
            {"skin", QColor(224, 172, 105)},  {"dark cyan", QColor(0, 128, 128)}};
        for (const auto &size : sizes)
            for (const auto &colour : colours)
                QTest::addRow("%s, %dx%d shown at %dx%d", colour.first, size.first.width(), size.first.height(),
                              size.second.width(), size.second.height())
                    << colour.second << size.first << size.second;
    }

    void unpackedColours()
    {
        QFETCH(QColor, colour);
        QFETCH(QSize, picture);
        QFETCH(QSize, shown);
        QImage filled(picture, QImage::Format_RGB32);
        filled.fill(colour);
        const QImage seen = unpacked(planarOf(filled, picture), shown);
        QCOMPARE(seen.size(), shown);
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb p = seen.pixel(x, y);
                // The message is made only for a pixel that is off: made for every pixel, it
                // took most of the test's time.
                if (qAbs(qRed(p) - colour.red()) > 2 || qAbs(qGreen(p) - colour.green()) > 2
                    || qAbs(qBlue(p) - colour.blue()) > 2 || qAlpha(p) != 255)
                    QFAIL(qPrintable(QStringLiteral("at %1,%2: %3").arg(x).arg(y).arg(p, 8, 16)));
            }
    }

    // Bilinear: a ramp stays a ramp, each pixel the value at its centre's place in the picture
    // (a picture turned, shifted by half a pixel or sampled nearest misses it), across and down.
    void unpackedRampsAreSampledBetweenPixels_data()
    {
        QTest::addColumn<bool>("across");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("across, up") << true << QSize(36, 6) << QSize(101, 6);
        QTest::newRow("across, down") << true << QSize(36, 6) << QSize(23, 4);
        QTest::newRow("down the picture, up") << false << QSize(6, 36) << QSize(9, 97);
        QTest::newRow("down the picture, down") << false << QSize(6, 36) << QSize(5, 21);
    }

    void unpackedRampsAreSampledBetweenPixels()
    {
        QFETCH(bool, across);
        QFETCH(QSize, picture);
        QFETCH(QSize, shown);
        // Grey rising by 5 a pixel: half a pixel off is 2.5 off.
        const auto ramp = [](double at) { return 40 + 5 * at; };
        QImage grey(picture, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const int g = int(ramp(across ? x : y));
                grey.setPixel(x, y, qRgb(g, g, g));
            }
        const QImage seen = unpacked(planarOf(grey, picture), shown);
        const int length = across ? picture.width() : picture.height();
        const int count = across ? shown.width() : shown.height();
        for (int i = 0; i < count; ++i) {
            const double at = (i + 0.5) * length / count - 0.5;
            if (at < 0 || at > length - 1)
                continue; // the border's samples stretch to the edge
            const QRgb p = across ? seen.pixel(i, shown.height() / 2) : seen.pixel(shown.width() / 2, i);
            if (qAbs(qGreen(p) - ramp(at)) > 2)
                QFAIL(qPrintable(QStringLiteral("at %1: %2, not %3").arg(i).arg(qGreen(p)).arg(ramp(at))));
        }
    }

    // A part of the picture at a size is made alone, pixel for pixel as that part of the whole
    // (a cropped view's visible part): at the edges, in the middle, at odd places and sizes,
    // scaled up and down; nothing outside it is written.
    void aPartIsThatPartOfTheWhole_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("whole");
        QTest::addColumn<QRect>("part");
        QTest::newRow("the middle columns of a seat twice as wide")
            << QSize(640, 360) << QSize(1287, 724) << QRect(322, 0, 643, 724);
        QTest::newRow("the middle rows, scaled down") << QSize(640, 360) << QSize(320, 180) << QRect(0, 41, 320, 97);
        QTest::newRow("a corner at odd places") << QSize(37, 23) << QSize(101, 59) << QRect(63, 31, 38, 28);
        QTest::newRow("the first column") << QSize(36, 20) << QSize(73, 41) << QRect(0, 0, 1, 41);
        QTest::newRow("all of it") << QSize(64, 36) << QSize(130, 73) << QRect(0, 0, 130, 73);
    }

    void aPartIsThatPartOfTheWhole()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, whole);
        QFETCH(QRect, part);
        // Colours changing across and down, so that a part taken from another place differs.
        QImage made(picture, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                made.setPixel(x, y, qRgb(x * 255 / picture.width(), y * 255 / picture.height(), (x * 7 + y * 13) % 256));
        const Planar planar = planarOf(made, picture);
        const QImage all = unpacked(planar, whole);
        KivoPackedFrame::ConstPlanes planes;
        for (int plane = 0; plane < 3; ++plane) {
            planes.data[plane] = planar.planes[plane].data();
            planes.stride[plane] = planar.strides[plane];
        }
        // Written into a larger picture's view: the rows' other pixels stay as they were.
        QImage around(part.width() + 2, part.height(), QImage::Format_RGB32);
        around.fill(qRgb(1, 2, 3));
        QImage seen(around.bits() + 4, part.width(), part.height(), around.bytesPerLine(), QImage::Format_RGB32);
        KivoPackedFrame::unpackPlanar(planes, picture, seen, whole, part.topLeft());
        for (int y = 0; y < part.height(); ++y) {
            if (around.pixel(0, y) != qRgb(1, 2, 3) || around.pixel(part.width() + 1, y) != qRgb(1, 2, 3))
                QFAIL(qPrintable(QStringLiteral("written outside the part in row %1").arg(y)));
            for (int x = 0; x < part.width(); ++x)
                if (seen.pixel(x, y) != all.pixel(part.x() + x, part.y() + y))
                    QFAIL(qPrintable(QStringLiteral("at %1,%2: %3, the whole %4")
                                         .arg(x).arg(y).arg(seen.pixel(x, y), 8, 16)
                                         .arg(all.pixel(part.x() + x, part.y() + y), 8, 16)));
        }
    }

private:
    // Planes with padded rows and a guard byte after each plane.
    struct Planar
    {
        QSize size;
        int strides[3] = {0, 0, 0};
        std::vector<uchar> planes[3];
        int luma(int x, int y) const { return planes[0][std::size_t(y * strides[0] + x)]; }
        int blue(int x, int y) const { return planes[1][std::size_t(y * strides[1] + x)]; }
        int red(int x, int y) const { return planes[2][std::size_t(y * strides[2] + x)]; }
        bool guardsIntact() const
        {
            for (int plane = 0; plane < 3; ++plane) {
                const int w = plane ? (size.width() + 1) / 2 : size.width();
                const int h = plane ? (size.height() + 1) / 2 : size.height();
                if (planes[plane].back() != 0xA5)
                    return false;
                for (int y = 0; y < h; ++y)
                    for (int x = w; x < strides[plane]; ++x)
                        if (planes[plane][std::size_t(y * strides[plane] + x)] != 0xA5)
                            return false;
            }
            return true;
        }
    };

    static Planar planarOf(const QImage &image, const QSize &size)
    {
        Planar planar;
        planar.size = size;
        KivoPackedFrame::Planes planes;
        for (int plane = 0; plane < 3; ++plane) {
            const int w = plane ? (size.width() + 1) / 2 : size.width();
            const int h = plane ? (size.height() + 1) / 2 : size.height();
            planar.strides[plane] = w + 3;
            planar.planes[plane].assign(std::size_t(planar.strides[plane] * h) + 1, 0xA5);
            planes.data[plane] = planar.planes[plane].data();
            planes.stride[plane] = planar.strides[plane];
        }
        KivoPackedFrame::packPlanar(image, size, planes);
        return planar;
    }

    static QImage unpacked(const Planar &planar, const QSize &shown)
    {
        KivoPackedFrame::ConstPlanes planes;
        for (int plane = 0; plane < 3; ++plane) {
            planes.data[plane] = planar.planes[plane].data();
            planes.stride[plane] = planar.strides[plane];
        }
        QImage seen(shown, QImage::Format_RGB32);
        seen.fill(Qt::transparent);
        KivoPackedFrame::unpackPlanar(planes, planar.size, seen);
        return seen;
    }
};

QTEST_MAIN(TestKivoPackedFrame)
#include "tst_kivopackedframe.moc"
