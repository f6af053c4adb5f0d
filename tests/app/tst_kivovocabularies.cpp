/*
 * Pins down shared constants and small lookup functions by comparing them with literal values, so
 * that a changed text, number or table row shows up as a failure. Three of the checks are driven
 * by data: QtTest runs the function once for each row added by the slot of the same name ending in
 * _data, and QFETCH reads that row's columns. The last check is the one that switches the
 * deployment file, and it drops it again at the end.
 */
#include "app/kivoanalyticskeys.h"
#include "app/kivodocumentsuffixes.h"
#include "app/kivoiconnames.h"
#include "app/kivolayoutmodes.h"
#include "app/kivomeetingtools.h"
#include "app/kivomembertriggers.h"
#include "app/kivoroomconfigkeys.h"
#include "app/kivosettingskeys.h"
#include "app/kivouitexts.h"
#include "platform/oscompat/kivodeployment.h"
#include "tests/support/kivoteststart.h"

#include <QtTest>

#include <QSet>
#include <QTemporaryDir>

class TestKivoVocabularies : public QObject
{
    Q_OBJECT

private slots:
    void resolutionTableRows()
    {
        QCOMPARE(kKivoRoomConfigResolutions.size(), 5);
        // Configured rows count from one while the list counts from zero: row 4 is index 3, hence
        // 4 - 1.
        QCOMPARE(kKivoRoomConfigResolutions.at(4 - 1), QSize(640, 360));
        QCOMPARE(kKivoRoomConfigResolutions.at(0), QSize(3840, 2160));
        QCOMPARE(kKivoRoomConfigResolutions.at(4), QSize(320, 180));
    }

