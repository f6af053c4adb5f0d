#pragma once
// The capture thread behind kivo_audio_record_*: reads the microphone of the media backend
// when one can be opened, else makes silence, and hands 20 ms blocks to the registered
// callback on its own thread.

#include "platform/kivomeetingroom/kivoaudiorecord.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>

class QThread;

class KivoAudioCapturer : public QObject
{
    Q_OBJECT
public:
    static KivoAudioCapturer &instance();

    void setCallback(kivo_audio_record_callback callback, void *userData);
    bool start(int sources, int sampleRate, int channels);
    void stop();
    bool isRunning() const;
    // Hands one block to the registered callback on the calling thread, as the capture thread
    // does (p1..p4: sample rate, channels, bits per sample, timestamp in ms).
    void deliverBlock(const char *data, int length, int p1, int p2, int p3, int p4);

private:
    KivoAudioCapturer();
    ~KivoAudioCapturer() override;

    void deliver(const QByteArray &block, qint64 timestampMs);

    mutable QMutex m_mutex;
    kivo_audio_record_callback m_callback = nullptr;
    void *m_userData = nullptr;
    QThread *m_thread = nullptr;
    QObject *m_worker = nullptr;
    int m_sampleRate = 44100;
    int m_channels = 1;
};
