#include "platform/oscompat/kivoprocess.h"

#include <QtTest>

#include <csignal>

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

    void excludesSelf()
    {
        const QString self = QCoreApplication::applicationFilePath();
        QVERIFY(processesOf(self, true).isEmpty());
        QVERIFY(processesOf(self, false).contains(QCoreApplication::applicationPid()));
    }
};

QTEST_GUILESS_MAIN(TestKivoProcess)
#include "tst_kivoprocess.moc"
