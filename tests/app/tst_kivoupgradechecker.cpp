// The upgrade check on the data-collection library's test face: the outcome of a reply, the
// remind policy, the new-version window's signals and the start of the installer (a fake one
// that records its arguments).

#include "app/kivocachekeys.h"
#include "app/kivocachemanager.h"
#include "app/kivouitexts.h"
#include "services/upgrade/kivoupgradechecker.h"
#include "services/upgrade/kivoupgradeinfowindow.h"
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivomeetingroom/kivomeetingroom.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "services/ikivoupgradeinterceptor.h"
#include "platform/oscompat/kivodeployment.h"
#include "platform/oscompat/kivopaths.h"
#include "tests/support/kivofakeprogramrecords.h"
#include "tests/services/kivoservicetestsupport.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoteststart.h"

#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QByteArray reply(int remindType, bool force = false, uint local = 1, uint target = 2)
{
    return QString(R"({"ret":{"code":0},"dl_file":"x","local_version":%1,"target_version":%2,"remind_type":%3,)"
                   R"("force_update":%4,"show_red_dot":true,"release_notes":"fixes"})")
        .arg(local)
        .arg(target)
        .arg(remindType)
        .arg(force ? "true" : "false")
        .toUtf8();
}

// An interceptor that a test gives as a function.
struct FunctionInterceptor : IKivoUpgradeInterceptor
{
    std::function<bool(bool)> answer;
    bool interceptUpgradeTrigger(bool fromManualDetect) override { return answer(fromManualDetect); }
};
} // namespace

class TestKivoUpgradeChecker : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void positiveReply();
    void versionsDecide_data();
    void versionsDecide();
    void libraryError();
    void remindPolicy_data();
    void remindPolicy();
    void showingStoresLocalVersion();
    void closingWindowWithoutUpgrade();
    void closingForcedWindowRequestsQuit();
    void upgradeNowFinishesOnce();
    void interceptorTakesOver();
    void runProcessArguments();
    void runProcessEncodesReply();
    void runProcessHandsLongReplyThroughFile();
    void replyLoggedWithoutCredentials();
    void runProcessMissingInstaller();
    void runProcessRefusesLinkedCloneFolder();
    void packagedClientUpdatesThroughPackageManager_data();
    void packagedClientUpdatesThroughPackageManager();

private:
    // Sends a check answered with json and delivers the answer.
    void answerCheck(KivoUpgradeChecker &checker, const QByteArray &json, bool manual = false);
    QStringList installerArguments();
    // Answers the check with json, starts the installer and gives its "--response_json" value.
    QString handedReply(KivoUpgradeChecker &checker, const QByteArray &json);
    // A package database of "<test folder>/dpkg" unless one is named.
    void writeDeployment(const QString &installer, const QString &packageDatabase = QString());

    QTemporaryDir m_dir;
    QString m_argsFile;
    KivoLogCapture m_log;
};

void TestKivoUpgradeChecker::initTestCase()
{
    QVERIFY(m_dir.isValid());
    initUiTexts();
    writeDeployment(RILO_FAKE_INSTALLER);
    m_argsFile = m_dir.filePath("installer-args.txt");
    qputenv("RILO_FAKE_INSTALLER_OUT", m_argsFile.toLocal8Bit());
    KivoAppDCTesting::reset();
    KivoAppDCTesting::setDeterministic(true);
    QVERIFY(kivo_appdc_init("RiloVideoConference", 0x2910009Bu, m_dir.filePath("appdc").toUtf8().constData()));
    KivoAppDCTesting::pump();
    KivoCacheManager::instance()->setBasePath(m_dir.filePath("cache"));
}

void TestKivoUpgradeChecker::cleanupTestCase()
{
    kivo_appdc_uninit();
}

void TestKivoUpgradeChecker::init()
{
    QFile::remove(m_argsFile);
    KivoCacheManager::instance()->removeKeyValue(kKivoCacheKeyUpgradePopupLocalVersion);
    m_log.clear();
}

void TestKivoUpgradeChecker::cleanup()
{
    KivoAppDCTesting::setUpdateFeedReply(QByteArray());
    KivoAppDCTesting::clearScripts();
}

