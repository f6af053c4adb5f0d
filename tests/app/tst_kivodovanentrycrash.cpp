// Crash hand-over of the application object: a client that crashes leaves a dump in its "dump"
// folder and starts the error reporter beside it with the reporter's 18 arguments.
#include "program/kivoerrorreportcommand.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "services/kivoaccountservice.h"
#include "services/kivoaccountserviceprivate.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "services/kivoroomservice.h"
#include "tests/support/kivofakeprogramrecords.h"
#include "tests/support/kivotestprocesses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {
// What one run of the crash probe leaves for the checks. A probe that doesn't finish in time
// returns these defaults, so its signal stays 0 and the comparison with SIGSEGV fails.
struct ProbeRun
{
    // The signal that ended the probe, -1 if it exited normally, 0 if it never finished.
    int exitSignal = 0;
    QString log;
    QList<QStringList> starts;
};

// Runs the program as a child process with the deployment file and the record path passed through
// its environment, waits for it to end, then collects its standard error and the reporter starts
// recorded in reporterOut. Give each run its own reporterOut, or the starts of an earlier run
// could be counted again.
ProbeRun runProbe(const QString &program, const QString &reporterOut, const QString &deployment)
{
    ProbeRun run;
    QProcess probe;
    // Begins with this process's environment, because setProcessEnvironment() replaces the whole
    // set and the probe would otherwise lose its inherited variables.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RILO_FAKE_REPORTER_OUT"), reporterOut);
    env.insert(QStringLiteral("RILO_DEPLOYMENT_FILE"), deployment);
    env.insert(QStringLiteral("RILO_LOG_STDERR"), QStringLiteral("1"));
    probe.setProcessEnvironment(env);
    probe.start(program, QStringList());
    // Waits at most 90 seconds. The second wait after kill() lets the process end before the
    // QProcess is destroyed.
    if (!probe.waitForFinished(90000)) {
        probe.kill();
        probe.waitForFinished();
        return run;
    }
    // After a crash exit, exitCode() is read as the signal number, so a segmentation fault gives
    // 11 here.
    run.exitSignal = probe.exitStatus() == QProcess::CrashExit ? probe.exitCode() : -1;
    run.log = QString::fromUtf8(probe.readAllStandardError());
    // Every child of the probe (forked on the crash, then the reporter it became) has ended:
    // whatever reporter was started has written its record. Only this test's own: other tests
    // run the reporter meanwhile (the probe's orphans are adopted by this process).
    const QString reporter = QFileInfo(program).dir().filePath("KivoErrorReport");
    // Both paths have to be checked: a forked child still runs under the probe's path until it
    // becomes the reporter. The result is dropped on purpose; after 10 seconds the records are
    // read as they are, and the caller's check on the number of starts decides.
    static_cast<void>(QTest::qWaitFor([&] {
        return KivoTestProcesses::descendantsOf(program).isEmpty()
            && KivoTestProcesses::descendantsOf(reporter).isEmpty();
    }, 10000));
    run.starts = KivoFakeProgramRecords::reporterStarts(reporterOut);
    return run;
}
} // namespace

// The first two tests crash a separate probe process, so the service singleton of this process is
// still untouched when valuesFollowTheServices() starts. That test depends on this, since it
// begins with services that were never initialised.
class TestKivoDovanEntryCrash : public QObject
{
    Q_OBJECT

private:
    // Holds the deployment file, the reporter records and the copied probe; removed together with
    // the test object.
    QTemporaryDir m_dir;
    QString m_deployment;

private slots:
    // The build's deployment settings with an application sign.
    void initTestCase()
    {
        // The reporter a crashing probe starts outlives the probe.
        QVERIFY(KivoTestProcesses::adoptOrphans());
        QFile in(QStringLiteral(RILO_DEPLOYMENT_INI));
        QVERIFY(in.open(QIODevice::ReadOnly));
        m_deployment = m_dir.filePath(QStringLiteral("deploy.ini"));
        QFile out(m_deployment);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The leading newline keeps the added key on a line of its own even if the source file
        // doesn't end with one. The file is closed, and so flushed, on leaving this function,
        // before a probe reads it.
        out.write(in.readAll() + "\napp_sign=S1gnSecret9\n");
    }

