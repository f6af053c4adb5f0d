// The sign-in pages and the entry controller's sign-in: input checks before anything is sent,
// the requests and their answers (stored account, signed-in screen, account verification,
// activation, errors at the right field), verification codes and their countdown, the
// automatic sign-in and the "Login_Result" report.

#include "app/kivouitexts.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/oscompat/kivotimescale.h"
#include "services/kivoaccountservice.h"
#include "services/kivocoreservice.h"
#include "settings/kivosettingsmodel.h"
#include "signin/kivoaccountactivepage.h"
#include "signin/kivohomeentrycontroller.h"
#include "signin/kivohomeentrycontrollerprivate.h"
#include "signin/kivohomeentrywindow.h"
#include "signin/kivologinpage.h"
#include "tests/support/kivologcapture.h"
#include "tests/services/kivoservicetestsupport.h"
#include "tests/support/kivoscopedtimescale.h"
#include "tests/support/kivoteststart.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Start of each analytics line in the log. The tests add the event, then ", pro: " with a property
// name and ", value: " with its value; one report with several properties gives several lines.
const QString kTrack = QStringLiteral("[Analytics][KivoAnalytics::trackEvent] track event: ");

// Builds the scripted answer to a sign-in request: the error code, 0 for success, and in text2 the
// account it speaks of. Queue it with scriptNext() before the action is triggered.
KivoAppDCScript loginAnswer(int error, const QByteArray &account = QByteArray("13800000000"))
{
    KivoAppDCAnswer answer;
    answer.error = error;
    answer.text = "{}";
    answer.text2 = account;
    return KivoAppDCScript::with(answer);
}

// Gives nullptr when the page lacks the field. The tests use the result unchecked, so ask just for
// fields the page has.
QLineEdit *edit(QWidget *page, const char *name)
{
    auto *field = page->findChild<KivoLineEdit *>(name);
    return field ? field->lineEdit() : nullptr;
}

// Empty when the field or its tip is missing or hidden, so the same question can be put to each
// page. isHidden() is used because the page may not be the current one, and isVisible() would then
// be false for a shown tip.
QString tipOf(QWidget *page, const char *name)
{
    auto *field = page->findChild<KivoLineEdit *>(name);
    auto *tip = field ? field->findChild<QLabel *>("error_tips") : nullptr;
    return tip && !tip->isHidden() ? tip->text() : QString();
}

// Counts the journal entries since init() cleared it, so a test that expects no request compares
// with 0.
int calls(const char *function)
{
    return KivoAppDCTesting::callsOf(QString::fromLatin1(function)).size();
}
} // namespace

// Each test gets a new controller and window and works in the same steps: fill a page found by its
// type, script the next answer, trigger an action of the private controller, check the state while
// waiting, then call deliver() and check the result. Page 0 is the password sign-in, 1 the code
// sign-in, 2 the verification, 6 the password reset and 8 the activation. The services are shared
// by the whole run, which is why init() resets so much.
class TestKivoLoginSignIn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loginPageControls();
    void accountTidyingAndPaste();
    void passwordPageSwitchesToMail();
    void errorTable_data();
    void errorTable();
    void passwordSignIn_data();
    void passwordSignIn();
    void phoneSignInSucceeds();
    void verificationAfterPasswordCountsDown();
    void codeSignInChecksAndRefusals();
    void activationAnswers();
    void codeRequests();
    void automaticSignIn();

private:
    KivoHomeEntryControllerPrivate *priv() const { return m_controller->findChild<KivoHomeEntryControllerPrivate *>(); }
    // Gives nullptr for a type whose page is not a KivoLoginPage, so page 8 is read through
    // priv()->page() instead.
    KivoLoginPage *loginPage(int type) const { return qobject_cast<KivoLoginPage *>(priv()->page(type)); }
    // An unchecked cast: it holds because m_window is set from the controller's window() and
    // nowhere else.
    KivoHomeEntryWindow *entryWindow() const { return static_cast<KivoHomeEntryWindow *>(m_window); }

    // Created in init() and deleted in cleanup(), after the host.
    KivoHomeEntryController *m_controller = nullptr;
    QWidget *m_host = nullptr;
    // Borrowed from the controller; the tests do not delete it themselves.
    QWidget *m_window = nullptr;
    KivoLogCapture m_log;
};

