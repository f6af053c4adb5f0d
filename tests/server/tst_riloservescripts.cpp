// The serve scripts as a user runs them, inside a private network namespace the test makes
// (skipped, saying why, where it cannot), with a build folder of the test's own holding the
// rilo-server program: `scripts/serve` starts Janus and rilo-server; `restart rilo-server` gives a
// new server that serves again while Janus stays the same process, `stop` and `start` take the
// server away and bring it back, `restart janus` gives a new Janus while the server stays; a
// server killed outright is reported and Janus goes on; SIGTERM ends both and the script.
// `scripts/serve-nearby` runs the same in a namespace of its own: a restart puts the new server
// into that same namespace, and a second serve-nearby for the build folder is refused.
// `scripts/serve-cluster BUILD 2 2` (as root, with PostgreSQL) starts PostgreSQL, two servers
// and two Janus in a namespace of its own: both servers share the store and listen for each
// other's pushes, each reaches both Janus, the database password stays out of what it says and
// of the logs, and SIGTERM ends everything.
#include "tests/support/kivotestpostgres.h"
#include "tests/support/kivotestnetns.h"
#include "tests/support/kivotestwireclient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>
#include <unistd.h>

namespace {
constexpr int kWaitMs = 30000;
const QString kServerUrl = QStringLiteral("ws://127.0.0.1:18181");

// The child of that program name of a process (its direct children, read from /proc).
qint64 childNamed(qint64 parent, const QString &name)
{
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(parent));
    if (!children.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &pid : children.readAll().split(' ')) {
        if (pid.trimmed().isEmpty())
            continue;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(pid.trimmed())));
        if (comm.open(QIODevice::ReadOnly) && QString::fromUtf8(comm.readAll()).trimmed() == name)
            return pid.trimmed().toLongLong();
        // setpriv execs the program in its place; a shell in between is looked through.
        const qint64 below = childNamed(pid.trimmed().toLongLong(), name);
        if (below)
            return below;
    }
    return 0;
}

// Running, not only waiting to be reaped.
bool alive(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    return pid > 0 && status.open(QIODevice::ReadOnly) && !status.readAll().contains("State:\tZ");
}

// The network namespace a process is in ("net:[inode]").
QString netns(qint64 pid)
{
    return QFileInfo(QStringLiteral("/proc/%1/ns/net").arg(pid)).symLinkTarget().section(QLatin1Char('/'), -1);
}

// Something takes connections at the address and answers a hello as rilo-server does.
bool serves(const QUrl &url)
{
    QTcpSocket probe;
    probe.connectToHost(url.host(), quint16(url.port()));
    if (!probe.waitForConnected(2000))
        return false;
    probe.abort();
    KivoTestWireClient client;
    return !client.connectTo(url).isEmpty();
}
} // namespace

class TestRiloServeScripts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void restartsOneOfTheTwo();
    void nearbyRestartsInsideItsNamespace();
    void clusterStartsEveryPartAndTheyFindEachOther();

private:
    // Runs a control command of the script; its exit code and what it said.
    int control(const QString &script, const QStringList &args, QString *said = nullptr);
    qint64 servePid() const;
    // Restarts one of the script's two programs alone: the new process (its old one gone, the
    // other the same process), or 0.
    qint64 restartedAlone(qint64 script, const QString &name, const QString &other, QString *said);

    QTemporaryDir m_dir;
    QString m_build;
    QString m_scripts;
};

void TestRiloServeScripts::initTestCase()
{
    QString why;
    if (!KivoTestNetns::enter(&why))
        QSKIP(qPrintable(QStringLiteral("no private network namespace: %1").arg(why)));
    if (QStandardPaths::findExecutable(QStringLiteral("janus")).isEmpty())
        QSKIP("janus is missing (Debian package janus)");
    QVERIFY(m_dir.isValid());
    // A build folder of its own: the scripts keep their state there.
    m_build = m_dir.filePath(QStringLiteral("build"));
    QVERIFY(QDir().mkpath(m_build + QStringLiteral("/bin")));
    QVERIFY(QFile::link(QStringLiteral(RILO_SERVER_PROGRAM), m_build + QStringLiteral("/bin/rilo-server")));
    m_scripts = QStringLiteral(RILO_SOURCE_DIR) + QStringLiteral("/scripts/");
}

int TestRiloServeScripts::control(const QString &script, const QStringList &args, QString *said)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), QStringList{m_scripts + script, m_build} + args);
    const bool done = p.waitForFinished(kWaitMs);
    if (said)
        *said = QString::fromUtf8(p.readAll());
    return done && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

qint64 TestRiloServeScripts::servePid() const
{
    QFile pid(m_build + QStringLiteral("/serve/serve.pid"));
    return pid.open(QIODevice::ReadOnly) ? pid.readAll().trimmed().toLongLong() : 0;
}

