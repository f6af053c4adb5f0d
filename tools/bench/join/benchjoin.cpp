// Join time: from the click on the home window's join button to the first frame of another
// member painted in a seat of the meeting window, median of --joins fresh joins, with the
// share of each step, against a floor measured in the same run.
//
//   build/bin/benchjoin [--joins 10] [--x11] [--keep] [--media-ready] [--earlier DIR]   (as root)
//   build/bin/benchjoin --local [--joins 10] [--x11] [--keep]
//   build/bin/benchjoin --screen SECONDS :A,:B [--keep]            (as root)
//   build/bin/benchjoin --cpu SECONDS [--x11] [--keep] [--earlier DIR]   (as root)
// --media-ready: the joining client clicks once the meetings' media it makes ready as its home
// window shows (GStreamer, the DTLS certificate) is there, as for a user who joins a little after
// signing in; without it the click follows the sign-in at once.
// --keep keeps the clients' folders with their logs (the path is printed); a joining client's
// stderr.log then has the join's log lines with their ms from the click. Without it the run
// leaves nothing in the temporary folder, also when it fails or is stopped (Ctrl+C, SIGTERM:
// the programs it started end with it).
// --earlier DIR: an earlier build's client joins as well (DIR/bin/riloclientdriver with the
// libraries of DIR/lib, e.g. a copy of another build folder's bin/ and lib/), alternating with
// this build's in the same rounds against the same floor and meeting; both are reported, with
// the ratio of the two.
//
// Over the network (the default): inside a private network namespace the bench makes, a Janus
// and the rilo-server program of the build; two client programs (the program's own objects in
// the networked tests' driver, tests/server/riloclientdriver, offscreen, or on $DISPLAY with
// --x11): A signs in, schedules a meeting, joins it and switches its camera on (the test
// picture); then B, a client started afresh for every join, signs in and joins it from its home
// window. Steps: sign-in to room (the click to the own member in the room: the attend check,
// the room's join and its entry), room to media grant (to the media session being made, its
// library loaded with the first), grant to first frame (A's first decoded frame at B) and
// first frame to paint (to a seat having painted it). Floor: the bare media face joining the
// same Janus and receiving a publisher's first frame (what benchmedia measures). The clients
// share one GStreamer plugin registry, made by A (a user's first run makes it once, which takes
// seconds more at that first join).
//
// Camera to screen (--screen): the same meeting, A on X display :A with the camera's test
// picture stamped with the moment each frame is made (RILO_TEST_PICTURE_STAMP), B joined on X
// display :B (give each a screen of its own, e.g. Xvfb at 1600x900, nothing else shown there);
// for SECONDS, the stamp read back from B's screen where B's meeting window shows A (about once
// a millisecond, over the bench's own X connections): median and 95th percentile of the delay,
// against the same picture in A's own preview on A's screen (the floor: no network, no coding).
//
// A meeting's cost (--cpu): the same meeting, B joined and its camera on as well; once each shows
// the other's picture and 10 s more have passed, the CPU each client process used over SECONDS
// (utime and stime from /proc), as a share of one core, with its busiest threads; with --earlier
// both clients are the earlier build's.
//
// Local (--local): the embedded backend with one simulated member; the join click to the
// simulated member's first frame painted. Floor: the room engine alone entering a room and
// receiving that member's first frame (its scripted arrival included).

#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "tests/support/kivoserverlistening.h"
#include "tests/support/kivotestdriverclient.h"
#include "tools/bench/join/kivoscreenstampreader.h"
#include "tools/bench/media/kivobenchinterrupt.h"
#include "tools/bench/media/kivobenchjanus.h"

#include <QApplication>
#include <QHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

