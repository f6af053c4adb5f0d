// The error reporter: packs the logs folder and the dump named on its command line into the
// package path, shows its dialog for a moment and exits.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <quazip.h>
#include <quazipfile.h>

namespace {
// Creates the parent folders and replaces an existing file. A failed open marks the test as failed
// but leaves only this helper; the caller goes on.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Reads a whole archive into a map from entry name to content. An archive that can't be opened
// gives an empty map, which then fails the caller's comparison; the map's order makes the list of
// names independent of the packing order.
QMap<QString, QByteArray> readZip(const QString &path)
{
    QMap<QString, QByteArray> entries;
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return entries;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile file(&zip);
        if (file.open(QIODevice::ReadOnly))
            entries.insert(zip.getCurrentFileName(), file.readAll());
    }
    return entries;
}
} // namespace

class TestKivoErrorReport : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests, so each works in a subfolder of its own: "1", "0", "missing" and
    // "nozip".
    QTemporaryDir m_dir;

    // Returns the reporter's exit code, -1 when it didn't start or finish in time, or -2 when it
    // crashed, so neither can be taken for a code that the tests expect.
    int run(const QStringList &args, qint64 *elapsedMs = nullptr)
    {
        QProcess reporter;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Shortens the reporter's delays to a hundredth: 3000 ms become 30 ms.
        env.insert(QStringLiteral("RILO_TIME_SCALE"), QStringLiteral("0.01"));
        reporter.setProcessEnvironment(env);
        QElapsedTimer timer;
        timer.start();
        reporter.start(QStringLiteral(RILO_ERROR_REPORT), args);
        if (!reporter.waitForFinished(120000)) {
            reporter.kill();
            // Waits for the killed process to be gone before its QProcess is destroyed.
            reporter.waitForFinished();
            return -1;
        }
        if (elapsedMs)
            *elapsedMs = timer.elapsed();
        return reporter.exitStatus() == QProcess::NormalExit ? reporter.exitCode() : -2;
    }

private slots:
    void packsLogsAndDump_data()
    {
        QTest::addColumn<QString>("show");
        QTest::newRow("with dialog") << "1";
        QTest::newRow("without dialog") << "0";
    }

    // The upload path joins a folder and a single file with "|". The folder's files are expected
    // under the folder's own name with their subfolders, the dump at the top of the archive
    // without its path.
    void packsLogsAndDump()
    {
        QFETCH(QString, show);
        const QString root = m_dir.filePath(show);
        writeFile(root + "/data/logs/client.log", "line 1\n");
        writeFile(root + "/data/logs/engine/room.log", "room\n");
        writeFile(root + "/data/dump/0f1e.dmp", "signal: 11\n");
        const QString zipPath = root + "/upload/report.zip";
        // An earlier package is replaced.
        writeFile(zipPath, "old");
        const QStringList args{"--productid=10000", "--apppath=/x/RiloVideoConference", "--appversion=2.9.1.0",
                               "--userid=guest_1", "--account=", "--removepath=",
                               "--uploadpath=" + root + "/data/logs|" + root + "/data/dump/0f1e.dmp",
                               "--show=" + show, "--appid=1", "--deviceid=d", "--appsign=s", "--language=1",
                               "--uploadfilename=report.zip", "--threshold=0", "--title=DovanErrorReport",
                               "--zippath=" + zipPath, "--contokenid=0", "--qtversion=5.14.1"};
        QCOMPARE(run(args), 0);
        const QMap<QString, QByteArray> entries = readZip(zipPath);
        QCOMPARE(entries.keys(), (QStringList{"0f1e.dmp", "logs/client.log", "logs/engine/room.log"}));
        QCOMPARE(entries.value("0f1e.dmp"), QByteArray("signal: 11\n"));
        QCOMPARE(entries.value("logs/engine/room.log"), QByteArray("room\n"));
        // No partial file may stay beside the finished package.
        QVERIFY(!QFile::exists(zipPath + ".part"));
    }

    // A path that doesn't exist is no error: the dump folder is never created, yet the exit code
    // is 0 and the log is packed.
    void missingPartsAreSkipped()
    {
        const QString root = m_dir.filePath("missing");
        writeFile(root + "/logs/a.log", "a");
        const QString zipPath = root + "/report.zip";
        QCOMPARE(run({"--uploadpath=" + root + "/logs|" + root + "/dump/gone.dmp", "--zippath=" + zipPath,
                      "--show=1", "--language=0"}),
                 0);
        QCOMPARE(readZip(zipPath).keys(), QStringList{"logs/a.log"});
    }

    // An empty package path must end in the reporter's own exit code 1, not in a crash or a
    // timeout, even though there is a log to pack.
    void noPackagePathFails()
    {
        const QString root = m_dir.filePath("nozip");
        writeFile(root + "/logs/a.log", "a");
        QCOMPARE(run({"--uploadpath=" + root + "/logs", "--zippath=", "--show=1"}), 1);
    }
};

QTEST_GUILESS_MAIN(TestKivoErrorReport)
#include "tst_kivoerrorreport.moc"
