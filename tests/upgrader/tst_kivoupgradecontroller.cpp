// The upgrade flow: the client's reply, the version check, downloads with restarts, the
// installation, the mapping of results to notices and the retries of the update check.

#include "app/kivouitexts.h"
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/oscompat/kivoprocess.h"
#include "platform/oscompat/kivotimescale.h"
#include "tests/support/kivologcapture.h"
#include "tests/upgrader/kivoupgradehttpserver.h"
#include "tests/upgrader/kivoupgradetestsupport.h"
#include "upgrader/kivoupgradecontroller.h"
#include "upgrader/kivoupgradecontrollerprivate.h"
#include "upgrader/kivoupgradeincrementinstaller.h"
#include "upgrader/kivoupgradewindow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <memory>

using Kivo::Upgrade::KivoUtilsTesting;
using Support = KivoUpgradeTestSupport;
using Answer = KivoUpgradeHttpServer::Answer;

// QTest::addColumn and QFETCH carry the list in a QVariant, which needs this declaration.
Q_DECLARE_METATYPE(QList<Answer>)

namespace {

constexpr uint kVersion = 0x2910009Bu;

// The update reply handed to the controller. The defaults describe an unforced update to the next
// higher version, so a test sets just the fields it is about.
struct Reply
{
    // The tests use 1 for an incremental update and 2 for a full package; 3 serves as an unknown
    // type.
    int type = 1;
    uint local = kVersion;
    uint target = kVersion + 1;
    QString url;
    QString md5;
    bool force = false;
    QJsonArray files;

    QString json() const
    {
        QJsonObject ret{{"code", 0}, {"message", "ok"}};
        // The versions are cast because QJsonValue has no constructor for uint and the conversion
        // would be ambiguous.
        QJsonObject o{{"ret", ret},           {"update_type", type},     {"local_version", qint64(local)},
                      {"target_version", qint64(target)}, {"dl_file", url}, {"upd_pkg_hash", md5},
                      {"force_update", force}, {"file_list", files}};
        return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    }
};

} // namespace

class TestKivoUpgradeController : public QObject
{
    Q_OBJECT

public slots:
    // QDesktopServices calls this slot by its name for https addresses, so the tests record what
    // would be opened and no browser starts.
    void openUrl(const QUrl &url) { m_opened << url; }

private:
    QTemporaryDir m_tmp;
    QString m_installed;
    QString m_clientStarted;
    QList<QUrl> m_opened;
    // installTranslator() does not take ownership, so the translator has to live as long as the
    // test object.
    QTranslator m_translator;
    // Kept until cleanup(), so that the window and its dialogs can still be examined after start()
    // has returned.
    std::unique_ptr<KivoUpgradeController> m_controller;

    // Sets up a controller and starts the flow. All settings come before startUpgrade(), which
    // works with them. The returned pointer belongs to m_controller and is valid until cleanup().
    // An empty reply makes the controller ask the library for an update, as updateCheckRetries()
    // relies on.
    KivoUpgradeControllerPrivate *start(const QString &responseJson)
    {
        m_controller = std::make_unique<KivoUpgradeController>();
        m_controller->setCaller(QStringLiteral("test"));
        m_controller->setInstalledApplicationDirPath(m_installed);
        m_controller->setWebsite(QStringLiteral("https://example.org"));
        m_controller->setAppResponseJson(responseJson);
        m_controller->setProcessesShouldKill({QStringLiteral("KivoRecord.exe")});
        // This must be the folder that init() fills with a copy of the installed files.
        m_controller->privatePart()->backupDir = m_tmp.filePath("backup");
        m_controller->startUpgrade();
        return m_controller->privatePart();
    }

    // The text of the one tip dialog the flow ends with; empty when none came.
    static QString tipText()
    {
        if (!QTest::qWaitFor([] { return !KivoUtilsTesting::noticeTexts("dialog").isEmpty(); }, 20000))
            return QString();
        // Several notices are joined with "|", so an unexpected second dialog makes the comparison
        // in the test fail.
        return KivoUtilsTesting::noticeTexts("dialog").join(QLatin1Char('|'));
    }

