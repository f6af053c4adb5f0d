// The Debian packages as `make package` makes them (CPack on this build folder, into a folder of
// the test's own), read as dpkg reads them: their control fields, maintainer scripts, files and
// modes. rilo-server runs without Janus, rilo-janus brings the Janus service and turns the janus
// package's own off, purging takes only what the packages made, the installed client ships no
// demo password, nothing is writable by others, and the config files in /etc/rilo are conffiles
// whose edits an upgrade keeps (dpkg on a root folder of the test's own).
#include "tests/support/kivotestwait.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Said
{
    int code = -1;
    QString out;
};

// Runs the program to its end, waiting at most `ms` (stretched in a sanitized build).
Said run(const QString &program, const QStringList &arguments, int ms = 240000)
{
    ms = kivoTestWaitMs(ms);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Said said;
    if (!process.waitForFinished(ms) || process.exitStatus() != QProcess::NormalExit)
        return said;
    said.code = process.exitCode();
    said.out = QString::fromUtf8(process.readAll());
    return said;
}

QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestRiloPackages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void controlFields_data();
    void controlFields();
    void maintainerScripts_data();
    void maintainerScripts();
    void filesAndModes_data();
    void filesAndModes();
    void installedClientShipsNoDemoPassword();
    void conffiles_data();
    void conffiles();
    void upgradeKeepsAnEditedConfig();

private:
    QString deb(const QString &package) const;
    // The control file (or a maintainer script) of a package.
    QString control(const QString &package, const QString &name) const;
    // "mode path" lines of the package's files.
    QStringList files(const QString &package) const;

    QTemporaryDir m_dir;
    QString m_packages;
};

void TestRiloPackages::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_packages = m_dir.filePath(QStringLiteral("packages"));
    // CPack reads the dependencies of every program and library and compresses them: a minute on a
    // quiet machine, several times that on a loaded one.
    const Said made = run(QStringLiteral(RILO_CPACK_COMMAND),
                          {QStringLiteral("--config"), QStringLiteral(RILO_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"),
                           m_dir.filePath(QStringLiteral("work")), QStringLiteral("-D"),
                           QStringLiteral("CPACK_OUTPUT_FILE_PREFIX=") + m_packages},
                          540000);
    QVERIFY2(made.code == 0, qPrintable(made.out));
    for (const char *name : {"rilo-client", "rilo-server", "rilo-janus"}) {
        const QString package = QLatin1String(name);
        QVERIFY2(!deb(package).isEmpty(), name);
        const QString folder = m_dir.filePath(QStringLiteral("control-") + package);
        const Said extracted = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--control"), deb(package), folder});
        QVERIFY2(extracted.code == 0, qPrintable(extracted.out));
    }
}

QString TestRiloPackages::deb(const QString &package) const
{
    const QStringList found = QDir(m_packages).entryList({package + QStringLiteral("_*.deb")}, QDir::Files);
    return found.size() == 1 ? QDir(m_packages).filePath(found.constFirst()) : QString();
}

QString TestRiloPackages::control(const QString &package, const QString &name) const
{
    return readAll(m_dir.filePath(QStringLiteral("control-%1/%2").arg(package, name)));
}

QStringList TestRiloPackages::files(const QString &package) const
{
    const Said listed = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), deb(package)});
    QStringList out;
    // "-rwxr-xr-x root/root 1234 2026-01-01 00:00 ./usr/bin/rilo-server"
    for (const QString &line : listed.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Directories and links (whose mode says nothing) left out.
        if (parts.size() >= 6 && !parts.constFirst().startsWith(QLatin1Char('d')) && !parts.constFirst().startsWith(QLatin1Char('l')))
            out << parts.constFirst() + QLatin1Char(' ') + parts.constLast().mid(1);
    }
    return out;
}

