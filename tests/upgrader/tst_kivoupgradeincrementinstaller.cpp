// The incremental installer: digest, space and archive checks, the file actions of the package's
// file list, the client start and the rollback of a failed or aborted run.

#include "platform/oscompat/kivopaths.h"
#include "tests/support/kivologcapture.h"
#include "tests/upgrader/kivoupgradetestsupport.h"
#include "upgrader/kivoupgradeincrementinstaller.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

using Support = KivoUpgradeTestSupport;
using Entry = Kivo::Upgrade::KivoOnlineVersionInfo;
using FileList = KivoUpgradeIncrementInstaller::FileList;
using ZipEntries = QList<KivoUpgradeTestSupport::ZipEntry>;

Q_DECLARE_METATYPE(ZipEntries)

namespace {

Entry entry(int flag, const QString &name, const QString &folder = QString())
{
    Entry e;
    e.file_flag = flag;
    e.file_name = name;
    e.install_folder = folder;
    return e;
}

QVariantList code(int code, int subCode)
{
    return {code, subCode};
}

} // namespace

class TestKivoUpgradeIncrementInstaller : public QObject
{
    Q_OBJECT

private:
    struct Fixture
    {
        QTemporaryDir tmp;
        QString installed = tmp.filePath("installed");
        QString backup = tmp.filePath("backup");
        QString package = tmp.filePath("pkg/update.zip");
        QString clientStarted = tmp.filePath("client-started");

        explicit Fixture(bool withClient = true)
        {
            Support::writeFile(installed + "/sub/b.txt", "b old");
            Support::writeFile(installed + "/c.txt", "c old");
            Support::writeFile(installed + "/z.txt", "z old");
            if (withClient)
                Support::writeScript(installed + "/RiloVideoConference", "touch '" + clientStarted.toUtf8() + "'");
            KivoUpgradeIncrementInstaller::copyFolder(installed, backup, {}, true, false);
        }

        // The package of the main example: one file of each action and one that no entry names.
        void writeMainPackage()
        {
            Support::writeZip(package, {{"a.txt", "a new"}, {"sub/", ""}, {"sub/b.txt", "b new"},
                                        {"c.txt", "c new"}, {"z.txt", "z new"}});
        }

        static FileList mainList()
        {
            return {entry(1, "a.txt", ""), entry(4, "b.txt", "sub"), entry(2, "c.txt")};
        }

        void setUp(KivoUpgradeIncrementInstaller &installer, const QString &md5)
        {
            installer.setBackupDirPath(backup);
            installer.setCaller("test");
            installer.setInstalledApplicationDirPath(installed);
            installer.setPkgMd5(md5);
            installer.setPkgFileName("update.zip");
        }
    };

private slots:
    void appliesFileList_data()
    {
        QTest::addColumn<bool>("withClient");
        QTest::addColumn<QVariantList>("expected");
        QTest::newRow("client started") << true << code(300, 0);
        QTest::newRow("client missing") << false << code(503, -1);
    }

    void appliesFileList()
    {
        QFETCH(bool, withClient);
        QFETCH(QVariantList, expected);
        Fixture f(withClient);
        f.writeMainPackage();
        KivoUpgradeIncrementInstaller installer;
        // The expected digest may come in lower case.
        f.setUp(installer, Support::md5Of(f.package).toLower());
        QSignalSpy begin(&installer, &KivoUpgradeInstaller::installBegin);
        QSignalSpy finished(&installer, &KivoUpgradeInstaller::installFinished);
        KivoLogCapture log;

        installer.install(f.package, Fixture::mainList());
        QCOMPARE(Support::installResult(finished), expected);
        QCOMPARE(begin.size(), 1);
        QCOMPARE(Support::readFile(f.installed + "/a.txt"), QByteArray("a new"));
        QCOMPARE(Support::readFile(f.installed + "/sub/b.txt"), QByteArray("b new"));
        QVERIFY(!QFileInfo::exists(f.installed + "/c.txt"));
        QCOMPARE(Support::readFile(f.installed + "/z.txt"), QByteArray("z old"));
        QVERIFY(log.contains("could not find file, name:z.txt, folder:"));
        // The package is gone once its files are in place.
        QVERIFY(!QFileInfo::exists(f.package));
        if (withClient)
            QTRY_VERIFY(QFileInfo::exists(f.clientStarted));
        else
            QVERIFY(log.contains("[Upgrade Increment Installer][KivoUpgradeIncrementInstaller::onUpgradeAppFinished] "
                                 "fail to run application process."));
    }

