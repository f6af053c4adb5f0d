// The personal-centre controller on the data-collection library's embedded default (local
// store, deterministic test face): input checks before any request, the code countdown, the
// reply tables, the organisation requests, and binding, password and name changes that the
// local backend answers (codes read from the local outbox).

#include "app/kivouitexts.h"
#include "home/kivoaccountcontrollermanager.h"
#include "personalcenter/kivoaccountbindpage.h"
#include "personalcenter/kivoforgetpasswordpage.h"
#include "personalcenter/kivopersonalcentercontroller.h"
#include "personalcenter/kivopersonalcenterwindow.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/oscompat/kivopaths.h"
#include "platform/oscompat/kivotimescale.h"
#include "services/kivoaccountservice.h"
#include "services/kivocoreservice.h"
#include "tests/services/kivoservicetestsupport.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoscopedtimescale.h"
#include "tests/support/kivoteststart.h"
#include "tests/support/kivotestwait.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The demo login that init() uses. The login and the stored password carry over from one test to
// the next, so a test that changes the password has to end on this one.
const QString kDemoMail = QStringLiteral("demo@rilo.invalid");
const QString kDemoPassword = QStringLiteral("Demo2026pass");

// The code last written to the outbox for that target.
QString lastCode(const QString &target)
{
    // The outbox may not exist before a first code has been sent. An empty result therefore means
    // no code, and callers check for it before typing.
    QFile outbox(kivoUserDataFolder() + "/misc/verification-outbox.txt");
    if (!outbox.open(QIODevice::ReadOnly))
        return QString();
    QString code;
    // The loop runs to the end without a break, so with several codes for one target the last line
    // wins. That matters when a target is asked for more than once.
    for (const QString &line : QString::fromUtf8(outbox.readAll()).split('\n')) {
        const QString marker = " " + target + ": ";
        const int at = line.indexOf(marker);
        if (at >= 0)
            code = line.mid(at + marker.size()).trimmed();
    }
    return code;
}

// Usable only after initTestCase() has called initAccountService(), since it asks the core service
// for the account service anew on each call.
KivoAccountService *accountService()
{
    return KivoCoreService::instance()->accountService();
}

} // namespace

// Tests the controller through its real window: a test emits a window signal or clicks a button,
// calls deliver() to let the answers arrive, then reads fields, notices and the journal of library
// calls. Every test and data row gets a new controller and window from init(), and cleanup()
// removes both. The login, the account model and the backend's data outlive them, so changes made
// there reach the tests declared later, because Qt Test runs the slots in declaration order.
class TestKivoPersonalCenterController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void viewAndFlags();
    void checksBeforeSending_data();
    void checksBeforeSending();
    void codeCountdownAndClearing();
    void codeRequestErrors_data();
    void codeRequestErrors();
    void resetReplies_data();
    void resetReplies();
    void joiningNeedsAMobileNumber();
    void organizationReplies_data();
    void organizationReplies();
    void bindMailWithCodeFromOutbox();
    void bindMobileWithPassword();
    void changePasswordAndName();

private:
    // Takes the index that showPage() uses: 0 is the main page, 1 and 2 bind a mobile number and a
    // mail address, 3 changes the password with the old one, 4 resets it by mobile code. Pages are
    // reachable here whether or not they are the current one.
    QWidget *page(int index) const
    {
        auto *content = m_window->findChild<QWidget *>("content");
        return qobject_cast<QStackedLayout *>(content->layout())->widget(index);
    }
    // Searches below one page because names such as edit_password and edit_account occur on
    // several pages. A search from the window would return whichever comes first.
    KivoLineEdit *field(int pageIndex, const QString &name) const
    {
        return page(pageIndex)->findChild<KivoLineEdit *>(name);
    }
    // Works for hidden pages as well, which lets a test compare the buttons of two pages or click
    // one that is not on show.
    KivoToolButton *codeButton(int pageIndex) const
    {
        return page(pageIndex)->findChild<KivoToolButton *>("btn_verify_code_request");
    }
    // Holds the tips since the last clearNotices(), which init() calls last, so a size of 1 means
    // that the test itself caused exactly one tip.
    QList<KivoNoticeRecord> tips() const { return KivoUtilsTesting::notices("top_tip"); }
    // Requests a code on a bind or reset page (the account field must hold the target).
    void requestCode(int pageIndex)
    {
        // The click sends the request and deliver() brings the answer in, so on return the
        // countdown has started or the error has been shown, and the outbox can be read.
        codeButton(pageIndex)->click();
        deliver();
    }

    // Lives as long as the test object, so the deployment written in initTestCase() stays on disk
    // through all tests and is removed at the end.
    QTemporaryDir m_deployment;
    // Guarded pointers turn null when the object is destroyed elsewhere. cleanup() depends on this
    // to see that the window is gone.
    QPointer<KivoPersonalCenterController> m_controller;
    QPointer<KivoPersonalCenterWindow> m_window;
};

