// The installation: `cmake --install` of this build into a folder of the test's own, then the
// installed programs and nothing of the build folder. Every installed program and library finds
// its libraries in its own private folder; the files the programs load by path are there; the
// client shows its first window; rilo-server answers a hello, also with the packaged config and
// the keys file its service makes at the first start; and the installed client reads the installed deployment file, talks
// to that server and loads its meeting layer from the installation.
#include "platform/kivoappdc/kivoappdcwire.h"
#include "tests/support/kivoserverlistening.h"
#include "tests/support/kivotestwireclient.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// What the build folder's programs and libraries load from.
const QStringList kBuildFolders = {QStringLiteral(RILO_BUILD_DIR "/lib/"), QStringLiteral(RILO_BUILD_DIR "/bin/")};

bool namesTheBuildFolder(const QString &text)
{
    for (const QString &folder : kBuildFolders) {
        if (text.contains(folder))
            return true;
    }
    return false;
}

// A loopback port nobody listens on now.
quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// A program's environment without anything that could lead it to the build folder.
QProcessEnvironment cleanEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LD_LIBRARY_PATH"));
    env.remove(QStringLiteral("RILO_DEPLOYMENT_FILE"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = home + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QLatin1String(name), folder);
    }
    return env;
}

bool isElf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArray("\x7f" "ELF", 4);
}

// The whitespace-separated fields of each line readelf prints for the file with those options.
QList<QStringList> readelfLines(const QStringList &options, const QString &path)
{
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), QStringList(options) << QStringLiteral("-W") << path);
    QList<QStringList> lines;
    if (!readelf.waitForFinished(60000))
        return lines;
    for (const QString &line : QString::fromLocal8Bit(readelf.readAllStandardOutput()).split(QLatin1Char('\n')))
        lines << line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return lines;
}

// A symbol's name without its version ("name@@V" and "name@V" give "name").
QString unversioned(const QString &symbol)
{
    return symbol.left(symbol.indexOf(QLatin1Char('@')));
}

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The file below `folder` whose text contains `text`; empty when none does.
QString fileContaining(const QString &folder, const QString &text)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (readAll(path).contains(text))
            return path;
    }
    return QString();
}

// The shared object of that name mapped into a process; empty when none is.
QString mappedLibrary(qint64 pid, const QString &name)
{
    const QStringList lines = readAll(QStringLiteral("/proc/%1/maps").arg(pid)).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const int at = line.indexOf(QLatin1Char('/'));
        if (at >= 0 && line.endsWith(QLatin1Char('/') + name))
            return line.mid(at);
    }
    return QString();
}

} // namespace

class TestRiloInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void filesLoadedByPath_data();
    void filesLoadedByPath();
    void noTestParts();
    void everyProgramFindsItsLibrariesInItsOwnFolder();
    void librariesBindTheirOwnSymbolsWhenLinked();
    void desktopEntryAndUnitsNameTheInstalledPrograms();
    void infoOptionsAnswerWithoutWindowOrFile_data();
    void infoOptionsAnswerWithoutWindowOrFile();
    void clientShowsItsFirstWindow();
    void serverStartsOnTheConfigItsServiceMakes();
    void setUpWritesOnlyAsTheServiceUser();
    void janusIsNotStartedOnAnAddressThisMachineLacks();
    void clientUsesTheInstalledDeploymentFileAndServer();

private:
    QString installed(const QString &relative) const { return m_prefix + QLatin1Char('/') + relative; }
    // Starts the installed server on a free loopback port; its address (empty when it did not start).
    QUrl startServer(QProcess &server, const QStringList &extra = QStringList());
    // Runs the services' set-up (server or janus) with that environment; its exit code (-1 when
    // it did not end), *said what it printed.
    int runSetUp(const QProcessEnvironment &env, const QString &mode, QByteArray *said = nullptr);
    // The set-up's environment: that config folder and Janus config folder, root as the
    // services' user.
    static QProcessEnvironment setUpEnvironment(const QString &config, const QString &janus);

    QTemporaryDir m_dir;
    QString m_prefix;
};

