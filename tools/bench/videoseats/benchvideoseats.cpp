// The seat page against bare blits, at 4, 9 and 25 seats (2 x 2, 3 x 3 and 5 x 5 in a 1000 x 750
// page). Seat phase: every seat's source gets a new 640x360 picture 15 times a second and the
// render timer's pass runs after each round of pictures, as in a meeting; the seats paint through
// the page's window. Bare phase, in the same run: the same pictures drawn with a bare QPainter at
// the same pace into images of the window's format, one per seat, at the rectangle the seat drew
// its picture into. Prints, per seat count, the frames the seats really drew (from the players'
// own count; it must equal seats x rounds), the process CPU of both phases as a share of one core
// per seat, and their ratio; then the resident memory per idle seat.
//
//   QT_QPA_PLATFORM=offscreen build/bin/benchvideoseats [seconds per phase] [passes]
//   DISPLAY=:N build/bin/benchvideoseats 4 3      (under X11)
//
// The bare reference of the real client's measurement (tools/bench/client): a window that only
// draws the simulated members' test pictures into `seats` rectangles of W x H at 15 fps, for
// `seconds` (its CPU is read from /proc by the caller):
//   DISPLAY=:N build/bin/benchvideoseats --window seats WxH seconds
// The same window making its pictures as the client's embedded meeting does: one running test
// picture source per seat (the same code, on the media thread, 640x360 at 15 fps, each frame also
// made at the seat's size when the seat is smaller), each seat showing its source's latest one:
//   DISPLAY=:N build/bin/benchvideoseats --window-making seats WxH seconds

#include "platform/kivoroomengine/kivomediathread.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/kivotestpicturesource.h"
#include "platform/kivoutils/kivogridlayout.h"
#include "settings/room/kivorenderhelper.h"
#include "settings/video/kivoobrinsourcemodel.h"
#include "video/kivoroomvideoseatcell.h"
#include "video/kivoroomvideoseatpage.h"
#include "video/kivovideosourceplayer.h"

#include <QApplication>
#include <QBackingStore>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

const int kFrameRate = 15;
const QSize kPageSize(1000, 750);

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

// Two pictures per seat, so that each round brings a picture other than the last one.
QImage makeFrame(int index)
{
    QImage frame(640, 360, QImage::Format_RGB32);
    QPainter painter(&frame);
    QLinearGradient gradient(0, 0, 640, 360);
    gradient.setColorAt(0, QColor::fromHsv((index * 14) % 360, 200, 120));
    gradient.setColorAt(1, Qt::darkGreen);
    painter.fillRect(frame.rect(), gradient);
    painter.setPen(Qt::white);
    painter.drawText(frame.rect(), Qt::AlignCenter, QString::number(index));
    return frame;
}

struct Seats
{
    QVector<QSharedPointer<KivoStreamModelQt>> streams;
    QVector<QSharedPointer<KivoObrinSourceModel>> sources;
    videoSourceVector seatSources;
};

Seats makeSeats(int count)
{
    Seats seats;
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("bench-%1").arg(i);
        auto stream = QSharedPointer<KivoStreamModelQt>::create(id, id, id, true, KivoStreamModelQt::Kind::Remote);
        auto source = QSharedPointer<KivoObrinSourceModel>::create(id, id, nullptr, false, true);
        source->setStream(stream);
        source->startPresent();
        seats.streams.append(stream);
        seats.sources.append(source);
        seats.seatSources.append(source);
    }
    return seats;
}

// Runs `round` kFrameRate times a second until `rounds` rounds ran; returns the process CPU.
template <typename Round>
double paced(QApplication &app, int rounds, Round round)
{
    int done = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1000 / kFrameRate);
    const double start = cpuSeconds();
    QObject::connect(&tick, &QTimer::timeout, [&] {
        round(done);
        if (++done >= rounds) {
            tick.stop();
            // Let the last round's paints happen.
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
        }
    });
    tick.start();
    app.exec();
    return cpuSeconds() - start;
}

struct Result
{
    int seats = 0;
    QSize seatSize;
    quint64 drawn = 0;
    quint64 expected = 0;
    double seatCpu = 0;
    double bareCpu = 0;
    double seconds = 0;
};

