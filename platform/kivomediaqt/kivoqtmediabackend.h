#pragma once
// The media backend on Qt Multimedia: its device lists, sound streams, cameras and decoders.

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
