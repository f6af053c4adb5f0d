#pragma once
// The level of the own microphone, 0..100: measured from the microphone when one
// exists, else a slow synthetic wave so that level bars still move.

#include <QObject>
#include <QString>

class KivoSoundLevelMeterPrivate;

class KivoSoundLevelMeter : public QObject
{
    Q_OBJECT
public:
    explicit KivoSoundLevelMeter(QObject *parent = nullptr);
    ~KivoSoundLevelMeter() override;

    // A microphone name of the media backend; an unknown one (or empty without devices) gives
    // the synthetic level.
    void setDevice(const QString &deviceName);
    // The microphone every meter of the program uses (the device manager's choice).
    static void setSelectedDevice(const QString &deviceName);

    void setRunning(bool running);
    bool isRunning() const;
    bool isSynthetic() const;
    int level() const;

    // The synthetic level at a time (ms): a sine of 4 s period between 0 and 60.
    static int syntheticLevel(qint64 ms);

signals:
    void levelChanged(int level);

private:
    void restart();

    KivoSoundLevelMeterPrivate *d;
};
