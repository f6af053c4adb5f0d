/*
 * Copies microphone sound to the speaker through a readyRead connection between two audio streams.
 * setRunning() opens both streams or leaves none open, and stopDevices() closes them on each
 * change and on destruction.
 */
#include "platform/kivoroomengine/kivoaudioloopback.h"

#include "platform/kivomeetingroom/kivoaudiostream.h"
#include "platform/kivomeetingroom/kivomediabackend.h"
#include "platform/kivomeetingroom/kivopcmformat.h"
#include "platform/oscompat/kivolog.h"

#include <QIODevice>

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
    // The input goes first: the readyRead handler writes through a bare pointer to the output's
    // device.
    delete m_input;
    m_input = nullptr;
    delete m_output;
    m_output = nullptr;
}

void KivoAudioLoopback::setRunning(bool running)
{
    if (m_running == running)
        return;
    // Keeps what was asked for, not what was reached: with no speaker, isRunning() is true and
    // isActive() false. Another setRunning(true) then returns early, so a new attempt needs
    // setRunning(false) first.
    m_running = running;
    stopDevices();
    if (!running)
        return;
    KivoMediaBackend *media = KivoMediaBackend::instance();
    if (media->defaultAudioDevice(true).isEmpty() || media->defaultAudioDevice(false).isEmpty())
        return;
    // One format for both streams, so the bytes can be copied unconverted.
    const KivoPcmFormat format = kivoPcm16Format(16000, 1);
    m_output = media->openAudio(false, QString(), format, this);
    if (!m_output)
        return;
    m_input = media->openAudio(true, QString(), format, this);
    if (!m_input) {
        KIVO_LOG_WARN("RoomEngine", "[WARN][%s][%s] microphone could not be opened for the loopback");
        stopDevices();
        return;
    }
    // What the microphone gives goes straight to the speaker.
    QIODevice *source = m_input->device();
    QIODevice *sink = m_output->device();
    connect(source, &QIODevice::readyRead, this, [source, sink] { sink->write(source->readAll()); });
}