namespace {
const QString kAdminKey = QStringLiteral("bench-join-admin-key-0123456789");
const char kDemoMail[] = "demo@rilo.invalid";
const char kDemoPassword[] = "BenchJoin2026a";
const char kAliceMail[] = "alice@rilo.invalid";
const char kAlicePassword[] = "BenchJoin2026b";
const QString kDemoId = QStringLiteral("10001");
const QString kAliceId = QStringLiteral("10002");

// The moments a client's join-timed answer gives (ms from the click).
struct Join
{
    double room = 0;
    double media = 0; // 0: no media session
    double frame = 0;
    double paint = 0;
    double guiCpu = 0; // what the client's GUI thread ran meanwhile
};

std::optional<Join> parseJoin(const QString &answer)
{
    const QStringList words = answer.split(QLatin1Char(' '));
    if (words.size() != 7 || words.first() != QLatin1String("ok"))
        return std::nullopt;
    const qint64 click = words.at(1).toLongLong();
    const auto ms = [click](const QString &ns) { return ns.toLongLong() == 0 ? 0.0 : (ns.toLongLong() - click) / 1e6; };
    return Join{ms(words.at(2)), ms(words.at(3)), ms(words.at(4)), ms(words.at(5)), words.at(6).toLongLong() / 1e6};
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

struct Options
{
    int joins = 10;
    bool local = false;
    bool x11 = false;
    bool keep = false; // the clients' folders (their logs) kept
    bool mediaReady = false; // the joining client's media made ready before the click
    int seconds = 0; // camera to screen for that long (0: join times)
    int cpuSeconds = 0; // a meeting of two's CPU over that long (0: not asked)
    QStringList displays; // A's and B's X displays there
    QString earlier; // an earlier build's folder (bin/, lib/) whose client joins as well
};

// The machine's load average (1, 5, 15 minutes) as /proc tells it.
QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2) : QStringLiteral("?");
}

// The clients' folder: removed at the end, also when the bench fails or is stopped; kept with
// --keep (the path is printed).
struct ClientsFolder
{
    explicit ClientsFolder(const Options &o)
    {
        dir.setAutoRemove(!o.keep);
        KivoBenchInterrupt::watch(&dir);
        if (o.keep)
            std::printf("benchjoin: the clients' folders and logs are kept in %s\n", qPrintable(dir.path()));
    }
    ~ClientsFolder() { KivoBenchInterrupt::forget(&dir); }
    QTemporaryDir dir;
};

