// The settings actions of the controller: feedback, log upload, upgrade check, language switch,
// signing another device out and the device list, on the data-collection library's test face.
#include "app/kivouitexts.h"
#include "services/upgrade/kivoupgradechecker.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/kivoutils/kivowindow.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "settings/kivosecurityinfomodel.h"
#include "settings/kivosettingscontainer.h"
#include "settings/kivosettingscontroller.h"
#include "settings/kivosettingsmodel.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoteststart.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Runs the settings controller's slots by name and emits the signals it listens to, then checks
// the notices, dialogs, journaled calls and device rows that result. A test scripts a reply first,
// makes the request, checks the state in between, and calls pump() to let the reply through. The
// service, its controller and the model live through the whole run, while scripts, journal and
// notices are cleared before each test. A test that changes the model therefore leaves that change
// to the next.
QStringList tipsOf(int type)
{
    // The list holds every notice of the wanted type, so comparing it with a one-element list also
    // proves that the tip was raised only once.
    QStringList texts;
    for (const KivoNoticeRecord &notice : KivoUtilsTesting::notices(QStringLiteral("top_tip"))) {
        if (notice.type == type)
            texts << notice.text;
    }
    return texts;
}

} // namespace

class TestKivoSettingsActions : public QObject
{
    Q_OBJECT

private:
    // Goes through m_misc on each call, so it can be used only once initTestCase() has set that
    // pointer.
    KivoSettingsController *controller() { return m_misc->settingsController(); }

    // The settings window with its pages, shown.
    KivoWindow *window()
    {
        KivoWindow *view = controller()->mainView();
        view->show();
        return view;
    }

private slots:
    // QtTest runs this once, before the first test and before the data functions that read the
    // kText_ strings. If a check fails here, none of the tests run.
    void initTestCase()
    {
        initUiTexts();
        m_misc = KivoTestStart::startAppMiscService();
        KivoCoreService::instance()->initAccountService();
        KivoAppDCTesting::pump();
        // m_misc is tested first because controller() dereferences it.
        QVERIFY(m_misc && controller());
        controller()->loadSettingsConfig();
    }

    // Runs before every test and every data row, so a scripted reply or journaled call left by one
    // cannot be counted in the next.
    void init()
    {
        KivoUtilsTesting::reset();
        KivoAppDCTesting::clearScripts();
        KivoAppDCTesting::clearJournal();
    }

    void emptyFeedbackSendsNothing()
    {
        window();
        QVERIFY(QMetaObject::invokeMethod(controller(), "onCommitFeedback", Q_ARG(int, 1), Q_ARG(QString, QString()),
                                          Q_ARG(QString, QString())));
        QCOMPARE(tipsOf(1), QStringList{ kText_feedback_question_hint });
        // The hint alone would not prove that nothing was sent; the journal does.
        QVERIFY(KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_user_commit_feedback")).isEmpty());

        // Blanks are a text: sent, and the window goes at once.
        KivoWindow *view = window();
        QVERIFY(QMetaObject::invokeMethod(controller(), "onCommitFeedback", Q_ARG(int, 2), Q_ARG(QString, QString()),
                                          Q_ARG(QString, QStringLiteral("  "))));
        // Counted before pump(): the slot itself makes the call, and the window is hidden without
        // waiting for the reply.
        QCOMPARE(KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_user_commit_feedback")).size(), 1);
        QVERIFY(!view->isVisible());
        // Delivers the pending reply here, so it does not arrive during the next test.
        KivoAppDCTesting::pump();
    }

    // Code 0 gives a tip of type 2, the two failures give type 3. -10601 has a text of its own,
    // while another code such as 7 is put into the general failure text.
    void logUpload_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::newRow("uploaded") << 0 << kText_log_uploaded << 2;
        QTest::newRow("limit reached") << -10601 << kText_log_upload_limited << 3;
        QTest::newRow("failed") << 7 << kText_log_upload_fail_p.arg(7) << 3;
    }

    void logUpload()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QFETCH(int, type);
        window();
        KivoSettingsContainer *container = controller()->container();
        // The reply is scripted before the slot runs, so it is ready when the request asks for it.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::LogUpload, KivoAppDCScript::error(code));
        QVERIFY(QMetaObject::invokeMethod(controller(), "onUploadLogRequested"));
        // Between request and reply the pages are disabled and the progress notice is up; the
        // reply enables them again, for failures as well as for success.
        QVERIFY(!container->isEnabled());
        QCOMPARE(KivoUtilsTesting::noticeTexts(QStringLiteral("progress_hud")), QStringList{ kText_log_uploading });
        KivoAppDCTesting::pump();
        QTRY_VERIFY(container->isEnabled());
        QCOMPARE(tipsOf(type), QStringList{ text });
    }