void TestKivoPersonalCenterController::initTestCase()
{
    // Has to run before the _data functions, which copy the kText_ strings into their rows.
    initUiTexts();
    // The deployment is in place before the services start, and it carries the demo password that
    // init() logs in with.
    QVERIFY(KivoTestStart::useDeployment(m_deployment.path(),
                                         "[deployment]\nlocal_demo_password=" + kDemoPassword.toUtf8() + "\n"));
    QVERIFY(KivoTestStart::startAppMiscService());
    KivoCoreService::instance()->initAccountService();
    // Shrunk delays (a code's life among them) are stretched in a slower build, so that a code
    // outlives the password hashing between its request and its use there too.
    kivoSetTimeScale(kivoTestTimeScale(0.01));
}

// Gives each test the same start: a logged-in demo account, a shown window with all optional rows,
// and an empty journal and notice list.
void TestKivoPersonalCenterController::init()
{
    KivoUtilsTesting::reset();
    // Message boxes are answered from a queue instead of waiting for a user. A queued 1 declines,
    // and with nothing queued the box counts as confirmed.
    KivoUtilsTesting::setScriptedMessageBoxes(true);
    // Must come before mainView(true), because the feature bits decide which rows the window is
    // built with.
    KivoAppDCTesting::setFeatureBits(0xFFFFFFFFu);
    // Replaces the elapsed seconds that codeCountdownAndClearing() leaves set, so they cannot show
    // up in a later test's countdown.
    KivoAppDCTesting::setCountdown(-1);
    KivoAccountService *account = accountService();
    // The login normally survives from the test before, so the request is sent only when it is
    // missing. The callback is empty because the result is read from isLogined() after delivery.
    if (!account->isLogined()) {
        QVERIFY(account->loginWithMail(kDemoMail, kDemoPassword, this, [](int, QString, QString, QVariantMap, int) {}));
        deliver();
        QVERIFY(account->isLogined());
    }
    QVERIFY(account->currentAccount());
    m_controller = kivoAccountControllerManager()->controller<KivoPersonalCenterController>(true);
    QWidget *view = m_controller->mainView(true);
    QVERIFY(view);
    view->show();
    m_window = view->findChild<KivoPersonalCenterWindow *>();
    QVERIFY(m_window);
    // Whatever opening the view has started is delivered first and the records are cleared
    // afterwards. In the other order late calls would be counted as the test's own, and checks
    // such as an empty journal would fail.
    deliver();
    KivoAppDCTesting::clearJournal();
    KivoUtilsTesting::clearNotices();
}

void TestKivoPersonalCenterController::cleanup()
{
    // A test may have closed the view or lost the controller already, so both are reached through
    // guarded pointers.
    if (m_controller)
        m_controller->closeMainView();
    // The window is destroyed some time after the close, so the event loop has to run until the
    // pointer is null. Only then is the controller deleted, and the next init() gets a new one.
    QTRY_VERIFY(!m_window);
    delete m_controller.data();
    deliver();
    // Drops scripted replies that no request has used up. Left in place, they would answer a
    // request of the next test.
    KivoAppDCTesting::clearScripts();
}

