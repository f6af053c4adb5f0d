/*
 * Runs a group of server programs against one shared database, each as a process that can be ended
 * and launched again alone. prepare() makes the namespace and the database, startJanus() may add a
 * config group, and start() writes each server's config file just before launching it. What
 * belongs to one server hangs on its index: the process and folder in m_servers, and the address,
 * paths and URL derived from it.
 */
#include "tests/support/kivotestcluster.h"

#include "tests/support/kivoserverlistening.h"

#include <QDir>
#include <QFile>

namespace {
// One port serves them all because each server listens on an address of its own.
constexpr int kPort = 8181;
constexpr int kListeningMs = 60000;
} // namespace

KivoTestCluster::KivoTestCluster(const QString &program, const QString &folder)
    : m_program(program)
    , m_folder(folder)
{
}

KivoTestCluster::~KivoTestCluster()
{
    // The servers go before Janus and PostgreSQL, so that they can shut down while what they use
    // is still there.
    for (int i = 0; i < count(); ++i)
        stop(i);
    m_net.stopJanus();
    m_postgres.stop();
}

bool KivoTestCluster::prepare(QString *why, bool *skip)
{
    *skip = true;
    if (!KivoTestNetns::enter(why)) {
        *why = QStringLiteral("no private network namespace: ") + *why;
        return false;
    }
    if (!m_postgres.start(why)) {
        *why = QStringLiteral("no PostgreSQL for the cluster: ") + *why;
        return false;
    }
    *skip = false;
    // From here on a failure is the test's: skip is already false, so a database that cannot be
    // created does not pass as a missing PostgreSQL.
    m_database = m_postgres.createDatabase(QStringLiteral("rilo_cluster"), why);
    return m_database.isSet();
}

bool KivoTestCluster::startJanus(const QString &sourceDir, const QString &adminKey, const QString &roomKey, QString *why,
                                 bool *skip)
{
    *skip = false;
    // Only a reason that begins with these words becomes a skip, so this depends on the wording
    // startJanus() of the namespace uses; other reasons fail the test.
    if (!m_net.startJanus(sourceDir, QDir(m_folder).filePath(QStringLiteral("janus")), adminKey, why)) {
        *skip = why->startsWith(QLatin1String("janus is missing"));
        return false;
    }
    // Janus is reached with plain ws:// inside the namespace, which nothing can leave.
    m_janusConfig = QStringLiteral("[janus]\nurl=%1\nadmin_key=%2\nroom_key=%3\nplain_hosts=%4\n")
                        .arg(m_net.janusUrl().toString(), adminKey, roomKey, m_net.janusUrl().host());
    return true;
}

QString KivoTestCluster::address(int index)
{
    return QStringLiteral("127.0.0.%1").arg(11 + index);
}

QUrl KivoTestCluster::url(int index) const
{
    return QUrl(QStringLiteral("ws://%1:%2").arg(address(index)).arg(kPort));
}

QString KivoTestCluster::urlList() const
{
    QStringList urls;
    for (int i = 0; i < count(); ++i)
        urls.append(url(i).toString());
    return urls.join(QLatin1Char(','));
}

QString KivoTestCluster::logFile(int index) const
{
    return QDir(m_servers.at(index).folder).filePath(QStringLiteral("server.log"));
}

QString KivoTestCluster::storeFolder(int index) const
{
    return QDir(m_servers.at(index).folder).filePath(QStringLiteral("store"));
}

QString KivoTestCluster::outbox(int index) const
{
    return QDir(storeFolder(index)).filePath(QStringLiteral("verification-outbox.txt"));
}

qint64 KivoTestCluster::pid(int index) const
{
    return running(index) ? m_servers.at(index).process->processId() : 0;
}

bool KivoTestCluster::running(int index) const
{
    // The pointer is null for a server that start() never reached: it makes all entries first and
    // returns at the first one that fails.
    const auto &p = m_servers.at(index).process;
    return p && p->state() != QProcess::NotRunning;
}

