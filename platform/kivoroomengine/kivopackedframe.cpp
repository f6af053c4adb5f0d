#include "platform/kivoroomengine/kivopackedframe.h"

#include <QRect>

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
    // A picture of the sampled size in whole groups of eight is converted from its own rows.
    const bool asItIs = image.size() == size && padded == w;
    for (int y = 0; y < h; y += 2) {
        const quint32 *rows[2] = {sampled.data(), sampled.data() + padded};
        for (int half = 0; half < 2; ++half) {
            const quint32 *from = rowOf(y + half);
            if (asItIs) {
                rows[half] = from;
                continue;
            }
            quint32 *to = sampled.data() + std::size_t(half) * std::size_t(padded);
            for (int x = 0; x < padded; ++x)
                to[x] = from[columns[std::size_t(x)]];
        }
        convertRows(rows[0], rows[1], padded, lumaTop, lumaBottom, blue, red);
        std::memcpy(planes.data[0] + std::size_t(y) * std::size_t(planes.stride[0]), lumaTop, std::size_t(w));
        if (y + 1 < h)
            std::memcpy(planes.data[0] + std::size_t(y + 1) * std::size_t(planes.stride[0]), lumaBottom, std::size_t(w));
        std::memcpy(planes.data[1] + std::size_t(y / 2) * std::size_t(planes.stride[1]), blue, std::size_t(chromaWidth));
        std::memcpy(planes.data[2] + std::size_t(y / 2) * std::size_t(planes.stride[2]), red, std::size_t(chromaWidth));
    }
}

namespace {

// Where a target pixel's centre falls between two samples of a plane: the nearer-left sample,
// the next (the same at the border) and the next one's weight out of 256.
struct Tap
{
    int first = 0;
    int second = 0;
    int weight = 0;
};

// Taps for `count` target pixels over `samples` samples; `scale` target pixels per picture
// pixel is count / pictureLength, and a plane of half the picture's resolution (chroma) has
// its samples twice as far apart (`step` 2), centred on the middle of the pixels they cover.
std::vector<Tap> tapsFor(int count, int pictureLength, int samples, int step)
{
    std::vector<Tap> taps(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The centre in the plane's samples, in 1/65536: (i + 0.5) * pictureLength / count /
        // step - 0.5.
        const qint64 at = (qint64(2 * i + 1) * pictureLength * 65536) / (qint64(2) * count * step) - 32768;
        Tap &tap = taps[std::size_t(i)];
        if (at <= 0) {
            tap = {0, 0, 0};
        } else {
            tap.first = int(at >> 16);
            tap.weight = int((at >> 8) & 0xff);
            if (tap.first >= samples - 1)
                tap = {samples - 1, samples - 1, 0};
            else
                tap.second = tap.first + 1;
        }
    }
    return taps;
}

// One row between two rows of a plane, `count` samples, in `to`; the top row itself where the
// bottom one has no weight.
const uchar *blendRows(const uchar *top, const uchar *bottom, int weight, int count, uchar *to)
{
    if (weight == 0 || top == bottom)
        return top;
    int x = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i wb = _mm_set1_epi16(short(weight));
    const __m128i wt = _mm_set1_epi16(short(256 - weight));
    const __m128i half = _mm_set1_epi16(128);
    for (; x + 16 <= count; x += 16) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i *>(top + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bottom + x));
        // Below 2^16 in unsigned 16-bit lanes: 255 * 256 + 128.
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), wt),
                                                                      _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wb)),
                                                        half),
                                          8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), wt),
                                                                      _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wb)),
                                                        half),
                                          8);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + x), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < count; ++x)
        to[x] = uchar((top[x] * (256 - weight) + bottom[x] * weight + 128) >> 8);
    return to;
}

// The taps of a row across, laid out for blending eight at a time: the first sample's place
// (the second is the next one: at the right border the last two, all the weight on the
// second), and both weights (out of 256).
struct Across
{
    std::vector<int> first;
    std::vector<qint16> firstWeight;
    std::vector<qint16> secondWeight;
    // A row of a single sample has no pair.
    bool pairs = true;

    Across(const std::vector<Tap> &taps, int samples)
        : pairs(samples > 1)
    {
        for (const Tap &tap : taps) {
            const bool last = pairs && tap.first == samples - 1;
            first.push_back(last ? samples - 2 : tap.first);
            firstWeight.push_back(qint16(last ? 0 : 256 - tap.weight));
            secondWeight.push_back(qint16(last ? 256 : tap.weight));
        }
    }
};