    static bool clickTip()
    {
        return KivoUtilsTesting::clickDialogButton(QStringLiteral("upgrade_dialog_common"), kText_confirm);
    }

private slots:
    void initTestCase()
    {
        // Seconds become tens of milliseconds; a download still gets 1.5 s without data before it times out.
        kivoSetTimeScale(0.05);
        // Resources linked in from a static library have to be registered explicitly, or load()
        // would not find the translation.
        Q_INIT_RESOURCE(rilo_locale_dovan);
        QVERIFY(m_translator.load(QStringLiteral(":locale/dovan_en")));
        QCoreApplication::installTranslator(&m_translator);
        // Runs after the translator is installed, since a text looked up earlier would not be
        // translated.
        initUiTexts();
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
        KivoAppDCTesting::reset();
        QVERIFY(kivo_appdc_init("RiloVideoConference", kVersion, m_tmp.filePath("appdc").toUtf8().constData()));
        // Waits for the library to finish its start-up work, so that none of it reaches into the
        // first test.
        QVERIFY(KivoAppDCTesting::waitIdle());
    }

    void cleanupTestCase()
    {
        kivo_appdc_uninit();
    }

    // Gives each test and data row its own installed folder, while the backup folder is shared and
    // rebuilt every time. The folder name holds the function name and a hash of the row's tag,
    // because tags contain spaces and commas that do not belong in a path.
    void init()
    {
        KivoUtilsTesting::reset();
        KivoAppDCTesting::clearJournal();
        KivoAppDCTesting::clearScripts();
        m_opened.clear();
        m_installed = m_tmp.filePath(QString("installed-%1").arg(QTest::currentTestFunction()));
        if (QTest::currentDataTag())
            m_installed += QString("-%1").arg(QString::number(qHash(QTest::currentDataTag())));
        // The marker lies beside the installed folder, not in it, so it never gets into the
        // backup.
        m_clientStarted = m_installed + "-client-started";
        QVERIFY(Support::writeFile(m_installed + "/c.txt", "c old"));
        QVERIFY(Support::writeScript(m_installed + "/RiloVideoConference", "touch '" + m_clientStarted.toUtf8() + "'"));
        // Removes what an earlier test left, so the backup matches this installed folder exactly.
        QDir(m_tmp.filePath("backup")).removeRecursively();
        QVERIFY(KivoUpgradeInstaller::copyFolder(m_installed, m_tmp.filePath("backup"), {}, true, false));
    }

    void cleanup()
    {
        m_controller.reset();
    }

    void newestReplyNeedsNoRequest()
    {
        Reply reply;
        // With equal versions there is nothing to install and the flow ends with the "newest"
        // notice.
        reply.target = reply.local;
        KivoLogCapture log;
        start(reply.json());
        QCOMPARE(tipText(), kText_upgrade_version_is_newest_p);
        QVERIFY(log.contains("use response from main app"));
        QVERIFY(KivoAppDCTesting::callsOf("kivo_appdc_update_check").isEmpty());
        // This notice offers no web site: confirming only closes the window.
        QVERIFY(clickTip());
        // The window goes away through the event loop, so its end is waited for instead of checked
        // at once.
        QTRY_VERIFY(!m_controller->privatePart()->window);
        QVERIFY(m_opened.isEmpty());
    }

