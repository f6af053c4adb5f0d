// The home schedule query (kivo_appdc_conference_query: this week, first page of 16, meetings
// not ended) sent back to back by 1, 10 and 100 concurrent clients, each a process of its own
// running the data-collection library as a client does:
//  - embedded: the library answers from its own SQLite store, one per client, as on a machine
//    of its own (the baseline);
//  - remote: the library's remote face talks to one real rilo-server on 127.0.0.1, once with
//    the server's SQLite store and once with a PostgreSQL store (a server of the bench's own,
//    socket only; left out, saying why, where none can start).
// Every client signs in first (a seeded member with a password), then asks as fast as its
// answers come for the given seconds. Prints, per store and count: requests per second over
// all clients, the median and 99th-percentile round trip, and the remote/embedded ratios of
// the same run.
//
//   build/bin/benchappdc [--seconds N] [--clients 1,10,100] [--no-postgres] [--server-program FILE]
//
// The clients are this program started with --client (see runClient).

#include "platform/kivoappdc/kivoappdc.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "tests/support/kivotestpostgres.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Works as two kinds of process from one program. main either turns into a client (runClient) or
// goes to coordinate, which measures the embedded clients first, as the remote ratios are taken
// against them, then prepares a store, starts a Server on it and measures again. Coordinator and
// clients talk in lines over pipes: the client prints "ready", runClients answers "go", and the
// client ends with "done" and its round trips. Within a client the library's callbacks keep things
// moving: onSchedule records an answer and sends the next query, working on g_run. A store is
// prepared and closed before the library or the server opens it.
const char *const kPassword = "Bench-Pass-2026";

// The account of a remote client (one each: a second sign-in of an account ends the first).
QString benchMail(int i)
{
    return QStringLiteral("bench-%1@rilo.invalid").arg(i);
}

// Read from the steady clock, so a change of the system time during a run cannot bend a round
// trip. The value has no meaning of its own; it only serves for differences and comparisons within
// one process.
qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Gives every seeded member the bench's password (the store at `folder`, or the database), and
// adds `accounts` members of the demo company (benchMail(i)) invited, as the demo user is, to
// the two seeded meetings of the week, so that every client's schedule holds the same.
bool prepareStore(const QString &folder, const KivoStoreServer &database, int accounts)
{
    KivoLocalBackend::setStoreServer(database);
    if (!KivoLocalBackend::open(folder))
        return false;
    // One salt and one hash, made once, serve the seeded members and the added ones alike, since
    // they all get the same password.
    const QByteArray salt = KivoLocalBackend::newSalt();
    const QString hash = QString::fromLatin1(KivoLocalBackend::passwordHash(QString::fromLatin1(kPassword), salt));
    // Sign-in needs a known password, so this runs even when no accounts are added, as for an
    // embedded client that signs in as the seeded demo user.
    bool ok = KivoLocalBackend::exec(QStringLiteral("UPDATE members SET pwd_salt = ?, pwd_hash = ?"), {QString::fromLatin1(salt), hash});
    // ok is checked before each statement, so after the first failure no further one runs, yet the
    // store is still closed below.
    for (int i = 0; ok && i < accounts; ++i) {
        QList<QVariantMap> added;
        // RETURNING hands back the new row's id, which the attendee rows below need as member_id;
        // an insert that gives no row back counts as a failure.
        ok = KivoLocalBackend::exec(QStringLiteral("INSERT INTO members (company_id, department_id, name, email, pwd_salt, pwd_hash,"
                                                   " bind_status) VALUES (?, 1, ?, ?, ?, ?, 4) RETURNING id"),
                                    {KivoLocalBackend::kDemoCompanyId, QStringLiteral("Bench %1").arg(i), benchMail(i),
                                     QString::fromLatin1(salt), hash},
                                    &added)
             && !added.isEmpty();
        for (const char *meeting : {"c900000001", "c900000002"}) {
            ok = ok && KivoLocalBackend::exec(QStringLiteral("INSERT INTO meeting_attendees (meeting_id, member_id, email, name)"
                                                             " VALUES (?, ?, '', '')"),
                                              {QString::fromLatin1(meeting), added.value(0).value(QStringLiteral("id"))});
        }
    }
    KivoLocalBackend::close();
    KivoLocalBackend::setStoreServer(KivoStoreServer());
    return ok;
}