void TestRiloPackages::controlFields_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("holds");     // a regular expression the field matches
    QTest::addColumn<QString>("holdsNot");  // one it does not (empty: none)
    QTest::newRow("server needs no Janus") << QStringLiteral("rilo-server") << QStringLiteral("Depends") << QStringLiteral("adduser")
                                           << QStringLiteral("\\bjanus\\b");
    QTest::newRow("server recommends a mail agent") << QStringLiteral("rilo-server") << QStringLiteral("Recommends")
                                                    << QStringLiteral("msmtp, default-mta \\| mail-transport-agent") << QString();
    QTest::newRow("janus package needs Janus and its server")
        << QStringLiteral("rilo-janus") << QStringLiteral("Depends")
        << QStringLiteral("(^|, )janus(,|$).*rilo-server \\(= " RILO_VERSION "\\).*iproute2") << QString();
    QTest::newRow("janus package has no binaries") << QStringLiteral("rilo-janus") << QStringLiteral("Architecture")
                                                   << QStringLiteral("^all$") << QString();
    QTest::newRow("client") << QStringLiteral("rilo-client") << QStringLiteral("Depends") << QStringLiteral("libqt5sql5-sqlite")
                            << QStringLiteral("\\bjanus\\b");
    // A library that only a module loaded on first use links (the payment code's encoder).
    QTest::newRow("client's modules") << QStringLiteral("rilo-client") << QStringLiteral("Depends")
                                      << QStringLiteral("\\blibqrencode4\\b") << QString();
    // Documents are read (and converted) inside bubblewrap on both sides.
    QTest::newRow("client reads documents in a sandbox") << QStringLiteral("rilo-client") << QStringLiteral("Depends")
                                                         << QStringLiteral("\\bbubblewrap\\b") << QString();
    QTest::newRow("server converts in a sandbox") << QStringLiteral("rilo-server") << QStringLiteral("Depends")
                                                  << QStringLiteral("\\bbubblewrap\\b") << QString();
}

void TestRiloPackages::controlFields()
{
    QFETCH(QString, package);
    QFETCH(QString, field);
    QFETCH(QString, holds);
    QFETCH(QString, holdsNot);
    const QRegularExpression line(QStringLiteral("^%1: (.*)$").arg(field), QRegularExpression::MultilineOption);
    const QString value = line.match(control(package, QStringLiteral("control"))).captured(1);
    QVERIFY2(value.contains(QRegularExpression(holds)), qPrintable(value));
    if (!holdsNot.isEmpty())
        QVERIFY2(!value.contains(QRegularExpression(holdsNot)), qPrintable(value));
}

void TestRiloPackages::maintainerScripts_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("holds");    // both empty: the package has no such script
    QTest::addColumn<QStringList>("holdsNot");
    QTest::newRow("server starts its service alone")
        << QStringLiteral("rilo-server") << QStringLiteral("postinst") << QStringList{QStringLiteral("unit=rilo-server.service")}
        << QStringList{QStringLiteral("rilo-janus"), QStringLiteral("janus.service")};
    // An administrator's certificates in /etc/rilo stay.
    // The config files are conffiles, which dpkg itself removes.
    QTest::newRow("server purges what it made")
        << QStringLiteral("rilo-server") << QStringLiteral("postrm")
        << QStringList{QStringLiteral("rm -rf /etc/rilo/private\n"), QStringLiteral("rmdir --ignore-fail-on-non-empty /etc/rilo"),
                       QStringLiteral("rm -rf /var/lib/rilo\n")}
        << QStringList{QStringLiteral("rm -rf /etc/rilo\n"), QStringLiteral("rilo-server.ini"), QStringLiteral("/var/lib/rilo-janus")};
    QTest::newRow("janus package turns the sample service off")
        << QStringLiteral("rilo-janus") << QStringLiteral("postinst")
        << QStringList{QStringLiteral("deb-systemd-helper disable janus.service"),
                       QStringLiteral("deb-systemd-invoke stop janus.service"), QStringLiteral("unit=rilo-janus.service")}
        << QStringList{};
    QTest::newRow("janus package purges Janus's config")
        << QStringLiteral("rilo-janus") << QStringLiteral("postrm") << QStringList{QStringLiteral("rm -rf /var/lib/rilo-janus\n")}
        << QStringList{QStringLiteral("/etc/rilo")};
    // Its libraries are private: no ldconfig, and so no script at all.
    for (const char *script : {"postinst", "postrm", "preinst", "prerm"})
        QTest::newRow(qPrintable(QStringLiteral("client has no %1").arg(QLatin1String(script))))
            << QStringLiteral("rilo-client") << QString::fromLatin1(script) << QStringList{} << QStringList{};
    QTest::newRow("janus package stops its service") << QStringLiteral("rilo-janus") << QStringLiteral("prerm")
                                                     << QStringList{QStringLiteral("stop rilo-janus.service")} << QStringList{};
}