// Checks the view as init() builds it with all bits set, then closes it and builds a second one
// with none, since the bits take effect only when a window is made.
void TestKivoPersonalCenterController::viewAndFlags()
{
    // With false the call returns the view that init() made, where true may build a new one.
    QWidget *view = m_controller->mainView(false);
    QCOMPARE(view->windowModality(), Qt::ApplicationModal);
    QCOMPARE(view->objectName().isEmpty(), false);
    // Preference bits 16 and 4: edition row and leave button, WeChat row.
    QVERIFY(m_window->findChild<QLabel *>("label_app_version"));
    QVERIFY(m_window->findChild<QWidget *>("container_security_wechat"));
    // Filled on load.
    QCOMPARE(m_window->findChild<QLabel *>("label_account_mail")->text(),
             accountService()->currentAccount()->m_email);
    m_controller->showBindMobilePage();
    QCOMPARE(m_window->currentPageIndex(), 1);

    // Without those bits the next window has neither.
    m_controller->closeMainView();
    QTRY_VERIFY(!m_window);
    // Set between the old window's end and the new one's creation. An existing window would not
    // lose its rows.
    KivoAppDCTesting::setFeatureBits(0);
    m_window = m_controller->mainView(true)->findChild<KivoPersonalCenterWindow *>();
    QVERIFY(!m_window->findChild<QLabel *>("label_app_version"));
    QVERIFY(!m_window->findChild<QWidget *>("container_security_wechat"));
    QCOMPARE(m_window->findChild<QLabel *>("label_account_mail")->text(),
             accountService()->currentAccount()->m_email);
}

// The number of strings in "input" selects the route in checksBeforeSending(): three for the pages
// 3 and 4, two for binding with a password, one for a code request. Several rows break two rules
// at once to fix which check comes first.
void TestKivoPersonalCenterController::checksBeforeSending_data()
{
    QTest::addColumn<int>("pageIndex");
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QString>("text");
    // "abc1234" has 7 characters and the new pair "12" and "34" is too short and unequal as well.
    // The error has to appear at the old password, which is therefore checked first.
    QTest::newRow("old password of 7, new also bad")
        << 3 << QStringList{"abc1234", "12", "34"} << "edit_origin_password" << kText_pwd_length_error;
    // With 9 characters the length is not what fails here. The underscore is refused, and with the
    // same text as a wrong length.
    QTest::newRow("old password with a sign") << 3 << QStringList{"abc_12345", "abcd1234", "abcd1234"}
                                              << "edit_origin_password" << kText_pwd_length_error;
    // "1234" and "12345" are both malformed, yet the expected text is the one for unequal input,
    // so equality is tested before the format.
    QTest::newRow("differs and malformed")
        << 3 << QStringList{"abcd1234", "1234", "12345"} << "edit_password" << kText_pwd_inconsistent;
    // Eight characters and equal, so only the missing letter can be the reason. The next row is
    // the same case with the digit missing.
    QTest::newRow("all digits") << 3 << QStringList{"abcd1234", "12345678", "12345678"} << "edit_password"
                                << kText_pwd_format_error;
    QTest::newRow("all letters") << 3 << QStringList{"abcd1234", "abcdefgh", "abcdefgh"} << "edit_password"
                                 << kText_pwd_format_error;
    // On the reset page the first string is the code, not an old password. The new pair differs
    // only in its last character.
    QTest::newRow("reset: differs") << 4 << QStringList{"123456", "abcd1234", "abcd1235"} << "edit_password"
                                    << kText_pwd_inconsistent;
    // "abc123" mixes letters and digits but has only 6 characters. A new password that is too
    // short gets the format text, whereas an old password gets the length text.
    QTest::newRow("bind: too short") << 1 << QStringList{"abc123", "abc123"} << "edit_password"
                                     << kText_pwd_format_error;
    QTest::newRow("mobile code: letters") << 1 << QStringList{"1380000abc"} << "edit_account"
                                          << kText_phone_format_error;
    QTest::newRow("mail code: no domain") << 2 << QStringList{"sam@rilo"} << "edit_account"
                                          << kText_mail_format_error;
}

