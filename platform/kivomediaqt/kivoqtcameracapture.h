#pragma once
// A camera running on Qt Multimedia, its pictures taken from a video surface.

#include "platform/kivomeetingroom/kivocameracapture.h"

#include <QSize>

class QCamera;
class QCameraInfo;

class KivoQtCameraCapture : public KivoCameraCapture
{
public:
    KivoQtCameraCapture(const QCameraInfo &info, const QSize &resolution, int maxFramerate, QObject *parent);
    ~KivoQtCameraCapture() override;

    void start() override;

private:
    QCamera *m_camera = nullptr;
};
