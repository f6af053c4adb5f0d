// N members in one meeting at the rilo-server program on 127.0.0.1, speaking the wire protocol
// as the client's remote faces do (signalling only, no media): each connects, says hello and
// signs in with an account of its own, then all join the meeting at once; then each sends, at
// the set rate, a chat line and an intent (its own microphone or camera switched) in turn, for
// the set time. For every N (a fresh server on a store of its own each time,
// so that no run takes up the meeting an earlier one left behind) it prints:
//  - sign-in and join: the median and slowest round trip of the sign-in and of the join, and
//    the time until every member was in;
//  - fan-out: the delay from a member's send to each member's receipt of the event it causes
//    (the chat line carries its send time; an intent's event is matched to its sender's last
//    intent), median and 99th percentile, and the events received per second;
//  - the server: its CPU use (percent of one core, and microseconds per event delivered) over
//    the sending time, and its resident memory per member (growth since start, divided by N); this program's own CPU beside it,
//    to show which side is the limit;
//  - ratios against the smallest N of the same run.
// The members are spread over a few threads of this program (--threads), each with its own
// event loop; all times are from the one monotonic clock.
//
// The server checks a few passwords at a time and refuses a sign-in that waited too long as
// busy, as it refuses a connection made while too many of the same address are in their
// handshake: a member so refused tries again after a pause that doubles with each refusal
// (with a random part, so that the refused do not come back all at once), as a client does.
// Its sign-in time runs from its first try; the tries again are counted ("retried"). The
// server runs with its own defaults but for the limits per address (every member comes from
// 127.0.0.1, which no real meeting does).
//
// With --compare (or --baseline) PROGRAM, an earlier build of the server, every member count
// runs on that program first, then on the program measured, and the ratios of the two are
// printed.
//
//   build/bin/benchload [--members 10,50,200] [--rate 1] [--seconds 10] [--threads 4]
//                       [--server PROGRAM] [--compare PROGRAM]

#include "platform/kivoappdc/kivoappdcerrors.h"
#include "platform/kivoappdc/kivoappdcwire.h"
#include "platform/localbackend/kivolocalbackend.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

constexpr quint32 kFirstAccount = 40000;
const char kPassword[] = "BenchLoad2026a";
constexpr int kWaitMs = 120000;
// A refused member's pause before it tries again: the first, doubled after each refusal up to
// the longest.
constexpr int kFirstRetryMs = 100;
constexpr int kLongestRetryMs = 3200;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

QString mailOf(int index)
{
    return QStringLiteral("load-%1@rilo.invalid").arg(index);
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// Wakes the main thread's event loop: a member thread changed what waitUntil() waits on.
void wakeMain()
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
}

