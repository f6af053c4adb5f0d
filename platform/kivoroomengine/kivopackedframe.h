#pragma once
// A picture's pixels as the video pipeline takes them.
// Packed: 32-bit pixels (BGRx in memory), rows of exactly width * 4 bytes one after the other.
// A QImage's rows may be wider than its picture (a view into a wider buffer, or padded rows),
// so its bytes are never copied in one piece: each row's width * 4 bytes are copied from that
// row's own start.
// Planar (I420, what the video encoder takes): the picture sampled at a given size (each
// pixel the source pixel under its centre, as QImage::scaled with Qt::FastTransformation
// picks it, give or take a pixel where a centre falls on the border between two) and turned
// into a luma plane and two chroma planes of half the width and height (rounded up), each
// chroma sample the mean of the 2x2 pixels it covers, with the BT.601
// coefficients in limited range (luma 16-235, chroma 16-240): the colours of standard
// definition video, which is how the receiving end reads them. One pass over the pixels of
// the target size, no picture in between.
// Back from planar (what the decoder gives): a planar picture turned into 32-bit pixels at the
// size it is shown at, in one pass, scaled bilinearly: each target pixel takes the value at
// its centre's place in the picture, weighed between the four nearest samples of each plane
// (a chroma sample sits at the middle of the 2x2 pixels it covers; the border's samples
// stretch to the edge), read as BT.601 in limited range, as the planes above are written.

#include <QImage>
#include <QPoint>
#include <QSize>

#include <cstddef>

class KivoPackedFrame
{
public:
    // The bytes the packed pixels of `image` take: width * 4 * height.
    static std::size_t size(const QImage &image);
    // Writes the packed pixels of `image` (converted to RGB32 first when it is in another
    // format) to `target`, which holds at least size(image) bytes.
    static void pack(const QImage &image, uchar *target);

    // Where the planes of a planar picture are: the luma plane (0) and the two chroma planes
    // (1: blue difference, 2: red difference), their first byte and bytes from a row to the
    // next.
    struct Planes
    {
        uchar *data[3] = {nullptr, nullptr, nullptr};
        int stride[3] = {0, 0, 0};
    };
    // Writes `image` sampled at `size` into the planes (rows of at least size's width, and
    // half of it rounded up for the chroma planes). Nothing is written for an empty image or
    // size.
    static void packPlanar(const QImage &image, const QSize &size, const Planes &planes);

    struct ConstPlanes
    {
        const uchar *data[3] = {nullptr, nullptr, nullptr};
        int stride[3] = {0, 0, 0};
    };
    // Writes the planar picture of `size` (chroma planes of half its width and height rounded
    // up) into every pixel of `target` (RGB32 or ARGB32, opaque), at the target's size. Nothing
    // is written for an empty size.
    static void unpackPlanar(const ConstPlanes &planes, const QSize &size, QImage &target);
    // The same where `target` holds only a part of the picture at the size `whole`: the part at
    // `at` (within the whole), each pixel the value the whole picture's pixel has there.
    static void unpackPlanar(const ConstPlanes &planes, const QSize &size, QImage &target, const QSize &whole,
                             const QPoint &at);
};