bool KivoTestCluster::writeConfig(int index, QString *why)
{
    // The password and keys only in an owner-only config file, never on the command line.
    const QString path = QDir(m_servers.at(index).folder).filePath(QStringLiteral("rilo-server.ini"));
    QFile ini(path);
    // The permissions are set while the file is still empty; the password is written after that.
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *why = QStringLiteral("cannot write ") + path;
        return false;
    }
    // The last three values go in with a single arg() call, so a percent sign and digit inside one
    // of them is not taken as the place of the next.
    ini.write(QStringLiteral("[postgresql]\nhost=%1\nport=%2\ndatabase=%3\nuser=%4\npassword=%5\n")
                  .arg(m_database.host)
                  .arg(m_database.port)
                  .arg(m_database.database, m_database.user, m_database.password)
                  .toUtf8());
    ini.write(QStringLiteral("[cluster]\nadvertised_url=%1\n").arg(url(index).toString()).toUtf8());
    // Both texts are empty unless given before start(). The file is written only there, so
    // restart() launches with the same settings.
    ini.write(m_janusConfig.toUtf8());
    ini.write(m_extraConfig.toUtf8());
    return true;
}

bool KivoTestCluster::launch(int index, QString *why)
{
    Server &s = m_servers.at(index);
    // Replaces the ended process on a restart. restart() refuses while the old one runs, since
    // destroying a QProcess kills its program.
    s.process = std::make_unique<QProcess>();
    s.process->setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // No demo password the program would ship: the demo accounts get theirs as users do.
    env.insert(QStringLiteral("RILO_DEPLOYMENT_FILE"), QDir(m_folder).filePath(QStringLiteral("server-deployment.ini")));
    s.process->setProcessEnvironment(env);
    QStringList args{QStringLiteral("--listen"), QStringLiteral("%1:%2").arg(address(index)).arg(kPort),
                     QStringLiteral("--store"), storeFolder(index), QStringLiteral("--log"), logFile(index),
                     QStringLiteral("--config"), QDir(s.folder).filePath(QStringLiteral("rilo-server.ini"))};
    // restart() comes through here too, so server 0 gets this option each time it is launched.
    if (index == 0)
        args.append(QStringLiteral("--demo-data"));
    s.process->start(m_program, args);
    QByteArray said;
    // Waiting for the address here is what puts the servers in order: start() launches server 1
    // only after server 0 has named its URL.
    if (!s.process->waitForStarted(20000) || kivoServerListeningUrl(*s.process, kListeningMs, &said).isEmpty()) {
        *why = QStringLiteral("server %1 did not come up: %2%3")
                   .arg(index)
                   .arg(QString::fromUtf8(said))
                   .arg(QString::fromUtf8(s.process->readAllStandardError()));
        return false;
    }
    return true;
}

bool KivoTestCluster::start(int count, QString *why)
{
    QFile deployment(QDir(m_folder).filePath(QStringLiteral("server-deployment.ini")));
    if (!deployment.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *why = QStringLiteral("cannot write the servers' deployment file");
        return false;
    }
    deployment.write("[deployment]\n");
    deployment.close();
    m_servers.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        m_servers.at(i).folder = QDir(m_folder).filePath(QStringLiteral("server-%1").arg(i));
        if (!QDir().mkpath(m_servers.at(i).folder) || !writeConfig(i, why) || !launch(i, why))
            return false;
    }
    return true;
}

bool KivoTestCluster::kill(int index)
{
    // A server that had already ended gives false, so a test notices that its kill hit nothing.
    if (!running(index))
        return false;
    QProcess &p = *m_servers.at(index).process;
    p.kill();
    return p.waitForFinished(10000);
}

bool KivoTestCluster::stop(int index)
{
    if (!running(index))
        return true;
    QProcess &p = *m_servers.at(index).process;
    // SIGTERM leaves the server ten seconds to end by itself before it is killed.
    p.terminate();
    if (!p.waitForFinished(10000))
        p.kill();
    return p.waitForFinished(5000);
}

bool KivoTestCluster::restart(int index, QString *why)
{
    if (running(index)) {
        *why = QStringLiteral("server %1 is still running").arg(index);
        return false;
    }
    // Folder, store, config and address are unchanged, so clients find the server again at the
    // same url().
    return launch(index, why);
}

QVariant KivoTestCluster::lookUp(const QString &sql, const QVariantList &values) const
{
    return KivoTestPostgres::lookUp(m_database, sql, values);
}