// Waits with the event loop running until done() (false when the time ran out): the loop sleeps
// until an event comes (a socket or process of this thread, a member thread's wakeMain(), the
// bound's timer) and done() is asked again after each.
bool waitUntil(const std::function<bool()> &done, int ms = kWaitMs)
{
    QElapsedTimer clock;
    clock.start();
    QTimer bound;
    bound.setSingleShot(true);
    bound.setTimerType(Qt::PreciseTimer);
    bound.start(ms);
    while (!done()) {
        if (clock.elapsed() >= ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// A process's CPU time (user + system, seconds) and resident memory (bytes), from /proc.
struct ProcessUse
{
    double cpuSeconds = 0;
    qint64 residentBytes = 0;
};

ProcessUse useOf(qint64 pid)
{
    ProcessUse use;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        // Fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
        const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (f.size() > 13)
            use.cpuSeconds = double(f.at(11).toLongLong() + f.at(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
    }
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (statm.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> f = statm.readAll().split(' ');
        if (f.size() > 1)
            use.residentBytes = f.at(1).toLongLong() * sysconf(_SC_PAGESIZE);
    }
    return use;
}

// The store the server runs on: the seeded store and `count` accounts with the bench's password.
bool seedStore(const QString &folder, int count, QString *error)
{
    if (!KivoLocalBackend::open(folder)) {
        *error = KivoLocalBackend::openError();
        return false;
    }
    // One salt for all: the hash is made once (the server still checks each sign-in).
    const QByteArray salt = KivoLocalBackend::newSalt();
    const QByteArray hash = KivoLocalBackend::passwordHash(QString::fromLatin1(kPassword), salt);
    bool ok = true;
    for (int i = 0; ok && i < count; ++i) {
        const QString name = QStringLiteral("Load %1").arg(i);
        ok = KivoLocalBackend::exec(QStringLiteral("INSERT INTO members (id, company_id, department_id, name, short_name, email,"
                                                   " pwd_salt, pwd_hash) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                                    {kFirstAccount + i, KivoLocalBackend::kDemoCompanyId, 2, name, name.left(1), mailOf(i),
                                     QString::fromLatin1(salt), QString::fromLatin1(hash)});
    }
    if (!ok)
        *error = QStringLiteral("the accounts could not be stored");
    KivoLocalBackend::close();
    return ok;
}

// What every member shares: the server, the meeting, the clock and each member's last intent.
struct Shared
{
    QUrl url;
    QString meeting;
    std::vector<std::atomic<qint64>> lastIntentNs;
    std::atomic<int> signedIn{0};
    std::atomic<int> joined{0};
    std::atomic<int> failed{0};
    std::atomic<qint64> received{0};
    std::atomic<qint64> refused{0};
    std::atomic<qint64> retried{0};
    explicit Shared(int count)
        : lastIntentNs(size_t(count))
    {
    }
};

// One member's connection, living on a worker thread.
class Member : public QObject
{
public:
    Member(Shared *shared, int index)
        : m_shared(shared)
        , m_index(index)
    {
        connect(&m_socket, &QWebSocket::connected, this, [this] {
            m_socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::hello()));
        });
        connect(&m_socket, &QWebSocket::textMessageReceived, this, &Member::onMessage);
        connect(&m_socket, &QWebSocket::disconnected, this, [this] {
            if (m_leaving)
                return;
            // Closed before its sign-in (too many connections of 127.0.0.1 in their
            // handshake): it connects again.
            if (m_loginId < 0 || signInMs == 0) {
                retryLater([this] { m_socket.open(m_shared->url); });
                return;
            }
            ++m_shared->failed;
            wakeMain();
        });
        m_retry.setSingleShot(true);
        m_retry.setTimerType(Qt::PreciseTimer);
        // Precise: coarse timers of many members would fire together, in bursts.
        m_tick.setTimerType(Qt::PreciseTimer);
        connect(&m_tick, &QTimer::timeout, this, &Member::tick);
    }

    std::vector<double> delaysMs;
    double signInMs = 0;
    double joinMs = 0;

    void start()
    {
        m_startNs = nowNs();
        m_socket.open(m_shared->url);
    }
    void join()
    {
        m_joinNs = nowNs();
        m_joinId = send(QStringLiteral("room_join"), {QVariantMap{{QStringLiteral("room"), m_shared->meeting}}});
    }
    void startSending(double perSecond, int phaseMs)
    {
        delaysMs.clear();
        QTimer::singleShot(phaseMs, this, [this, perSecond] {
            m_tick.start(int(1000 / perSecond));
            tick();
        });
    }
    void stopSending() { m_tick.stop(); }
    void leave()
    {
        m_leaving = true;
        m_socket.close();
    }

private:
    // Tries again after the member's next pause.
    void retryLater(const std::function<void()> &again)
    {
        ++m_shared->retried;
        m_retryMs = m_retryMs == 0 ? kFirstRetryMs : std::min(m_retryMs * 2, kLongestRetryMs);
        m_retry.disconnect();
        connect(&m_retry, &QTimer::timeout, this, again);
        m_retry.start(m_retryMs / 2 + int(QRandomGenerator::global()->bounded(m_retryMs / 2 + 1)));
    }
    void signIn()
    {
        m_loginId = send(QStringLiteral("kivo_appdc_user_login_by_mail"), {mailOf(m_index), QString::fromLatin1(kPassword)});
    }
    qint64 send(const QString &call, const QVariantList &args)
    {
        const qint64 id = m_nextId++;
        m_socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(id, call, args)));
        return id;
    }
    void tick()
    {
        const QString self = QString::number(kFirstAccount + m_index);
        switch (m_ticks++ % 3) {
        case 0:
            send(QStringLiteral("room_chat"), {QVariantMap{{QStringLiteral("text"), QStringLiteral("t:%1").arg(nowNs())}}});
            break;
        case 1:
            m_shared->lastIntentNs[size_t(m_index)] = nowNs();
            m_muted = !m_muted;
            send(QStringLiteral("room_mute"), {QVariantMap{{QStringLiteral("user"), self}, {QStringLiteral("mute"), m_muted}}});
            break;
        default:
            m_shared->lastIntentNs[size_t(m_index)] = nowNs();
            m_video = !m_video;
            send(QStringLiteral("room_video"), {QVariantMap{{QStringLiteral("user"), self}, {QStringLiteral("enable"), m_video}}});
            break;
        }
    }
    void onMessage(const QString &text)
    {
        const qint64 at = nowNs();
        const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
        if (o.contains(QStringLiteral("hello"))) {
            signIn();
            return;
        }
        if (!o.contains(QStringLiteral("push"))) {
            const qint64 id = qint64(o.value(QStringLiteral("id")).toDouble());
            const int error = o.value(QStringLiteral("error")).toInt();
            if (id == m_loginId && (error == KIVO_APPDC_ERR_BUSY || error == KIVO_APPDC_ERR_TOO_FREQUENT)) {
                // Too many sign-ins were being checked: again, on the same connection.
                retryLater([this] { signIn(); });
                return;
            }
            if (id == m_loginId || id == m_joinId) {
                if (error != 0) {
                    std::fprintf(stderr, "benchload: member %d: %s refused (%d)\n", m_index,
                                 id == m_loginId ? "sign-in" : "join", error);
                    ++m_shared->failed;
                } else if (id == m_loginId) {
                    signInMs = (at - m_startNs) / 1e6;
                    ++m_shared->signedIn;
                } else {
                    joinMs = (at - m_joinNs) / 1e6;
                    ++m_shared->joined;
                }
                wakeMain();
            } else if (error != 0) {
                ++m_shared->refused;
            }
            return;
        }
        if (o.value(QStringLiteral("push")).toString() != QLatin1String("room"))
            return;
        ++m_shared->received;
        const QString event = o.value(QStringLiteral("event")).toString();
        if (event == QLatin1String("chat")) {
            const QString line = o.value(QStringLiteral("message")).toObject().value(QStringLiteral("text")).toString();
            if (line.startsWith(QLatin1String("t:")))
                delaysMs.push_back((at - line.mid(2).toLongLong()) / 1e6);
        } else if (event == QLatin1String("member_state")) {
            const QString user = o.value(QStringLiteral("user")).toString();
            if (o.value(QStringLiteral("by")).toString() != user)
                return;
            const qint64 index = qint64(user.toUInt()) - kFirstAccount;
            if (index < 0 || index >= qint64(m_shared->lastIntentNs.size()))
                return;
            const qint64 sent = m_shared->lastIntentNs[size_t(index)];
            if (sent > 0)
                delaysMs.push_back((at - sent) / 1e6);
        }
    }

    Shared *m_shared;
    int m_index;
    QWebSocket m_socket;
    QTimer m_tick;
    QTimer m_retry;
    int m_retryMs = 0;
    qint64 m_nextId = 1;
    qint64 m_loginId = -1;
    qint64 m_joinId = -1;
    qint64 m_startNs = 0;
    qint64 m_joinNs = 0;
    int m_ticks = 0;
    bool m_muted = true;
    bool m_video = false;
    bool m_leaving = false;
};

