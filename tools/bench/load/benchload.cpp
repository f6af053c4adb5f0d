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
//    to show which side is the limit; and how long the (busiest) server's event loop was ready
//    but waited for a CPU, which on a loaded machine delays every event whatever the server does;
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
// With --meetings M the members are spread over M meetings (member i in meeting i mod M). With
// --servers N (2 or more) the store is a PostgreSQL database (a server of this program's own,
// as the tests start it; as root it runs as postgres) and every member count runs twice: through
// one server, then through N servers on 127.0.0.1 to 127.0.0.N sharing that store (meeting m
// and its members at server m mod N, as a deployment sends a meeting's members to one server),
// each on a fresh database; each run prints its sign-in and fan-out median and 99th percentile
// and each server's CPU, and the ratios of the N-server run to the one-server run.
// After the N-server run's sending, the owner of a running meeting is killed (SIGKILL) five
// times (the owner of meeting 1, 2, ... in turn; the killed server starts again at its address
// between kills): its meetings' members go back as clients do (the next server of their list,
// with their session, then where a join is sent), and the time from the kill until all of them
// are in their meetings again and have heard a line sent there is printed for each kill, with
// the median.
//
// With --store-folders A,B every member count runs once with its store in each of those folders,
// in turn (e.g. a disk's and a tmpfs's, to tell the disk's syncs from the server's own time), and
// the ratios of the last to the first are printed.
//
// --server-cpus pins the servers to those cores (taskset), --kills sets how many owners are
// killed (0: none); run this program itself under taskset on other cores, so that the two do
// not take each other's CPU, and read the load average printed with each run.
// A chat line's timeline is printed too: from its send to the first member that had it and to the
// last, and the first to the last. A member's receipt is timed when its thread reads it, so a
// member thread that waits for a CPU (printed beside it) delays the receipts it has, whatever the
// server did: on a shared machine whose kernel groups processes by session (autogroup), run this
// program in a session of its own given a higher weight, which the servers it starts share, e.g.
//   setsid sh -c 'echo -10 > /proc/self/autogroup; exec taskset -c 2-5 build/bin/benchload ...'
// The header tells the scheduling group this program runs in.
//
//   build/bin/benchload [--members 10,50,200] [--meetings 1] [--servers 1] [--rate 1]
//                       [--seconds 10] [--threads 4] [--server PROGRAM] [--compare PROGRAM]
//                       [--server-cpus 6,7] [--kills 5] [--store-folders /var/tmp,/dev/shm]
//   e.g. build/bin/benchload --members 600 --meetings 30 --servers 3

#include "platform/kivoappdc/kivoappdcerrors.h"
#include "platform/kivoappdc/kivoappdcwire.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "server/riloeventdispatcher.h"
#include "tests/support/kivotestpostgres.h"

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
#include <QSet>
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
#include <unordered_map>
#include <vector>

#include <sys/syscall.h>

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

// The machine's load average over 1, 5 and 15 minutes, as /proc tells it.
QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readLine()).section(QLatin1Char(' '), 0, 2);
}

// A process's CPU time (user + system, seconds) and resident memory (bytes), from /proc.
struct ProcessUse
{
    double cpuSeconds = 0;
    qint64 residentBytes = 0;
};

// CPU time (user + system, seconds) from a stat file of /proc (a process's or a thread's).
double cpuSecondsIn(const QString &path)
{
    QFile stat(path);
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // Fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
    const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return f.size() > 13 ? double(f.at(11).toLongLong() + f.at(12).toLongLong()) / double(sysconf(_SC_CLK_TCK)) : 0;
}

