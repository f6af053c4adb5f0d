#include "platform/kivoroomengine/kivopackedframe.h"

#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// BT.601, limited range, in fixed point: luma from one pixel (8.8), the colour differences from
// the sums of four pixels' components (8.10).
inline uchar lumaOf(quint32 p)
{
    return uchar(((66 * int(qRed(p)) + 129 * int(qGreen(p)) + 25 * int(qBlue(p)) + 128) >> 8) + 16);
}

inline uchar blueDifferenceOf(int r4, int g4, int b4)
{
    return uchar(((-38 * r4 - 74 * g4 + 112 * b4 + 512) >> 10) + 128);
}

inline uchar redDifferenceOf(int r4, int g4, int b4)
{
    return uchar(((112 * r4 - 94 * g4 - 18 * b4 + 512) >> 10) + 128);
}

// One pair of rows of `count` sampled pixels (a multiple of 8): the luma of each row and the
// colour differences of each 2x2 block. The same arithmetic as the functions above, eight
// pixels at a time where SSE2 is there.
void convertRows(const quint32 *top, const quint32 *bottom, int count, uchar *lumaTop, uchar *lumaBottom,
                 uchar *blue, uchar *red)
{
    int x = 0;
#ifdef __SSE2__
    const __m128i byte = _mm_set1_epi32(0xff);
    const __m128i ones = _mm_set1_epi16(1);
    const auto channels = [&](const quint32 *from, __m128i &r, __m128i &g, __m128i &b) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 4));
        b = _mm_packs_epi32(_mm_and_si128(lo, byte), _mm_and_si128(hi, byte));
        g = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(lo, 8), byte), _mm_and_si128(_mm_srli_epi32(hi, 8), byte));
        r = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(lo, 16), byte), _mm_and_si128(_mm_srli_epi32(hi, 16), byte));
    };
    // 66R + 129G + 25B + 128 stays below 2^16: the sums are exact in unsigned 16-bit lanes.
    const auto luma = [](__m128i r, __m128i g, __m128i b) {
        __m128i sum = _mm_add_epi16(_mm_mullo_epi16(r, _mm_set1_epi16(66)), _mm_mullo_epi16(g, _mm_set1_epi16(129)));
        sum = _mm_add_epi16(sum, _mm_add_epi16(_mm_mullo_epi16(b, _mm_set1_epi16(25)), _mm_set1_epi16(128)));
        return _mm_add_epi16(_mm_srli_epi16(sum, 8), _mm_set1_epi16(16));
    };
    // A difference from the four sums (32-bit lanes below 2^15): two products in one
    // multiply-add each, the first pair (r, g) and the second (b, 1 for the rounding).
    const auto difference = [](__m128i r4, __m128i g4, __m128i b4, int cr, int cg, int cb) {
        const __m128i rg = _mm_or_si128(r4, _mm_slli_epi32(g4, 16));
        const __m128i b1 = _mm_or_si128(b4, _mm_set1_epi32(1 << 16));
        const __m128i sum = _mm_add_epi32(_mm_madd_epi16(rg, _mm_set1_epi32(int(quint32(cg) << 16 | quint16(cr)))),
                                          _mm_madd_epi16(b1, _mm_set1_epi32(int(512u << 16 | quint16(cb)))));
        return _mm_add_epi32(_mm_srai_epi32(sum, 10), _mm_set1_epi32(128));
    };
    for (; x + 8 <= count; x += 8) {
        __m128i rt, gt, bt, rb, gb, bb;
        channels(top + x, rt, gt, bt);
        channels(bottom + x, rb, gb, bb);
        const __m128i lt = luma(rt, gt, bt);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(lumaTop + x), _mm_packus_epi16(lt, lt));
        const __m128i lb = luma(rb, gb, bb);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(lumaBottom + x), _mm_packus_epi16(lb, lb));
        const __m128i r4 = _mm_madd_epi16(_mm_add_epi16(rt, rb), ones);
        const __m128i g4 = _mm_madd_epi16(_mm_add_epi16(gt, gb), ones);
        const __m128i b4 = _mm_madd_epi16(_mm_add_epi16(bt, bb), ones);
        const __m128i u = difference(r4, g4, b4, -38, -74, 112);
        const __m128i v = difference(r4, g4, b4, 112, -94, -18);
        const __m128i u8 = _mm_packus_epi16(_mm_packs_epi32(u, u), u);
        const __m128i v8 = _mm_packus_epi16(_mm_packs_epi32(v, v), v);
        const int uBytes = _mm_cvtsi128_si32(u8), vBytes = _mm_cvtsi128_si32(v8);
        std::memcpy(blue + x / 2, &uBytes, 4);
        std::memcpy(red + x / 2, &vBytes, 4);
    }
