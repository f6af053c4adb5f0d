// The delay of a room event: the host switches a member's microphone off and the bench waits
// until every other member's client has it. Each count of members runs the given number of
// actions; prints the median and 90th percentile of the delay to the last member and the median
// to the first one, and the ratio of the large room to the small one in the same run.
//
// The members (default, --faces clients): rilo-server as its own process on 127.0.0.1 with a
// store the bench makes (its accounts seeded through the store's interface before the server
// starts), and one client process per member (riloclientdriver: the program's own objects, with
// the room engine's remote face over the data-collection library's remote face), each signed in
// with an account of its own and in the meeting the host scheduled. The host's process stamps
// the moment it asks for the switch and every other process the moment its room reports the
// member's microphone switched, both with the monotonic clock (CLOCK_MONOTONIC) all processes
// share. Before each action the member switches its own microphone on again (not measured) and
// the bench leaves the clients --gap ms (default 200) to settle: a client that has just switched
// its own microphone on is still busy with it for some 30 ms, which would otherwise be measured
// as the delay of the host's switch to that member.
// "others ms" is the median delay to the last member but the switched one, whose own client
// also switches its microphone off.
//
// With --faces sockets the server runs on a thread of the bench and the members are WebSocket
// connections speaking the room protocol as the remote face does (hello with the session, one
// JSON message per frame); the delay is to the connection's "member_state" event. With --kept
// each count runs a second time on a server thread that keeps its running rooms in an SQLite
// store (as rilo-server does: each change written before it is answered and sent), printed as
// "N kept" with its ratio to the same count without the store.
//
//   build/bin/benchroom [--actions 50] [--members 2,20] [--faces clients|sockets [--kept]]
//                       [--gap 200] [--server PROGRAM] [--driver PROGRAM]