// Runs once, and the order matters: the services are taken from KivoCoreService after
// startAppMiscService() has succeeded.
void TestKivoLoginSignIn::initTestCase()
{
    initUiTexts();
    QVERIFY(KivoTestStart::startAppMiscService());
    KivoCoreService::instance()->initAccountService();
    KivoCoreService::instance()->initAnalytics();
    // Shortens timed waits to a hundredth. Tests that read the first text of a countdown go back
    // to whole seconds with a local KivoScopedTimeScale, because at this scale a tick could come
    // before the check.
    kivoSetTimeScale(0.01);
}

void TestKivoLoginSignIn::init()
{
    // Turns on all feature bits; activationAnswers() takes one away for a single step.
    KivoAppDCTesting::setFeatureBits(0xFFFFFFFFu);
    KivoAppDCTesting::setDeterministic(true);
    KivoAppDCTesting::clearScripts();
    KivoAppDCTesting::clearJournal();
    KivoAppDCTesting::setCountdown(-1);
    // Starts without a stored account, so a name found there after a sign-in was written by that
    // sign-in.
    kivoSettingsModel()->setLoginName(QString());
    KivoUtilsTesting::clearNotices();
    // Message boxes take their answers from a queue; a real modal box would stop the run.
    KivoUtilsTesting::setScriptedMessageBoxes(true);
    KivoCoreService::instance()->accountService()->clearSeqs();
    // The country code the requests are expected to carry as their first argument.
    KivoCoreService::instance()->accountService()->countryCodeAction()->setText("+86");
    m_controller = new KivoHomeEntryController;
    m_host = new QWidget;
    m_window = m_controller->window(m_host);
    m_controller->showLoginPage();
    m_host->show();
    // Done last, so lines logged while the window is set up cannot satisfy a test's check.
    m_log.clear();
}

void TestKivoLoginSignIn::cleanup()
{
    delete m_host;
    delete m_controller;
    m_controller = nullptr;
    m_window = nullptr;
    // Lets answers still on their way run out now, so they do not reach the next test's
    // controller.
    deliver();
}

void TestKivoLoginSignIn::loginPageControls()
{
    // The mode-2 page has no switch row and no more-login button; its button verifies.
    KivoLoginPage *verify = loginPage(2);
    QVERIFY(!verify->findChild<QWidget *>("btn_page_switch"));
    QVERIFY(!verify->findChild<QWidget *>("btn_mail_login"));
    QVERIFY(!verify->findChild<QWidget *>("btn_phone_or_mail_login"));
    QCOMPARE(verify->findChild<KivoToolButton *>("btn_login")->text(), kText_immediately_verify);

    KivoLoginPage *password = loginPage(0);
    // The forgot-password link of the password field asks for the reset page.
    QSignalSpy forgot(password, &KivoLoginPage::forgetPasswordRequest);
    auto *link = password->findChild<KivoLineEdit *>("edit_user_password")->normalButton();
    QCOMPARE(link->text(), kText_forget_passwd_p);
    // One click does two things: the page emits its signal and the controller, connected to it,
    // goes to page 6. The analytics value names the page the click came from.
    link->click();
    QCOMPARE(forgot.size(), 1);
    QVERIFY(m_log.contains(kTrack + "Forgot_Password, pro: current_page, value: cellphone_pwd_login"));
    QCOMPARE(m_controller->currentPageType(), 6);
    m_controller->showLoginPage();

    // The sign-in button follows the fields; Return clicks it only while it is enabled.
    auto *login = password->findChild<KivoToolButton *>("btn_login");
    edit(password, "edit_user_name")->setText("13800000000");
    QVERIFY(!login->isEnabled());
    // Called directly to show that Return does nothing while the password is missing. The same key
    // sends the request further down, once both fields are filled.
    password->onEnter();
    QCOMPARE(calls("kivo_appdc_user_login_by_mobile"), 0);
    edit(password, "edit_user_password")->setText("abc12345");
    QVERIFY(login->isEnabled());
    QTest::keyClick(password, Qt::Key_Enter);
    QCOMPARE(calls("kivo_appdc_user_login_by_mobile"), 1);
}