#endif
    for (; x < count; x += 2) {
        const quint32 p[4] = {top[x], top[x + 1], bottom[x], bottom[x + 1]};
        lumaTop[x] = lumaOf(p[0]);
        lumaTop[x + 1] = lumaOf(p[1]);
        lumaBottom[x] = lumaOf(p[2]);
        lumaBottom[x + 1] = lumaOf(p[3]);
        const int r4 = qRed(p[0]) + qRed(p[1]) + qRed(p[2]) + qRed(p[3]);
        const int g4 = qGreen(p[0]) + qGreen(p[1]) + qGreen(p[2]) + qGreen(p[3]);
        const int b4 = qBlue(p[0]) + qBlue(p[1]) + qBlue(p[2]) + qBlue(p[3]);
        blue[x / 2] = blueDifferenceOf(r4, g4, b4);
        red[x / 2] = redDifferenceOf(r4, g4, b4);
    }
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
    // Rows of whole groups of eight; past the width, the last column again (an odd width's last
    // chroma sample covers it twice).
    const int padded = (w + 7) / 8 * 8;
    // The source column under each target pixel's centre.
    std::vector<int> columns(std::size_t(padded), 0);
    for (int x = 0; x < padded; ++x)
        columns[std::size_t(x)] = int((qint64(2 * qMin(x, w - 1) + 1) * image.width()) / (2 * qint64(w)));
    const auto rowOf = [&](int y) {
        const int sy = int((qint64(2 * qMin(y, h - 1) + 1) * image.height()) / (2 * qint64(h)));
        return reinterpret_cast<const quint32 *>(image.constScanLine(sy));
    };
    std::vector<quint32> sampled(2 * std::size_t(padded));
    std::vector<uchar> converted(3 * std::size_t(padded));
    uchar *lumaTop = converted.data();
    uchar *lumaBottom = lumaTop + padded;
    uchar *blue = lumaBottom + padded;
    uchar *red = blue + padded / 2;
    const int chromaWidth = (w + 1) / 2;
    for (int y = 0; y < h; y += 2) {
        for (int half = 0; half < 2; ++half) {
            const quint32 *from = rowOf(y + half);
            quint32 *to = sampled.data() + std::size_t(half) * std::size_t(padded);
            for (int x = 0; x < padded; ++x)
                to[x] = from[columns[std::size_t(x)]];
        }
        convertRows(sampled.data(), sampled.data() + padded, padded, lumaTop, lumaBottom, blue, red);
        std::memcpy(planes.data[0] + std::size_t(y) * std::size_t(planes.stride[0]), lumaTop, std::size_t(w));
        if (y + 1 < h)
            std::memcpy(planes.data[0] + std::size_t(y + 1) * std::size_t(planes.stride[0]), lumaBottom, std::size_t(w));
        std::memcpy(planes.data[1] + std::size_t(y / 2) * std::size_t(planes.stride[1]), blue, std::size_t(chromaWidth));
        std::memcpy(planes.data[2] + std::size_t(y / 2) * std::size_t(planes.stride[2]), red, std::size_t(chromaWidth));
    }
}
