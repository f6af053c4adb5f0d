// The media face's costs, measured against a real Janus inside a private network namespace the
// bench makes (as the networked tests do): a publisher process of its own sends the test
// picture at 640x360, 15 fps, with its tone; the bench then joins the media room 10 times as a
// receiver and takes the time from join to the first decoded frame (median, min, max), and
// measures the CPU (percent of one core, over --seconds) of the publisher process, of the bench
// receiving one stream, and of Janus, against the bench idle in the same run.
//
//   build/bin/benchmedia [--joins 10] [--seconds 5]

#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/media/kivojanusmedia.h"
#include "tools/bench/media/kivobenchinterrupt.h"
#include "tools/bench/media/kivobenchjanus.h"
#include "tools/bench/media/kivobenchprocess.h"

#include <QApplication>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <optional>

namespace {
const QString kAdminKey = QStringLiteral("bench-media-admin-key-0123456789");
constexpr int kFps = KivoBenchJanus::kFps;

struct Receiver
{
    Receiver()
        : media(&streams, KivoBenchJanus::peerSettings(false))
    {
        streams.setLocalUser(QStringLiteral("bench"), QStringLiteral("Bench"));
        seen = streams.attachUserStream(QStringLiteral("publisher"), QStringLiteral("Publisher"), true);
        seen->enablePlay(true);
    }
    KivoStreamManager streams;
    QSharedPointer<KivoStreamModelQt> seen;
    KivoJanusMedia media;
};
} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int published = KivoBenchJanus::publishIfAsked();
    if (published >= 0)
        return published;
    KivoBenchInterrupt::install();
    int joins = 10;
    int seconds = 5;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--joins"))
            joins = qMax(1, args.at(i + 1).toInt());
        else if (args.at(i) == QLatin1String("--seconds"))
            seconds = qMax(1, args.at(i + 1).toInt());
    }
    QString why;
    KivoBenchJanus janus;
    if (!janus.start(kAdminKey, &why)) {
        std::fprintf(stderr, "benchmedia: %s\n", qPrintable(why));
        return 1;
    }
    const std::optional<qint64> room = janus.startMeeting(QStringLiteral("bench"));
    if (!room) {
        std::fprintf(stderr, "benchmedia: no media room\n");
        return 1;
    }
    QProcess publisher;
    if (!janus.startPublisher(publisher, QStringLiteral("bench"), QStringLiteral("publisher"))) {
        std::fprintf(stderr, "benchmedia: the publisher did not publish\n");
        return 1;
    }
    const qint64 self = QCoreApplication::applicationPid();
    const qint64 janusPid = janus.janusPid();

    // Idle: the bench with nothing received, the publisher sending to nobody.
    const QList<double> idle = KivoBenchProcess::cpuPercent({self, publisher.processId(), janusPid}, seconds);

    // Join to the first decoded frame.
    const QList<double> firstFrameMs = janus.firstFrameTimes(QStringLiteral("bench"), QStringLiteral("bench"),
                                                             QStringLiteral("publisher"), joins);

    // One received stream.
    Receiver receiver;
    receiver.media.join(janus.grant(QStringLiteral("bench"), QStringLiteral("bench")));
    (void)QTest::qWaitFor([&] { return receiver.seen->deliveredFrameCount() > 30; }, 20000);
    const quint64 framesBefore = receiver.seen->deliveredFrameCount();
    const QList<double> busy = KivoBenchProcess::cpuPercent({self, publisher.processId(), janusPid}, seconds);
    const double fps = double(receiver.seen->deliveredFrameCount() - framesBefore) / seconds;
    receiver.media.leave();

    std::printf("benchmedia: 640x360 VP8 at %d fps with Opus, Janus %s, %d joins, CPU over %d s\n", kFps,
                janusPid ? "found" : "not found", joins, seconds);
    if (!firstFrameMs.isEmpty())
        std::printf("  join to first frame   median %.0f ms  (min %.0f, max %.0f, %d of %d joins)\n",
                    firstFrameMs.at(firstFrameMs.size() / 2), firstFrameMs.first(), firstFrameMs.last(),
                    int(firstFrameMs.size()), joins);
    std::printf("  received frame rate   %.1f fps\n", fps);
    std::printf("  CPU %% of one core     idle      one stream  ratio\n");
    const char *names[] = {"bench (receiver)", "publisher", "janus"};
    for (int i = 0; i < 3; ++i)
        std::printf("  %-20s %6.1f    %6.1f      %5.2f\n", names[i], idle.at(i), busy.at(i),
                    idle.at(i) > 0.05 ? busy.at(i) / idle.at(i) : 0.0);
    publisher.closeWriteChannel();
    if (!publisher.waitForFinished(10000))
        publisher.kill();
    return 0;
}
