// The upgrade program's start-up: option decoding, the language choice, which installed folders
// a clone run accepts, a first run of the real program, and a failed library start-up on the
// application object of this test.

#include "app/kivouitexts.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/oscompat/kivopaths.h"
#include "tests/support/kivologcapture.h"
#include "tests/upgrader/kivoupgradetestsupport.h"
#include "upgrader/kivoupgradeentry.h"

#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using Kivo::Upgrade::KivoUtilsTesting;
using Support = KivoUpgradeTestSupport;

class TestKivoUpgradeEntry : public QObject
{
    Q_OBJECT

private slots:
    void decodeList_data()
    {
        QTest::addColumn<QString>("encoded");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty middle name kept") << "a%2C%2Cb" << QStringList{"a", "", "b"};
        QTest::newRow("percent and space survive") << "x%2525%20y%2Cz" << QStringList{"x%25 y", "z"};
        QTest::newRow("nothing") << "" << QStringList();
    }

    void decodeList()
    {
        QFETCH(QString, encoded);
        QFETCH(QStringList, expected);
        QCOMPARE(KivoUpgradeEntry::decodeList(encoded), expected);
    }

    void languageCode_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("code");
        QTest::newRow("0") << 0 << "zh_CN";
        QTest::newRow("1") << 1 << "zh_TW";
        QTest::newRow("4") << 4 << "ko";
        QTest::newRow("5 and more") << 5 << "en";
        QTest::newRow("negative") << -1 << "en";
    }

    void languageCode()
    {
        QFETCH(int, index);
        QFETCH(QString, code);
        QCOMPARE(KivoUpgradeEntry::languageCode(index), code);
    }

    void installedFolders()
    {
        QTemporaryDir tmp;
        const QString installed = tmp.filePath("installed");
        QVERIFY(Support::writeFile(installed + "/other", "x"));
        QVERIFY(!KivoUpgradeEntry::isUsableInstalledFolder(installed));
        QVERIFY(Support::writeScript(installed + "/RiloVideoConference", "exit 0"));
        QVERIFY(KivoUpgradeEntry::isUsableInstalledFolder(installed));
        QVERIFY(!KivoUpgradeEntry::isUsableInstalledFolder(tmp.filePath("missing")));
        QVERIFY(!KivoUpgradeEntry::isUsableInstalledFolder("/"));
        QVERIFY(!KivoUpgradeEntry::isUsableInstalledFolder(QDir::homePath()));
    }

    // The real program started without options, as the client starts it: it copies itself and
    // starts the copy, which ends at once because the folder holds no client.
    void firstRun()
    {
        QTemporaryDir tmp;
        const QString installed = tmp.filePath("installed");
        const QString program = QCoreApplication::applicationDirPath() + "/RiloVideoConferenceUpgrade";
        QVERIFY(QFileInfo::exists(program));
        QVERIFY(QDir().mkpath(installed));
        QVERIFY(QFile::copy(program, installed + "/RiloVideoConferenceUpgrade"));
        const QString deployment = tmp.filePath("deployment.ini");
        QVERIFY(Support::writeFile(deployment, "[deployment]\nofficial_website=https://rilo.test\ndefault_app_id=1\n"));
        // The interface language of the client's settings: 5 reads as English.
        const QString settings = kivoUserDataFolder() + "/.settings/RiloVideoConference/RiloVideoConference.ini";
        QVERIFY(Support::writeFile(settings, "[accessibility]\nlanguage=5\n"));

        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("RILO_DEPLOYMENT_FILE", deployment);
        env.insert("RILO_LOG_STDERR", "1");
        run.setProcessEnvironment(env);
        run.start(installed + "/RiloVideoConferenceUpgrade", QStringList());
        QVERIFY(run.waitForFinished(60000));
        const QString log = QString::fromUtf8(run.readAllStandardError());
        QCOMPARE(run.exitCode(), 1);
        QVERIFY(QFileInfo(kivoUpgradeCloneFolder() + "/RiloVideoConferenceUpgrade").isFile());
        QVERIFY2(log.contains("--app_dir_path=" + installed), qPrintable(log.right(2000)));
        QVERIFY(log.contains("--offcial_website=https://rilo.test,"));
        QVERIFY(log.contains("load :locale/dovan_en language result: true"));
        QVERIFY(log.contains("load :locale/kivoutil_en language result: true"));
    }

    // The data-collection library reports a failed start: the window shows the start-up error
    // and the upgrade never starts.
    void libraryStartFailure()
    {
        auto *app = qobject_cast<KivoUpgradeEntry *>(QCoreApplication::instance());
        QVERIFY(app);
        KivoAppDCTesting::reset();
        KivoAppDCTesting::setDeterministic(true);
        KivoAppDCTesting::scriptNext(KivoAppDCReply::Init, KivoAppDCScript::error(1));
        KivoUtilsTesting::reset();
        KivoLogCapture log;
        QVERIFY(app->initialize());
        QVERIFY(app->start());
        KivoAppDCTesting::pump();
        QTRY_COMPARE(KivoUtilsTesting::noticeTexts("dialog"), QStringList{kText_upgrade_init_error_p});
        QVERIFY(log.contains("[KivoUpgradeEntry::onAppDCInitFinished] code:1"));
        // Later answers of the library change nothing.
        emit app->preferenceUpdated(true);
        KivoAppDCTesting::pump();
        QCoreApplication::processEvents();
        QVERIFY(!log.contains("startUpgrade"));
        QVERIFY(KivoAppDCTesting::callsOf("kivo_appdc_preference_update").isEmpty());
        QVERIFY(KivoAppDCTesting::callsOf("kivo_appdc_update_check").isEmpty());
        app->uninitialize();
    }
};

int main(int argc, char *argv[])
{
    // The program's application object; the options of the test run are not its options.
    static int appArgc = 1;
    static char *appArgv[] = {argv[0], nullptr};
    KivoUpgradeEntry app(appArgc, appArgv);
    TestKivoUpgradeEntry test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_kivoupgradeentry.moc"