// Every row has to end with an error at one field and with nothing sent.
void TestKivoPersonalCenterController::checksBeforeSending()
{
    QFETCH(int, pageIndex);
    QFETCH(QStringList, input);
    QFETCH(QString, fieldName);
    QFETCH(QString, text);
    m_window->showPage(pageIndex);
    // Emitting the window's signal hands the strings straight to the controller. Typing them would
    // bring in the page's own rules, and the controller's check might not be reached.
    if (pageIndex == 3) {
        emit m_window->changePasswordByOriginRequest(input.at(0), input.at(1), input.at(2));
    } else if (pageIndex == 4) {
        emit m_window->changePasswordByMobileRequest(input.at(0), input.at(1), input.at(2));
    } else if (input.size() == 2) {
        emit m_window->bindMobileWithPasswordRequest(input.at(0), input.at(1));
    } else {
        // The account field's own rule would refuse these while typing.
        field(pageIndex, "edit_account")->lineEdit()->setText(input.at(0));
        codeButton(pageIndex)->click();
    }
    deliver();
    // The field's name comes from the data row, so a misspelt name fails here instead of crashing
    // on a null pointer below.
    KivoLineEdit *target = field(pageIndex, fieldName);
    QVERIFY(target);
    QVERIFY(target->isErrorTipsVisible());
    QCOMPARE(target->errorTipsText(), text);
    // The check has to come before both the request and the busy notice, so neither may have left
    // a trace.
    QCOMPARE(KivoAppDCTesting::journal().size(), 0);
    QVERIFY(KivoUtilsTesting::notices("progress_hud").isEmpty());
}

// Follows one code request through its countdown to the end, then starts it again for each of the
// three ways of stopping it early.
void TestKivoPersonalCenterController::codeCountdownAndClearing()
{
    // Whole-second ticks: no tick can come between the answer and the first count's checks,
    // however slowly the answers are delivered.
    const KivoScopedTimeScale wholeSeconds(1.0);
    m_window->showPage(1);
    QTest::keyClicks(field(1, "edit_account")->lineEdit(), "13911110001");
    requestCode(1);
    QCOMPARE(KivoAppDCTesting::callsOf("kivo_appdc_user_request_mobile_code").size(), 1);
    QCOMPARE(KivoUtilsTesting::notices("progress_hud").last().text, kText_verifcation_code_sending);
    KivoToolButton *mobile = codeButton(1);
    KivoToolButton *mail = codeButton(2);
    // The full 60 seconds show as soon as the answer is in, before the first tick.
    QCOMPARE(mobile->text(), QString("60s"));
    QVERIFY(!mobile->isEnabled());
    QCOMPARE(codeButton(4)->text(), QString("60s")); // the same action on the reset page

    // The library reports the seconds since the request.
    KivoAppDCTesting::setCountdown(12);
    // The button shows what is left of 60 seconds: 60 - 12 = 48. The mail button keeps its first
    // text meanwhile, as the running countdown belongs to the mobile code.
    QTRY_COMPARE(mobile->text(), QString("48s"));
    QVERIFY(!mobile->isEnabled());
    QCOMPARE(mail->text(), kText_get_veri_code_p);
    KivoAppDCTesting::setCountdown(60);
    // At 60 elapsed seconds nothing is left and a code may be requested again. Both buttons change
    // to that text, although no mail code was requested here.
    QTRY_COMPARE(mobile->text(), kText_request_again);
    QVERIFY(mobile->isEnabled());
    QCOMPARE(mail->text(), kText_request_again);
    QVERIFY(mail->isEnabled());

    // Back, a page change and closing the view each stop a running countdown at once.
    const std::function<void()> clearers[] = {
        [this] { m_window->findChild<KivoToolButton *>("btn_page_back")->click(); },
        [this] { m_window->showPage(4); },
        [this] { m_controller->mainView(false)->close(); },
    };
    // The order matters: closing the view destroys the window, so it comes last and the loop ends
    // once the window is gone.
    for (const auto &clear : clearers) {
        // Set before the request so that the first tick already gives 60 - 5 = 55.
        KivoAppDCTesting::setCountdown(5);
        m_window->showPage(1);
        QLineEdit *number = field(1, "edit_account")->lineEdit();
        // One way of stopping may empty the field and another may keep the number. Typing into a
        // filled field would append to it and give an invalid number.
        if (number->text().isEmpty())
            QTest::keyClicks(number, "13911110001");
        requestCode(1);
        QTRY_COMPARE(mobile->text(), QString("55s"));
        clear();
        // A plain QCOMPARE on purpose: the text must have changed within the call itself, without
        // waiting for another tick.
        QCOMPARE(mobile->text(), kText_get_veri_code_p);
        QVERIFY(mobile->isEnabled());
        QCOMPARE(mail->text(), kText_get_veri_code_p);
        if (!m_window)
            break;
    }
    // The timer is a child of the controller, so it can outlast the window and has to be stopped
    // explicitly. With the window already gone the first half decides.
    QVERIFY(!m_window || !m_controller->findChild<QTimer *>()->isActive());
}