// The members of one thread.
class Group
{
public:
    Group()
    {
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
        m_thread.start();
    }
    ~Group()
    {
        run([this] {
            for (Member *m : m_members)
                m->leave();
            qDeleteAll(m_members);
            m_members.clear();
        });
        m_thread.quit();
        m_thread.wait();
    }
    // Runs the function on the group's thread and waits for it.
    void run(const std::function<void()> &f)
    {
        QMetaObject::invokeMethod(m_context, f, Qt::BlockingQueuedConnection);
    }
    void add(Shared *shared, int index)
    {
        run([=] {
            auto *m = new Member(shared, index);
            m_members.push_back(m);
            m->start();
        });
    }
    void each(const std::function<void(Member *)> &f)
    {
        run([&] {
            for (Member *m : m_members)
                f(m);
        });
    }

private:
    QThread m_thread;
    QObject *m_context = nullptr;
    std::vector<Member *> m_members;
};

// The server program on the store, on 127.0.0.1; its pid and address once it listens.
class Server
{
public:
    bool start(const QString &program, const QString &store, const QString &folder)
    {
        const QString config = QDir(folder).filePath(QStringLiteral("rilo-server.ini"));
        QFile ini(config);
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        // Every member comes from 127.0.0.1 and sends as fast as the bench asks; the limits of
        // the whole server (password checks at once among them) are its defaults.
        ini.write("[server]\nconnections_per_address=0\nhandshakes_per_address=64\nrequests_per_second=1000\n"
                  "request_burst=1000\n");
        ini.close();
        m_process.start(program, {QStringLiteral("--config"), config, QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                                  QStringLiteral("--store"), store, QStringLiteral("--log"),
                                  QDir(folder).filePath(QStringLiteral("server.log"))});
        QByteArray said;
        if (!m_process.waitForStarted(20000)
            || !waitUntil([&] { return (said += m_process.readAllStandardOutput()).contains('\n') || m_process.state() == QProcess::NotRunning; })
            || !said.contains("ws://"))
            return false;
        url = QUrl(QString::fromUtf8(said.mid(said.indexOf("ws://")).trimmed()));
        return true;
    }
    qint64 pid() const { return m_process.processId(); }
    ~Server()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(20000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QUrl url;

private:
    QProcess m_process;
};

// One synchronous exchange on a connection of the main thread: the host schedules the meeting.
QString scheduleMeeting(const QUrl &url)
{
    QWebSocket socket;
    QList<QJsonObject> received;
    QObject::connect(&socket, &QWebSocket::textMessageReceived,
                     [&](const QString &m) { received.append(QJsonDocument::fromJson(m.toUtf8()).object()); });
    socket.open(url);
    if (!waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 20000))
        return {};
    const auto answer = [&](qint64 id) {
        QJsonObject found;
        waitUntil([&] {
            for (const QJsonObject &o : qAsConst(received))
                if (!o.contains(QStringLiteral("push")) && o.value(QStringLiteral("id")).toDouble() == id)
                    found = o;
            return !found.isEmpty();
        });
        return found;
    };
    socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::hello()));
    socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(
        1, QStringLiteral("kivo_appdc_user_login_by_mail"), {mailOf(0), QString::fromLatin1(kPassword)})));
    if (answer(1).value(QStringLiteral("error")).toInt() != 0)
        return {};
    QJsonObject body;
    body.insert(QStringLiteral("subject"), QStringLiteral("Load"));
    body.insert(QStringLiteral("begin_timestamp"), (QDateTime::currentMSecsSinceEpoch() / 60000 + 1) * 60000);
    body.insert(QStringLiteral("duration"), 60);
    socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(
        2, QStringLiteral("kivo_appdc_conference_create"), {QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))})));
    const QJsonObject created = answer(2);
    socket.close();
    return QJsonDocument::fromJson(created.value(QStringLiteral("text")).toString().toUtf8()).object().value(QStringLiteral("id")).toString();
}

