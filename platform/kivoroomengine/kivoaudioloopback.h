#pragma once
// Plays the microphone back on the speaker (the microphone test). Without a microphone or
// a speaker it does nothing.

#include <QObject>

class KivoAudioStream;

class KivoAudioLoopback : public QObject
{
    Q_OBJECT
public:
    explicit KivoAudioLoopback(QObject *parent = nullptr);
    ~KivoAudioLoopback() override;

    void setRunning(bool running);
    bool isRunning() const;
    // True while sound really goes from a microphone to a speaker.
    bool isActive() const;

private:
    void stopDevices();

    bool m_running = false;
    KivoAudioStream *m_input = nullptr;
    KivoAudioStream *m_output = nullptr;
};