// The same error number can mean different things for the two kinds of code: 6 reads as "already
// bound" for a mobile number but as a plain sending failure for mail, where 7 has that meaning.
// The last row uses 5 for the fallback text.
void TestKivoPersonalCenterController::codeRequestErrors_data()
{
    QTest::addColumn<bool>("mail");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("mail 7") << true << 7 << kText_mail_bind_already;
    QTest::newRow("mail 6") << true << 6 << kText_verification_code_sent_failed;
    QTest::newRow("mobile 6") << false << 6 << kText_phone_binded_already;
    QTest::newRow("mobile 10008") << false << 10008 << kText_verification_code_error;
    QTest::newRow("mail 30001") << true << 30001 << kText_operation_too_frequent;
    QTest::newRow("mobile -10001") << false << -10001 << kText_operation_too_frequent;
    QTest::newRow("mobile other") << false << 5 << kText_verification_code_sent_failed;
}

void TestKivoPersonalCenterController::codeRequestErrors()
{
    QFETCH(bool, mail);
    QFETCH(int, error);
    QFETCH(QString, text);
    const int pageIndex = mail ? 2 : 1;
    m_window->showPage(pageIndex);
    QTest::keyClicks(field(pageIndex, "edit_account")->lineEdit(), mail ? "new1@rilo.invalid" : "13911110002");
    // Has to be set before the click, since it replaces the answer to the next request of this
    // kind.
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserVerificationCode, KivoAppDCScript::error(error));
    requestCode(pageIndex);
    QCOMPARE(tips().size(), 1);
    QCOMPARE(tips().last().type, 0);
    QCOMPARE(tips().last().text, text);
    QCOMPARE(tips().last().duration, 3000);
    QCOMPARE(tips().last().targetName, QString("container"));
    // A failed request must not start the countdown, so the button can be used again at once.
    QCOMPARE(codeButton(pageIndex)->text(), kText_get_veri_code_p);
    QVERIFY(codeButton(pageIndex)->isEnabled());

    // The other kind of code on this page is no code at all: only a log line.
    KivoLogCapture log;
    // The first request is already in the journal, so it is emptied to show that the second click
    // adds nothing.
    KivoAppDCTesting::clearJournal();
    // click() also works on a button of a hidden page. The current page stays as it was, and the
    // controller finds that this kind of code does not belong to it.
    codeButton(mail ? 1 : 2)->click();
    deliver();
    QVERIFY(log.contains("unknown verification code source"));
    QCOMPARE(KivoAppDCTesting::journal().size(), 0);
}

// Rows with pageError show the message at the code field and no tip, so their tip columns hold
// only the fillers -1 and an empty string.
void TestKivoPersonalCenterController::resetReplies_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("pageError");
    QTest::addColumn<int>("tipType");
    QTest::addColumn<QString>("tipText");
    QTest::newRow("3") << 3 << true << -1 << QString();
    QTest::newRow("-2") << -2 << true << -1 << QString();
    // The same text as the page error above, but this number brings it as a tip and leaves the
    // field unmarked.
    QTest::newRow("10008") << 10008 << false << 0 << kText_verification_code_error;
    QTest::newRow("10006") << 10006 << false << 3 << kText_modify_failed;
}

