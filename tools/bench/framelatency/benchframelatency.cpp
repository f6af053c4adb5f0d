// How long a frame takes from the media thread to the screen: the media thread stamps a number
// into each picture (16 black or white columns across the frame: 12 bits of the frame's number
// and 4 of a check), notes the moment it hands the frame to its stream, and a grabber thread
// reads one row of the first seat back from the window, as the X server holds it, over a
// connection of its own, about once a millisecond; a number seen there for the first time gives
// that frame's delay. The seats are the program's own (seat cells whose players are registered
// with the render helper, the frames going through each stream's frame mailbox); the other seats
// receive frames at the same rate to load the GUI thread as a meeting would.
// Two modes alternate in the same run: "arrival", the players repainted when their frame arrives
// (at most once per display refresh), and "timer", the same players left to the render helper's
// 15 per second timer alone (the bench cuts the arrival link), the way frames were painted
// before. Prints, per mode, the median and 95th percentile of the delay and the frames measured,
// and the ratio arrival / timer.
//
//   DISPLAY=:N build/bin/benchframelatency [--seats 4] [--fps 30] [--seconds 8] [--passes 2]

#include "platform/kivoroomengine/kivomediathread.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "settings/room/kivorenderhelper.h"
#include "settings/video/kivoobrinsourcemodel.h"
#include "video/kivoroomvideoseatcell.h"
#include "video/kivovideosourceplayer.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGridLayout>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kColumns = 16;
constexpr int kSeqBits = 12;
constexpr int kSeqMask = (1 << kSeqBits) - 1;
const QSize kFrameSize(320, 180);

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int checkOf(int seq)
{
    return (seq * 7 + 3) & 15;
}

QImage stamped(int seq)
{
    QImage image(kFrameSize, QImage::Format_RGB32);
    const int code = (seq & kSeqMask) | (checkOf(seq & kSeqMask) << kSeqBits);
    QPainter painter(&image);
    const int width = kFrameSize.width() / kColumns;
    for (int c = 0; c < kColumns; ++c)
        painter.fillRect(c * width, 0, width, kFrameSize.height(), (code >> c) & 1 ? Qt::white : Qt::black);
    return image;
}

// The number in one grabbed row (32-bit pixels) across a frame that starts `offset` pixels
// before the row and is `width` wide, or -1 when it does not check.
int decode(const quint32 *row, int length, int offset, int width)
{
    int code = 0;
    for (int c = 0; c < kColumns; ++c) {
        const int x = (2 * c + 1) * width / (2 * kColumns) - offset;
        if (x < 0 || x >= length)
            return -1;
        const quint32 pixel = row[x];
        const int luma = (int((pixel >> 16) & 0xff) + int((pixel >> 8) & 0xff) + int(pixel & 0xff)) / 3;
        if (luma > 128)
            code |= 1 << c;
    }
    const int seq = code & kSeqMask;
    return (code >> kSeqBits) == checkOf(seq) ? seq : -1;
}

struct Result
{
    std::vector<double> delaysMs;
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values.at(index);
}