    void sameNameInTwoFolders()
    {
        Fixture f;
        Support::writeZip(f.package, {{"b.txt", "top b"}, {"sub/b.txt", "sub b"}});
        KivoUpgradeIncrementInstaller installer;
        f.setUp(installer, Support::md5Of(f.package));
        QSignalSpy finished(&installer, &KivoUpgradeInstaller::installFinished);
        KivoLogCapture log;

        // The entry of the sub-folder comes first; each file still goes to its own folder.
        installer.install(f.package, {entry(4, "b.txt", "/sub/"), entry(1, "b.txt", "")});
        QCOMPARE(Support::installResult(finished), code(300, 0));
        QCOMPARE(Support::readFile(f.installed + "/b.txt"), QByteArray("top b"));
        QCOMPARE(Support::readFile(f.installed + "/sub/b.txt"), QByteArray("sub b"));
        QVERIFY(log.contains("find file have same name, name:b.txt, folder:sub"));
        QTRY_VERIFY(QFileInfo::exists(f.clientStarted));
    }

    void checkFailures_data()
    {
        QTest::addColumn<ZipEntries>("entries");
        QTest::addColumn<QString>("md5");
        QTest::addColumn<bool>("abort");
        QTest::addColumn<QVariantList>("expected");

        const ZipEntries good{{"a.txt", "a new"}};
        QTest::newRow("wrong digest") << good << "00000000000000000000000000000000" << false << code(401, -1);
        QTest::newRow("no package") << ZipEntries() << "" << false << code(402, -1);
        QTest::newRow("empty archive") << ZipEntries{} << "right" << false << code(404, -2);
        QTest::newRow("only folders") << ZipEntries{{"sub/", ""}} << "right" << false << code(404, -2);
        QTest::newRow("entry leading out") << ZipEntries{{"a.txt", "a"}, {"../escape.txt", "x"}} << "right" << false
                                           << code(404, -2);
        QTest::newRow("absolute entry") << ZipEntries{{"a.txt", "a"}, {"/tmp/escape.txt", "x"}} << "right" << false
                                        << code(404, -2);
        QTest::newRow("abort before the check's result") << good << "right" << true << code(301, -1);
        // The abort is looked at only once the package passed its checks.
        QTest::newRow("abort does not hide a wrong digest") << good << "0" << true << code(401, -1);
    }

    void checkFailures()
    {
        QFETCH(ZipEntries, entries);
        QFETCH(QString, md5);
        QFETCH(bool, abort);
        QFETCH(QVariantList, expected);
        Fixture f;
        if (!md5.isEmpty())
            QVERIFY(Support::writeZip(f.package, entries));
        if (md5 == "right")
            md5 = Support::md5Of(f.package);
        KivoUpgradeIncrementInstaller installer;
        f.setUp(installer, md5);
        QSignalSpy begin(&installer, &KivoUpgradeInstaller::installBegin);
        QSignalSpy finished(&installer, &KivoUpgradeInstaller::installFinished);
        const QMap<QString, QString> before = Support::snapshot(f.tmp.path());

        installer.install(f.package, {entry(1, "a.txt"), entry(1, "escape.txt", "..")});
        if (abort)
            installer.abort();
        QCOMPARE(Support::installResult(finished), expected);
        QCOMPARE(begin.size(), 0);
        // Nothing changed, inside the installed folder or beside it, nor next to the unpacking folder.
        QCOMPARE(Support::snapshot(f.tmp.path()), before);
        QVERIFY(!QFileInfo::exists(kivoUpgradeTempRoot() + "/escape.txt"));
        QVERIFY(!QFileInfo::exists("/tmp/escape.txt"));
    }

    void fileActionEdges_data()
    {
        QTest::addColumn<int>("flag");
        QTest::addColumn<QVariantList>("expected");
        QTest::addColumn<QStringList>("expectedLogs");
        QTest::addColumn<QString>("absentLog");

        // "gone.txt" is not installed; "d.txt" is a folder holding a file, so it cannot be deleted.
        QTest::newRow("erase of a missing file succeeds")
            << 2 << code(300, 0) << QStringList{"erase, target is not exist, "} << "fail erase file";
        QTest::newRow("replace of an undeletable target copies nothing")
            << 4 << code(303, 0) << QStringList{"upgrade file, erase failed ", "fail upgrade file, from "}
            << "append, is copied:";
        QTest::newRow("add onto an undeletable target still tries the copy")
            << 1 << code(303, 0)
            << QStringList{"append file, remove failed ", "append, is copied:false", "fail append file, from "}
            << "";
    }

