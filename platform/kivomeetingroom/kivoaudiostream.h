#pragma once
// An open sound device of the media backend: a microphone to read (its device signals
// readyRead as sound comes) or a speaker to write. Deleting the stream closes the device.

#include <QObject>

class QIODevice;

class KivoAudioStream : public QObject
{
public:
    using QObject::QObject;

    // The device to read from (a microphone) or write to (a speaker).
    virtual QIODevice *device() const = 0;
    // Bytes a speaker takes now without blocking (0 for a microphone).
    virtual qint64 bytesFree() const = 0;
};