void TestKivoLoginSignIn::accountTidyingAndPaste()
{
    KivoLoginPage *page = loginPage(1);
    QLineEdit *source = edit(page, "edit_verification_code_source");
    // The field's validator is taken off so that it has no say in texts with blanks; the page's
    // own tidying is what is tested.
    source->setValidator(nullptr);
    source->setText("138 0000\t0000");
    // Blanks and tabs are taken out of the value handed on, while the field keeps its text as
    // typed, as the next checks show.
    QCOMPARE(page->account(), QString("13800000000"));
    QCOMPARE(page->verificationCodeSource(), QString("13800000000"));

    // Only phone numbers are taken.
    page->setAccount("demo@rilo.invalid");
    QCOMPARE(source->text(), QString("138 0000\t0000"));
    // One digit more than the 20 a phone number may have, so the old text stays.
    page->setAccount(QString(21, '1'));
    QCOMPARE(source->text(), QString("138 0000\t0000"));
    page->setAccount("13900000000");
    QCOMPARE(source->text(), QString("13900000000"));

    // A number with blanks replaces the whole text; a clean one pastes at the cursor.
    source->setFocus();
    QApplication::clipboard()->setText(" 139 1111 2222 ");
    // Pasted through the key sequence so the text takes the same way as a user's paste; setText()
    // would go past it.
    QTest::keySequence(source, QKeySequence::Paste);
    // The eleven digits replace the former number instead of being joined to it.
    QCOMPARE(source->text(), QString("13911112222"));
    // setText() leaves the cursor at the end, so a plain insert of "34" gives "1234".
    source->setText("12");
    QApplication::clipboard()->setText("34");
    QTest::keySequence(source, QKeySequence::Paste);
    QCOMPARE(source->text(), QString("1234"));
}

void TestKivoLoginSignIn::passwordPageSwitchesToMail()
{
    KivoLoginPage *page = loginPage(0);
    QLineEdit *account = edit(page, "edit_user_name");
    account->setText("13800000000");
    edit(page, "edit_user_password")->setText("abc12345");
    QVERIFY(page->isPhoneAccount());
    page->switchToMail();
    QVERIFY(!page->isPhoneAccount());
    QCOMPARE(page->accountKind(), 1);
    // Both fields are emptied on the switch, so a caller must fill them after switchToMail() and
    // not before.
    QVERIFY(account->text().isEmpty());
    QVERIFY(edit(page, "edit_user_password")->text().isEmpty());
    QCOMPARE(account->maxLength(), 50);
    QVERIFY(page->findChild<QWidget *>("country_code")->isHidden());
    QVERIFY(page->findChild<QWidget *>("btn_page_switch")->isHidden());
    // A phone number leaves 92 on the left for the country code. That label is hidden for mail, so
    // the margin is 0.
    QCOMPARE(account->textMargins().left(), 0);
    QVERIFY(m_log.contains(kTrack + "Click_Login_Type, pro: login_operation, value: click_login_email"));

    // switchToMail() left this button checked. Unchecking it is a change and leads back to the
    // phone form with its limit of 20.
    page->findChild<KivoToolButton *>("btn_phone_or_mail_login")->setChecked(false);
    QVERIFY(page->isPhoneAccount());
    QCOMPARE(account->maxLength(), 20);
    QCOMPARE(account->placeholderText(), kText_input_phone);
    QVERIFY(!page->findChild<QWidget *>("country_code")->isHidden());
    QCOMPARE(account->textMargins().left(), 92);
}

// Each row gives a page, a code and the one place where the text must appear: a field's tip or a
// notice of the named kind. Where both are empty nothing may appear at all, as for code 10003 on
// page 2, which has no account field. A code without a place of its own, like 77, ends in the
// general top tip.
void TestKivoLoginSignIn::errorTable_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("notice");
    QTest::newRow("8 account") << 0 << 8 << "edit_user_name" << kText_phone_unregistered << "";
    QTest::newRow("10003 account") << 0 << 10003 << "edit_user_name" << kText_account_or_pwd_error << "";
    QTest::newRow("100010 password") << 0 << 100010 << "edit_user_password" << kText_pwd_length_error << "";
    QTest::newRow("100001 code page account") << 1 << 100001 << "edit_verification_code_source"
                                              << kText_phone_format_error << "";
    QTest::newRow("10006 code") << 1 << 10006 << "edit_verification_code" << kText_verification_code_error << "";
    QTest::newRow("3 without code field") << 0 << 3 << "" << "" << "";
    QTest::newRow("account error on page 2") << 2 << 10003 << "" << "" << "";
    QTest::newRow("30001 text") << 0 << 30001 << "" << kText_operation_too_frequent << "text_hud";
    QTest::newRow("-102 text") << 1 << -102 << "" << kText_network_failure << "text_hud";
    QTest::newRow("15 top") << 0 << 15 << "" << kText_version_disable_alert_title << "top_tip";
    QTest::newRow("other top") << 2 << 77 << "" << kText_login_failed << "top_tip";
}

