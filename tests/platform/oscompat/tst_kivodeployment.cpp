// Deployment settings read from the file beside the program, also when the first read comes
// before the application object exists.

#include "platform/oscompat/kivodeployment.h"

#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QtTest>

// The lookup is tested in a child process because the point is what it returns before and after a
// QCoreApplication is created, and QTEST_MAIN has already made an application in this one.
class TestKivoDeployment : public QObject
{
    Q_OBJECT

private slots:
    void firstReadBeforeTheApplicationObject()
    {
        const QString probe = QStringLiteral(RILO_TEST_DEPLOYMENTPROBE);
        QSettings beside(QFileInfo(probe).absolutePath() + QStringLiteral("/rilo-deployment.ini"),
                         QSettings::IniFormat);
        const QString expected = beside.value(QStringLiteral("deployment/aes_key")).toString();
        // With an empty value the comparison below would also pass for a probe that found nothing.
        QVERIFY(!expected.isEmpty());

        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("RILO_DEPLOYMENT_FILE"));
        process.setProcessEnvironment(env);
        process.start(probe, {QStringLiteral("aes_key")});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        // The output ends in a newline, so skipping empty parts leaves just the "before" and
        // "after" lines.
        const QStringList lines = QString::fromLocal8Bit(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines, (QStringList{QStringLiteral("before=") + expected, QStringLiteral("after=") + expected}));
    }
};

QTEST_MAIN(TestKivoDeployment)
#include "tst_kivodeployment.moc"