void TestRiloPackages::maintainerScripts()
{
    QFETCH(QString, package);
    QFETCH(QString, script);
    QFETCH(QStringList, holds);
    QFETCH(QStringList, holdsNot);
    const QString path = m_dir.filePath(QStringLiteral("control-%1/%2").arg(package, script));
    if (holds.isEmpty() && holdsNot.isEmpty()) {
        QVERIFY2(!QFileInfo::exists(path), qPrintable(readAll(path)));
        return;
    }
    const QString text = readAll(path);
    QVERIFY2(!text.isEmpty(), qPrintable(path));
    QCOMPARE(QFileInfo(path).permissions() & 0x0777, QFileDevice::Permissions(0x0755));
    QCOMPARE(run(QStringLiteral("sh"), {QStringLiteral("-n"), path}).code, 0);
    for (const QString &part : holds)
        QVERIFY2(text.contains(part), qPrintable(part));
    for (const QString &part : holdsNot)
        QVERIFY2(!text.contains(part), qPrintable(part));
}

void TestRiloPackages::filesAndModes_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<QStringList>("expected"); // "mode path"
    QTest::addColumn<QStringList>("absent");   // paths
    QTest::newRow("rilo-server") << QStringLiteral("rilo-server")
                                 << QStringList{QStringLiteral("-rwxr-xr-x /usr/bin/rilo-server"),
                                                QStringLiteral("-rwxr-xr-x /usr/lib/rilo-server/rilo-server-setup"),
                                                QStringLiteral("-rw-r--r-- /usr/lib/systemd/system/rilo-server.service"),
                                                QStringLiteral("-rw-r--r-- /etc/rilo/rilo-server.ini"),
                                                QStringLiteral("-rw-r--r-- /etc/rilo/rilo-deployment.ini"),
                                                QStringLiteral("-rw-r--r-- /usr/share/man/man1/rilo-server.1.gz")}
                                 << QStringList{QStringLiteral("/usr/lib/systemd/system/rilo-janus.service")};
    QTest::newRow("rilo-janus") << QStringLiteral("rilo-janus")
                                << QStringList{QStringLiteral("-rw-r--r-- /usr/lib/systemd/system/rilo-janus.service"),
                                               QStringLiteral("-rw-r--r-- /usr/share/doc/rilo-janus/copyright")}
                                << QStringList{QStringLiteral("/usr/bin/rilo-server")};
    QTest::newRow("rilo-client") << QStringLiteral("rilo-client")
                                 << QStringList{QStringLiteral("-rwxr-xr-x /usr/bin/RiloVideoConference"),
                                                QStringLiteral("-rw-r--r-- /etc/rilo/rilo-client.ini")}
                                 << QStringList{QStringLiteral("/usr/bin/rilo-server")};
}

