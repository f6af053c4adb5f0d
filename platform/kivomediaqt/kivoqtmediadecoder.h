#pragma once
// A media file decoder on QMediaPlayer, its pictures taken from a video surface.

#include "platform/kivomeetingroom/kivomediadecoder.h"

class QMediaPlayer;

class KivoQtMediaDecoder : public KivoMediaDecoder
{
public:
    explicit KivoQtMediaDecoder(QObject *parent);
    ~KivoQtMediaDecoder() override;

    bool isAvailable() const override;
    void setSource(const QString &path) override;
    void play() override;
    void pause() override;
    void stop() override;
    void setPosition(qint64 ms) override;
    void setVolume(int volume) override;
    void setNotifyInterval(int ms) override;

private:
    QMediaPlayer *m_player = nullptr;
};