#include "platform/kivoappdc/kivoappdcwire.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "server/rilorequestrouter.h"
#include "server/riloroomservice.h"
#include "server/riloroomstore.h"
#include "server/riloserver.h"
#include "server/riloserverconnection.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The server on a thread of its own.
class ServerThread
{
public:
    // With a store folder, the running rooms are kept in the SQLite store there.
    QUrl start(const QString &storeFolder = QString())
    {
        m_thread.start();
        QUrl url;
        QMetaObject::invokeMethod(m_context, [this, &url, storeFolder] {
            if (!storeFolder.isEmpty() && (!KivoLocalBackend::open(storeFolder) || !m_store.createTables()))
                return;
            RiloServerConfig config;
            config.address = QHostAddress(QHostAddress::LocalHost);
            config.port = 0;
            config.requestsPerSecond = 10000;
            config.requestBurst = 10000;
            m_server = new RiloServer(config, m_context);
            m_server->setResumer([](RiloServerConnection *c, const QByteArray &token) {
                c->memberId = token.mid(7).toUInt();
                return c->memberId != 0;
            });
            auto *rooms = new RiloRoomService(m_server, m_context);
            RiloRequestRouter router(m_server);
            router.serve(QLatin1String(RiloRoomService::kCallPrefix), rooms, &RiloRoomService::serve);
            router.install();
            rooms->setMeetingLookup([](const QString &, RiloRoomService::Meeting *out) {
                out->id = QStringLiteral("bench");
                out->hostId = 1;
                return true;
            });
            rooms->setNameLookup([](quint32 member) { return QStringLiteral("Member %1").arg(member); });
            if (!storeFolder.isEmpty())
                rooms->setStore(&m_store);
            QString error;
            if (m_server->start(&error))
                url = m_server->url();
        }, Qt::BlockingQueuedConnection);
        return url;
    }
    void stop()
    {
        QMetaObject::invokeMethod(m_context, [this] { m_server->stop(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    ServerThread()
    {
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    }

private:
    QThread m_thread;
    QObject *m_context = nullptr;
    RiloServer *m_server = nullptr;
    RiloRoomStore m_store;
};

struct Member
{
    QWebSocket socket;
    qint64 lastSeq = 0;       // the newest member_state event's seq
    qint64 receivedAtNs = 0;  // when it came
    bool replied = false;
};

bool waitFor(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * (v.size() - 1) + 0.5))];
}

struct Figures
{
    double lastMedian = 0, last90 = 0, anyMedian = 0;
    double bystandersMedian = -1; // the last member but the switched one (clients only, 3 or more)
};

bool run(const QUrl &url, int count, int actions, Figures *out)
{
    std::vector<std::unique_ptr<Member>> members;
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= count; ++i) {
        auto m = std::make_unique<Member>();
        Member *raw = m.get();
        QObject::connect(&raw->socket, &QWebSocket::textMessageReceived, [raw, &clock](const QString &text) {
            const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
            if (o.value(QStringLiteral("event")).toString() == QLatin1String("member_state")) {
                raw->lastSeq = qint64(o.value(QStringLiteral("seq")).toDouble());
                raw->receivedAtNs = clock.nsecsElapsed();
            } else if (o.contains(QStringLiteral("id"))) {
                raw->replied = true;
            }
        });
        raw->socket.open(url);
        if (!waitFor([raw] { return raw->socket.state() == QAbstractSocket::ConnectedState; }))
            return false;
        raw->socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::hello(KivoAppDCWire::version(), QStringLiteral("member-%1").arg(i))));
        raw->socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(1, QStringLiteral("room_join"), {QVariantMap{{"room", "bench"}}})));
        if (!waitFor([raw] { return raw->replied; }))
            return false;
        members.push_back(std::move(m));
    }
    std::vector<double> last, any;
    qint64 seq = 0;
    for (int a = 0; a < actions; ++a) {
        const qint64 before = members[1]->lastSeq;
        const qint64 sentNs = clock.nsecsElapsed();
        members[0]->socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::request(
            100 + a, QStringLiteral("room_mute"), {QVariantMap{{"user", "2"}, {"mute", a % 2 == 0}}})));
        if (!waitFor([&] {
                for (size_t i = 1; i < members.size(); ++i)
                    if (members[i]->lastSeq <= before)
                        return false;
                return true;
            }))
            return false;
        seq = members[1]->lastSeq;
        qint64 slowest = 0, fastest = std::numeric_limits<qint64>::max();
        for (size_t i = 1; i < members.size(); ++i) {
            slowest = std::max(slowest, members[i]->receivedAtNs - sentNs);
            fastest = std::min(fastest, members[i]->receivedAtNs - sentNs);
        }
        last.push_back(slowest / 1e6);
        any.push_back(fastest / 1e6);
    }
    Q_UNUSED(seq)
    out->lastMedian = percentile(last, 0.5);
    out->last90 = percentile(last, 0.9);
    out->anyMedian = percentile(any, 0.5);
    for (auto &m : members)
        m->socket.close();
    waitFor([&] { return false; }, 200);
    return true;
}

// ---- the members as client processes ----

constexpr int kAnswerMs = 60000;
constexpr quint32 kFirstAccount = 30000; // the bench's accounts: the host, then the members
const char *const kPassword = "BenchRoom2026a";

QString accountMail(int index)
{
    return QStringLiteral("bench-%1@rilo.invalid").arg(index);
}

