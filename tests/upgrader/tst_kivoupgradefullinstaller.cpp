// The full installer: digest, space and abort checks, the silent package run and the rollback
// from the backup when the package fails.

#include "tests/support/kivologcapture.h"
#include "tests/upgrader/kivoupgradefaultyfilesystem.h"
#include "tests/upgrader/kivoupgradetestsupport.h"
#include "upgrader/kivoupgradefullinstaller.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using Support = KivoUpgradeTestSupport;

// Runs the full installer against shell scripts that stand for the downloaded package. Most tests
// compare the final code pair and then look at the installed folder, the log or a marker file to
// see whether the package ran and what was restored.
class TestKivoUpgradeFullInstaller : public QObject
{
    Q_OBJECT

private:
    // An installed client, its backup and a package path, all below one temporary folder that is
    // deleted with the fixture. tmp has to stay the first member, because the initialisers of the
    // paths after it use it.
    struct Fixture
    {
        QTemporaryDir tmp;
        QString installed = tmp.filePath("installed");
        QString backup = tmp.filePath("backup");
        QString package = tmp.filePath("pkg/RiloSetup.run");

        Fixture()
        {
            Support::writeFile(installed + "/RiloVideoConference", "client 1");
            Support::writeFile(installed + "/.version", "1");
            Support::writeFile(installed + "/plugins/a.so", "plugin 1");
            QDir().mkpath(installed + "/cache");
            // A relative link, so that the folder comparisons also show whether links survive the
            // backup and the rollback as links.
            QFile::link("plugins/a.so", installed + "/a.so");
            // The start-up's backup: a copy of the installed folder.
            KivoUpgradeFullInstaller::copyFolder(installed, backup, {}, true, false);
        }

        // A package that checks its argument, runs body and ends with the code.
        void writePackage(const QByteArray &body, int exitCode)
        {
            // The script ends with code 9 unless its one and only argument is /S, so a wrong
            // command line shows up as a failed installation. Otherwise the last line sets the
            // exit code, whatever the commands in body returned.
            Support::writeScript(package, "[ \"$1\" = /S ] && [ $# -eq 1 ] || exit 9\n" + body + "\nexit "
                                              + QByteArray::number(exitCode));
            // As downloaded: not executable.
            QFile::setPermissions(package, QFile::ReadOwner | QFile::WriteOwner);
        }

        // The digest is passed in, not computed here, so a test can give a wrong one. Call
        // writePackage() first when it comes from md5().
        void setUp(KivoUpgradeFullInstaller &installer, const QString &md5)
        {
            installer.setBackupDirPath(backup);
            installer.setCaller("test");
            installer.setInstalledApplicationDirPath(installed);
            installer.setPkgMd5(md5);
            installer.setPkgFileName(QFileInfo(package).fileName());
        }

        // The installer expects upper-case digits; checkFailures() shows that the same digest in
        // lower case is refused with 401.
        QString md5() const { return Support::md5Of(package).toUpper(); }
    };

    // Has the form that Support::installResult() returns, so the two can be compared directly.
    static QVariantList code(int code, int subCode) { return {code, subCode}; }

private slots:
    void packageRun_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("rolledBack");