    // Rows 1 to 5 are valid and ignore the default. Anything outside that range uses the default
    // row instead, so row 6 with default 1 gives row 1's 3840x2160.
    void resolutionOfConfiguredRow_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("defaultRow");
        QTest::addColumn<QSize>("size");
        QTest::newRow("camera default") << 2 << 2 << QSize(1920, 1080);
        QTest::newRow("row 4") << 4 << 2 << QSize(640, 360);
        QTest::newRow("row 1") << 1 << 2 << QSize(3840, 2160);
        QTest::newRow("row 5") << 5 << 1 << QSize(320, 180);
        QTest::newRow("0 falls back") << 0 << 2 << QSize(1920, 1080);
        QTest::newRow("6 falls back") << 6 << 1 << QSize(3840, 2160);
        QTest::newRow("negative falls back") << -3 << 2 << QSize(1920, 1080);
        // With both rows out of range the result is a default-built QSize, whose sides are -1, not
        // 0x0.
        QTest::newRow("bad default too") << 9 << 0 << QSize();
    }

    void resolutionOfConfiguredRow()
    {
        QFETCH(int, row);
        QFETCH(int, defaultRow);
        QFETCH(QSize, size);
        QCOMPARE(kivoRoomConfigResolution(row, defaultRow), size);
    }

    void layoutModeTables()
    {
        const QVector<QPair<int, int>> multiScreen = { { 1, 1 }, { 2, 2 }, { 3, 1 }, { 4, 2 }, { 5, 1 } };
        // The equal sizes rule out extra modes. A missing mode would read as 0, which no expected
        // pair has, so the loop catches that side.
        QCOMPARE(kKivoMultiScreenLayoutModes.size(), multiScreen.size());
        for (const auto &row : multiScreen)
            QCOMPARE(kKivoMultiScreenLayoutModes.value(row.first), row.second);
        QCOMPARE(kKivoVideoLayoutModes, (QList<int>{ 1, 2 }));
        QCOMPARE(kKivoSharingLayoutModes, (QList<int>{ 3, 4, 5 }));
        QCOMPARE(kKivoLayoutModeIcons.value(3), QStringLiteral("layout_mode_item_icon_side_by_side"));
        // Compared as a list, so the order of the keys counts as well as their presence.
        QCOMPARE(kKivoLayoutModeIcons.keys(), (QList<int>{ 1, 2, 3, 4, 5 }));
    }

    void hotKeyTexts()
    {
        const QStringList keys = {
            kKivoHotKeyEsc, kKivoHotKeySpace, kKivoHotKeyQ, kKivoHotKeyCtrlM,
            kKivoHotKeyUp, kKivoHotKeyDown, kKivoHotKeyLeft, kKivoHotKeyRight,
            kKivoHotKeyHome, kKivoHotKeyEnd, kKivoHotKeyPageUp, kKivoHotKeyPageDown, kKivoHotKeyTab,
            kKivoHotKeyCtrlPlus, kKivoHotKeyCtrlEqual, kKivoHotKeyCtrlMinus, kKivoHotKeyCtrl0,
            kKivoHotKeyCtrlA, kKivoHotKeyCtrlP, kKivoHotKeyCtrlT, kKivoHotKeyCtrlU, kKivoHotKeyCtrlI,
            kKivoHotKeyCtrlE, kKivoHotKeyCtrlZ,
            kKivoHotKeyF, kKivoHotKeyP, kKivoHotKeyCtrlComma, kKivoHotKeyCtrlPeriod, kKivoHotKeyCtrlSlash,
            kKivoHotKeyB, kKivoHotKeyM, kKivoHotKeyCtrl1, kKivoHotKeyCtrl2, kKivoHotKeyReturn,
        };
        QCOMPARE(keys.size(), 34);
        // A set drops duplicates, so 34 left out of 34 means that no two constants share a text.
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), 34);
        QVERIFY(keys.contains(QStringLiteral("Ctrl++")));
        QVERIFY(keys.contains(QStringLiteral("Ctrl+=")));
        // The contains() checks above only show that a text is somewhere in the list; these tie it
        // to its own constant.
        QCOMPARE(kKivoHotKeyCtrlPlus, QStringLiteral("Ctrl++"));
        QCOMPARE(kKivoHotKeyCtrlEqual, QStringLiteral("Ctrl+="));
        QCOMPARE(kKivoHotKeyCtrlComma, QStringLiteral("Ctrl+,"));
        // The search is case-sensitive, so this rules out just the lower-case spelling.
        QVERIFY(!keys.contains(QStringLiteral("esc")));
        // Qt reads every text as a key sequence; its own names for the page keys are "PgUp" and
        // "PgDown", so those two are kept as written and need mapping where a shortcut is made.
        for (const QString &key : keys) {
            if (key == kKivoHotKeyPageUp || key == kKivoHotKeyPageDown)
                continue;
            // Parses the text and writes it back. A text that Qt cannot read, or spells
            // differently, would not come back the same.
            QCOMPARE(QKeySequence(key, QKeySequence::PortableText).toString(QKeySequence::PortableText), key);
        }
    }

    // Only what follows the last dot decides, whatever its case: "archive.tar.txt" passes as txt,
    // "pdf.backup" fails as backup, and a trailing dot leaves an empty suffix, which is refused.
    void documentSuffixes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("PDF in capitals") << "/home/u/Report.PDF" << true;
        QTest::newRow("pptx") << "slides.pptx" << true;
        QTest::newRow("last suffix counts") << "archive.tar.txt" << true;
        QTest::newRow("zip") << "/home/u/files.zip" << false;
        QTest::newRow("no suffix") << "/home/u/README" << false;
        QTest::newRow("trailing dot") << "notes." << false;
        QTest::newRow("suffix inside") << "pdf.backup" << false;
    }

    void documentSuffixes()
    {
        QFETCH(QString, file);
        QFETCH(bool, accepted);
        QCOMPARE(kivoIsSupportedDocumentFile(file), accepted);
        // These three checks do not depend on the row and simply repeat for each one.
        QCOMPARE(kKivoDocumentSuffixes.size(), 12);
        QCOMPARE(kKivoDocumentSuffixes.first(), QStringLiteral("ppt"));
        QCOMPARE(kKivoDocumentSuffixes.last(), QStringLiteral("txt"));
    }

    // The state picks between two texts of one trigger: locked or unlocked, or for the microphones
    // the plain text or the one ending in _by_host. Triggers without a text, and unknown ones,
    // give an empty string.
    void memberTriggerTexts_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("state");
        QTest::addColumn<QString>("key");
        QTest::newRow("lock") << kKivoMemberTriggerLockOrUnlockConference << true << "lock_conference_toast";
        QTest::newRow("unlock") << kKivoMemberTriggerLockOrUnlockConference << false << "unlock_conference_toast";
        QTest::newRow("lock failed") << kKivoMemberTriggerLockOrUnlockConferenceFailed << true << "lock_conference_failed";
        QTest::newRow("mics off") << kKivoMemberTriggerCloseAllMicrphone << true << "all_attendee_mic_off";
        QTest::newRow("mics off by host") << kKivoMemberTriggerCloseAllMicrphone << false << "all_attendee_mic_off_by_host";
        QTest::newRow("mics on by host") << kKivoMemberTriggerOpenAllMicrphone << false << "all_attendee_mic_on_by_host";
        QTest::newRow("cameras off") << kKivoMemberTriggerCloseAllCamera << true << "all_attendee_camera_off";
        QTest::newRow("failed has none") << kKivoMemberTriggerCloseAllMicrphoneFailed << true << "";
        QTest::newRow("camera control has none") << kKivoMemberTriggerAllowCameraControl << false << "";
        QTest::newRow("unknown") << "Close_all_micrphone" << true << "";
    }

    void memberTriggerTexts()
    {
        QFETCH(QString, trigger);
        QFETCH(bool, state);
        QFETCH(QString, key);
        initUiTexts(); // no translator: every entry holds its key
        QCOMPARE(kivoMemberTriggerText(trigger, state), key);
    }

    void sameTextDifferentConstants()
    {
        QCOMPARE(kKivoSettingsPageRecord, kKivoSettingsRecord);
        // Equal texts but two separate objects, so editing one constant does not change the other.
        QVERIFY(&kKivoSettingsPageRecord != &kKivoSettingsRecord);
        QCOMPARE(kKivoToolRecord, kKivoIconRecord);
        QCOMPARE(kKivoIconAbout, kKivoSettingsPageAbout);
        // Misspelt names are kept as they are.
        QCOMPARE(kKivoSettingsAppLanuchTime, QStringLiteral("app_lanuch_time"));
        QCOMPARE(kKivoSettingsHostMicrphone, QStringLiteral("host_micrphone"));
        QCOMPARE(kKivoIconUpgradingBg, kKivoImageUpgradingBg);
    }

    void collectorAddressComesFromTheDeployment()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The address stands in quotes in the file and is expected back without them, with its "="
        // and "&" intact.
        QVERIFY(KivoTestStart::useDeployment(
            dir.path(), "[deployment]\nanalytics_collector_url=\"http://collector.example/sa?project=production&token=0123456789abcdef\"\n"));
        QCOMPARE(kivoAnalyticsCollectorUrl(),
                 QStringLiteral("http://collector.example/sa?project=production&token=0123456789abcdef"));

        // Names a file that does not exist in the temporary directory. The variable has to be set
        // before the reload, which then finds no address, and the result is an empty string.
        qputenv("RILO_DEPLOYMENT_FILE", dir.filePath(QStringLiteral("missing.ini")).toLocal8Bit());
        kivoReloadDeployment();
        QCOMPARE(kivoAnalyticsCollectorUrl(), QString());
        KivoTestStart::dropDeployment();
    }
};

// Runs on a QCoreApplication, so no test here may create a widget or a pixmap.
QTEST_GUILESS_MAIN(TestKivoVocabularies)
#include "tst_kivovocabularies.moc"
