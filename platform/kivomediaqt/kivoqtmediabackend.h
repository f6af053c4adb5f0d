#pragma once
// The media backend: device lists, sound streams and cameras on Qt Multimedia, media file
// decoders on GStreamer; the sound server's changes learnt from its own events (PulseAudio's
// protocol, which PipeWire's server speaks too).

#include "platform/kivomeetingroom/kivomediabackend.h"

#include <memory>

class KivoPulseChangeWatch;

class KivoQtMediaBackend : public KivoMediaBackend
{
public:
    KivoQtMediaBackend();
    ~KivoQtMediaBackend() override;
    QList<QPair<QString, QString>> cameras() override;
    QString defaultCamera() override;
    QStringList audioDevices(bool input) override;
    QString defaultAudioDevice(bool input) override;
    qint64 audioServerChanges() override;
    KivoAudioStream *openAudio(bool input, const QString &device, const KivoPcmFormat &format,
                               QObject *parent) override;
    KivoCameraCapture *openCamera(const QString &device, const QSize &resolution, int maxFramerate,
                                  QObject *parent) override;
    KivoMediaDecoder *createDecoder(QObject *parent) override;

private:
    std::unique_ptr<KivoPulseChangeWatch> m_serverWatch;
};
