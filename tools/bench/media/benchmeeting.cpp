// Meetings on one machine, measured against a real Janus inside a private network namespace the
// bench makes (as the networked tests do); every member is a process of its own running the
// client's media face (KivoJanusMedia: publishes 640x360 at 15 fps with its tone and receives
// every other member), the bench itself holds the server's media rooms (RiloJanusRooms).
//
// 1. Glass-to-glass delay: a member sends pictures that carry the moment they were made, drawn
//    as black and white blocks (32 bits of the monotonic clock in ms, then the same bits
//    inverted as a check); the bench receives that member, reads the blocks back from each
//    decoded frame and takes the difference to its own clock: median and 95th percentile, as a
//    ratio to the frame interval.
// 2. CPU of meetings of 2, 4 and 9 members (percent of one core, over --seconds, once every
//    member receives all others): per member, Janus and the bench, as ratios to the meeting of 2.
// 3. Memory per received stream: the members' resident memory in the largest meeting against
//    the smallest, divided by the difference in streams each one receives; the same for
//    meetings of the smallest and largest size whose members receive with GStreamer alone
//    (KivoBenchBareReceiver: the same elements, nothing kept), and the ratio of the two.
//
//   build/bin/benchmeeting [--samples 150] [--seconds 5] [--sizes 2,4,9]

#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/media/kivojanusmedia.h"
#include "platform/kivoroomengine/media/kivojanussession.h"
#include "tools/bench/media/kivobenchbarereceiver.h"
#include "tools/bench/media/kivobenchinterrupt.h"
#include "tools/bench/media/kivobenchjanus.h"
#include "tools/bench/media/kivobenchprocess.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QPainter>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

namespace {
const char kMemberVariable[] = "RILO_BENCH_MEETING_MEMBER";
const QString kAdminKey = QStringLiteral("bench-meeting-admin-key-0123456789");
const QSize kSize = KivoBenchJanus::kSize;
constexpr int kFps = KivoBenchJanus::kFps;
constexpr int kColumns = 16; // blocks per row; rows 0-1 the stamp, rows 2-3 its inverse
constexpr int kBlockRows = 9; // the picture's height in block rows

quint32 nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return quint32((quint64(t.tv_sec) * 1000u + quint64(t.tv_nsec) / 1000000u) & 0xffffffffu);
}

QImage stampedPicture(quint32 stamp)
{
    QImage picture(kSize, QImage::Format_RGB32);
    picture.fill(QColor(96, 128, 160));
    QPainter p(&picture);
    const double w = double(kSize.width()) / kColumns;
    const double h = double(kSize.height()) / kBlockRows;
    for (int bit = 0; bit < 64; ++bit) {
        const bool one = ((stamp >> (bit % 32)) & 1u) != (bit >= 32);
        p.fillRect(QRectF((bit % kColumns) * w, (bit / kColumns) * h, w, h), one ? Qt::white : Qt::black);
    }
    return picture;
}

// The stamp a decoded picture carries, when its check holds.
std::optional<quint32> readStamp(const QImage &frame)
{
    if (frame.isNull())
        return std::nullopt;
    const double w = double(frame.width()) / kColumns;
    const double h = double(frame.height()) / kBlockRows;
    quint64 bits = 0;
    for (int bit = 0; bit < 64; ++bit) {
        const QPoint centre(int(((bit % kColumns) + 0.5) * w), int(((bit / kColumns) + 0.5) * h));
        if (qGray(frame.pixel(centre)) > 128)
            bits |= quint64(1) << bit;
    }
    const quint32 stamp = quint32(bits & 0xffffffffu);
    if (quint32(bits >> 32) != ~stamp)
        return std::nullopt;
    return stamp;
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t i = std::min(values.size() - 1, size_t(fraction * double(values.size() - 1) + 0.5));
    return values.at(i);
}