// A thread of this process: its CPU time (seconds).
double threadCpuOf(qint64 tid)
{
    return cpuSecondsIn(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
}

ProcessUse useOf(qint64 pid)
{
    ProcessUse use;
    use.cpuSeconds = cpuSecondsIn(QStringLiteral("/proc/%1/stat").arg(pid));
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (statm.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> f = statm.readAll().split(' ');
        if (f.size() > 1)
            use.residentBytes = f.at(1).toLongLong() * sysconf(_SC_PAGESIZE);
    }
    return use;
}

// How long the process's main thread (a server's event loop) was ready to run but waited for a
// CPU, in seconds, from /proc (0 when the kernel does not tell): on a busy machine a server's
// events wait there whatever the server does.
double runQueueWaitOf(qint64 pid, qint64 tid = 0)
{
    QFile stat(tid > 0 ? QStringLiteral("/proc/%1/task/%2/schedstat").arg(pid).arg(tid) : QStringLiteral("/proc/%1/schedstat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> f = stat.readAll().simplified().split(' ');
    return f.size() > 1 ? f.at(1).toLongLong() / 1e9 : 0;
}

// The store the server runs on: the seeded store and `count` accounts with the bench's password.
bool seedStore(const QString &folder, const KivoStoreServer &database, int count, QString *error)
{
    KivoLocalBackend::setStoreServer(database);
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
    KivoLocalBackend::setStoreServer(KivoStoreServer());
    return ok;
}

// What every member shares: the server, the meeting, the clock and each member's last intent.
struct Shared
{
    QList<QUrl> urls;        // the servers
    QStringList meetings;    // member i is in meeting i mod their count, at server (i mod it) mod theirs
    QUrl urlOf(int index) const { return urls.at((index % meetings.size()) % urls.size()); }
    QString meetingOf(int index) const { return meetings.at(index % meetings.size()); }
    std::vector<std::atomic<qint64>> lastIntentNs;
    std::atomic<int> signedIn{0};
    std::atomic<int> joined{0};
    std::atomic<int> failed{0};
    std::atomic<qint64> received{0};
    std::atomic<qint64> refused{0};
    std::atomic<qint64> retried{0};
    // The owner's SIGKILL: members whose server went away go back (the next server of the list,
    // then where a join is sent), counted once in the room again; then a line "r:<round>" sent in
    // each of their meetings is heard by each of them (the last receipt's time kept).
    std::atomic<bool> goBack{false};
    std::atomic<int> round{0};
    std::atomic<int> back{0};
    std::atomic<int> heard{0};
    std::atomic<qint64> lastHeardNs{0};
    std::atomic<int> storeRefused{0}; // joins again refused by the store (tried again)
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
        m_retry.setSingleShot(true);
        m_retry.setTimerType(Qt::PreciseTimer);
        // Precise: coarse timers of many members would fire together, in bursts.
        m_tick.setTimerType(Qt::PreciseTimer);
        connect(&m_tick, &QTimer::timeout, this, &Member::tick);
    }

    std::vector<double> delaysMs;
    // Each chat line of the sending heard: its send time and when this member had it.
    std::vector<std::pair<qint64, qint64>> lineReceipts;
    double signInMs = 0;
    double joinMs = 0;

    ~Member() { delete m_socket; }
    void start()
    {
        m_startNs = nowNs();
        m_at = m_shared->urlOf(m_index);
        open(m_at);
    }
    // The server it is connected to (or trying).
    QUrl at() const { return m_at; }
    int meeting() const { return m_index % m_shared->meetings.size(); }
    int index() const { return m_index; }
    // A line of the round in its meeting.
    void probe(int round) { send(QStringLiteral("room_chat"), {QVariantMap{{QStringLiteral("text"), QStringLiteral("r:%1").arg(round)}}}); }
    void join()
    {
        m_joinNs = nowNs();
        m_joinId = send(QStringLiteral("room_join"), {QVariantMap{{QStringLiteral("room"), m_shared->meetingOf(m_index)}}});
    }
    void startSending(double perSecond, int phaseMs)
    {
        delaysMs.clear();
        lineReceipts.clear();
        QTimer::singleShot(phaseMs, this, [this, perSecond] {
            m_tick.start(int(1000 / perSecond));
            tick();
        });
    }
    void stopSending() { m_tick.stop(); }
    void leave()
    {
        m_leaving = true;
        m_socket->close();
    }

private:
    // A connection of its own for each server it goes to; the earlier one is dropped unheard.
    void open(const QUrl &url)
    {
        if (m_socket) {
            m_socket->disconnect(this);
            m_socket->abort();
            m_socket->deleteLater();
        }
        m_at = url;
        m_socket = new QWebSocket;
        connect(m_socket, &QWebSocket::connected, this, [this] {
            m_socket->sendTextMessage(QString::fromUtf8(KivoAppDCWire::hello(KivoAppDCWire::version(), m_token)));
        });
        connect(m_socket, &QWebSocket::textMessageReceived, this, &Member::onMessage);
        connect(m_socket, &QWebSocket::disconnected, this, &Member::onClosed);
        // A connection refused (its server is gone) ends without a disconnect.
        connect(m_socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, [this] {
            if (m_socket->state() == QAbstractSocket::UnconnectedState)
                onClosed();
        });
        m_socket->open(url);
    }
    void onClosed()
    {
        if (m_leaving || m_retry.isActive())
            return;
        // Closed before its sign-in (too many connections of 127.0.0.1 in their handshake): it
        // connects again.
        if (m_loginId < 0 || signInMs == 0) {
            retryLater([this] { open(m_at); });
            return;
        }
        if (!m_shared->goBack) {
            ++m_shared->failed;
            wakeMain();
            return;
        }
        // Its server went away (or would not have it): the next of the list, at once the first
        // time, after a pause when that one refused too.
        const int next = (m_shared->urls.indexOf(m_at) + 1) % m_shared->urls.size();
        if (!m_away) {
            m_away = true;
            m_retryMs = 0;
            open(m_shared->urls.at(next));
            return;
        }
        retryLater([this, next] { open(m_shared->urls.at(next)); });
    }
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
        m_socket->sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(id, call, args)));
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
    // A value of a text member of the frame ("name":"value") that it names once: empty when it
    // is not there, or there more than once (then the frame is parsed as a whole).
    static QStringView onlyValueOf(const QString &text, QLatin1String key)
    {
        const int at = text.indexOf(key);
        if (at < 0 || text.indexOf(key, at + key.size()) >= 0)
            return {};
        const int from = at + key.size();
        const int to = text.indexOf(QLatin1Char('"'), from);
        return to < 0 ? QStringView() : QStringView(text).mid(from, to - from);
    }
    // The sending's room events (nearly all that arrives) read without parsing the frame: a
    // member thread's own work on one receipt delays every receipt after it, so the parse of
    // every frame made the member threads, not the server, the limit of the fan-out measured.
    // False for any other frame (read as a whole then).
    bool tookRoomEvent(const QString &text, qint64 at)
    {
        if (!text.contains(QLatin1String("\"push\":\"room\"")))
            return false;
        if (text.contains(QLatin1String("\"event\":\"chat\""))) {
            const QStringView line = onlyValueOf(text, QLatin1String("\"text\":\"t:"));
            bool ok = false;
            const qint64 sent = line.toLongLong(&ok);
            if (!ok)
                return false;
            ++m_shared->received;
            delaysMs.push_back((at - sent) / 1e6);
            lineReceipts.emplace_back(sent, at);
            return true;
        }
        if (!text.contains(QLatin1String("\"event\":\"member_state\"")))
            return false;
        const QStringView user = onlyValueOf(text, QLatin1String("\"user\":\""));
        const QStringView by = onlyValueOf(text, QLatin1String("\"by\":\""));
        if (user.isEmpty() || by.isEmpty())
            return false;
        ++m_shared->received;
        if (by != user)
            return true;
        const qint64 index = qint64(user.toUInt()) - kFirstAccount;
        if (index < 0 || index >= qint64(m_shared->lastIntentNs.size()))
            return true;
        const qint64 sent = m_shared->lastIntentNs[size_t(index)];
        if (sent > 0)
            delaysMs.push_back((at - sent) / 1e6);
        return true;
    }
    void onMessage(const QString &text)
    {
        const qint64 at = nowNs();
        if (tookRoomEvent(text, at))
            return;
        const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
        if (o.contains(QStringLiteral("hello"))) {
            // Back with its session: straight to the meeting.
            if (m_away && o.value(QStringLiteral("signed_in")).toBool())
                join();
            else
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
            if (m_away && id == m_loginId && error == 0) {
                join();
                return;
            }
            if (m_away && id == m_joinId) {
                const QUrl owner(o.value(QStringLiteral("record")).toObject().value(QStringLiteral("server")).toString());
                if (error == 0) {
                    m_away = false;
                    ++m_shared->back;
                    wakeMain();
                } else if (error == KIVO_APPDC_ERR_ELSEWHERE && owner.isValid() && !owner.isEmpty()) {
                    open(owner);
                } else if (error == KIVO_APPDC_ERR_ELSEWHERE || error == KIVO_APPDC_ERR_STORE) {
                    // Its owner is not known yet, or the store failed it: again after a pause.
                    if (error == KIVO_APPDC_ERR_STORE)
                        ++m_shared->storeRefused;
                    retryLater([this] { join(); });
                } else {
                    std::fprintf(stderr, "benchload: member %d: join again refused (%d)\n", m_index, error);
                    ++m_shared->failed;
                    wakeMain();
                }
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
        if (o.value(QStringLiteral("push")).toString() == QLatin1String("session")) {
            m_token = o.value(QStringLiteral("token")).toString();
            return;
        }
        if (o.value(QStringLiteral("push")).toString() != QLatin1String("room"))
            return;
        ++m_shared->received;
        const QString event = o.value(QStringLiteral("event")).toString();
        if (event == QLatin1String("chat")) {
            const QString line = o.value(QStringLiteral("message")).toObject().value(QStringLiteral("text")).toString();
            if (line.startsWith(QLatin1String("t:"))) {
                const qint64 sent = line.mid(2).toLongLong();
                delaysMs.push_back((at - sent) / 1e6);
                lineReceipts.emplace_back(sent, at);
            }
            if (line == QStringLiteral("r:%1").arg(m_shared->round) && m_heardRound != m_shared->round) {
                m_heardRound = m_shared->round;
                qint64 last = m_shared->lastHeardNs;
                while (last < at && !m_shared->lastHeardNs.compare_exchange_weak(last, at)) {
                }
                ++m_shared->heard;
                wakeMain();
            }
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
    QWebSocket *m_socket = nullptr;
    QUrl m_at;
    QString m_token;
    bool m_away = false;
    int m_heardRound = 0;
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
        // The server's own event loop (epoll): Qt's asks the kernel about every socket of the
        // thread at each turn, which with a hundred members a thread is most of its work.
        m_thread.setEventDispatcher(new RiloEventDispatcher);
        m_context->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
        m_thread.start();
        run([this] { m_tid = qint64(syscall(SYS_gettid)); });
    }
    // The thread's id in /proc/self/task.
    qint64 tid() const { return m_tid; }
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
    qint64 m_tid = 0;
};

// The server program on the store, on 127.0.0.1; its pid and address once it listens.
class Server
{
public:
    // On that loopback address; the store in the folder, or in the database when it is set.
    // On those cores when `cpus` names some (taskset, which becomes the server: same pid).
    bool start(const QString &program, const QString &store, const QString &folder, const QString &address,
               const KivoStoreServer &database, const QString &cpus = QString())
    {
        const QString config = QDir(folder).filePath(QStringLiteral("rilo-server.ini"));
        QFile ini(config);
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        // Owner-only: it may hold the database's password.
        ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Every member comes from 127.0.0.1 and sends as fast as the bench asks; the limits of
        // the whole server (password checks at once among them) are its defaults.
        ini.write("[server]\nconnections_per_address=0\nhandshakes_per_address=64\nrequests_per_second=1000\n"
                  "request_burst=1000\n");
        if (database.isSet())
            ini.write(QStringLiteral("[postgresql]\nhost=%1\nport=%2\ndatabase=%3\nuser=%4\npassword=%5\n")
                          .arg(database.host)
                          .arg(database.port)
                          .arg(database.database, database.user, database.password)
                          .toUtf8());
        ini.close();
        m_program = cpus.isEmpty() ? program : QStringLiteral("taskset");
        m_arguments = QStringList{QStringLiteral("--config"), config, QStringLiteral("--listen"), address + QStringLiteral(":0"),
                                  QStringLiteral("--store"), store, QStringLiteral("--log"),
                                  QDir(folder).filePath(QStringLiteral("server.log"))};
        if (!cpus.isEmpty())
            m_arguments = QStringList{QStringLiteral("-c"), cpus, program} + m_arguments;
        return run();
    }
    // Killed at once, as a crash or a power cut ends it.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // Again after kill(), at the address it had.
    bool restart()
    {
        m_arguments[m_arguments.indexOf(QStringLiteral("--listen")) + 1] = QStringLiteral("%1:%2").arg(url.host()).arg(url.port());
        return run();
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
    bool run()
    {
        m_process.start(m_program, m_arguments);
        QByteArray said;
        if (!m_process.waitForStarted(20000)
            || !waitUntil([&] { return (said += m_process.readAllStandardOutput()).contains('\n') || m_process.state() == QProcess::NotRunning; })
            || !said.contains("ws://"))
            return false;
        url = QUrl(QString::fromUtf8(said.mid(said.indexOf("ws://")).trimmed()));
        return true;
    }

    QString m_program;
    QStringList m_arguments;
    QProcess m_process;
};

// One synchronous exchange on a connection of the main thread: the host schedules the meetings.
QStringList scheduleMeetings(const QUrl &url, int count)
{
    QWebSocket socket;
    QList<QJsonObject> received;
    QObject::connect(&socket, &QWebSocket::textMessageReceived,
                     [&](const QString &m) { received.append(QJsonDocument::fromJson(m.toUtf8()).object()); });
    socket.open(url);
    if (!waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 20000))
        return {};
    QStringList meetings;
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
    for (int m = 0; m < count; ++m) {
        QJsonObject body;
        body.insert(QStringLiteral("subject"), QStringLiteral("Load %1").arg(m));
        body.insert(QStringLiteral("begin_timestamp"), (QDateTime::currentMSecsSinceEpoch() / 60000 + 1) * 60000);
        body.insert(QStringLiteral("duration"), 60);
        socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(
            2 + m, QStringLiteral("kivo_appdc_conference_create"), {QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))})));
        const QString id = QJsonDocument::fromJson(answer(2 + m).value(QStringLiteral("text")).toString().toUtf8())
                               .object()
                               .value(QStringLiteral("id"))
                               .toString();
        if (id.isEmpty())
            return {};
        meetings.append(id);
    }
    socket.close();
    return meetings;
}