    void fileActionEdges()
    {
        QFETCH(int, flag);
        QFETCH(QVariantList, expected);
        QFETCH(QStringList, expectedLogs);
        QFETCH(QString, absentLog);
        Fixture f;
        Support::writeFile(f.installed + "/d.txt/inner", "kept");
        Support::writeZip(f.package, {{"gone.txt", "g"}, {"d.txt", "d new"}});
        KivoUpgradeIncrementInstaller installer;
        f.setUp(installer, Support::md5Of(f.package));
        QSignalSpy finished(&installer, &KivoUpgradeInstaller::installFinished);
        KivoLogCapture log;

        installer.install(f.package, {entry(flag, flag == 2 ? "gone.txt" : "d.txt")});
        QCOMPARE(Support::installResult(finished), expected);
        for (const QString &line : qAsConst(expectedLogs))
            QVERIFY2(log.contains(line), qPrintable(line));
        if (!absentLog.isEmpty())
            QVERIFY2(!log.contains(absentLog), qPrintable(absentLog));
        QVERIFY(!QFileInfo::exists(f.installed + "/gone.txt"));
        QCOMPARE(Support::readFile(f.installed + "/d.txt/inner"), QByteArray("kept"));
    }

    void notEnoughSpaceToUnpack()
    {
        Fixture f;
        f.writeMainPackage();
        const qint64 available = QStorageInfo(f.tmp.path()).bytesAvailable();
        if (!Support::writeSparseFile(f.backup + "/huge.bin", available + (qint64(1) << 30)))
            QSKIP("this file system has no sparse files of that size");
        KivoUpgradeIncrementInstaller installer;
        f.setUp(installer, Support::md5Of(f.package));
        QSignalSpy finished(&installer, &KivoUpgradeInstaller::installFinished);
        KivoLogCapture log;

        installer.install(f.package, Fixture::mainList());
        QCOMPARE(Support::installResult(finished), code(404, -1));
        QCOMPARE(Support::readFile(f.installed + "/c.txt"), QByteArray("c old"));
        QVERIFY(log.contains("decompress failed, disk is full"));
    }

    void rollback_data()
    {
        QTest::addColumn<ZipEntries>("entries");
        QTest::addColumn<FileList>("fileList");
        QTest::addColumn<bool>("abortAtBegin");
        QTest::addColumn<QString>("expectedLog");

        // "x" is a file in the installed folder, so nothing can be put below it.
        QTest::newRow("replaced file restored file by file")
            << ZipEntries{{"sub/b.txt", "b new"}, {"x/d.txt", "d"}}
            << FileList{entry(4, "b.txt", "sub"), entry(1, "d.txt", "x")} << false
            << "fail append file, from ";
        QTest::newRow("added file: whole folder restored")
            << ZipEntries{{"a.txt", "a new"}, {"x/d.txt", "d"}, {"c.txt", ""}}
            << FileList{entry(1, "a.txt"), entry(1, "d.txt", "x"), entry(2, "c.txt")} << false
            << "remove recursively package path: ";
        QTest::newRow("abort before the first file") << ZipEntries{{"a.txt", "a new"}}
                                                     << FileList{entry(1, "a.txt")} << true << "";
        QTest::newRow("folder that is a link out of the installed folder")
            << ZipEntries{{"a.txt", "a new"}, {"out/b.txt", "b new"}}
            << FileList{entry(1, "a.txt"), entry(4, "b.txt", "out")} << false << "fail upgrade file, from ";
    }

    void rollback()
    {
        QFETCH(ZipEntries, entries);
        QFETCH(FileList, fileList);
        QFETCH(bool, abortAtBegin);
        QFETCH(QString, expectedLog);
        Fixture f;
        Support::writeFile(f.installed + "/x", "a file");
        const QString outside = f.tmp.filePath("outside");
        Support::writeFile(outside + "/b.txt", "not ours");
        QFile::link(outside, f.installed + "/out");
        KivoUpgradeIncrementInstaller::copyFolder(f.installed, f.backup, {"x", "out"}, false, false);
        Support::writeZip(f.package, entries);
        KivoUpgradeIncrementInstaller installer;
        f.setUp(installer, Support::md5Of(f.package));
        QSignalSpy finished(&installer, &KivoUpgradeInstaller::installFinished);
        if (abortAtBegin)
            connect(&installer, &KivoUpgradeInstaller::installBegin, &installer, &KivoUpgradeInstaller::abort);
        KivoLogCapture log;

        installer.install(f.package, fileList);
        QCOMPARE(Support::installResult(finished), code(303, 0));
        QCOMPARE(Support::snapshot(f.installed), Support::snapshot(f.backup));
        QCOMPARE(Support::readFile(outside + "/b.txt"), QByteArray("not ours"));
        QVERIFY(log.contains("fail to upgrade app's files, ready rollback"));
        QVERIFY(log.contains(expectedLog));
        QVERIFY(!QFileInfo::exists(f.clientStarted));
    }
};

QTEST_GUILESS_MAIN(TestKivoUpgradeIncrementInstaller)
#include "tst_kivoupgradeincrementinstaller.moc"