// A member process: publishes (the camera's test picture, or stamped pictures), receives the
// others (through the client's media face, or "bare": with GStreamer alone), tells
// "@ published" and "@ receiving <n>" (members whose first frame arrived) and runs until its
// standard input closes.
int member(const QJsonObject &g)
{
    const QString id = g.value("member").toString();
    const bool bare = g.value("bare").toBool();
    const KivoJanusMedia::Grant grant = KivoBenchJanus::grantFrom(g);
    KivoStreamManager streams;
    streams.setLocalUser(id, id);
    const auto own = streams.attachUserStream(id, id, true);
    own->setStreamParams({{kKivoStreamEncodeResolution, kSize}, {kKivoStreamFramerate, kFps}});
    QList<QSharedPointer<KivoStreamModelQt>> seen;
    KivoJanusSession session;
    std::vector<std::unique_ptr<KivoBenchBareReceiver>> bareSeen;
    for (const QJsonValue other : g.value("others").toArray()) {
        if (bare) {
            bareSeen.push_back(std::make_unique<KivoBenchBareReceiver>(
                &session, grant.room, grant.token, grant.members.value(other.toString()).camera,
                KivoBenchJanus::peerSettings(false).peer.audioSink));
            bareSeen.back()->start();
            continue;
        }
        seen.append(streams.attachUserStream(other.toString(), other.toString(), true));
        seen.last()->enablePlay(true);
    }
    if (bare)
        session.open(grant.url, grant.apiSecret);
    QTimer stamping;
    if (g.value("stamp").toBool()) {
        own->enablePublishVideo(false); // no camera: the stamped pictures only
        QObject::connect(&stamping, &QTimer::timeout, [own] { own->deliverFrame(stampedPicture(nowMs()), true); });
        stamping.start(1000 / kFps);
    }
    KivoJanusMedia media(&streams, KivoBenchJanus::peerSettings(true));
    QObject::connect(&media, &KivoJanusMedia::published, [] { std::cout << "@ published" << std::endl; });
    media.join(grant);
    int receiving = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const int n = int(std::count_if(seen.cbegin(), seen.cend(), [](const auto &s) { return s->deliveredFrameCount() > 0; }))
            + int(std::count_if(bareSeen.cbegin(), bareSeen.cend(), [](const auto &r) { return r->frames() > 0; }));
        if (n != receiving)
            std::cout << "@ receiving " << (receiving = n) << std::endl;
    });
    watch.start(200);
    return KivoBenchJanus::runUntilInputCloses();
}

class Bench
{
public:
    explicit Bench(KivoBenchJanus &janus)
        : m_janus(janus)
    {
    }

    // Starts a member process; the output lines starting with "@ " are kept in lines.
    QProcess *spawn(const KivoJanusMedia::Grant &grant, const QStringList &others, bool stamp, bool bare = false)
    {
        auto *process = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        QJsonObject g = KivoBenchJanus::toJson(grant);
        g.insert("others", QJsonArray::fromStringList(others));
        g.insert("stamp", stamp);
        g.insert("bare", bare);
        env.insert(QString::fromLatin1(kMemberVariable), QString::fromUtf8(QJsonDocument(g).toJson(QJsonDocument::Compact)));
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QCoreApplication::applicationFilePath(), QStringList());
        m_members.push_back({std::unique_ptr<QProcess>(process), {}});
        return process;
    }

    // Waits until every member process printed the line (reading their output meanwhile).
    bool waitAll(const QByteArray &line, int ms)
    {
        return QTest::qWaitFor([&] {
            bool all = true;
            for (Member &m : m_members) {
                m.output += m.process->readAllStandardOutput();
                all = all && m.output.contains(line);
            }
            return all;
        }, ms);
    }

    QList<qint64> pids() const
    {
        QList<qint64> list;
        for (const Member &m : m_members)
            list.append(m.process->processId());
        return list;
    }

    void stopAll()
    {
        for (Member &m : m_members)
            m.process->closeWriteChannel();
        for (Member &m : m_members)
            if (!m.process->waitForFinished(10000))
                m.process->kill();
        m_members.clear();
    }

private:
    struct Member
    {
        std::unique_ptr<QProcess> process;
        QByteArray output;
    };
    KivoBenchJanus &m_janus;
    std::vector<Member> m_members;
};

double mean(const QList<double> &values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    return values.isEmpty() ? 0 : sum / values.size();
}

