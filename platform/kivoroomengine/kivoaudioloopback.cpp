#include "platform/kivoroomengine/kivoaudioloopback.h"

#include "platform/kivomeetingroom/kivopcmformat.h"
#include "platform/oscompat/kivolog.h"

#include <QAudioDeviceInfo>
#include <QAudioInput>
#include <QAudioOutput>

KivoAudioLoopback::KivoAudioLoopback(QObject *parent)
    : QObject(parent)
{
}

KivoAudioLoopback::~KivoAudioLoopback()
{
    stopDevices();
}

bool KivoAudioLoopback::isRunning() const { return m_running; }
bool KivoAudioLoopback::isActive() const { return m_input && m_output; }

void KivoAudioLoopback::stopDevices()
{
    if (m_input) {
        m_input->stop();
        delete m_input;
        m_input = nullptr;
    }
    if (m_output) {
        m_output->stop();
        delete m_output;
        m_output = nullptr;
    }
}

void KivoAudioLoopback::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    stopDevices();
    if (!running)
        return;
    const QAudioDeviceInfo in = QAudioDeviceInfo::defaultInputDevice();
    const QAudioDeviceInfo out = QAudioDeviceInfo::defaultOutputDevice();
    if (in.isNull() || out.isNull())
        return;
    const QAudioFormat format = kivoPcm16Format(16000, 1);
    if (!in.isFormatSupported(format) || !out.isFormatSupported(format))
        return;
    m_input = new QAudioInput(in, format, this);
    m_output = new QAudioOutput(out, format, this);
    QIODevice *sink = m_output->start();
    if (!sink || m_output->error() != QAudio::NoError) {
        stopDevices();
        return;
    }
    // The output reads what the input writes, without a copy of our own.
    m_input->start(sink);
    if (m_input->error() != QAudio::NoError) {
        KIVO_LOG_WARN("RoomEngine", "[WARN][%s][%s] microphone could not be opened for the loopback");
        stopDevices();
    }
}
