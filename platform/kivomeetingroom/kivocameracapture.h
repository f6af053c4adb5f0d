#pragma once
// A camera of the media backend: runs from start() until the object goes; its pictures come
// as images, its failures as the camera's own error numbers.

#include <QImage>
#include <QObject>

class KivoCameraCapture : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void start() = 0;

signals:
    // On the camera's delivery thread.
    void frameReady(const QImage &frame);
    // The camera's error number; notSupported when the camera is gone or cannot do what was
    // asked.
    void failed(int error, bool notSupported);
};
