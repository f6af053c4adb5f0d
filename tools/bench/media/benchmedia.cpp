// The media face's costs, measured against a real Janus inside a private network namespace the
// bench makes (as the networked tests do): a publisher process of its own sends the test
// picture at 640x360, 15 fps, with its tone; the bench then joins the media room 10 times as a
// receiver and takes the time from join to the first decoded frame (median, min, max), and
// measures the CPU (percent of one core, over --seconds) of the publisher process, of the bench
// receiving one stream, and of Janus, against the bench idle in the same run.
//
//   build/bin/benchmedia [--joins 10] [--seconds 5]

#include "platform/kivoroomengine/kivojanusmedia.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "server/rilojanusrooms.h"
#include "tests/support/kivotestnetns.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>

namespace {
const char kGrantVariable[] = "RILO_BENCH_MEDIA_GRANT";
const QString kAdminKey = QStringLiteral("bench-media-admin-key-0123456789");
const QSize kSize(640, 360);
constexpr int kFps = 15;

KivoJanusMedia::Settings settings(bool publish)
{
    KivoJanusMedia::Settings s;
    s.publish = publish;
    s.peer.videoSize = kSize;
    s.peer.framerate = kFps;
    s.peer.bitrate = KivoStreamManager::calcMatchedBitrate(kSize);
    s.peer.audioSink = QStringLiteral("fakesink sync=true");
    return s;
}

// CPU seconds a process used so far (user and system).
double cpuSeconds(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // utime and stime are the 14th and 15th fields, the 12th and 13th after the name.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// Percent of one core that each process used over the seconds given, while the loop runs.
QList<double> cpuPercent(const QList<qint64> &pids, int seconds)
{
    QList<double> before;
    for (qint64 pid : pids)
        before.append(cpuSeconds(pid));
    QTest::qWait(seconds * 1000);
    QList<double> percent;
    for (int i = 0; i < pids.size(); ++i)
        percent.append((cpuSeconds(pids.at(i)) - before.at(i)) * 100.0 / seconds);
    return percent;
}

struct Receiver
{
    Receiver()
        : media(&streams, settings(false))
    {
        streams.setLocalUser(QStringLiteral("bench"), QStringLiteral("Bench"));
        seen = streams.attachUserStream(QStringLiteral("publisher"), QStringLiteral("Publisher"), true);
        seen->enablePlay(true);
    }
    KivoStreamManager streams;
    QSharedPointer<KivoStreamModelQt> seen;
    KivoJanusMedia media;
};

std::optional<RiloJanusRooms::Result> grant(RiloJanusRooms &rooms, const QString &member)
{
    std::optional<RiloJanusRooms::Result> result;
    rooms.memberJoined(QStringLiteral("bench"), member, [&](const RiloJanusRooms::Result &r) { result = r; });
    QTest::qWaitFor([&] { return result.has_value(); }, 10000);
    return result;
}

// A member's grant with the publisher ids the rooms gave it and the others.
KivoJanusMedia::Grant mediaGrant(const RiloJanusRooms &rooms, const QUrl &url, qint64 room,
                                 const std::optional<RiloJanusRooms::Result> &r, const QString &member)
{
    KivoJanusMedia::Grant g{url, room, r ? r->token : QString(), member};
    g.feeds = {r ? r->camera : 0, r ? r->sharing : 0};
    const auto granted = rooms.feedsOf(QStringLiteral("bench"));
    for (auto it = granted.cbegin(); it != granted.cend(); ++it)
        g.members.insert(it.key(), {it->camera, it->sharing});
    return g;
}

// The publisher process: sends until its standard input closes.
int publish(const QJsonObject &g)
{
    KivoStreamManager streams;
    streams.setLocalUser(QStringLiteral("publisher"), QStringLiteral("Publisher"));
    const auto own = streams.attachUserStream(QStringLiteral("publisher"), QStringLiteral("Publisher"), true);
    own->setStreamParams({{kKivoStreamEncodeResolution, kSize}, {kKivoStreamFramerate, kFps}});
    KivoJanusMedia media(&streams, settings(true));
    QObject::connect(&media, &KivoJanusMedia::published, [] { std::cout << "@ published" << std::endl; });
    KivoJanusMedia::Grant mine{QUrl(g.value("url").toString()), qint64(g.value("room").toDouble()), g.value("token").toString(),
                              QStringLiteral("publisher")};
    mine.feeds = {qint64(g.value("camera").toDouble()), qint64(g.value("sharing").toDouble())};
    media.join(mine);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof(buffer)) <= 0)
            qApp->quit();
    });
    return qApp->exec();
}
} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kGrantVariable))
        return publish(QJsonDocument::fromJson(qgetenv(kGrantVariable)).object());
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
    if (!KivoTestNetns::enter(&why) || !KivoJanusMedia::available(&why)) {
        std::fprintf(stderr, "benchmedia: %s\n", qPrintable(why));
        return 1;
    }
    QTemporaryDir dir;
    KivoTestNetns net;
    if (!net.startJanus(QStringLiteral(RILO_SOURCE_DIR), dir.filePath(QStringLiteral("janus")), kAdminKey, &why)) {
        std::fprintf(stderr, "benchmedia: %s\n", qPrintable(why));
        return 1;
    }
    RiloJanusRooms::Settings roomSettings;
    roomSettings.url = net.janusUrl();
    roomSettings.adminKey = kAdminKey;
    roomSettings.retryMs = 100;
    RiloJanusRooms rooms(roomSettings);
    rooms.start();
    std::optional<RiloJanusRooms::Result> started;
    if (QTest::qWaitFor([&] { return rooms.isReady(); }, 15000))
        rooms.meetingStarted(QStringLiteral("bench"), [&](const RiloJanusRooms::Result &r) { started = r; });
    if (!QTest::qWaitFor([&] { return started.has_value(); }, 10000) || !started->ok) {
        std::fprintf(stderr, "benchmedia: no media room\n");
        return 1;
    }
    const auto publisherGrant = grant(rooms, QStringLiteral("publisher"));
    QProcess publisher;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kGrantVariable),
               QString::fromUtf8(QJsonDocument(QJsonObject{{"url", net.janusUrl().toString()}, {"room", started->room},
                                                           {"token", publisherGrant ? publisherGrant->token : QString()},
                                                           {"camera", publisherGrant ? publisherGrant->camera : 0},
                                                           {"sharing", publisherGrant ? publisherGrant->sharing : 0}})
                                     .toJson(QJsonDocument::Compact)));
    publisher.setProcessEnvironment(env);
    publisher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    publisher.start(QCoreApplication::applicationFilePath(), QStringList());
    if (!QTest::qWaitFor([&] { return publisher.readAllStandardOutput().contains("@ published"); }, 30000)) {
        std::fprintf(stderr, "benchmedia: the publisher did not publish\n");
        return 1;
    }
    const qint64 self = QCoreApplication::applicationPid();
    const qint64 janusPid = net.janusPid();

    // Idle: the bench with nothing received, the publisher sending to nobody.
    const QList<double> idle = cpuPercent({self, publisher.processId(), janusPid}, seconds);

    // Join to the first decoded frame.
    QList<double> firstFrameMs;
    for (int i = 0; i < joins; ++i) {
        Receiver receiver;
        const auto g = grant(rooms, QStringLiteral("bench"));
        QElapsedTimer t;
        t.start();
        receiver.media.join(mediaGrant(rooms, net.janusUrl(), started->room, g, QStringLiteral("bench")));
        if (QTest::qWaitFor([&] { return receiver.seen->deliveredFrameCount() > 0; }, 20000))
            firstFrameMs.append(double(t.elapsed()));
        else
            std::fprintf(stderr, "benchmedia: join %d brought no frame in 20 s\n", i + 1);
        receiver.media.leave();
    }
    std::sort(firstFrameMs.begin(), firstFrameMs.end());

    // One received stream.
    Receiver receiver;
    const auto g = grant(rooms, QStringLiteral("bench"));
    receiver.media.join(mediaGrant(rooms, net.janusUrl(), started->room, g, QStringLiteral("bench")));
    QTest::qWaitFor([&] { return receiver.seen->deliveredFrameCount() > 30; }, 20000);
    const quint64 framesBefore = receiver.seen->deliveredFrameCount();
    const QList<double> busy = cpuPercent({self, publisher.processId(), janusPid}, seconds);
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
