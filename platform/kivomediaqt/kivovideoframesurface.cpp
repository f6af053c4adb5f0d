/*
 * Accepts frames in ordinary memory, turns each into a QImage and emits it from within present(),
 * on the thread that presented it.
 */
#include "platform/kivomediaqt/kivovideoframesurface.h"

#include <QVideoFrame>

KivoVideoFrameSurface::KivoVideoFrameSurface(QObject *parent)
    : QAbstractVideoSurface(parent)
{
}

QList<QVideoFrame::PixelFormat> KivoVideoFrameSurface::supportedPixelFormats(
    QAbstractVideoBuffer::HandleType type) const
{
    // Frames held as graphics handles are declined, as the pixels have to be readable here.
    if (type != QAbstractVideoBuffer::NoHandle)
        return {};
    return {QVideoFrame::Format_RGB32, QVideoFrame::Format_ARGB32, QVideoFrame::Format_ARGB32_Premultiplied,
            QVideoFrame::Format_BGR32, QVideoFrame::Format_RGB24, QVideoFrame::Format_BGR24,
            QVideoFrame::Format_YUV420P, QVideoFrame::Format_YV12, QVideoFrame::Format_NV12,
            QVideoFrame::Format_NV21, QVideoFrame::Format_YUYV, QVideoFrame::Format_UYVY};
}

bool KivoVideoFrameSurface::present(const QVideoFrame &frame)
{
    if (!frame.isValid())
        return false;
    const QImage image = frame.image();
    if (image.isNull())
        return false;
    // Receivers get one of two 32-bit layouts: RGB32 and ARGB32 pass as they are, while a
    // premultiplied picture, for one, is converted to RGB32.
    emit frameReady(image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                        ? image
                        : image.convertToFormat(QImage::Format_RGB32));
    return true;
}
