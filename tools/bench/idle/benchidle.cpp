// The home window left alone, against an empty Qt window of the same size, in the same run.
// Each phase shows its window, lets it settle, then measures the process CPU over the phase:
//   empty   a plain QWidget of the home window's size with a focused QLineEdit (a blinking
//           cursor on a plain window: the floor);
//   home    the home window (the signed-in home screen in the home frame), its meeting-number
//           field focused, as a user leaves it.
// Also counts the paint events the widgets of each window receive per second. Prints the CPU per
// second of each phase (a share of one core), the paints per second, the ratio home / empty and
// the widgets of the home window painted most.
//
//   DISPLAY=:N build/bin/benchidle [seconds per phase] [passes]
//   QT_QPA_PLATFORM=offscreen build/bin/benchidle [seconds per phase] [passes]

#include "app/kivouitexts.h"
#include "home/kivoconferencehomewindow.h"
#include "home/kivohomewindow.h"
#include "signin/kivolistvieweditor.h"

#include <QApplication>
#include <QEventLoop>
#include <QHash>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Counts paint events of every widget of the application.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    QHash<QString, int> byWidget; // "class \"object name\"" -> paints

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            ++paints;
            const QString parent = watched->parent() ? QString::fromLatin1(watched->parent()->metaObject()->className()) : QString();
            ++byWidget[QStringLiteral("%1 \"%2\" in %3").arg(watched->metaObject()->className(), watched->objectName(), parent)];
        }
        return false;
    }
};

struct Phase
{
    double cpu = 0;    // CPU seconds per second
    double paints = 0; // paint events per second
};

Phase measure(QWidget *window, QLineEdit *field, int seconds, PaintCounter *counter)
{
    window->show();
    window->activateWindow();
    window->raise();
    field->setFocus();
    // Shown, laid out and painted once before anything is measured.
    runFor(1500);
    counter->paints = 0;
    counter->byWidget.clear();
    const double start = cpuSeconds();
    runFor(seconds * 1000);
    Phase p;
    p.cpu = (cpuSeconds() - start) / seconds;
    p.paints = double(counter->paints) / seconds;
    window->hide();
    return p;
}

} // namespace

int main(int argc, char **argv)
{
    // A home of its own: the window reads and writes nothing of the user's.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    initUiTexts();
    const int seconds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 10;
    const int passes = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 2;
    PaintCounter counter;
    app.installEventFilter(&counter);

    auto *frame = new KivoHomeWindow;
    auto *screen = new KivoConferenceHomeWindow(false);
    frame->attachWindow(screen, 0);
    auto *box = screen->findChild<KivoListViewEditor *>(QStringLiteral("list_conference_history"));
    if (!box) {
        std::fprintf(stderr, "benchidle: the home screen has no meeting-number field\n");
        return 2;
    }
    QWidget empty;
    empty.resize(frame->size());
    auto *layout = new QVBoxLayout(&empty);
    auto *plainField = new QLineEdit(&empty);
    plainField->setFixedSize(262, 30);
    layout->addWidget(plainField, 0, Qt::AlignCenter);

    Phase bestEmpty{1e9, 0};
    Phase bestHome{1e9, 0};
    for (int pass = 0; pass < passes; ++pass) {
        const Phase e = measure(&empty, plainField, seconds, &counter);
        const Phase h = measure(frame, box->lineEdit(), seconds, &counter);
        std::printf("pass %d: empty %.3f %% of a core (%.1f paints/s), home %.3f %% (%.1f paints/s)\n", pass + 1,
                    e.cpu * 100, e.paints, h.cpu * 100, h.paints);
        std::fflush(stdout);
        if (e.cpu < bestEmpty.cpu)
            bestEmpty = e;
        if (h.cpu < bestHome.cpu)
            bestHome = h;
    }
    std::printf("idle CPU (lowest of %d passes of %d s): empty window %.3f %% of a core, home window %.3f %%, "
                "ratio home / empty %.2f\n",
                passes, seconds, bestEmpty.cpu * 100, bestHome.cpu * 100,
                bestEmpty.cpu > 0 ? bestHome.cpu / bestEmpty.cpu : 0.0);
    std::printf("paint events per second: empty window %.1f, home window %.1f\n", bestEmpty.paints, bestHome.paints);
    // The widgets painted most in the last home phase.
    QList<QPair<int, QString>> most;
    for (auto it = counter.byWidget.cbegin(); it != counter.byWidget.cend(); ++it)
        most.append(qMakePair(it.value(), it.key()));
    std::sort(most.begin(), most.end(), [](const QPair<int, QString> &a, const QPair<int, QString> &b) {
        return a.first > b.first;
    });
    for (int i = 0; i < most.size() && i < 6; ++i)
        std::printf("  %6.1f paints/s  %s\n", double(most.at(i).first) / seconds, qPrintable(most.at(i).second));
    delete frame;
    return 0;
}
