// Paints one 640x360 frame into a 400x400 video player at 15 frames per second (the render
// timer's rate) for a few seconds, then blits the same frame with a bare QPainter into an
// image of the same size for the same number of frames, and prints the process CPU time of
// both runs and their ratio.
//
//   QT_QPA_PLATFORM=offscreen build/bin/benchvideoplayer [seconds]

#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "settings/video/kivoobrinsourcemodel.h"
#include "video/kivovideosourceplayer.h"
#include "video/kivovideosourceplayersurface.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

QImage makeFrame()
{
    QImage frame(640, 360, QImage::Format_RGB32);
    QPainter painter(&frame);
    QLinearGradient gradient(0, 0, 640, 360);
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(1, Qt::darkGreen);
    painter.fillRect(frame.rect(), gradient);
    painter.setPen(Qt::white);
    painter.drawText(frame.rect(), Qt::AlignCenter, QStringLiteral("640 x 360"));
    return frame;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? qMax(1, atoi(argv[1])) : 4;
    const int frames = seconds * 15;
    const QImage frame = makeFrame();

    // The player: a source presenting a fixed stream, a seat overlay, a new frame per tick.
    auto stream = QSharedPointer<KivoStreamModelQt>::create(QStringLiteral("bench"), QStringLiteral("bench"),
                                                            QStringLiteral("Bench"), true,
                                                            KivoStreamModelQt::Kind::Remote);
    auto source = QSharedPointer<KivoObrinSourceModel>::create(QStringLiteral("bench"), QStringLiteral("Bench"),
                                                               nullptr, false, true);
    source->setStream(stream);
    source->startPresent();
    KivoVideoSourcePlayer player(nullptr, new KivoVideoSourcePlayerSurface(0));
    player.resize(400, 400);
    player.show();
    player.attach(source);

    int painted = 0;
    double playerCpu = 0;
    {
        QTimer tick;
        tick.setInterval(1000 / 15);
        const double start = cpuSeconds();
        QObject::connect(&tick, &QTimer::timeout, [&] {
            source->onSourceFrame(frame, 10, false);
            player.viewport()->repaint();
            if (++painted >= frames) {
                tick.stop();
                app.quit();
            }
        });
        tick.start();
        app.exec();
        playerCpu = cpuSeconds() - start;
    }

    // The baseline: the same frame drawn into a 400x400 image, as fitted, at the same pace.
    double bareCpu = 0;
    {
        QImage target(400, 400, QImage::Format_ARGB32_Premultiplied);
        const QRectF fitted(-2.25, 85.25, 404.5, 229.5);
        int blitted = 0;
        QTimer tick;
        tick.setInterval(1000 / 15);
        const double start = cpuSeconds();
        QObject::connect(&tick, &QTimer::timeout, [&] {
            QPainter painter(&target);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(fitted, frame);
            if (++blitted >= frames) {
                tick.stop();
                app.quit();
            }
        });
        tick.start();
        app.exec();
        bareCpu = cpuSeconds() - start;
    }

    std::printf("frames: %d at 15 fps, 640x360 into 400x400\n", frames);
    std::printf("player CPU: %.3f s\n", playerCpu);
    std::printf("bare blit CPU: %.3f s\n", bareCpu);
    std::printf("ratio player / bare: %.2f\n", bareCpu > 0 ? playerCpu / bareCpu : 0.0);
    return 0;
}
