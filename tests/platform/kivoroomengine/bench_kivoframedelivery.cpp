// Cost of handing one 1280x720 frame from the engine's media thread to a consumer on the
// GUI thread (the path of every video frame). Not a test: run it by hand, it prints the
// cost per frame.

#include "platform/kivoroomengine/kivomediathread.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/kivotestpicturesource.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                      : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    const int frames = argc > 1 ? QByteArray(argv[1]).toInt() : 2000;

    KivoStreamManager manager;
    const auto stream = manager.attachUserStream(QStringLiteral("bench"), QStringLiteral("Bench"), true);
    stream->enablePlay(true);
    while (stream->playState() != 2)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    const QImage frame = KivoTestPictureSource::render(QSize(1280, 720), QStringLiteral("Bench"), 0,
                                                       QDateTime::currentDateTime());
    QObject consumer;
    int received = 0;
    qint64 checksum = 0;
    QObject::connect(stream.data(), &KivoStreamModelQt::frameAvailable, &consumer,
                     [&](const QImage &image, int, bool) {
                         ++received;
                         checksum += image.width(); // touch the frame as a consumer would
                         if (received == frames)
                             app.quit();
                     });

    QElapsedTimer clock;
    clock.start();
    KivoMediaThread::post([stream, frame, frames] {
        for (int i = 0; i < frames; ++i)
            stream->deliverFrame(frame);
    });
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    app.exec();
    const qint64 ns = clock.nsecsElapsed();
    std::printf("frames: %d of %d, 1280x720, total %.3f ms, per frame %.2f us (checksum %lld)\n", received, frames,
                double(ns) / 1e6, received ? double(ns) / 1e3 / received : 0.0, static_cast<long long>(checksum));
    return received == frames ? 0 : 1;
}
