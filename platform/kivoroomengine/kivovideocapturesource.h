#pragma once
// The own camera picture shared by the local preview and the own camera stream: a real
// camera through a video surface when one is chosen and present, else the test picture.
// Runs while at least one consumer holds it. With a shown size (the largest the own picture is
// shown at) the test picture also makes each frame at that size (renditionReady, just before its
// frameReady, on the same thread), and with a sent size smaller than the picture, at that size
// (sentRenditionReady, before both); a camera's frames come as they are.
// The resolution is the most the camera is asked for. With a needed size (the largest its
// pictures are used at: sent or shown) the pictures are made, and a camera is asked for them, at
// pictureSize(): the resolution's shape shrunk to the least that covers the needed size. The test
// picture follows every change at once; a running camera is opened again only when the needed
// size outgrows the size it was opened at (a smaller need keeps it running as it is).

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

class KivoVideoCaptureSourcePrivate;

class KivoVideoCaptureSource : public QObject
{
    Q_OBJECT
public:
    explicit KivoVideoCaptureSource(QObject *parent = nullptr);
    ~KivoVideoCaptureSource() override;

    // A camera name of the media backend; anything else gives the test picture.
    void setCamera(const QString &cameraId);
    QString camera() const;
    bool usesRealCamera() const;
    void setLabel(const QString &label);
    void setResolution(const QSize &size);
    QSize resolution() const;
    // An empty size: not known; the pictures are made at the resolution.
    void setNeededSize(const QSize &size);
    QSize neededSize() const;
    QSize pictureSize() const;
    // The least size of the resolution's shape (even sides) that covers needed in both
    // directions, never beyond the resolution; the resolution itself without a needed size.
    static QSize pictureSizeFor(const QSize &resolution, const QSize &needed);
    void setFramerate(int fps);
    int framerate() const;
    // turned: the view is mirrored, the rendition is made turned.
    void setShownSize(const QSize &size, bool turned = false);
    QSize shownSize() const;
    // The size its pictures are sent at (an empty size: none of their own).
    void setSentSize(const QSize &size);
    QSize sentSize() const;

    // The camera every capture source of the program uses (the device manager's choice).
    static void setSelectedCamera(const QString &cameraId);
    static QString selectedCamera();

    void setRunning(bool running);
    bool isRunning() const;

signals:
    // On the media thread (test picture) or the camera's delivery thread.
    void frameReady(const QImage &frame);
    // The next frameReady's picture at the shown size.
    void renditionReady(const QImage &rendition);
    // The next frameReady's picture at the sent size.
    void sentRenditionReady(const QImage &rendition);
    // The camera could not be opened: a device error code.
    void cameraError(int code);

private:
    void restart();
    void applyPictureSize();

    KivoVideoCaptureSourcePrivate *d;
};