// Waits with the event loop asleep until something happens (or a short wake-up passes).
bool settle(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.start(20);
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The store the server is started on: the seeded store of a new folder and the bench's
// accounts (members of the demo company, each with the bench's password).
bool seedStore(const QString &folder, int accounts, QString *error)
{
    if (!KivoLocalBackend::open(folder)) {
        *error = KivoLocalBackend::openError();
        return false;
    }
    bool ok = true;
    for (int i = 0; ok && i < accounts; ++i) {
        const QByteArray salt = KivoLocalBackend::newSalt();
        const QByteArray hash = KivoLocalBackend::passwordHash(QString::fromLatin1(kPassword), salt);
        const QString name = QStringLiteral("Bench %1").arg(i);
        ok = KivoLocalBackend::exec(QStringLiteral("INSERT INTO members (id, company_id, department_id, name, short_name, email,"
                                                   " pwd_salt, pwd_hash) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                                    {kFirstAccount + i, KivoLocalBackend::kDemoCompanyId, 2, name, name.left(1), accountMail(i),
                                     QString::fromLatin1(salt), QString::fromLatin1(hash)});
    }
    if (!ok)
        *error = QStringLiteral("the accounts could not be stored");
    KivoLocalBackend::close();
    return ok;
}

// One client process: its answers ("@ ...") and its microphone reports ("% mic ID STATE NS").
class Driver
{
public:
    struct Report
    {
        int state = 0;
        qint64 atNs = 0;
    };
    QList<Report> reports;

    bool start(const QString &program, const QString &root, const QUrl &server, const QString &name)
    {
        // A home and per-user folders of its own (the runtime folder private, as a session's is).
        const QDir dir(root);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const std::pair<const char *, const char *> folders[] = {{"HOME", "home"}, {"XDG_DATA_HOME", "data"},
            {"XDG_CONFIG_HOME", "config"}, {"XDG_CACHE_HOME", "cache"}, {"XDG_RUNTIME_DIR", "runtime"}};
        for (const auto &folder : folders) {
            const QString path = dir.filePath(QString::fromLatin1(folder.second));
            if (!QDir().mkpath(path))
                return false;
            env.insert(QString::fromLatin1(folder.first), path);
        }
        QFile::setPermissions(env.value(QStringLiteral("XDG_RUNTIME_DIR")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Offscreen, on the bench's server, its deployment only the driver's own.
        const std::pair<const char *, QString> settings[] = {{"RILO_TEST_TMP", root}, {"QT_QPA_PLATFORM", QStringLiteral("offscreen")},
            {"RILO_DRIVER_SERVER", server.toString()}, {"RILO_DRIVER_PROFILE", name}};
        for (const auto &setting : settings)
            env.insert(QString::fromLatin1(setting.first), setting.second);
        env.remove(QStringLiteral("RILO_DEPLOYMENT_FILE"));
        m_process.setProcessEnvironment(env);
        m_process.setStandardErrorFile(dir.filePath(QStringLiteral("stderr.log")));
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { scan(); });
        m_process.start(program, QStringList());
        return m_process.waitForStarted(20000);
    }
    ~Driver()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("quit\n");
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(20000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    void send(const QString &command)
    {
        m_process.write(command.toUtf8() + '\n');
    }
    // The next answer ("ok ..." or "fail ...").
    QString answer()
    {
        if (!settle([this] { return !m_answers.isEmpty() || m_process.state() == QProcess::NotRunning; }, kAnswerMs)
            || m_answers.isEmpty())
            return QStringLiteral("fail no answer");
        return m_answers.takeFirst();
    }
    QString ask(const QString &command)
    {
        send(command);
        return answer();
    }

private:
    void scan()
    {
        m_buffer += m_process.readAllStandardOutput();
        for (int end; (end = m_buffer.indexOf('\n')) >= 0;) {
            const QByteArray line = m_buffer.left(end).trimmed();
            m_buffer.remove(0, end + 1);
            if (line.startsWith("@ ")) {
                m_answers.append(QString::fromUtf8(line.mid(2)));
            } else if (line.startsWith("% mic ")) {
                const QList<QByteArray> words = line.split(' ');
                if (words.size() == 5)
                    reports.append({words.at(3).toInt(), words.at(4).toLongLong()});
            }
        }
    }

    QProcess m_process;
    QByteArray m_buffer;
    QStringList m_answers;
};

// Sends the same command to each driver, then collects the answers; false (saying which)
// when one does not answer `ok`.
bool allAsk(const std::vector<std::unique_ptr<Driver>> &drivers, size_t from, const std::function<QString(size_t)> &command)
{
    for (size_t i = from; i < drivers.size(); ++i)
        drivers[i]->send(command(i));
    bool ok = true;
    for (size_t i = from; i < drivers.size(); ++i) {
        const QString a = drivers[i]->answer();
        if (!a.startsWith(QLatin1String("ok"))) {
            std::fprintf(stderr, "benchroom: client %zu: %s: %s\n", i, qPrintable(command(i)), qPrintable(a));
            ok = false;
        }
    }
    return ok;
}

// The index of the first report with the state after `seen` reports; -1 when none came.
int reportOf(const Driver &d, int seen, int state)
{
    for (int i = seen; i < d.reports.size(); ++i)
        if (d.reports.at(i).state == state)
            return i;
    return -1;
}

bool runClients(const QString &serverProgram, const QString &driverProgram, int count, int actions, int gapMs, Figures *out)
{
    QTemporaryDir root;
    QString error;
    const QString store = root.filePath(QStringLiteral("store"));
    if (!root.isValid() || !QDir().mkpath(store) || !seedStore(store, count, &error)) {
        std::fprintf(stderr, "benchroom: no store: %s\n", qPrintable(error));
        return false;
    }
    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RILO_DEPLOYMENT_FILE"), root.filePath(QStringLiteral("server-deployment.ini")));
    server.setProcessEnvironment(env);
    server.start(serverProgram, {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--store"), store,
                                 QStringLiteral("--log"), root.filePath(QStringLiteral("server.log"))});
    QByteArray said;
    if (!server.waitForStarted(20000)
        || !settle([&] { return (said += server.readAllStandardOutput()).contains('\n') || server.state() == QProcess::NotRunning; }, kAnswerMs)
        || !said.contains("ws://")) {
        std::fprintf(stderr, "benchroom: the server did not start\n");
        server.kill();
        server.waitForFinished(5000);
        return false;
    }
    const QUrl url(QString::fromUtf8(said.mid(said.indexOf("ws://")).trimmed()));
    bool ok = true;
    {
        std::vector<std::unique_ptr<Driver>> drivers; // [0] the host
        for (int i = 0; ok && i < count; ++i) {
            drivers.push_back(std::make_unique<Driver>());
            ok = drivers.back()->start(driverProgram, root.filePath(QStringLiteral("client-%1").arg(i)), url, QStringLiteral("bench-%1").arg(i));
        }
        ok = ok && allAsk(drivers, 0, [](size_t) { return QStringLiteral("start"); });
        ok = ok && allAsk(drivers, 0, [](size_t i) { return QStringLiteral("signin %1 %2").arg(accountMail(int(i)), QLatin1String(kPassword)); });
        QString meeting;
        if (ok) {
            const QString scheduled = drivers[0]->ask(QStringLiteral("schedule Bench-Room %1 %2").arg(kFirstAccount + 1).arg(accountMail(1)));
            ok = scheduled.startsWith(QLatin1String("ok "));
            meeting = scheduled.mid(3);
            if (!ok)
                std::fprintf(stderr, "benchroom: no meeting: %s\n", qPrintable(scheduled));
        }
        ok = ok && drivers[0]->ask(QStringLiteral("meet ") + meeting) == QLatin1String("ok");
        ok = ok && allAsk(drivers, 1, [&](size_t) { return QStringLiteral("meet ") + meeting; });
        QStringList everyone;
        for (int i = 0; i < count; ++i)
            everyone << QString::number(kFirstAccount + i);
        everyone.sort();
        ok = ok && allAsk(drivers, 0, [&](size_t) { return QStringLiteral("members ") + everyone.join(QLatin1Char('|')); });
        // The member whose microphone the host switches, as every other member's room shows it.
        const QString target = QString::number(kFirstAccount + 1);
        ok = ok && allAsk(drivers, 1, [&](size_t) { return QStringLiteral("watch-mic ") + target; });
        std::vector<double> last, any, bystanders;
        for (int a = 0; ok && a < actions; ++a) {
            // The member switches its own microphone on again; every member has seen it.
            std::vector<int> seen;
            for (size_t i = 1; i < drivers.size(); ++i)
                seen.push_back(drivers[i]->reports.size());
            ok = drivers[1]->ask(QStringLiteral("unmute ") + target) == QLatin1String("ok 0")
                && settle([&] {
                       for (size_t i = 1; i < drivers.size(); ++i)
                           if (reportOf(*drivers[i], seen[i - 1], 1) < 0 && drivers[i]->ask(QStringLiteral("mic-of ") + target) != QLatin1String("ok 1"))
                               return false;
                       return true;
                   }, kAnswerMs);
            if (!ok) {
                std::fprintf(stderr, "benchroom: the member's own switch on did not reach every member\n");
                break;
            }
            for (size_t i = 1; i < drivers.size(); ++i)
                seen[i - 1] = drivers[i]->reports.size();
            if (gapMs > 0)
                (void)settle([] { return false; }, gapMs);
            // The host's action.
            const QStringList done = drivers[0]->ask(QStringLiteral("timed-mute %1 1").arg(target)).split(QLatin1Char(' '));
            if (done.size() != 3 || done.at(1) != QLatin1String("0")) {
                std::fprintf(stderr, "benchroom: the host's switch failed: %s\n", qPrintable(done.join(QLatin1Char(' '))));
                ok = false;
                break;
            }
            const qint64 sentNs = done.at(2).toLongLong();
            if (!settle([&] {
                    for (size_t i = 1; i < drivers.size(); ++i)
                        if (reportOf(*drivers[i], seen[i - 1], 0) < 0)
                            return false;
                    return true;
                }, kAnswerMs)) {
                std::fprintf(stderr, "benchroom: not every member heard the switch\n");
                ok = false;
                break;
            }
            qint64 slowest = 0, fastest = std::numeric_limits<qint64>::max();
            for (size_t i = 1; i < drivers.size(); ++i) {
                const qint64 at = drivers[i]->reports.at(reportOf(*drivers[i], seen[i - 1], 0)).atNs - sentNs;
                slowest = std::max(slowest, at);
                fastest = std::min(fastest, at);
            }
            last.push_back(slowest / 1e6);
            any.push_back(fastest / 1e6);
            qint64 slowestBystander = -1;
            for (size_t i = 2; i < drivers.size(); ++i)
                slowestBystander = std::max(slowestBystander, drivers[i]->reports.at(reportOf(*drivers[i], seen[i - 1], 0)).atNs - sentNs);
            if (slowestBystander >= 0)
                bystanders.push_back(slowestBystander / 1e6);
        }
        if (ok) {
            if (!bystanders.empty())
                out->bystandersMedian = percentile(bystanders, 0.5);
            out->lastMedian = percentile(last, 0.5);
            out->last90 = percentile(last, 0.9);
            out->anyMedian = percentile(any, 0.5);
        }
    }
    server.terminate();
    if (!server.waitForFinished(20000)) {
        server.kill();
        server.waitForFinished(5000);
    }
    if (!ok) {
        root.setAutoRemove(false);
        std::fprintf(stderr, "benchroom: the clients' and the server's logs are kept in %s\n", qPrintable(root.path()));
    }
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("actions"), QStringLiteral("host actions per room"), QStringLiteral("n"), QStringLiteral("50")});
    parser.addOption({QStringLiteral("members"), QStringLiteral("member counts"), QStringLiteral("list"), QStringLiteral("2,20")});
    parser.addOption({QStringLiteral("faces"), QStringLiteral("the members: clients (client processes) or sockets"),
                      QStringLiteral("kind"), QStringLiteral("clients")});
    parser.addOption({QStringLiteral("kept"), QStringLiteral("sockets: each count again with the rooms kept in an SQLite store")});
    parser.addOption({QStringLiteral("gap"), QStringLiteral("clients: the pause after the member's own switch before the host acts"),
                      QStringLiteral("ms"), QStringLiteral("200")});
    const QString here = QCoreApplication::applicationDirPath();
    parser.addOption({QStringLiteral("server"), QStringLiteral("the rilo-server program"), QStringLiteral("program"),
                      here + QStringLiteral("/rilo-server")});
    parser.addOption({QStringLiteral("driver"), QStringLiteral("the client driver program"), QStringLiteral("program"),
                      here + QStringLiteral("/riloclientdriver")});
    parser.process(app);
    const int actions = parser.value(QStringLiteral("actions")).toInt();
    const bool clients = parser.value(QStringLiteral("faces")) != QLatin1String("sockets");
    std::unique_ptr<ServerThread> server;
    std::unique_ptr<ServerThread> keptServer;
    QTemporaryDir storeFolder;
    QUrl url;
    QUrl keptUrl;
    if (clients) {
        std::printf("host action -> every other member's client reports it, %d actions, rilo-server and one client process per member on 127.0.0.1\n", actions);
    } else {
        server = std::make_unique<ServerThread>();
        url = server->start();
        if (url.isEmpty()) {
            std::fprintf(stderr, "benchroom: the server did not start\n");
            return 1;
        }
        if (parser.isSet(QStringLiteral("kept"))) {
            keptServer = std::make_unique<ServerThread>();
            keptUrl = keptServer->start(storeFolder.filePath(QStringLiteral("store")));
            if (keptUrl.isEmpty()) {
                std::fprintf(stderr, "benchroom: the server with a store did not start\n");
                return 1;
            }
        }
        std::printf("host action -> every other member's event, %d actions, rilo-server room service on 127.0.0.1\n", actions);
    }
    std::printf("%8s %14s %14s %14s %14s\n", "members", "median ms", "p90 ms", "first ms", "others ms");
    std::fflush(stdout);
    double baseline = 0;
    int status = 0;
    for (const QString &text : parser.value(QStringLiteral("members")).split(QLatin1Char(','))) {
        const int count = text.toInt();
        Figures f;
        const bool done = count >= 2 && actions > 0
            && (clients ? runClients(parser.value(QStringLiteral("server")), parser.value(QStringLiteral("driver")), count, actions,
                                   parser.value(QStringLiteral("gap")).toInt(), &f)
                        : run(url, count, actions, &f));
        if (!done) {
            std::fprintf(stderr, "benchroom: the room of %d members failed\n", count);
            status = 1;
            break;
        }
        if (baseline == 0)
            baseline = f.lastMedian;
        const QByteArray others = f.bystandersMedian < 0 ? QByteArray("-") : QByteArray::number(f.bystandersMedian, 'f', 3);
        std::printf("%8d %14.3f %14.3f %14.3f %14s   x%.2f\n", count, f.lastMedian, f.last90, f.anyMedian, others.constData(),
                    baseline > 0 ? f.lastMedian / baseline : 0.0);
        std::fflush(stdout);
        Figures kept;
        if (keptServer) {
            if (!run(keptUrl, count, actions, &kept)) {
                std::fprintf(stderr, "benchroom: the room of %d members with a store failed\n", count);
                status = 1;
                break;
            }
            std::printf("%3d kept %14.3f %14.3f %14.3f %14s   x%.2f of %d without\n", count, kept.lastMedian, kept.last90,
                        kept.anyMedian, "-", f.lastMedian > 0 ? kept.lastMedian / f.lastMedian : 0.0, count);
            std::fflush(stdout);
        }
    }
    if (server)
        server->stop();
    if (keptServer)
        keptServer->stop();
    return status;
}