void TestKivoUpgradeChecker::writeDeployment(const QString &installer, const QString &packageDatabase)
{
    QVERIFY(KivoTestStart::useDeployment(m_dir.path(), QString("[deployment]\nupgrade_installer_path=%1\npackage_database=%2\n")
                                                            .arg(installer, packageDatabase.isEmpty()
                                                                                ? m_dir.filePath("dpkg")
                                                                                : packageDatabase)
                                                            .toUtf8()));
}

void TestKivoUpgradeChecker::answerCheck(KivoUpgradeChecker &checker, const QByteArray &json, bool manual)
{
    KivoAppDCTesting::setUpdateFeedReply(json);
    checker.checkUpgrade(manual);
    deliver();
}

QStringList TestKivoUpgradeChecker::installerArguments()
{
    return KivoFakeProgramRecords::installerArguments(m_argsFile);
}

QString TestKivoUpgradeChecker::handedReply(KivoUpgradeChecker &checker, const QByteArray &json)
{
    answerCheck(checker, json);
    QString error;
    if (!checker.runProcess(error))
        return QString();
    if (!QTest::qWaitFor([this] { return QFile::exists(m_argsFile); }, 5000))
        return QString();
    const QStringList args = installerArguments();
    return args.size() == 6 ? args.at(5).mid(QString("--response_json=").size()) : QString();
}

void TestKivoUpgradeChecker::positiveReply()
{
    KivoUpgradeChecker checker(nullptr);
    QSignalSpy finished(&checker, &KivoUpgradeChecker::checkFinished);
    KivoAppDCTesting::clearJournal();
    answerCheck(checker, R"({"ret":{"code":0}, "dl_file":"x", "local_version":1, "target_version":2})");
    QCOMPARE(KivoAppDCTesting::callsOf("kivo_appdc_update_check").value(0).args.value(0).toLongLong(), 1);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0), QVariantList({true, false, 0}));
    // Remind type 0 and an automatic check: no window, no red dot asked for.
    QVERIFY(!checker.mainView());
    QVERIFY(!checker.redDotAction()->isChecked());
    QVERIFY(!checker.isForceUpgradeRequired());

    KivoAppDCTesting::clearJournal();
    answerCheck(checker, reply(0), true);
    QCOMPARE(KivoAppDCTesting::callsOf("kivo_appdc_update_check").value(0).args.value(0).toLongLong(), 2);
    QVERIFY(checker.mainView());
    QVERIFY(checker.redDotAction()->isChecked());
}

void TestKivoUpgradeChecker::versionsDecide_data()
{
    QTest::addColumn<uint>("local");
    QTest::addColumn<uint>("target");
    QTest::addColumn<bool>("need");
    QTest::newRow("lower") << 1u << 2u << true;
    QTest::newRow("equal") << 2u << 2u << false;
    QTest::newRow("higher") << 3u << 2u << false;
    QTest::newRow("above 2^31") << 0x80000000u << 0x90000000u << true;
}

void TestKivoUpgradeChecker::versionsDecide()
{
    QFETCH(uint, local);
    QFETCH(uint, target);
    QFETCH(bool, need);
    KivoUpgradeChecker checker(nullptr);
    QSignalSpy finished(&checker, &KivoUpgradeChecker::checkFinished);
    answerCheck(checker, reply(0, true, local, target));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), need);
    QCOMPARE(checker.isForceUpgradeRequired(), need);
}

void TestKivoUpgradeChecker::libraryError()
{
    KivoUpgradeChecker checker(nullptr);
    QSignalSpy finished(&checker, &KivoUpgradeChecker::checkFinished);
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UpdateCheck, KivoAppDCScript::error(-5));
    checker.checkUpgrade(true);
    deliver();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0), QVariantList({false, false, -5}));
    QVERIFY(m_log.contains("[ERROR][Upgrade][KivoUpgradeCheckerPrivate::onAppDCCheckUpdateFinish] upgrade error: appdc error code:-5, data size: 0"));
    QVERIFY(!checker.mainView());

    // A reply whose code is not 0 is an error of the reply, not of the library: code 0 reported.
    answerCheck(checker, R"({"ret":{"code":3,"message":"busy"},"dl_file":"x","local_version":1,"target_version":2})");
    QCOMPARE(finished.size(), 2);
    QCOMPARE(finished.at(1), QVariantList({false, false, 0}));
    QVERIFY(m_log.contains("[ERROR][Upgrade][KivoUpgradeCheckerPrivate::onAppDCCheckUpdateFinish] check upgrade error, ret code: 3, ret msg: busy"));
}