    // Shown, the window may remember the screen's corner as its place (as it did on X while the
    // window manager showed it in the middle): it takes the middle of the screen again once the
    // show has settled, and the outcome's dialog opens over it, not in the corner.
    void windowKeepsItsPlaceForItsDialogs()
    {
        Reply reply;
        reply.target = reply.local;
        KivoUpgradeControllerPrivate *d = start(reply.json());
        // A QPointer turns null when the flow deletes the window, where a plain pointer would
        // dangle.
        QPointer<KivoUpgradeWindow> window = d->window;
        QVERIFY(window);
        const QRect centred = window->geometry();
        // If the centred place were the corner itself, the move below would change nothing and the
        // test would prove nothing.
        QVERIFY(centred.topLeft() != QPoint(0, 0));
        window->move(0, 0);
        QTRY_COMPARE(window->geometry(), centred);
        QCOMPARE(tipText(), kText_upgrade_version_is_newest_p);
        QWidget *dialog = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->objectName() == QLatin1String("upgrade_dialog_common"))
                dialog = top;
        QVERIFY(dialog);
        // Two pixels of difference are allowed, because the centre of a rectangle with an even
        // side is rounded to a whole pixel.
        QVERIFY2((dialog->geometry().center() - centred.center()).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("dialog at %1,%2").arg(dialog->x()).arg(dialog->y())));
        QVERIFY(clickTip());
    }

    void incrementalUpdateRunsThrough()
    {
        KivoUpgradeHttpServer server;
        QVERIFY(server.start());
        const QString package = m_tmp.filePath("served.zip");
        // The archive also holds an empty c.txt, although the list below marks that file with flag
        // 2. The checks at the end expect it to be gone, not replaced by an empty file.
        QVERIFY(Support::writeZip(package, {{"a.txt", "a new"}, {"c.txt", ""}}));
        server.setFile(Support::readFile(package));
        Reply reply;
        reply.url = server.url("pkg/update.zip").toString();
        reply.md5 = Support::md5Of(package);
        // Flag 1 puts a.txt from the package in place, and flag 2 removes c.txt, which init()
        // wrote as "c old".
        reply.files = QJsonArray{QJsonObject{{"file_flag", 1}, {"file_name", "a.txt"}, {"install_folder", ""}},
                                 QJsonObject{{"file_flag", 2}, {"file_name", "c.txt"}, {"install_folder", ""}}};

        KivoUpgradeControllerPrivate *d = start(reply.json());
        QPointer<KivoUpgradeWindow> window = d->window;
        // The window closing without a dialog is how a successful run ends; the client may appear
        // a little later, so its marker is waited for separately.
        QTRY_VERIFY_WITH_TIMEOUT(!window, 20000);
        QCOMPARE(Support::readFile(m_installed + "/a.txt"), QByteArray("a new"));
        QVERIFY(!QFileInfo::exists(m_installed + "/c.txt"));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_clientStarted), 20000);
        QVERIFY(KivoUtilsTesting::noticeTexts("dialog").isEmpty());
        QCOMPARE(server.requestCount(), 1);
    }

    // Each row scripts six answers, one for the first download and five for its restarts. The
    // notice follows the last answer: a time-out after mixed failures, or the status 500 when
    // every answer was an error.
    void downloadRestarts_data()
    {
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two errors, then four time-outs")
            << QList<Answer>{Answer::ServerError, Answer::ServerError, Answer::Silence, Answer::Silence,
                             Answer::Silence, Answer::Silence}
            << kText_upgrade_error_download_pkg_timeout_p;
        QTest::newRow("six errors") << QVector<Answer>(6, Answer::ServerError).toList()
                                    << kText_upgrade_error_download_pkg_error_p.arg(500);
    }

    void downloadRestarts()
    {
        QFETCH(QList<Answer>, answers);
        QFETCH(QString, expected);
        KivoUpgradeHttpServer server;
        QVERIFY(server.start());
        server.script(answers);
        Reply reply;
        reply.url = server.url("update.zip").toString();
        start(reply.json());
        QCOMPARE(tipText(), expected);
        // The script holds exactly six answers. A seventh request would be served the file, so
        // this count also shows that the flow gave up by itself.
        QCOMPARE(server.requestCount(), 6);
        // A failure notice offers the download page.
        QVERIFY(clickTip());
        QTRY_COMPARE(m_opened, QList<QUrl>{QUrl("https://example.org/download")});
    }

    void unknownUpdateTypeIsReported()
    {
        KivoUpgradeHttpServer server;
        QVERIFY(server.start());
        server.setFile("package");
        Reply reply;
        // The package is still downloaded, but no installer is created for this type, and the
        // notice carries the number 3.
        reply.type = 3;
        reply.url = server.url("update.bin").toString();
        KivoUpgradeControllerPrivate *d = start(reply.json());
        QCOMPARE(tipText(), kText_upgrade_error_upgrade_p.arg(3));
        QCOMPARE(d->window->state(), 2);
        QVERIFY(!d->installer);
    }

    // Each row feeds one result into the flow. The same code can end differently: 401 for an
    // incremental update starts the client when the update is not forced and shows a notice when
    // it is. Code 302 shows a notice even for an unforced incremental update, because the
    // installed folder may be damaged after a failed rollback.
    void installResults_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("force");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("subCode");
        QTest::addColumn<QString>("expected"); // empty: the client starts and the window closes

        QTest::newRow("no room to unpack") << 2 << false << 404 << -1
                                           << kText_upgrade_error_disk_size_p + " " + kText_upgrade_error_de_compress_p;
        QTest::newRow("nothing unpacked") << 2 << false << 404 << -2 << kText_upgrade_error_de_compress_p;
        QTest::newRow("incremental, not forced, fails") << 1 << false << 401 << -1 << "";
        QTest::newRow("forced incremental fails") << 1 << true << 401 << -1 << kText_upgrade_error_hash_compare_p;
        QTest::newRow("aborted full package") << 2 << true << 301 << -1 << "";
        QTest::newRow("rolled back") << 2 << false << 303 << 0 << "";
        QTest::newRow("rollback failed never starts the client")
            << 1 << false << 302 << -1 << kText_upgrade_error_rollback_failed_p;
        QTest::newRow("could not detach") << 2 << false << 500 << 7 << kText_upgrade_error_dettach_process_p.arg(7);
        QTest::newRow("backup failed") << 2 << false << 304 << -1 << kText_upgrade_error_backup_app_p;
    }

    // Skips the download and the installation and calls onInstallFinished() directly, so that just
    // the mapping from code to outcome is tested.
    void installResults()
    {
        QFETCH(int, type);
        QFETCH(bool, force);
        QFETCH(int, code);
        QFETCH(int, subCode);
        QFETCH(QString, expected);
        Reply reply;
        reply.type = type;
        reply.force = force;
        m_controller = std::make_unique<KivoUpgradeController>();
        m_controller->setInstalledApplicationDirPath(m_installed);
        KivoUpgradeControllerPrivate *d = m_controller->privatePart();
        d->showWindow();
        // The outcome depends on the update type and the force flag, which the flow reads from the
        // parsed reply.
        QVERIFY(d->versionReader.parse(reply.json().toUtf8()));
        // Rows of type 2 get this installer as well: nothing is installed here, since the result
        // is passed in by hand. The installer is a child of d and goes with it.
        d->installer = new KivoUpgradeIncrementInstaller(d);
        d->installer->setInstalledApplicationDirPath(m_installed);
        QPointer<KivoUpgradeWindow> window = d->window;

        d->onInstallFinished(code, subCode);
        if (expected.isEmpty()) {
            QTRY_VERIFY(!window);
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_clientStarted), 20000);
        } else {
            QCOMPARE(tipText(), expected);
            QVERIFY(window);
            QVERIFY(!QFileInfo::exists(m_clientStarted));
        }
    }

    void clientThatKeepsRunning()
    {
        // A stand-in client: a copy of sleep installed under the client's name.
        QFile::remove(m_installed + "/RiloVideoConference");
        // A real binary is needed: a shell script would run as a process of its interpreter, not
        // of the file in the installed folder.
        QVERIFY(QFile::copy(QStandardPaths::findExecutable("sleep"), m_installed + "/RiloVideoConference"));
        QProcess client;
        client.start(m_installed + "/RiloVideoConference", {"60"});
        QVERIFY(client.waitForStarted());
        KivoLogCapture log;
        start(Reply().json());
        QCOMPARE(tipText(), kText_upgrade_tips_app_is_running_p);
        // The flow looks for the running client six times before it gives up with the notice.
        QCOMPARE(log.matching("app is running, wait for ended").size(), 6);
        // The listed programs are looked at only once the client has ended.
        QVERIFY(!log.contains("check KivoRecord.exe..."));
        client.kill();
        client.waitForFinished();
    }

    // Runs last: the retries of the update check are counted for the whole process.
    void updateCheckRetries()
    {
        // Seven errors cover the first check and its six retries, so no call gets an unscripted
        // answer.
        for (int i = 0; i < 7; ++i)
            KivoAppDCTesting::scriptNext(KivoAppDCReply::UpdateCheck, KivoAppDCScript::error(-5));
        KivoLogCapture log;
        // Without a reply from the client, the controller has to query the library itself.
        start(QString());
        QCOMPARE(tipText(), kText_upgrade_error_check_upgrade_p.arg(-5));
        QCOMPARE(KivoAppDCTesting::callsOf("kivo_appdc_update_check").size(), 7);
        QStringList delays;
        for (const QString &line : log.matching("will retry after"))
            delays << line.section(QStringLiteral("will retry after "), 1);
        // Seven calls have six pauses between them. The pauses double up to 8 s and then go on
        // with 32 s; the log shows these nominal values, while the waiting itself is shortened by
        // the time scale.
        QCOMPARE(delays, (QStringList{"1 s", "2 s", "4 s", "8 s", "32 s", "64 s"}));
        QVERIFY(log.contains("upgrade check retry times is more than 5, will not retry again."));
    }
};

QTEST_MAIN(TestKivoUpgradeController)
#include "tst_kivoupgradecontroller.moc"
