#pragma once
// A microphone or speaker opened on Qt Multimedia (push mode: the device is read or written).

#include "platform/kivomeetingroom/kivoaudiostream.h"

class QAudioInput;
class QAudioOutput;

class KivoQtAudioStream : public KivoAudioStream
{
public:
    // Takes the started input or output (exactly one) and its device.
    KivoQtAudioStream(QAudioInput *input, QAudioOutput *output, QIODevice *device, QObject *parent);
    ~KivoQtAudioStream() override;

    QIODevice *device() const override;
    qint64 bytesFree() const override;

private:
    QAudioInput *m_input = nullptr;
    QAudioOutput *m_output = nullptr;
    QIODevice *m_device = nullptr;
};
