/*
 * Runs a throwaway PostgreSQL cluster and hands out the connection data for databases on it.
 * start() finds the tools, picks the account, makes the folder and password, then calls initdb and
 * pg_ctl through runTool(), which depends on the tool folder and account chosen before. Clients
 * reach the server through the cluster's folder, which serves as host name, while the port names
 * the socket in it. createDatabase() needs the running server and returns the admin connection
 * data with another database name. stop() also clears away the folder of a start that failed
 * halfway.
 */
#include "tests/support/kivotestpostgres.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kPort = 5432; // only names the socket file inside the cluster's own folder

// The newest installed server's bin folder.
QString postgresBin()
{
    QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator numeric;
    numeric.setNumericMode(true);
    // Compared as numbers, highest first: as plain text "9" would be placed ahead of "15". The
    // first version holding both initdb and pg_ctl is taken, so a folder without the server tools
    // is passed over.
    std::sort(versions.begin(), versions.end(), [&](const QString &a, const QString &b) { return numeric.compare(a, b) > 0; });
    for (const QString &v : versions) {
        const QString bin = root.filePath(v + QStringLiteral("/bin"));
        if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    return {};
}

QString newPassword()
{
    // 18 bytes, a multiple of 3, become 24 base64 characters without padding. The URL alphabet has
    // only letters, digits, '-' and '_', so the password fits on the one line of the password
    // file.
    QByteArray bytes(18, '\0');
    for (char &c : bytes)
        c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

} // namespace

KivoTestPostgres::~KivoTestPostgres()
{
    stop();
}

// Waits for the tool to end and stores its merged output whether it worked or not. A tool that
// cannot be started, crashes or takes longer than two minutes counts as failed.
bool KivoTestPostgres::runTool(const QString &tool, const QStringList &arguments, QString *output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    const QString program = m_bin + QLatin1Char('/') + tool;
    if (m_account.isEmpty())
        p.start(program, arguments);
    else
        p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), m_account, QStringLiteral("--"), program} + arguments);
    const bool done = p.waitForFinished(120000);
    *output = QString::fromLocal8Bit(p.readAll()).trimmed();
    return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool KivoTestPostgres::start(QString *why)
{
    if (m_running)
        return true;
    m_bin = postgresBin();
    if (m_bin.isEmpty()) {
        *why = QStringLiteral("PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb; Debian package postgresql)");
        return false;
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        *why = QStringLiteral("Qt's PostgreSQL driver QPSQL is missing (Debian package libqt5sql5-psql)");
        return false;
    }
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    m_account.clear();
    if (uid == 0) {
        // The first account that exists is used. Its ids replace root's, as the folder and the
        // password file are handed over to them further down.
        for (const char *name : {"postgres", "nobody"}) {
            if (const passwd *pw = ::getpwnam(name)) {
                m_account = QString::fromLatin1(name);
                uid = pw->pw_uid;
                gid = pw->pw_gid;
                break;
            }
        }
        if (m_account.isEmpty()) {
            *why = QStringLiteral("running as root and no unprivileged account (postgres, nobody) to run PostgreSQL as");
            return false;
        }
    }
    // Under the test's own temporary folder (removed by the test runner even when the test
    // dies: a server whose folder is gone shuts itself down), unless its path is too long for
    // a socket name.
    QString parent = qEnvironmentVariable("RILO_TEST_TMP");
    // A Unix socket path holds about 107 bytes on Linux. With 60 ASCII characters here,
    // "/pg-XXXXXX" adds 10 and "/.s.PGSQL.5432" 14, which makes 84.
    if (parent.isEmpty() || parent.size() > 60)
        parent = QStringLiteral("/tmp");
    if (!m_account.isEmpty() && parent != QLatin1String("/tmp"))
        ::chmod(QFile::encodeName(parent).constData(), 0711); // passable for the server's account
    QByteArray pattern = QFile::encodeName(parent + QStringLiteral("/pg-XXXXXX"));
    // mkdtemp() makes the folder accessible to its owner only and writes the chosen name over the
    // X's in pattern, so the name is read back from there.
    if (!::mkdtemp(pattern.data())) {
        *why = QStringLiteral("no folder for PostgreSQL in %1").arg(parent);
        return false;
    }
    m_folder = QFile::decodeName(pattern);
    m_password = newPassword();
    const QString pwfile = m_folder + QStringLiteral("/pw");
    {
        QFile f(pwfile);
        if (!f.open(QIODevice::WriteOnly) || f.write(m_password.toLatin1() + '\n') < 0) {
            *why = QStringLiteral("cannot write %1").arg(pwfile);
            return false;
        }
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // initdb runs as the account and must read the password file and create the data folder, so
    // both change owner before it starts.
    if (!m_account.isEmpty()
        && (::chown(QFile::encodeName(m_folder).constData(), uid, gid) != 0
            || ::chown(QFile::encodeName(pwfile).constData(), uid, gid) != 0)) {
        *why = QStringLiteral("cannot give %1 to the account %2").arg(m_folder, m_account);
        return false;
    }
    const QString data = m_folder + QStringLiteral("/data");
    QString output;
    if (!runTool(QStringLiteral("initdb"),
                 {QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("rilo"), QStringLiteral("--pwfile"), pwfile,
                  QStringLiteral("-A"), QStringLiteral("scram-sha-256"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                  QStringLiteral("--no-locale"), QStringLiteral("--no-sync"), QStringLiteral("--no-instructions")},
                 &output)) {
        *why = QStringLiteral("initdb failed%1: %2")
                   .arg(m_account.isEmpty() ? QString() : QStringLiteral(" as ") + m_account, output.left(400));
        return false;
    }
    // Only initdb needs the file; later connections take the password from m_password.
    QFile::remove(pwfile);
    // No TCP address; the socket in the cluster's folder; no fsync (a test's data).
    const QString options = QStringLiteral("-c listen_addresses='' -k %1 -p %2 -F -c max_connections=300").arg(m_folder).arg(kPort);
    // -w makes pg_ctl return only when the server accepts connections or its 60 seconds are over,
    // which stays below the two minutes runTool() allows. The port in the options must be the one
    // adminDatabase() gives out, or clients look for another socket file.
    if (!runTool(QStringLiteral("pg_ctl"),
                 {QStringLiteral("-D"), data, QStringLiteral("-l"), m_folder + QStringLiteral("/server.log"), QStringLiteral("-w"),
                  QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-o"), options, QStringLiteral("start")},
                 &output)) {
        QFile log(m_folder + QStringLiteral("/server.log"));
        log.open(QIODevice::ReadOnly);
        *why = QStringLiteral("PostgreSQL did not start: %1 %2").arg(output.left(300), QString::fromLocal8Bit(log.readAll().right(400)));
        return false;
    }
    m_running = true;
    return true;
}

void KivoTestPostgres::stop()
{
    if (m_running) {
        QString output;
        // Immediate mode skips the orderly shutdown, which is no loss as the data is deleted next.
        // -w waits for the server to be gone before its folder is removed.
        runTool(QStringLiteral("pg_ctl"),
                {QStringLiteral("-D"), m_folder + QStringLiteral("/data"), QStringLiteral("-m"), QStringLiteral("immediate"),
                 QStringLiteral("-w"), QStringLiteral("stop")},
                &output);
        m_running = false;
    }
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
    m_folder.clear();
}

KivoStoreServer KivoTestPostgres::adminDatabase() const
{
    KivoStoreServer s;
    // A host that begins with a slash is taken by libpq as the folder of a Unix socket, not as a
    // network name.
    s.host = m_folder;
    s.port = kPort;
    s.database = QStringLiteral("postgres");
    s.user = QStringLiteral("rilo");
    s.password = m_password;
    return s;
}

namespace {
// A connection of the test's own to a database of the server, opened (or not: see isOpen()).
QSqlDatabase openDatabase(const KivoStoreServer &server, const QString &connection)
{
    // The connection name must be unique in the program, since addDatabase() replaces a connection
    // of the same name; both callers build it from a new UUID.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
    db.setHostName(server.host);
    db.setPort(server.port);
    db.setDatabaseName(server.database);
    db.setUserName(server.user);
    db.setPassword(server.password);
    db.open();
    return db;
}
} // namespace

KivoStoreServer KivoTestPostgres::createDatabase(const QString &name, QString *why)
{
    if (!m_running) {
        if (why)
            *why = QStringLiteral("PostgreSQL is not running");
        return {};
    }
    const KivoStoreServer admin = adminDatabase();
    const QString connection = QStringLiteral("kivotestpostgres_") + QUuid::createUuid().toString(QUuid::Id128);
    QString problem;
    {
        // The block ends the life of the database and query objects before removeDatabase(), which
        // warns of a connection still in use otherwise. The error text is therefore kept in a
        // variable outside it.
        QSqlDatabase db = openDatabase(admin, connection);
        if (!db.isOpen()) {
            problem = db.lastError().text();
        } else {
            // The name is the test's own; quoted as an identifier all the same.
            QSqlQuery q(db);
            // CREATE DATABASE takes no bound value for the name, so it is quoted into the
            // statement: a"b becomes "a""b". A name already taken fails in exec() and is reported
            // through why.
            const QString quoted = db.driver()->escapeIdentifier(name, QSqlDriver::TableName);
            if (!q.exec(QStringLiteral("CREATE DATABASE %1").arg(quoted)))
                problem = q.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (!problem.isEmpty()) {
        if (why)
            *why = QStringLiteral("cannot make the database %1: %2").arg(name, problem);
        return {};
    }
    KivoStoreServer s = admin;
    s.database = name;
    return s;
}

// Values are bound by position, in list order. A failed connection, a failed statement and an
// empty result all give the same invalid QVariant, so the caller cannot tell them apart.
QVariant KivoTestPostgres::lookUp(const KivoStoreServer &server, const QString &sql, const QVariantList &values)
{
    const QString name = QStringLiteral("lookup_") + QUuid::createUuid().toString(QUuid::Id128);
    QVariant value;
    {
        QSqlDatabase db = openDatabase(server, name);
        if (db.isOpen()) {
            // Without values as it is (a schema statement cannot be prepared).
            QSqlQuery q(db);
            bool done = false;
            if (values.isEmpty()) {
                done = q.exec(sql);
            } else {
                q.prepare(sql);
                for (const QVariant &v : values)
                    q.addBindValue(v);
                done = q.exec();
            }
            if (done && q.next())
                value = q.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}
