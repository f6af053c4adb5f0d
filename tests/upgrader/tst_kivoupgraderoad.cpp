// The whole upgrade with the real programs: a client installed in a temporary folder finds a
// newer version in the local update feed, the upgrade program is started from that folder with
// the client's hand-over arguments, copies itself out, waits for the client to end, fetches the
// incremental package from a file URL, checks its MD5, applies it and starts the client again.
// A package whose MD5 does not match changes nothing; the old client is started again.
#include "platform/oscompat/kivopaths.h"
#include "platform/oscompat/kivoprocess.h"
#include "tests/upgrader/kivoupgradetestsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using Support = KivoUpgradeTestSupport;

namespace {
constexpr int kWaitMs = 90000;
const char *const kClientChecked = "[KivoDovanEntry::onCheckUpgradeFinished] need upgrade:true";

QString binFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString readText(const QString &path)
{
    return QString::fromUtf8(Support::readFile(path));
}

// Ends every process of that program (processes this test caused) and waits until none is left.
bool endAll(const QString &program)
{
    endProcessesOf(program, 1000);
    return QTest::qWaitFor([&] { return processesOf(program).isEmpty(); }, 10000);
}
} // namespace

class TestKivoUpgradeRoad : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    QString m_installed;
    QString m_log;
    QProcessEnvironment m_env;

    QString installedProgram(const char *name) const { return m_installed + "/" + kivoExecutableName(name); }
    QString cloneProgram() const
    {
        return kivoUpgradeCloneFolder() + "/" + kivoExecutableName("RiloVideoConferenceUpgrade");
    }

    // The feed of the local backend: an incremental update to a newer version.
    static QJsonObject reply(const QString &package, const QString &md5)
    {
        // Replaced, added in a new folder, removed.
        const QJsonArray files{QJsonObject{{"file_flag", 4}, {"file_name", "readme.txt"}, {"install_folder", ""}},
                               QJsonObject{{"file_flag", 1}, {"file_name", "new.txt"}, {"install_folder", "docs"}},
                               QJsonObject{{"file_flag", 2}, {"file_name", "gone.txt"}, {"install_folder", ""}}};
        return QJsonObject{{"ret", QJsonObject{{"code", 0}, {"message", "ok"}}},
                           {"update_type", 1},
                           {"local_version", 1},
                           {"target_version", qint64(0x7FFFFFFF)},
                           {"dl_file", QUrl::fromLocalFile(package).toString()},
                           {"upd_pkg_hash", md5},
                           {"force_update", false},
                           {"remind_type", 2},
                           {"file_list", files}};
    }

    // The installed folder with both real programs and a few files of the old version, and the
    // update feed; the package is written beside them.
    bool prepare(bool rightMd5, QString *feedReply)
    {
        m_installed = m_tmp.filePath(QStringLiteral("installed-%1").arg(QTest::currentTestFunction()));
        // The programs with the build's deployment settings beside them.
        const QStringList files{kivoExecutableName("RiloVideoConference"),
                                kivoExecutableName("RiloVideoConferenceUpgrade"), "rilo-deployment.ini"};
        for (const QString &name : files) {
            if (!QDir().mkpath(m_installed) || !QFile::copy(binFolder() + "/" + name, m_installed + "/" + name))
                return false;
        }
        if (!Support::writeFile(m_installed + "/readme.txt", "old readme")
            || !Support::writeFile(m_installed + "/gone.txt", "removed by the update"))
            return false;
        const QString package = m_tmp.filePath(QStringLiteral("update-%1.zip").arg(QTest::currentTestFunction()));
        if (!Support::writeZip(package, {{"readme.txt", "new readme"}, {"docs/new.txt", "added"}, {"gone.txt", ""}}))
            return false;
        const QString md5 = rightMd5 ? Support::md5Of(package) : QStringLiteral("0123456789abcdef0123456789abcdef");
        const QByteArray json = QJsonDocument(reply(package, md5)).toJson(QJsonDocument::Compact);
        *feedReply = QString::fromUtf8(json);
        return Support::writeFile(kivoUserDataFolder() + "/misc/update-feed.json", json);
    }

    // Starts the upgrade program from the installed folder as the client hands over to it; its
    // log and those of the programs it starts go to one file. True when the first run ended
    // after starting its copy.
    bool startUpgrader(const QString &reply)
    {
        m_log = m_tmp.filePath(QStringLiteral("upgrade-%1.log").arg(QTest::currentTestFunction()));
        QProcess first;
        first.setProcessEnvironment(m_env);
        first.setStandardErrorFile(m_log);
        const QString kill = QString::fromLatin1(
            (kivoExecutableName("KivoRecord") + "," + kivoExecutableName("KivoErrorReport")).toUtf8().toPercentEncoding());
        first.start(installedProgram("RiloVideoConferenceUpgrade"),
                    {"--app_name=RiloVideoConference", "--sdk_version=1.0", "--engine_version=1.0",
                     "--offcial_website=https://rilo.test", "--process_should_kill=" + kill,
                     "--response_json=" + QString::fromLatin1(reply.toUtf8().toPercentEncoding())},
                    QIODevice::ReadOnly);
        return first.waitForFinished(kWaitMs) && first.exitStatus() == QProcess::NormalExit && first.exitCode() == 1;
    }

    bool waitForLog(const QString &text)
    {
        return QTest::qWaitFor([&] { return readText(m_log).contains(text); }, kWaitMs);
    }