void TestKivoLoginSignIn::errorTable()
{
    QFETCH(int, type);
    QFETCH(int, code);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, notice);
    KivoLoginPage *page = loginPage(type);
    page->showError(code, 5);
    // All four fields are read on each page, so a text at the wrong field fails too; fields the
    // page lacks count as empty.
    for (const char *name : {"edit_user_name", "edit_user_password", "edit_verification_code_source",
                             "edit_verification_code"})
        QCOMPARE(tipOf(page, name), field == name ? text : QString());
    QCOMPARE(KivoUtilsTesting::noticeTexts(notice.isEmpty() ? QString("none") : notice),
             notice.isEmpty() ? QStringList() : QStringList{text});
    // The comparison above looks at one kind. With no notice expected, this one makes sure that no
    // other kind appeared.
    if (notice.isEmpty())
        QVERIFY(KivoUtilsTesting::noticeTexts().isEmpty());
}

// Each row breaks one limit and keeps the other input valid, so the tip can come from one check
// alone: 21 digits against a limit of 20, and 7 characters where "abc12345" with 8 passes. The
// second row has 20 digits, the longest number still accepted.
void TestKivoLoginSignIn::passwordSignIn_data()
{
    QTest::addColumn<bool>("mail");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("tip");
    QTest::newRow("21 digits") << false << QString(21, '1') << "abc12345" << "edit_user_name" << kText_phone_format_error;
    QTest::newRow("short password") << false << QString(20, '1') << "abc1234" << "edit_user_password"
                                    << kText_pwd_length_error;
    QTest::newRow("mail without dot") << true << "demo@rilo" << "abc12345" << "edit_user_name"
                                      << kText_mail_format_error;
    QTest::newRow("mail, 7 characters") << true << "demo@rilo.invalid" << "abc1234" << "edit_user_password"
                                        << kText_pwd_length_error;
}

void TestKivoLoginSignIn::passwordSignIn()
{
    QFETCH(bool, mail);
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(QString, field);
    QFETCH(QString, tip);
    KivoLoginPage *page = loginPage(0);
    // Before the fields are filled, because the switch empties them.
    if (mail)
        page->switchToMail();
    // The field itself holds at most 20 digits; the check behind it is what is tried here.
    edit(page, "edit_user_name")->setMaxLength(32);
    edit(page, "edit_user_name")->setText(account);
    edit(page, "edit_user_password")->setText(password);
    // QAction::trigger() does nothing on a disabled action; filling both fields has enabled it.
    priv()->loginAction->trigger();
    QCOMPARE(tipOf(page, field.toLatin1().constData()), tip);
    QCOMPARE(calls("kivo_appdc_user_login_by_mobile") + calls("kivo_appdc_user_login_by_mail"), 0);
    // The checks run before the "Login" report, so a refused input leaves no trace in the
    // analytics.
    QVERIFY(!m_log.contains("Login, pro"));
}