void TestRiloInstall::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_prefix = m_dir.filePath(QStringLiteral("prefix"));
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(RILO_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(RILO_BUILD_DIR), QStringLiteral("--prefix"), m_prefix});
    QVERIFY(install.waitForStarted());
    QVERIFY2(install.waitForFinished(240000), "cmake --install did not end");
    const QByteArray said = install.readAll();
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0, said.constData());
    // As the programs see themselves (/proc/self/exe, /proc/self/maps).
    m_prefix = QFileInfo(m_prefix).canonicalFilePath();
}

void TestRiloInstall::filesLoadedByPath_data()
{
    QTest::addColumn<QString>("path");
    // What the programs load or start by path rather than through the dynamic loader.
    for (const char *name : {"librilomeeting.so", "libKivoRoomMedia.so", "libKivoMediaQt.so", "libKivoWebEngine.so",
                             "libKivoAesCipher.so", "libKivoDesktopBus.so", "libKivoDocsPdf.so", "libKivoQRMatrix.so", "KivoDocsWorker",
                             "KivoRecord", "KivoErrorReport", "RiloVideoConferenceUpgrade"})
        QTest::newRow(name) << QStringLiteral("lib/rilo/") + QLatin1String(name);
    for (const char *name : {"libKivoDocsPdf.so", "KivoDocsWorker", "libKivoDesktopBus.so", "janus-config", "rilo-server-setup"})
        QTest::newRow(qPrintable(QStringLiteral("server ") + QLatin1String(name))) << QStringLiteral("lib/rilo-server/") + QLatin1String(name);
    // The client's is a link to its config file (a conffile in /etc/rilo when packaged).
    QTest::newRow("client deployment") << QStringLiteral("share/rilo/rilo-deployment.ini");
    QTest::newRow("client config") << QStringLiteral("etc/rilo/rilo-client.ini");
    QTest::newRow("server config") << QStringLiteral("etc/rilo/rilo-server.ini");
    QTest::newRow("server deployment") << QStringLiteral("etc/rilo/rilo-deployment.ini");
    QTest::newRow("icon") << QStringLiteral("share/icons/hicolor/scalable/apps/rilovideoconference.svg");
}

void TestRiloInstall::filesLoadedByPath()
{
    QFETCH(QString, path);
    QVERIFY2(QFileInfo(installed(path)).isFile(), qPrintable(path));
}

void TestRiloInstall::noTestParts()
{
    QDirIterator it(m_prefix, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        QVERIFY2(!name.contains(QLatin1String("Testing")) && !name.startsWith(QLatin1String("tst_"))
                     && !name.startsWith(QLatin1String("rilotests")) && !name.startsWith(QLatin1String("bench")),
                 qPrintable(it.filePath()));
    }
    // The server's folder holds nothing of the client's layers (the room core is a platform
    // library that both run on).
    QStringList layers;
    for (const QString &name : QDir(installed(QStringLiteral("lib/rilo-server"))).entryList({QStringLiteral("librilo*")}, QDir::Files)) {
        if (!name.startsWith(QLatin1String("libriloroomcore.so")))
            layers << name;
    }
    QVERIFY2(layers.isEmpty(), qPrintable(layers.join(QLatin1Char(' '))));
}