void TestKivoPersonalCenterController::resetReplies()
{
    QFETCH(int, error);
    QFETCH(bool, pageError);
    QFETCH(int, tipType);
    QFETCH(QString, tipText);
    m_window->showPage(4);
    // The reset page takes the number from the account, which is why the code can be requested
    // without typing one.
    QCOMPARE(m_window->currentAccountInput(), accountService()->currentAccount()->m_cellphone);
    requestCode(4);
    QCOMPARE(KivoAppDCTesting::callsOf("kivo_appdc_user_request_mobile_code").size(), 1);
    KivoUtilsTesting::clearNotices();
    // The reply is scripted, so "123456" need not match the code in the outbox. It only has to
    // pass the checks made before sending.
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserResetPassword, KivoAppDCScript::error(error));
    emit m_window->changePasswordByMobileRequest("123456", "abcd1234", "abcd1234");
    // Read before deliver(), which shows that the busy notice appears while the request is still
    // under way.
    QCOMPARE(KivoUtilsTesting::notices("progress_hud").last().text, kText_saving);
    deliver();
    // No failure leaves the page, so the user can correct the input.
    QCOMPARE(m_window->currentPageIndex(), 4);
    KivoLineEdit *code = field(4, "edit_verify_code");
    QCOMPARE(code->isErrorTipsVisible(), pageError);
    if (pageError) {
        QCOMPARE(code->errorTipsText(), kText_verification_code_error);
        QVERIFY(tips().isEmpty());
    } else {
        QCOMPARE(tips().size(), 1);
        QCOMPARE(tips().last().type, tipType);
        QCOMPARE(tips().last().text, tipText);
    }
}

void TestKivoPersonalCenterController::joiningNeedsAMobileNumber()
{
    auto account = accountService()->currentAccount();
    const QString mobile = account->m_cellphone;
    // Changes the account model shared by all tests, so the number is kept above and put back at
    // the end.
    account->m_cellphone.clear();
    // Declines the first prompt, which must leave the window on page 0. The second request finds
    // the queue empty, counts as confirmed and leads to the bind page.
    KivoUtilsTesting::enqueueMessageBoxAnswer(1);
    emit m_window->organizationStateUpdate(0, QString("Rilo Demo Company"));
    QCOMPARE(KivoUtilsTesting::noticeTexts("message_box"), QStringList{kText_bind_phone_alert_msg});
    QCOMPARE(m_window->currentPageIndex(), 0);
    emit m_window->organizationStateUpdate(0, QString("Rilo Demo Company"));
    QCOMPARE(m_window->currentPageIndex(), 1);
    deliver();
    // Confirming the prompt only opens the bind page. The join itself is not sent later on its
    // own.
    QVERIFY(KivoAppDCTesting::callsOf("kivo_appdc_organization_join").isEmpty());
    QVERIFY(KivoUtilsTesting::notices("progress_hud").isEmpty());
    account->m_cellphone = mobile;
}

// requestType is 0 for joining, 1 for leaving and 2 for withdrawing an application. Errors with a
// text of their own give a tip of type 0, and the fallback for each request gives type 3. The text
// for 10009 depends on the request.
void TestKivoPersonalCenterController::organizationReplies_data()
{
    QTest::addColumn<int>("requestType");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("tipType");
    QTest::addColumn<QString>("tipText");
    QTest::newRow("join 10009") << 0 << 10009 << 0 << kText_in_company_already;
    QTest::newRow("join 40002") << 0 << 40002 << 0 << kText_company_not_existed;
    QTest::newRow("join other") << 0 << 1 << 3 << kText_application_submit_failed;
    QTest::newRow("leave 10004") << 1 << 10004 << 0 << kText_not_in_a_company;
    QTest::newRow("leave other") << 1 << 1 << 3 << kText_quit_company_failed;
    QTest::newRow("withdraw 10009") << 2 << 10009 << 0 << kText_cancel_failed_in_company_already;
    QTest::newRow("withdraw 40002") << 2 << 40002 << 0 << kText_company_not_existed;
    QTest::newRow("withdraw other") << 2 << 1 << 3 << kText_cancel_failed;
}