/* ---------- a client ---------- */

struct ClientRun
{
    // On the scale of nowNs. It decides whether another query is sent, not whether an answer
    // counts: the answer that arrives after this moment is still recorded and then ends the run.
    qint64 stopAtNs = 0;
    // A single value is enough because a client has at most one query under way.
    qint64 sentAtNs = 0;
    std::vector<qint64> rounds; // nanoseconds
    int failed = 0;
    KivoConferenceQueryParam param{};
};

// Used by two threads in turn, without a lock. The main thread fills it until the first sendQuery,
// the callbacks change it during the run, and the main thread reads it again once its event loop
// has ended. A second query under way at the same time would break this.
ClientRun g_run;

// Called once from runClient to begin and from then on by onSchedule. A return of 0 from the
// library means that the query was not taken; no answer would then come to keep the chain going,
// so the client has to end here.
void sendQuery()
{
    // Taken before the call, because the answer can arrive on the other thread before the call
    // returns.
    g_run.sentAtNs = nowNs();
    if (kivo_appdc_conference_query(&g_run.param) == 0) {
        ++g_run.failed;
        // Queued for two reasons: the first query is sent before runClient enters exec, where a
        // direct exit would be lost, and later ones are sent from the library's thread, while the
        // exit belongs on the main one.
        QMetaObject::invokeMethod(qApp, [] { qApp->exit(3); }, Qt::QueuedConnection);
    }
}

// On the library's thread: the next request goes out from here, as a client's follow-up would.
void onSchedule(KivoSeq, int error, const char *, void *)
{
    // Taken first, so that the bookkeeping below is not part of the round trip.
    const qint64 now = nowNs();
    // A failed answer is counted but leaves no round trip, so it touches neither the median nor
    // the rate. The client goes on asking after it.
    if (error != 0)
        ++g_run.failed;
    else
        g_run.rounds.push_back(now - g_run.sentAtNs);
    if (now < g_run.stopAtNs)
        sendQuery();
    else
        QMetaObject::invokeMethod(qApp, [] { qApp->exit(0); }, Qt::QueuedConnection);
}

// Ends the exec in which runClient waits for the sign-in, with 0 for success and 2 for an error.
// Being queued, the exit also holds if the answer comes before that exec has begun.
void onLogin(KivoSeq, int error, uint32_t, int, const char *, const char *, void *)
{
    QMetaObject::invokeMethod(qApp, [error] { qApp->exit(error == 0 ? 0 : 2); }, Qt::QueuedConnection);
}

// Does for kivo_appdc_init what onLogin does for the sign-in; a code other than 0 makes the
// waiting exec return 1.
void onInit(int code, void *)
{
    QMetaObject::invokeMethod(qApp, [code] { qApp->exit(code == 0 ? 0 : 1); }, Qt::QueuedConnection);
}

