// The client program started as a new user (a fresh home and fresh XDG folders): once its
// start-up is done, every file and folder it has made under them is owner-only (folders 0700,
// files 0600). The walk covers everything there, so a file added later cannot slip past.
// The test ends the client with SIGTERM, as the session does when the user logs out: the client
// quits its event loop and ends normally, so nothing half-written (a settings lock file with the
// default mode) stays behind.

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QtTest>

#include <sys/stat.h>

namespace {
const char *const kSocketBound = "[AppEntry][KivoDovanEntry::enableProtocolSocket] socket bind: true";
const char *const kSignInAnswered = "[AppEntry][KivoDovanEntry::updateProtocalFlagValue] flag:1, value:true";
const char *const kQuitOnSignal = "signal 15: quitting";
constexpr int kStartUpWaitMs = 60000;
// A clean end takes well under a second; the sanitizer build is some times slower.
constexpr int kEndWaitMs = 10000;
} // namespace

class TestKivoOwnerOnlyFiles : public QObject
{
    Q_OBJECT
private slots:
    void freshStartMakesOnlyOwnerOnlyFiles();
};

void TestKivoOwnerOnlyFiles::freshStartMakesOnlyOwnerOnlyFiles()
{
    const QString root = qEnvironmentVariable("RILO_TEST_TMP", QDir::tempPath()) + "/fresh-user";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QStringList folders = {"home", "data", "config", "cache", "runtime"};
    const QStringList names = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"};
    QStringList made;
    for (int i = 0; i < folders.size(); ++i) {
        const QString path = root + "/" + folders.at(i);
        QVERIFY(QDir().mkpath(path));
        env.insert(names.at(i), path);
        made << path;
    }
    QVERIFY(QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("RILO_LOG_STDERR", "1");

    QProcess client;
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::SeparateChannels);
    client.start(QStringLiteral(RILO_CLIENT_PROGRAM), QStringList());
    QString log;
    auto waitForLine = [&](const QString &line) {
        QElapsedTimer clock;
        clock.start();
        while (!log.contains(line) && clock.elapsed() < kStartUpWaitMs && client.state() != QProcess::NotRunning) {
            client.waitForReadyRead(100);
            log += QString::fromUtf8(client.readAllStandardError());
        }
        return log.contains(line);
    };
    const bool started = waitForLine(kSocketBound) && waitForLine(kSignInAnswered);
    // The launch settings are written beside the start-up: wait for them too.
    const QString launchSettings = root + "/config/RiloVideoConference/RiloVideoConference.ini";
    const bool written = started && QTest::qWaitFor([&] {
        return QSettings(launchSettings, QSettings::IniFormat).value("url_protocol_port", 0).toInt() > 0;
    }, kStartUpWaitMs);
    client.terminate();
    const bool ended = client.waitForFinished(kEndWaitMs);
    if (!ended) {
        client.kill();
        client.waitForFinished(kEndWaitMs);
    }
    log += QString::fromUtf8(client.readAllStandardError());
    QVERIFY2(started, qPrintable(log.right(4000)));
    QVERIFY(written);
    QVERIFY2(ended, "the client did not end on SIGTERM");
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.exitCode(), 0);
    QVERIFY2(log.contains(kQuitOnSignal), qPrintable(log.right(4000)));

    QStringList open;
    int checked = 0;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (made.contains(path))
            continue;
        struct stat info{};
        QVERIFY(::lstat(QFile::encodeName(path).constData(), &info) == 0);
        ++checked;
        // QSettings' lock file exists only while it writes: one left means the end cut a write off.
        if (path.endsWith(QLatin1String(".ini.lock")))
            open << QStringLiteral("left behind: %1").arg(path.mid(root.size() + 1));
        if (S_ISLNK(info.st_mode))
            continue; // a link's own mode means nothing; where it leads is walked where it lies
        const int mode = int(info.st_mode & 07777);
        const bool ok = S_ISDIR(info.st_mode) ? mode == 0700 : (mode & 077) == 0;
        if (!ok)
            open << QStringLiteral("%1 %2").arg(mode, 4, 8, QLatin1Char('0')).arg(path.mid(root.size() + 1));
    }
    // The start made the data folder, its settings, logs, store and staged events at least.
    QVERIFY2(checked >= 10, qPrintable(QString::number(checked)));
    QVERIFY2(open.isEmpty(), qPrintable(open.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestKivoOwnerOnlyFiles)
#include "tst_kivoowneronlyfiles.moc"
