/*
 * Turns microphone samples, or a timer-driven sine when no input could be opened, into one level
 * that is signalled only when it changes. setRunning() and setDevice() both end in restart(),
 * which tears down the current source and picks the next one. The meters are also listed in a
 * static list, so that one device choice reaches those already alive, and a later one starts with
 * it.
 */
#include "platform/kivoroomengine/kivosoundlevelmeter.h"

#include "platform/kivomeetingroom/kivoaudiostream.h"
#include "platform/kivomeetingroom/kivomediabackend.h"
#include "platform/kivomeetingroom/kivopcmformat.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QTimer>
#include <QtMath>

namespace {
constexpr int kSyntheticIntervalMs = 100;
// GUI thread only.
QList<KivoSoundLevelMeter *> s_meters;
QString s_selectedDevice;
} // namespace

class KivoSoundLevelMeterPrivate
{
public:
    QString deviceName;
    bool running = false;
    int level = 0;
    QTimer *timer = nullptr;
    QElapsedTimer clock;
    KivoAudioStream *input = nullptr;
};

KivoSoundLevelMeter::KivoSoundLevelMeter(QObject *parent)
    : QObject(parent)
    , d(new KivoSoundLevelMeterPrivate)
{
    d->deviceName = s_selectedDevice;
    s_meters.append(this);
    d->timer = new QTimer(this);
    connect(d->timer, &QTimer::timeout, this, [this] {
        const int level = syntheticLevel(d->clock.elapsed());
        if (level != d->level) {
            d->level = level;
            emit levelChanged(level);
        }
    });
}

KivoSoundLevelMeter::~KivoSoundLevelMeter()
{
    // Without this, setSelectedDevice() would call into a deleted meter.
    s_meters.removeAll(this);
    delete d->input;
    delete d;
}

void KivoSoundLevelMeter::setSelectedDevice(const QString &deviceName)
{
    s_selectedDevice = deviceName;
    for (KivoSoundLevelMeter *meter : qAsConst(s_meters))
        meter->setDevice(deviceName);
}

int KivoSoundLevelMeter::syntheticLevel(qint64 ms)
{
    // One turn takes 4000 ms: 0 gives 30, 1000 gives 60, 3000 gives 0.
    const double phase = double(ms % 4000) / 4000.0 * 2.0 * M_PI;
    return int(qRound(30.0 + 30.0 * qSin(phase)));
}

void KivoSoundLevelMeter::setDevice(const QString &deviceName)
{
    if (d->deviceName == deviceName)
        return;
    d->deviceName = deviceName;
    if (d->running)
        restart();
}

void KivoSoundLevelMeter::setRunning(bool running)
{
    if (d->running == running)
        return;
    d->running = running;
    restart();
}

bool KivoSoundLevelMeter::isRunning() const { return d->running; }
bool KivoSoundLevelMeter::isSynthetic() const { return d->running && !d->input; }
int KivoSoundLevelMeter::level() const { return d->level; }

void KivoSoundLevelMeter::restart()
{
    d->timer->stop();
    if (d->input) {
        // Deleted later because restart() can be reached from a levelChanged slot, which may
        // itself run inside this input's readyRead handler.
        d->input->deleteLater();
        d->input = nullptr;
    }
    if (!d->running) {
        // A stopped meter reports 0, so that a level bar does not freeze at the last value.
        if (d->level != 0) {
            d->level = 0;
            emit levelChanged(0);
        }
        return;
    }

    d->input = KivoMediaBackend::instance()->openAudio(true, d->deviceName, kivoPcm16Format(16000, 1), this);
    if (d->input) {
        QIODevice *io = d->input->device();
        connect(io, &QIODevice::readyRead, this, [this, io] {
            const QByteArray data = io->readAll();
            const auto *samples = reinterpret_cast<const qint16 *>(data.constData());
            const int count = data.size() / 2;
            int peak = 0;
            for (int i = 0; i < count; ++i)
                peak = qMax(peak, qAbs(int(samples[i])));
            // The loudest sample of the block sets the level: a peak of 16384 gives 50. A peak of
            // 32768, from the lowest 16-bit sample, still gives 100.
            const int level = qBound(0, peak * 100 / 32767, 100);
            if (level != d->level) {
                d->level = level;
                emit levelChanged(level);
            }
        });
        return;
    }
    d->clock.start();
    d->timer->start(kSyntheticIntervalMs);
}