void TestKivoPersonalCenterController::organizationReplies()
{
    QFETCH(int, requestType);
    QFETCH(int, error);
    QFETCH(int, tipType);
    QFETCH(QString, tipText);
    // Indexed by requestType, so the entries must keep the order join, leave, withdraw. A wrong
    // entry would script a reply that the request never takes.
    const KivoAppDCReply kinds[] = {KivoAppDCReply::OrganizationJoin, KivoAppDCReply::OrganizationLeave,
                                    KivoAppDCReply::OrganizationCancelJoin};
    KivoAppDCTesting::scriptNext(kinds[requestType], KivoAppDCScript::error(error));
    // Only joining carries a value, the organisation's name. The other two send an empty QVariant.
    emit m_window->organizationStateUpdate(requestType, requestType == 0 ? QVariant("Nowhere Inc") : QVariant());
    QCOMPARE(KivoUtilsTesting::notices("progress_hud").size(), 1);
    deliver();
    QCOMPARE(tips().size(), 1);
    QCOMPARE(tips().last().type, tipType);
    QCOMPARE(tips().last().text, tipText);
    // A failed join goes back to the name editor.
    auto *organization = m_window->findChild<QWidget *>("container_organization");
    if (requestType == 0)
        QCOMPARE(qobject_cast<QStackedLayout *>(organization->layout())->currentIndex(), 2);
}

void TestKivoPersonalCenterController::bindMailWithCodeFromOutbox()
{
    const QString address = "bound@rilo.invalid";
    // With a password set, the bind page finishes in one step, and its verify button binds
    // directly. The flag has to be set before showPage(), which passes it on to the page.
    accountService()->currentAccount()->m_passwordSet = true;
    m_window->showPage(2);
    QTest::keyClicks(field(2, "edit_account")->lineEdit(), address);
    requestCode(2);
    const QString code = lastCode(address);
    QVERIFY(!code.isEmpty());

    // A wrong code: the page shows it at the code field.
    QTest::keyClicks(field(2, "edit_verify_code")->lineEdit(), "000000" == code ? "111111" : "000000");
    page(2)->findChild<KivoToolButton *>("btn_verify")->click();
    QCOMPARE(KivoUtilsTesting::notices("progress_hud").last().text, kText_binding);
    deliver();
    QCOMPARE(field(2, "edit_verify_code")->errorTipsText(), kText_verification_code_error);
    QCOMPARE(m_window->currentPageIndex(), 2);

    // keyClicks() adds to what is there, so the wrong code has to go first. The right code still
    // works after one failed attempt.
    field(2, "edit_verify_code")->lineEdit()->clear();
    QTest::keyClicks(field(2, "edit_verify_code")->lineEdit(), code);
    page(2)->findChild<KivoToolButton *>("btn_verify")->click();
    deliver();
    QCOMPARE(tips().last().type, 2);
    QCOMPARE(tips().last().text, kText_bind_succeeded);
    QCOMPARE(m_window->currentPageIndex(), 0);
    // Success has to reach both the account model and the label that shows it.
    QCOMPARE(accountService()->currentAccount()->m_email, address);
    QCOMPARE(m_window->findChild<QLabel *>("label_account_mail")->text(), address);
}