// Signs in, says "ready", waits for "go" on standard input, asks for the given seconds, then
// prints "done <answers> <failures>" and the round trips in microseconds.
int runClient(const QString &folder, const QString &server, const QString &mail, int seconds)
{
    // Only an embedded client prepares a store, in its own folder and before the library starts.
    // For a remote one the coordinator has done it, with the accounts the clients sign in to.
    if (server.isEmpty() && !prepareStore(folder, KivoStoreServer(), 0)) {
        std::printf("error store\n");
        return 1;
    }
#ifdef RILO_BENCH_REMOTE
    kivo_appdc_set_server_url(server.isEmpty() ? nullptr : server.toUtf8().constData());
#else
    if (!server.isEmpty()) {
        std::printf("error no remote face in this build\n");
        return 1;
    }
#endif
    kivo_appdc_reg_init_callback(onInit, nullptr);
    kivo_appdc_user_reg_login_callback(onLogin, nullptr);
    kivo_appdc_conference_reg_schedule_query_callback(onSchedule, nullptr);
    // The call only starts the work; exec then waits until onInit reports how it went. The sign-in
    // below follows the same pattern.
    if (!kivo_appdc_init("benchappdc", 0, folder.toUtf8().constData()) || qApp->exec() != 0) {
        std::printf("error init\n");
        return 1;
    }
    if (kivo_appdc_user_login_by_mail(mail.toUtf8().constData(), kPassword) == 0 || qApp->exec() != 0) {
        std::printf("error sign-in\n");
        kivo_appdc_uninit();
        return 1;
    }
    const QDate today = QDate::currentDate();
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday goes back 1 - 3 = -2 days
    // and a Sunday 1 - 7 = -6.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    g_run.param.beginMs = QDateTime(monday, QTime(0, 0)).toMSecsSinceEpoch();
    // Midnight of the next Monday, worked out from the date and not by adding 168 hours, so that a
    // week in which the clocks change is still covered exactly.
    g_run.param.endMs = QDateTime(monday.addDays(7), QTime(0, 0)).toMSecsSinceEpoch();
    g_run.param.page = 1;
    g_run.param.pageSize = 16;
    g_run.param.statusFilter = 3;
    // Room for 200000 answers up front, so that the vector does not grow, and copy itself, in the
    // middle of a timed run. More answers than that still fit.
    g_run.rounds.reserve(200000);
    std::printf("ready\n");
    // Output to a pipe is held in a buffer; without the flush the coordinator would wait for
    // "ready" while this client waits for "go".
    std::fflush(stdout);
    std::string line;
    // Also ends the client when its input is closed without a "go".
    if (!std::getline(std::cin, line) || line != "go") {
        kivo_appdc_uninit();
        return 1;
    }
    // Counted from "go", so start and sign-in are not in the measured time.
    g_run.stopAtNs = nowNs() + qint64(seconds) * 1000000000LL;
    sendQuery();
    // Returns 0 when the time is up, or 3 when a query was not taken. Both exits are posted after
    // the last change to g_run, so the figures are complete from here on.
    const int code = qApp->exec();
    kivo_appdc_uninit();
    std::string out = "done " + std::to_string(g_run.rounds.size()) + " " + std::to_string(g_run.failed) + "\n";
    for (size_t i = 0; i < g_run.rounds.size(); ++i) {
        // Whole microseconds, cut and not rounded: 1234567 ns becomes 1234, which the coordinator
        // shows as 1.234 ms.
        out += std::to_string(g_run.rounds[i] / 1000);
        // A line ends after 64 values and after the last one: 130 values give lines of 64, 64 and
        // 2.
        out += (i + 1 == g_run.rounds.size() || (i + 1) % 64 == 0) ? '\n' : ' ';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    return code;
}

/* ---------- the coordinator ---------- */

struct Figures
{
    // Set only when no client reported a problem and at least one answer came. Otherwise cell
    // prints "-" in place of the figures, while the failure count is still shown.
    bool ok = false;
    QString problem;
    double perSecond = 0;
    double medianMs = 0;
    double p99Ms = 0;
    qint64 answers = 0;
    qint64 failures = 0;
};

// Starts `count` clients, lets them sign in, starts them together and collects their rounds.
Figures runClients(int count, int seconds, const QString &root, const QString &server)
{
    Figures f;
    std::vector<std::unique_ptr<QProcess>> clients;
    for (int i = 0; i < count; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::SeparateChannels);
        // Error output is dropped, so that it can neither mix with the lines read here nor block a
        // client by filling a pipe.
        p->setStandardErrorFile(QProcess::nullDevice());
        QStringList args{QStringLiteral("--client"), QStringLiteral("--folder"),
                         QDir(root).filePath(QStringLiteral("client-%1").arg(i)), QStringLiteral("--mail"),
                         server.isEmpty() ? QStringLiteral("demo@rilo.invalid") : benchMail(i), QStringLiteral("--seconds"),
                         QString::number(seconds)};
        if (!server.isEmpty())
            args << QStringLiteral("--server") << server;
        p->start(QCoreApplication::applicationFilePath(), args);
        clients.push_back(std::move(p));
    }
    // The clients were all started before this loop, so they sign in side by side, and it waits
    // about as long as the slowest needs.
    for (auto &p : clients) {
        QByteArray line;
        // A line can arrive in pieces, so they are joined up to the newline. The wait is cut into
        // seconds so that a client which has ended is noticed.
        while (!line.contains('\n') && p->state() != QProcess::NotRunning) {
            p->waitForReadyRead(1000);
            line += p->readLine();
        }
        // Anything else is the client's own error line, such as "error sign-in", and becomes the
        // problem of the whole run: with one client missing, the load would not be the one asked
        // for.
        if (!line.startsWith("ready")) {
            f.problem = QStringLiteral("a client did not start: %1").arg(QString::fromUtf8(line.trimmed()));
            // All are killed before any is waited for, so that their endings overlap.
            for (auto &q : clients)
                q->kill();
            for (auto &q : clients)
                q->waitForFinished(5000);
            return f;
        }
    }
    // All start together: "go" is on its way to every client before any is waited for, and
    // their figures are read as they come (a client never waits on a full pipe).
    std::vector<QByteArray> outputs(clients.size());
    int running = int(clients.size());
    // Context of the connections below. Declared after clients, outputs and running, it is
    // destroyed before them and takes the connections along, so a client still alive after the
    // time limit cannot reach these locals when its QProcess is destroyed.
    QEventLoop loop;
    for (size_t i = 0; i < clients.size(); ++i) {
        QProcess *p = clients[i].get();
        QObject::connect(p, &QProcess::readyReadStandardOutput, &loop, [p, &outputs, i] { outputs[i] += p->readAllStandardOutput(); });
        QObject::connect(p, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop, [p, &outputs, i, &running, &loop] {
            // Picks up what came in after the last readyRead, before the client is counted as
            // ended.
            outputs[i] += p->readAllStandardOutput();
            if (--running == 0)
                loop.quit();
        });
    }
    for (auto &p : clients)
        p->write("go\n");
    for (auto &p : clients)
        p->waitForBytesWritten(5000);
    // Upper limit for the whole run: 5 seconds of asking give 125 seconds. Clients not done by
    // then lack their "done" line and are reported below.
    QTimer::singleShot(seconds * 1000 + 120000, &loop, &QEventLoop::quit);
    // Clients can already end during the waits above; if the last one did, its quit came before
    // exec and would be lost, leaving the loop to run until the timer.
    if (running > 0)
        loop.exec();
    std::vector<qint64> all;
    for (size_t i = 0; i < clients.size(); ++i) {
        const QList<QByteArray> lines = outputs[i].split('\n');
        bool done = false;
        for (const QByteArray &l : lines) {
            if (l.startsWith("done ")) {
                const QList<QByteArray> parts = l.split(' ');
                f.answers += parts.value(1).toLongLong();
                f.failures += parts.value(2).toLongLong();
                done = true;
                continue;
            }
            // Round trips count only after "done"; whatever was printed before it is passed over.
            if (!done)
                continue;
            for (const QByteArray &v : l.split(' ')) {
                if (!v.isEmpty())
                    all.push_back(v.toLongLong());
            }
        }
        if (!done)
            f.problem = QStringLiteral("a client ended without its figures (exit %1)").arg(clients[i]->exitCode());
    }
    if (all.empty()) {
        if (f.problem.isEmpty())
            f.problem = QStringLiteral("no answers");
        return f;
    }
    std::sort(all.begin(), all.end());
    f.ok = f.problem.isEmpty();
    f.perSecond = double(f.answers) / seconds;
    // The upper of the two middle values when the count is even: of 4 values it takes index 2. The
    // stored microseconds become milliseconds.
    f.medianMs = all[all.size() / 2] / 1000.0;
    // The index is cut to a whole number: 250 values give 247.5 and so index 247.
    f.p99Ms = all[std::min(all.size() - 1, size_t(all.size() * 0.99))] / 1000.0;
    return f;
}