// One mode for `seconds`: the media thread sends every stream a frame `fps` times a second; the
// grabber reads the first seat's row from the window.
void runPass(const std::vector<QSharedPointer<KivoStreamModelQt>> &streams, quint32 window, const QRect &row,
             const QRect &frame, int fps, double seconds, Result &result)
{
    std::vector<qint64> sentAt(kSeqMask + 1, 0);
    std::mutex lock;
    std::atomic<bool> running{true};
    std::atomic<bool> producing{true};

    std::thread grabber([&] {
        xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection)) {
            std::fprintf(stderr, "grabber: no X connection\n");
            return;
        }
        int last = -1;
        while (running) {
            const xcb_get_image_cookie_t cookie = xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window,
                                                                int16_t(row.x()), int16_t(row.y()),
                                                                uint16_t(row.width()), 1, ~0u);
            xcb_get_image_reply_t *reply = xcb_get_image_reply(connection, cookie, nullptr);
            const qint64 seen = nowNs();
            if (reply) {
                if (xcb_get_image_data_length(reply) >= row.width() * 4) {
                    const int seq = decode(reinterpret_cast<const quint32 *>(xcb_get_image_data(reply)),
                                               row.width(), row.x() - frame.x(), frame.width());
                    if (seq >= 0 && seq != last) {
                        last = seq;
                        std::lock_guard<std::mutex> guard(lock);
                        if (sentAt[size_t(seq)] > 0) {
                            result.delaysMs.push_back(double(seen - sentAt[size_t(seq)]) / 1e6);
                            sentAt[size_t(seq)] = 0;
                        }
                    }
                }
                free(reply);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(800));
        }
        xcb_disconnect(connection);
    });

    // Pictures made beforehand: the media thread only hands them over.
    std::vector<QImage> pictures;
    const int count = int(seconds * fps) + 1;
    for (int i = 0; i < count; ++i)
        pictures.push_back(stamped(i));
    KivoMediaThread::post([&] {
        const qint64 start = nowNs();
        const qint64 period = 1000000000LL / fps;
        for (int i = 0; i < count && producing; ++i) {
            const qint64 due = start + i * period;
            while (nowNs() < due)
                std::this_thread::sleep_for(std::chrono::nanoseconds(due - nowNs()));
            for (size_t s = 1; s < streams.size(); ++s)
                streams.at(s)->deliverFrame(pictures.at(size_t(i)));
            {
                std::lock_guard<std::mutex> guard(lock);
                sentAt[size_t(i & kSeqMask)] = nowNs();
            }
            streams.front()->deliverFrame(pictures.at(size_t(i)));
        }
        producing = false;
    });
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!producing)
            loop.quit();
    });
    poll.start(50);
    loop.exec();
    // The last frames' paints.
    QElapsedTimer tail;
    tail.start();
    while (tail.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    running = false;
    grabber.join();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"seats", "seats (each receiving frames)", "n", "4"});
    parser.addOption({"fps", "frames per second per stream", "n", "30"});
    parser.addOption({"seconds", "seconds per pass and mode", "s", "8"});
    parser.addOption({"passes", "passes (each runs both modes)", "n", "2"});
    parser.process(app);
    const int seatCount = std::max(1, parser.value("seats").toInt());
    const int fps = std::max(1, parser.value("fps").toInt());
    const double seconds = std::max(1.0, parser.value("seconds").toDouble());
    const int passes = std::max(1, parser.value("passes").toInt());
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "benchframelatency needs an X server (platform xcb)\n");
        return 2;
    }

    KivoStreamManager manager;
    std::vector<QSharedPointer<KivoStreamModelQt>> streams;
    std::vector<QSharedPointer<KivoObrinSourceModel>> sources;
    for (int i = 0; i < seatCount; ++i) {
        const auto stream = manager.attachUserStream(QStringLiteral("bench-%1").arg(i), QStringLiteral("Bench"), true);
        stream->enablePlay(true);
        streams.push_back(stream);
    }
    for (const auto &stream : streams) {
        while (stream->playState() != 2)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        auto source = QSharedPointer<KivoObrinSourceModel>::create(stream->userId(), stream->userId(), nullptr,
                                                                   false, true);
        source->setStream(stream);
        source->startPresent();
        sources.push_back(source);
    }

    KivoRenderHelper helper(nullptr);
    QWidget window;
    auto *grid = new QGridLayout(&window);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    std::vector<KivoRoomVideoSeatCell *> cells;
    const int columns = int(std::ceil(std::sqrt(double(seatCount))));
    for (int i = 0; i < seatCount; ++i) {
        auto *cell = new KivoRoomVideoSeatCell(0, &window);
        cell->setFixedSize(kFrameSize);
        cell->attachSource(sources.at(size_t(i)));
        grid->addWidget(cell, i / columns, i % columns);
        cells.push_back(cell);
    }
    window.show();
    for (KivoRoomVideoSeatCell *cell : cells)
        helper.addWidget(cell->player());
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    // A row through the upper middle of the first seat's frame, clear of its name and buttons,
    // where the frame is shown; the frame in window coordinates.
    KivoVideoSourcePlayer *first = cells.front()->player();
    const QRect inView = first->frameRect().toAlignedRect();
    const QRect frame(first->viewport()->mapTo(&window, inView.topLeft()), inView.size());
    const QRect shown = QRect(first->viewport()->mapTo(&window, QPoint(0, 0)), first->viewport()->size()) & frame;
    const QRect row(shown.x(), frame.y() + frame.height() * 2 / 5, shown.width(), 1);
    const auto winId = quint32(window.winId());
    std::printf("%d seats of %dx%d, %d frames/s each, %.0f s per mode, %d passes; refresh %d ms; row %d,%d +%d across a frame at x %d +%d\n",
                seatCount, kFrameSize.width(), kFrameSize.height(), fps, seconds, passes, helper.refreshInterval(),
                row.x(), row.y(), row.width(), frame.x(), frame.width());

    Result arrival;
    Result timer;
    for (int pass = 0; pass < passes; ++pass) {
        for (KivoRoomVideoSeatCell *cell : cells)
            QObject::connect(cell->player(), SIGNAL(frameArrived()), &helper, SLOT(onFrameArrived()),
                             Qt::UniqueConnection);
        runPass(streams, winId, row, frame, fps, seconds, arrival);
        for (KivoRoomVideoSeatCell *cell : cells)
            QObject::disconnect(cell->player(), SIGNAL(frameArrived()), &helper, SLOT(onFrameArrived()));
        runPass(streams, winId, row, frame, fps, seconds, timer);
    }
    const auto line = [](const char *name, const Result &r) {
        std::printf("%-8s median %7.1f ms  p95 %7.1f ms  (%zu frames seen)\n", name, percentile(r.delaysMs, 0.5),
                    percentile(r.delaysMs, 0.95), r.delaysMs.size());
    };
    line("arrival", arrival);
    line("timer", timer);
    const double timerMedian = percentile(timer.delaysMs, 0.5);
    const double timerP95 = percentile(timer.delaysMs, 0.95);
    if (timerMedian > 0 && timerP95 > 0)
        std::printf("ratio arrival / timer: median %.2f, p95 %.2f\n", percentile(arrival.delaysMs, 0.5) / timerMedian,
                    percentile(arrival.delaysMs, 0.95) / timerP95);
    for (const auto &source : sources)
        source->stopPresent();
    return arrival.delaysMs.empty() ? 1 : 0;
}