void TestKivoLoginSignIn::phoneSignInSucceeds()
{
    KivoLoginPage *page = loginPage(0);
    QSignalSpy busy(page, &IKivoHomePage::loadingChanged);
    QSignalSpy shown(m_controller, &KivoHomeEntryController::scheduleShowRequest);
    // The longest number the page accepts, here followed all the way through to the stored
    // account.
    edit(page, "edit_user_name")->setText(QString(20, '1'));
    edit(page, "edit_user_password")->setText("abc12345");
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserLogin, loginAnswer(0, QByteArray(20, '1')));
    priv()->loginAction->trigger();

    // The answer has not been delivered yet. Up to deliver() the checks see the waiting state: one
    // request out, the page busy, the right side disabled and the progress notice up.
    const QList<KivoAppDCCall> sent = KivoAppDCTesting::callsOf("kivo_appdc_user_login_by_mobile");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).args.value(0).toString(), QString("+86"));
    QCOMPARE(sent.at(0).args.value(1).toString(), QString(20, '1'));
    QCOMPARE(busy.size(), 1);
    QCOMPARE(busy.at(0).at(0).toBool(), true);
    QCOMPARE(KivoUtilsTesting::noticeTexts("progress_hud"), QStringList{kText_logining});
    QVERIFY(!m_window->findChild<QWidget *>("container_right")->isEnabled());
    QVERIFY(m_log.contains(kTrack + "Login, pro: current_page, value: cellphone_pwd_login"));

    deliver();
    // The second signal ends the busy state, and the right side can be used again.
    QCOMPARE(busy.size(), 2);
    QVERIFY(m_window->findChild<QWidget *>("container_right")->isEnabled());
    QCOMPARE(shown.size(), 1);
    QCOMPARE(kivoSettingsModel()->loginName(), QString(20, '1'));
    QCOMPARE(kivoSettingsModel()->countryCode(), QString("+86"));
    // A successful sign-in must not leave the password in the field.
    QVERIFY(edit(page, "edit_user_password")->text().isEmpty());
    // These three lines belong to one report, one line for each property.
    QVERIFY(m_log.contains(kTrack + "Login_Result, pro: login_type, value: cellphone"));
    QVERIFY(m_log.contains(kTrack + "Login_Result, pro: error_code, value: 0"));
    QVERIFY(m_log.contains(kTrack + "Login_Result, pro: is_active, value: false"));
}

void TestKivoLoginSignIn::verificationAfterPasswordCountsDown()
{
    // Whole-second ticks: the first must not come before the start text is read, however
    // slowly the answers are delivered.
    const KivoScopedTimeScale wholeSeconds(1.0);
    KivoHomeEntryControllerPrivate *p = priv();
    KivoLoginPage *page = loginPage(0);
    edit(page, "edit_user_name")->setText("13800000000");
    edit(page, "edit_user_password")->setText("abc12345");
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserLogin, loginAnswer(10010));
    // The value is the age of the last code request in seconds. The text shows 60 minus it, so 0
    // gives "(60)", and 45 further down gives "(15)".
    KivoAppDCTesting::setCountdown(0);
    p->loginAction->trigger();
    deliver();

    // Code 10010 is no failure for the user: it leads from the password page to the verification
    // page, which shows the account.
    QCOMPARE(m_controller->currentPageType(), 2);
    QCOMPARE(loginPage(2)->findChild<QLabel *>("label_source_display")->text(),
             kText_verify_code_had_send + " 13800000000");
    const QString elapse = kText_veri_code_elapse_seconds;
    QCOMPARE(p->phoneCodeAction->text(), elapse + "(60)");
    QVERIFY(!p->phoneCodeAction->isEnabled());
    QVERIFY(p->countdownTimer->isActive());
    // Never early: one second after the code went out the library reads 1, not 0.
    QCOMPARE(p->countdownTimer->timerType(), Qt::PreciseTimer);
    // A pending request 45 seconds old: 15 to go; the phone action counts.
    KivoAppDCTesting::setCountdown(45);
    // The new age is picked up by the next one-second tick, so the check waits for it.
    QTRY_COMPARE(p->phoneCodeAction->text(), elapse + "(15)");
    QCOMPARE(p->mailCodeAction->text(), kText_get_veri_code_p);
    // Nothing pending any more: both actions offer a new code.
    KivoAppDCTesting::setCountdown(60);
    // 60 - 60 leaves nothing to wait for, so the tick stops the timer.
    QTRY_VERIFY(!p->countdownTimer->isActive());
    // Both actions change to "resend", also the mail action, which did not count.
    for (QAction *action : {p->phoneCodeAction, p->mailCodeAction}) {
        QCOMPARE(action->text(), kText_verification_code_resend);
        QVERIFY(action->isEnabled());
    }
    // The next click is a resend; page 2 asks for a code of the pending sign-in.
    p->phoneCodeAction->trigger();
    QVERIFY(m_log.contains(kTrack + "Get_Code_Resend"));
    QCOMPARE(calls("kivo_appdc_user_request_second_factor_code"), 1);

    // Verification: an 11-digit code is refused before sending; a good one is sent, no report.
    edit(loginPage(2), "edit_verification_code")->setMaxLength(16);
    edit(loginPage(2), "edit_verification_code")->setText("12345678901");
    // Enabled by hand, since trigger() is ignored on a disabled action and the length check behind
    // it would not be reached.
    p->loginAction->setEnabled(true);
    p->loginAction->trigger();
    QCOMPARE(tipOf(loginPage(2), "edit_verification_code"), kText_verification_code_error);
    QVERIFY(m_log.contains("[HOME ENTRY][KivoHomeEntryControllerPrivate::onLoginTriggered] verify code is invalid"));
    QCOMPARE(calls("kivo_appdc_user_login_by_second_factor"), 0);
    edit(loginPage(2), "edit_verification_code")->setText("123456");
    // Takes in the answer to the resent code request first, so that what follows belongs to the
    // sign-in alone.
    deliver();
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserLogin, loginAnswer(0));
    QSignalSpy shown(m_controller, &KivoHomeEntryController::scheduleShowRequest);
    // The password step before has logged lines of its own; without this the last check could read
    // those.
    m_log.clear();
    p->loginAction->trigger();
    QCOMPARE(calls("kivo_appdc_user_login_by_second_factor"), 1);
    deliver();
    QCOMPARE(shown.size(), 1);
    QVERIFY(!m_log.contains("Login_Result"));
}