struct Figures
{
    double signInMedian = 0, signInP99 = 0, signInSlowest = 0, joinMedian = 0, joinSlowest = 0, allInMs = 0;
    QList<double> serverCpus; // each server's, percent of one core
    double fanOutMedian = 0, fanOut99 = 0, eventsPerSecond = 0;
    // One chat line's fan-out: from its send to the first member that had it, to the last, and
    // from the first to the last (lines every member had), median and 99th percentile.
    double firstMedian = 0, first99 = 0, lastMedian = 0, last99 = 0, spreadMedian = 0, spread99 = 0;
    // This program's busiest member thread over the sending: percent of one core used, and of
    // the time it was ready but waited for a CPU (members' receipts wait with it).
    double threadBusy = 0, threadWait = 0;
    double serverCpu = 0, clientCpu = 0, memoryPerMemberKiB = 0, memoryMiB = 0;
    // The busiest server's event loop: percent of the sending time it waited for a CPU.
    double serverWait = 0;
    qint64 refused = 0;
    qint64 retried = 0;
    QList<double> awayMs; // each owner's SIGKILL: until its meetings' members were back and heard a line
    QList<int> movedMembers; // members of the killed server's meetings, each kill
    int storeRefused = 0;  // joins again the store refused (tried again), in all kills
};

