// The incremental installer: digest, space and archive checks, the file actions of the package's
// file list, the client start and the rollback of a failed or aborted run.

#include "platform/oscompat/kivopaths.h"
#include "tests/support/kivologcapture.h"
#include "tests/upgrader/kivoupgradefaultyfilesystem.h"
#include "tests/upgrader/kivoupgradetestsupport.h"
#include "upgrader/kivoupgradeincrementinstaller.h"
#include "upgrader/kivoupgradeincrementinstallerprivate.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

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

// An absolute entry's target outside every folder of the install, in this run's own temporary
// folder: no file of another program at a shared path can be taken for one the install wrote.
QString absoluteEscape()
{
    return QDir(qEnvironmentVariable("RILO_TEST_TMP", QDir::tempPath())).absoluteFilePath(QStringLiteral("escape.txt"));
}

// Small file systems for a full disk: a tmpfs mounted in a mount namespace of this test alone,
// which ends with the process. Only where the test may mount (as root).
bool g_canMount = false;

bool mountSmallDisk(const QString &folder, qint64 bytes)
{
    QDir().mkpath(folder);
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    return g_canMount && ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
}

qint64 bytesAvailable(const QString &folder)
{
    return QStorageInfo(folder).bytesAvailable();
}

int modeOf(const QString &path)
{
    struct stat info{};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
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
        // The small file system holding the installed folder, when one was asked for.
        QString disk;

        // smallDisk > 0: the installed folder lies on a file system of that many bytes.
        explicit Fixture(bool withClient = true, qint64 smallDisk = 0)
        {
            if (smallDisk > 0) {
                disk = tmp.filePath("disk");
                if (!mountSmallDisk(disk, smallDisk)) {
                    disk.clear();
                    return;
                }
                installed = disk + "/installed";
            }
            Support::writeFile(installed + "/sub/b.txt", "b old");
            Support::writeFile(installed + "/c.txt", "c old");
            Support::writeFile(installed + "/z.txt", "z old");
            if (withClient)
                Support::writeScript(installed + "/RiloVideoConference", "touch '" + clientStarted.toUtf8() + "'");
            KivoUpgradeIncrementInstaller::copyFolder(installed, backup, {}, true, false);
        }

        ~Fixture()
        {
            if (!disk.isEmpty())
                ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH);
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
    void initTestCase()
    {
        // Before any thread is started, so that the installer's tasks share the namespace.
        g_canMount = ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }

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
        QTest::newRow("absolute entry") << ZipEntries{{"a.txt", "a"}, {absoluteEscape(), "x"}} << "right" << false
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
        QVERIFY(!QFileInfo::exists(absoluteEscape()));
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
        // The added file goes again, the erased one comes back, file by file.
        QTest::newRow("added and erased files restored file by file")
            << ZipEntries{{"a.txt", "a new"}, {"x/d.txt", "d"}, {"c.txt", ""}}
            << FileList{entry(1, "a.txt"), entry(1, "d.txt", "x"), entry(2, "c.txt")} << false
            << "ready rollback ";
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
    // A package whose MD5 is right but whose archive lies about its files: nothing is installed.
    void hostileArchives_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<qint64>("unpackedSize");
        QTest::addColumn<QString>("expectedLog");

        const QByteArray garbage = KivoUpgradeTestSupport::deflated("garbage!");
        // The data's deflate stream ends after 8 of the entry's 2000 bytes.
        QTest::newRow("data ends early")
            << garbage << qint64(-1) << "entry sub/b.txt unpacked to 8 bytes, expected:2000";
        // The data unpacks to more than the entry says.
        QTest::newRow("data longer than the entry") << QByteArray() << qint64(10) << "fail to unpack sub/b.txt";
        // The sizes of the files add up to more than a package may hold (a bomb).
        QTest::newRow("content over the limit")
            << QByteArray() << KivoUpgradeIncrementInstallerPrivate::kMaxContentSize + 1
            << "package content is too large: 1073741830 bytes, limit:1073741824 bytes";
    }

    void hostileArchives()
    {
        QFETCH(QByteArray, data);
        QFETCH(qint64, unpackedSize);
        QFETCH(QString, expectedLog);
        Fixture f;
        // Bytes that hardly compress: the entry's stored data is long enough to be replaced.
        QByteArray content(2000, Qt::Uninitialized);
        for (int i = 0; i < content.size(); ++i)
            content[i] = char((i * 7919 + i * i * 31) % 251);
        QVERIFY(Support::writeZip(f.package, {{"sub/b.txt", content}, {"c.txt", "c new"}}));
        QVERIFY(Support::changeFirstZipEntry(f.package, data, unpackedSize));
        KivoUpgradeIncrementInstaller installer;
        f.setUp(installer, Support::md5Of(f.package));
        QSignalSpy begin(&installer, &KivoUpgradeInstaller::installBegin);
        QSignalSpy finished(&installer, &KivoUpgradeInstaller::installFinished);
        const QMap<QString, QString> before = Support::snapshot(f.installed);
        KivoLogCapture log;

        installer.install(f.package, {entry(4, "b.txt", "sub"), entry(4, "c.txt")});
        QCOMPARE(Support::installResult(finished), code(404, -2));
        QCOMPARE(begin.size(), 0);
        QCOMPARE(Support::snapshot(f.installed), before);
        QVERIFY2(log.contains(expectedLog), qPrintable(expectedLog));
    }

    void entryPermissions_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("expected");

        QTest::newRow("set-id, sticky and world-writable") << 06777 << 0755;
        QTest::newRow("world-writable program") << 0777 << 0755;
        QTest::newRow("group-writable file") << 0664 << 0644;
        QTest::newRow("world-writable file") << 0666 << 0644;
        QTest::newRow("owner-only file") << 0600 << 0600;
        QTest::newRow("read-only program") << 0555 << 0755;
    }

    void entryPermissions()
    {
        QFETCH(int, mode);
        QFETCH(int, expected);
        Fixture f;
        QVERIFY(Support::writeZip(f.package, {{"sub/b.txt", "b new", mode}, {"a.txt", "a new", mode}}));
        KivoUpgradeIncrementInstaller installer;
        f.setUp(installer, Support::md5Of(f.package));
        QSignalSpy finished(&installer, &KivoUpgradeInstaller::installFinished);

        // One replaced file, one added file.
        installer.install(f.package, {entry(4, "b.txt", "sub"), entry(1, "a.txt")});
        QCOMPARE(Support::installResult(finished), code(300, 0));
        QCOMPARE(Support::readFile(f.installed + "/sub/b.txt"), QByteArray("b new"));
        QCOMPARE(QString::number(modeOf(f.installed + "/sub/b.txt"), 8), QString::number(expected, 8));
        QCOMPARE(QString::number(modeOf(f.installed + "/a.txt"), 8), QString::number(expected, 8));
        QTRY_VERIFY(QFileInfo::exists(f.clientStarted));
    }

    // Files that cannot be written or restored, made through the installer's file system.
    void failedWrites_data()
    {
        // {operations, path part, calls that pass first, calls that fail then (-1: all)} each, as a
        // QVariant: a list of one list is spelt QVariantList{QVariant(list)}, which clang and GCC
        // both read as one element (QVariantList{list} is a copy of list under clang).
        QTest::addColumn<QVariantList>("faults");
        QTest::addColumn<QVariantList>("expected");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<bool>("wholeFolder");
        QTest::addColumn<QString>("expectedLog");
        // What could not be restored, left as the upgrade made it (file: content); all else is
        // restored even then.
        QTest::addColumn<QVariantMap>("leftInPlace");

        using Fs = KivoUpgradeFaultyFileSystem;
        const QVariantList secondFileFull{Fs::Copy, "/sub/.b.txt.upgrading", 0, 1};
        // c.txt is replaced first, then sub/b.txt fails, then a.txt is still added.
        QTest::newRow("disk full at the second file")
            << QVariantList{QVariant(secondFileFull)} << code(303, 0) << true << false << "fail upgrade file, from "
            << QVariantMap();
        QTest::newRow("second file cannot be renamed into place")
            << QVariantList{QVariant(QVariantList{Fs::Rename, "/sub/b.txt", 0, 1})} << code(303, 0) << true << false
            << "fail upgrade file, from " << QVariantMap();
        QTest::newRow("first file cannot be restored: the whole folder is")
            << QVariantList{secondFileFull, QVariantList{Fs::Copy, "/.c.txt.upgrading", 1, -1}} << code(303, 0)
            << true << true << "fail copy from " << QVariantMap();
        QTest::newRow("first file cannot be restored at all")
            << QVariantList{secondFileFull, QVariantList{Fs::Copy, "c.txt", 1, -1}} << code(302, -1) << false
            << true << "fail copy from " << QVariantMap{{"c.txt", "c new"}};
        QTest::newRow("added file cannot be removed again")
            << QVariantList{secondFileFull, QVariantList{Fs::Remove, "/a.txt", 0, -1}} << code(302, -1) << false << true
            << "fail remove " << QVariantMap{{"a.txt", "a new"}};
    }

    void failedWrites()
    {
        QFETCH(QVariantList, faults);
        QFETCH(QVariantList, expected);
        QFETCH(bool, restored);
        QFETCH(bool, wholeFolder);
        QFETCH(QString, expectedLog);
        QFETCH(QVariantMap, leftInPlace);
        Fixture f;
        QVERIFY(Support::writeZip(f.package, {{"c.txt", "c new"}, {"sub/b.txt", "b new"}, {"a.txt", "a new"}}));
        KivoUpgradeFaultyFileSystem fileSystem;
        for (const QVariant &fault : qAsConst(faults)) {
            const QVariantList parts = fault.toList();
            QCOMPARE(parts.size(), 4);
            fileSystem.failWhere(parts.at(0).toInt(), parts.at(1).toString(), parts.at(2).toInt(), parts.at(3).toInt());
        }
        KivoUpgradeIncrementInstaller installer;
        f.setUp(installer, Support::md5Of(f.package));
        QSignalSpy finished(&installer, &KivoUpgradeInstaller::installFinished);
        KivoLogCapture log;

        installer.install(f.package, {entry(4, "c.txt"), entry(4, "b.txt", "sub"), entry(1, "a.txt")});
        QCOMPARE(Support::installResult(finished), expected);
        QVERIFY(fileSystem.failures() > 0);
        QVERIFY2(log.contains(expectedLog), qPrintable(expectedLog));
        QCOMPARE(log.contains("restore the whole folder "), wholeFolder);
        // Never wiped: what could not be restored stays as it was, everything else is restored.
        QMap<QString, QString> expectedFiles = Support::snapshot(f.backup);
        for (auto it = leftInPlace.cbegin(); it != leftInPlace.cend(); ++it)
            expectedFiles.insert(it.key(), QStringLiteral("file:") + it.value().toString());
        QCOMPARE(Support::snapshot(f.installed), expectedFiles);
        QCOMPARE(restored, leftInPlace.isEmpty());
        // No copy is left beside a file.
        const QMap<QString, QString> after = Support::snapshot(f.installed);
        for (auto it = after.begin(); it != after.end(); ++it)
            QVERIFY2(!it.key().endsWith(".upgrading"), qPrintable(it.key()));
        QVERIFY(!QFileInfo::exists(f.clientStarted));
    }

    // The disk of the installed folder fills up after the checks: the second file does not fit.
    void diskFullWhileReplacing()
    {
        Fixture f(true, 256 * 1024);
        if (f.disk.isEmpty())
            QSKIP("this test may not mount a small file system here");
        QVERIFY(Support::writeZip(f.package, {{"c.txt", "c new"}, {"sub/b.txt", QByteArray(9000, 'b')}}));
        KivoUpgradeIncrementInstaller installer;
        f.setUp(installer, Support::md5Of(f.package));
        QSignalSpy finished(&installer, &KivoUpgradeInstaller::installFinished);
        // One free page is left when the files are applied.
        connect(&installer, &KivoUpgradeInstaller::installBegin, this, [&f] {
            QVERIFY(Support::writeFile(f.disk + "/filler", QByteArray(int(bytesAvailable(f.disk) - 4096), 'f')));
        });
        KivoLogCapture log;

        installer.install(f.package, {entry(4, "c.txt"), entry(4, "b.txt", "sub")});
        QCOMPARE(Support::installResult(finished), code(303, 0));
        QVERIFY(log.contains("fail upgrade file, from "));
        // The file that did not fit is still there, the one replaced before it is restored.
        QCOMPARE(Support::snapshot(f.installed), Support::snapshot(f.backup));
        QCOMPARE(Support::readFile(f.installed + "/sub/b.txt"), QByteArray("b old"));
    }

    // The package's files need more room than the installed folder's disk has: refused before
    // anything is written.
    void contentLargerThanFreeSpace()
    {
        Fixture f(true, 64 * 1024);
        if (f.disk.isEmpty())
            QSKIP("this test may not mount a small file system here");
        QVERIFY(Support::writeZip(f.package, {{"sub/b.txt", QByteArray(200 * 1024, '\0')}}));
        KivoUpgradeIncrementInstaller installer;
        f.setUp(installer, Support::md5Of(f.package));
        QSignalSpy begin(&installer, &KivoUpgradeInstaller::installBegin);
        QSignalSpy finished(&installer, &KivoUpgradeInstaller::installFinished);
        const QMap<QString, QString> before = Support::snapshot(f.installed);
        KivoLogCapture log;

        installer.install(f.package, {entry(4, "b.txt", "sub")});
        QCOMPARE(Support::installResult(finished), code(404, -1));
        QCOMPARE(begin.size(), 0);
        QCOMPARE(Support::snapshot(f.installed), before);
        QVERIFY(log.contains("decompress failed, disk is full"));
    }
};

QTEST_GUILESS_MAIN(TestKivoUpgradeIncrementInstaller)
#include "tst_kivoupgradeincrementinstaller.moc"
