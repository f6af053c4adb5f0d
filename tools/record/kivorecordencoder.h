#pragma once
// Writes one recording: an H.264 video stream and an AAC audio stream in an .mp4 or .flv file
// (chosen by the file's extension), through FFmpeg's libraries.
//
// Video pictures come with their time in milliseconds since the start; each is scaled to the
// size fixed at open. Audio arrives as signed 16-bit interleaved PCM of any rate and channel
// count and is converted to the encoder's format; its time is its sample count.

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
    KivoRecordEncoder();
    ~KivoRecordEncoder();
    KivoRecordEncoder(const KivoRecordEncoder &) = delete;
    KivoRecordEncoder &operator=(const KivoRecordEncoder &) = delete;

    // Opens the file and both encoders; false (with errorText) when any of it fails.
    bool open(const QString &path, const QSize &videoSize, int sampleRate, int channels);
    // A picture at timeMs; pictures at or before the last written time are skipped.
    bool addPicture(const QImage &picture, qint64 timeMs);
    bool addAudio(const QByteArray &pcm, int sampleRate, int channels);
    // Flushes both encoders and writes the trailer; the file is complete when it returns true.
    bool finish();
    bool isOpen() const;
    QString errorText() const;
    QString videoCodecName() const;

private:
    bool openVideo(const QSize &size);
    bool openAudio(int sampleRate, int channels);
    bool encode(AVCodecContext *codec, AVStream *stream, AVFrame *frame);
    bool encodeAudioFrames(bool flush);
    bool fail(const QString &what, int code = 0);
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
    QString m_error;
};