    // Two requests and two results must give one notice. A connection made per request would
    // report twice on the first result, and one that outlived its result would report again on the
    // second.
    void upgradeCheckReportsOnce()
    {
        window();
        KivoUpgradeChecker *checker = m_misc->upgradeChecker();
        QVERIFY(checker);
        QVERIFY(QMetaObject::invokeMethod(controller(), "onUpgradeCheckResponse"));
        QVERIFY(QMetaObject::invokeMethod(controller(), "onUpgradeCheckResponse"));
        // Drops what the requests themselves raised, so only notices caused by the results are
        // compared.
        KivoUtilsTesting::clearNotices();
        emit checker->checkFinished(false, false, 0);
        emit checker->checkFinished(false, false, 0);
        QCOMPARE(KivoUtilsTesting::noticeTexts(QStringLiteral("top_text_hud")), QStringList{ kText_update_newest });
        KivoAppDCTesting::pump();
    }

    void currentLanguageAsksNothing()
    {
        KivoWindow *view = window();
        KivoLogCapture log;
        QVERIFY(QMetaObject::invokeMethod(controller(), "onCurrentLanguageChanged",
                                          Q_ARG(int, controller()->model()->currentLanguage())));
        QVERIFY(log.contains("language wanted is current language"));
        QVERIFY(!KivoUtilsTesting::findDialog(QStringLiteral("dialog_common"), view));

        // Picks a value that always differs from the current one: 0 when the current is 2,
        // otherwise 2.
        const int other = controller()->model()->currentLanguage() == 2 ? 0 : 2;
        QVERIFY(QMetaObject::invokeMethod(controller(), "onCurrentLanguageChanged", Q_ARG(int, other)));
        QVERIFY(KivoUtilsTesting::findDialog(QStringLiteral("dialog_common"), view));
        QVERIFY(KivoUtilsTesting::clickDialogButton(QStringLiteral("dialog_common"), kText_cancel, view));
        // Cancelling must leave the language alone, which also keeps the shared model unchanged
        // for later tests.
        QVERIFY(controller()->model()->currentLanguage() != other);
    }

    void signingAnotherDeviceOut()
    {
        KivoWindow *view = window();
        KivoSettingsContainer *container = controller()->container();
        KivoSecurityInfoModel *devices = controller()->model()->securityInfoModel();
        // The model is shared by the whole run, so the test starts from an empty list.
        devices->setDevices({});
        // This installation's row is the one with its id, exactly.
        QVERIFY(!m_misc->deviceGuid().isEmpty());
        QVERIFY(devices->isLocalDevice(m_misc->deviceGuid()));
        // The added "x" makes the id differ even if upper-casing changes nothing.
        QVERIFY(!devices->isLocalDevice(m_misc->deviceGuid().toUpper() + QStringLiteral("x")));
        QVERIFY(!devices->isLocalDevice(QString()));

        // A failed sign-out keeps the rows and enables the pages again.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserKickoutDevice, KivoAppDCScript::error(5));
        // The signal leads to a confirm dialog; the container is found disabled after the confirm
        // button is clicked.
        emit devices->kickoutDevice(QStringLiteral("phone-1"));
        QVERIFY(KivoUtilsTesting::clickDialogButton(QStringLiteral("dialog_common"), kText_confirm, view));
        QVERIFY(!container->isEnabled());
        KivoAppDCTesting::pump();
        QTRY_VERIFY(container->isEnabled());
        QCOMPARE(tipsOf(3), QStringList{ kText_device_manager_kickout_failed });
        // The list is fetched again only after a successful sign-out.
        QVERIFY(KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_user_get_device")).isEmpty());

        // A successful one fetches the list again.
        const QByteArray list = R"({"data":[{"id":1,"device_id":"pc","device_name":"Desk","platform":1},
                                            {"id":2,"device_id":"p2","device_classify":"1","platform":8}]})";
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserKickoutDevice, KivoAppDCScript::error(0));
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserDevice, KivoAppDCScript::payload(list));
        QSignalSpy updated(devices, &KivoSecurityInfoModel::dataUpdated);
        emit devices->kickoutDevice(QStringLiteral("phone-1"));
        QVERIFY(KivoUtilsTesting::clickDialogButton(QStringLiteral("dialog_common"), kText_confirm, view));
        KivoAppDCTesting::pump();
        // The list query is made in answer to the sign-out reply, so its own reply needs the
        // second pump() below.
        QTRY_COMPARE(KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_user_get_device")).size(), 1);
        KivoAppDCTesting::pump();
        QTRY_COMPARE(updated.count(), 1);
        QCOMPARE(devices->rowCount(), 2);
        // The second row gives device_classify as the string "1", and it must be read as the
        // number 1.
        QCOMPARE(devices->device(1).deviceClassify, 1);
        QVERIFY(container->isEnabled());

        // A failed query leaves the rows.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserDevice, KivoAppDCScript::error(9));
        // True although the reply will be an error: the result tells of the request, not of its
        // outcome.
        QVERIFY(controller()->updateDevicesInfo());
        KivoAppDCTesting::pump();
        QCOMPARE(devices->rowCount(), 2);
    }

private:
    // Set once in initTestCase() and used by every test; this class does not delete it.
    KivoAppMiscService *m_misc = nullptr;
};

QTEST_MAIN(TestKivoSettingsActions)
#include "tst_kivosettingsactions.moc"
