/*
 * Loads a whole WAV file into memory and sends it out in pieces from a timer. start() parses the
 * file, opens the output and starts a clock; each tick works out how many bytes real time allows
 * by now, writes those not yet sent, and reports their peak as the level. The byte position in
 * d->played links one tick to the next. stop() ends playback on request and is also what the tick
 * calls at the end of the sound.
 */
#include "platform/kivoroomengine/kivowavplayer.h"

#include "platform/kivomeetingroom/kivoaudiostream.h"
#include "platform/kivomeetingroom/kivomediabackend.h"
#include "platform/kivomeetingroom/kivopcmformat.h"
#include "platform/oscompat/kivolog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QIODevice>
#include <QPointer>
#include <QTimer>
#include <QtEndian>

class KivoWavPlayerPrivate
{
public:
    struct WavData
    {
        KivoPcmFormat format;
        QByteArray pcm;
        // Stays false on every early return of readWav(), so callers need only this one check.
        bool valid = false;
    };

    QString path;
    WavData wav;
    bool playing = false;
    // The level last reported; soundLevelChanged is emitted only when a tick gives another.
    int level = 0;
    // Byte offset into wav.pcm up to which the sound counts as sent, with or without a speaker.
    qint64 played = 0;
    QTimer *timer = nullptr;
    QElapsedTimer clock;
    KivoAudioStream *output = nullptr;
};

namespace {
// Also the usual length of sound behind one level: 1600 bytes for 16000 Hz mono 16-bit.
constexpr int kTickMs = 50;

using WavData = KivoWavPlayerPrivate::WavData;

// Reads a PCM WAV file (RIFF, "fmt " and "data" chunks; 8/16/32-bit integer samples).
WavData readWav(const QString &path)
{
    WavData wav;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return wav;
    const QByteArray all = file.readAll();
    if (all.size() < 12 || !all.startsWith("RIFF") || all.mid(8, 4) != "WAVE")
        return wav;
    int pos = 12;
    bool haveFormat = false;
    while (pos + 8 <= all.size()) {
        const QByteArray id = all.mid(pos, 4);
        const quint32 size = qFromLittleEndian<quint32>(all.constData() + pos + 4);
        const int body = pos + 8;
        // A data chunk cut short is still played as far as it goes; any other chunk running past
        // the end makes the file invalid. This also keeps int(size) in range for the step to the
        // next chunk.
        if (size > quint32(all.size() - body)) {
            if (id != "data")
                return wav;
        }
        const int available = int(qMin<qint64>(size, all.size() - body));
        if (id == "fmt " && available >= 16) {
            const quint16 tag = qFromLittleEndian<quint16>(all.constData() + body);
            const quint16 channels = qFromLittleEndian<quint16>(all.constData() + body + 2);
            const quint32 rate = qFromLittleEndian<quint32>(all.constData() + body + 4);
            const quint16 bits = qFromLittleEndian<quint16>(all.constData() + body + 14);
            if (tag != 1 || channels == 0 || rate == 0 || (bits != 8 && bits != 16 && bits != 32))
                return wav;
            wav.format = KivoPcmFormat{int(rate), int(channels), int(bits)};
            haveFormat = true;
        } else if (id == "data") {
            // The first data chunk ends the search, so "fmt " has to come before it for the file
            // to be valid.
            wav.pcm = all.mid(body, available);
            wav.valid = haveFormat;
            return wav;
        }
        // Chunks are padded to an even length: one of 5 bytes is followed by the next after 6.
        pos = body + int(size) + int(size & 1);
    }
    return wav;
}

// Brings each sample to the 16-bit scale and gives the loudest, over all channels, as a
// percentage. An 8-bit sample of 192 lies 64 above the silent 128, so 64*256 = 16384, which gives
// 50.
int peakLevel(const QByteArray &chunk, const KivoPcmFormat &format)
{
    int peak = 0;
    const int bytes = format.sampleBits / 8;
    for (int i = 0; i + bytes <= chunk.size(); i += bytes) {
        int value = 0;
        if (bytes == 1)
            value = qAbs(int(quint8(chunk.at(i))) - 128) * 256;
        else if (bytes == 2)
            value = qAbs(int(qFromLittleEndian<qint16>(chunk.constData() + i)));
        else
            value = int(qAbs(qint64(qFromLittleEndian<qint32>(chunk.constData() + i))) >> 16);
        peak = qMax(peak, value);
    }
    return qBound(0, peak * 100 / 32767, 100);
}
} // namespace

