/*
 * Produces a steady run of 16-bit sound blocks on a thread of its own, from the microphone or as
 * silence, and passes them to one registered callback. start() makes a thread and a worker object
 * living on it; once the thread runs, the worker opens the input or a timer, and both feed
 * deliver() and from there deliverBlock(). stop() ends the thread, and with it the worker and all
 * it holds. The mutex guards the callback, the format and the thread pointer, and is let go before
 * any callback or wait.
 */
#include "platform/kivomeetingroom/kivoaudiocapturer.h"

#include "platform/kivomeetingroom/kivoaudiostream.h"
#include "platform/kivomeetingroom/kivomediabackend.h"
#include "platform/kivomeetingroom/kivopcmformat.h"
#include "platform/oscompat/kivocrashhandler.h"
#include "platform/oscompat/kivolog.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QThread>
#include <QTimer>

namespace {
constexpr int kBlockMs = 20;
} // namespace

KivoAudioCapturer &KivoAudioCapturer::instance()
{
    static KivoAudioCapturer capturer;
    return capturer;
}

KivoAudioCapturer::KivoAudioCapturer() = default;

KivoAudioCapturer::~KivoAudioCapturer()
{
    stop();
}

void KivoAudioCapturer::setCallback(kivo_audio_record_callback callback, void *userData)
{
    QMutexLocker locker(&m_mutex);
    m_callback = callback;
    // Without a callback the user data is dropped as well, so no stale pointer is kept.
    m_userData = callback ? userData : nullptr;
}

bool KivoAudioCapturer::isRunning() const
{
    QMutexLocker locker(&m_mutex);
    // True for silence as much as for a microphone: it tells that a capture was started and not
    // stopped.
    return m_thread != nullptr;
}

void KivoAudioCapturer::deliver(const QByteArray &block, qint64 timestampMs)
{
    int sampleRate = 0;
    int channels = 0;
    {
        QMutexLocker locker(&m_mutex);
        sampleRate = m_sampleRate;
        channels = m_channels;
    }
    deliverBlock(block.constData(), block.size(), sampleRate, channels, 16, int(timestampMs));
}

void KivoAudioCapturer::deliverBlock(const char *data, int length, int p1, int p2, int p3, int p4)
{
    kivo_audio_record_callback callback = nullptr;
    void *userData = nullptr;
    {
        // Copied under the lock but called outside it: the mutex is not recursive, so a callback
        // that calls stop() or setCallback() would otherwise lock itself out.
        QMutexLocker locker(&m_mutex);
        callback = m_callback;
        userData = m_userData;
    }
    if (callback)
        callback(data, length, p1, p2, p3, p4, userData);
}

bool KivoAudioCapturer::start(int sources, int sampleRate, int channels)
{
    // Comes before the lock, which stop() takes itself. A running capture is thus replaced, never
    // joined.
    stop();
    QMutexLocker locker(&m_mutex);
    m_sampleRate = sampleRate;
    m_channels = channels;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("KivoAudioCapture"));
    m_worker = new QObject;
    m_worker->moveToThread(m_thread);
    QObject *worker = m_worker;
    // The worker (its input or timer and clock) ends in its own thread as the thread finishes:
    // the thread deletes what is due before it exits, however its loop was ended.
    QObject::connect(m_thread, &QThread::finished, worker, &QObject::deleteLater);
    // Either bit asks for the microphone: sources 1, 4 or 5 try to open it, 2 gives silence.
    const bool wantMicrophone = sources & (1 | 4);
    // With the worker as context this runs on the new thread, so the stream or timer made here
    // belongs to that thread and gets its events there.
    QObject::connect(m_thread, &QThread::started, worker, [this, worker, sampleRate, channels, wantMicrophone] {
        KivoCrashHandler::prepareThread();
        // Two bytes a sample: 44100 Hz mono gives 44100 * 1 * 2 * 20 / 1000 = 1764 bytes, 48000 Hz
        // stereo 3840.
        const int blockBytes = sampleRate * channels * 2 * kBlockMs / 1000;
        auto *clock = new QElapsedTimer;
        clock->start();
        // The clock is no QObject and cannot be the worker's child, so its end is tied to the
        // worker's, as for the other plain objects below.
        QObject::connect(worker, &QObject::destroyed, [clock] { delete clock; });

        KivoAudioStream *input = wantMicrophone ? KivoMediaBackend::instance()->openAudio(
                                                      true, QString(), kivoPcm16Format(sampleRate, channels), worker)
                                                : nullptr;
        if (input) {
            QIODevice *io = input->device();
            auto *pending = new QByteArray;
            QObject::connect(worker, &QObject::destroyed, [pending] { delete pending; });
            QObject::connect(io, &QIODevice::readyRead, worker, [this, io, pending, blockBytes, clock] {
                // Reads do not match blocks: with 1764-byte blocks, 4000 bytes give two blocks and
                // leave 472 for the next read.
                pending->append(io->readAll());
                while (pending->size() >= blockBytes) {
                    // Stamped with the time of delivery, whereas silence is stamped with its exact
                    // place in the track.
                    deliver(pending->left(blockBytes), clock->elapsed());
                    pending->remove(0, blockBytes);
                }
            });
            return;
        }
        // No microphone: silence at the same pace, so the recording keeps its sound track.
        auto *timer = new QTimer(worker);
        timer->setTimerType(Qt::PreciseTimer);
        auto *sent = new qint64(0);
        QObject::connect(worker, &QObject::destroyed, [sent] { delete sent; });
        QObject::connect(timer, &QTimer::timeout, worker, [this, blockBytes, clock, sent] {
            // Catch up with the clock so that the pace stays right when a tick is late.
            while (*sent + kBlockMs <= clock->elapsed()) {
                // A block goes out once its 20 ms have passed. With 20 ms sent and a tick at 65,
                // blocks stamped 20 and 40 go out and the next waits for 80.
                deliver(QByteArray(blockBytes, '\0'), *sent);
                *sent += kBlockMs;
            }
        });
        timer->start(kBlockMs);
    });
    m_thread->start();
    KIVO_LOG("MeetingRoom", "[%s][%s] audio capture started: sources %d, %d Hz, %d channels", sources, sampleRate,
             channels);
    // Tells that the thread was started; whether a microphone could be opened is found out later,
    // on that thread.
    return true;
}

void KivoAudioCapturer::stop()
{
    QThread *thread = nullptr;
    {
        // Taking the pointer under the lock lets only one of two simultaneous calls end the
        // thread. The wait below must be outside it, since the capture thread needs the mutex to
        // deliver its blocks.
        QMutexLocker locker(&m_mutex);
        thread = m_thread;
        m_thread = nullptr;
        m_worker = nullptr;
    }
    if (!thread)
        return;
    thread->quit();
    if (QThread::currentThread() == thread) {
        // Stopped from inside a callback: the thread ends once the callback has returned.
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        return;
    }
    thread->wait();
    delete thread;
    KIVO_LOG("MeetingRoom", "[%s][%s] audio capture stopped");
}
