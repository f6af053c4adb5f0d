// Handing 1280x720 frames from the engine's media thread to the GUI thread, the way the seats take
// them, against a bare latest-only hand-over in the same run. The media thread delivers `frames`
// frames to each of `streams` streams in turn, once in step with the GUI thread (it waits after
// each round until the GUI thread has taken it: every frame arrives, the case of a GUI thread that
// keeps up) and once as fast as it can (a flood: frames that come faster than the GUI thread takes
// them are superseded, not queued; the last one always arrives):
//   seats  each frame goes into its stream (deliverFrame); the stream's frameAvailable reaches the
//          video source of a seat directly on the media thread, whose frame mailbox keeps the
//          latest frame and hands it to the source on the GUI thread (KivoObrinSourceModel);
//   bare   each frame goes into a mutex-guarded slot per stream that keeps the latest one, and the
//          GUI thread is woken once per slot while it holds a frame not taken yet.
// Prints, per mode and phase (the smallest of the passes): the media thread's time per frame (in
// step: including the wait for the GUI thread), the process CPU per frame (both threads), how many
// frames reached the GUI thread, whether the last one did, and the ratios seats / bare.
//
//   build/bin/benchframedelivery [frames per stream] [streams] [passes]

#include "platform/kivoroomengine/kivomediathread.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/kivotestpicturesource.h"
#include "settings/video/kivoobrinsourcemodel.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMutex>
#include <QSemaphore>
#include <QVector>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