KivoWavPlayer::KivoWavPlayer(const QString &path, QObject *parent)
    : QObject(parent)
    , d(new KivoWavPlayerPrivate)
{
    d->path = path;
    d->timer = new QTimer(this);
    d->timer->setInterval(kTickMs);
    connect(d->timer, &QTimer::timeout, this, [this] {
        const KivoPcmFormat &format = d->wav.format;
        // start() refuses a format with no frame size, so the divisions below never divide by
        // zero.
        const int frameBytes = format.bytesPerFrame();
        // Sound goes out as fast as real time allows; the level follows what was sent.
        qint64 due = format.bytesForDuration(d->clock.elapsed() * 1000) / frameBytes * frameBytes;
        due = qMin<qint64>(due, d->wav.pcm.size());
        if (d->output) {
            // Rounded down to whole frames, so a sample is never split between writes. With 2-byte
            // frames, 3200 bytes played, 6400 due and room for 1000, this tick ends at 4200 and
            // later ticks catch up.
            const qint64 room = d->output->bytesFree() / frameBytes * frameBytes;
            due = qMin(due, d->played + qMax<qint64>(0, room));
        }
        if (due > d->played) {
            const QByteArray chunk = d->wav.pcm.mid(int(d->played), int(due - d->played));
            if (d->output)
                d->output->device()->write(chunk);
            d->played = due;
            const int level = peakLevel(chunk, format);
            if (level != d->level) {
                d->level = level;
                emit soundLevelChanged(level);
            }
        }
        // Both are needed: the bytes may lag behind the clock when the output is full, and the
        // last bytes may be written before their time has passed.
        if (d->played >= d->wav.pcm.size() && d->clock.elapsed() * 1000 >= format.durationForBytes(d->wav.pcm.size()))
            stop();
    });
}

KivoWavPlayer::~KivoWavPlayer()
{
    // Ends without signals, unlike stop().
    delete d->output;
    delete d;
}

QString KivoWavPlayer::path() const { return d->path; }
bool KivoWavPlayer::isPlaying() const { return d->playing; }

bool KivoWavPlayer::start()
{
    if (d->playing)
        return true;
    // Read anew at each start, so a file replaced in the meantime is picked up.
    d->wav = readWav(d->path);
    if (!d->wav.valid || d->wav.format.bytesPerFrame() <= 0) {
        KIVO_LOG_WARN("RoomEngine", "[WARN][%s][%s] cannot play %s", qUtf8Printable(d->path));
        return false;
    }
    d->played = 0;
    d->output = KivoMediaBackend::instance()->openAudio(false, QString(), d->wav.format, this);
    // Without a speaker the file is still walked through in real time, levels included.
    d->playing = true;
    // Started after the output is open, so the time spent opening it does not count as sound
    // already due.
    d->clock.start();
    d->timer->start();
    emit playStateChanged(true);
    return true;
}

void KivoWavPlayer::stop()
{
    if (!d->playing)
        return;
    d->timer->stop();
    if (d->output) {
        d->output->deleteLater();
        d->output = nullptr;
    }
    // Cleared before the signals, so a listener that calls stop() again returns at once.
    d->playing = false;
    // A level display is brought back to zero before the end is announced.
    if (d->level != 0) {
        d->level = 0;
        emit soundLevelChanged(0);
    }
    emit playStateChanged(false);
}
