// The client program restarting after the interface language was switched: the process that
// quits hands the single instance to the one it starts, which comes up, shows its window and
// holds the instance lock, every time.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

namespace {
// Switches in a row: each may lose the instance if the new process starts too early.
constexpr int kRounds = 4;
constexpr int kComeBackMs = 60000;

// The pid of the process that holds an flock() on the file, or 0.
qint64 lockHolder(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    const QString inode = QStringLiteral(":%1").arg(static_cast<qulonglong>(info.st_ino));
    for (const QString &line : QString::fromLatin1(locks.readAll()).split('\n')) {
        const QStringList fields = line.split(' ', Qt::SkipEmptyParts);
        // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"
        if (fields.size() >= 6 && fields.at(1) == QLatin1String("FLOCK") && fields.at(5).endsWith(inode))
            return fields.at(4).toLongLong();
    }
    return 0;
}

bool alive(qint64 pid)
{
    return pid > 0 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}
} // namespace

class TestKivoLanguageRestart : public QObject
{
    Q_OBJECT
private slots:
    void comesBackEveryTime();
    void cleanup();

private:
    // The notes of the processes that came up: round to pid.
    QMap<int, qint64> notes() const;

    QString m_notes;
    QList<qint64> m_started;
};

QMap<int, qint64> TestKivoLanguageRestart::notes() const
{
    QMap<int, qint64> byRound;
    QFile file(m_notes);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return byRound;
    for (const QString &line : QString::fromLatin1(file.readAll()).split('\n')) {
        const QStringList fields = line.split(' ', Qt::SkipEmptyParts);
        if (fields.size() == 2)
            byRound.insert(fields.at(1).toInt(), fields.at(0).toLongLong());
    }
    return byRound;
}

void TestKivoLanguageRestart::comesBackEveryTime()
{
    const QString root = qEnvironmentVariable("RILO_TEST_TMP", QDir::tempPath());
    m_notes = root + "/restart-notes.txt";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString preload = env.value("LD_PRELOAD");
    env.insert("LD_PRELOAD", QStringLiteral(RILO_RESTART_HOOK) + (preload.isEmpty() ? QString() : ":" + preload));
    env.insert("RILO_RESTART_ROUNDS", QString::number(kRounds));
    env.insert("RILO_RESTART_NOTES", m_notes);
    env.insert("RILO_LOG_STDERR", "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");

    QProcess first;
    first.setProcessEnvironment(env);
    first.setStandardOutputFile(root + "/client-out.txt");
    first.setStandardErrorFile(root + "/client-err.txt");
    first.start(QStringLiteral(RILO_CLIENT_PROGRAM), QStringList());
    QVERIFY(first.waitForStarted());
    m_started << first.processId();

    for (int round = kRounds; round >= 0; --round) {
        QVERIFY2(QTest::qWaitFor([&] { return notes().contains(round); }, kComeBackMs),
                 qPrintable(QStringLiteral("no window came back for switch %1").arg(kRounds - round)));
        m_started << notes().value(round);
    }
    QVERIFY(first.state() == QProcess::NotRunning || first.waitForFinished(kComeBackMs));
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);

    // Every process before the last one has gone; the last one holds the instance.
    const QMap<int, qint64> byRound = notes();
    for (int round = kRounds; round > 0; --round)
        QTRY_VERIFY_WITH_TIMEOUT(!alive(byRound.value(round)), kComeBackMs);
    const QStringList locks = QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).entryList({"*.lock"}, QDir::Files);
    QCOMPARE(locks.size(), 1);
    QCOMPARE(lockHolder(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/" + locks.first()), byRound.value(0));
}

void TestKivoLanguageRestart::cleanup()
{
    // The processes started after the first are nobody's children here: ended by their pid.
    for (const qint64 pid : qAsConst(m_started)) {
        if (alive(pid))
            ::kill(static_cast<pid_t>(pid), SIGTERM);
    }
    for (const qint64 pid : qAsConst(m_started)) {
        if (!QTest::qWaitFor([pid] { return !alive(pid); }, 20000) && alive(pid))
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
    m_started.clear();
}

QTEST_GUILESS_MAIN(TestKivoLanguageRestart)
#include "tst_kivolanguagerestart.moc"
