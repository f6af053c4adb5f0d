// The share picker's window pictures while it is open, against reading every window once a
// second, in the same run, on an X display. Ten windows of 640 x 400 are shown and left alone:
//   picker    the share targets' list with notifications on and the ten windows registered, as
//             while the picker is open (it reads again only the windows that changed where the
//             display tells which did, DAMAGE; else every window at every look);
//   read all  every window read and fitted to a picture once a second, through one kept
//             connection (what a look costs when it reads every window).
// Prints the process CPU per second of each phase (a share of one core) and the ratio
// picker / read all. Run it on a display without DAMAGE (Xvfb -extension DAMAGE) to see the
// picker fall back to reading every window.
//
//   DISPLAY=:N build/bin/benchsharepicker [seconds per phase]

#include "platform/kivoroomengine/kivothumbnaillist.h"
#include "platform/kivoroomengine/testing/kivoroomenginemediatesting.h"
#include "platform/kivoroomengine/kivox11windowlist.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// The process CPU of `seconds` seconds of the event loop, per second.
double cpuPerSecond(int seconds)
{
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    const double start = cpuSeconds();
    loop.exec();
    return (cpuSeconds() - start) / seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    if (!KivoX11WindowList::isAvailable()) {
        std::fprintf(stderr, "benchsharepicker: needs an X display (DISPLAY=:N, the xcb platform)\n");
        return 2;
    }
    std::vector<std::unique_ptr<QWidget>> windows;
    for (int i = 0; i < 10; ++i) {
        auto window = std::make_unique<QWidget>();
        window->setGeometry(10 + 15 * i, 10 + 10 * i, 640, 400);
        window->setStyleSheet(QStringLiteral("background: %1").arg(QColor::fromHsv(i * 36, 160, 200).name()));
        window->setWindowTitle(QStringLiteral("Window %1").arg(i + 1));
        window->show();
        windows.push_back(std::move(window));
    }
    // The windows' first paints, before anything is measured.
    cpuPerSecond(1);

    double picker = 0;
    bool follows = false;
    {
        KivoThumbnailList thumbnails;
        thumbnails.setNotifying(true);
        for (int i = 0; i < int(windows.size()); ++i) {
            const int id = KivoThumbnailList::kFirstWindowId + 100 + i;
            const QVariantMap source{{QStringLiteral("thumbnail_id"), id},
                                     {QStringLiteral("handle"), qulonglong(windows.at(size_t(i))->winId())},
                                     {QStringLiteral("window_title"), windows.at(size_t(i))->windowTitle()},
                                     {QStringLiteral("isScreen"), false}};
            KivoRoomEngineMediaTesting::addWindowSource(&thumbnails, source);
            thumbnails.registerThumbnail(quint32(i + 1), id, QRectF(0, 0, 176, 99), QRectF(0, 0, 640, 400));
        }
        follows = KivoX11WindowList().followsChanges();
        // The pictures after the registration, then the open picker.
        cpuPerSecond(1);
        picker = cpuPerSecond(seconds);
    }

    KivoX11WindowList list;
    QTimer look;
    look.setInterval(1000);
    QObject::connect(&look, &QTimer::timeout, [&list, &windows] {
        for (const auto &window : windows) {
            const QImage picture = list.image(quint32(window->winId()));
            picture.scaled(KivoThumbnailList::kPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
    });
    look.start();
    const double readAll = cpuPerSecond(seconds);

    std::printf("10 windows of 640 x 400, %d s per phase, display %s changes\n", seconds,
                follows ? "tells of" : "does not tell of");
    std::printf("%-10s %14s\n", "phase", "CPU % of core");
    std::printf("%-10s %14.2f\n", "picker", picker * 100);
    std::printf("%-10s %14.2f\n", "read all", readAll * 100);
    std::printf("ratio picker / read all: %.3f\n", picker / std::max(readAll, 1e-9));
    return 0;
}