// A row of target samples across a row of a plane, by their taps.
void blendAcross(const uchar *row, const Across &taps, uchar *to)
{
    const int count = int(taps.first.size());
    const int *first = taps.first.data();
    if (!taps.pairs) {
        std::memset(to, row[0], std::size_t(count));
        return;
    }
    int x = 0;
#ifdef __SSE2__
    const __m128i half = _mm_set1_epi16(128);
    const __m128i low = _mm_set1_epi16(0xff);
    const auto pair = [row](int at) {
        quint16 both;
        std::memcpy(&both, row + at, 2);
        return both;
    };
    for (; x + 8 <= count; x += 8) {
        // Each lane the two samples of a tap, the first in the low byte.
        const __m128i both = _mm_setr_epi16(short(pair(first[x])), short(pair(first[x + 1])), short(pair(first[x + 2])),
                                            short(pair(first[x + 3])), short(pair(first[x + 4])), short(pair(first[x + 5])),
                                            short(pair(first[x + 6])), short(pair(first[x + 7])));
        const __m128i wa = _mm_loadu_si128(reinterpret_cast<const __m128i *>(taps.firstWeight.data() + x));
        const __m128i wb = _mm_loadu_si128(reinterpret_cast<const __m128i *>(taps.secondWeight.data() + x));
        const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(both, low), wa),
                                                        _mm_mullo_epi16(_mm_srli_epi16(both, 8), wb)),
                                          half);
        const __m128i blended = _mm_srli_epi16(sum, 8);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(to + x), _mm_packus_epi16(blended, blended));
    }
#endif
    for (; x < count; ++x)
        to[x] = uchar((row[first[x]] * taps.firstWeight[std::size_t(x)] + row[first[x] + 1] * taps.secondWeight[std::size_t(x)]
                       + 128)
                      >> 8);
}

// A plane's source rows blended across to the target's width, the two latest kept: target rows
// go down the picture, so that each source row is blended across once at most.
class AcrossRows
{
public:
    AcrossRows(const KivoPackedFrame::ConstPlanes &planes, int plane, const std::vector<Tap> &columns, int samples,
               bool asTheyAre)
        : m_data(planes.data[plane])
        , m_stride(planes.stride[plane])
        , m_taps(columns, samples)
        , m_asTheyAre(asTheyAre)
    {
        for (std::vector<uchar> &buffer : m_buffers)
            buffer.resize(columns.size());
    }

    // Source row `index` across.
    const uchar *row(int index)
    {
        const uchar *source = m_data + std::size_t(index) * std::size_t(m_stride);
        if (m_asTheyAre)
            return source;
        for (int slot = 0; slot < 2; ++slot)
            if (m_rows[slot] == index)
                return m_buffers[slot].data();
        // The slot of the row further up goes.
        const int slot = m_rows[0] < m_rows[1] ? 0 : 1;
        m_rows[slot] = index;
        blendAcross(source, m_taps, m_buffers[slot].data());
        return m_buffers[slot].data();
    }

private:
    const uchar *m_data;
    int m_stride;
    Across m_taps;
    bool m_asTheyAre;
    std::vector<uchar> m_buffers[2];
    int m_rows[2] = {-1, -1};
};

inline uchar clampByte(int v)
{
    return uchar(v < 0 ? 0 : v > 255 ? 255 : v);
}

// BT.601 limited range to full-range RGB in fixed point (8.8): 298 = 1.164 * 256.
inline quint32 rgbOf(int y, int u, int v)
{
    const int c = 298 * (y - 16) + 128;
    const int d = u - 128;
    const int e = v - 128;
    return 0xff000000u | quint32(clampByte((c + 409 * e) >> 8)) << 16
        | quint32(clampByte((c - 100 * d - 208 * e) >> 8)) << 8 | quint32(clampByte((c + 516 * d) >> 8));
}

#ifdef __SSE2__
// Two products of 16-bit pairs and the rounding, in 32-bit lanes, shifted back.
#define KIVO_PAIRS(pairs, first, second)                                                                   \
    _mm_madd_epi16((pairs), _mm_set1_epi32(int(quint32(quint16(second)) << 16 | quint16(first))))
#endif