// rilo-server on 127.0.0.1 with limits that let a client ask as fast as it is answered.
class Server
{
public:
    bool start(const QString &program, const QString &folder, const KivoStoreServer &database, QString *why)
    {
        QDir().mkpath(folder);
        const QString config = QDir(folder).filePath(QStringLiteral("rilo-server.ini"));
        // Port 0 lets the system choose a free port; the address really used is read from the
        // server's first line below.
        QByteArray ini = "[server]\nlisten=127.0.0.1:0\nstore=store\nrequests_per_second=100000\nrequest_burst=1000000\n";
        // Without this section the server keeps to its SQLite store. The last three values go into
        // one arg call, so that a percent sign and digit inside one of them is not taken for a
        // place to fill.
        if (database.isSet())
            ini += QStringLiteral("[postgresql]\nhost=%1\nport=%2\ndatabase=%3\nuser=%4\npassword=%5\n")
                       .arg(database.host)
                       .arg(database.port)
                       .arg(database.database, database.user, database.password)
                       .toUtf8();
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly) || file.write(ini) != ini.size()) {
            *why = QStringLiteral("cannot write %1").arg(config);
            return false;
        }
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Closing writes out what is still buffered, so that the server finds the whole file when
        // it starts.
        file.close();
        m_process.setStandardErrorFile(QDir(folder).filePath(QStringLiteral("server.log")));
        m_process.start(program, {QStringLiteral("--config"), config});
        QByteArray out;
        while (!out.contains('\n') && m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(1000);
            out += m_process.readAllStandardOutput();
        }
        // Has to match the wording of the server's first line exactly; the rest of the output is
        // the address given to the clients.
        const QByteArray prefix("rilo-server listening on ");
        if (!out.startsWith(prefix)) {
            *why = QStringLiteral("rilo-server did not start (see %1/server.log)").arg(folder);
            return false;
        }
        m_url = QString::fromUtf8(out.mid(prefix.size()).trimmed());
        return true;
    }
    void stop()
    {
        // Makes a second call harmless: coordinate stops the server itself and the destructor
        // calls this again.
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        m_process.waitForFinished(10000);
    }
    ~Server() { stop(); }
    QString url() const { return m_url; }