private slots:
    void initTestCase()
    {
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.remove("RILO_DEPLOYMENT_FILE");
        m_env.insert("RILO_LOG_STDERR", "1");
    }

    void cleanup()
    {
        // Whatever a failed step left running.
        QVERIFY(endAll(cloneProgram()));
        QVERIFY(endAll(installedProgram("RiloVideoConference")));
    }

    void packageAppliedAndClientRestarted()
    {
        QString feed;
        QVERIFY(prepare(true, &feed));

        // The client finds the newer version in the feed.
        QProcess client;
        client.setProcessEnvironment(m_env);
        client.start(installedProgram("RiloVideoConference"), QStringList());
        QVERIFY(client.waitForStarted());
        QElapsedTimer clock;
        clock.start();
        QString clientLog;
        while (!clientLog.contains(kClientChecked) && clock.elapsed() < kWaitMs && client.state() == QProcess::Running) {
            client.waitForReadyRead(200);
            clientLog += QString::fromUtf8(client.readAllStandardError());
        }
        QVERIFY2(clientLog.contains(kClientChecked), qPrintable(clientLog.right(2000)));

        // The hand-over: the upgrade program starts with the client's reply, the client ends.
        QVERIFY2(startUpgrader(feed), qPrintable(readText(m_log).right(3000)));
        client.terminate();
        QVERIFY(client.waitForFinished(kWaitMs));

        QVERIFY2(waitForLog("[KivoUpgradeControllerPrivate::onInstallFinished] code:300,"),
                 qPrintable(readText(m_log).right(3000)));
        const QString log = readText(m_log);
        QVERIFY(log.contains("--app_dir_path=" + m_installed));
        QVERIFY(log.contains("use response from main app"));
        QCOMPARE(Support::readFile(m_installed + "/readme.txt"), QByteArray("new readme"));
        QCOMPARE(Support::readFile(m_installed + "/docs/new.txt"), QByteArray("added"));
        QVERIFY(!QFileInfo::exists(m_installed + "/gone.txt"));
        QVERIFY(QFileInfo(installedProgram("RiloVideoConference")).isExecutable());
        // The new client runs from the installed folder; the copy of the upgrade program ends.
        QVERIFY(QTest::qWaitFor([&] { return !processesOf(installedProgram("RiloVideoConference")).isEmpty(); }, kWaitMs));
        QVERIFY(QTest::qWaitFor([&] { return processesOf(cloneProgram()).isEmpty(); }, kWaitMs));
    }

    void wrongMd5ChangesNothing()
    {
        QString feed;
        QVERIFY(prepare(false, &feed));
        const auto before = Support::snapshot(m_installed);
        // No reply handed over: the upgrade program asks the feed itself.
        QVERIFY2(startUpgrader(QString()), qPrintable(readText(m_log).right(3000)));
        QVERIFY2(waitForLog("[KivoUpgradeControllerPrivate::onInstallFinished] code:401,"),
                 qPrintable(readText(m_log).right(3000)));
        const QString log = readText(m_log);
        QVERIFY(log.contains("package md5 is different"));
        QVERIFY(!log.contains("use response from main app"));
        QVERIFY(!log.contains("KivoUpgradeIncrementInstaller::append"));
        QCOMPARE(Support::snapshot(m_installed), before);
        // The client that ended for the upgrade runs again, as it was.
        QVERIFY(QTest::qWaitFor([&] { return !processesOf(installedProgram("RiloVideoConference")).isEmpty(); }, kWaitMs));
        QVERIFY(QTest::qWaitFor([&] { return processesOf(cloneProgram()).isEmpty(); }, kWaitMs));
        QCOMPARE(Support::snapshot(m_installed), before);
    }
};

QTEST_MAIN(TestKivoUpgradeRoad)
#include "tst_kivoupgraderoad.moc"