// A client process; all of a run share one GStreamer plugin registry (made by the first that
// starts GStreamer) and one home folder, as the runs of one user's client do: a fresh home would
// make the registry anew at every first join, which only a first run ever does.
KivoTestDriverClient *client(std::unique_ptr<KivoTestDriverClient> &slot, const QString &name, const QTemporaryDir &dir,
                             const Options &o, const QString &build = QString())
{
    slot = std::make_unique<KivoTestDriverClient>(
        name, build.isEmpty() ? QStringLiteral(RILO_CLIENT_DRIVER) : build + QStringLiteral("/bin/riloclientdriver"));
    // An earlier build's client loads its own libraries, not this build's.
    if (!build.isEmpty())
        slot->setEnvironment(QStringLiteral("LD_LIBRARY_PATH"), build + QStringLiteral("/lib"));
    if (o.x11)
        slot->setEnvironment(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    slot->setEnvironment(QStringLiteral("GST_REGISTRY_1_0"), dir.filePath(QStringLiteral("gstreamer-registry.bin")));
    // GStreamer takes its registry's entries for some plugins (LADSPA, LV2, frei0r, libvisual)
    // as stale in another home folder and reads them again: one home for all.
    QDir(dir.path()).mkpath(QStringLiteral("home"));
    slot->setEnvironment(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    // Its temporary files too lie in the bench's folder, so that none stays when it is stopped.
    QDir(dir.path()).mkpath(QStringLiteral("tmp"));
    slot->setEnvironment(QStringLiteral("TMPDIR"), dir.filePath(QStringLiteral("tmp")));
    // Kept folders get each join's log lines with their ms from the click (stderr.log).
    if (o.keep)
        slot->setEnvironment(QStringLiteral("RILO_DRIVER_JOIN_TRACE"), QStringLiteral("1"));
    return slot.get();
}

// Prints the joins' medians with each step's share, against the floor.
void report(const char *what, const QList<Join> &joins, int asked, const QList<double> &floor, const char *floorName,
            bool media)
{
    QList<double> total, room, grant, frame, paint, cpu;
    for (const Join &j : joins) {
        total << j.paint;
        cpu << j.guiCpu;
        room << j.room;
        const double granted = media ? qMax(j.room, j.media) : j.room;
        grant << granted - j.room;
        frame << j.frame - granted;
        paint << j.paint - j.frame;
    }
    const double floorMs = median(floor);
    std::printf("benchjoin: %s, %d of %d joins, medians\n", what, int(joins.size()), asked);
    if (!floor.isEmpty())
        std::printf("  %-34s %7.0f ms  (min %.0f, max %.0f)   floor\n", floorName, floorMs,
                    *std::min_element(floor.begin(), floor.end()), *std::max_element(floor.begin(), floor.end()));
    if (joins.isEmpty())
        return;
    const double all = median(total);
    std::printf("  %-34s %7.0f ms  (min %.0f, max %.0f)   %.2f x floor\n", "join click to the other's picture", all,
                *std::min_element(total.begin(), total.end()), *std::max_element(total.begin(), total.end()),
                floorMs > 0 ? all / floorMs : 0.0);
    const auto step = [all, floorMs](const char *name, const QList<double> &values, bool ratio) {
        const double m = median(values);
        std::printf("    %-32s %7.0f ms  %5.1f %%", name, m, all > 0 ? 100.0 * m / all : 0.0);
        if (ratio && floorMs > 0)
            std::printf("          %.2f x floor", m / floorMs);
        std::printf("\n");
    };
    step("sign-in to room", room, false);
    if (media) {
        step("room to media grant", grant, false);
        step("grant to first frame", frame, true);
    } else {
        step("room to first frame", frame, true);
    }
    step("first frame to paint", paint, false);
    std::printf("  %-34s %7.0f ms  (CPU of the client's GUI thread from the click to the paint)\n", "GUI thread busy",
                median(cpu));
}

// rilo-server with the bench's Janus, reached with plain ws:// inside the namespace, and the
// host A in a meeting with its camera on.
struct Meeting
{
    QProcess server;
    QUrl url;
    QString id;
    std::unique_ptr<KivoTestDriverClient> hostSlot;
    KivoTestDriverClient *host = nullptr;

    ~Meeting()
    {
        if (host)
            host->quit();
        server.terminate();
        server.waitForFinished(10000);
    }
};

bool holdMeeting(const KivoBenchJanus &janus, const QTemporaryDir &dir, const Options &o, Meeting &m)
{
    QFile deployment(dir.filePath(QStringLiteral("server-deployment.ini")));
    QFile ini(dir.filePath(QStringLiteral("rilo-server.ini")));
    if (!deployment.open(QIODevice::WriteOnly) || !ini.open(QIODevice::WriteOnly)
        || !ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        std::fprintf(stderr, "benchjoin: cannot write in %s\n", qPrintable(dir.path()));
        return false;
    }
    deployment.write(QByteArray("[deployment]\nlocal_demo_password=") + kDemoPassword + "\n");
    deployment.close();
    ini.write(QStringLiteral("[janus]\nurl=%1\nadmin_key=%2\nroom_key=bench-join-room-key-0123456789\nplain_hosts=%3\n")
                  .arg(janus.janusUrl().toString(), kAdminKey, janus.janusUrl().host())
                  .toUtf8());
    ini.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RILO_DEPLOYMENT_FILE"), deployment.fileName());
    m.server.setProcessEnvironment(env);
    m.server.start(QStringLiteral(RILO_SERVER_PROGRAM),
                   {"--listen", "127.0.0.1:0", "--store", dir.filePath(QStringLiteral("store")), "--log",
                    dir.filePath(QStringLiteral("server.log")), "--config", ini.fileName(), "--demo-data"});
    m.url = m.server.waitForStarted(20000) ? kivoServerListeningUrl(m.server, 60000) : QUrl();
    // The demo company's accounts get their passwords as users do.
    const QString outbox = dir.filePath(QStringLiteral("store/verification-outbox.txt"));
    if (m.url.isEmpty() || !KivoTestDriverClient::givePassword(m.url, outbox, kDemoMail, kDemoPassword)
        || !KivoTestDriverClient::givePassword(m.url, outbox, kAliceMail, kAlicePassword)) {
        std::fprintf(stderr, "benchjoin: rilo-server did not start (see %s)\n", qPrintable(dir.filePath(QStringLiteral("server.log"))));
        return false;
    }

    // With --cpu, an earlier build's client holds the meeting as well as joining it.
    KivoTestDriverClient *a = client(m.hostSlot, QStringLiteral("join-a"), dir, o, o.cpuSeconds > 0 ? o.earlier : QString());
    if (!o.displays.isEmpty()) {
        a->setEnvironment(QStringLiteral("DISPLAY"), o.displays.first());
        // The camera's test picture carries the moment each frame was made.
        a->setEnvironment(QStringLiteral("RILO_TEST_PICTURE_STAMP"), QStringLiteral("1"));
    }
    QString answer = a->start(dir.filePath(QStringLiteral("a")), m.url) ? a->startSignedIn(kDemoMail, kDemoPassword)
                                                                         : QStringLiteral("fail not started");
    m.host = a;
    const QString scheduled = answer == QLatin1String("ok")
        ? a->ask(QStringLiteral("schedule Join-Bench %1 %2").arg(kAliceId, QLatin1String(kAliceMail))) : answer;
    m.id = scheduled.startsWith(QLatin1String("ok ")) ? scheduled.mid(3) : QString();
    if (m.id.isEmpty() || (answer = a->ask(QStringLiteral("meet ") + m.id)) != QLatin1String("ok")
        || (answer = a->ask(QStringLiteral("camera 1"))) != QLatin1String("ok 0")) {
        std::fprintf(stderr, "benchjoin: the host could not hold the meeting: %s\n", qPrintable(m.id.isEmpty() ? scheduled : answer));
        return false;
    }
    return true;
}

int joins(const Options &o, KivoBenchJanus &janus, const QTemporaryDir &dir)
{
    // The floor: the bare media face, first frame of a publisher in a room of its own.
    QList<double> floor;
    {
        QProcess publisher;
        if (!janus.startMeeting(QStringLiteral("floor")) || !janus.startPublisher(publisher, QStringLiteral("floor"), QStringLiteral("p"))) {
            std::fprintf(stderr, "benchjoin: the floor's publisher did not publish\n");
            return 1;
        }
        floor = janus.firstFrameTimes(QStringLiteral("floor"), QStringLiteral("r"), QStringLiteral("p"), o.joins);
        publisher.closeWriteChannel();
        if (!publisher.waitForFinished(10000))
            publisher.kill();
    }

    Meeting m;
    if (!holdMeeting(janus, dir, o, m))
        return 1;
    const QString loadBefore = loadAverage();
    // This build's client, and the earlier build's when asked, in turns (which goes first alternates).
    QStringList builds{QString()};
    if (!o.earlier.isEmpty())
        builds << o.earlier;
    QList<Join> joins[2];
    for (int i = 0; i < o.joins; ++i) {
        for (int turn = 0; turn < builds.size(); ++turn) {
            const int which = (turn + i) % builds.size();
            const QString tag = QStringLiteral("%1%2").arg(which ? QStringLiteral("e") : QStringLiteral("b")).arg(i + 1);
            std::unique_ptr<KivoTestDriverClient> guestSlot;
            KivoTestDriverClient *b = client(guestSlot, QStringLiteral("join-") + tag, dir, o, builds.at(which));
            QString answer = b->start(dir.filePath(tag), m.url) ? b->startSignedIn(kAliceMail, kAlicePassword)
                                                                : QStringLiteral("fail not started");
            // As a user who signs in and joins a little later: the media made ready meanwhile.
            if (answer == QLatin1String("ok") && o.mediaReady)
                answer = b->ask(QStringLiteral("media-ready"));
            if (answer == QLatin1String("ok"))
                answer = b->ask(QStringLiteral("join-timed %1 %2").arg(m.id, kDemoId));
            if (const std::optional<Join> j = parseJoin(answer))
                joins[which] << *j;
            else
                std::fprintf(stderr, "benchjoin: join %s: %s\n", qPrintable(tag), qPrintable(answer));
            b->ask(QStringLiteral("leave"));
            b->quit();
            // The host sees the guest go before the next one comes.
            m.host->ask(QStringLiteral("left ") + kAliceId);
        }
    }
    const QByteArray what = QByteArray(o.x11 ? "network, clients on X" : "network, clients offscreen")
        + (o.mediaReady ? ", media ready" : "");
    std::printf("benchjoin: load average %s at the start, %s at the end\n", qPrintable(loadBefore), qPrintable(loadAverage()));
    report(what.constData(), joins[0], o.joins, floor, "bare media join to first frame", true);
    if (builds.size() > 1) {
        report((what + ", earlier build " + o.earlier.toUtf8()).constData(), joins[1], o.joins, floor,
               "bare media join to first frame", true);
        const auto totals = [](const QList<Join> &list) {
            QList<double> t;
            for (const Join &j : list)
                t << j.paint;
            return median(t);
        };
        if (totals(joins[1]) > 0)
            std::printf("benchjoin: this build / earlier build: %.2f\n", totals(joins[0]) / totals(joins[1]));
    }
    return joins[0].isEmpty() ? 1 : 0;
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(std::min(values.size() - 1, size_t(fraction * double(values.size() - 1) + 0.5)));
}

// Camera to screen: A's stamped test picture as B's meeting window shows it on the second
// display, against A's own preview in A's window on the first (the same picture without the
// network: capture, the frame's hand-over to the GUI thread and the paint).
int screen(const Options &o, const KivoBenchJanus &janus, const QTemporaryDir &dir)
{
    QString why;
    Meeting m;
    if (!holdMeeting(janus, dir, o, m))
        return 1;
    std::unique_ptr<KivoTestDriverClient> guestSlot;
    KivoTestDriverClient *b = client(guestSlot, QStringLiteral("join-b"), dir, o);
    b->setEnvironment(QStringLiteral("DISPLAY"), o.displays.last());
    QString answer = b->start(dir.filePath(QStringLiteral("b")), m.url) ? b->startSignedIn(kAliceMail, kAlicePassword)
                                                                       : QStringLiteral("fail not started");
    if (answer == QLatin1String("ok"))
        answer = b->ask(QStringLiteral("meet ") + m.id);
    if (answer != QLatin1String("ok")) {
        std::fprintf(stderr, "benchjoin: the guest did not join: %s\n", qPrintable(answer));
        return 1;
    }
    KivoScreenStampReader preview(o.displays.first().toLatin1());
    KivoScreenStampReader remote(o.displays.last().toLatin1());
    // B's seat of A first: A's window shows its preview elsewhere once B's seat came.
    if (!remote.locate(30000, &why) || !preview.locate(30000, &why)) {
        std::fprintf(stderr, "benchjoin: %s\n", qPrintable(why));
        return 1;
    }
    preview.start();
    remote.start();
    QTest::qWait(o.seconds * 1000);
    preview.stop();
    remote.stop();
    b->ask(QStringLiteral("leave"));
    b->quit();

    std::printf("benchjoin: camera to screen over %d s, a 16-bit ms stamp in A's test picture read back from the X servers\n",
                o.seconds);
    const auto line = [](const char *name, const KivoScreenStampReader &reader) {
        const std::vector<double> delays = reader.delaysMs();
        std::printf("  %-26s median %6.1f ms  p95 %6.1f ms  (%zu frames seen, %d unreadable grabs, %d times looked for"
                    " again; %s)\n", name, percentile(delays, 0.5), percentile(delays, 0.95), delays.size(),
                    reader.unreadable(), reader.relocated(), qPrintable(reader.place()));
    };
    line("A's own preview (floor)", preview);
    line("B's seat of A", remote);
    const double floorMedian = percentile(preview.delaysMs(), 0.5);
    const double floorP95 = percentile(preview.delaysMs(), 0.95);
    if (floorMedian > 0 && floorP95 > 0)
        std::printf("  ratio B's seat / floor: median %.2f, p95 %.2f\n", percentile(remote.delaysMs(), 0.5) / floorMedian,
                    percentile(remote.delaysMs(), 0.95) / floorP95);
    return remote.delaysMs().empty() ? 1 : 0;
}

// CPU seconds (utime + stime) of /proc/PID/stat or /proc/PID/task/TID/stat.
double cpuOf(const QString &folder)
{
    QFile f(folder + QStringLiteral("/stat"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The fields after the name (which may hold spaces) in brackets: utime and stime are the
    // 12th and 13th of them.
    const QList<QByteArray> fields = f.readAll().split(')').last().simplified().split(' ');
    static const double ticks = double(sysconf(_SC_CLK_TCK));
    return fields.size() > 12 ? (fields.at(11).toDouble() + fields.at(12).toDouble()) / ticks : 0;
}

// CPU seconds per thread name of a process (threads of one name added up).
QHash<QString, double> threadCpu(qint64 pid)
{
    QHash<QString, double> threads;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid) + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly))
            threads[QString::fromUtf8(comm.readAll().trimmed())] += cpuOf(tasks.filePath(tid));
    }
    return threads;
}

