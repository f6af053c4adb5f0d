#pragma once
// The sample format of the client's own microphone and loopback audio: signed 16-bit
// little-endian PCM at the given rate and channel count.

#include <QAudioFormat>

inline QAudioFormat kivoPcm16Format(int sampleRate, int channels)
{
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(channels);
    format.setSampleSize(16);
    format.setSampleType(QAudioFormat::SignedInt);
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setCodec(QStringLiteral("audio/pcm"));
    return format;
}