void TestRiloInstall::librariesBindTheirOwnSymbolsWhenLinked()
{
    // A library's references to what it defines itself (calls, vtables, type information,
    // meta-objects, constants) are bound when it is linked: at a program's start the loader looks
    // none of them up.
    QStringList checked;
    QDirIterator it(installed(QStringLiteral("lib")), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith(QLatin1String(".so")) || !isElf(path))
            continue;
        // "12: 0000000000001234 40 FUNC GLOBAL DEFAULT 14 name@@VERSION". An object the compiler
        // marks unique (a static of an inline function) is one per process, found by the loader.
        QSet<QString> defined;
        for (const QStringList &fields : readelfLines({QStringLiteral("--dyn-syms")}, path)) {
            if (fields.size() >= 8 && fields[0].endsWith(QLatin1Char(':')) && fields[6] != QLatin1String("UND")
                && fields[4] != QLatin1String("UNIQUE"))
                defined.insert(unversioned(fields[7]));
        }
        QVERIFY2(!defined.isEmpty(), qPrintable(path));
        // "000000000001fd48 0000001200000006 R_X86_64_GLOB_DAT 0000000000000000 name@VERSION + 0"
        QStringList lookedUp;
        for (const QStringList &fields : readelfLines({QStringLiteral("--relocs")}, path)) {
            static const QStringList bySymbol = {QStringLiteral("R_X86_64_GLOB_DAT"), QStringLiteral("R_X86_64_JUMP_SLOT"),
                                                 QStringLiteral("R_X86_64_64")};
            if (fields.size() >= 5 && bySymbol.contains(fields[2]) && defined.contains(unversioned(fields[4])))
                lookedUp << unversioned(fields[4]);
        }
        QVERIFY2(lookedUp.isEmpty(), qPrintable(QStringLiteral("%1 looks up %2 of its own symbols at start, e.g. %3")
                                                    .arg(path).arg(lookedUp.size()).arg(lookedUp.mid(0, 3).join(QLatin1String(", ")))));
        checked << QFileInfo(path).fileName();
    }
    QVERIFY2(checked.contains(QStringLiteral("libriloconstants.so")), qPrintable(checked.join(QLatin1Char(' '))));
}

void TestRiloInstall::everyProgramFindsItsLibrariesInItsOwnFolder()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LD_LIBRARY_PATH"));
    const QString clientFolder = installed(QStringLiteral("lib/rilo/"));
    const QString serverFolder = installed(QStringLiteral("lib/rilo-server/"));
    int checked = 0;
    QDirIterator it(m_prefix, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!isElf(path))
            continue;
        const bool server = path.startsWith(serverFolder) || path.endsWith(QLatin1String("/bin/rilo-server"));
        QProcess ldd;
        ldd.setProcessEnvironment(env);
        ldd.start(QStringLiteral("ldd"), {path});
        QVERIFY(ldd.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(ldd.readAllStandardOutput());
        QVERIFY2(ldd.exitCode() == 0 && !out.contains(QLatin1String("not found")), qPrintable(path + '\n' + out));
        // "name => path (address)": where each library was found.
        QStringList found;
        static const QRegularExpression resolved(QStringLiteral("=> (/\\S+) \\("));
        for (auto match = resolved.globalMatch(out); match.hasNext();)
            found << QFileInfo(match.next().captured(1)).canonicalFilePath();
        const QString text = found.join(QLatin1Char('\n'));
        QVERIFY2(!namesTheBuildFolder(text), qPrintable(path + '\n' + out));
        // Each installation of a library is used by its own programs only.
        QVERIFY2(!text.contains(server ? clientFolder : serverFolder), qPrintable(path + '\n' + out));
        if (path.endsWith(QLatin1String("/bin/RiloVideoConference")))
            QVERIFY2(found.contains(clientFolder + QLatin1String("libriloapp.so")), qPrintable(out));
        if (path.endsWith(QLatin1String("/bin/rilo-server")))
            QVERIFY2(found.contains(serverFolder + QLatin1String("libKivoAppDC.so")), qPrintable(out));
        ++checked;
    }
    QVERIFY2(checked > 20, qPrintable(QString::number(checked)));
}

void TestRiloInstall::desktopEntryAndUnitsNameTheInstalledPrograms()
{
    const QString entry = readAll(installed(QStringLiteral("share/applications/rilovideoconference-url.desktop")));
    QVERIFY(entry.contains(QStringLiteral("\nExec=%1 %u\n").arg(installed(QStringLiteral("bin/RiloVideoConference")))));
    QVERIFY(entry.contains(QLatin1String("\nMimeType=x-scheme-handler/rilo;\n")));

    // Every program a unit runs of ours is an installed program of the prefix.
    static const QRegularExpression ours(QStringLiteral("^Exec\\w*=[+]?(/\\S+)"), QRegularExpression::MultilineOption);
    for (const char *unit : {"rilo-server.service", "rilo-janus.service"}) {
        const QString text = readAll(installed(QStringLiteral("lib/systemd/system/") + QLatin1String(unit)));
        QVERIFY2(!text.isEmpty(), unit);
        QStringList programs;
        for (auto match = ours.globalMatch(text); match.hasNext();)
            programs << match.next().captured(1);
        QVERIFY2(programs.size() >= 2, qPrintable(programs.join(' ')));
        for (const QString &program : qAsConst(programs)) {
            if (program.endsWith(QLatin1String("/janus")))
                continue;
            QVERIFY2(program.startsWith(m_prefix) && QFileInfo(program).isExecutable(), qPrintable(program));
        }
    }
}

