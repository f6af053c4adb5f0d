// The crash handler in a child process: the dump it leaves, the reporter it starts (once) and
// the command line the reporter receives.
#include "platform/oscompat/kivoprocess.h"
#include "tests/support/kivofakeprogramrecords.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {
// Waits until the detached reporter has written as many records as expected (or time is up).
QList<QStringList> waitForStarts(const QString &path, int expected)
{
    QList<QStringList> starts;
    static_cast<void>(QTest::qWaitFor([&] {
        starts = KivoFakeProgramRecords::reporterStarts(path);
        return starts.size() >= expected;
    }, 10000));
    return starts;
}

// Waits until no process of the probe (a child forked on its crash included) or of the reporter
// is left: every reporter the probe started has then written its record.
bool waitForProbeChildren()
{
    return QTest::qWaitFor([] {
        return processesOf(QStringLiteral(RILO_TEST_CRASHPROBE)).isEmpty()
            && processesOf(QStringLiteral(RILO_TEST_FAKEREPORTER)).isEmpty();
    }, 10000);
}
} // namespace

class TestKivoCrashHandler : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_out;
    QString m_dumpFolder;

    // Runs the probe; returns its first output line (the dump path) and its end. Its standard
    // error, and that of the children it forks, goes to errorFile when one is named.
    QString runProbe(const QString &mode, const QStringList &reporter, int *exitSignal,
                     const QString &errorFile = QString())
    {
        QProcess probe;
        if (!errorFile.isEmpty())
            probe.setStandardErrorFile(errorFile);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RILO_FAKE_REPORTER_OUT"), m_out);
        probe.setProcessEnvironment(env);
        probe.start(QStringLiteral(RILO_TEST_CRASHPROBE), QStringList{mode, m_dumpFolder} + reporter);
        if (!probe.waitForFinished(20000))
            return QString();
        *exitSignal = probe.exitStatus() == QProcess::CrashExit ? probe.exitCode() : 0;
        if (probe.exitStatus() == QProcess::NormalExit)
            *exitSignal = -probe.exitCode() - 1000;
        return QString::fromLocal8Bit(probe.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0);
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_out = m_dir.filePath(QStringLiteral("reporter-%1.txt").arg(QTest::currentTestFunction()));
        m_dumpFolder = m_dir.filePath(QStringLiteral("dump-%1/dump").arg(QTest::currentTestFunction()));
        QFile::remove(m_out);
    }

    void crashLeavesDumpAndStartsReporter_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("segmentation fault") << "segv" << int(SIGSEGV);
        QTest::newRow("stack overflow") << "overflow" << int(SIGSEGV);
        QTest::newRow("stack overflow on another thread") << "thread-overflow" << int(SIGSEGV);
        QTest::newRow("stack overflow in a thread's own run") << "qthread-overflow" << int(SIGSEGV);
        QTest::newRow("stack overflow on a thread's event loop") << "loop-thread-overflow" << int(SIGSEGV);
        // std::terminate reports once; the abort that follows finds the report made.
        QTest::newRow("terminate") << "terminate" << int(SIGABRT);
    }

    void crashLeavesDumpAndStartsReporter()
    {
        QFETCH(QString, mode);
        QFETCH(int, signalNumber);
        const QStringList args{"--productid=10000", "--account=", "--uploadpath=/a/logs|/a/dump/x.dmp",
                               "--title=DovanErrorReport", QString::fromUtf8("--name=Zhāng 张")};
        int exitSignal = 0;
        const QString dumpPath = runProbe(mode, QStringList{QStringLiteral(RILO_TEST_FAKEREPORTER)} + args,
                                          &exitSignal);
        // The process still ends by the signal's default action.
        QCOMPARE(exitSignal, signalNumber);

        QVERIFY(dumpPath.startsWith(m_dumpFolder + QLatin1Char('/')));
        QVERIFY(dumpPath.endsWith(QLatin1String(".dmp")));
        QFile dump(dumpPath);
        QVERIFY(dump.open(QIODevice::ReadOnly));
        const QByteArray content = dump.readAll();
        QVERIFY2(content.startsWith("signal: " + QByteArray::number(signalNumber) + "\naddress: 0x"),
                 content.left(200).constData());
        QVERIFY(content.contains("\nthread: "));
        QVERIFY(content.contains("\nbacktrace:\n"));
        QVERIFY(content.size() > 60);

        const QList<QStringList> starts = waitForStarts(m_out, 1);
        QCOMPARE(starts.size(), 1);
        QCOMPARE(starts.first(), args);
        // Every child of the probe has ended: a second start would have written its record.
        QVERIFY(waitForProbeChildren());
        QCOMPARE(KivoFakeProgramRecords::reporterStarts(m_out).size(), 1);
    }

    void crashWithoutReporterStillWritesDump()
    {
        int exitSignal = 0;
        const QString dumpPath = runProbe(QStringLiteral("segv"), {QStringLiteral("-")}, &exitSignal);
        QCOMPARE(exitSignal, int(SIGSEGV));
        QVERIFY(QFile::exists(dumpPath));
        QVERIFY(!QFile::exists(m_out));
    }

    void missingReporterProgramStillWritesDump()
    {
        int exitSignal = 0;
        const QString errors = m_dir.filePath(QStringLiteral("missing-reporter-errors.txt"));
        const QString dumpPath =
            runProbe(QStringLiteral("segv"), {m_dir.filePath(QStringLiteral("no-such-reporter")), "--show=1"},
                     &exitSignal, errors);
        QCOMPARE(exitSignal, int(SIGSEGV));
        QVERIFY(QFile::exists(dumpPath));
        // The child that could not start the reporter ends quietly (in a sanitized build its
        // exit must not run the sanitizer's checks, which a raw fork leaves without footing).
        QVERIFY(waitForProbeChildren());
        QFile written(errors);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray text = written.readAll();
        QVERIFY2(text.isEmpty(), text.left(600).constData());
    }

    void noCrashNoDump()
    {
        int exitSignal = 0;
        const QString dumpPath =
            runProbe(QStringLiteral("none"), {QStringLiteral(RILO_TEST_FAKEREPORTER)}, &exitSignal);
        QCOMPARE(exitSignal, -1000);
        QVERIFY(QDir(m_dumpFolder).exists());
        QVERIFY(!dumpPath.isEmpty());
        QVERIFY(!QFile::exists(dumpPath));
        QVERIFY(waitForProbeChildren());
        QVERIFY(!QFile::exists(m_out));
    }
};

QTEST_GUILESS_MAIN(TestKivoCrashHandler)
#include "tst_kivocrashhandler.moc"