void TestKivoLoginSignIn::codeSignInChecksAndRefusals()
{
    KivoHomeEntryControllerPrivate *p = priv();
    entryWindow()->switchPage(1);
    KivoLoginPage *page = loginPage(1);
    QLineEdit *source = edit(page, "edit_verification_code_source");
    // Without the validator "hello" can stand in for a source that is neither a phone number nor a
    // mail address.
    source->setValidator(nullptr);
    source->setText("hello");
    edit(page, "edit_verification_code")->setText("123456");
    p->loginAction->setEnabled(true);
    p->loginAction->trigger();
    // The text must match the log letter for letter, odd spelling included.
    QVERIFY(m_log.contains(
        "[HOME ENTRY][KivoHomeEntryControllerPrivate::onLoginTriggered] mail or mobild or verify code is invalid"));
    QCOMPARE(KivoUtilsTesting::noticeTexts("top_tip"), QStringList{kText_login_failed});

    // No code was requested: the service refuses, and the page shows its general failure.
    KivoUtilsTesting::clearNotices();
    source->setText("13800000000");
    p->loginAction->trigger();
    // The refusal comes before the library is called, so the journal stays empty. The "Login"
    // report is logged all the same, because it precedes the call to the service.
    QCOMPARE(calls("kivo_appdc_user_login_by_code"), 0);
    QCOMPARE(KivoUtilsTesting::noticeTexts("top_tip"), QStringList{kText_login_failed});
    QVERIFY(m_log.contains(kTrack + "Login, pro: current_page, value: cellphone_code_login"));
    // A refusal on the spot must leave no progress notice, since no answer will come to take it
    // away.
    QVERIFY(KivoUtilsTesting::noticeTexts("progress_hud").isEmpty());
}

