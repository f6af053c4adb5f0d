#pragma once
// Video surface that turns the frames of a camera or a media player into QImages.

#include <QAbstractVideoSurface>
#include <QImage>

class KivoVideoFrameSurface : public QAbstractVideoSurface
{
    Q_OBJECT
public:
    explicit KivoVideoFrameSurface(QObject *parent = nullptr);

    QList<QVideoFrame::PixelFormat> supportedPixelFormats(
        QAbstractVideoBuffer::HandleType type = QAbstractVideoBuffer::NoHandle) const override;
    bool present(const QVideoFrame &frame) override;

signals:
    void frameReady(const QImage &frame);
};