void TestKivoUpgradeChecker::remindPolicy_data()
{
    QTest::addColumn<int>("remindType");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<bool>("force");
    QTest::addColumn<QString>("cached");  // "-": nothing cached
    QTest::addColumn<bool>("shown");

    QTest::newRow("type 0, automatic") << 0 << false << false << "-" << false;
    QTest::newRow("type 0, manual") << 0 << true << false << "-" << true;
    QTest::newRow("type 2, automatic") << 2 << false << false << "1" << true;
    QTest::newRow("type 5, automatic") << 5 << false << false << "-" << false;
    QTest::newRow("type 5, manual") << 5 << true << false << "-" << true;
    QTest::newRow("type 5, forced") << 5 << false << true << "-" << true;
    QTest::newRow("type 1, nothing cached") << 1 << false << false << "-" << true;
    QTest::newRow("type 1, this version shown") << 1 << false << false << "1" << false;
    QTest::newRow("type 1, older version shown") << 1 << false << false << "0" << true;
    QTest::newRow("type 1, cached text") << 1 << false << false << "abc" << true;
}

void TestKivoUpgradeChecker::remindPolicy()
{
    QFETCH(int, remindType);
    QFETCH(bool, manual);
    QFETCH(bool, force);
    QFETCH(QString, cached);
    QFETCH(bool, shown);

    if (cached != "-")
        KivoCacheManager::instance()->addKeyValue(kKivoCacheKeyUpgradePopupLocalVersion, cached);
    KivoUpgradeChecker checker(nullptr);
    QSignalSpy finished(&checker, &KivoUpgradeChecker::checkFinished);
    answerCheck(checker, reply(remindType, force), manual);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QCOMPARE(checker.mainView() != nullptr, shown);
    if (!shown)
        return;
    KivoUpgradeInfoWindow *window = checker.mainView();
    QVERIFY(window->isVisible());
    auto *stack = qobject_cast<QStackedLayout *>(window->findChild<QWidget *>("button_container")->layout());
    QCOMPARE(stack->currentIndex(), force ? 1 : 0);
    QCOMPARE(window->findChild<QLabel *>("version")->text(), QString("v 0.0.0.2"));
}

void TestKivoUpgradeChecker::showingStoresLocalVersion()
{
    KivoUpgradeChecker checker(nullptr);
    answerCheck(checker, reply(1, false, 7, 9));
    QVERIFY(checker.mainView());
    QString cached;
    KivoCacheManager::instance()->getKeyValue(kKivoCacheKeyUpgradePopupLocalVersion, [&](QString v) { cached = v; });
    QCOMPARE(cached, QString("7"));
    delete checker.mainView();

    // The next positive check of the same installed version shows nothing.
    answerCheck(checker, reply(1, false, 7, 9));
    QVERIFY(!checker.mainView());
}

void TestKivoUpgradeChecker::closingWindowWithoutUpgrade()
{
    KivoUpgradeChecker checker(nullptr);
    QSignalSpy finished(&checker, &KivoUpgradeChecker::finished);
    QSignalSpy quitRequest(&checker, &KivoUpgradeChecker::appQuitRequest);
    answerCheck(checker, reply(2));
    QPointer<KivoUpgradeInfoWindow> window = checker.mainView();
    QVERIFY(window);
    checker.redDotAction()->setChecked(false);
    QTest::mouseClick(window->findChild<KivoToolButton *>("later"), Qt::LeftButton);
    QTRY_VERIFY(window.isNull());
    QVERIFY(!checker.mainView());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(quitRequest.size(), 0);
    // The red dot follows the reply again.
    QVERIFY(checker.redDotAction()->isChecked());
    QVERIFY(m_log.contains("[Upgrade][KivoUpgradeChecker::onMainViewDestroyed] [destryoed] upgrade main view"));
}

