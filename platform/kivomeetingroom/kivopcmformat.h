#pragma once
// The sample format of the client's own audio: little-endian integer PCM (8-bit unsigned, 16-
// or 32-bit signed) at a rate and channel count, with the byte and duration arithmetic of
// sound devices. Durations are in microseconds.

#include <QtGlobal>

struct KivoPcmFormat
{
    int sampleRate = 0;
    int channels = 0;
    int sampleBits = 16;

    bool isValid() const { return sampleRate > 0 && channels > 0 && sampleBits > 0; }
    int bytesPerFrame() const { return isValid() ? sampleBits * channels / 8 : 0; }
    // Bytes of whole frames that play in the duration.
    qint64 bytesForDuration(qint64 us) const
    {
        return isValid() ? bytesPerFrame() * qint64((us * sampleRate) / 1000000LL) : 0;
    }
    // The duration the whole frames in the bytes play.
    qint64 durationForBytes(qint64 bytes) const
    {
        return isValid() && bytes > 0 ? qint64(1000000LL * (bytes / bytesPerFrame())) / sampleRate : 0;
    }
};

// Signed 16-bit PCM: the microphone and loopback format.
inline KivoPcmFormat kivoPcm16Format(int sampleRate, int channels)
{
    return KivoPcmFormat{sampleRate, channels, 16};
}