        // The package replaces, removes and adds files before it ends.
        const QByteArray changes = "echo 'client 2' > installed/RiloVideoConference; rm -rf installed/cache "
                                   "installed/.version; echo new > installed/new.txt";
        QTest::newRow("exit 0 installs") << changes << 0 << false;
        QTest::newRow("exit 1 rolls back") << changes << 1 << true;
        // The shell kills itself before it reaches "exit 0", so this row shows that a crash counts
        // as a failure although no error code was returned.
        QTest::newRow("a crash rolls back") << changes + "\nkill -9 $$" << 0 << true;
    }

    void packageRun()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, exitCode);
        QFETCH(bool, rolledBack);
        Fixture f;
        // The script works relative to the folder above the installed one.
        f.writePackage("cd '" + f.tmp.path().toUtf8() + "'\n" + body, exitCode);
        KivoUpgradeFullInstaller installer;
        f.setUp(installer, f.md5());
        // The spies are connected before install(), so no signal can be missed.
        QSignalSpy begin(&installer, &KivoUpgradeInstaller::installBegin);
        QSignalSpy finished(&installer, &KivoUpgradeInstaller::installFinished);
        KivoLogCapture log;

        installer.install(f.package, {});
        // install() returns before there is a result; the checks and the package run go on in the
        // event loop.
        QVERIFY(finished.isEmpty());
        if (rolledBack) {
            QCOMPARE(Support::installResult(finished), code(303, 0));
            // Equal snapshots mean that new.txt is gone again and that the client, .version and
            // the empty cache folder are back.
            QCOMPARE(Support::snapshot(f.installed), Support::snapshot(f.backup));
            QVERIFY(log.contains("[Upgrade][KivoUpgradeFullInstaller::onInstallExecFinished] fail to run upgrade "
                                 "process, ready rollback"));
            QVERIFY(log.contains("[Upgrade][KivoUpgradeFullInstaller::rollback] ready rollback, from " + f.backup
                                 + " to " + f.installed));
        } else {
            QCOMPARE(Support::installResult(finished), code(300, 0));
            QCOMPARE(Support::readFile(f.installed + "/RiloVideoConference"), QByteArray("client 2\n"));
            QVERIFY(!QFileInfo::exists(f.installed + "/cache"));
            QVERIFY(log.contains("[Upgrade][KivoUpgradeFullInstaller::onInstallExecFinished] success:true, return code:0"));
        }
        // The rollback does not announce a second beginning.
        QCOMPARE(begin.size(), 1);
        QVERIFY(log.contains("[Upgrade][KivoUpgradeFullInstaller::onCheckSumFinished] process command:" + f.package + " /S"));
        QVERIFY(installer.canAbort());
    }

    void checkFailures_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("abort");
        QTest::addColumn<QVariantList>("expected");

        QTest::newRow("wrong digest") << "wrong" << false << code(401, -1);
        QTest::newRow("digest in lower case") << "lower" << false << code(401, -1);
        QTest::newRow("no package") << "missing" << false << code(402, -1);
        QTest::newRow("abort with a good package") << "good" << true << code(301, -1);
        QTest::newRow("abort wins over a wrong digest") << "wrong" << true << code(301, -1);
        QTest::newRow("abort wins over a missing package") << "missing" << true << code(301, -1);
    }

    void checkFailures()
    {
        QFETCH(QString, what);
        QFETCH(bool, abort);
        QFETCH(QVariantList, expected);
        Fixture f;
        const QString ran = f.tmp.filePath("ran");
        f.writePackage("touch '" + ran.toUtf8() + "'", 0);
        // Taken while the package still exists: after the removal in the "missing" row it would be
        // the digest of empty content.
        QString md5 = f.md5();
        if (what == "wrong")
            md5 = QString(32, QLatin1Char('0'));
        else if (what == "lower")
            md5 = md5.toLower();
        else if (what == "missing")
            QFile::remove(f.package);
        KivoUpgradeFullInstaller installer;
        f.setUp(installer, md5);
        QSignalSpy begin(&installer, &KivoUpgradeInstaller::installBegin);
        QSignalSpy finished(&installer, &KivoUpgradeInstaller::installFinished);
        const QMap<QString, QString> before = Support::snapshot(f.installed);

        installer.install(f.package, {});
        // No events have run since install(), so the abort arrives before the checks have reported
        // a result. That is why it wins over a wrong digest and a missing package alike, with 301
        // in place of 401 or 402.
        if (abort) {
            QVERIFY(installer.canAbort());
            installer.abort();
        }
        QCOMPARE(Support::installResult(finished), expected);
        // installBegin belongs to the package run, so it must not appear when a check or an abort
        // ends the installation.
        QCOMPARE(begin.size(), 0);
        QVERIFY(!QFileInfo::exists(ran));
        QCOMPARE(Support::snapshot(f.installed), before);
    }

    void abortWhileRunningIsIgnored()
    {
        Fixture f;
        const QString started = f.tmp.filePath("started");
        const QString go = f.tmp.filePath("go");
        // The pipe holds the package at a known point: its "read" blocks until the test writes a
        // line, which leaves time to try the abort while the package is running.
        QCOMPARE(::mkfifo(QFile::encodeName(go).constData(), 0600), 0);
        f.writePackage("touch '" + started.toUtf8() + "'; read line < '" + go.toUtf8() + "'", 0);
        KivoUpgradeFullInstaller installer;
        f.setUp(installer, f.md5());
        QSignalSpy finished(&installer, &KivoUpgradeInstaller::installFinished);

        installer.install(f.package, {});
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(started), 30000);
        QVERIFY(!installer.canAbort());
        installer.abort();
        // The late abort leaves no trace, so the run below still ends with 300 and not with 301.
        QVERIFY(!installer.isAborted());
        QFile pipe(go);
        // Opening a pipe for writing blocks until a reader opens it. The script creates the marker
        // just before its read, so the reader is there or about to come.
        QVERIFY(pipe.open(QIODevice::WriteOnly));
        pipe.write("go\n");
        // Closing flushes the buffered line into the pipe, which lets the script go on to its
        // exit.
        pipe.close();
        QCOMPARE(Support::installResult(finished), code(300, 0));
        QVERIFY(installer.canAbort());
    }

    void rollbackWithoutBackupFails()
    {
        Fixture f;
        // Exit code 1 asks for a rollback, and left.txt shows afterwards whether the folder was
        // touched.
        f.writePackage("echo left > '" + f.installed.toUtf8() + "/left.txt'", 1);
        KivoUpgradeFullInstaller installer;
        f.setUp(installer, f.md5());
        // Replaces the path from setUp() with a folder that does not exist.
        installer.setBackupDirPath(f.tmp.filePath("no-backup"));
        QSignalSpy finished(&installer, &KivoUpgradeInstaller::installFinished);

        installer.install(f.package, {});
        QCOMPARE(Support::installResult(finished), code(302, -1));
        // Nothing to restore from: the installed folder is not wiped.
        QCOMPARE(Support::readFile(f.installed + "/left.txt"), QByteArray("left\n"));
        QCOMPARE(Support::readFile(f.installed + "/RiloVideoConference"), QByteArray("client 1"));
    }

    // A file the rollback cannot restore stays as the package left it; nothing else is lost.
    void rollbackLeavesWhatItCannotRestore()
    {
        Fixture f;
        const QByteArray installed = f.installed.toUtf8();
        f.writePackage("echo 'client 2' > '" + installed + "/RiloVideoConference'; echo 'plugin 2' > '" + installed
                           + "/plugins/a.so'; rm -rf '" + installed + "/cache'; echo new > '" + installed + "/new.txt'",
                       1);
        KivoUpgradeFaultyFileSystem fileSystem;
        fileSystem.failWhere(KivoUpgradeFaultyFileSystem::Copy, QStringLiteral("RiloVideoConference"));
        KivoUpgradeFullInstaller installer;
        f.setUp(installer, f.md5());
        QSignalSpy finished(&installer, &KivoUpgradeInstaller::installFinished);
        KivoLogCapture log;

        installer.install(f.package, {});
        QCOMPARE(Support::installResult(finished), code(302, -1));
        // Makes sure the planned copy failure really happened; without it the code 302 could have
        // another cause.
        QVERIFY(fileSystem.failures() > 0);
        QVERIFY(log.contains("fail copy from " + f.backup + "/RiloVideoConference"));
        // The expected folder is the backup with one entry changed: the plugin and cache are
        // restored and new.txt is removed, but the client keeps the "client 2" the package wrote.
        QMap<QString, QString> expected = Support::snapshot(f.backup);
        expected.insert(QStringLiteral("RiloVideoConference"), QStringLiteral("file:client 2\n"));
        QCOMPARE(Support::snapshot(f.installed), expected);
    }

    void notEnoughSpace()
    {
        Fixture f;
        const QString ran = f.tmp.filePath("ran");
        f.writePackage("touch '" + ran.toUtf8() + "'", 0);
        // A backup that looks bigger than the free space of the installed folder's volume.
        const qint64 available = QStorageInfo(f.installed).bytesAvailable();
        // The sparse file claims 1 GiB more than the free space, a margin that small changes on
        // the disk during the test do not use up.
        if (!Support::writeSparseFile(f.backup + "/huge.bin", available + (qint64(1) << 30)))
            QSKIP("this file system has no sparse files of that size");
        KivoUpgradeFullInstaller installer;
        f.setUp(installer, f.md5());
        QSignalSpy finished(&installer, &KivoUpgradeInstaller::installFinished);
        KivoLogCapture log;

        installer.install(f.package, {});
        // The digest is right, so the space check alone stops the installation, and it does so
        // before the package runs.
        QCOMPARE(Support::installResult(finished), code(403, -1));
        QVERIFY(!QFileInfo::exists(ran));
        QVERIFY(!log.matching(f.installed + ", bytes available:").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestKivoUpgradeFullInstaller)
#include "tst_kivoupgradefullinstaller.moc"
