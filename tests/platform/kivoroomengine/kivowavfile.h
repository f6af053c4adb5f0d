/*
 * Builds a 440 Hz sine as 16-bit mono samples in memory, then writes it to the path behind a
 * 44-byte RIFF header.
 */
#pragma once
// Writes small PCM WAV files for the player tests.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>
#include <QtMath>

inline bool kivoWriteTestWav(const QString &path, int ms, int sampleRate = 16000, double amplitude = 0.5)
{
    // Rounds down to whole samples: 250 ms at 16000 Hz gives 4000, so 8000 bytes of pcm.
    const int samples = sampleRate * ms / 1000;
    QByteArray pcm(samples * 2, '\0');
    for (int i = 0; i < samples; ++i) {
        const qint16 value = qint16(amplitude * 32767.0 * qSin(2.0 * M_PI * 440.0 * i / sampleRate));
        qToLittleEndian<qint16>(value, pcm.data() + i * 2);
    }
    QByteArray header(44, '\0');
    char *h = header.data();
    memcpy(h, "RIFF", 4);
    // The RIFF size leaves out the first 8 bytes: 44 - 8 = 36, plus the samples.
    qToLittleEndian<quint32>(quint32(36 + pcm.size()), h + 4);
    memcpy(h + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, h + 16);
    qToLittleEndian<quint16>(1, h + 20);          // PCM
    qToLittleEndian<quint16>(1, h + 22);          // mono
    qToLittleEndian<quint32>(quint32(sampleRate), h + 24);
    qToLittleEndian<quint32>(quint32(sampleRate * 2), h + 28);
    qToLittleEndian<quint16>(2, h + 32);
    qToLittleEndian<quint16>(16, h + 34);
    memcpy(h + 36, "data", 4);
    qToLittleEndian<quint32>(quint32(pcm.size()), h + 40);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short or failed write gives a different count and so returns false.
    return file.write(header + pcm) == header.size() + pcm.size();
}
