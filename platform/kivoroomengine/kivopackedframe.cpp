#include "platform/kivoroomengine/kivopackedframe.h"

#include <cstring>
#include <vector>

std::size_t KivoPackedFrame::size(const QImage &image)
{
    return std::size_t(image.width()) * 4 * std::size_t(image.height());
}

void KivoPackedFrame::pack(const QImage &image, uchar *target)
{
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32) {
        pack(image.convertToFormat(QImage::Format_RGB32), target);
        return;
    }
    const std::size_t row = std::size_t(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(target + std::size_t(y) * row, image.constScanLine(y), row);
}

namespace {

// BT.601, limited range, in 8.8 fixed point.
inline uchar lumaOf(int r, int g, int b)
{
    return uchar(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
}

// From the sums of four pixels' components.
inline uchar blueDifferenceOf(int r4, int g4, int b4)
{
    return uchar(((-38 * r4 - 74 * g4 + 112 * b4 + 512) >> 10) + 128);
}

inline uchar redDifferenceOf(int r4, int g4, int b4)
{
    return uchar(((112 * r4 - 94 * g4 - 18 * b4 + 512) >> 10) + 128);
}

} // namespace

void KivoPackedFrame::packPlanar(const QImage &image, const QSize &size, const Planes &planes)
{
    if (image.isNull() || size.isEmpty())
        return;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32
        && image.format() != QImage::Format_ARGB32_Premultiplied) {
        packPlanar(image.convertToFormat(QImage::Format_RGB32), size, planes);
        return;
    }
    const int w = size.width();
    const int h = size.height();
    // The source column and row under each target pixel's centre.
    std::vector<int> columns(std::size_t(w) + 1);
    for (int x = 0; x < w; ++x)
        columns[std::size_t(x)] = int((qint64(2 * x + 1) * image.width()) / (2 * qint64(w)));
    // An odd width's last chroma sample covers the last column twice.
    columns[std::size_t(w)] = columns[std::size_t(w) - 1];
    const auto rowOf = [&](int y) {
        const int sy = int((qint64(2 * qMin(y, h - 1) + 1) * image.height()) / (2 * qint64(h)));
        return reinterpret_cast<const QRgb *>(image.constScanLine(sy));
    };
    for (int y = 0; y < h; y += 2) {
        const QRgb *top = rowOf(y);
        const QRgb *bottom = rowOf(y + 1);
        uchar *lumaTop = planes.data[0] + std::size_t(y) * std::size_t(planes.stride[0]);
        uchar *lumaBottom = y + 1 < h ? lumaTop + planes.stride[0] : nullptr;
        uchar *blue = planes.data[1] + std::size_t(y / 2) * std::size_t(planes.stride[1]);
        uchar *red = planes.data[2] + std::size_t(y / 2) * std::size_t(planes.stride[2]);
        for (int x = 0; x < w; x += 2) {
            const QRgb p[4] = {top[columns[std::size_t(x)]], top[columns[std::size_t(x) + 1]],
                               bottom[columns[std::size_t(x)]], bottom[columns[std::size_t(x) + 1]]};
            lumaTop[x] = lumaOf(qRed(p[0]), qGreen(p[0]), qBlue(p[0]));
            if (x + 1 < w)
                lumaTop[x + 1] = lumaOf(qRed(p[1]), qGreen(p[1]), qBlue(p[1]));
            if (lumaBottom) {
                lumaBottom[x] = lumaOf(qRed(p[2]), qGreen(p[2]), qBlue(p[2]));
                if (x + 1 < w)
                    lumaBottom[x + 1] = lumaOf(qRed(p[3]), qGreen(p[3]), qBlue(p[3]));
            }
            const int r4 = qRed(p[0]) + qRed(p[1]) + qRed(p[2]) + qRed(p[3]);
            const int g4 = qGreen(p[0]) + qGreen(p[1]) + qGreen(p[2]) + qGreen(p[3]);
            const int b4 = qBlue(p[0]) + qBlue(p[1]) + qBlue(p[2]) + qBlue(p[3]);
            blue[x / 2] = blueDifferenceOf(r4, g4, b4);
            red[x / 2] = redDifferenceOf(r4, g4, b4);
        }
    }
}
