#include "platform/oscompat/kivoprocess.h"

#include <QtTest>

#include <csignal>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

class TestKivoProcess : public QObject
{
    Q_OBJECT

private slots:
    void findsAndEndsOnlyThatProgram()
    {
        // A private copy of sleep, so no other process on the machine matches.
        QTemporaryDir dir;
        const QString sleeper = dir.filePath(QStringLiteral("rilo-sleeper"));
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), sleeper));
        QFile::setPermissions(sleeper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QProcess one, two, other;
        one.start(sleeper, {QStringLiteral("30")});
        two.start(sleeper, {QStringLiteral("30")});
        other.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
        QVERIFY(one.waitForStarted() && two.waitForStarted() && other.waitForStarted());

        const QList<qint64> found = processesOf(sleeper);
        QCOMPARE(found.size(), 2);
        QVERIFY(found.contains(one.processId()));
        QVERIFY(found.contains(two.processId()));

        QCOMPARE(endProcessesOf(sleeper, 2000), 2);
        QVERIFY(one.waitForFinished(3000));
        QVERIFY(two.waitForFinished(3000));
        QCOMPARE(other.state(), QProcess::Running);
        other.kill();
        other.waitForFinished();
        QVERIFY(processesOf(sleeper).isEmpty());
    }

    void killsWhatIgnoresTerm()
    {
        QProcess stubborn;
        stubborn.start(QStringLiteral(RILO_TEST_STUBBORN), QStringList());
        QVERIFY(stubborn.waitForStarted());
        // It says so once its handler is in place.
        QVERIFY(stubborn.waitForReadyRead(5000));
        QCOMPARE(endProcessesOf(QStringLiteral(RILO_TEST_STUBBORN), 200), 1);
        // Ended by SIGKILL after the grace time, as it ignores SIGTERM.
        QVERIFY(stubborn.waitForFinished(3000));
        QCOMPARE(stubborn.exitStatus(), QProcess::CrashExit);
        QCOMPARE(stubborn.exitCode(), int(SIGKILL));
    }

    void aNameAloneDoesNotCount()
    {
        // A process of this user named like the program (the kernel keeps 15 characters of the
        // name) that has ended but was not reaped yet: its executable link cannot be read.
        const pid_t child = ::fork();
        if (child == 0) {
            ::prctl(PR_SET_NAME, "RiloVideoConference", 0, 0, 0);
            ::_exit(0);
        }
        QVERIFY(child > 0);
        siginfo_t info{};
        QCOMPARE(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0); // a zombie now
        QFile comm(QStringLiteral("/proc/%1/comm").arg(child));
        QVERIFY(comm.open(QIODevice::ReadOnly));
        QCOMPARE(comm.readAll().trimmed(), QByteArray("RiloVideoConfer"));
        const QList<qint64> found = processesOf(QStringLiteral("/opt/rilo/RiloVideoConference"));
        ::waitpid(child, nullptr, 0);
        QVERIFY(!found.contains(child));
    }

    void readsStateAndParent()
    {
        // A command name with brackets and spaces does not shift the fields after it.
        const pid_t child = ::fork();
        if (child == 0) {
            ::prctl(PR_SET_NAME, ") S 1 (", 0, 0, 0);
            for (;;)
                ::pause();
        }
        QVERIFY(child > 0);
        const auto name = [child] {
            QFile comm(QStringLiteral("/proc/%1/comm").arg(child));
            return comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray();
        };
        QTRY_COMPARE(name(), QByteArray(") S 1 ("));
        QVERIFY(QByteArray("RS").contains(processStat(child).state));
        ::kill(child, SIGSTOP);
        QTRY_COMPARE(processStat(child).state, 'T');
        QCOMPARE(processStat(child).parent, QCoreApplication::applicationPid());
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        // Gone: nothing to tell.
        QCOMPARE(processStat(child).state, '?');
        QCOMPARE(processStat(child).parent, qint64(0));
        QCOMPARE(processStat(QCoreApplication::applicationPid()).parent, qint64(::getppid()));
    }

    void excludesSelf()
    {
        const QString self = QCoreApplication::applicationFilePath();
        QVERIFY(processesOf(self, true).isEmpty());
        QVERIFY(processesOf(self, false).contains(QCoreApplication::applicationPid()));
    }

    void anotherProcessOfThisProgram_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("expected");
        // A copy of sleep named like this program, wherever it lies, counts; another program
        // does not, nor this process, a process that has ended or no process.
        QTest::newRow("same program") << "same" << true;
        QTest::newRow("another program") << "/bin/sleep" << false;
        QTest::newRow("this process") << "self" << false;
        QTest::newRow("ended") << "ended" << false;
        QTest::newRow("no process") << "none" << false;
    }

    void anotherProcessOfThisProgram()
    {
        QFETCH(QString, program);
        QFETCH(bool, expected);
        QTemporaryDir dir;
        qint64 pid = 0;
        QProcess process;
        if (program == "self") {
            pid = QCoreApplication::applicationPid();
        } else if (program == "none") {
            pid = 0;
        } else {
            QString path = program;
            if (program != "/bin/sleep") {
                path = dir.filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
                QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), path));
                QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
            process.start(path, {QStringLiteral("30")});
            QVERIFY(process.waitForStarted());
            pid = process.processId();
            if (program == "ended") {
                process.kill();
                QVERIFY(process.waitForFinished());
            }
        }
        QCOMPARE(isOtherProcessOfThisProgram(pid), expected);
        process.kill();
        process.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestKivoProcess)
#include "tst_kivoprocess.moc"