// A meeting of two: the CPU of each client while both show the other's camera picture.
int meetingCpu(const Options &o, const KivoBenchJanus &janus, const QTemporaryDir &dir)
{
    Meeting m;
    if (!holdMeeting(janus, dir, o, m))
        return 1;
    std::unique_ptr<KivoTestDriverClient> guestSlot;
    KivoTestDriverClient *b = client(guestSlot, QStringLiteral("join-b"), dir, o, o.earlier);
    QString answer = b->start(dir.filePath(QStringLiteral("b")), m.url) ? b->startSignedIn(kAliceMail, kAlicePassword)
                                                                       : QStringLiteral("fail not started");
    for (const auto &step : {std::make_pair(b, QStringLiteral("meet ") + m.id), std::make_pair(b, QStringLiteral("camera 1")),
                             std::make_pair(b, QStringLiteral("seen ") + kDemoId),
                             std::make_pair(m.host, QStringLiteral("seen ") + kAliceId)}) {
        if (!answer.startsWith(QLatin1String("ok")))
            break;
        answer = step.first->ask(step.second);
    }
    if (!answer.startsWith(QLatin1String("ok"))) {
        std::fprintf(stderr, "benchjoin: the meeting of two did not come about: %s\n", qPrintable(answer));
        return 1;
    }
    const QList<std::pair<const char *, qint64>> clients{{"A (host)", m.host->processId()}, {"B (guest)", b->processId()}};
    std::printf("benchjoin: both show the other's picture; A is pid %lld, B pid %lld; measuring in 10 s for %d s\n",
                clients.at(0).second, clients.at(1).second, o.cpuSeconds);
    std::fflush(stdout);
    QTest::qWait(10000);
    const QString loadBefore = loadAverage();
    QList<double> start;
    QList<QHash<QString, double>> startThreads;
    for (const auto &c : clients) {
        start << cpuOf(QStringLiteral("/proc/%1").arg(c.second));
        startThreads << threadCpu(c.second);
    }
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(o.cpuSeconds * 1000);
    const double seconds = wall.nsecsElapsed() / 1e9;
    std::printf("benchjoin: a meeting of two over the network, %s%s, both cameras on; load average %s before, %s after\n",
                o.x11 ? "clients on X" : "clients offscreen", o.earlier.isEmpty() ? "" : qPrintable(", earlier build " + o.earlier),
                qPrintable(loadBefore), qPrintable(loadAverage()));
    for (int i = 0; i < clients.size(); ++i) {
        const qint64 pid = clients.at(i).second;
        std::printf("  %-10s %5.1f %% of a core;", clients.at(i).first,
                    100.0 * (cpuOf(QStringLiteral("/proc/%1").arg(pid)) - start.at(i)) / seconds);
        QList<std::pair<double, QString>> busy;
        const QHash<QString, double> now = threadCpu(pid);
        for (auto it = now.begin(); it != now.end(); ++it)
            busy << std::make_pair(100.0 * (it.value() - startThreads.at(i).value(it.key())) / seconds, it.key());
        std::sort(busy.begin(), busy.end(), [](const auto &x, const auto &y) { return x.first > y.first; });
        for (int t = 0; t < busy.size() && busy.at(t).first >= 0.1; ++t)
            std::printf(" %s %.1f", qPrintable(busy.at(t).second), busy.at(t).first);
        std::printf("\n");
    }
    b->ask(QStringLiteral("leave"));
    b->quit();
    return 0;
}

