#pragma once
// A picture's pixels as the video pipeline takes them: 32-bit pixels (BGRx in memory), rows of
// exactly width * 4 bytes one after the other. A QImage's rows may be wider than its picture
// (a view into a wider buffer, or padded rows), so its bytes are never copied in one piece:
// each row's width * 4 bytes are copied from that row's own start.

#include <QImage>

#include <cstddef>

class KivoPackedFrame
{
public:
    // The bytes the packed pixels of `image` take: width * 4 * height.
    static std::size_t size(const QImage &image);
    // Writes the packed pixels of `image` (converted to RGB32 first when it is in another
    // format) to `target`, which holds at least size(image) bytes.
    static void pack(const QImage &image, uchar *target);
};