namespace {

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

struct Figures
{
    double producerSeconds = 1e9; // per frame, media thread
    double cpuSeconds = 1e9;      // per frame, process
    qint64 arrived = 0;           // frames taken on the GUI thread (in the fastest pass)
    bool lastArrived = true;      // in every pass
};

// Runs `deliver(round, stream)` for every round and stream on the media thread, then waits on the
// GUI thread until everything handed over before the end has been taken there. In step, the media
// thread waits after each round until the GUI thread has taken that round.
void run(int frames, int streams, bool inStep, const std::function<void(int, int)> &deliver,
         double &producerSeconds, double &cpu)
{
    QEventLoop loop;
    QObject gui;
    QSemaphore taken;
    std::atomic<qint64> producerNs{0};
    const double start = cpuSeconds();
    KivoMediaThread::post([&] {
        QElapsedTimer clock;
        clock.start();
        for (int round = 0; round < frames; ++round) {
            for (int stream = 0; stream < streams; ++stream)
                deliver(round, stream);
            if (!inStep)
                continue;
            // Queued after the round's hand-overs: the GUI thread takes those first.
            QMetaObject::invokeMethod(&gui, [&taken] { taken.release(); }, Qt::QueuedConnection);
            taken.acquire();
        }
        producerNs = clock.nsecsElapsed();
        // Queued after every hand-over of the loop: the GUI thread takes those first.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    cpu = (cpuSeconds() - start) / (double(frames) * streams);
    producerSeconds = double(producerNs) / 1e9 / (double(frames) * streams);
}

void keep(Figures &figures, double producer, double cpu, qint64 arrived, bool lastArrived)
{
    if (producer < figures.producerSeconds)
        figures.arrived = arrived;
    figures.producerSeconds = std::min(figures.producerSeconds, producer);
    figures.cpuSeconds = std::min(figures.cpuSeconds, cpu);
    figures.lastArrived = figures.lastArrived && lastArrived;
}

// The seats' path: stream, its direct frame signal, the source's mailbox, the source.
void seatsPass(const QVector<QSharedPointer<KivoStreamModelQt>> &streams, const QImage (&pictures)[2], int frames,
               bool inStep, Figures &figures)
{
    QVector<QSharedPointer<KivoObrinSourceModel>> sources;
    QVector<quint64> serials;
    for (const auto &stream : streams) {
        auto source = QSharedPointer<KivoObrinSourceModel>::create(stream->userId(), stream->userId(), nullptr,
                                                                   false, true);
        source->setStream(stream);
        source->startPresent();
        sources.append(source);
        serials.append(source->frameSerial());
    }
    double producer = 0;
    double cpu = 0;
    run(frames, streams.size(), inStep, [&streams, &pictures](int round, int stream) {
        streams.at(stream)->deliverFrame(pictures[round % 2]);
    }, producer, cpu);
    qint64 arrived = 0;
    bool lastArrived = true;
    const QImage &last = pictures[(frames - 1) % 2];
    for (int i = 0; i < sources.size(); ++i) {
        arrived += qint64(sources.at(i)->frameSerial() - serials.at(i));
        QImage shown;
        qint64 timestamp = 0;
        sources.at(i)->currentFrame(shown, timestamp);
        lastArrived = lastArrived && shown.cacheKey() == last.cacheKey();
        sources.at(i)->stopPresent();
    }
    keep(figures, producer, cpu, arrived, lastArrived);
}

// The bare hand-over: a slot per stream keeping the latest frame, one wake-up while it is full.
struct Slot
{
    QMutex lock;
    QImage frame;
    bool queued = false;
    QImage taken;
    qint64 arrived = 0;
};

void barePass(int streams, const QImage (&pictures)[2], int frames, bool inStep, Figures &figures)
{
    std::vector<std::unique_ptr<Slot>> boxes;
    for (int i = 0; i < streams; ++i)
        boxes.push_back(std::make_unique<Slot>());
    QObject gui;
    double producer = 0;
    double cpu = 0;
    run(frames, streams, inStep, [&boxes, &pictures, &gui](int round, int stream) {
        Slot *slot = boxes.at(size_t(stream)).get();
        QMutexLocker locker(&slot->lock);
        slot->frame = pictures[round % 2];
        if (slot->queued)
            return;
        slot->queued = true;
        QMetaObject::invokeMethod(&gui, [slot] {
            QMutexLocker taking(&slot->lock);
            slot->queued = false;
            slot->taken.swap(slot->frame);
            ++slot->arrived;
        }, Qt::QueuedConnection);
    }, producer, cpu);
    qint64 arrived = 0;
    bool lastArrived = true;
    for (const auto &slot : boxes) {
        arrived += slot->arrived;
        lastArrived = lastArrived && slot->taken.cacheKey() == pictures[(frames - 1) % 2].cacheKey();
    }
    keep(figures, producer, cpu, arrived, lastArrived);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const auto count = [&arguments](int index, int fallback) {
        return index < arguments.size() ? std::max(1, arguments.at(index).toInt()) : fallback;
    };
    const int frames = count(1, 2000);
    const int streamCount = count(2, 4);
    const int passes = count(3, 3);

    KivoStreamManager manager;
    QVector<QSharedPointer<KivoStreamModelQt>> streams;
    for (int i = 0; i < streamCount; ++i) {
        const auto stream = manager.attachUserStream(QStringLiteral("bench-%1").arg(i), QStringLiteral("Bench"), true);
        stream->enablePlay(true);
        streams.append(stream);
    }
    for (const auto &stream : qAsConst(streams)) {
        while (stream->playState() != 2)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    const QDateTime now = QDateTime::currentDateTime();
    const QImage pictures[2] = {KivoTestPictureSource::render(QSize(1280, 720), QStringLiteral("Bench"), 0, now),
                                KivoTestPictureSource::render(QSize(1280, 720), QStringLiteral("Bench"), 1, now)};

    const qint64 total = qint64(frames) * streamCount;
    std::printf("%d streams x %d frames of 1280x720 (%lld), %d passes\n", streamCount, frames,
                static_cast<long long>(total), passes);
    bool lastArrived = true;
    for (const bool inStep : {true, false}) {
        Figures seats;
        Figures bare;
        for (int pass = 0; pass < passes; ++pass) {
            seatsPass(streams, pictures, frames, inStep, seats);
            barePass(streamCount, pictures, frames, inStep, bare);
        }
        std::printf("\n%s\n", inStep ? "in step (each round taken on the GUI thread before the next one)"
                                      : "flood (frames as fast as the media thread hands them over)");
        std::printf("%-8s %18s %16s %22s %10s\n", "phase", "media thread us", "process CPU us",
                    "taken on GUI thread", "last one");
        const auto row = [total](const char *name, const Figures &f) {
            std::printf("%-8s %18.3f %16.3f %15lld (%5.1f%%) %9s\n", name, f.producerSeconds * 1e6,
                        f.cpuSeconds * 1e6, static_cast<long long>(f.arrived),
                        100.0 * double(f.arrived) / double(total), f.lastArrived ? "yes" : "NO");
        };
        row("seats", seats);
        row("bare", bare);
        std::printf("ratio seats / bare: media thread %.2f, process CPU %.2f\n",
                    seats.producerSeconds / bare.producerSeconds, seats.cpuSeconds / bare.cpuSeconds);
        lastArrived = lastArrived && seats.lastArrived && bare.lastArrived;
    }
    return lastArrived ? 0 : 1;
}
