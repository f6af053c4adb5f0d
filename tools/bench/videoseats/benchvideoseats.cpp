// 25 seats of the seat page (a 5 x 5 grid in a 1000 x 750 page), each painting its own
// 640x360 source at 15 frames per second, for a few seconds; then the same frames blitted with
// a bare QPainter into 25 images of the seat size at the same pace. Prints the process CPU time
// of both runs, their ratio, and the resident memory per idle seat (25 seats with sources but
// no frames, measured against the empty page).
//
//   QT_QPA_PLATFORM=offscreen build/bin/benchvideoseats [seconds]

#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoutils/kivogridlayout.h"
#include "video/kivoobrinsourcemodel.h"
#include "video/kivoroomvideoseatcell.h"
#include "video/kivoroomvideoseatpage.h"
#include "video/kivovideosourceplayer.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

const int kSeats = 25;

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// Resident memory of the process in bytes.
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

QImage makeFrame(int index)
{
    QImage frame(640, 360, QImage::Format_RGB32);
    QPainter painter(&frame);
    QLinearGradient gradient(0, 0, 640, 360);
    gradient.setColorAt(0, QColor::fromHsv(index * 14, 200, 120));
    gradient.setColorAt(1, Qt::darkGreen);
    painter.fillRect(frame.rect(), gradient);
    painter.setPen(Qt::white);
    painter.drawText(frame.rect(), Qt::AlignCenter, QString::number(index));
    return frame;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? qMax(1, atoi(argv[1])) : 4;
    const int frames = seconds * 15;
    QVector<QImage> images;
    for (int i = 0; i < kSeats; ++i)
        images.append(makeFrame(i));

    KivoRoomVideoSeatPage page(1, Qt::Vertical, nullptr);
    auto *grid = new KivoGridLayout(1, nullptr);
    grid->setMaxRowColumnDisplayCountOfEqualMode(5, 5);
    grid->setSpacing(2);
    page.setSeatLayout(grid);
    page.resize(1000, 750);
    page.show();
    QCoreApplication::processEvents();

    QVector<QSharedPointer<KivoStreamModelQt>> streams;
    QVector<QSharedPointer<KivoObrinSourceModel>> sources;
    QVector<VideoSourceModel> seatSources;
    for (int i = 0; i < kSeats; ++i) {
        const QString id = QStringLiteral("bench-%1").arg(i);
        auto stream = QSharedPointer<KivoStreamModelQt>::create(id, id, id, true, KivoStreamModelQt::Kind::Remote);
        auto source = QSharedPointer<KivoObrinSourceModel>::create(id, id, nullptr, false, true);
        source->setStream(stream);
        source->startPresent();
        streams.append(stream);
        sources.append(source);
        seatSources.append(source);
    }
    const qint64 before = residentBytes();
    page.relayoutSeats(seatSources, true, false);
    QCoreApplication::processEvents();
    const qint64 idle = residentBytes() - before;

    const QList<KivoRoomVideoSeatCell *> cells = page.cells();
    const QSize seatSize = cells.isEmpty() ? QSize(196, 146) : cells.first()->size();
    int ticks = 0;
    double seatsCpu = 0;
    {
        QTimer tick;
        tick.setInterval(1000 / 15);
        const double start = cpuSeconds();
        QObject::connect(&tick, &QTimer::timeout, [&] {
            for (int i = 0; i < kSeats; ++i)
                sources.at(i)->onSourceFrame(images.at(i), 10, false);
            for (KivoRoomVideoSeatCell *cell : cells)
                cell->repaint();
            if (++ticks >= frames) {
                tick.stop();
                app.quit();
            }
        });
        tick.start();
        app.exec();
        seatsCpu = cpuSeconds() - start;
    }

    double bareCpu = 0;
    {
        QVector<QImage> targets(kSeats, QImage(seatSize, QImage::Format_ARGB32_Premultiplied));
        int blitted = 0;
        QTimer tick;
        tick.setInterval(1000 / 15);
        const double start = cpuSeconds();
        QObject::connect(&tick, &QTimer::timeout, [&] {
            for (int i = 0; i < kSeats; ++i) {
                QPainter painter(&targets[i]);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(QRectF(QPointF(0, 0), QSizeF(seatSize)), images.at(i));
            }
            if (++blitted >= frames) {
                tick.stop();
                app.quit();
            }
        });
        tick.start();
        app.exec();
        bareCpu = cpuSeconds() - start;
    }

    std::printf("seats: %d of %dx%d, %d frames each at 15 fps (640x360 sources)\n", int(cells.size()),
                seatSize.width(), seatSize.height(), frames);
    std::printf("seat page CPU: %.3f s\n", seatsCpu);
    std::printf("bare blits CPU: %.3f s\n", bareCpu);
    std::printf("ratio seats / bare: %.2f\n", bareCpu > 0 ? seatsCpu / bareCpu : 0.0);
    std::printf("memory per idle seat: %.2f MB\n", cells.isEmpty() ? 0.0 : idle / 1048576.0 / cells.size());
    return 0;
}