// The run's shape: its members, meetings and servers.
struct Shape
{
    int members = 0;
    int meetings = 1;
    int servers = 1;
    double rate = 1;
    int seconds = 10;
    int threads = 4;
    // The cores the servers run on (taskset's list; empty: any), and the owners killed after
    // the sending of several servers.
    QString serverCpus;
    int kills = 5;
};

// The owner of meeting k mod M is killed (SIGKILL) in round k (1..kills): the time from the kill
// until every member of the meetings it served is in its meeting again (at another server) and
// has heard a line sent there after the last came back. The killed server starts again between
// rounds, at its address.
bool killOwners(std::vector<std::unique_ptr<Server>> &servers, std::vector<std::unique_ptr<Group>> &groups, Shared *shared,
                int kills, Figures *out)
{
    shared->goBack = true;
    for (int round = 1; round <= kills; ++round) {
        const int meeting = (round - 1) % shared->meetings.size();
        QUrl owner;
        for (auto &g : groups)
            g->each([&](Member *m) {
                if (m->meeting() == meeting)
                    owner = m->at();
            });
        const auto victim = std::find_if(servers.begin(), servers.end(), [&](const auto &s) { return s->url == owner; });
        if (victim == servers.end()) {
            std::fprintf(stderr, "benchload: the owner of meeting %d is not one of the servers\n", meeting + 1);
            return false;
        }
        int moved = 0;
        QSet<int> meetings;
        for (auto &g : groups)
            g->each([&](Member *m) {
                if (m->at() == owner) {
                    ++moved;
                    meetings.insert(m->meeting());
                }
            });
        shared->back = 0;
        shared->heard = 0;
        shared->lastHeardNs = 0;
        shared->round = round;
        const qint64 killedNs = nowNs();
        (*victim)->kill();
        if (!waitUntil([&] { return shared->back + shared->failed >= moved; }) || shared->failed > 0) {
            std::fprintf(stderr, "benchload: %d of %d members back after the kill\n", int(shared->back), moved);
            return false;
        }
        // One line in each of those meetings, from a member that came back.
        QSet<int> sent;
        for (auto &g : groups)
            g->each([&](Member *m) {
                if (meetings.contains(m->meeting()) && !sent.contains(m->meeting())) {
                    sent.insert(m->meeting());
                    m->probe(round);
                }
            });
        if (!waitUntil([&] { return shared->heard >= moved; })) {
            std::fprintf(stderr, "benchload: %d of %d members heard the line after the kill\n", int(shared->heard), moved);
            return false;
        }
        out->awayMs.append((shared->lastHeardNs - killedNs) / 1e6);
        out->storeRefused = shared->storeRefused;
        out->movedMembers.append(moved);
        if (!(*victim)->restart()) {
            std::fprintf(stderr, "benchload: the killed server did not start again\n");
            return false;
        }
    }
    shared->goBack = false;
    return true;
}