Result measure(QApplication &app, int side, int seconds, const QVector<QImage> &pictures)
{
    const int count = side * side;
    const int rounds = seconds * kFrameRate;
    Result result;
    result.seats = count;

    KivoRoomVideoSeatPage page(1, Qt::Vertical, nullptr);
    auto *grid = new KivoGridLayout(1, nullptr);
    grid->setMaxRowColumnDisplayCountOfEqualMode(side, side);
    grid->setSpacing(2);
    page.setSeatLayout(grid);
    page.resize(kPageSize);
    page.show();
    Seats seats = makeSeats(count);
    page.relayoutSeats(seats.seatSources, true, false);
    KivoRenderHelper helper(nullptr);
    const QList<KivoRoomVideoSeatCell *> cells = page.cells();
    for (KivoRoomVideoSeatCell *cell : cells)
        helper.addWidget(cell->player());
    // The helper's own timer stays out of it: the pass runs right after each round of pictures.
    if (auto *timer = helper.findChild<QTimer *>())
        timer->stop();
    auto deliver = [&](int round) {
        for (int i = 0; i < count; ++i)
            seats.sources.at(i)->onSourceFrame(pictures.at((i * 2 + round % 2) % pictures.size()), 10, false);
    };
    // Warm up: the layout settles, every seat draws once.
    for (int round = 0; round < 4; ++round) {
        deliver(round);
        QMetaObject::invokeMethod(&helper, "renderTimeout");
        QCoreApplication::processEvents();
    }
    result.seatSize = cells.isEmpty() ? QSize() : cells.first()->player()->viewport()->size();
    QVector<QRectF> frameRects;
    for (KivoRoomVideoSeatCell *cell : cells)
        frameRects.append(cell->player()->frameRect());

    quint64 drawnBefore = 0;
    for (KivoRoomVideoSeatCell *cell : cells)
        drawnBefore += cell->player()->drawnFrameCount();
    QElapsedTimer wall;
    wall.start();
    result.seatCpu = paced(app, rounds, [&](int round) {
        deliver(round);
        QMetaObject::invokeMethod(&helper, "renderTimeout");
    });
    result.seconds = wall.elapsed() / 1000.0;
    for (KivoRoomVideoSeatCell *cell : cells)
        result.drawn += cell->player()->drawnFrameCount();
    result.drawn -= drawnBefore;
    result.expected = quint64(count) * rounds;

    // The bare phase: the same pictures into the same rectangles, images of the window's format.
    QImage::Format format = QImage::Format_ARGB32_Premultiplied;
    if (QBackingStore *store = page.backingStore()) {
        if (auto *image = dynamic_cast<QImage *>(store->paintDevice()))
            format = image->format();
    }
    page.hide();
    QVector<QImage> targets;
    for (int i = 0; i < count; ++i)
        targets.append(QImage(result.seatSize, format));
    result.bareCpu = paced(app, rounds, [&](int round) {
        for (int i = 0; i < count; ++i) {
            QPainter painter(&targets[i]);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(frameRects.at(i), pictures.at((i * 2 + round % 2) % pictures.size()));
        }
    });
    return result;
}

// A window of `count` seats of the given size in a grid, each showing its picture; repainted 15
// times a second.
class SeatsWindow : public QWidget
{
public:
    SeatsWindow(int count, const QSize &seat)
        : m_count(count)
        , m_seat(seat)
    {
        m_columns = qMax(1, int(std::ceil(std::sqrt(double(count)))));
        const int rows = (count + m_columns - 1) / m_columns;
        resize(m_columns * (seat.width() + 2), rows * (seat.height() + 2));
        m_timer.setInterval(1000 / kFrameRate);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            ++m_round;
            update();
        });
        m_timer.start();
    }

protected:
    // The picture seat `index` shows in round `round`.
    virtual QImage picture(int index, int round) const = 0;

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (int i = 0; i < m_count; ++i) {
            const QRect cell(QPoint((i % m_columns) * (m_seat.width() + 2), (i / m_columns) * (m_seat.height() + 2)),
                             m_seat);
            const QImage shown = picture(i, m_round);
            if (!shown.isNull())
                painter.drawImage(cell, shown);
        }
    }

private:
    int m_count;
    QSize m_seat;
    int m_columns = 1;
    int m_round = 0;
    QTimer m_timer;
};

// The seats' pictures made beforehand, two per seat drawn in turn.
class BareSeats : public SeatsWindow
{
public:
    BareSeats(int count, const QSize &seat)
        : SeatsWindow(count, seat)
    {
        const QDateTime now = QDateTime::currentDateTime();
        for (int i = 0; i < count * 2; ++i)
            m_pictures.append(KivoTestPictureSource::render(QSize(640, 360), QStringLiteral("Seat %1").arg(i / 2),
                                                            quint64(i), now.addMSecs(i * 66)));
    }

protected:
    QImage picture(int index, int round) const override { return m_pictures.at(index * 2 + round % 2); }

private:
    QVector<QImage> m_pictures;
};