// Goes through the two-step form: the code is verified first, and only then does the page ask for
// a password and send the binding.
void TestKivoPersonalCenterController::bindMobileWithPassword()
{
    const QString number = "13922223333";
    // An account without a password yet: the binding sets its first one (it sets the demo
    // password again).
    QVERIFY(KivoLocalBackend::exec("UPDATE members SET pwd_salt = NULL, pwd_hash = NULL WHERE id = ?",
                                   {KivoLocalBackend::kDemoUserId}));
    // The model keeps its own copy of this state, so clearing the database row alone would leave
    // the page in its one-step form.
    accountService()->currentAccount()->m_passwordSet = false;
    m_window->showPage(1);
    auto *bind = qobject_cast<KivoAccountBindPage *>(page(1));
    QTest::keyClicks(field(1, "edit_account")->lineEdit(), number);
    requestCode(1);
    // Any plus sign in the country code is removed and one is put in front, so both "86" and "+86"
    // give "+86 13922223333", the form in which the outbox names a mobile target.
    const QString code = lastCode("+" + bind->countryCode().remove('+') + " " + number);
    QVERIFY(!code.isEmpty());
    QTest::keyClicks(field(1, "edit_verify_code")->lineEdit(), code);
    bind->findChild<KivoToolButton *>("btn_verify")->click();
    deliver();
    QCOMPARE(bind->currentStep(), 1);

    QTest::keyClicks(field(1, "edit_password")->lineEdit(), kDemoPassword);
    QTest::keyClicks(field(1, "edit_once_password")->lineEdit(), kDemoPassword);
    bind->findChild<KivoToolButton *>("btn_finish")->click();
    deliver();
    QCOMPARE(tips().last().text, kText_bind_succeeded);
    QCOMPARE(accountService()->currentAccount()->m_cellphone, number);
    // The label reads country code, hyphen, number. section('-', 1) takes all after the first
    // hyphen: "86-13922223333" gives "13922223333".
    QCOMPARE(m_window->findChild<QLabel *>("label_account_mobile")->text().section('-', 1), number);
    // The request carried the password as JSON, and no log line shows it.
    const QList<KivoAppDCCall> binds = KivoAppDCTesting::callsOf("kivo_appdc_user_bind_mobile");
    // Verifying the code in the first step must not count as a binding, so there is exactly one
    // call.
    QCOMPARE(binds.size(), 1);
    QCOMPARE(binds.first().args.value(1).toString(), "{\"password\":\"" + kDemoPassword + "\"}");
}

void TestKivoPersonalCenterController::changePasswordAndName()
{
    // Capturing starts before the first password is sent, so the check further down covers the
    // refused one too.
    KivoLogCapture log;
    m_window->showPage(3);
    // A wrong current password shows the backend's answer at the current-password field.
    emit m_window->changePasswordByOriginRequest("wrong1234", "abcd1234", "abcd1234");
    deliver();
    QCOMPARE(field(3, "edit_origin_password")->errorTipsText(), kText_pwd_error);
    QCOMPARE(m_window->currentPageIndex(), 3);

    // Change and change back.
    const QStringList steps[] = {{kDemoPassword, "Fresh2026pass"}, {"Fresh2026pass", kDemoPassword}};
    // The second step works only if the first has really replaced the stored password, and it
    // brings back the demo password. The new password is passed twice, as the entry and its
    // repetition.
    for (const QStringList &step : steps) {
        // Success returns to page 0, so the page has to be opened again for each step.
        m_window->showPage(3);
        KivoUtilsTesting::clearNotices();
        emit m_window->changePasswordByOriginRequest(step.at(0), step.at(1), step.at(1));
        deliver();
        QCOMPARE(tips().size(), 1);
        QCOMPARE(tips().last().text, kText_modify_succeeded);
        QCOMPARE(m_window->currentPageIndex(), 0);
        QCOMPARE(KivoUtilsTesting::notices("progress_hud").last().text, kText_saving);
    }
    for (const QString &line : log.lines()) {
        QVERIFY2(!line.contains(kDemoPassword) && !line.contains("Fresh2026pass") && !line.contains("wrong1234"),
                 qPrintable(line));
    }

    // The display name: no busy notice, a tip and the new name.
    KivoUtilsTesting::clearNotices();
    emit m_window->accountNameUpdate("Road Runner");
    // Checked before deliver(), while the request is still open and a busy notice would already
    // have been recorded.
    QVERIFY(KivoUtilsTesting::notices("progress_hud").isEmpty());
    deliver();
    QCOMPARE(tips().last().type, 2);
    QCOMPARE(tips().last().text, kText_modify_succeeded);
    QCOMPARE(m_window->findChild<QLabel *>("label_account_name")->text(), QString("Road Runner"));
    // A name of spaces alone is refused with a failure tip of type 3, after the tip of type 2 for
    // the valid name.
    emit m_window->accountNameUpdate("   ");
    deliver();
    QCOMPARE(tips().last().type, 3);
    QCOMPARE(tips().last().text, kText_modify_failed);
}

// Supplies main() with a QApplication, which the widgets need. The .moc include below it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestKivoPersonalCenterController)
#include "tst_kivopersonalcentercontroller.moc"