bool runOnce(const QString &program, const QString &store, const KivoStoreServer &database, const Shape &shape, Figures *out)
{
    const int count = shape.members;
    const double rate = shape.rate;
    const int seconds = shape.seconds;
    const int threads = shape.threads;
    QTemporaryDir folder;
    std::vector<std::unique_ptr<Server>> servers;
    Shared shared(count);
    for (int k = 0; k < shape.servers; ++k) {
        const QString own = folder.filePath(QStringLiteral("server-%1").arg(k + 1));
        QDir().mkpath(own);
        // Each server's own files beside the shared store (the one server alone: the store's folder).
        const QString files = shape.servers == 1 ? store : own + QStringLiteral("/store");
        QDir().mkpath(files);
        servers.push_back(std::make_unique<Server>());
        if (!servers.back()->start(program, files, own, QStringLiteral("127.0.0.%1").arg(k + 1), database, shape.serverCpus)) {
            std::fprintf(stderr, "benchload: server %d did not start\n", k + 1);
            return false;
        }
        shared.urls.append(servers.back()->url);
    }
    shared.meetings = scheduleMeetings(shared.urls.constFirst(), shape.meetings);
    if (shared.meetings.size() != shape.meetings) {
        std::fprintf(stderr, "benchload: no meeting\n");
        return false;
    }
    const auto useOfServers = [&] {
        QList<ProcessUse> uses;
        for (const auto &server : servers)
            uses.append(useOf(server->pid()));
        return uses;
    };
    const auto residentOf = [](const QList<ProcessUse> &uses) {
        qint64 bytes = 0;
        for (const ProcessUse &u : uses)
            bytes += u.residentBytes;
        return bytes;
    };
    const QList<ProcessUse> atStart = useOfServers();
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
    // The first member of each meeting first, one at a time (the server takes the meeting up
    // then), the others all at once.
    for (int m = 0; m < shared.meetings.size(); ++m) {
        const int before = shared.joined;
        for (auto &g : groups)
            g->each([&](Member *member) {
                if (member->index() == m)
                    member->join();
            });
        if (!waitUntil([&] { return shared.joined + shared.failed > before; }) || shared.failed > 0) {
            std::fprintf(stderr, "benchload: the first member of meeting %d did not join\n", m + 1);
            return false;
        }
    }
    for (auto &g : groups)
        g->each([&](Member *m) {
            if (m->index() >= shared.meetings.size())
                m->join();
        });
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
    out->signInP99 = percentile(signIns, 0.99);
    out->signInSlowest = percentile(signIns, 1.0);
    out->joinMedian = percentile(joins, 0.5);
    out->joinSlowest = percentile(joins, 1.0);

    // Sending, each member at its own phase within the first period.
    const QList<ProcessUse> serverBefore = useOfServers();
    std::vector<double> waitBefore;
    for (const auto &server : servers)
        waitBefore.push_back(runQueueWaitOf(server->pid()));
    const ProcessUse clientBefore = useOf(getpid());
    std::vector<std::pair<double, double>> threadsBefore; // each member thread's CPU and wait
    for (auto &g : groups)
        threadsBefore.emplace_back(threadCpuOf(g->tid()), runQueueWaitOf(getpid(), g->tid()));
    const qint64 receivedBefore = shared.received;
    const qint64 sendStart = nowNs();
    int index = 0;
    for (auto &g : groups)
        g->each([&](Member *m) { m->startSending(rate, int(1000.0 / rate * (index++ % count) / count)); });
    waitUntil([] { return false; }, seconds * 1000);
    for (auto &g : groups)
        g->each([](Member *m) { m->stopSending(); });
    const double sendSeconds = (nowNs() - sendStart) / 1e9;
    const QList<ProcessUse> serverAfter = useOfServers();
    for (size_t k = 0; k < servers.size(); ++k)
        out->serverWait = std::max(out->serverWait, 100.0 * (runQueueWaitOf(servers[k]->pid()) - waitBefore[k]) / sendSeconds);
    const ProcessUse clientAfter = useOf(getpid());
    for (size_t t = 0; t < groups.size(); ++t) {
        out->threadBusy = std::max(out->threadBusy, 100.0 * (threadCpuOf(groups[t]->tid()) - threadsBefore[t].first) / sendSeconds);
        out->threadWait = std::max(out->threadWait,
                                   100.0 * (runQueueWaitOf(getpid(), groups[t]->tid()) - threadsBefore[t].second) / sendSeconds);
    }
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
    // Each line's first and last receipt, over the members of its meeting that had it.
    struct Line
    {
        qint64 first = 0, last = 0;
        int heard = 0;
    };
    std::unordered_map<qint64, Line> lines;
    for (auto &g : groups)
        g->each([&](Member *m) {
            for (const auto &r : m->lineReceipts) {
                Line &l = lines[r.first];
                l.first = l.heard == 0 ? r.second : std::min(l.first, r.second);
                l.last = std::max(l.last, r.second);
                ++l.heard;
            }
        });
    const int perMeeting = count / std::max(1, int(shared.meetings.size()));
    std::vector<double> firsts, lasts, spreads;
    for (const auto &line : lines) {
        if (line.second.heard < perMeeting)
            continue;
        firsts.push_back((line.second.first - line.first) / 1e6);
        lasts.push_back((line.second.last - line.first) / 1e6);
        spreads.push_back((line.second.last - line.second.first) / 1e6);
    }
    out->firstMedian = percentile(firsts, 0.5);
    out->first99 = percentile(firsts, 0.99);
    out->lastMedian = percentile(lasts, 0.5);
    out->last99 = percentile(lasts, 0.99);
    out->spreadMedian = percentile(spreads, 0.5);
    out->spread99 = percentile(spreads, 0.99);
    out->eventsPerSecond = (shared.received - receivedBefore) / sendSeconds;
    out->serverCpu = 0;
    for (int k = 0; k < serverAfter.size(); ++k) {
        out->serverCpus.append(100.0 * (serverAfter.at(k).cpuSeconds - serverBefore.at(k).cpuSeconds) / sendSeconds);
        out->serverCpu += out->serverCpus.last();
    }
    out->clientCpu = 100.0 * (clientAfter.cpuSeconds - clientBefore.cpuSeconds) / sendSeconds;
    out->memoryMiB = residentOf(serverAfter) / 1048576.0;
    out->memoryPerMemberKiB = (residentOf(serverAfter) - residentOf(atStart)) / 1024.0 / count;
    out->refused = shared.refused;
    out->retried = shared.retried;
    if (shape.servers > 1 && shape.kills > 0 && !killOwners(servers, groups, &shared, shape.kills, out))
        return false;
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
    parser.addOption({QStringLiteral("meetings"), QStringLiteral("meetings the members are spread over"), QStringLiteral("n"),
                      QStringLiteral("1")});
    parser.addOption({QStringLiteral("servers"),
                      QStringLiteral("servers on one PostgreSQL store: each count runs through one, then through this many"),
                      QStringLiteral("n"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("rate"), QStringLiteral("messages per second of each member (chat and intents in turn)"),
                      QStringLiteral("n"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("how long the members send"), QStringLiteral("s"), QStringLiteral("10")});
    parser.addOption({QStringLiteral("server-cpus"), QStringLiteral("the cores the servers run on (taskset's list, e.g. 6,7)"),
                      QStringLiteral("list")});
    parser.addOption({QStringLiteral("kills"), QStringLiteral("owners killed after the sending of several servers"),
                      QStringLiteral("n"), QStringLiteral("5")});
    parser.addOption({QStringLiteral("threads"), QStringLiteral("threads of this program the members are spread over"),
                      QStringLiteral("n"), QStringLiteral("4")});
    parser.addOption({QStringLiteral("server"), QStringLiteral("the rilo-server program"), QStringLiteral("program"),
                      QCoreApplication::applicationDirPath() + QStringLiteral("/rilo-server")});
    parser.addOption({QStringLiteral("store-folders"),
                      QStringLiteral("folders the store goes in, each member count run once in each in turn"
                                     " (e.g. a disk's and a tmpfs's)"),
                      QStringLiteral("list")});
    parser.addOption({{QStringLiteral("compare"), QStringLiteral("baseline")},
                      QStringLiteral("a rilo-server program to compare with (an earlier build), run before it at every member count"),
                      QStringLiteral("program")});
    parser.process(app);
    QList<int> counts;
    for (const QString &text : parser.value(QStringLiteral("members")).split(QLatin1Char(',')))
        counts << text.toInt();
    Shape shape;
    shape.rate = parser.value(QStringLiteral("rate")).toDouble();
    shape.seconds = parser.value(QStringLiteral("seconds")).toInt();
    shape.threads = std::max(1, parser.value(QStringLiteral("threads")).toInt());
    shape.meetings = parser.value(QStringLiteral("meetings")).toInt();
    shape.serverCpus = parser.value(QStringLiteral("server-cpus"));
    shape.kills = std::max(0, parser.value(QStringLiteral("kills")).toInt());
    const int serverCount = parser.value(QStringLiteral("servers")).toInt();
    const int most = *std::max_element(counts.begin(), counts.end());
    const int least = *std::min_element(counts.begin(), counts.end());
    if (least < 2 || shape.rate <= 0 || shape.seconds <= 0 || shape.meetings < 1 || least < 2 * shape.meetings
        || serverCount < 1 || serverCount > 250) {
        std::fprintf(stderr, "benchload: needs member counts of 2 or more (two per meeting at least), a rate, seconds,"
                             " 1 meeting or more and 1 to 250 servers\n");
        return 2;
    }
    const QString baseline = parser.value(QStringLiteral("compare"));
    const QStringList storeFolders = parser.value(QStringLiteral("store-folders")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (serverCount > 1 && (!baseline.isEmpty() || !storeFolders.isEmpty())) {
        std::fprintf(stderr, "benchload: --servers compares one server with several: not with --compare or --store-folders too\n");
        return 2;
    }
    if (!baseline.isEmpty() && storeFolders.size() > 1) {
        std::fprintf(stderr, "benchload: --compare compares two programs: with one store folder at most\n");
        return 2;
    }
    // Several servers share a PostgreSQL store; the one-server run beside them uses one too.
    KivoTestPostgres postgres;
    if (serverCount > 1) {
        QString why;
        if (!postgres.start(&why)) {
            std::fprintf(stderr, "benchload: no PostgreSQL for several servers: %s\n", qPrintable(why));
            return 1;
        }
    }
    // The stores' folders: a temporary folder in each folder asked for (removed at the end), or
    // one in the system's temporary folder.
    std::vector<std::unique_ptr<QTemporaryDir>> roots;
    for (const QString &folder : storeFolders) {
        roots.push_back(std::make_unique<QTemporaryDir>(QDir(folder).filePath(QStringLiteral("benchload-XXXXXX"))));
        if (!roots.back()->isValid()) {
            std::fprintf(stderr, "benchload: no folder for the store in %s\n", qPrintable(folder));
            return 1;
        }
    }
    if (roots.empty())
        roots.push_back(std::make_unique<QTemporaryDir>());
    std::printf("%d member(s) in %d meeting(s), each sending %.2f message(s)/s (chat, microphone, camera in turn) for %d s,"
                " rilo-server on 127.0.0.1%s, members on %d thread(s) of this program\n",
                most, shape.meetings, shape.rate, shape.seconds,
                serverCount > 1 ? qPrintable(QStringLiteral(", then %1 on 127.0.0.1-%1, on PostgreSQL").arg(serverCount)) : "",
                shape.threads);
    {
        QFile group(QStringLiteral("/proc/self/autogroup"));
        if (group.open(QIODevice::ReadOnly))
            std::printf("scheduling group of this program and its servers: %s\n", group.readAll().trimmed().constData());
    }
    std::printf("%7s | %17s %7s %17s %9s | %17s %9s | %8s %8s %8s %9s %9s | %7s\n", "members", "sign-in ms med/max",
                "retried", "join ms med/max", "all in ms", "fan-out ms med/p99", "events/s", "srv cpu%", "us/event",
                "own cpu%", "srv MiB", "KiB/memb", "refused");
    std::fflush(stdout);
    // With a baseline program each member count runs on it first, then on the program measured,
    // each on a fresh store, and the ratios of the second to the first are printed; with several
    // servers, through one server first, then through them all.
    struct Run
    {
        QString label;
        QString program;
        int servers = 1;
        QTemporaryDir *root = nullptr; // where its store goes
    };
    QList<Run> programs;
    const QString program = parser.value(QStringLiteral("server"));
    QTemporaryDir *root = roots.front().get();
    if (!baseline.isEmpty())
        programs.append({QStringLiteral("base"), baseline, 1, root});
    if (serverCount > 1) {
        programs.append({QStringLiteral("1 server"), program, 1, root});
        programs.append({QStringLiteral("%1 servers").arg(serverCount), program, serverCount, root});
    } else if (storeFolders.size() > 1) {
        for (size_t k = 0; k < roots.size(); ++k)
            programs.append({QStringLiteral("store in %1").arg(storeFolders.at(int(k))), program, 1, roots[k].get()});
    } else {
        programs.append({baseline.isEmpty() ? QString() : QStringLiteral("this"), program, 1, root});
    }
    Figures base;
    int runs = 0;
    for (const int count : counts) {
        QList<Figures> rows;
        for (const Run &run : qAsConst(programs)) {
            // Members leave without a word: the server would keep the meeting for the next run.
            const QString store = run.root->filePath(QStringLiteral("store-%1").arg(++runs));
            QString error;
            KivoStoreServer database;
            if (postgres.isRunning()) {
                database = postgres.createDatabase(QStringLiteral("benchload_%1").arg(runs), &error);
                if (!database.isSet()) {
                    std::fprintf(stderr, "benchload: no database: %s\n", qPrintable(error));
                    return 1;
                }
            }
            if (!QDir().mkpath(store) || !seedStore(store, database, count, &error)) {
                std::fprintf(stderr, "benchload: no store: %s\n", qPrintable(error));
                return 1;
            }
            Figures f;
            Shape now = shape;
            now.members = count;
            now.servers = run.servers;
            if (!runOnce(run.program, store, database, now, &f)) {
                std::fprintf(stderr, "benchload: the meetings of %d members failed (%s)\n", count, qPrintable(run.program));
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
                        f.memoryPerMemberKiB, static_cast<long long>(f.refused), qPrintable(run.label));
            std::printf("%7s   fan-out ms p99 %.2f, the server's event loop waited for a CPU %.1f%% of the sending time,"
                        " load average %s\n", "", f.fanOut99, f.serverWait, qPrintable(loadAverage()));
            std::printf("%7s   a chat line to its first member ms med %.2f p99 %.2f, to its last med %.2f p99 %.2f, first to last"
                        " med %.2f p99 %.2f; the busiest member thread used %.1f%% of a core and waited for a CPU %.1f%%\n",
                        "", f.firstMedian, f.first99, f.lastMedian, f.last99, f.spreadMedian, f.spread99, f.threadBusy, f.threadWait);
            if (run.servers > 1 || serverCount > 1) {
                QStringList each;
                for (const double cpu : qAsConst(f.serverCpus))
                    each << QString::number(cpu, 'f', 1);
                std::printf("%7s   %s: sign-in ms med %.1f p99 %.1f, fan-out ms med %.2f p99 %.2f, CPU%% per server %s\n", "",
                            qPrintable(run.label), f.signInMedian, f.signInP99, f.fanOutMedian, f.fanOut99,
                            qPrintable(each.join(QStringLiteral(" / "))));
            }
            if (!f.awayMs.isEmpty()) {
                QStringList each;
                for (int k = 0; k < f.awayMs.size(); ++k)
                    each << QStringLiteral("%1 (%2)").arg(f.awayMs.at(k), 0, 'f', 0).arg(f.movedMembers.value(k));
                std::printf("%7s   %s: a meeting away after its owner's SIGKILL (until its members are back at another server"
                            " and a line fans out there), ms (members moved): %s, median of %d %.0f;"
                            " joins again refused by the store and tried again: %d\n",
                            "", qPrintable(run.label), qPrintable(each.join(QStringLiteral(" "))),
                            int(f.awayMs.size()), percentile(std::vector<double>(f.awayMs.cbegin(), f.awayMs.cend()), 0.5),
                            f.storeRefused);
            }
            std::fflush(stdout);
            rows.append(f);
        }
        const Figures &f = rows.last();
        std::printf("%7s   fan-out median x%.2f, server CPU per member x%.2f of the first row\n", "",
                    f.fanOutMedian / base.fanOutMedian, base.serverCpu > 0 ? f.serverCpu / count / base.serverCpu : 0.0);
        if (rows.size() == 2) {
            const Figures &b = rows.first();
            const auto ratio = [](double now, double before) { return before > 0 ? now / before : 0.0; };
            const auto busiest = [](const Figures &x) {
                return x.serverCpus.isEmpty() ? 0.0 : *std::max_element(x.serverCpus.cbegin(), x.serverCpus.cend());
            };
            std::printf("%7s   %s/%s: fan-out median x%.2f p99 x%.2f, sign-in median x%.2f p99 x%.2f slowest x%.2f,"
                        " join median x%.2f slowest x%.2f, server CPU in all x%.2f, busiest server's CPU x%.2f\n",
                        "", qPrintable(programs.last().label), qPrintable(programs.first().label), ratio(f.fanOutMedian, b.fanOutMedian),
                        ratio(f.fanOut99, b.fanOut99), ratio(f.signInMedian, b.signInMedian), ratio(f.signInP99, b.signInP99),
                        ratio(f.signInSlowest, b.signInSlowest), ratio(f.joinMedian, b.joinMedian), ratio(f.joinSlowest, b.joinSlowest),
                        ratio(f.serverCpu, b.serverCpu), ratio(busiest(f), busiest(b)));
        }
        std::fflush(stdout);
    }
    return 0;
}
