// The join benchmark as built, stopped from outside while it starts its Janus in the private
// network namespace it makes (it starts itself again there): nothing it made stays in the
// temporary folder, and the programs it started end with it.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

namespace {
// The parent of a live process from /proc/<pid>/stat; 0 when it is gone or has ended (a
// zombie).
qint64 liveParentOf(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = f.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 2 || fields.at(0) == "Z")
        return 0;
    return fields.at(1).toLongLong();
}

QList<qint64> childrenOf(qint64 parent)
{
    QList<qint64> children;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        if (number && liveParentOf(pid) == parent)
            children << pid;
    }
    return children;
}

bool holds(const QString &folder, const QString &name)
{
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (it.next().section(QLatin1Char('/'), -1) == name)
            return true;
    }
    return false;
}
} // namespace

class TestKivoBenchStop : public QObject
{
    Q_OBJECT

private slots:
    void stoppedWhileStarting_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("Ctrl+C") << int(SIGINT);
        QTest::newRow("terminated") << int(SIGTERM);
    }

    void stoppedWhileStarting()
    {
        QFETCH(int, signal);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tmp.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess bench;
        bench.setProcessEnvironment(env);
        bench.setProcessChannelMode(QProcess::MergedChannels);
        bench.start(QStringLiteral(RILO_BENCHJOIN), {QStringLiteral("--joins"), QStringLiteral("1")});
        QVERIFY(bench.waitForStarted(10000));

        // Janus runs (a child of the bench) with its log in the bench's scratch folder.
        QList<qint64> started;
        QTRY_VERIFY_WITH_TIMEOUT(bench.state() == QProcess::NotRunning
                                     || (holds(tmp.path(), QStringLiteral("janus.log"))
                                         && !(started = childrenOf(bench.processId())).isEmpty()),
                                 60000);
        if (bench.state() == QProcess::NotRunning) {
            const QByteArray said = bench.readAll();
            if (said.contains("namespace") || said.contains("unshare") || said.contains("janus is missing")
                || said.contains("not available"))
                QSKIP(said.trimmed().constData());
            QFAIL(said.constData());
        }

        ::kill(pid_t(bench.processId()), signal);
        QVERIFY(bench.waitForFinished(20000));
        const QProcess::ExitStatus status = bench.exitStatus();

        const auto allEnded = [&started] {
            for (qint64 pid : started) {
                if (liveParentOf(pid) != 0)
                    return false;
            }
            return true;
        };
        const bool ended = QTest::qWaitFor(allEnded, 10000);
        // What outlived the bench goes now, not with the next test.
        for (qint64 pid : started) {
            if (liveParentOf(pid) != 0)
                ::kill(pid_t(pid), SIGKILL);
        }
        QVERIFY2(ended, "a program the bench started outlived it");
        QCOMPARE(status, QProcess::CrashExit); // it died of the signal, as told
        const QStringList left = QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
    }
};

QTEST_GUILESS_MAIN(TestKivoBenchStop)
#include "tst_kivobenchstop.moc"
