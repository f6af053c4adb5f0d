// The installers' shared operations: folder copy, file digest, separators, process query and
// end, client start.

#include "platform/oscompat/kivoprocess.h"
#include "tests/support/kivologcapture.h"
#include "tests/upgrader/kivoupgradetestsupport.h"
#include "upgrader/kivoupgradefullinstaller.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using Support = KivoUpgradeTestSupport;

class TestKivoUpgradeInstaller : public QObject
{
    Q_OBJECT

private:
    // The names skip.txt and x.txt occur at more than one depth, so a filter applied only at the
    // top level shows up in the results. The tree lives inside tmp and is removed with it, so tmp
    // must outlive each use of the returned path.
    QString makeSource(const QTemporaryDir &tmp)
    {
        const QString src = tmp.filePath(QStringLiteral("src"));
        Support::writeFile(src + "/a.txt", "a");
        Support::writeFile(src + "/.hidden", "h");
        Support::writeFile(src + "/skip.txt", "s");
        Support::writeFile(src + "/sub/x.txt", "x1");
        Support::writeFile(src + "/sub/skip.txt", "s2");
        Support::writeFile(src + "/sub/deep/x.txt", "x2");
        Support::writeFile(src + "/other/y.txt", "y");
        QDir().mkpath(src + "/empty");
        // The link text is the bare name, which resolves from the folder holding the link. A copy
        // that stored a resolved path would differ from it, and copyFolderFilters checks for that.
        QFile::link(QStringLiteral("a.txt"), src + "/link.txt");
        return src;
    }

private slots:
    void copyFolderFilters_data()
    {
        QTest::addColumn<QStringList>("names");
        // True leaves the listed names out; false copies nothing but files with those names. An
        // empty list with true therefore copies everything.
        QTest::addColumn<bool>("exclude");
        QTest::addColumn<QStringList>("expected");

        // Keep this in ascending order: it is compared element by element with QMap::keys(), which
        // returns sorted keys. Folders count as entries of their own, which is how the empty one
        // is noticed.
        const QStringList all{".hidden", "a.txt", "empty", "link.txt", "other", "other/y.txt", "skip.txt",
                              "sub", "sub/deep", "sub/deep/x.txt", "sub/skip.txt", "sub/x.txt"};
        QTest::newRow("everything, hidden files, links and empty folders") << QStringList() << true << all;
        QStringList withoutSkip = all;
        // removeAll matches whole strings, so each relative path has to be removed by itself; 10
        // of the 12 entries remain.
        withoutSkip.removeAll("skip.txt");
        withoutSkip.removeAll("sub/skip.txt");
        QTest::newRow("excluded name at every depth") << QStringList{"skip.txt"} << true << withoutSkip;
        QTest::newRow("only the name, only folders that receive it")
            << QStringList{"x.txt"} << false << QStringList{"sub", "sub/deep", "sub/deep/x.txt", "sub/x.txt"};
    }