int network(const Options &o)
{
    QString why;
    KivoBenchJanus janus;
    if (!janus.start(kAdminKey, &why)) {
        std::fprintf(stderr, "benchjoin: %s\n", qPrintable(why));
        return 1;
    }
    ClientsFolder folder(o);
    const QTemporaryDir &dir = folder.dir;
    if (o.cpuSeconds > 0)
        return meetingCpu(o, janus, dir);
    return o.seconds > 0 ? screen(o, janus, dir) : joins(o, janus, dir);
}

// The room engine alone: enter, the first simulated member arrives, its camera stream is
// played, its first frame delivered (ms).
std::optional<double> engineFirstFrame()
{
    KivoRoomEngine::registerMetaType();
    KivoRoomEngine engine;
    KivoRoomManager *rooms = engine.roomManager();
    QElapsedTimer t;
    t.start();
    if (!rooms->enter(QStringLiteral("bench-floor"), QStringLiteral("Floor"), QStringLiteral("me"), QStringLiteral("Me"), 1))
        return std::nullopt;
    QSharedPointer<KivoStreamModelQt> seen;
    const bool arrived = QTest::qWaitFor([&] {
        const auto room = rooms->currentRoom();
        const auto member = room ? room->queryMember(QStringLiteral("sim-1")) : QSharedPointer<KivoUserModelQt>();
        if (member && !seen) {
            member->beginPlayStream(true);
            seen = engine.streamManager()->queryUserStream(member->id(), true);
        }
        return seen && seen->deliveredFrameCount() > 0;
    }, 20000);
    const double ms = double(t.elapsed());
    rooms->leave(QString(), false);
    return arrived ? std::optional<double>(ms) : std::nullopt;
}