void TestRiloPackages::filesAndModes()
{
    QFETCH(QString, package);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    const QStringList listed = files(package);
    QVERIFY(!listed.isEmpty());
    for (const QString &line : expected)
        QVERIFY2(listed.contains(line), qPrintable(line));
    for (const QString &line : listed) {
        const QString mode = line.section(QLatin1Char(' '), 0, 0);
        const QString path = line.section(QLatin1Char(' '), 1);
        QVERIFY2(!absent.contains(path), qPrintable(path));
        // Nothing writable by group or others, nothing set-id.
        QVERIFY2(mode.size() == 10 && mode.at(5) != QLatin1Char('w') && mode.at(8) != QLatin1Char('w')
                     && !mode.contains(QLatin1Char('s')) && !mode.contains(QLatin1Char('S')),
                 qPrintable(line));
        QVERIFY2(!path.contains(QLatin1String("tst_")) && !path.contains(QLatin1String("bench")), qPrintable(line));
    }
}

void TestRiloPackages::installedClientShipsNoDemoPassword()
{
    const QString root = m_dir.filePath(QStringLiteral("client-files"));
    QCOMPARE(run(QStringLiteral("dpkg-deb"), {QStringLiteral("--extract"), deb(QStringLiteral("rilo-client")), root}).code, 0);
    // The client reads its deployment file as a data file, a link to the config file.
    QCOMPARE(QFileInfo(root + QStringLiteral("/usr/share/rilo/rilo-deployment.ini")).symLinkTarget(),
             QStringLiteral("/etc/rilo/rilo-client.ini"));
    const QString text = readAll(root + QStringLiteral("/etc/rilo/rilo-client.ini"));
    QVERIFY(text.contains(QLatin1String("\nappdc_server_url=")));
    QVERIFY2(text.contains(QLatin1String("\nlocal_demo_password=\n")), qPrintable(text));
}

void TestRiloPackages::conffiles_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("rilo-server") << QStringLiteral("rilo-server")
                                 << QStringList{QStringLiteral("/etc/rilo/rilo-server.ini"), QStringLiteral("/etc/rilo/rilo-deployment.ini")};
    QTest::newRow("rilo-client") << QStringLiteral("rilo-client") << QStringList{QStringLiteral("/etc/rilo/rilo-client.ini")};
    QTest::newRow("rilo-janus") << QStringLiteral("rilo-janus") << QStringList{};
}

void TestRiloPackages::conffiles()
{
    QFETCH(QString, package);
    QFETCH(QStringList, expected);
    QCOMPARE(control(package, QStringLiteral("conffiles")).split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
    // Each is a file of the package, readable by all and holding no key: the keys are in a file
    // of their own that the service's set-up makes.
    const QStringList listed = files(package);
    const QString root = m_dir.filePath(QStringLiteral("conffiles-") + package);
    QCOMPARE(run(QStringLiteral("dpkg-deb"), {QStringLiteral("--extract"), deb(package), root}).code, 0);
    for (const QString &path : expected) {
        QVERIFY2(listed.contains(QStringLiteral("-rw-r--r-- ") + path), qPrintable(path));
        const QString text = readAll(root + path);
        QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("\n(admin_key|room_key|password)="))), qPrintable(text));
    }
    if (package == QLatin1String("rilo-server"))
        QVERIFY(readAll(root + QStringLiteral("/etc/rilo/rilo-server.ini")).contains(QLatin1String("\nkeys=private/rilo-server-keys.ini\n")));
}

