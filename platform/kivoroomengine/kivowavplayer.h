#pragma once
// Plays a WAV file on the current speaker and reports its sound level (0..100) while it
// plays. playStateChanged(false) also comes at the end of the file.

#include <QObject>
#include <QString>

class KivoWavPlayerPrivate;

class KivoWavPlayer : public QObject
{
    Q_OBJECT
public:
    explicit KivoWavPlayer(const QString &path, QObject *parent = nullptr);
    ~KivoWavPlayer() override;

    QString path() const;
    bool isPlaying() const;
    bool start();
    void stop();

signals:
    void soundLevelChanged(int level);
    void playStateChanged(bool playing);

private:
    KivoWavPlayerPrivate *d;
    friend class KivoWavPlayerPrivate;
};
