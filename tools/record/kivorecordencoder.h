#pragma once
// Writes one recording: an H.264 video stream and an AAC audio stream in an .mp4 or .flv file
// (chosen by the file's extension), through FFmpeg's libraries.
//
// Video pictures come with their time in milliseconds since the start; each is scaled to the
// size fixed at open. Audio arrives as signed 16-bit interleaved PCM of any rate and channel
// count and is converted to the encoder's format; its time is its sample count.
//
// The file is created owner-only (0600); a device named as the output (such as /dev/null) is
// written as it is. An .mp4 is written in fragments, each with its own index, from one video key
// picture to the next (about two seconds): when writing stops half-way (a full disk, a crash),
// everything up to the last whole fragment stays playable. A failure says which step failed,
// taken from the error's code: after a failure to write, the file is closed and nothing more is
// written to it.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct AVAudioFifo;
struct SwrContext;
struct SwsContext;

class KivoRecordEncoder
{
public:
    enum Failure {
        NoFailure,
        FileFailure,    // the file cannot be created or opened
        EncoderFailure, // no encoder, or encoding or converting failed
        WriteFailure,   // writing the file failed (a full disk, an I/O error)
    };

    KivoRecordEncoder();
    ~KivoRecordEncoder();
    KivoRecordEncoder(const KivoRecordEncoder &) = delete;
    KivoRecordEncoder &operator=(const KivoRecordEncoder &) = delete;

    // Opens the file and both encoders; false (with failure and errorText) when any of it fails.
    bool open(const QString &path, const QSize &videoSize, int sampleRate, int channels);
    // A picture at timeMs; pictures at or before the last written time are skipped. False once
    // the file is no longer open.
    bool addPicture(const QImage &picture, qint64 timeMs);
    bool addAudio(const QByteArray &pcm, int sampleRate, int channels);
    // Flushes both encoders and writes the trailer; the file is complete when it returns true.
    bool finish();
    bool isOpen() const;
    // The last failure and its text.
    Failure failure() const;
    QString errorText() const;
    QString videoCodecName() const;

private:
    bool openVideo(const QSize &size);
    bool openAudio(int sampleRate, int channels);
    bool encode(AVCodecContext *codec, AVStream *stream, AVFrame *frame);
    bool encodeAudioFrames(bool flush);
    bool fail(Failure failure, const QString &what, int code = 0);
    bool createFile(const QString &path);
    void close();

    AVFormatContext *m_format = nullptr;
    AVCodecContext *m_video = nullptr;
    AVCodecContext *m_audio = nullptr;
    AVStream *m_videoStream = nullptr;
    AVStream *m_audioStream = nullptr;
    AVFrame *m_picture = nullptr;
    AVFrame *m_samples = nullptr;
    AVPacket *m_packet = nullptr;
    AVAudioFifo *m_fifo = nullptr;
    SwsContext *m_scaler = nullptr;
    SwrContext *m_resampler = nullptr;
    int m_inRate = 0;
    int m_inChannels = 0;
    qint64 m_lastVideoMs = -1;
    qint64 m_audioSamples = 0;
    bool m_headerWritten = false;
    Failure m_failure = NoFailure;
    QString m_error;
};