struct MeetingFigures
{
    int size = 0;
    double memberCpu = 0;   // mean per member
    double janusCpu = 0;
    double benchCpu = 0;    // the server's media rooms
    double memberKib = 0;   // mean resident memory per member
    bool complete = false;  // every member received all others
};
} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kMemberVariable))
        return member(QJsonDocument::fromJson(qgetenv(kMemberVariable)).object());
    KivoBenchInterrupt::install();
    int samples = 150;
    int seconds = 5;
    QList<int> sizes{2, 4, 9};
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--samples"))
            samples = qMax(1, args.at(i + 1).toInt());
        else if (args.at(i) == QLatin1String("--seconds"))
            seconds = qMax(1, args.at(i + 1).toInt());
        else if (args.at(i) == QLatin1String("--sizes")) {
            sizes.clear();
            for (const QString &n : args.at(i + 1).split(QLatin1Char(',')))
                if (n.toInt() >= 2)
                    sizes.append(n.toInt());
        }
    }
    QString why;
    KivoBenchJanus janus;
    if (sizes.isEmpty() || !janus.start(kAdminKey, &why)) {
        std::fprintf(stderr, "benchmeeting: %s\n", sizes.isEmpty() ? "no meeting size of 2 or more" : qPrintable(why));
        return 1;
    }
    Bench bench(janus);
    const qint64 self = QCoreApplication::applicationPid();
    const qint64 janusPid = janus.janusPid();

    // 1. Glass-to-glass: one stamping member, the bench receives it.
    std::vector<double> delays;
    int unreadable = 0;
    const std::optional<qint64> glassRoom = janus.startMeeting(QStringLiteral("glass"));
    if (glassRoom) {
        bench.spawn(janus.grant(QStringLiteral("glass"), QStringLiteral("stamper")), {}, true);
        if (!bench.waitAll("@ published", 30000))
            std::fprintf(stderr, "benchmeeting: the stamping member did not publish\n");
        KivoStreamManager streams;
        streams.setLocalUser(QStringLiteral("bench"), QStringLiteral("Bench"));
        const auto seen = streams.attachUserStream(QStringLiteral("stamper"), QStringLiteral("Stamper"), true);
        seen->enablePlay(true);
        QMutex lock;
        QObject::connect(seen.data(), &KivoStreamModelQt::frameAvailable, seen.data(), [&](const QImage &frame) {
            const quint32 now = nowMs();
            const std::optional<quint32> stamp = readStamp(frame);
            QMutexLocker locker(&lock);
            if (stamp)
                delays.push_back(double(quint32(now - *stamp)));
            else
                ++unreadable;
        }, Qt::DirectConnection);
        KivoJanusMedia media(&streams, KivoBenchJanus::peerSettings(false));
        media.join(janus.grant(QStringLiteral("glass"), QStringLiteral("bench")));
        // The first second settles (key frame, jitter buffer); then the samples count.
        if (!QTest::qWaitFor([&] { QMutexLocker locker(&lock); return delays.size() >= size_t(kFps); }, 30000))
            std::fprintf(stderr, "benchmeeting: no stamped frame read back in 30 s\n");
        {
            QMutexLocker locker(&lock);
            delays.clear();
            unreadable = 0;
        }
        if (!QTest::qWaitFor([&] { QMutexLocker locker(&lock); return delays.size() >= size_t(samples); },
                             samples * 1000 / kFps * 3 + 10000))
            std::fprintf(stderr, "benchmeeting: fewer stamped frames than asked for\n");
        media.leave();
        QObject::disconnect(seen.data(), &KivoStreamModelQt::frameAvailable, nullptr, nullptr);
        bench.stopAll();
    }

    // 2. and 3. Meetings: of members on the client's media face, then of members receiving
    // with GStreamer alone (room names apart, so that no grant of one is taken for the other).
    const QList<double> idle = KivoBenchProcess::cpuPercent({janusPid, self}, seconds);
    const auto meet = [&](int size, bool bare) -> std::optional<MeetingFigures> {
        const QString meeting = QStringLiteral("%1%2").arg(bare ? "bare" : "meeting").arg(size);
        const std::optional<qint64> room = janus.startMeeting(meeting);
        if (!room) {
            std::fprintf(stderr, "benchmeeting: no media room for %d members\n", size);
            return std::nullopt;
        }
        QStringList ids;
        for (int i = 0; i < size; ++i)
            ids.append(QStringLiteral("%1%2-%3").arg(bare ? "b" : "m").arg(size).arg(i));
        // Every member is granted first, so that each knows all the others' publisher ids.
        QList<KivoJanusMedia::Grant> grants;
        for (const QString &id : ids)
            grants.append(janus.grant(meeting, id));
        const auto all = janus.feeds(meeting);
        for (KivoJanusMedia::Grant &grant : grants) {
            grant.members = all;
            QStringList others = ids;
            others.removeAll(grant.memberId);
            bench.spawn(grant, others, false, bare);
        }
        MeetingFigures f;
        f.size = size;
        f.complete = bench.waitAll(QByteArray("@ receiving ") + QByteArray::number(size - 1), 90000);
        if (!f.complete)
            std::fprintf(stderr, "benchmeeting: in the %smeeting of %d not every member received all others\n",
                         bare ? "bare " : "", size);
        QTest::qWait(1000);
        const QList<qint64> members = bench.pids();
        const QList<double> cpu = KivoBenchProcess::cpuPercent(members + QList<qint64>{janusPid, self}, seconds);
        f.memberCpu = mean(cpu.mid(0, members.size()));
        f.janusCpu = cpu.value(members.size());
        f.benchCpu = cpu.value(members.size() + 1);
        QList<double> kib;
        for (qint64 pid : members)
            kib.append(double(KivoBenchProcess::residentKib(pid)));
        f.memberKib = mean(kib);
        bench.stopAll();
        return f;
    };
    QList<MeetingFigures> meetings;
    QList<MeetingFigures> bareMeetings;
    for (int size : sizes)
        if (const auto f = meet(size, false))
            meetings.append(*f);
    for (int size : {sizes.first(), sizes.last()})
        if (const auto f = meet(size, true))
            bareMeetings.append(*f);

    const double interval = 1000.0 / kFps;
    std::printf("benchmeeting: 640x360 VP8 at %d fps with Opus per member, Janus %s, CPU over %d s\n", kFps,
                janusPid ? "found" : "not found", seconds);
    if (!delays.empty())
        std::printf("  glass-to-glass        median %.0f ms (%.2f frame intervals), 95th percentile %.0f ms (%.2f), "
                    "%d frames, %d unreadable\n",
                    percentile(delays, 0.5), percentile(delays, 0.5) / interval, percentile(delays, 0.95),
                    percentile(delays, 0.95) / interval, int(delays.size()), unreadable);
    else
        std::printf("  glass-to-glass        no stamped frame arrived\n");
    std::printf("  CPU %% of one core (idle: janus %.1f, bench %.1f); ratios against the meeting of %d\n", idle.value(0),
                idle.value(1), meetings.isEmpty() ? 0 : meetings.first().size);
    std::printf("  members  per member  ratio   all members  janus  ratio   bench  RSS/member MiB\n");
    for (const MeetingFigures &f : meetings) {
        const MeetingFigures &base = meetings.first();
        std::printf("  %7d  %10.1f  %5.2f   %11.1f  %5.1f  %5.2f   %5.1f  %7.1f%s\n", f.size, f.memberCpu,
                    base.memberCpu > 0.05 ? f.memberCpu / base.memberCpu : 0.0, f.memberCpu * f.size, f.janusCpu,
                    base.janusCpu > 0.05 ? f.janusCpu / base.janusCpu : 0.0, f.benchCpu, f.memberKib / 1024.0,
                    f.complete ? "" : "  (incomplete)");
    }
    // Resident memory per received stream: the largest meeting against the smallest.
    const auto perStream = [](const QList<MeetingFigures> &m) {
        return m.size() >= 2 && m.last().size > m.first().size
            ? (m.last().memberKib - m.first().memberKib) / double(m.last().size - m.first().size) : 0.0;
    };
    for (const MeetingFigures &f : bareMeetings)
        std::printf("  bare %2d  %10.1f                       %5.1f                  %7.1f%s\n", f.size, f.memberCpu,
                    f.janusCpu, f.memberKib / 1024.0, f.complete ? "" : "  (incomplete)");
    if (meetings.size() >= 2) {
        const double client = perStream(meetings);
        const double bare = perStream(bareMeetings);
        std::printf("  memory per received stream  %.1f MiB (%.2f of a member in the meeting of %d)", client / 1024.0,
                    meetings.first().memberKib > 0 ? client / meetings.first().memberKib : 0.0, meetings.first().size);
        if (bare > 0)
            std::printf(", bare receiver %.1f MiB, ratio %.2f", bare / 1024.0, client / bare);
        std::printf("\n");
    }
    return 0;
}