void TestRiloInstall::infoOptionsAnswerWithoutWindowOrFile_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("answer");
    const QString version = QStringLiteral(" " RILO_VERSION "\n");
    const struct
    {
        const char *path;
        const char *name;
        const char *usage;
    } programs[] = {
        {"bin/RiloVideoConference", "RiloVideoConference", "Usage: RiloVideoConference [--server URL]"},
        {"bin/rilo-server", "rilo-server", "--config <file>"},
        {"lib/rilo/RiloVideoConferenceUpgrade", "RiloVideoConferenceUpgrade", "Usage: RiloVideoConferenceUpgrade"},
        {"lib/rilo/KivoRecord", "KivoRecord", "Usage: KivoRecord"},
        {"lib/rilo/KivoErrorReport", "KivoErrorReport", "Usage: KivoErrorReport"},
        {"lib/rilo/KivoDocsWorker", "KivoDocsWorker", "usage: KivoDocsWorker"},
        {"lib/rilo-server/rilo-server-setup", "rilo-server-setup", "usage: rilo-server-setup"},
    };
    for (const auto &p : programs) {
        QTest::newRow(qPrintable(QLatin1String(p.name) + QStringLiteral(" --version")))
            << QString::fromLatin1(p.path) << QStringLiteral("--version") << QLatin1String(p.name) + version;
        QTest::newRow(qPrintable(QLatin1String(p.name) + QStringLiteral(" --help")))
            << QString::fromLatin1(p.path) << QStringLiteral("--help") << QString::fromLatin1(p.usage);
    }
    QTest::newRow("rilo-server admin --help") << QStringLiteral("bin/rilo-server admin") << QStringLiteral("--help")
                                              << QStringLiteral("Usage: rilo-server admin");
}