void TestKivoLoginSignIn::activationAnswers()
{
    // Whole-second ticks: the countdown's start text is read after the answers arrive.
    const KivoScopedTimeScale wholeSeconds(1.0);
    KivoHomeEntryControllerPrivate *p = priv();
    // Password sign-in by phone answered 10013: page 8, the phone action counts down.
    KivoLoginPage *page = loginPage(0);
    edit(page, "edit_user_name")->setText("13800000000");
    edit(page, "edit_user_password")->setText("abc12345");
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserLogin, loginAnswer(10013, "13800000000"));
    // The code has just gone out, so the countdown starts at 60. The value stays for the mail
    // sign-in further down.
    KivoAppDCTesting::setCountdown(0);
    p->loginAction->trigger();
    deliver();
    QCOMPARE(m_controller->currentPageType(), 8);
    QCOMPARE(p->page(8)->verificationCodeSource(), QString("13800000000"));
    // A function and not a stored text, because the label is read again after the second sign-in.
    const auto sourceText = [p] { return p->page(8)->findChild<QLabel *>("label_source_display")->text(); };
    // A phone number is shown with the country code and a dash in front. Just the end is compared,
    // and a failure prints the whole text.
    QVERIFY2(sourceText().endsWith("-13800000000"), qPrintable(sourceText()));
    QCOMPARE(KivoUtilsTesting::noticeTexts("top_tip"), QStringList{kText_account_no_set_pwd_and_verify_mobile});
    QVERIFY(!p->phoneCodeAction->isEnabled());
    QCOMPARE(p->phoneCodeAction->text(), kText_veri_code_elapse_seconds + "(60)");
    // One action counts at a time: the one that fits the kind of account.
    QCOMPARE(p->mailCodeAction->text(), kText_get_veri_code_p);

    // The same for a mail address: the mail action counts down.
    m_controller->showLoginPage();
    page->switchToMail();
    edit(page, "edit_user_name")->setText("demo@rilo.invalid");
    edit(page, "edit_user_password")->setText("abc12345");
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserLogin, loginAnswer(10013, "demo@rilo.invalid"));
    p->loginAction->trigger();
    // Checked before deliver(), because this report is made when the request is sent and not when
    // it is answered.
    QVERIFY(m_log.contains(kTrack + "Login, pro: current_page, value: email_login"));
    deliver();
    QCOMPARE(m_controller->currentPageType(), 8);
    // A mail address carries no country code in front.
    QCOMPARE(sourceText(), kText_verify_code_had_send + " demo@rilo.invalid");
    QVERIFY(!p->mailCodeAction->isEnabled());
    QCOMPARE(p->mailCodeAction->text(), kText_veri_code_elapse_seconds + "(60)");

    // Answer 8 with feature bit 1 off: the message box; with it on, the page's own text.
    m_controller->showLoginPage();
    // The page is still in its mail form from the step before, so it goes back to phone before a
    // number is entered.
    page->findChild<KivoToolButton *>("btn_phone_or_mail_login")->setChecked(false);
    // Clears the lowest bit and leaves the other 31 on.
    KivoAppDCTesting::setFeatureBits(~1u);
    edit(page, "edit_user_name")->setText("13800000000");
    edit(page, "edit_user_password")->setText("abc12345");
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserLogin, loginAnswer(8));
    p->loginAction->trigger();
    deliver();
    QCOMPARE(KivoUtilsTesting::noticeTexts("message_box"),
             QStringList{kText_enterprise_account_not_existed + ", " + kText_enterprise_account_not_existed_description});
    // The message box replaces the tip; the two must not appear together.
    QVERIFY(tipOf(page, "edit_user_name").isEmpty());
    KivoAppDCTesting::setFeatureBits(0xFFFFFFFFu);
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserLogin, loginAnswer(8));
    // Triggered without filling the fields again: a failed sign-in keeps account and password.
    p->loginAction->trigger();
    deliver();
    QCOMPARE(tipOf(page, "edit_user_name"), kText_phone_unregistered);
}

