#pragma once
// A media file decoder of the media backend: loads a local file, plays it (its pictures as
// images, its sound on the speaker) and reports state, duration, position and status.
// Positions and durations are in milliseconds.

#include <QImage>
#include <QObject>
#include <QString>

class KivoMediaDecoder : public QObject
{
    Q_OBJECT
public:
    enum State { Stopped, Playing, Paused };
    enum Status { OtherStatus, Loaded, EndOfMedia, InvalidMedia };
    // What went wrong: the file cannot be read, its format is unknown, access is denied, the
    // kind of stream cannot be played here.
    enum Error { ResourceError, FormatError, AccessDeniedError, UnsupportedError, OtherError };

    using QObject::QObject;

    // False when nothing can be played on this machine.
    virtual bool isAvailable() const = 0;
    // An absolute local path; empty unloads.
    virtual void setSource(const QString &path) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void setPosition(qint64 ms) = 0;
    // 0..100.
    virtual void setVolume(int volume) = 0;
    // How often the position is reported while playing.
    virtual void setNotifyInterval(int ms) = 0;

signals:
    void frameReady(const QImage &frame);
    void stateChanged(int state);
    void durationChanged(qint64 duration);
    void positionChanged(qint64 position);
    void videoAvailableChanged(bool available);
    void statusChanged(int status);
    void failed(int error);
};