void TestKivoUpgradeChecker::closingForcedWindowRequestsQuit()
{
    KivoUpgradeChecker checker(nullptr);
    QSignalSpy quitRequest(&checker, &KivoUpgradeChecker::appQuitRequest);
    answerCheck(checker, reply(0, true));
    QPointer<KivoUpgradeInfoWindow> window = checker.mainView();
    QVERIFY(window);
    // Only the upgrade-now button of the forced page can be reached.
    QVERIFY(!window->findChild<KivoToolButton *>("later")->isVisible());
    emit window->closeRequest();
    QTRY_VERIFY(window.isNull());
    QCOMPARE(quitRequest.size(), 1);
    QVERIFY(m_log.contains("request application quit for force upgrade"));
}

void TestKivoUpgradeChecker::upgradeNowFinishesOnce()
{
    KivoUpgradeChecker checker(nullptr);
    FunctionInterceptor interceptor;
    interceptor.answer = [](bool) { return false; };
    checker.setTriggerInterceptor(&interceptor);
    QSignalSpy finished(&checker, &KivoUpgradeChecker::finished);
    answerCheck(checker, reply(2));
    QPointer<KivoUpgradeInfoWindow> window = checker.mainView();
    QVERIFY(window);
    const QList<KivoToolButton *> buttons = window->findChildren<KivoToolButton *>("upgrade_now");
    QCOMPARE(buttons.size(), 2);
    QCOMPARE(buttons.at(0)->defaultAction(), buttons.at(1)->defaultAction());
    QTest::mouseClick(buttons.at(0), Qt::LeftButton);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    window->close();
    QTRY_VERIFY(window.isNull());
    QCoreApplication::processEvents();
    QCOMPARE(finished.size(), 1);
}

void TestKivoUpgradeChecker::interceptorTakesOver()
{
    QList<bool> asked;
    FunctionInterceptor interceptor;
    interceptor.answer = [&](bool manual) {
        asked << manual;
        return true;
    };
    KivoUpgradeChecker checker(nullptr);
    checker.setTriggerInterceptor(&interceptor);
    QSignalSpy finished(&checker, &KivoUpgradeChecker::finished);
    answerCheck(checker, reply(0), true);
    QPointer<KivoUpgradeInfoWindow> window = checker.mainView();
    QVERIFY(window);
    QTest::mouseClick(window->findChild<KivoToolButton *>("upgrade_now"), Qt::LeftButton);
    QTRY_COMPARE(asked, QList<bool>({true}));
    QCOMPARE(finished.size(), 0);
    // Declined: the window closes (finished(false) from its end).
    checker.confirmUpgrade(false);
    QTRY_VERIFY(window.isNull());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
}

void TestKivoUpgradeChecker::runProcessArguments()
{
    // An earlier attempt left something in the clone folder.
    const QString clone = kivoUpgradeCloneFolder();
    QVERIFY(QDir().mkpath(clone + "/old"));
    QFile stale(clone + "/old/file");
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();

    KivoUpgradeChecker checker(nullptr);
    QString error;
    QVERIFY(checker.runProcess(error));
    QVERIFY(error.isEmpty());
    QTRY_VERIFY(QFile::exists(m_argsFile));
    const QStringList args = installerArguments();
    QCOMPARE(args.size(), 6);
    QCOMPARE(args.at(0), "--app_name=" + QCoreApplication::applicationName());
    QCOMPARE(args.at(1), "--sdk_version=" + QString::fromUtf8(kivo_base_get_sdk_version()));
    QCOMPARE(args.at(2), "--engine_version=" + QString::fromUtf8(kivo_base_get_engine_version()));
    QVERIFY(args.at(3).startsWith("--offcial_website="));
    QCOMPARE(args.at(4), QString("--process_should_kill=KivoRecord%2CKivoErrorReport"));
    // No reply yet: an empty value.
    QCOMPARE(args.at(5), QString("--response_json="));

    QVERIFY(kivoIsOwnRealDirectory(clone));
    QVERIFY(!QFile::exists(clone + "/old"));
    QVERIFY(clone.startsWith(kivoUserDataFolder() + "/tmp/"));
    QVERIFY(m_log.contains("[Upgrade][KivoUpgradeChecker::runProcess] start detach: true"));
}