    void crashBeforeSignIn()
    {
        const QString out = m_dir.filePath(QStringLiteral("reporter.txt"));
        const ProbeRun run = runProbe(QStringLiteral(RILO_CRASH_PROBE), out, m_deployment);
        // The process must still die from the signal itself after the hand-over; a handler that
        // ended in a normal exit would give -1.
        QCOMPARE(run.exitSignal, int(SIGSEGV));
        QVERIFY2(!run.log.contains(QLatin1String("reportPath is not exist")), qPrintable(run.log.right(2000)));
        // Exactly one start; this also guards the first() below against an empty list.
        QCOMPARE(run.starts.size(), 1);
        const QStringList args = run.starts.first();
        QCOMPARE(args.size(), 18);

        const QStringList names{"--productid=", "--apppath=", "--appversion=", "--userid=", "--account=",
                                "--removepath=", "--uploadpath=", "--show=", "--appid=", "--deviceid=",
                                "--appsign=", "--language=", "--uploadfilename=", "--threshold=", "--title=",
                                "--zippath=", "--contokenid=", "--qtversion="};
        // Checks the position of each argument, not just its presence, since the checks below pick
        // arguments by index.
        for (int i = 0; i < names.size(); ++i)
            QVERIFY2(args.at(i).startsWith(names.at(i)), qPrintable(args.at(i)));
        QCOMPARE(args.at(0), QStringLiteral("--productid=10000"));
        QCOMPARE(args.at(1), QStringLiteral("--apppath=") + QFileInfo(RILO_CRASH_PROBE).absoluteFilePath());
        // "--appversion=" has 13 characters, so a longer argument means the value isn't empty. The
        // other size checks work the same way: 9 for "--userid=", 11 for "--deviceid=" and 10 for
        // "--zippath=".
        QVERIFY(args.at(2).size() > 13);
        // Nobody signed in: the guest user of the preference, no account, the default application id.
        QVERIFY2(args.at(3).size() > 9 && args.at(3) != QLatin1String("--userid=0"), qPrintable(args.at(3)));
        QCOMPARE(args.at(4), QStringLiteral("--account="));
        QCOMPARE(args.at(5), QStringLiteral("--removepath="));
        QCOMPARE(args.at(7), QStringLiteral("--show=1"));
        QCOMPARE(args.at(8), QStringLiteral("--appid=1"));
        QVERIFY(args.at(9).size() > 11);
        QCOMPARE(args.at(14), QStringLiteral("--title=DovanErrorReport"));
        QVERIFY(args.at(15).size() > 10);
        QCOMPARE(args.at(16), QStringLiteral("--contokenid=0"));
        QCOMPARE(args.at(17), QStringLiteral("--qtversion=5.14.1"));

        // The logs and the dump, both in the per-user data folder.
        const QStringList upload = args.at(6).mid(13).split(QLatin1Char('|'));
        QCOMPARE(upload.size(), 2);
        const QFileInfo logs(upload.at(0));
        const QFileInfo dump(upload.at(1));
        QCOMPARE(logs.fileName(), QStringLiteral("logs"));
        QVERIFY(logs.isDir());
        QCOMPARE(dump.dir().dirName(), QStringLiteral("dump"));
        // absolutePath() leaves out the last component, so the log folder and the dump folder must
        // be siblings: with /x/logs, the dump lies in /x/dump.
        QCOMPARE(dump.dir().absolutePath(), logs.absolutePath() + QStringLiteral("/dump"));
        QVERIFY(dump.fileName().endsWith(QLatin1String(".dmp")));
        QFile dumpFile(dump.absoluteFilePath());
        QVERIFY(dumpFile.open(QIODevice::ReadOnly));
        QVERIFY(dumpFile.readAll().startsWith("signal: 11\n"));

        // Every argument is logged; the application sign only masked.
        QCOMPARE(args.at(10), QStringLiteral("--appsign=S1gnSecret9"));
        QVERIFY(run.log.contains(QLatin1String("[AppEntry][KivoDovanEntry::crashCallback] arg: --productid=10000")));
        QVERIFY(run.log.contains(QLatin1String("[AppEntry][KivoDovanEntry::crashCallback] arg: --appsign=***")));
        QVERIFY(!run.log.contains(QLatin1String("S1gnSecret9")));
    }

    void missingReporterIsLogged()
    {
        // The same client in a folder without the reporter.
        const QString folder = m_dir.filePath(QStringLiteral("alone"));
        QVERIFY(QDir().mkpath(folder));
        const QString program = folder + QStringLiteral("/kivocrashprobe");
        // QFile::copy() also copies the permissions, so the copy stays executable.
        QVERIFY(QFile::copy(QStringLiteral(RILO_CRASH_PROBE), program));
        const QString out = m_dir.filePath(QStringLiteral("alone.txt"));
        const ProbeRun run = runProbe(program, out, m_deployment);
        QCOMPARE(run.exitSignal, int(SIGSEGV));
        // The expected path is built from the copy's folder, which shows that the reporter is
        // looked for beside the running program.
        QVERIFY2(run.log.contains(QStringLiteral("[ERROR][AppEntry][KivoDovanEntry::crashCallback] reportPath is not "
                                                 "exist, path: %1/KivoErrorReport ")
                                      .arg(folder)),
                 qPrintable(run.log.right(2000)));
        QVERIFY(run.starts.isEmpty());
    }

