#pragma once
// The media backend: device lists, sound streams and cameras on Qt Multimedia, media file
// decoders on GStreamer.

#include "platform/kivomeetingroom/kivomediabackend.h"

class KivoQtMediaBackend : public KivoMediaBackend
{
public:
    QList<QPair<QString, QString>> cameras() override;
    QString defaultCamera() override;
    QStringList audioDevices(bool input) override;
    QString defaultAudioDevice(bool input) override;
    KivoAudioStream *openAudio(bool input, const QString &device, const KivoPcmFormat &format,
                               QObject *parent) override;
    KivoCameraCapture *openCamera(const QString &device, const QSize &resolution, int maxFramerate,
                                  QObject *parent) override;
    KivoMediaDecoder *createDecoder(QObject *parent) override;
};
