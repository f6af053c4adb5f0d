/*
 * Takes over a Qt input or output that is already running: it becomes a child of the stream and is
 * stopped when the stream goes.
 */
#include "platform/kivomediaqt/kivoqtaudiostream.h"

#include <QAudioInput>
#include <QAudioOutput>

KivoQtAudioStream::KivoQtAudioStream(QAudioInput *input, QAudioOutput *output, QIODevice *device, QObject *parent)
    : KivoAudioStream(parent)
    , m_input(input)
    , m_output(output)
    , m_device(device)
{
    if (m_input)
        m_input->setParent(this);
    if (m_output)
        m_output->setParent(this);
}

KivoQtAudioStream::~KivoQtAudioStream()
{
    if (m_input)
        m_input->stop();
    if (m_output)
        m_output->stop();
}

QIODevice *KivoQtAudioStream::device() const
{
    return m_device;
}

qint64 KivoQtAudioStream::bytesFree() const
{
    // A microphone has no playback buffer to fill, hence 0.
    return m_output ? m_output->bytesFree() : 0;
}