    void copyFolderFilters()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, exclude);
        QFETCH(QStringList, expected);
        QTemporaryDir tmp;
        const QString src = makeSource(tmp);
        // Neither dst nor inner exists yet, so copyFolder has to create the missing parent as
        // well.
        const QString dst = tmp.filePath(QStringLiteral("dst/inner"));

        QVERIFY(KivoUpgradeFullInstaller::copyFolder(src, dst, names, exclude, false));
        const QMap<QString, QString> copied = Support::snapshot(dst);
        QCOMPARE(copied.keys(), expected);
        const QMap<QString, QString> original = Support::snapshot(src);
        for (const QString &key : expected) {
            // The link is left out of the content comparison and is checked by its own text below.
            if (!key.startsWith(QLatin1String("link")))
                QCOMPARE(copied.value(key), original.value(key));
        }
        if (expected.contains("link.txt")) {
            QVERIFY(QFileInfo(dst + "/link.txt").isSymLink());
            // The link keeps its own (relative) text.
            char target[64] = {};
            // readlink adds no terminating zero. The zeroed buffer and the size less one guarantee
            // it, so the QByteArray below ends after the 5 characters of a.txt.
            QCOMPARE(::readlink(QFile::encodeName(dst + "/link.txt").constData(), target, sizeof(target) - 1), ssize_t(5));
            QCOMPARE(QByteArray(target), QByteArray("a.txt"));
        }
    }

    void copyFolderNeverOverwrites()
    {
        QTemporaryDir tmp;
        const QString src = makeSource(tmp);
        for (const bool continueOnError : {true, false}) {
            const QString dst = tmp.filePath(continueOnError ? "goOn" : "stop");
            // One conflict lies at the top and one in a subfolder, so both levels of the copy meet
            // a file that is already there.
            Support::writeFile(dst + "/a.txt", "mine");
            Support::writeFile(dst + "/sub/x.txt", "mine too");
            KivoLogCapture log;

            // Both modes return false: continueOnError decides how much is copied, not whether a
            // failure is reported.
            QVERIFY(!KivoUpgradeFullInstaller::copyFolder(src, dst, {}, true, continueOnError));
            QCOMPARE(Support::readFile(dst + "/a.txt"), QByteArray("mine"));
            QCOMPARE(Support::readFile(dst + "/sub/x.txt"), QByteArray("mine too"));
            QVERIFY(log.contains(QStringLiteral("[Upgrade Installer][KivoUpgradeInstaller::copyFolder] fail copy from ")
                                 + src + "/a.txt to " + dst + "/a.txt"));
            // Going on copies every other file; stopping leaves the rest of the folder alone.
            QCOMPARE(QFile::exists(dst + "/sub/deep/x.txt"), continueOnError);
            QCOMPARE(QFile::exists(dst + "/other/y.txt"), continueOnError);
            QCOMPARE(QFile::exists(dst + "/sub/skip.txt"), continueOnError);
        }
    }

    void copyFolderWithoutSource()
    {
        QTemporaryDir tmp;
        // A missing source is a failure even with continueOnError set, and it must not leave an
        // empty destination folder behind.
        QVERIFY(!KivoUpgradeFullInstaller::copyFolder(tmp.filePath("missing"), tmp.filePath("dst"), {}, true, true));
        QVERIFY(!QFileInfo::exists(tmp.filePath("dst")));
    }

    void fileChecksum()
    {
        QTemporaryDir tmp;
        const QString path = tmp.filePath("f.bin");
        Support::writeFile(path, "The quick brown fox jumps over the lazy dog");
        // getFileChecksum returns the raw 16 bytes of the digest, hence toHex before comparing
        // with the 32 digits.
        QCOMPARE(KivoUpgradeFullInstaller::getFileChecksum(path, QCryptographicHash::Md5).toHex(),
                 QByteArray("9e107d9d372bb6826bd81d3542a419d6"));

        KivoLogCapture log;
        // Failure is reported as an empty digest, so a caller has to treat an empty result as an
        // error and not as a checksum.
        QVERIFY(KivoUpgradeFullInstaller::getFileChecksum(tmp.filePath("missing"), QCryptographicHash::Md5).isEmpty());
        QVERIFY(log.contains("file open failed, " + tmp.filePath("missing")));
    }

    void trimSeparators_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both ends") << "/sub/deep/" << "sub/deep";
        // One separator goes from each end and no more: "//sub//" becomes "/sub/".
        QTest::newRow("only one of each") << "//sub//" << "/sub/";
        QTest::newRow("none") << "sub" << "sub";
        // The single character is both the first and the last, so it can be removed only once and
        // nothing remains.
        QTest::newRow("a lone separator") << "/" << "";
        QTest::newRow("empty") << "" << "";
    }

    void trimSeparators()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(KivoUpgradeFullInstaller::trimSeparators(path), expected);
    }

    void processQueryAndEnd()
    {
        QTemporaryDir tmp;
        const QString installed = tmp.filePath("installed");
        const QString elsewhere = tmp.filePath("elsewhere");
        const QString sleep = QStandardPaths::findExecutable("sleep");
        QVERIFY(!sleep.isEmpty());
        QDir().mkpath(installed);
        QDir().mkpath(elsewhere);
        // Two programs with the same file name in different folders: only the folder tells them
        // apart. QFile::copy carries the permissions over, so the copies can be executed.
        QVERIFY(QFile::copy(sleep, installed + "/KivoRecord"));
        QVERIFY(QFile::copy(sleep, elsewhere + "/KivoRecord"));

        QProcess ours;
        QProcess other;
        // Sleeping 300 seconds outlasts the test, so an earlier end must come from the installer.
        ours.start(installed + "/KivoRecord", {"300"});
        other.start(elsewhere + "/KivoRecord", {"300"});
        QVERIFY(ours.waitForStarted());
        QVERIFY(other.waitForStarted());
        QTRY_VERIFY(!processesOf(installed + "/KivoRecord").isEmpty());

        // A trailing .exe is optional in the name: both spellings find the program, whose file has
        // no suffix here.
        QVERIFY(KivoUpgradeFullInstaller::isProcessRunning("KivoRecord.exe", installed));
        QVERIFY(KivoUpgradeFullInstaller::isProcessRunning("KivoRecord", installed));
        // The program is running during these checks, so each false comes from the name itself:
        // other letter case, a wildcard, a path, a trailing separator and an empty name must not
        // match.
        for (const QString &name : {QStringLiteral("kivorecord.exe"), QStringLiteral("KivoRec*"), QStringLiteral("../installed/KivoRecord"),
                                    QStringLiteral("KivoRecord/"), QStringLiteral("")})
            QVERIFY2(!KivoUpgradeFullInstaller::isProcessRunning(name, installed), qPrintable(name));
        // An empty folder matches nothing; it must not mean any folder, since two programs of that
        // name are running.
        QVERIFY(!KivoUpgradeFullInstaller::isProcessRunning("KivoRecord", QString()));

        KivoUpgradeFullInstaller installer;
        installer.setInstalledApplicationDirPath(installed);
        // KivoErrorReport.exe is listed but not running, so it must be passed over without the log
        // line.
        installer.setProcessesShouldKill({"KivoErrorReport.exe", "KivoRecord.exe"});
        KivoLogCapture log;
        installer.killProcessShouldBeKilled();
        // Waiting also collects the ended child. Until then it would remain in the process table
        // and could disturb the isProcessRunning check below.
        QVERIFY(ours.waitForFinished(10000));
        QVERIFY(log.contains("[Upgrade Installer][KivoUpgradeInstaller::killProcessShouldBeKilled] KivoRecord.exe app is running, try kill"));
        QVERIFY(!log.contains("KivoErrorReport.exe app is running"));
        QVERIFY(!KivoUpgradeFullInstaller::isProcessRunning("KivoRecord.exe", installed));
        // The same program name in another folder is not ours to end.
        QCOMPARE(other.state(), QProcess::Running);
        // The test ends this one itself; QProcess would otherwise warn when destroyed with its
        // program still running.
        other.kill();
        other.waitForFinished();
    }

    void runAppProcess()
    {
        QTemporaryDir tmp;
        const QString installed = tmp.filePath("installed");
        QDir().mkpath(installed);
        KivoUpgradeFullInstaller installer;
        installer.setInstalledApplicationDirPath(installed);
        {
            KivoLogCapture log;
            QVERIFY(!installer.runAppProcess());
            QVERIFY(log.contains("app process path: " + installed + "/RiloVideoConference"));
            QVERIFY(log.contains("file is not exist"));
        }
        const QString marker = tmp.filePath("started");
        // The script writes two lines, its working folder and then its number of arguments, so one
        // file shows both how and where it was started.
        QVERIFY(Support::writeScript(installed + "/RiloVideoConference",
                                     "pwd > '" + marker.toUtf8() + "'; echo \"$#\" >> '" + marker.toUtf8() + "'"));
        QVERIFY(installer.runAppProcess());
        // Two finished lines split into 3 parts, the last one empty; with only the first line
        // written there are 2. Waiting for 3 avoids reading a half-written marker.
        QTRY_COMPARE_WITH_TIMEOUT(Support::readFile(marker).split('\n').size(), 3, 20000);
        // Started in the installed folder, without arguments.
        QCOMPARE(Support::readFile(marker), QFileInfo(installed).canonicalFilePath().toUtf8() + "\n0\n");
    }
};

// No widgets are used, so a core application is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestKivoUpgradeInstaller)
#include "tst_kivoupgradeinstaller.moc"
