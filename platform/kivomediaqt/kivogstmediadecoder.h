#pragma once
// A media file decoder on GStreamer's playbin. Its pictures go to a sink of its own (appsink,
// BGRx) that hands them out as images, the latest one only; no video sink of the system is
// looked for or opened (the program draws the pictures itself), the sound goes to the system's
// audio output. Every GStreamer call (starting GStreamer, building and driving the pipeline,
// asking for the position) runs on a thread of the decoder's own, so that the thread that owns
// the decoder never waits on GStreamer; its signals come on that owning thread. Nothing of
// GStreamer is touched before the first source is set.
//
// The state (stateChanged) is the one asked for, told at once as QMediaPlayer tells it; the
// end of the file, or an error, brings it back to stopped. A source is paused at its start
// once loaded (statusChanged Loaded, its first picture handed out); a position set before that
// is taken once it is loaded.

#include "platform/kivomeetingroom/kivomediadecoder.h"

#include <QImage>
#include <QMutex>

#include <atomic>
#include <memory>

class QThread;
struct KivoGstMediaPipeline;

class KivoGstMediaDecoder : public KivoMediaDecoder
{
public:
    explicit KivoGstMediaDecoder(QObject *parent);
    ~KivoGstMediaDecoder() override;

    // False once GStreamer or its playbin was found missing (checked with the first source).
    bool isAvailable() const override;
    void setSource(const QString &path) override;
    void play() override;
    void pause() override;
    void stop() override;
    void setPosition(qint64 ms) override;
    void setVolume(int volume) override;
    void setNotifyInterval(int ms) override;

private:
    friend struct KivoGstMediaPipeline;

    // Runs fn on the decoder's thread, in the order asked (the thread starts with the first).
    template <typename F> void onPipeline(F fn);
    void setState(int state);
    // From the pipeline's threads: hands out the latest picture of the source of that serial (one
    // hand-out queued at a time).
    void offerFrame(const QImage &frame, quint64 serial);

    QThread *m_thread = nullptr;
    QObject *m_context = nullptr; // lives on m_thread
    std::unique_ptr<KivoGstMediaPipeline> m_pipeline; // touched on m_thread only
    int m_state = Stopped;
    int m_volume = 100;
    int m_notifyMs = 1000;
    // Counts the sources set: what an earlier one brings late is dropped.
    std::atomic<quint64> m_serial{0};
    QMutex m_frameLock;
    QImage m_latest;
    bool m_frameQueued = false;
};
