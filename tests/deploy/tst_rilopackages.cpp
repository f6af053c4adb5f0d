// The Debian packages as `make package` makes them (CPack on this build folder, into a folder of
// the test's own), read as dpkg reads them: their control fields, maintainer scripts, files and
// modes. rilo-server runs without Janus, rilo-janus brings the Janus service and turns the janus
// package's own off, purging takes only what the packages made, the installed client ships no
// demo password, and nothing is writable by others.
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

Said run(const QString &program, const QStringList &arguments, int ms = 240000)
{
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
    const Said made = run(QStringLiteral(RILO_CPACK_COMMAND),
                          {QStringLiteral("--config"), QStringLiteral(RILO_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"),
                           m_dir.filePath(QStringLiteral("work")), QStringLiteral("-D"),
                           QStringLiteral("CPACK_OUTPUT_FILE_PREFIX=") + m_packages});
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
    QTest::addColumn<QStringList>("holds");
    QTest::addColumn<QStringList>("holdsNot");
    QTest::newRow("server starts its service alone")
        << QStringLiteral("rilo-server") << QStringLiteral("postinst") << QStringList{QStringLiteral("unit=rilo-server.service")}
        << QStringList{QStringLiteral("rilo-janus"), QStringLiteral("janus.service")};
    // An administrator's certificates in /etc/rilo stay.
    QTest::newRow("server purges what it made")
        << QStringLiteral("rilo-server") << QStringLiteral("postrm")
        << QStringList{QStringLiteral("rm -f /etc/rilo/rilo-server.ini /etc/rilo/rilo-deployment.ini"),
                       QStringLiteral("rmdir --ignore-fail-on-non-empty /etc/rilo"), QStringLiteral("rm -rf /var/lib/rilo\n")}
        << QStringList{QStringLiteral("rm -rf /etc/rilo"), QStringLiteral("/var/lib/rilo-janus")};
    QTest::newRow("janus package turns the sample service off")
        << QStringLiteral("rilo-janus") << QStringLiteral("postinst")
        << QStringList{QStringLiteral("deb-systemd-helper disable janus.service"),
                       QStringLiteral("deb-systemd-invoke stop janus.service"), QStringLiteral("unit=rilo-janus.service")}
        << QStringList{};
    QTest::newRow("janus package purges Janus's config")
        << QStringLiteral("rilo-janus") << QStringLiteral("postrm") << QStringList{QStringLiteral("rm -rf /var/lib/rilo-janus\n")}
        << QStringList{QStringLiteral("/etc/rilo")};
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
                                                QStringLiteral("-rw-r--r-- /usr/share/man/man1/rilo-server.1.gz")}
                                 << QStringList{QStringLiteral("/usr/lib/systemd/system/rilo-janus.service")};
    QTest::newRow("rilo-janus") << QStringLiteral("rilo-janus")
                                << QStringList{QStringLiteral("-rw-r--r-- /usr/lib/systemd/system/rilo-janus.service"),
                                               QStringLiteral("-rw-r--r-- /usr/share/doc/rilo-janus/copyright")}
                                << QStringList{QStringLiteral("/usr/bin/rilo-server")};
    QTest::newRow("rilo-client") << QStringLiteral("rilo-client")
                                 << QStringList{QStringLiteral("-rwxr-xr-x /usr/bin/RiloVideoConference"),
                                                QStringLiteral("-rw-r--r-- /usr/share/rilo/rilo-deployment.ini")}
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
    const QString text = readAll(root + QStringLiteral("/usr/share/rilo/rilo-deployment.ini"));
    QVERIFY(text.contains(QLatin1String("\nappdc_server_url=")));
    QVERIFY2(text.contains(QLatin1String("\nlocal_demo_password=\n")), qPrintable(text));
}

QTEST_GUILESS_MAIN(TestRiloPackages)
#include "tst_rilopackages.moc"