void TestRiloInstall::infoOptionsAnswerWithoutWindowOrFile()
{
    QFETCH(QString, program);
    QFETCH(QString, option);
    QFETCH(QString, answer);
    // No display and no runtime folder: a program that made a window or looked for a display
    // server would fail or warn.
    const QString home = m_dir.filePath(QStringLiteral("info-home"));
    QProcessEnvironment env = cleanEnvironment(home);
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"})
        env.remove(QLatin1String(name));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(home);
    QStringList arguments = program.split(QLatin1Char(' '));
    const QString path = installed(arguments.takeFirst());
    process.start(path, arguments << option);
    QVERIFY(process.waitForFinished(30000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, qPrintable(out + err));
    QVERIFY2(option == QLatin1String("--version") ? out == answer : out.contains(answer), qPrintable(out));
    QVERIFY2(err.isEmpty(), qPrintable(err));
    // Nothing was written: the home folders the environment names stay empty.
    QDirIterator it(home, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString found = it.next();
        QVERIFY2(QFileInfo(found).isDir() && QDir(found).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 qPrintable(found));
    }
}

void TestRiloInstall::clientShowsItsFirstWindow()
{
    // The program reports its first window and the shared objects it has loaded on the file
    // named in RILO_STARTUP_PROBE_FD, then quits.
    const QString report = m_dir.filePath(QStringLiteral("first-window.txt"));
    const int fd = ::open(QFile::encodeName(report).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    QVERIFY(fd >= 0);
    QProcessEnvironment env = cleanEnvironment(m_dir.filePath(QStringLiteral("probe-home")));
    env.insert(QStringLiteral("RILO_STARTUP_PROBE_FD"), QString::number(fd));
    QProcess client;
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(installed(QStringLiteral("bin/RiloVideoConference")), QStringList());
    const bool started = client.waitForStarted();
    ::close(fd);
    QVERIFY(started);
    QVERIFY2(client.waitForFinished(120000), "the installed client showed no first window");
    const QStringList lines = readAll(report).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(!lines.isEmpty() && lines.first().startsWith(QLatin1String("shown ")), qPrintable(client.readAll()));
    QVERIFY(lines.contains(QStringLiteral("so ") + installed(QStringLiteral("lib/rilo/libriloapp.so"))));
    // What only later screens use comes when first used, not with the first window.
    const QStringList later = {QStringLiteral("/librilomeeting.so"), QStringLiteral("/libKivoQRMatrix.so"),
                               QStringLiteral("/libqrencode.so")};
    for (const QString &line : lines) {
        QVERIFY2(!namesTheBuildFolder(line), qPrintable(line));
        for (const QString &name : later)
            QVERIFY2(!line.contains(name), qPrintable(line));
    }
}

QUrl TestRiloInstall::startServer(QProcess &server, const QStringList &extra)
{
    server.setProcessEnvironment(cleanEnvironment(m_dir.filePath(QStringLiteral("server-home"))));
    server.start(installed(QStringLiteral("bin/rilo-server")),
                 QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")} + extra);
    QByteArray said;
    const QUrl url = kivoServerListeningUrl(server, 60000, &said);
    if (url.isEmpty())
        qWarning("rilo-server: %s%s", said.constData(), server.readAllStandardError().constData());
    return url;
}

void TestRiloInstall::serverStartsOnTheConfigItsServiceMakes()
{
    if (::geteuid() != 0)
        QSKIP("the services' set-up runs as root (it hands folders to the services' users)");
    // The package's config files, as dpkg puts them into /etc/rilo, then the set-up of both
    // services with this test's folders and root as the services' user.
    const QString config = m_dir.filePath(QStringLiteral("etc-rilo"));
    QVERIFY(QDir().mkpath(config));
    for (const char *name : {"rilo-server.ini", "rilo-deployment.ini"})
        QVERIFY(QFile::copy(installed(QStringLiteral("etc/rilo/")) + QLatin1String(name), config + QLatin1Char('/') + QLatin1String(name)));
    // A Janus address where nothing answers: the server only tries to reach it.
    const QString janusListen = QStringLiteral("127.0.0.1:%1").arg(freePort());
    const QString ini = config + QStringLiteral("/rilo-server.ini");
    {
        QString text = readAll(ini);
        QVERIFY(text.contains(QLatin1String("\nurl=ws://127.0.0.1:8188\n")));
        text.replace(QLatin1String("\nurl=ws://127.0.0.1:8188\n"), QStringLiteral("\nurl=ws://%1\n").arg(janusListen));
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }
    const QString edited = readAll(ini);
    const QString janus = m_dir.filePath(QStringLiteral("janus/config"));
    QProcessEnvironment env = setUpEnvironment(config, janus);
    env.insert(QStringLiteral("RILO_SERVE_JANUS_LISTEN"), janusListen);
    const auto setUp = [&](const QString &mode) {
        QByteArray said;
        const int code = runSetUp(env, mode, &said);
        if (code != 0)
            qWarning("rilo-server-setup %s: %s", qPrintable(mode), said.constData());
        return code == 0;
    };
    QVERIFY(setUp(QStringLiteral("server")));
    const QString keys = config + QStringLiteral("/private/rilo-server-keys.ini");
    // The packaged config names the keys file, holds no key itself and is left as it is.
    QCOMPARE(readAll(ini), edited);
    {
        QSettings settings(ini, QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("server/keys")).toString(), QStringLiteral("private/rilo-server-keys.ini"));
        QCOMPARE(settings.value(QStringLiteral("server/store")).toString(), QStringLiteral("/var/lib/rilo"));
        QVERIFY(!settings.contains(QStringLiteral("janus/admin_key")));
    }
    QCOMPARE(QFileInfo(config + QStringLiteral("/private")).permissions() & 0x0077, QFileDevice::Permissions());
    QCOMPARE(QFileInfo(keys).permissions() & 0x0077, QFileDevice::Permissions());
    const QString first = readAll(keys);
    QString admin;
    {
        QSettings settings(keys, QSettings::IniFormat);
        admin = settings.value(QStringLiteral("janus/admin_key")).toString();
        QVERIFY(admin.size() >= 16);
        QVERIFY(settings.value(QStringLiteral("janus/room_key")).toString().size() >= 16);
    }
    // A later start keeps the keys.
    QVERIFY(setUp(QStringLiteral("server")));
    QCOMPARE(readAll(keys), first);

    // Janus gets the admin key rilo-server has.
    if (!QStandardPaths::findExecutable(QStringLiteral("janus")).isEmpty()) {
        QVERIFY(setUp(QStringLiteral("janus")));
        QVERIFY(readAll(janus + QStringLiteral("/janus.plugin.videoroom.jcfg")).contains(QStringLiteral("admin_key = \"%1\"").arg(admin)));
        QVERIFY(readAll(janus + QStringLiteral("/janus.transport.websockets.jcfg")).contains(QLatin1String("ws_ip = \"127.0.0.1\"")));
    } else {
        qWarning("janus is not installed: its config was not written");
    }

    // rilo-server takes that config and its keys file; the store and address are the test's.
    const QStringList args = {QStringLiteral("--config"), ini, QStringLiteral("--store"), m_dir.filePath(QStringLiteral("setup-store"))};
    {
        QProcess server;
        const QUrl url = startServer(server, args);
        QVERIFY(!url.isEmpty());
        KivoTestWireClient client;
        const QJsonObject hello = client.connectTo(url);
        QCOMPARE(hello.value(QStringLiteral("server")).toString(), QStringLiteral("rilo-server " RILO_VERSION));
        server.terminate();
        QVERIFY(server.waitForFinished(30000));
        QCOMPARE(server.exitCode(), 0);
    }
    // It reads the keys file: one others may read, or with a key too short, is refused.
    const struct
    {
        QFileDevice::Permissions mode;
        QByteArray text;
        const char *said;
    } refused[] = {{QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup, first.toUtf8(), "others may read"},
                   {QFileDevice::ReadOwner | QFileDevice::WriteOwner, "[janus]\nroom_key=short\n", "room_key must hold 16"},
                   {QFileDevice::ReadOwner | QFileDevice::WriteOwner, "[server]\nlisten=0.0.0.0:1\n", "unknown group [server]"}};
    for (const auto &r : refused) {
        QFile file(keys);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(r.text);
        file.close();
        QVERIFY(file.setPermissions(r.mode));
        QProcess server;
        server.setProcessChannelMode(QProcess::MergedChannels);
        server.start(installed(QStringLiteral("bin/rilo-server")),
                     QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")} + args);
        QVERIFY(server.waitForFinished(30000));
        const QByteArray said = server.readAll();
        QVERIFY2(server.exitCode() != 0 && said.contains(r.said) && said.contains(keys.toUtf8()), said.constData());
    }

    // A config of the earlier layout held the keys itself: the set-up takes them over.
    QVERIFY(QFile::remove(keys));
    {
        QFile old(ini);
        QVERIFY(old.open(QIODevice::Append));
        old.write("[janus]\nadmin_key=kept-admin-key-0123456789\nroom_key=kept-room-key-0123456789\n");
    }
    QVERIFY(setUp(QStringLiteral("server")));
    QSettings taken(keys, QSettings::IniFormat);
    QCOMPARE(taken.value(QStringLiteral("janus/admin_key")).toString(), QStringLiteral("kept-admin-key-0123456789"));
    QCOMPARE(taken.value(QStringLiteral("janus/room_key")).toString(), QStringLiteral("kept-room-key-0123456789"));
}

QProcessEnvironment TestRiloInstall::setUpEnvironment(const QString &config, const QString &janus)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RILO_SETUP_CONFIG_DIR"), config);
    env.insert(QStringLiteral("RILO_SETUP_SERVER_USER"), QStringLiteral("root"));
    env.insert(QStringLiteral("RILO_SETUP_JANUS_USER"), QStringLiteral("root"));
    env.insert(QStringLiteral("RILO_SETUP_JANUS_DIR"), janus);
    return env;
}

int TestRiloInstall::runSetUp(const QProcessEnvironment &env, const QString &mode, QByteArray *said)
{
    QProcess setup;
    setup.setProcessEnvironment(env);
    setup.setProcessChannelMode(QProcess::MergedChannels);
    setup.start(installed(QStringLiteral("lib/rilo-server/rilo-server-setup")), {mode});
    if (!setup.waitForFinished(60000))
        return -1;
    if (said)
        *said = setup.readAll();
    return setup.exitStatus() == QProcess::NormalExit ? setup.exitCode() : -1;
}

void TestRiloInstall::setUpWritesOnlyAsTheServiceUser()
{
    if (::geteuid() != 0)
        QSKIP("the services' set-up runs as root (it hands folders to the services' users)");
    const struct passwd *nobody = ::getpwnam("nobody");
    if (!nobody)
        QSKIP("no user nobody to play the service's user");
    // The service's user owns its keys folder and may put anything there: links named as the
    // files the set-up writes, leading to files of root's. The config folder of the earlier
    // layout was the user's too.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                  | QFileDevice::ExeGroup | QFileDevice::ExeOther));
    const QString config = dir.filePath(QStringLiteral("etc-rilo"));
    const QString keys = config + QStringLiteral("/private");
    QVERIFY(QDir().mkpath(keys));
    for (const QString &folder : {config, keys})
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    const QByteArray kept = "root's own\n";
    QStringList victims;
    for (const char *name : {"rilo-server-keys.ini.new", "rilo-server-keys.ini.tmp"}) {
        const QString victim = dir.filePath(QStringLiteral("victim-") + QLatin1String(name));
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kept);
        file.close();
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(QFile::link(victim, keys + QLatin1Char('/') + QLatin1String(name)));
        victims << victim;
    }
    QProcessEnvironment env = setUpEnvironment(config, dir.filePath(QStringLiteral("janus")));
    env.insert(QStringLiteral("RILO_SETUP_SERVER_USER"), QString::fromLocal8Bit(nobody->pw_name));
    QByteArray said;
    QVERIFY2(runSetUp(env, QStringLiteral("server"), &said) == 0, said.constData());
    for (const QString &victim : qAsConst(victims)) {
        QCOMPARE(readAll(victim).toUtf8(), kept);
        QCOMPARE(QFileInfo(victim).ownerId(), 0u);
    }
    // The config folder is root's again; the keys file it made is the service user's, owner-only.
    QCOMPARE(QFileInfo(config).ownerId(), 0u);
    QCOMPARE(QFileInfo(config).permissions() & 0x0022, QFileDevice::Permissions());
    const QFileInfo made(keys + QStringLiteral("/rilo-server-keys.ini"));
    QVERIFY(made.isFile() && !made.isSymLink());
    QCOMPARE(made.ownerId(), nobody->pw_uid);
    QCOMPARE(made.permissions() & 0x0077, QFileDevice::Permissions());
    // A keys folder that is a link is refused.
    const QString linked = dir.filePath(QStringLiteral("etc-rilo-linked"));
    QVERIFY(QDir().mkpath(linked));
    QVERIFY(QFile::link(dir.path(), linked + QStringLiteral("/private")));
    env = setUpEnvironment(linked, dir.filePath(QStringLiteral("janus")));
    QCOMPARE(runSetUp(env, QStringLiteral("server"), &said), 1);
    QVERIFY2(said.contains("is not a folder"), said.constData());
}

void TestRiloInstall::janusIsNotStartedOnAnAddressThisMachineLacks()
{
    if (::geteuid() != 0)
        QSKIP("the services' set-up runs as root (it hands folders to the services' users)");
    const QString janus = m_dir.filePath(QStringLiteral("janus-address/config"));
    const QString config = m_dir.filePath(QStringLiteral("etc-rilo-address"));
    QVERIFY(QDir().mkpath(config));
    QVERIFY(QFile::copy(installed(QStringLiteral("etc/rilo/rilo-server.ini")), config + QStringLiteral("/rilo-server.ini")));
    QProcessEnvironment env = setUpEnvironment(config, janus);
    // An address of the documentation range, which no machine has: Janus would fall back to
    // every interface.
    env.insert(QStringLiteral("RILO_SERVE_JANUS_LISTEN"), QStringLiteral("192.0.2.77:8188"));
    QByteArray said;
    QCOMPARE(runSetUp(env, QStringLiteral("janus"), &said), 1);
    QVERIFY2(said.contains("192.0.2.77 (RILO_SERVE_JANUS_LISTEN) is no address of this machine"), said.constData());
    QVERIFY(!QFileInfo::exists(janus));
    // A malformed one is refused alike; a loopback one is this machine's.
    env.insert(QStringLiteral("RILO_SERVE_JANUS_LISTEN"), QStringLiteral("janus.example:8188"));
    QCOMPARE(runSetUp(env, QStringLiteral("janus"), &said), 1);
    QVERIFY2(said.contains("must be ADDRESS:PORT"), said.constData());
    if (QStandardPaths::findExecutable(QStringLiteral("janus")).isEmpty())
        return;
    env.insert(QStringLiteral("RILO_SERVE_JANUS_LISTEN"), QStringLiteral("127.0.0.1:%1").arg(freePort()));
    QCOMPARE(runSetUp(env, QStringLiteral("janus"), &said), 0);
    QVERIFY(QFileInfo::exists(janus + QStringLiteral("/janus.transport.websockets.jcfg")));
}

void TestRiloInstall::clientUsesTheInstalledDeploymentFileAndServer()
{
    const QString log = m_dir.filePath(QStringLiteral("server.log"));
    QProcess server;
    const QUrl url = startServer(server, {QStringLiteral("--store"), m_dir.filePath(QStringLiteral("store")),
                                          QStringLiteral("--log"), log});
    QVERIFY(!url.isEmpty());
    {
        KivoTestWireClient probe;
        const QJsonObject hello = probe.connectTo(url);
        QCOMPARE(hello.value(QStringLiteral("hello")).toString(), QStringLiteral("rilo"));
        QCOMPARE(hello.value(QStringLiteral("server")).toString(), QStringLiteral("rilo-server " RILO_VERSION));
    }
    QTRY_COMPARE_WITH_TIMEOUT(readAll(log).count(QLatin1String("said hello")), 1, 10000);

    // The installed client is told the server only by its installed deployment file.
    const QString deployment = installed(QStringLiteral("share/rilo/rilo-deployment.ini"));
    QString text = readAll(deployment);
    QVERIFY(text.contains(QLatin1String("\nappdc_server_url=\n")));
    text.replace(QLatin1String("\nappdc_server_url=\n"), QStringLiteral("\nappdc_server_url=%1\n").arg(url.toString()));
    {
        QFile file(deployment);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }
    const QString home = m_dir.filePath(QStringLiteral("client-home"));
    QProcess client;
    client.setProcessEnvironment(cleanEnvironment(home));
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(installed(QStringLiteral("bin/RiloVideoConference")), QStringList());
    QVERIFY(client.waitForStarted());
    QTRY_VERIFY2_WITH_TIMEOUT(readAll(log).count(QLatin1String("said hello")) >= 2, "the client did not reach the server", 60000);
    // The meeting layer comes after the first window, from the installation.
    QTRY_VERIFY_WITH_TIMEOUT(!fileContaining(home, QStringLiteral("meeting layer loaded")).isEmpty(), 60000);
    QCOMPARE(mappedLibrary(client.processId(), QStringLiteral("librilomeeting.so")),
             installed(QStringLiteral("lib/rilo/librilomeeting.so")));
    // An installed client's first start registers it to start at log-on, naming the installed
    // program (a build folder's client gets no such entry).
    const QString entry = home + QStringLiteral("/XDG_CONFIG_HOME/autostart/RiloVideoConference.desktop");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(entry), 30000);
    QVERIFY2(readAll(entry).contains(QStringLiteral("\nExec=\"%1\"\n").arg(installed(QStringLiteral("bin/RiloVideoConference")))),
             qPrintable(readAll(entry)));
    client.terminate();
    QVERIFY(client.waitForFinished(30000));
    server.terminate();
    QVERIFY(server.waitForFinished(30000));
}

QTEST_MAIN(TestRiloInstall)
#include "tst_riloinstall.moc"