void TestKivoUpgradeChecker::runProcessEncodesReply()
{
    KivoUpgradeChecker checker(nullptr);
    const QByteArray json = R"({"ret":{"code":0},"dl_file":"a b","release_notes":"\"Ä\" {x}","local_version":1,"target_version":2})";
    const QString value = handedReply(checker, json);
    QVERIFY(QRegularExpression("^[A-Za-z0-9._~%-]+$").match(value).hasMatch());
    // Every escape is upper-case hexadecimal.
    QVERIFY(!QRegularExpression("%(?![0-9A-F]{2})").match(value).hasMatch());
    QVERIFY(value.contains("%2C%22"));
    QCOMPARE(QByteArray::fromPercentEncoding(value.toLatin1()), json);
}

void TestKivoUpgradeChecker::runProcessHandsLongReplyThroughFile()
{
    // Release notes of 15,000 CJK characters: well over the kernel's limit for one argument
    // once percent-encoded.
    KivoUpgradeChecker checker(nullptr);
    const QString notes(15000, QChar(0x65B0));
    const QByteArray json = QString(R"({"ret":{"code":0},"dl_file":"x","release_notes":"%1","local_version":1,"target_version":2})")
                                .arg(notes)
                                .toUtf8();
    const QString value = handedReply(checker, json);
    QCOMPARE(value, kivoUpgradeTempRoot() + "/upgrade-reply.json");
    QCOMPARE(QFile::permissions(value) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
    QByteArray handed;
    QVERIFY(kivoReadUpgradeReplyArgument(value, &handed));
    QCOMPARE(handed, json);

    // The installer reads the short form as well, and no file outside its temp folder.
    const QByteArray small("{\"a\":1}");
    QVERIFY(kivoReadUpgradeReplyArgument(QString::fromLatin1(small.toPercentEncoding()), &handed));
    QCOMPARE(handed, small);
    QFile outside(m_dir.filePath("reply.json"));
    QVERIFY(outside.open(QIODevice::WriteOnly));
    outside.write("{}");
    outside.close();
    QVERIFY(!kivoReadUpgradeReplyArgument(outside.fileName(), &handed));
    QVERIFY(handed.isEmpty());
}

void TestKivoUpgradeChecker::replyLoggedWithoutCredentials()
{
    KivoUpgradeChecker checker(nullptr);
    answerCheck(checker, R"({"ret":{"code":0},"dl_file":"https://cdn.invalid/pkg.zip?Expires=9&Signature=SECRET1",)"
                         R"("target_file_url":"https://u:SECRET2@cdn.invalid/new.zip#k=SECRET3","token":"SECRET4",)"
                         R"("local_version":1,"target_version":2})");
    const QString download = QStringLiteral("\"dl_file\":\"https://cdn.invalid/pkg.zip?***\"");
    const QString target = QStringLiteral("\"target_file_url\":\"https://u:***@cdn.invalid/new.zip?***\"");
    QVERIFY(m_log.contains(download));
    QVERIFY(m_log.contains(target));
    QVERIFY(!m_log.contains("SECRET"));
}

void TestKivoUpgradeChecker::runProcessMissingInstaller()
{
    writeDeployment(m_dir.filePath("no-such-installer"));
    KivoUpgradeChecker checker(nullptr);
    QString error;
    QVERIFY(!checker.runProcess(error));
    QVERIFY(error.startsWith(kText_upgrade_error_dettach_process_p.left(10)));
    QVERIFY(m_log.contains("[ERROR][Upgrade][KivoUpgradeChecker::runProcess] fatal!!! upgrade process file is NOT exists, path:"
                           + m_dir.filePath("no-such-installer")));
    writeDeployment(RILO_FAKE_INSTALLER);
}

void TestKivoUpgradeChecker::runProcessRefusesLinkedCloneFolder()
{
    const QString clone = kivoUpgradeCloneFolder();
    QVERIFY(QDir(clone).removeRecursively());
    QTemporaryDir elsewhere;
    QFile keep(elsewhere.filePath("keep"));
    QVERIFY(keep.open(QIODevice::WriteOnly));
    keep.close();
    QVERIFY(QFile::link(elsewhere.path(), clone));

    KivoUpgradeChecker checker(nullptr);
    QString error;
    QVERIFY(!checker.runProcess(error));
    QVERIFY(!error.isEmpty());
    // Nothing behind the link was touched, and no installer ran.
    QVERIFY(QFile::exists(elsewhere.filePath("keep")));
    QVERIFY(!m_log.contains("ready detach process"));
    QVERIFY(!QFile::exists(m_argsFile));
    QFile::remove(clone);
}

void TestKivoUpgradeChecker::packagedClientUpdatesThroughPackageManager_data()
{
    // The package's files come from a folder of lists ("<package>.list") or, without one, from the
    // package manager ("dpkg-query -L rilo-client", here a stand-in; an empty list: not installed).
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("listsProgram");
    QTest::newRow("client package lists the program") << "rilo-client.list" << true;
    QTest::newRow("client package of an architecture") << "rilo-client:amd64.list" << true;
    QTest::newRow("another package lists it") << "other.list" << false;
    QTest::newRow("client package without the program") << "rilo-client.list" << false;
    QTest::newRow("package manager lists the program") << "dpkg-query" << true;
    QTest::newRow("package manager lists another program") << "dpkg-query" << false;
    QTest::newRow("package manager has no client package") << QString() << false;
}

void TestKivoUpgradeChecker::packagedClientUpdatesThroughPackageManager()
{
    QFETCH(QString, list);
    QFETCH(bool, listsProgram);
    const bool askPackageManager = !list.endsWith(QLatin1String(".list"));
    const bool packaged = listsProgram && (list.startsWith("rilo-client") || list == QLatin1String("dpkg-query"));
    QTemporaryDir database;
    const QByteArray oldPath = qgetenv("PATH");
    if (askPackageManager) {
        QFile query(database.filePath("dpkg-query"));
        QVERIFY(query.open(QIODevice::WriteOnly));
        query.write("#!/bin/sh\n[ \"$1\" = -L ] && [ \"$2\" = rilo-client ] || exit 1\ncat \"$(dirname \"$0\")/files\"\n");
        query.close();
        QVERIFY(query.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        qputenv("PATH", QFile::encodeName(database.path()) + ':' + oldPath);
    }
    if (!list.isEmpty()) {
        QFile file(database.filePath(askPackageManager ? QStringLiteral("files") : list));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("/.\n/usr\n/usr/share/rilo/rilo-deployment.ini\n");
        file.write(QFile::encodeName(listsProgram ? QCoreApplication::applicationFilePath() : "/usr/bin/RiloVideoConference"));
        file.write("\n");
    }
    if (askPackageManager)
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), QString("[deployment]\nupgrade_installer_path=%1\npackage_database=\n")
                                                                .arg(RILO_FAKE_INSTALLER)
                                                                .toUtf8()));
    else
        writeDeployment(RILO_FAKE_INSTALLER, database.path());

    KivoUpgradeChecker checker(nullptr);
    QString error;
    const bool started = checker.runProcess(error);
    qputenv("PATH", oldPath);
    QCOMPARE(started, !packaged);
    if (packaged) {
        QCOMPARE(error, kText_upgrade_through_package_manager);
        QVERIFY(!m_log.contains("start detach"));
        QVERIFY(!QFile::exists(m_argsFile));
    } else {
        QVERIFY(error.isEmpty());
        QTRY_VERIFY(QFile::exists(m_argsFile));
    }
    writeDeployment(RILO_FAKE_INSTALLER);
}

QTEST_MAIN(TestKivoUpgradeChecker)
#include "tst_kivoupgradechecker.moc"
