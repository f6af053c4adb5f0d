#pragma once
// The machine's cameras, microphones and speakers, and the decoding of media files. They live
// in a module of their own (libKivoMediaQt.so, beside this library: the devices on Qt
// Multimedia, the decoding on GStreamer) that is loaded the first time one of them is asked
// for, so that programs start without the media libraries and their plugins. Without the module
// the machine has no devices and nothing can be played, which every user of the backend already
// handles.

#include <QList>
#include <QPair>
#include <QSize>
#include <QString>
#include <QStringList>

struct KivoPcmFormat;
class KivoAudioStream;
class KivoCameraCapture;
class KivoMediaDecoder;
class QObject;

class KivoMediaBackend
{
public:
    // The backend of the program, loaded on the first call. Never null.
    static KivoMediaBackend *instance();

    virtual ~KivoMediaBackend() = default;

    // Cameras as (device name, description); the default camera's name, empty without one.
    virtual QList<QPair<QString, QString>> cameras() = 0;
    virtual QString defaultCamera() = 0;
    // Names of the microphones (input) or speakers; the default one's name, empty without one.
    virtual QStringList audioDevices(bool input) = 0;
    virtual QString defaultAudioDevice(bool input) = 0;
    // How many times the sound server's devices or defaults may have changed so far (its own
    // change events, a connection to it made or lost); a listing made after the count moved
    // finds them. Negative where its changes cannot be learnt: then any listing may find
    // something new. Cheap, never blocks; any thread.
    virtual qint64 audioServerChanges() = 0;

    // Opens a microphone (input) or speaker by name, the default one for an empty name, in that
    // format; null when there is no such device, it does not take the format or cannot be opened.
    // The stream is a child of `parent` and lives in its thread.
    virtual KivoAudioStream *openAudio(bool input, const QString &device, const KivoPcmFormat &format,
                                       QObject *parent) = 0;
    // Opens the camera of that name for about that picture size and at most that frame rate
    // (start() runs it); null when there is no such camera.
    virtual KivoCameraCapture *openCamera(const QString &device, const QSize &resolution, int maxFramerate,
                                          QObject *parent) = 0;
    // A decoder for media files (always made, cheaply: it starts its media library with the first
    // source set; isAvailable() tells whether it can play).
    virtual KivoMediaDecoder *createDecoder(QObject *parent) = 0;

private:
    // Loads the media module, or gives the backend of a machine without one.
    static KivoMediaBackend *loadBackend();
};

// The entry the media module exports: makes the program's backend.
extern "C" {
typedef KivoMediaBackend *(*KivoMediaBackendCreate)();
}
#define KIVO_MEDIA_BACKEND_CREATE "kivo_media_backend_create"
