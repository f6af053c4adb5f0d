#pragma once
// What the recorder reads from outside, apart from the pictures: its command line, the frames on
// the client's local socket and the commands on its standard input (see kivorecordsession.h for
// the meaning). Pure functions, so that the session and the fuzz targets read them the same way.
//
// Socket frames: a 4-byte big-endian payload size, then the payload of big-endian 32-bit
// integers. A size below 0 or above kMaxFrameBytes is bad: nothing after it can be framed.
// An audio frame is type 1: sequence, rate, channels, bits, time, length, then `length` bytes of
// 16-bit PCM; it is read only with 16 bits, a rate of kMinSampleRate .. kMaxSampleRate, 1 ..
// kMaxChannels channels and all its PCM bytes present (anything else cannot be converted).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class KivoRecordProtocol
{
public:
    // The largest frame the client may send: an audio frame of a few hundred milliseconds is
    // tens of kilobytes.
    static constexpr qint32 kMaxFrameBytes = 1024 * 1024;
    static constexpr qint32 kMinSampleRate = 8000;
    static constexpr qint32 kMaxSampleRate = 192000;
    static constexpr qint32 kMaxChannels = 8;

    struct Options
    {
        QString savePath;
        int mode = 0;
        quint64 window = 0;
        int screenIndex = 0;
        QString ipc;
    };
    // -savepath= and -ipc= must be there and not empty, -mode= 0 or 1; -wndhandle=, when there,
    // a number; -screenindex= a number or 0. False when the command line is bad.
    static bool readArguments(const QStringList &args, Options *options);

    enum class FrameState { Incomplete, Complete, Bad };
    // Takes the first whole frame off the buffer into *payload.
    static FrameState takeFrame(QByteArray *buffer, QByteArray *payload);
    // A frame of the values.
    static QByteArray frame(const QList<qint32> &values);

    struct AudioFrame
    {
        qint32 sequence = 0;
        qint32 rate = 0;
        qint32 channels = 0;
        qint32 time = 0;
        QByteArray pcm;
    };
    // False for anything but a usable audio frame.
    static bool readAudioFrame(const QByteArray &payload, AudioFrame *audio);

    struct Command
    {
        int type = -1;         // 0 stop, 4 recorded target, 5 user data, -1 unreadable
        int mode = -1;         // 4: 0 screen, 1 window; -1 keeps the current one
        bool hasWindow = false;
        quint64 window = 0;    // 4: when hasWindow
        bool userData = false; // 5: whether its data is a JSON object
    };
    // One line of standard input.
    static Command readCommand(const QByteArray &line);

    KivoRecordProtocol() = delete;
};