qint64 TestRiloServeScripts::restartedAlone(qint64 script, const QString &name, const QString &other, QString *said)
{
    const qint64 before = childNamed(script, name);
    const qint64 otherBefore = childNamed(script, other);
    if (control(QStringLiteral("serve"), {QStringLiteral("restart"), name}, said) != 0
        || !said->contains(name + QStringLiteral(" started")) || alive(before))
        return 0;
    const qint64 after = childNamed(script, name);
    return after && after != before && childNamed(script, other) == otherBefore ? after : 0;
}

void TestRiloServeScripts::restartsOneOfTheTwo()
{
    QProcess serve;
    serve.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RILO_SERVE_LISTEN"), QStringLiteral("127.0.0.1:18181"));
    env.insert(QStringLiteral("RILO_SERVE_JANUS_LISTEN"), QStringLiteral("127.0.0.1:18188"));
    serve.setProcessEnvironment(env);
    serve.start(QStringLiteral("bash"), {m_scripts + QStringLiteral("serve"), m_build});
    QVERIFY(serve.waitForStarted(kWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(serves(QUrl(kServerUrl)), kWaitMs);
    QCOMPARE(servePid(), serve.processId());
    const qint64 janus = childNamed(serve.processId(), QStringLiteral("janus"));
    const qint64 server = childNamed(serve.processId(), QStringLiteral("rilo-server"));
    QVERIFY(janus && server);

    // rilo-server alone: a new one serves, Janus is the same process.
    QString said;
    const qint64 restarted = restartedAlone(serve.processId(), QStringLiteral("rilo-server"), QStringLiteral("janus"), &said);
    QVERIFY2(restarted, qPrintable(said));
    QTRY_VERIFY_WITH_TIMEOUT(serves(QUrl(kServerUrl)), kWaitMs);

    // Stopped, nobody serves, Janus goes on; started, it serves again. A second start is told.
    QCOMPARE(control(QStringLiteral("serve"), {"stop", "rilo-server"}, &said), 0);
    QVERIFY(!alive(restarted));
    QVERIFY(!serves(QUrl(kServerUrl)));
    QVERIFY(alive(janus));
    QCOMPARE(control(QStringLiteral("serve"), {"start", "rilo-server"}, &said), 0);
    QTRY_VERIFY_WITH_TIMEOUT(serves(QUrl(kServerUrl)), kWaitMs);
    QCOMPARE(control(QStringLiteral("serve"), {"start", "rilo-server"}, &said), 0);
    QVERIFY2(said.contains(QStringLiteral("runs already")), qPrintable(said));
    const qint64 server2 = childNamed(serve.processId(), QStringLiteral("rilo-server"));

    // Janus alone: a new one, the server the same process and serving.
    const qint64 janus2 = restartedAlone(serve.processId(), QStringLiteral("janus"), QStringLiteral("rilo-server"), &said);
    QVERIFY2(janus2, qPrintable(said));
    QVERIFY(!alive(janus));
    QCOMPARE(childNamed(serve.processId(), QStringLiteral("rilo-server")), server2);
    QVERIFY(serves(QUrl(kServerUrl)));

    // What the script does not take is refused and changes nothing.
    QCOMPARE(control(QStringLiteral("serve"), {"restart", "postgres"}, &said), 2);
    QCOMPARE(control(QStringLiteral("serve"), {"reload", "janus"}, &said), 2);
    QCOMPARE(childNamed(serve.processId(), QStringLiteral("janus")), janus2);

    // A server that dies is reported; Janus and the script go on, and start brings it back.
    QVERIFY(::kill(pid_t(server2), SIGKILL) == 0);
    QByteArray told;
    QTRY_VERIFY2_WITH_TIMEOUT((told += serve.readAll()).contains("rilo-server ended"), told.constData(), kWaitMs);
    QCOMPARE(serve.state(), QProcess::Running);
    QVERIFY(alive(janus2));
    QCOMPARE(control(QStringLiteral("serve"), {"start", "rilo-server"}, &said), 0);
    QTRY_VERIFY_WITH_TIMEOUT(serves(QUrl(kServerUrl)), kWaitMs);

    // SIGTERM ends both and the script.
    const qint64 server3 = childNamed(serve.processId(), QStringLiteral("rilo-server"));
    serve.terminate();
    QVERIFY(serve.waitForFinished(kWaitMs));
    QVERIFY(!alive(janus2));
    QVERIFY(!alive(server3));
    QCOMPARE(servePid(), 0);
    QVERIFY(control(QStringLiteral("serve"), {"restart", "rilo-server"}, &said) != 0);
    QVERIFY2(said.contains(QStringLiteral("no scripts/serve is running")), qPrintable(said));
}

void TestRiloServeScripts::nearbyRestartsInsideItsNamespace()
{
    QProcess nearby;
    nearby.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RILO_SERVE_PORT"), QStringLiteral("18181"));
    nearby.setProcessEnvironment(env);
    nearby.start(QStringLiteral("bash"), {m_scripts + QStringLiteral("serve-nearby"), m_build});
    QVERIFY(nearby.waitForStarted(kWaitMs));
    qint64 inside = 0;
    QTRY_VERIFY_WITH_TIMEOUT((inside = servePid()) != 0 && childNamed(inside, QStringLiteral("rilo-server")), kWaitMs);
    const QString space = netns(inside);
    QVERIFY(!space.isEmpty() && space != netns(QCoreApplication::applicationPid()));
    const qint64 server = childNamed(inside, QStringLiteral("rilo-server"));
    const qint64 janus = childNamed(inside, QStringLiteral("janus"));
    QCOMPARE(netns(server), space);

    // A second one for the same build folder is refused.
    QString said;
    QVERIFY2(control(QStringLiteral("serve-nearby"), {}, &said) == 1, qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("runs already")), qPrintable(said));

    // The restart puts the new server into the same namespace, beside the same Janus.
    QCOMPARE(control(QStringLiteral("serve-nearby"), {"restart", "rilo-server"}, &said), 0);
    const qint64 restarted = childNamed(inside, QStringLiteral("rilo-server"));
    QVERIFY(restarted && restarted != server);
    QCOMPARE(netns(restarted), space);
    QCOMPARE(childNamed(inside, QStringLiteral("janus")), janus);
    QCOMPARE(servePid(), inside);

    nearby.terminate();
    QVERIFY(nearby.waitForFinished(kWaitMs));
    QVERIFY(!alive(restarted));
    QVERIFY(!alive(janus));
}

void TestRiloServeScripts::clusterStartsEveryPartAndTheyFindEachOther()
{
    if (::geteuid() != 0)
        QSKIP("serve-cluster runs as root");
    if (QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
        QSKIP("PostgreSQL is missing (Debian package postgresql)");
    // PostgreSQL runs as its own account: the folders above its socket must be passable.
    QVERIFY(QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup
                                                    | QFile::ExeOther));
    QProcess cluster;
    cluster.setProcessChannelMode(QProcess::MergedChannels);
    cluster.start(QStringLiteral("bash"), {m_scripts + QStringLiteral("serve-cluster"), m_build, QStringLiteral("2"),
                                           QStringLiteral("2")});
    QVERIFY(cluster.waitForStarted(kWaitMs));
    QByteArray said;
    QTRY_VERIFY2_WITH_TIMEOUT((said += cluster.readAll()).contains("clients:") || cluster.state() == QProcess::NotRunning,
                              said.constData(), 120000);
    QVERIFY2(said.contains("clients:"), said.constData());
    const QString run = m_build + QStringLiteral("/serve-cluster");
    const auto logOf = [&](int k) {
        QFile f(QStringLiteral("%1/server-%2/server.log").arg(run).arg(k));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    for (int k = 1; k <= 2; ++k) {
        QTRY_VERIFY_WITH_TIMEOUT(logOf(k).contains("pushes between servers through postgresql://rilo@"), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(logOf(k).contains("media server ready at ws://192.0.2.11:8188"), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(logOf(k).contains("media server ready at ws://192.0.2.12:8188"), kWaitMs);
    }
    QVERIFY(said.contains("on ws://127.0.0.2:8181"));
    // One document store for both.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(run + QStringLiteral("/documents/kivodocs")).isDir(), kWaitMs);
    QVERIFY(!QFileInfo::exists(run + QStringLiteral("/server-1/store/kivodocs")));
    QVERIFY(!QFileInfo::exists(run + QStringLiteral("/server-2/store/kivodocs")));
    // The servers run in the script's namespace, not in this one.
    QFile pidFile(m_build + QStringLiteral("/serve/nearby.pid"));
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const qint64 inside = pidFile.readAll().trimmed().toLongLong();
    const qint64 server = childNamed(inside, QStringLiteral("rilo-server"));
    QVERIFY(server != 0);
    QVERIFY(netns(server) != netns(QCoreApplication::applicationPid()));
    // The database's password is in the servers' owner-only configs only.
    QFile ini(run + QStringLiteral("/server-1/rilo-server.ini"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QCOMPARE(int(ini.permissions() & (QFile::ReadGroup | QFile::ReadOther)), 0);
    QByteArray password;
    for (const QByteArray &line : ini.readAll().split('\n'))
        if (line.startsWith("password="))
            password = line.mid(9);
    QVERIFY(password.size() >= 16);
    QVERIFY(!said.contains(password) && !logOf(1).contains(password) && !logOf(2).contains(password));
    // The servers' role is no superuser of the cluster.
    KivoStoreServer store;
    store.host = run + QStringLiteral("/pg");
    store.port = 5432;
    store.database = QStringLiteral("rilo");
    store.user = QStringLiteral("rilo");
    store.password = QString::fromUtf8(password);
    QCOMPARE(KivoTestPostgres::lookUp(store, QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = current_user")).toBool(), false);
    QCOMPARE(KivoTestPostgres::lookUp(store, QStringLiteral("SELECT count(*) FROM members")).toInt() > 0, true);

    cluster.terminate();
    QVERIFY(cluster.waitForFinished(kWaitMs));
    QVERIFY(!alive(server));
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(run + QStringLiteral("/pg/data/postmaster.pid")), kWaitMs);
}

QTEST_GUILESS_MAIN(TestRiloServeScripts)
#include "tst_riloservescripts.moc"
