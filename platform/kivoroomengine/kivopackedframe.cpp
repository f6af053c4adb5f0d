#include "platform/kivoroomengine/kivopackedframe.h"

#include <cstring>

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