int local(const Options &o)
{
    qputenv("RILO_SIMULATED_MEMBERS", "1");
    QList<double> floor;
    for (int i = 0; i < o.joins; ++i)
        if (const std::optional<double> ms = engineFirstFrame())
            floor << *ms;
    ClientsFolder folder(o);
    const QTemporaryDir &dir = folder.dir;
    QList<Join> joins;
    for (int i = 0; i < o.joins; ++i) {
        std::unique_ptr<KivoTestDriverClient> slot;
        KivoTestDriverClient *c = client(slot, QStringLiteral("join-local%1").arg(i + 1), dir, o);
        c->setEnvironment(QStringLiteral("RILO_DRIVER_DEMO_PASSWORD"), QLatin1String(kDemoPassword));
        QString answer = c->start(dir.filePath(QStringLiteral("c%1").arg(i + 1)), QUrl())
            ? c->startSignedIn(kDemoMail, kDemoPassword) : QStringLiteral("fail not started");
        if (answer == QLatin1String("ok"))
            answer = c->ask(QStringLiteral("schedule Join-Bench %1 %2").arg(kAliceId, QLatin1String(kAliceMail)));
        if (answer.startsWith(QLatin1String("ok ")))
            answer = c->ask(QStringLiteral("join-timed %1 -").arg(answer.mid(3)));
        if (const std::optional<Join> j = parseJoin(answer))
            joins << *j;
        else
            std::fprintf(stderr, "benchjoin: join %d: %s\n", i + 1, qPrintable(answer));
        c->quit();
    }
    report(o.x11 ? "embedded room, one simulated member, client on X" : "embedded room, one simulated member, client offscreen",
           joins, o.joins, floor, "room engine alone to first frame", false);
    return joins.isEmpty() ? 1 : 0;
}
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
    Options o;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--joins") && i + 1 < args.size())
            o.joins = qMax(1, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--local"))
            o.local = true;
        else if (args.at(i) == QLatin1String("--x11"))
            o.x11 = true;
        else if (args.at(i) == QLatin1String("--keep"))
            o.keep = true;
        else if (args.at(i) == QLatin1String("--media-ready"))
            o.mediaReady = true;
        else if (args.at(i) == QLatin1String("--earlier") && i + 1 < args.size())
            o.earlier = QDir(args.at(++i)).absolutePath();
        else if (args.at(i) == QLatin1String("--cpu") && i + 1 < args.size())
            o.cpuSeconds = qMax(1, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--screen") && i + 2 < args.size()) {
            o.seconds = qMax(1, args.at(++i).toInt());
            o.displays = args.at(++i).split(QLatin1Char(','));
        } else {
            std::fprintf(stderr, "usage: benchjoin [--local] [--joins N] [--x11] [--keep] [--media-ready] [--earlier DIR]\n"
                                 "       benchjoin --screen SECONDS :A,:B [--keep]\n"
                                 "       benchjoin --cpu SECONDS [--x11] [--keep] [--earlier DIR]\n");
            return 2;
        }
    }
    if (o.seconds > 0) {
        if (o.displays.size() != 2 || o.local) {
            std::fprintf(stderr, "benchjoin: --screen needs two X displays, A's and B's (e.g. :74,:75)\n");
            return 2;
        }
        o.x11 = true;
    }
    if (o.x11 && o.displays.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "benchjoin: --x11 needs DISPLAY\n");
        return 2;
    }
    return o.local ? local(o) : network(o);
}