void TestRiloPackages::upgradeKeepsAnEditedConfig()
{
    // rilo-server as packaged, and a later version of it whose two config files changed their
    // defaults; without the maintainer scripts (which would make users and start services), as
    // this test installs them with dpkg into a root folder of its own.
    const QString work = m_dir.filePath(QStringLiteral("upgrade"));
    const QString tree = work + QStringLiteral("/tree");
    QVERIFY(QDir().mkpath(work));
    const Said unpacked = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-R"), deb(QStringLiteral("rilo-server")), tree});
    QVERIFY2(unpacked.code == 0, qPrintable(unpacked.out));
    for (const char *script : {"postinst", "prerm", "postrm"})
        QVERIFY(QFile::remove(tree + QStringLiteral("/DEBIAN/") + QLatin1String(script)));
    const auto build = [&](const QString &out) {
        const Said built = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--root-owner-group"), QStringLiteral("-b"), tree, out});
        return built.code == 0 ? QString() : built.out;
    };
    const auto replace = [](const QString &path, const QString &from, const QString &to) {
        QString text = readAll(path);
        if (!text.contains(from))
            return false;
        text.replace(from, to);
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) > 0;
    };
    const QString first = work + QStringLiteral("/v1.deb");
    const QString second = work + QStringLiteral("/v2.deb");
    QCOMPARE(build(first), QString());
    QVERIFY(replace(tree + QStringLiteral("/DEBIAN/control"), QStringLiteral("\nVersion: " RILO_VERSION "\n"),
                    QStringLiteral("\nVersion: " RILO_VERSION ".1\n")));
    QVERIFY(replace(tree + QStringLiteral("/etc/rilo/rilo-server.ini"), QStringLiteral("\nsendmail=/usr/bin/msmtp\n"),
                    QStringLiteral("\nsendmail=/usr/sbin/sendmail\n")));
    QVERIFY(replace(tree + QStringLiteral("/etc/rilo/rilo-deployment.ini"), QStringLiteral("\nappdc_invite_domain=meeting.invalid\n"),
                    QStringLiteral("\nappdc_invite_domain=meet.invalid\n")));
    QCOMPARE(build(second), QString());

    const QString root = work + QStringLiteral("/root");
    for (const char *folder : {"/var/lib/dpkg/info", "/var/lib/dpkg/updates", "/var/lib/dpkg/triggers"})
        QVERIFY(QDir().mkpath(root + QLatin1String(folder)));
    for (const char *name : {"/var/lib/dpkg/status", "/var/lib/dpkg/available"}) {
        QFile file(root + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const auto install = [&](const QString &package) {
        const Said said = run(QStringLiteral("dpkg"), {QStringLiteral("--root=") + root, QStringLiteral("--log=/dev/null"),
                                                       QStringLiteral("--force-not-root"), QStringLiteral("--force-depends"),
                                                       QStringLiteral("--force-confold"), QStringLiteral("--no-triggers"),
                                                       QStringLiteral("-i"), package});
        return said.code == 0 ? QString() : said.out;
    };
    QCOMPARE(install(first), QString());
    // The administrator's edit of the server's config.
    const QString ini = root + QStringLiteral("/etc/rilo/rilo-server.ini");
    QVERIFY(replace(ini, QStringLiteral("\nlisten=127.0.0.1:8181\n"), QStringLiteral("\nlisten=127.0.0.1:9191\n")));
    QCOMPARE(install(second), QString());
    const QString status = readAll(root + QStringLiteral("/var/lib/dpkg/status"));
    QVERIFY2(status.contains(QLatin1String("\nVersion: " RILO_VERSION ".1\n")), qPrintable(status));
    // The edited file is kept (asked, and kept here); the new default is put beside it.
    const QString kept = readAll(ini);
    QVERIFY2(kept.contains(QLatin1String("\nlisten=127.0.0.1:9191\n")) && kept.contains(QLatin1String("\nsendmail=/usr/bin/msmtp\n")),
             qPrintable(kept));
    QVERIFY(readAll(ini + QStringLiteral(".dpkg-dist")).contains(QLatin1String("\nsendmail=/usr/sbin/sendmail\n")));
    // The file nobody edited takes the new default.
    QVERIFY(readAll(root + QStringLiteral("/etc/rilo/rilo-deployment.ini")).contains(QLatin1String("\nappdc_invite_domain=meet.invalid\n")));
}

QTEST_GUILESS_MAIN(TestRiloPackages)
#include "tst_rilopackages.moc"