// The seats' pictures made while the window runs, as the embedded meeting makes its members': a
// test picture source per seat on the media thread; each seat shows its source's latest picture.
class MakingSeats : public SeatsWindow
{
public:
    MakingSeats(int count, const QSize &seat)
        : SeatsWindow(count, seat)
        , m_latest(count)
    {
        for (int i = 0; i < count; ++i) {
            auto *source = new KivoTestPictureSource(QStringLiteral("Seat %1").arg(i));
            // The picture of the seat's size when there is one, else the frame itself.
            QObject::connect(source, &KivoTestPictureSource::renditionReady, this,
                             [this, i](const QImage &made) { m_latest[i] = {made, true}; });
            QObject::connect(source, &KivoTestPictureSource::frameReady, this, [this, i](const QImage &made) {
                if (!m_latest.at(i).second)
                    m_latest[i].first = made;
                m_latest[i].second = false;
            });
            source->setResolution(QSize(640, 360));
            source->setFramerate(kFrameRate);
            source->setShownSize(seat);
            source->start();
            m_sources.append(source);
        }
    }
    ~MakingSeats() override
    {
        for (KivoTestPictureSource *source : qAsConst(m_sources))
            KivoMediaThread::destroyObject(source);
    }

protected:
    QImage picture(int index, int) const override { return m_latest.at(index).first; }

private:
    // Each seat's latest picture, and whether it is the rendition of the frame that follows.
    QVector<QPair<QImage, bool>> m_latest;
    QVector<KivoTestPictureSource *> m_sources;
};

template <typename Window>
int runWindow(QApplication &app, int count, const QSize &seat, int seconds)
{
    Window window(count, seat);
    window.show();
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool making = argc > 4 && qstrcmp(argv[1], "--window-making") == 0;
    if (argc > 4 && (making || qstrcmp(argv[1], "--window") == 0)) {
        const QStringList size = QString::fromLatin1(argv[3]).split(QLatin1Char('x'));
        if (size.size() != 2)
            return 2;
        const QSize seat(size.at(0).toInt(), size.at(1).toInt());
        return making ? runWindow<MakingSeats>(app, qMax(1, atoi(argv[2])), seat, qMax(1, atoi(argv[4])))
                      : runWindow<BareSeats>(app, qMax(1, atoi(argv[2])), seat, qMax(1, atoi(argv[4])));
    }
    const int seconds = argc > 1 ? qMax(1, atoi(argv[1])) : 4;
    const int passes = argc > 2 ? qMax(1, atoi(argv[2])) : 1;
    QVector<QImage> pictures;
    for (int i = 0; i < 50; ++i)
        pictures.append(makeFrame(i));

    std::printf("platform %s, %d s per phase, %d pass(es), pictures 640x360 at %d fps, page %dx%d\n",
                qPrintable(QGuiApplication::platformName()), seconds, passes, kFrameRate, kPageSize.width(),
                kPageSize.height());
    std::printf("%5s %9s %15s %12s %12s %7s\n", "seats", "seat", "frames drawn", "page %/seat", "bare %/seat",
                "ratio");
    bool allDrawn = true;
    for (int side : {2, 3, 5}) {
        QVector<double> ratios;
        for (int pass = 0; pass < passes; ++pass) {
            const Result r = measure(app, side, seconds, pictures);
            const double pageShare = 100.0 * r.seatCpu / r.seconds / r.seats;
            const double bareShare = 100.0 * r.bareCpu / r.seconds / r.seats;
            const double ratio = r.bareCpu > 0 ? r.seatCpu / r.bareCpu : 0.0;
            ratios.append(ratio);
            allDrawn = allDrawn && r.drawn == r.expected;
            std::printf("%5d %4dx%-4d %7llu/%-7llu %12.2f %12.2f %7.2f\n", r.seats, r.seatSize.width(),
                        r.seatSize.height(), static_cast<unsigned long long>(r.drawn),
                        static_cast<unsigned long long>(r.expected), pageShare, bareShare, ratio);
        }
        if (passes > 1) {
            std::sort(ratios.begin(), ratios.end());
            std::printf("%5d seats: median ratio page / bare %.2f\n", side * side, ratios.at(ratios.size() / 2));
        }
    }
    if (!allDrawn)
        std::printf("WARNING: the seats drew fewer frames than they were given\n");

    // Memory of idle seats (sources without frames) against the empty page.
    {
        KivoRoomVideoSeatPage page(1, Qt::Vertical, nullptr);
        auto *grid = new KivoGridLayout(1, nullptr);
        grid->setMaxRowColumnDisplayCountOfEqualMode(5, 5);
        grid->setSpacing(2);
        page.setSeatLayout(grid);
        page.resize(kPageSize);
        page.show();
        QCoreApplication::processEvents();
        Seats seats = makeSeats(25);
        const qint64 before = residentBytes();
        page.relayoutSeats(seats.seatSources, true, false);
        QCoreApplication::processEvents();
        const qint64 idle = residentBytes() - before;
        std::printf("memory per idle seat: %.2f MB\n", idle / 1048576.0 / qMax(1, page.cells().size()));
    }
    return allDrawn ? 0 : 1;
}