    // Walks one set of services through start-up, sign-in, a meeting and shut-down, calling
    // collect() again at each stage. The stages build on one another and can't be reordered.
    void valuesFollowTheServices()
    {
        KivoCoreService *core = KivoCoreService::instance();
        core->initAppMiscService();
        core->initAccountService();
        const QString dump = QStringLiteral("/data/dump/1.dmp");

        // No preference service yet: user "0".
        QVERIFY(!core->appMiscService()->preference());
        KivoErrorReportCommand::Values v = KivoErrorReportCommand::collect(dump);
        QCOMPARE(v.userId, QStringLiteral("0"));

        // Nobody signed in: the preference's default user, the default application id.
        core->appMiscService()->initialize();
        QVERIFY(core->appMiscService()->preference());
        v = KivoErrorReportCommand::collect(dump);
        const QString guest = core->appMiscService()->preference()->defaultUserId();
        QVERIFY(!guest.isEmpty());
        QCOMPARE(v.userId, guest);
        QCOMPARE(v.account, QString());
        QCOMPARE(v.appId, QString::number(AccountService::KivoAccountModel::defaultAppId()));
        QCOMPARE(v.conferenceNumber, QStringLiteral("0"));
        QCOMPARE(v.dumpPath, dump);
        QCOMPARE(v.logFolder, core->appMiscService()->appDataFolder() + QStringLiteral("/logs"));
        QCOMPARE(v.appVersion, core->appMiscService()->appVersion());

        // Signed in: the account's id, cellphone number and application id.
        auto *accounts = core->accountService()->findChild<KivoAccountServicePrivate *>();
        QVERIFY(accounts);
        // The id is larger than 2147483647 but fits 32 unsigned bits; read as a signed int it
        // would come out as -268435455.
        accounts->parseAccount(QVariantMap{{"id", 4026531841u}, {"cellphone", "13800000000"}, {"appid", 7}});
        v = KivoErrorReportCommand::collect(dump);
        QCOMPARE(v.userId, QStringLiteral("4026531841"));
        QCOMPARE(v.account, QStringLiteral("13800000000"));
        QCOMPARE(v.appId, QStringLiteral("7"));

        // In a meeting: its number.
        core->initRoomService();
        // Set before enter(), so that the number is in place when the room is entered.
        KivoRoomEngineTesting::instance()->setRoomFacts(QVariantMap{{"number", "987654321"}});
        KivoRoomManager *manager = core->roomService()->roomEngine()->roomManager();
        QVERIFY(manager->enter("r1", "Weekly", "4026531841", "Me", 1));
        // The current room may appear only once events have been processed, so it is polled.
        QTRY_VERIFY(manager->currentRoom());
        QCOMPARE(KivoErrorReportCommand::collect(dump).conferenceNumber, QStringLiteral("987654321"));
        // Only the room service goes here, so the number falls back to "0" while the account is
        // still signed in.
        core->uninitRoomService();
        QCOMPARE(KivoErrorReportCommand::collect(dump).conferenceNumber, QStringLiteral("0"));

        // Services gone (shut-down): nothing is read from them.
        core->uninitAccountService();
        core->uninitAppMiscService();
        v = KivoErrorReportCommand::collect(dump);
        QCOMPARE(v.userId, QStringLiteral("0"));
        QCOMPARE(v.account, QString());
        QCOMPARE(v.appVersion, QString());
    }

    // Checks the formatting alone: the values are filled in by hand and no service is involved.
    void argumentsOfSignedInUserInMeeting()
    {
        KivoErrorReportCommand::Values v;
        v.appPath = "/opt/rilo/RiloVideoConference";
        v.appVersion = "2.9.1.7";
        v.userId = "4026531841";
        v.account = "13800000000";
        v.logFolder = "/home/u/.local/share/RiloVideoConference/logs";
        // The "%1" must come through unchanged; building the argument with chained QString::arg()
        // calls could replace it with a later value.
        v.dumpPath = "/home/u/.local/share/RiloVideoConference/dump/ab%1.dmp";
        v.appId = "7";
        v.deviceId = "dev-1";
        v.appSign = "s1gn";
        v.languageChinese = true;
        v.uploadFileName = "up.zip";
        // Above the signed 32-bit range; printed as signed it would read -294967296.
        v.threshold = 4000000000u;
        v.zipPath = "/tmp/up.zip";
        v.conferenceNumber = "987654321";
        const QStringList expected{
            "--productid=10000", "--apppath=/opt/rilo/RiloVideoConference", "--appversion=2.9.1.7",
            "--userid=4026531841", "--account=13800000000", "--removepath=",
            "--uploadpath=/home/u/.local/share/RiloVideoConference/logs|"
            "/home/u/.local/share/RiloVideoConference/dump/ab%1.dmp",
            "--show=1", "--appid=7", "--deviceid=dev-1", "--appsign=s1gn", "--language=0",
            "--uploadfilename=up.zip", "--threshold=4000000000", "--title=DovanErrorReport",
            "--zippath=/tmp/up.zip", "--contokenid=987654321", "--qtversion=5.14.1"};
        QCOMPARE(KivoErrorReportCommand::arguments(v), expected);
        // Ties the constant to the sign's real position, index 10, so inserting an argument before
        // it without updating the constant fails here.
        QCOMPARE(expected.at(KivoErrorReportCommand::kAppSignIndex), QStringLiteral("--appsign=s1gn"));
        v.languageChinese = false;
        // The language flag runs against intuition: Chinese gives 0, anything else 1.
        QCOMPARE(KivoErrorReportCommand::arguments(v).at(11), QStringLiteral("--language=1"));
    }
};

QTEST_MAIN(TestKivoDovanEntryCrash)
#include "tst_kivodovanentrycrash.moc"
