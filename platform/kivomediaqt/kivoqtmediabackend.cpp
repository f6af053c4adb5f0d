/*
 * Lists devices and opens them by the names it listed, turning Qt's null device infos into empty
 * names or null pointers, so that callers meet no Qt Multimedia types. openAudio() finds the
 * device, checks the format, starts the stream and wraps it; openCamera() only builds the capture
 * and leaves starting it to the caller.
 */
#include "platform/kivomediaqt/kivoqtmediabackend.h"

#include "platform/kivomediaqt/kivoqtaudiostream.h"
#include "platform/kivomediaqt/kivogstmediadecoder.h"
#include "platform/kivomediaqt/kivoqtcameracapture.h"
#include "platform/kivomediaqt/kivopulsechangewatch.h"
#include "platform/kivomeetingroom/kivopcmformat.h"

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QAudioInput>
#include <QAudioOutput>
#include <QCameraInfo>

namespace {
QAudioFormat audioFormat(const KivoPcmFormat &pcm)
{
    QAudioFormat format;
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setSampleRate(pcm.sampleRate);
    format.setChannelCount(pcm.channels);
    format.setSampleSize(pcm.sampleBits);
    // 8-bit samples are unsigned and wider ones signed, as in WAV files: 16 bits gives SignedInt.
    format.setSampleType(pcm.sampleBits == 8 ? QAudioFormat::UnSignedInt : QAudioFormat::SignedInt);
    format.setByteOrder(QAudioFormat::LittleEndian);
    return format;
}

// An empty name means the system's default. A name that is not listed gives a null info, which
// openAudio() turns down.
QAudioDeviceInfo audioDevice(bool input, const QString &name)
{
    if (name.isEmpty())
        return input ? QAudioDeviceInfo::defaultInputDevice() : QAudioDeviceInfo::defaultOutputDevice();
    QAudioDeviceInfo found;
    for (const QAudioDeviceInfo &candidate : QAudioDeviceInfo::availableDevices(input ? QAudio::AudioInput
                                                                                      : QAudio::AudioOutput)) {
        if (candidate.deviceName() == name)
            found = candidate;
    }
    return found;
}
} // namespace

KivoQtMediaBackend::KivoQtMediaBackend()
    : m_serverWatch(new KivoPulseChangeWatch)
{
}

KivoQtMediaBackend::~KivoQtMediaBackend() = default;

QList<QPair<QString, QString>> KivoQtMediaBackend::cameras()
{
    QList<QPair<QString, QString>> result;
    // The first of the pair is the name openCamera() looks for, the second the text to show.
    for (const QCameraInfo &info : QCameraInfo::availableCameras())
        result.append({info.deviceName(), info.description()});
    return result;
}

QString KivoQtMediaBackend::defaultCamera()
{
    const QCameraInfo info = QCameraInfo::defaultCamera();
    return info.isNull() ? QString() : info.deviceName();
}

QStringList KivoQtMediaBackend::audioDevices(bool input)
{
    QStringList names;
    for (const QAudioDeviceInfo &info : QAudioDeviceInfo::availableDevices(input ? QAudio::AudioInput
                                                                                 : QAudio::AudioOutput))
        names.append(info.deviceName());
    return names;
}

QString KivoQtMediaBackend::defaultAudioDevice(bool input)
{
    const QAudioDeviceInfo info = input ? QAudioDeviceInfo::defaultInputDevice()
                                        : QAudioDeviceInfo::defaultOutputDevice();
    return info.isNull() ? QString() : info.deviceName();
}

qint64 KivoQtMediaBackend::audioServerChanges()
{
    return m_serverWatch->changes();
}

KivoAudioStream *KivoQtMediaBackend::openAudio(bool input, const QString &device, const KivoPcmFormat &pcm,
                                               QObject *parent)
{
    const QAudioDeviceInfo info = audioDevice(input, device);
    const QAudioFormat format = audioFormat(pcm);
    // No nearest format is tried: the caller gets exactly the samples it asked for or null.
    // KivoAudioCapturer answers null with silence.
    if (info.isNull() || !info.isFormatSupported(format))
        return nullptr;
    if (input) {
        auto *audio = new QAudioInput(info, format, parent);
        QIODevice *io = audio->start();
        // Both are checked, as a device may be returned although the start failed. The object
        // already has a parent, so without the delete a failed one would stay until that parent
        // goes.
        if (!io || audio->error() != QAudio::NoError) {
            delete audio;
            return nullptr;
        }
        // The stream makes itself the parent of the input, so deleting the stream is enough to end
        // it.
        return new KivoQtAudioStream(audio, nullptr, io, parent);
    }
    auto *audio = new QAudioOutput(info, format, parent);
    QIODevice *io = audio->start();
    if (!io || audio->error() != QAudio::NoError) {
        delete audio;
        return nullptr;
    }
    return new KivoQtAudioStream(nullptr, audio, io, parent);
}

KivoCameraCapture *KivoQtMediaBackend::openCamera(const QString &device, const QSize &resolution, int maxFramerate,
                                                  QObject *parent)
{
    // Unlike openAudio(), an empty name does not stand for the default here; a caller wanting that
    // passes the name from defaultCamera().
    for (const QCameraInfo &info : QCameraInfo::availableCameras()) {
        if (info.deviceName() == device)
            return new KivoQtCameraCapture(info, resolution, maxFramerate, parent);
    }
    return nullptr;
}

KivoMediaDecoder *KivoQtMediaBackend::createDecoder(QObject *parent)
{
    return new KivoGstMediaDecoder(parent);
}

// C linkage keeps the name unmangled, so it can be looked up in the library as written. Each call
// makes a new backend, which the caller owns.
extern "C" Q_DECL_EXPORT KivoMediaBackend *kivo_media_backend_create()
{
    return new KivoQtMediaBackend;
}
