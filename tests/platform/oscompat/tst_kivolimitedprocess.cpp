// The limited-process runner: how a run ends under each limit, and that nothing of the program
// (its own children included) outlives the run.
#include "platform/oscompat/kivolimitedprocess.h"
#include "platform/oscompat/kivoprocess.h"
#include "tests/support/kivotestprobereport.h"
#include "tests/support/kivotestprocesses.h"

#include <QDir>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

#include <cerrno>
#include <csignal>

class TestKivoLimitedProcess : public QObject
{
    Q_OBJECT

private slots:
    // Other tests run the same program at the same time: only this one's own processes count,
    // those whose parent ended too.
    void initTestCase() { QVERIFY(KivoTestProcesses::adoptOrphans()); }

    void endsAsItsBudgetSays_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("output");

        using End = KivoLimitedProcess::End;
        QTest::newRow("ends well") << "print" << int(End::Exited) << 0 << QByteArray("hello");
        QTest::newRow("ends with a code") << "exit3" << int(End::Exited) << 3 << QByteArray();
        QTest::newRow("never ends, nor its child") << "hang" << int(End::TimedOut) << -1 << QByteArray();
        QTest::newRow("over the CPU limit") << "spin" << int(End::Signalled) << -1 << QByteArray();
        QTest::newRow("over the output cap") << "flood" << int(End::OutputTooLarge) << -1 << QByteArray();
        if (KivoLimitedProcess::memoryLimitUsable())
            QTest::newRow("over the memory limit") << "alloc" << int(End::Signalled) << -1 << QByteArray();
    }

    void endsAsItsBudgetSays()
    {
        QFETCH(QString, mode);
        QFETCH(int, end);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, output);

        KivoProcessLimits limits;
        // Only the hanging program is meant to meet the wall clock; every other run ends on its own
        // or on another limit, which takes a while on a busy machine, so its wall clock waits longer.
        limits.wallMs = mode == QLatin1String("hang") ? 1500 : 30000;
        limits.cpuSeconds = mode == QLatin1String("alloc") ? 30 : 1;
        limits.memoryBytes = 256LL << 20;
        limits.outputBytes = 1 << 20;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("RILO_TEST_BUDGETED"), mode);
        const KivoLimitedProcess::Result result =
            KivoLimitedProcess::run(QStringLiteral(RILO_TEST_BUDGETED), {}, limits, environment);
        QCOMPARE(int(result.end), end);
        if (exitCode >= 0)
            QCOMPARE(result.exitCode, exitCode);
        QCOMPARE(result.output, output);
        if (mode == QLatin1String("spin"))
            QVERIFY(result.signal == SIGXCPU || result.signal == SIGKILL);
        QVERIFY(result.processId > 0);
        // Nothing of the program is left: neither it nor what it started.
        QVERIFY(!KivoLimitedProcess::groupAlive(result.processId));
        QVERIFY(KivoTestProcesses::descendantsOf(QStringLiteral(RILO_TEST_BUDGETED)).isEmpty());
        QVERIFY(!result.describe(limits).isEmpty());
    }

    void cancelledRunEndsSoon()
    {
        std::atomic_bool cancelled{false};
        KivoProcessLimits limits;
        limits.wallMs = 60000;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("RILO_TEST_BUDGETED"), QStringLiteral("hang"));
        KivoLimitedProcess::Result result;
        std::thread runner([&] {
            result = KivoLimitedProcess::run(QStringLiteral(RILO_TEST_BUDGETED), {}, limits, environment, QString(),
                                             &cancelled);
        });
        QTRY_VERIFY(!KivoTestProcesses::descendantsOf(QStringLiteral(RILO_TEST_BUDGETED)).isEmpty());
        cancelled = true;
        runner.join();
        QCOMPARE(int(result.end), int(KivoLimitedProcess::End::Cancelled));
        QVERIFY(result.elapsedMs < 30000);
        QVERIFY(KivoTestProcesses::descendantsOf(QStringLiteral(RILO_TEST_BUDGETED)).isEmpty());
    }

    // What the program may do, confined and not: it reports it itself.
    void confinedRunKeepsToItself_data()
    {
        QTest::addColumn<bool>("confined");
        QTest::newRow("confined") << true;
        QTest::newRow("not confined") << false;
    }

    void confinedRunKeepsToItself()
    {
        QFETCH(bool, confined);
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        KivoProcessLimits limits;
        limits.confined = confined;
        limits.fileBytes = 4096;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("RILO_TEST_BUDGETED"), QStringLiteral("probe"));
        environment.insert(QStringLiteral("RILO_TEST_PROBE_PORT"), QString::number(listener.serverPort()));
        environment.insert(QStringLiteral("RILO_TEST_PROBE_REPORT"), dir.filePath(QStringLiteral("report")));
        // A confined run makes its own temporary folder; the other writes into the test's.
        if (confined)
            environment.remove(QStringLiteral("TMPDIR"));
        else
            environment.insert(QStringLiteral("TMPDIR"), dir.path());
        const KivoLimitedProcess::Result result = KivoLimitedProcess::run(QStringLiteral(RILO_TEST_BUDGETED), {}, limits, environment);
        QVERIFY2(result.succeeded(), qPrintable(result.describe(limits)));
        const QMap<QString, QString> report = KivoTestProbeReport::read(dir.filePath(QStringLiteral("report")));
        QVERIFY(!report.isEmpty());
        // The file-size limit holds either way: a write past it fails.
        QCOMPARE(report.value(QStringLiteral("fsize")), QStringLiteral("4096"));
        QVERIFY2(report.value(QStringLiteral("big_write")).startsWith(QString::number(EFBIG) + QLatin1Char(' ')),
                 qPrintable(report.value(QStringLiteral("big_write"))));
        if (!confined) {
            QCOMPARE(report.value(QStringLiteral("inet")), QStringLiteral("connected"));
            QCOMPARE(report.value(QStringLiteral("no_new_privs")), QStringLiteral("0"));
            return;
        }
        // No network, no new privileges, the system call filter, a temporary folder of its own
        // that is gone after the run.
        QVERIFY2(report.value(QStringLiteral("inet")) != QLatin1String("connected"), qPrintable(report.value(QStringLiteral("inet"))));
        QVERIFY(!listener.hasPendingConnections());
        QCOMPARE(report.value(QStringLiteral("no_new_privs")), QStringLiteral("1"));
        QCOMPARE(report.value(QStringLiteral("seccomp")), QStringLiteral("2"));
        QVERIFY2(report.value(QStringLiteral("unshare")).startsWith(QString::number(EPERM) + QLatin1Char(' ')),
                 qPrintable(report.value(QStringLiteral("unshare"))));
        const QString temporary = report.value(QStringLiteral("tmpdir"));
        QVERIFY2(temporary.startsWith(QDir::tempPath() + QLatin1Char('/')), qPrintable(temporary));
        QVERIFY(!QFileInfo::exists(temporary));
    }

    // A sandboxed run gets a copy of its folder, and gives back only the results that are
    // regular files of its own: a result it made a link to a file outside is not followed.
    void sandboxGivesBackItsOwnResults()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("work"));
        QVERIFY(QDir().mkpath(folder));
        QFile given(folder + QStringLiteral("/given"));
        QVERIFY(given.open(QIODevice::WriteOnly) && given.write("from outside") == 12);
        given.close();
        const QString secret = dir.filePath(QStringLiteral("secret"));
        QFile secretFile(secret);
        QVERIFY(secretFile.open(QIODevice::WriteOnly) && secretFile.write("not for the sandbox") > 0);
        secretFile.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("RILO_TEST_BUDGETED"), QStringLiteral("folder"));
        environment.insert(QStringLiteral("RILO_TEST_LINK_TARGET"), secret);
        KivoSandbox sandbox;
        sandbox.folder = folder;
        sandbox.results = QStringList{QStringLiteral("result"), QStringLiteral("linked"), QStringLiteral("missing")};
        KivoProcessLimits limits;
        const KivoLimitedProcess::Result result =
            KivoLimitedProcess::runSandboxed(QStringLiteral(RILO_TEST_BUDGETED), {}, limits, sandbox, environment);
        QVERIFY2(result.succeeded(), qPrintable(result.describe(limits)));
        QCOMPARE(result.output, QByteArray("from outside"));
        QFile made(folder + QStringLiteral("/result"));
        QVERIFY(made.open(QIODevice::ReadOnly));
        QCOMPARE(made.readAll(), QByteArray("made inside"));
        QCOMPARE(made.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/linked")));
        QVERIFY(!QFileInfo(folder + QStringLiteral("/linked")).isSymLink());
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/missing")));
    }

    void programThatCannotStart_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("missing") << "/nonexistent/rilo-converter";
        QTest::newRow("relative") << "rilo_test_budgeted";
        QTest::newRow("not executable") << "/etc/hostname";
    }

    void programThatCannotStart()
    {
        QFETCH(QString, program);
        const KivoLimitedProcess::Result result = KivoLimitedProcess::run(program, {}, KivoProcessLimits());
        QCOMPARE(int(result.end), int(KivoLimitedProcess::End::FailedToStart));
        QVERIFY(!result.succeeded());
    }
};

QTEST_MAIN(TestKivoLimitedProcess)
#include "tst_kivolimitedprocess.moc"