void TestKivoLoginSignIn::codeRequests()
{
    // Whole-second ticks: the countdown's start text is read after the answers arrive.
    const KivoScopedTimeScale wholeSeconds(1.0);
    KivoHomeEntryControllerPrivate *p = priv();
    // A mail code on the code sign-in page only logs.
    entryWindow()->switchPage(1);
    // Page 1 has just a phone field, so a mail request has no source. The log line is all that
    // happens.
    p->mailCodeAction->trigger();
    QVERIFY(m_log.contains(
        "[HOME ENTRY][KivoHomeEntryControllerPrivate::requestCode] unknown verification code source"));

    // Empty and malformed numbers are stopped at the page.
    KivoLoginPage *page = loginPage(1);
    QLineEdit *source = edit(page, "edit_verification_code_source");
    p->phoneCodeAction->trigger();
    // Empty and malformed numbers have different tips, and neither may reach the library.
    QCOMPARE(tipOf(page, "edit_verification_code_source"), kText_phone_empty);
    source->setValidator(nullptr);
    source->setText("12a");
    p->phoneCodeAction->trigger();
    QCOMPARE(tipOf(page, "edit_verification_code_source"), kText_phone_format_error);
    // The report is there although neither press has sent a request, which the journal count of 1
    // after the valid number confirms.
    QVERIFY(m_log.contains(kTrack + "Get_Code, pro: current_page, value: cellphone_code_login"));

    // A sent request: busy, the action waits; the answer starts the countdown and reports.
    source->setText("13800000000");
    p->phoneCodeAction->trigger();
    const QList<KivoAppDCCall> sent = KivoAppDCTesting::callsOf("kivo_appdc_user_request_mobile_code");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).args.value(0).toString(), QString("+86"));
    QCOMPARE(sent.at(0).args.value(2).toLongLong(), 4);
    // Disabled until the answer comes, so a second click cannot send a second request.
    QVERIFY(!p->phoneCodeAction->isEnabled());
    QCOMPARE(KivoUtilsTesting::noticeTexts("progress_hud"), QStringList{kText_verifcation_code_sending});
    // Set after the request but before the answer is delivered, because the age is read when the
    // countdown starts.
    KivoAppDCTesting::setCountdown(0);
    deliver();
    QCOMPARE(p->phoneCodeAction->text(), kText_veri_code_elapse_seconds + "(60)");
    QVERIFY(m_log.contains(kTrack + "Get_Code_Result, pro: current_page, value: cellphone_code_login"));

    // A failed request: the action is offered again, code 4 marks the number.
    entryWindow()->switchPage(1);
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserVerificationCode, KivoAppDCScript::error(4));
    // The countdown had disabled this action and trigger() would then do nothing. Showing page 1
    // again has made it available.
    p->phoneCodeAction->trigger();
    deliver();
    QVERIFY(p->phoneCodeAction->isEnabled());
    // After a failure the text is the first offer again and not "resend", as no code has gone out.
    QCOMPARE(p->phoneCodeAction->text(), kText_get_veri_code_p);
    QCOMPARE(tipOf(page, "edit_verification_code_source"), kText_phone_format_error);

    // 10012: a confirmation, then the password sign-in page.
    KivoUtilsTesting::enqueueMessageBoxAnswer(0);
    // The answer to the box is already queued above, because the box comes up inside deliver() and
    // needs its reply at that moment.
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserVerificationCode, KivoAppDCScript::error(10012));
    p->phoneCodeAction->trigger();
    deliver();
    // value(0) gives an empty text if no box came up, so the comparison fails instead of reading
    // past the end of the list.
    QCOMPARE(KivoUtilsTesting::noticeTexts("confirm_message_box").value(0), kText_login_invalid_alert_msg);
    QCOMPARE(m_controller->currentPageType(), 0);
}

void TestKivoLoginSignIn::automaticSignIn()
{
    QSignalSpy answered(m_controller, &KivoHomeEntryController::autoLoginResponse);
    QSignalSpy shown(m_controller, &KivoHomeEntryController::scheduleShowRequest);

    // Refused: the tip, and an answer that says so.
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserLogin, KivoAppDCScript::refused());
    m_controller->tryAutoLogin();
    // The refusal is known as soon as tryAutoLogin() returns, so the tip can be read without
    // deliver().
    QCOMPARE(KivoUtilsTesting::noticeTexts("top_tip"), QStringList{kText_login_failed});
    QVERIFY(KivoUtilsTesting::noticeTexts("progress_hud").isEmpty());
    // The signal may come later than the tip, so this check waits. Listeners get an answer for a
    // refused attempt too and are not left waiting.
    QTRY_COMPARE(answered.size(), 1);
    QCOMPARE(answered.at(0).at(0).toBool(), false);

    // Answered with an error, then with success.
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserLogin, loginAnswer(10003));
    m_controller->tryAutoLogin();
    deliver();
    // The count goes up by one for each attempt; a higher number would mean a doubled answer.
    QCOMPARE(answered.size(), 2);
    QCOMPARE(answered.at(1).at(0).toBool(), false);
    // Neither the refused nor the failed attempt may ask for the signed-in screen. Only the
    // success below brings the count to 1.
    QCOMPARE(shown.size(), 0);
    QVERIFY(m_log.contains(kTrack + "Login_Result, pro: error_code, value: 10003"));
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserLogin, loginAnswer(0));
    m_controller->tryAutoLogin();
    deliver();
    QCOMPARE(answered.size(), 3);
    QCOMPARE(answered.at(2).at(0).toBool(), true);
    QCOMPARE(shown.size(), 1);
    // The automatic sign-in reports its own login type, where the phone sign-in reports
    // "cellphone".
    QVERIFY(m_log.contains(kTrack + "Login_Result, pro: login_type, value: sessionid"));
}

// The slots share one process and one set of services, so a test must leave nothing behind that
// init() does not reset.
QTEST_MAIN(TestKivoLoginSignIn)
#include "tst_kivologinsignin.moc"
