/*
 * Runs a QCamera into a video surface and passes on its pictures and errors; all wiring is done in
 * the constructor, so start() only has to switch the camera on.
 */
#include "platform/kivomediaqt/kivoqtcameracapture.h"

#include "platform/kivomediaqt/kivovideoframesurface.h"

#include <QCamera>
#include <QCameraInfo>
#include <QCameraViewfinderSettings>

KivoQtCameraCapture::KivoQtCameraCapture(const QCameraInfo &info, const QSize &resolution, int maxFramerate,
                                         QObject *parent)
    : KivoCameraCapture(parent)
{
    auto *surface = new KivoVideoFrameSurface(this);
    // Direct, so a picture is passed on in the thread that presents it, without queuing.
    connect(surface, &KivoVideoFrameSurface::frameReady, this, &KivoCameraCapture::frameReady, Qt::DirectConnection);
    m_camera = new QCamera(info, this);
    connect(m_camera, QOverload<QCamera::Error>::of(&QCamera::error), this, [this](QCamera::Error error) {
        emit failed(int(error), error == QCamera::NotSupportedFeatureError);
    });
    QCameraViewfinderSettings settings;
    settings.setResolution(resolution);
    settings.setMaximumFrameRate(maxFramerate);
    m_camera->setViewfinderSettings(settings);
    m_camera->setViewfinder(surface);
}

void KivoQtCameraCapture::start()
{
    m_camera->start();
}

KivoQtCameraCapture::~KivoQtCameraCapture()
{
    // The camera goes before the surface it draws on.
    m_camera->stop();
    // Deleted by hand because QObject deletes children in the order they were added, which would
    // take the surface first.
    delete m_camera;
}