// One target row from rows of its own width of luma and both chroma samples: turned into RGB,
// eight pixels at a time where SSE2 is there, with the same arithmetic as rgbOf.
void convertRow(const uchar *luma, const uchar *blue, const uchar *red, int count, quint32 *to)
{
    int x = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i rounding = _mm_set1_epi32(128);
    const __m128i alpha = _mm_set1_epi8(char(0xff));
    for (; x + 8 <= count; x += 8) {
        const __m128i c = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(luma + x)), zero),
                                        _mm_set1_epi16(16));
        const __m128i d = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(blue + x)), zero),
                                        _mm_set1_epi16(128));
        const __m128i e = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(red + x)), zero),
                                        _mm_set1_epi16(128));
        const __m128i ceLo = _mm_unpacklo_epi16(c, e), ceHi = _mm_unpackhi_epi16(c, e);
        const __m128i cdLo = _mm_unpacklo_epi16(c, d), cdHi = _mm_unpackhi_epi16(c, d);
        const __m128i deLo = _mm_unpacklo_epi16(d, e), deHi = _mm_unpackhi_epi16(d, e);
        const __m128i r = _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(KIVO_PAIRS(ceLo, 298, 409), rounding), 8),
                                          _mm_srai_epi32(_mm_add_epi32(KIVO_PAIRS(ceHi, 298, 409), rounding), 8));
        const __m128i g = _mm_packs_epi32(
            _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(KIVO_PAIRS(cdLo, 298, 0), KIVO_PAIRS(deLo, -100, -208)), rounding), 8),
            _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(KIVO_PAIRS(cdHi, 298, 0), KIVO_PAIRS(deHi, -100, -208)), rounding), 8));
        const __m128i b = _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(KIVO_PAIRS(cdLo, 298, 516), rounding), 8),
                                          _mm_srai_epi32(_mm_add_epi32(KIVO_PAIRS(cdHi, 298, 516), rounding), 8));
        const __m128i r8 = _mm_packus_epi16(r, r);
        const __m128i bg = _mm_unpacklo_epi8(_mm_packus_epi16(b, b), _mm_packus_epi16(g, g));
        const __m128i ra = _mm_unpacklo_epi8(r8, alpha);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + x), _mm_unpacklo_epi16(bg, ra));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + x + 4), _mm_unpackhi_epi16(bg, ra));
    }
#endif
    for (; x < count; ++x)
        to[x] = rgbOf(luma[x], blue[x], red[x]);
}

#ifdef __SSE2__
#undef KIVO_PAIRS
#endif

} // namespace

void KivoPackedFrame::unpackPlanar(const ConstPlanes &planes, const QSize &size, QImage &target)
{
    unpackPlanar(planes, size, target, target.size(), QPoint(0, 0));
}

void KivoPackedFrame::unpackPlanar(const ConstPlanes &planes, const QSize &size, QImage &target, const QSize &whole,
                                   const QPoint &at)
{
    if (size.isEmpty() || target.isNull() || whole.isEmpty()
        || !QRect(QPoint(0, 0), whole).contains(QRect(at, target.size())))
        return;
    const int w = target.width();
    const int h = target.height();
    const int chromaWidth = (size.width() + 1) / 2;
    const int chromaHeight = (size.height() + 1) / 2;
    // The taps of the whole picture's rows and columns that the part covers.
    const auto part = [](std::vector<Tap> taps, int from, int count) {
        taps.erase(taps.begin(), taps.begin() + from);
        taps.resize(std::size_t(count));
        return taps;
    };
    const std::vector<Tap> lumaRows = part(tapsFor(whole.height(), size.height(), size.height(), 1), at.y(), h);
    const std::vector<Tap> chromaRows = part(tapsFor(whole.height(), size.height(), chromaHeight, 2), at.y(), h);
    // Across first (each source row once), then down: a target of the picture's width takes the
    // luma rows as they are.
    AcrossRows luma(planes, 0, part(tapsFor(whole.width(), size.width(), size.width(), 1), at.x(), w), size.width(),
                    w == size.width() && whole.width() == size.width());
    const std::vector<Tap> chromaColumns = part(tapsFor(whole.width(), size.width(), chromaWidth, 2), at.x(), w);
    AcrossRows blue(planes, 1, chromaColumns, chromaWidth, false);
    AcrossRows red(planes, 2, chromaColumns, chromaWidth, false);
    std::vector<uchar> down(3 * std::size_t(w));
    for (int y = 0; y < h; ++y) {
        const Tap &l = lumaRows[std::size_t(y)];
        const Tap &c = chromaRows[std::size_t(y)];
        // The second row first: the first stays in its slot for the blend.
        const uchar *lumaSecond = luma.row(l.second);
        const uchar *lumaRow = blendRows(luma.row(l.first), lumaSecond, l.weight, w, down.data());
        const uchar *blueSecond = blue.row(c.second);
        const uchar *blueRow = blendRows(blue.row(c.first), blueSecond, c.weight, w, down.data() + w);
        const uchar *redSecond = red.row(c.second);
        const uchar *redRow = blendRows(red.row(c.first), redSecond, c.weight, w, down.data() + 2 * w);
        convertRow(lumaRow, blueRow, redRow, w, reinterpret_cast<quint32 *>(target.scanLine(y)));
    }
}