struct Figures
{
    double signInMedian = 0, signInSlowest = 0, joinMedian = 0, joinSlowest = 0, allInMs = 0;
    double fanOutMedian = 0, fanOut99 = 0, eventsPerSecond = 0;
    double serverCpu = 0, clientCpu = 0, memoryPerMemberKiB = 0, memoryMiB = 0;
    qint64 refused = 0;
    qint64 retried = 0;
};

bool runOnce(const QString &program, const QString &store, int count, double rate, int seconds, int threads, Figures *out)
{
    QTemporaryDir folder;
    Server server;
    if (!server.start(program, store, folder.path())) {
        std::fprintf(stderr, "benchload: the server did not start\n");
        return false;
    }
    const QString meeting = scheduleMeeting(server.url);
    if (meeting.isEmpty()) {
        std::fprintf(stderr, "benchload: no meeting\n");
        return false;
    }
    const ProcessUse atStart = useOf(server.pid());
    Shared shared(count);
    shared.url = server.url;
    shared.meeting = meeting;
    std::vector<std::unique_ptr<Group>> groups;
    for (int t = 0; t < threads; ++t)
        groups.push_back(std::make_unique<Group>());
    for (int i = 0; i < count; ++i)
        groups[size_t(i % threads)]->add(&shared, i);
    if (!waitUntil([&] { return shared.signedIn + shared.failed >= count; }) || shared.failed > 0) {
        std::fprintf(stderr, "benchload: %d of %d signed in\n", int(shared.signedIn), count);
        return false;
    }
    const qint64 joinStart = nowNs();
    for (auto &g : groups)
        g->each([](Member *m) { m->join(); });
    if (!waitUntil([&] { return shared.joined + shared.failed >= count; }) || shared.failed > 0) {
        std::fprintf(stderr, "benchload: %d of %d joined\n", int(shared.joined), count);
        return false;
    }
    out->allInMs = (nowNs() - joinStart) / 1e6;
    // The joins' events settle: nothing more arrives for a while.
    for (qint64 seen = -1; seen != shared.received;) {
        seen = shared.received;
        waitUntil([] { return false; }, 300);
    }
    std::vector<double> signIns, joins;
    for (auto &g : groups)
        g->each([&](Member *m) {
            signIns.push_back(m->signInMs);
            joins.push_back(m->joinMs);
        });
    out->signInMedian = percentile(signIns, 0.5);
    out->signInSlowest = percentile(signIns, 1.0);
    out->joinMedian = percentile(joins, 0.5);
    out->joinSlowest = percentile(joins, 1.0);

    // Sending, each member at its own phase within the first period.
    const ProcessUse serverBefore = useOf(server.pid());
    const ProcessUse clientBefore = useOf(getpid());
    const qint64 receivedBefore = shared.received;
    const qint64 sendStart = nowNs();
    int index = 0;
    for (auto &g : groups)
        g->each([&](Member *m) { m->startSending(rate, int(1000.0 / rate * (index++ % count) / count)); });
    waitUntil([] { return false; }, seconds * 1000);
    for (auto &g : groups)
        g->each([](Member *m) { m->stopSending(); });
    const double sendSeconds = (nowNs() - sendStart) / 1e9;
    const ProcessUse serverAfter = useOf(server.pid());
    const ProcessUse clientAfter = useOf(getpid());
    // What is under way arrives.
    for (qint64 seen = -1; seen != shared.received;) {
        seen = shared.received;
        waitUntil([] { return false; }, 500);
    }
    std::vector<double> delays;
    for (auto &g : groups)
        g->each([&](Member *m) { delays.insert(delays.end(), m->delaysMs.begin(), m->delaysMs.end()); });
    out->fanOutMedian = percentile(delays, 0.5);
    out->fanOut99 = percentile(delays, 0.99);
    out->eventsPerSecond = (shared.received - receivedBefore) / sendSeconds;
    out->serverCpu = 100.0 * (serverAfter.cpuSeconds - serverBefore.cpuSeconds) / sendSeconds;
    out->clientCpu = 100.0 * (clientAfter.cpuSeconds - clientBefore.cpuSeconds) / sendSeconds;
    out->memoryMiB = serverAfter.residentBytes / 1048576.0;
    out->memoryPerMemberKiB = (serverAfter.residentBytes - atStart.residentBytes) / 1024.0 / count;
    out->refused = shared.refused;
    out->retried = shared.retried;
    groups.clear();
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("members"), QStringLiteral("member counts"), QStringLiteral("list"), QStringLiteral("10,50,200")});
    parser.addOption({QStringLiteral("rate"), QStringLiteral("messages per second of each member (chat and intents in turn)"),
                      QStringLiteral("n"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("how long the members send"), QStringLiteral("s"), QStringLiteral("10")});
    parser.addOption({QStringLiteral("threads"), QStringLiteral("threads of this program the members are spread over"),
                      QStringLiteral("n"), QStringLiteral("4")});
    parser.addOption({QStringLiteral("server"), QStringLiteral("the rilo-server program"), QStringLiteral("program"),
                      QCoreApplication::applicationDirPath() + QStringLiteral("/rilo-server")});
    parser.addOption({{QStringLiteral("compare"), QStringLiteral("baseline")},
                      QStringLiteral("a rilo-server program to compare with (an earlier build), run before it at every member count"),
                      QStringLiteral("program")});
    parser.process(app);
    QList<int> counts;
    for (const QString &text : parser.value(QStringLiteral("members")).split(QLatin1Char(',')))
        counts << text.toInt();
    const double rate = parser.value(QStringLiteral("rate")).toDouble();
    const int seconds = parser.value(QStringLiteral("seconds")).toInt();
    const int threads = std::max(1, parser.value(QStringLiteral("threads")).toInt());
    const int most = *std::max_element(counts.begin(), counts.end());
    if (most < 2 || rate <= 0 || seconds <= 0) {
        std::fprintf(stderr, "benchload: needs member counts of 2 or more, a rate and seconds\n");
        return 2;
    }
    QTemporaryDir root;
    std::printf("%d member(s) in one meeting, each sending %.2f message(s)/s (chat, microphone, camera in turn) for %d s,"
                " rilo-server on 127.0.0.1, members on %d thread(s) of this program\n",
                most, rate, seconds, threads);
    std::printf("%7s | %17s %7s %17s %9s | %17s %9s | %8s %8s %8s %9s %9s | %7s\n", "members", "sign-in ms med/max",
                "retried", "join ms med/max", "all in ms", "fan-out ms med/p99", "events/s", "srv cpu%", "us/event",
                "own cpu%", "srv MiB", "KiB/memb", "refused");
    std::fflush(stdout);
    // With a baseline program each member count runs on it first, then on the program measured,
    // each on a fresh store, and the ratios of the second to the first are printed.
    const QString baseline = parser.value(QStringLiteral("compare"));
    QList<QPair<QString, QString>> programs;
    if (!baseline.isEmpty())
        programs.append({QStringLiteral("base"), baseline});
    programs.append({baseline.isEmpty() ? QString() : QStringLiteral("this"), parser.value(QStringLiteral("server"))});
    Figures base;
    int runs = 0;
    for (const int count : counts) {
        QList<Figures> rows;
        for (const auto &program : qAsConst(programs)) {
            // Members leave without a word: the server would keep the meeting for the next run.
            const QString store = root.filePath(QStringLiteral("store-%1").arg(++runs));
            QString error;
            if (!QDir().mkpath(store) || !seedStore(store, count, &error)) {
                std::fprintf(stderr, "benchload: no store: %s\n", qPrintable(error));
                return 1;
            }
            Figures f;
            if (count < 2 || !runOnce(program.second, store, count, rate, seconds, threads, &f)) {
                std::fprintf(stderr, "benchload: the meeting of %d members failed (%s)\n", count, qPrintable(program.second));
                return 1;
            }
            if (base.fanOutMedian == 0) {
                base = f;
                base.serverCpu /= count;
            }
            // The server's CPU time per event delivered to a member.
            const double perEvent = f.eventsPerSecond > 0 ? f.serverCpu * 1e4 / f.eventsPerSecond : 0;
            std::printf("%7d | %8.1f %8.1f %7lld %8.1f %8.1f %9.0f | %8.2f %8.2f %9.0f | %8.1f %8.2f %8.1f %9.1f %9.1f | %7lld %s\n",
                        count, f.signInMedian, f.signInSlowest, static_cast<long long>(f.retried), f.joinMedian, f.joinSlowest, f.allInMs, f.fanOutMedian,
                        f.fanOut99, f.eventsPerSecond, f.serverCpu, perEvent, f.clientCpu, f.memoryMiB,
                        f.memoryPerMemberKiB, static_cast<long long>(f.refused), qPrintable(program.first));
            std::fflush(stdout);
            rows.append(f);
        }
        const Figures &f = rows.last();
        std::printf("%7s   fan-out median x%.2f, server CPU per member x%.2f of the first row\n", "",
                    f.fanOutMedian / base.fanOutMedian, base.serverCpu > 0 ? f.serverCpu / count / base.serverCpu : 0.0);
        if (rows.size() == 2) {
            const Figures &b = rows.first();
            const auto ratio = [](double now, double before) { return before > 0 ? now / before : 0.0; };
            std::printf("%7s   this/base: fan-out median x%.2f p99 x%.2f, sign-in median x%.2f slowest x%.2f,"
                        " join median x%.2f slowest x%.2f, server CPU x%.2f\n",
                        "", ratio(f.fanOutMedian, b.fanOutMedian), ratio(f.fanOut99, b.fanOut99),
                        ratio(f.signInMedian, b.signInMedian), ratio(f.signInSlowest, b.signInSlowest),
                        ratio(f.joinMedian, b.joinMedian), ratio(f.joinSlowest, b.joinSlowest), ratio(f.serverCpu, b.serverCpu));
        }
        std::fflush(stdout);
    }
    return 0;
}