private:
    QProcess m_process;
    QString m_url;
};

QString cell(const Figures &f, double Figures::*value, int precision)
{
    return f.ok ? QString::number(f.*value, 'f', precision) : QStringLiteral("-");
}

int coordinate(int seconds, const QList<int> &counts, bool postgres, const QString &serverProgram)
{
    // Declared first and so removed last, after the objects below that work in its folders.
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    struct Store
    {
        QString name;
        KivoStoreServer database;
    };
    QList<Store> stores{{QStringLiteral("sqlite"), KivoStoreServer()}};
    // Outside the if, so that the database server lives on while the stores are measured.
    KivoTestPostgres pg;
    if (postgres) {
        QString why;
        if (pg.start(&why)) {
            const KivoStoreServer db = pg.createDatabase(QStringLiteral("rilo_bench"), &why);
            if (db.isSet())
                stores.append({QStringLiteral("postgresql"), db});
        }
        // Still one entry means that PostgreSQL did not start or gave no database; why tells
        // which.
        if (stores.size() == 1)
            std::printf("PostgreSQL left out: %s\n", qUtf8Printable(why));
    }

    std::printf("home schedule query, %d s per run, each client a process asking back to back\n", seconds);
    std::printf("%-18s %7s %10s %10s %10s %8s %10s %10s\n", "face", "clients", "req/s", "median ms", "p99 ms",
                "failed", "req/s x", "median x");
    // Kept by client count for the remote rows. A count given twice keeps its later run.
    QMap<int, Figures> embedded;
    for (int count : counts) {
        const Figures f = runClients(count, seconds, dir.filePath(QStringLiteral("embedded-%1").arg(count)), QString());
        embedded.insert(count, f);
        std::printf("%-18s %7d %10s %10s %10s %8lld %10s %10s%s%s\n", "embedded", count,
                    qUtf8Printable(cell(f, &Figures::perSecond, 0)), qUtf8Printable(cell(f, &Figures::medianMs, 3)),
                    qUtf8Printable(cell(f, &Figures::p99Ms, 3)), f.failures, "1.00", "1.00",
                    f.problem.isEmpty() ? "" : "  ", qUtf8Printable(f.problem));
        std::fflush(stdout);
    }
#ifndef RILO_BENCH_REMOTE
    std::printf("remote rows left out: this build has no remote face of the data-collection library\n");
    // With no stores left the loop below has nothing to do, and only the embedded rows are
    // printed.
    stores.clear();
#endif
    for (const Store &store : stores) {
        const QString folder = dir.filePath(QStringLiteral("server-") + store.name);
        QDir().mkpath(folder);
        // One preparation serves all the counts: a run of 10 clients uses the first 10 of the
        // accounts made for the largest count.
        if (!prepareStore(QDir(folder).filePath(QStringLiteral("store")), store.database,
                          *std::max_element(counts.begin(), counts.end()))) {
            std::printf("%s: the server's store cannot be prepared\n", qUtf8Printable(store.name));
            continue;
        }
        Server server;
        QString why;
        if (!server.start(serverProgram, folder, store.database, &why)) {
            std::printf("%s: %s\n", qUtf8Printable(store.name), qUtf8Printable(why));
            continue;
        }
        for (int count : counts) {
            const Figures f = runClients(count, seconds, QDir(folder).filePath(QStringLiteral("clients-%1").arg(count)),
                                         server.url());
            const Figures &base = embedded.value(count);
            // A ratio needs figures on both sides and a divisor above 0; a median of round trips
            // under a microsecond would be 0.
            const bool both = f.ok && base.ok && base.perSecond > 0 && base.medianMs > 0;
            // The two ratios point opposite ways: 1000 against 2000 requests per second gives
            // 0.50, a median of 1.0 ms against 0.4 ms gives 2.50, and both mean that remote is
            // slower.
            std::printf("%-18s %7d %10s %10s %10s %8lld %10s %10s%s%s\n",
                        qUtf8Printable(QStringLiteral("remote/") + store.name), count,
                        qUtf8Printable(cell(f, &Figures::perSecond, 0)), qUtf8Printable(cell(f, &Figures::medianMs, 3)),
                        qUtf8Printable(cell(f, &Figures::p99Ms, 3)), f.failures,
                        both ? qUtf8Printable(QString::number(f.perSecond / base.perSecond, 'f', 2)) : "-",
                        both ? qUtf8Printable(QString::number(f.medianMs / base.medianMs, 'f', 2)) : "-",
                        f.problem.isEmpty() ? "" : "  ", qUtf8Printable(f.problem));
            std::fflush(stdout);
        }
        server.stop();
    }
    std::printf("(x: remote / embedded at the same number of clients)\n");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    const QCommandLineOption client(QStringLiteral("client"));
    const QCommandLineOption folder(QStringLiteral("folder"), QString(), QStringLiteral("folder"));
    const QCommandLineOption server(QStringLiteral("server"), QString(), QStringLiteral("url"));
    const QCommandLineOption mail(QStringLiteral("mail"), QString(), QStringLiteral("mail"));
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("Seconds per run (default 5)."),
                                     QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption clients(QStringLiteral("clients"), QStringLiteral("Client counts (default 1,10,100)."),
                                     QStringLiteral("list"), QStringLiteral("1,10,100"));
    const QCommandLineOption noPostgres(QStringLiteral("no-postgres"), QStringLiteral("Leave the PostgreSQL store out."));
    const QCommandLineOption serverProgram(QStringLiteral("server-program"), QStringLiteral("The rilo-server to run (default: the build's)."),
                                           QStringLiteral("file"), QStringLiteral(RILO_SERVER_PROGRAM));
    p.addHelpOption();
    p.addOptions({client, folder, server, mail, seconds, clients, noPostgres, serverProgram});
    p.process(app);
    // Text that is not a number reads as 0 and so becomes 1 second, which also keeps the division
    // in runClients away from 0.
    const int s = qMax(1, p.value(seconds).toInt());
    if (p.isSet(client))
        return runClient(p.value(folder), p.value(server), p.value(mail), s);
    QList<int> counts;
    // Empty parts are skipped and the rest held between 1 and 1000: "1,,x,5000" gives 1, 1 and
    // 1000.
    for (const QString &c : p.value(clients).split(QLatin1Char(','), Qt::SkipEmptyParts))
        counts << qBound(1, c.toInt(), 1000);
    return coordinate(s, counts, !p.isSet(noPostgres), p.value(serverProgram));
}
