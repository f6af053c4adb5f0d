// Registration, password reset and activation: the stages of the registration, reset and
// activation pages, their error tables and agreement text, and the entry controller's sign-up,
// mail binding, skipped phone binding and new-password requests with their answers and reports.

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
#include "signin/kivoregisterpage.h"
#include "signin/kivoresetpasswordpage.h"
#include "tests/services/kivoservicetestsupport.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoteststart.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Reports are checked through the log: this prefix is followed by the event name and, for a
// property, by "pro: <key>, value: <value>". A change to that log format breaks the report checks
// of this test.
const QString kTrack = QStringLiteral("[Analytics][KivoAnalytics::trackEvent] track event: ");

// Null when the page has no such field. The tests use the result unchecked, so a renamed field
// stops them with a null access and not with a failed comparison.
QLineEdit *edit(QWidget *page, const char *name)
{
    auto *field = page->findChild<KivoLineEdit *>(name);
    return field ? field->lineEdit() : nullptr;
}

// Gives the text of the field's error label. An empty result can mean no tip, no label or no such
// field. isHidden() is asked and not isVisible(), so a tip still counts when merely a parent of
// the label is not on screen.
QString tipOf(QWidget *page, const QString &name)
{
    auto *field = page->findChild<KivoLineEdit *>(name);
    auto *tip = field ? field->findChild<QLabel *>("error_tips") : nullptr;
    return tip && !tip->isHidden() ? tip->text() : QString();
}

KivoToolButton *button(QWidget *page, const char *name)
{
    return page->findChild<KivoToolButton *>(name);
}

// Counts the journal's entries for one library function since the journal was last cleared. A test
// that clears it midway starts counting from zero again.
int calls(const char *function)
{
    return KivoAppDCTesting::callsOf(QString::fromLatin1(function)).size();
}

// Builds one answer that suits several replies. The flag says, for a sign-up or a password reset,
// whether the account can sign in at once; the text is an empty JSON object. For example,
// answerWith(0, true) is a success that leads on to the automatic sign-in.
KivoAppDCScript answerWith(int error, bool flag = false, const QByteArray &account = QByteArray("13900000001"))
{
    KivoAppDCAnswer answer;
    answer.error = error;
    answer.text = "{}";
    answer.text2 = account;
    answer.flag = flag;
    return KivoAppDCScript::with(answer);
}

// Receives the links the desktop would open.
class UrlSink : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this by the name given to setUrlHandler, so it has to stay a slot
    // that takes one QUrl.
    void open(const QUrl &url) { opened.append(url); }
};
} // namespace

// Each test drives the real entry controller and its pages against a scripted library. A test
// scripts the next answer, triggers an action, checks the call in the journal and any busy notice,
// then calls deliver() to let the answer arrive, and checks the page, the notices and the logged
// reports. Controller and window are new for each run, while the services stay for the whole
// program.
class TestKivoRegistrationFlows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void registrationStages();
    void registrationPasteAndAgreement();
    void resetAndActivationStages();
    // Qt Test finds the rows by the _data suffix and runs init() and cleanup() around each row, so
    // no row sees the pages of the row before.
    void errorTables_data();
    void errorTables();
    void signUp_data();
    void signUp();
    void signUpInputChecks();
    void mailBinding();
    void mailBindingFailures();
    void skippedPhoneBinding();
    void newPassword();
    void newPasswordButtonAndTip();

private:
    // Finds the controller's private part among its child objects. It works only between init()
    // and cleanup(), while m_controller is set.
    KivoHomeEntryControllerPrivate *priv() const { return m_controller->findChild<KivoHomeEntryControllerPrivate *>(); }
    KivoHomeEntryWindow *entryWindow() const { return static_cast<KivoHomeEntryWindow *>(m_window); }
    // A page number that does not belong to the requested class gives null. Pages 3, 4 and 5 are
    // registration by phone, registration by mail and phone binding; 6 is the password reset; 8
    // and 9 are the two modes of activation.
    template <typename Page>
    Page *page(int type) const { return qobject_cast<Page *>(priv()->page(type)); }
    // Shows the page and moves it on by that many passed code checks.
    IKivoHomePage *showPage(int type, int passedChecks = 0);
    // A pending phone code request, as the service needs one for sign-up and reset.
    void requestPhoneCode(const QString &phone);
    // Page 4 at its information stage with mail, name and password filled in.
    KivoRegisterPage *mailRegistration(int bindStatus, bool accountActive);

    KivoHomeEntryController *m_controller = nullptr;
    QWidget *m_host = nullptr;
    // Only a pointer to what window(m_host) returned; cleanup() deletes the host and the
    // controller and merely resets this one.
    QWidget *m_window = nullptr;
    // Records the log for the life of the test object. Tests clear it just before the step whose
    // lines they want to check.
    KivoLogCapture m_log;
};

// The services started here are shared by the test functions that follow, which is why init() has
// to reset the state they keep.
void TestKivoRegistrationFlows::initTestCase()
{
    initUiTexts();
    QVERIFY(KivoTestStart::startAppMiscService());
    KivoCoreService::instance()->initAccountService();
    KivoCoreService::instance()->initAnalytics();
    kivoSetTimeScale(0.01);
}

void TestKivoRegistrationFlows::init()
{
    KivoAppDCTesting::setFeatureBits(0xFFFFFFFFu);
    // In this mode answers wait for deliver(), so a test can look at the state between a request
    // and its answer.
    KivoAppDCTesting::setDeterministic(true);
    // Scripts and journal belong to the library and not to the controller, so leftovers of an
    // earlier test would answer or be counted in this one.
    KivoAppDCTesting::clearScripts();
    KivoAppDCTesting::clearJournal();
    KivoAppDCTesting::setCountdown(-1);
    KivoUtilsTesting::clearNotices();
    // Forgets earlier code requests. The checks that a sign-up or a reset is refused without a
    // pending request depend on this.
    KivoCoreService::instance()->accountService()->clearSeqs();
    // The account service outlives the controller, so the country code is put back to a known
    // value for each test.
    KivoCoreService::instance()->accountService()->countryCodeAction()->setText("+86");
    m_controller = new KivoHomeEntryController;
    m_host = new QWidget;
    m_window = m_controller->window(m_host);
    m_controller->showLoginPage();
    m_host->show();
    // Cleared last, so that the lines logged while the window was built do not count for the test.
    m_log.clear();
}

// The host goes first, then the controller. The closing deliver() brings in answers still
// outstanding now, when the controller is gone, so that they cannot reach the next test.
void TestKivoRegistrationFlows::cleanup()
{
    delete m_host;
    delete m_controller;
    m_controller = nullptr;
    m_window = nullptr;
    deliver();
}

// Returns the page after moving it on without any request to the library. For example, showPage(3,
// 1) goes through page 0 to page 3 and passes one check, which leaves it at the information stage.
// On page 4 a single check reaches only the phone binding stage.
IKivoHomePage *TestKivoRegistrationFlows::showPage(int type, int passedChecks)
{
    // Through another page, so that the page starts afresh.
    entryWindow()->switchPage(type == 0 ? 1 : 0);
    entryWindow()->switchPage(type);
    IKivoHomePage *shown = priv()->page(type);
    for (int i = 0; i < passedChecks; ++i)
        shown->onVerificationChecked(true);
    return shown;
}

// Asks for a code and delivers the answer, which the callback ignores. QVERIFY leaves only this
// helper when it fails: the failure is recorded, but the calling test goes on.
void TestKivoRegistrationFlows::requestPhoneCode(const QString &phone)
{
    QVERIFY(KivoCoreService::instance()->accountService()->requestVerificationCode(
        "+86", 0, 4, phone, this, [](int, QVariantMap, int) {}));
    deliver();
}

// Fills page 4 up to the point where the register action can be triggered. Call it with
// accountActive true and bindStatus 1 and the second check asks for the binding at once, so the
// page never gets to the name and password. Tests that need that pair at the information stage set
// it on the returned page afterwards.
KivoRegisterPage *TestKivoRegistrationFlows::mailRegistration(int bindStatus, bool accountActive)
{
    auto *mail = page<KivoRegisterPage>(4);
    showPage(4);
    edit(mail, "edit_verification_code_source")->setText("ann@rilo.invalid");
    // Both properties are set after the page switch and before the checks, because the second
    // check reads them to choose the next stage.
    mail->setProperty("bind_status", bindStatus);
    mail->setProperty("account_active", accountActive);
    // The first check leads from the mail code to the phone binding, the second from there to name
    // and password: stages 0, 2, 1.
    mail->onVerificationChecked(true);
    mail->onVerificationChecked(true);
    edit(mail, "edit_user_name")->setText("Ann");
    edit(mail, "edit_user_password")->setText("abc12345");
    return mail;
}

// Walks the three registration pages through their stages by feeding check results directly to the
// page. No code is requested here, and the spies stand in for the controller's view of the page.
void TestKivoRegistrationFlows::registrationStages()
{
    // Phone registration: the verify button follows its two fields; a passed check leads to the
    // information stage, whose empty name field takes the remembered name.
    auto *phone = page<KivoRegisterPage>(3);
    // The spies are set up before the page is shown, since showing it already announces a title
    // and a side text.
    QSignalSpy titles(phone, &IKivoHomePage::pageTitleChangeRequest);
    QSignalSpy miscTexts(phone, &IKivoHomePage::pageMiscTextChangeRequest);
    showPage(3);
    QCOMPARE(phone->objectName(), QString("home_register_page"));
    // Stage 0 is the code check, 1 the name and password, and 2 the phone binding, which in this
    // test only the mail page reaches.
    QCOMPARE(phone->currentStage(), 0);
    QCOMPARE(titles.last().at(0).toString(), kText_register_phone);
    QCOMPARE(miscTexts.last().at(0).toString(), kText_register_with_mail_p);
    KivoToolButton *verify = button(phone, "btn_verify");
    QCOMPARE(verify->text(), kText_register);
    QVERIFY(!verify->isEnabled());
    edit(phone, "edit_verification_code_source")->setText("13900000001");
    // One filled field is not enough: number and code must both hold text.
    QVERIFY(!verify->isEnabled());
    edit(phone, "edit_verification_code")->setText("123456");
    QVERIFY(verify->isEnabled());
    // A change of the bound action sets the button to the action's state, text kept.
    priv()->verifyAction->setEnabled(true);
    // The action is first switched on so that switching it off is a real change. QAction reports
    // nothing when its state stays the same, and the button would then not be updated.
    priv()->verifyAction->setEnabled(false);
    QVERIFY(!verify->isEnabled());
    QCOMPARE(verify->text(), kText_register);

    phone->setUserName("Remembered");
    // The field is emptied by hand, so the name seen at the next stage can only come from the
    // remembered one.
    edit(phone, "edit_user_name")->clear();
    // A failed check leaves the page where it is.
    phone->onVerificationChecked(false);
    QCOMPARE(phone->currentStage(), 0);
    phone->onVerificationChecked(true);
    QCOMPARE(phone->currentStage(), 1);
    QCOMPARE(edit(phone, "edit_user_name")->text(), QString("Remembered"));
    QCOMPARE(titles.last().at(0).toString(), kText_complete_info);
    QVERIFY(miscTexts.last().at(0).toString().isEmpty());
    QCOMPARE(button(phone, "btn_finish_register")->text(), kText_finish_register);
    QVERIFY(!button(phone, "btn_finish_register")->isEnabled());
    edit(phone, "edit_user_password")->setText("abc12345");
    QVERIFY(button(phone, "btn_finish_register")->isEnabled());
    // goBack() tells whether the page had an earlier stage to return to. The first call goes from
    // stage 1 to 0 and returns true, the second finds none and returns false.
    QVERIFY(phone->goBack());
    QCOMPARE(phone->currentStage(), 0);
    QVERIFY(!phone->goBack());

    // Mail registration: verify, bind a phone, then name and password; an active account that
    // holds the phone asks for the binding instead.
    auto *mail = page<KivoRegisterPage>(4);
    QSignalSpy bindRequests(mail, &KivoRegisterPage::bindRequest);
    showPage(4);
    mail->onVerificationChecked(true);
    QCOMPARE(mail->currentStage(), 2);
    // With bind_status 1 and an active account the check keeps the page at stage 2 and emits
    // bindRequest. Making the account inactive afterwards lets the same check lead on to stage 1.
    mail->setProperty("bind_status", 1);
    mail->setProperty("account_active", true);
    mail->onVerificationChecked(true);
    QCOMPARE(mail->currentStage(), 2);
    QCOMPARE(bindRequests.size(), 1);
    // Both arguments are empty because the user has not been asked for a name or a password at
    // this stage.
    QCOMPARE(bindRequests.at(0), (QVariantList{QString(), QString()}));
    mail->setProperty("account_active", false);
    mail->onVerificationChecked(true);
    QCOMPARE(mail->currentStage(), 1);
    // A further check at the last stage changes nothing.
    mail->onVerificationChecked(true);
    QCOMPARE(mail->currentStage(), 1);
    // Going back takes the same stages in reverse: 1, 2, 0, and then there is nothing left to go
    // back to.
    QVERIFY(mail->goBack());
    QCOMPARE(mail->currentStage(), 2);
    QVERIFY(mail->goBack());
    QCOMPARE(mail->currentStage(), 0);
    QVERIFY(!mail->goBack());

    // Phone binding after a WeChat sign-in: an activated account skips by itself; the skip
    // button skips on request.
    auto *bind = page<KivoRegisterPage>(5);
    QSignalSpy skips(bind, &KivoRegisterPage::skipBindMobile);
    showPage(5);
    QCOMPARE(button(bind, "btn_verify")->text(), kText_confirm);
    // This mark sits on the shared action and not on the page, so it stays in force until it is
    // set back further down.
    priv()->weChatRegisterAction->setProperty("account_activated", true);
    bind->onVerificationChecked(true);
    QCOMPARE(bind->currentStage(), 0);
    QCOMPARE(skips.size(), 1);
    // The argument tells who skipped: false when the page did it by itself after the check, true
    // when the user pressed the button.
    QCOMPARE(skips.at(0).at(0).toBool(), false);
    button(bind, "btn_skip_bind")->click();
    QCOMPARE(skips.size(), 2);
    QCOMPARE(skips.at(1).at(0).toBool(), true);
    priv()->weChatRegisterAction->setProperty("account_activated", false);
    // With the mark gone, the same passed check no longer skips but leads to name and password.
    bind->onVerificationChecked(true);
    QCOMPARE(bind->currentStage(), 1);

    // Leaving a page empties it and shows its first stage again on return.
    showPage(3);
    edit(phone, "edit_verification_code_source")->setText("13900000001");
    showPage(6);
    QVERIFY(edit(phone, "edit_verification_code_source")->text().isEmpty());
    // This check arrives while page 6 is the current one. Page 3 must still open at its first
    // stage afterwards.
    phone->onVerificationChecked(true);
    showPage(3);
    QCOMPARE(phone->currentStage(), 0);
}

// Covers what a user can do around the registration fields: paste a number, accept the agreement
// and follow its links. The clipboard is the application's real one, so its content is replaced.
void TestKivoRegistrationFlows::registrationPasteAndAgreement()
{
    auto *phone = page<KivoRegisterPage>(3);
    showPage(3);
    // A pasted number loses its blanks; a clean text pastes as usual.
    QLineEdit *source = edit(phone, "edit_verification_code_source");
    QApplication::clipboard()->setText(" 139 0000 0001 ");
    QTest::keySequence(source, QKeySequence::Paste);
    QCOMPARE(source->text(), QString("13900000001"));
    // A paste goes in at the cursor, so the field is emptied before the second one.
    source->clear();
    QApplication::clipboard()->setText("139");
    QTest::keySequence(source, QKeySequence::Paste);
    QCOMPARE(source->text(), QString("139"));

    // The agreement counts while its box is shown.
    auto *box = phone->findChild<QCheckBox *>("checkbox_agreement");
    QVERIFY(!phone->isAgreementChecked());
    box->setChecked(true);
    QVERIFY(phone->isAgreementChecked());
    // The box is unchecked before it is hidden, so the true result can only come from the hiding.
    box->setChecked(false);
    box->hide();
    QVERIFY(phone->isAgreementChecked());
    box->show();

    // The links from the server configuration are escaped; only web links are opened.
    KivoRegisterPage fresh(0);
    // Until links are set, the label holds just the four text parts joined by blanks, with no
    // markup.
    QCOMPARE(fresh.findChild<QLabel *>("agree_label")->text(),
             QString("%1 %2 %3 %4").arg(kText_agreement_read_and_agree, kText_about_terms, kText_and, kText_about_privacy));
    auto *label = phone->findChild<QLabel *>("agree_label");
    // The link holds the characters that matter in HTML. A bare quote would end the href attribute
    // and the rest would be read as markup, so & must become &amp;, a quote &quot;, and the angle
    // brackets &lt; and &gt;.
    phone->setServiceProtocolLink("https://terms.invalid/t?a=1&b=\"x\"><script>");
    phone->setPrivacyPolicyLink("https://privacy.invalid/p");
    // Setting the links also switches the label to rich text.
    QCOMPARE(label->textFormat(), Qt::RichText);
    QVERIFY(label->text().startsWith("<html><head/><body>" + kText_agreement_read_and_agree + " <a href="));
    QVERIFY(label->text().contains("href=\"https://terms.invalid/t?a=1&amp;b=&quot;x&quot;&gt;&lt;script&gt;\""));
    QVERIFY(label->text().contains("<a href=\"https://privacy.invalid/p\"><span style = \"text-decoration: none; "
                                   "color:#0f0f0f; \">"
                                   + kText_about_privacy + "</span></a></body></html>"));
    UrlSink sink;
    QDesktopServices::setUrlHandler("https", &sink, "open");
    // The file scheme gets a handler too, so a file link that was passed on would show up in the
    // sink and not open on the desktop.
    QDesktopServices::setUrlHandler("file", &sink, "open");
    emit label->linkActivated("file:///etc/passwd");
    emit label->linkActivated("https://privacy.invalid/p");
    // The handlers apply to the whole program and point at a local object. They are removed before
    // the comparison, because a failing QCOMPARE returns at once and would leave them set.
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("file");
    QCOMPARE(sink.opened, (QList<QUrl>{QUrl("https://privacy.invalid/p")}));
}

// Follows the password reset page and both activation modes through their stages. The spy on the
// reset action is shared by the two modes, so its count runs on from one to the other.
void TestKivoRegistrationFlows::resetAndActivationStages()
{
    // Reset: the verify button follows the code field alone; a passed check shows the new
    // password stage; back keeps the account, leaving the page empties the secrets.
    auto *reset = page<KivoResetPasswordPage>(6);
    QSignalSpy titles(reset, &IKivoHomePage::pageTitleChangeRequest);
    showPage(6);
    QCOMPARE(reset->objectName(), QString("home_rest_password_page"));
    QCOMPARE(titles.last().at(0).toString(), kText_verify_the_phone);
    KivoToolButton *verify = button(reset, "btn_verify");
    // The number field is not filled at this point, and a single digit in the code field is enough
    // for the button.
    edit(reset, "edit_verification_code")->setText("1");
    QVERIFY(verify->isEnabled());
    edit(reset, "edit_verification_code")->clear();
    QVERIFY(!verify->isEnabled());
    edit(reset, "edit_verification_code_source")->setText("13800000000");
    edit(reset, "edit_verification_code")->setText("123456");
    reset->onVerificationChecked(true);
    QCOMPARE(titles.last().at(0).toString(), kText_reset_password);
    // A repeated check at the password stage has no effect.
    reset->onVerificationChecked(true);
    QCOMPARE(titles.last().at(0).toString(), kText_reset_password);
    KivoToolButton *ensure = button(reset, "btn_ensure_reset_pwd");
    edit(reset, "edit_first_password")->setText("abc12345");
    // The button asks for text in both password fields, not for equal text; equality is a separate
    // question that passwordsMatch() answers.
    QVERIFY(!ensure->isEnabled());
    edit(reset, "edit_user_password")->setText("abc12345");
    QVERIFY(ensure->isEnabled());
    QVERIFY(reset->passwordsMatch());
    edit(reset, "edit_user_password")->setText("abc12346");
    QVERIFY(!reset->passwordsMatch());
    QVERIFY(reset->goBack());
    QVERIFY(!reset->goBack());
    // Going back within the page keeps the code that was typed.
    QCOMPARE(edit(reset, "edit_verification_code")->text(), QString("123456"));
    // Opening page 7 leaves page 6, which drops the code and the password but keeps the number.
    // The registration page differs here: it empties its number field as well.
    showPage(7);
    QCOMPARE(edit(reset, "edit_verification_code_source")->text(), QString("13800000000"));
    QVERIFY(edit(reset, "edit_verification_code")->text().isEmpty());
    QVERIFY(edit(reset, "edit_first_password")->text().isEmpty());

    // Activation, mode 0: where the code went, then the password stage.
    auto *verifyAccount = page<KivoAccountActivePage>(8);
    // The label joins country code and number with a dash, giving 86-12345. With an empty country
    // code the dash goes too, and verificationCodeSource() returns the bare number either way.
    verifyAccount->setVerificationCodeSource("12345", "86");
    QCOMPARE(verifyAccount->findChild<QLabel *>("label_source_display")->text(),
             kText_verify_code_had_send + " 86-12345");
    verifyAccount->setVerificationCodeSource("12345", QString());
    QCOMPARE(verifyAccount->findChild<QLabel *>("label_source_display")->text(), kText_verify_code_had_send + " 12345");
    QCOMPARE(verifyAccount->verificationCodeSource(), QString("12345"));
    showPage(8);
    // A widget can have the keyboard focus only in the active window, so the host is made active
    // before the focus is checked.
    QApplication::setActiveWindow(m_host);
    edit(verifyAccount, "edit_verification_code")->setText("123456");
    verifyAccount->onVerificationChecked(true);
    QVERIFY(edit(verifyAccount, "edit_first_password")->hasFocus());
    // Enter with one password field empty does nothing.
    QSignalSpy resets(priv()->resetAction, &QAction::triggered);
    // Only the first of the two fields is filled, so onEnter() must not trigger the action.
    edit(verifyAccount, "edit_first_password")->setText("abc12345");
    verifyAccount->onEnter();
    QCOMPARE(resets.size(), 0);
    QVERIFY(verifyAccount->goBack());
    QVERIFY(!verifyAccount->goBack());

    // Mode 1: the password stage alone.
    auto *setPassword = page<KivoAccountActivePage>(9);
    QSignalSpy activeTitles(setPassword, &IKivoHomePage::pageTitleChangeRequest);
    showPage(9);
    QCOMPARE(activeTitles.last().at(0).toString(), kText_reset_password);
    // This mode has no verify button at all, so the search by name has to come back empty.
    QVERIFY(!setPassword->findChild<QWidget *>("btn_verify"));
    // There is only one stage, so a passed check opens nothing and there is nothing to go back to.
    setPassword->onVerificationChecked(true);
    QVERIFY(!setPassword->goBack());
    setPassword->setVerificationCodeSource("13800000000", "86");
    QCOMPARE(setPassword->verificationCodeSource(), QString("13800000000"));
    edit(setPassword, "edit_first_password")->setText("abc12345");
    edit(setPassword, "edit_user_password")->setText("abc12345");
    setPassword->onEnter();
    // The count of 1 covers both pages: Enter on the half-filled page of mode 0 added nothing.
    QCOMPARE(resets.size(), 1);
}

// The same code can end in different places, depending on page and stage. Code 10008 marks the
// code field at page 3's first stage, the password field at its second, shows nothing while page 4
// binds a phone, and becomes a top tip on page 8. The checks column picks the stage through
// showPage().
void TestKivoRegistrationFlows::errorTables_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("checks");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("where"); // a field, "top_tip:<type>", "text_hud" or "" for nothing
    QTest::addColumn<QString>("text");
    QTest::newRow("register, wrong code") << 3 << 0 << 3 << "edit_verification_code" << kText_verification_code_error;
    QTest::newRow("register, phone taken") << 3 << 0 << 6 << "top_tip:0" << kText_phone_registered_already;
    QTest::newRow("register, mail taken") << 4 << 0 << 7 << "top_tip:0" << kText_mail_registered_already;
    QTest::newRow("register, code expired at verify")
        << 3 << 0 << 10008 << "edit_verification_code" << kText_verificaion_code_timeout;
    QTest::newRow("register, code expired at information")
        << 3 << 1 << 10008 << "edit_user_password" << kText_verificaion_code_timeout;
    // One passed check on page 4 gives the phone binding stage, where this code is expected to
    // show nothing.
    QTest::newRow("register, code expired at bind phone") << 4 << 1 << 10008 << "" << QString();
    QTest::newRow("register, phone bound")
        << 4 << 1 << 10015 << "edit_verification_code_source_bindphone" << kText_phone_binded_already;
    QTest::newRow("register, bind code wrong")
        << 4 << 1 << 10006 << "edit_verification_code_bindphone" << kText_verification_code_error;
    QTest::newRow("register, password rule") << 3 << 1 << 100010 << "edit_user_password" << kText_pwd_format_error;
    QTest::newRow("register, not sent") << 3 << 0 << 30002 << "text_hud" << kText_verification_code_sent_failed;
    QTest::newRow("register, other") << 3 << 0 << 12345 << "top_tip:3" << kText_register_failed;
    QTest::newRow("reset, code expired") << 6 << 0 << 10008 << "edit_verification_code" << kText_verification_code_error;
    // An empty place means that the code is swallowed: neither a tip nor a notice may appear.
    QTest::newRow("reset, code 5") << 6 << 0 << 5 << "" << QString();
    QTest::newRow("reset, phone unknown") << 6 << 0 << 8 << "top_tip:0" << kText_phone_unregistered;
    QTest::newRow("reset, mail format") << 7 << 0 << 100003 << "edit_verification_code_source" << kText_mail_format_error;
    QTest::newRow("reset, passwords differ") << 6 << 1 << 100011 << "edit_first_password" << kText_pwd_inconsistent;
    QTest::newRow("reset, other") << 6 << 0 << 12345 << "top_tip:3" << kText_modify_failed;
    QTest::newRow("activation, code expired") << 8 << 0 << 10008 << "top_tip:3" << kText_verification_code_error;
    QTest::newRow("activation, wrong code") << 8 << 0 << 3 << "edit_verification_code" << kText_verification_code_error;
    QTest::newRow("activation, code 4") << 8 << 0 << 4 << "" << QString();
    QTest::newRow("activation, phone unknown") << 8 << 0 << 8 << "text_hud" << kText_phone_unregistered;
    // Page 9 starts at its password stage, so it needs no passed check.
    QTest::newRow("activation, password rule") << 9 << 0 << 100010 << "edit_first_password" << kText_pwd_format_error;
    QTest::newRow("activation, other") << 9 << 0 << 100007 << "top_tip:3" << kText_modify_failed;
}

// Collects the tips of the page's fields and the recorded notices as "place=text" and compares
// whole lists, so a message in the wrong place or an extra one fails the row.
void TestKivoRegistrationFlows::errorTables()
{
    QFETCH(int, type);
    QFETCH(int, checks);
    QFETCH(int, code);
    QFETCH(QString, where);
    QFETCH(QString, text);
    IKivoHomePage *shown = showPage(type, checks);
    // Clearing after the page switch leaves only the notices that showError() causes.
    KivoUtilsTesting::clearNotices();
    shown->showError(code, 0);

    QStringList tips;
    // The fields are searched in the page's whole widget tree, so a tip at a field of another
    // stage is found as well.
    for (KivoLineEdit *field : shown->findChildren<KivoLineEdit *>()) {
        if (!tipOf(shown, field->objectName()).isEmpty())
            tips << field->objectName() + "=" + tipOf(shown, field->objectName());
    }
    QStringList notices;
    for (const KivoNoticeRecord &notice : KivoUtilsTesting::notices()) {
        // Only a top tip carries its type, so the row for code 12345 on page 3 expects
        // "top_tip:3=" followed by the text, while a HUD gives "text_hud=" and its text.
        notices << (notice.kind == "top_tip" ? QString("top_tip:%1").arg(notice.type) : notice.kind) + "="
                       + notice.text;
    }
    if (where.isEmpty()) {
        // The lists are joined into the failure message, so the unexpected text can be read from
        // it.
        QVERIFY2(tips.isEmpty() && notices.isEmpty(), qPrintable((tips + notices).join(", ")));
    } else if (where.startsWith("top_tip") || where == "text_hud") {
        QCOMPARE(notices, QStringList{where + "=" + text});
        QVERIFY(tips.isEmpty());
    } else {
        QCOMPARE(tips, QStringList{where + "=" + text});
        QVERIFY(notices.isEmpty());
    }
}

// The page stays 3 in the first row because the automatic sign-in is never answered, and in the
// last because the sign-up failed. Only a success without sign-in goes back to page 0.
void TestKivoRegistrationFlows::signUp_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("canLogin");
    QTest::addColumn<int>("pageAfter");
    QTest::newRow("signs in") << 0 << true << 3;
    QTest::newRow("back to sign-in") << 0 << false << 0;
    QTest::newRow("number taken") << 6 << false << 3;
}

// Runs a phone sign-up from the Enter key to the logged result. The first half checks the request
// and the busy notice before the answer, the second half what the answer leads to.
void TestKivoRegistrationFlows::signUp()
{
    QFETCH(int, error);
    QFETCH(bool, canLogin);
    QFETCH(int, pageAfter);
    KivoHomeEntryControllerPrivate *p = priv();
    // A sign-up is sent only while a code request is pending, so this has to come before the Enter
    // key.
    requestPhoneCode("13900000001");
    auto *phone = page<KivoRegisterPage>(3);
    showPage(3, 1);
    edit(phone, "edit_user_name")->setText("Ann");
    edit(phone, "edit_user_password")->setText("abc12345");
    KivoUtilsTesting::clearNotices();
    m_log.clear();
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserSignUp, answerWith(error, canLogin));
    // The automatic sign-in stays unanswered, so the state right after the sign-up can be checked
    // in peace.
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserLogin, KivoAppDCScript::never());
    QTest::keyClick(edit(phone, "edit_user_password"), Qt::Key_Return);

    const QList<KivoAppDCCall> sent = KivoAppDCTesting::callsOf("kivo_appdc_user_sign_up");
    QCOMPARE(sent.size(), 1);
    // The first two arguments are left out of the comparison. The rest are name, password and mail
    // address, which is empty for a phone registration.
    QCOMPARE(sent.at(0).args.mid(2), (QVariantList{"Ann", "abc12345", ""}));
    QCOMPARE(KivoUtilsTesting::noticeTexts("progress_hud"), QStringList{kText_registering});
    QVERIFY(m_log.contains(kTrack + "Sign_Up_Finish, pro: sign_up_type, value: cellphone"));
    deliver();
    QCOMPARE(m_controller->currentPageType(), pageAfter);
    // The sign-in follows only when the sign-up succeeded and the account can sign in.
    QCOMPARE(calls("kivo_appdc_user_auto_login"), error == 0 && canLogin ? 1 : 0);
    const QStringList result = m_log.matching(kTrack + "Sign_Up_Result");
    QVERIFY(result.join('\n').contains("pro: sign_up_type, value: cellphone"));
    // Each property is logged on a line of its own, so the lines are joined before the search.
    QVERIFY(result.join('\n').contains(QString("pro: error_code, value: %1").arg(error)));
    if (error == 0) {
        QCOMPARE(KivoUtilsTesting::noticeTexts("top_tip"), QStringList{kText_register_succeeded});
        QVERIFY(result.join('\n').contains("pro: is_mobile, value: true"));
        QVERIFY(result.join('\n').contains("pro: is_email, value: false"));
    } else {
        QCOMPARE(KivoUtilsTesting::noticeTexts("top_tip"), QStringList{kText_phone_registered_already});
        // A failure reports just the type and the error code; is_mobile and is_email are looked
        // for only after a success.
        QCOMPARE(result.size(), 2);
    }
    Q_UNUSED(p);
}

// Each part stops at a different check. A bad password or mail address gives a tip at its field;
// valid input without a pending code request gives a HUD.
void TestKivoRegistrationFlows::signUpInputChecks()
{
    KivoHomeEntryControllerPrivate *p = priv();
    // Eight digits break the password rule before anything is sent.
    auto *phone = page<KivoRegisterPage>(3);
    showPage(3, 1);
    edit(phone, "edit_user_name")->setText("Ann");
    edit(phone, "edit_user_password")->setText("12345678");
    p->registerAction->trigger();
    QCOMPARE(tipOf(phone, "edit_user_password"), kText_pwd_format_error);
    QVERIFY(KivoUtilsTesting::notices().isEmpty());

    // Without a pending code request the sign-up is not sent.
    edit(phone, "edit_user_password")->setText("abc12345");
    // showPage() passed the check without any request to the library, so the service has no code
    // request to use.
    p->registerAction->trigger();
    QCOMPARE(KivoUtilsTesting::noticeTexts("text_hud"), QStringList{kText_verification_code_sent_failed});

    // A malformed mail address of a mail registration.
    KivoRegisterPage *mail = mailRegistration(0, false);
    // Without its validator the field puts no limit on the text, so the controller's own check has
    // to catch the unfinished address.
    edit(mail, "edit_verification_code_source")->setValidator(nullptr);
    edit(mail, "edit_verification_code_source")->setText("ann@");
    p->registerAction->trigger();
    QCOMPARE(tipOf(mail, "edit_verification_code_source"), kText_mail_format_error);
    QVERIFY(m_log.contains("[HOME ENTRY][KivoHomeEntryControllerPrivate::onRegisterTriggered] mail or password is not valid"));
    // The journal was not cleared in this test, so the sum covers each attempt above.
    QCOMPARE(calls("kivo_appdc_user_sign_up") + calls("kivo_appdc_user_bind_mail"), 0);

    // Other pages: nothing.
    m_log.clear();
    showPage(0);
    p->registerAction->trigger();
    QVERIFY(!m_log.contains(kTrack + "Sign_Up_Finish"));
}

// The mail page can end in two different calls. With bind_status 1 and an inactive account the
// register action binds the mail, with name and password. With bind_status 1 and an active account
// the binding is sent as soon as the phone check passes. At the information stage an active
// account or bind_status 0 leads to the sign-up.
void TestKivoRegistrationFlows::mailBinding()
{
    KivoHomeEntryControllerPrivate *p = priv();
    QSignalSpy shown(m_controller, &KivoHomeEntryController::scheduleShowRequest);
    QSignalSpy answered(m_controller, &KivoHomeEntryController::autoLoginResponse);
    // The verified phone belongs to an account without a password: the mail binding, no busy state.
    mailRegistration(1, false);
    KivoUtilsTesting::clearNotices();
    // Two answers are lined up: one for the binding and one for the sign-in that follows it.
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserBind, KivoAppDCScript::error(0));
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserLogin, answerWith(0));
    p->registerAction->trigger();
    QCOMPARE(calls("kivo_appdc_user_sign_up"), 0);
    const QList<KivoAppDCCall> bind = KivoAppDCTesting::callsOf("kivo_appdc_user_bind_mail");
    QCOMPARE(bind.size(), 1);
    const QByteArray request = bind.at(0).args.value(1).toString().toUtf8();
    // Comparing parsed objects makes the order of the keys irrelevant.
    QCOMPARE(QJsonDocument::fromJson(request).object(),
             (QJsonObject{{"password", "abc12345"}, {"name", "Ann"}}));
    // Neither value holds a blank, so any blank would come from the formatting: the JSON has to be
    // compact.
    QVERIFY(!request.contains(' '));
    QVERIFY(KivoUtilsTesting::noticeTexts("progress_hud").isEmpty());
    // Bound: the automatic sign-in leaves the entry screen.
    deliver();
    QCOMPARE(calls("kivo_appdc_user_auto_login"), 1);
    // The first delivery brought the binding's answer, which sent the sign-in. The sign-in's own
    // answer needs a second one.
    deliver();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(answered.size(), 1);
    QCOMPARE(answered.at(0).at(0).toBool(), true);
    QVERIFY(m_log.contains(kTrack + "Login_Result, pro: login_type, value: sessionid"));

    // An active account holding the phone: the binding without name and password at once.
    KivoAppDCTesting::clearJournal();
    auto *mail = page<KivoRegisterPage>(4);
    // One passed check stops at the phone binding stage. The properties are then set for the
    // second check, which reads them.
    showPage(4, 1);
    mail->setProperty("bind_status", 1);
    mail->setProperty("account_active", true);
    // Left unanswered, since only the request matters here.
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserBind, KivoAppDCScript::never());
    // The check itself sends the binding; the register action is not triggered.
    mail->onVerificationChecked(true);
    const QList<KivoAppDCCall> direct = KivoAppDCTesting::callsOf("kivo_appdc_user_bind_mail");
    QCOMPARE(direct.size(), 1);
    QCOMPARE(QJsonDocument::fromJson(direct.at(0).args.value(1).toString().toUtf8()).object(),
             (QJsonObject{{"password", ""}, {"name", ""}}));

    // An active account at the information stage, or a free number: the sign-up.
    for (bool active : {true, false}) {
        // The count of one sign-up holds for each turn of the loop only because the journal is
        // emptied first.
        KivoAppDCTesting::clearJournal();
        requestPhoneCode("13900000002");
        // The page is brought to its last stage with harmless values and changed afterwards.
        // Status 1 with an active account during the checks would have sent the binding and kept
        // the page at stage 2.
        mailRegistration(0, false)->setProperty("bind_status", active ? 1 : 0);
        mail->setProperty("account_active", active);
        KivoAppDCTesting::scriptNext(KivoAppDCReply::UserSignUp, KivoAppDCScript::never());
        p->registerAction->trigger();
        QCOMPARE(calls("kivo_appdc_user_bind_mail"), 0);
        const QList<KivoAppDCCall> signUp = KivoAppDCTesting::callsOf("kivo_appdc_user_sign_up");
        QCOMPARE(signUp.size(), 1);
        // For a mail registration this argument holds the address that a phone registration leaves
        // empty.
        QCOMPARE(signUp.at(0).args.value(4).toString(), QString("ann@rilo.invalid"));
    }
}

// Goes through the places where a binding can fail, in their order: the call is refused, its
// answer is an error, the sign-in after it is refused, the page was left meanwhile, and the
// sign-in is answered with an error.
void TestKivoRegistrationFlows::mailBindingFailures()
{
    KivoHomeEntryControllerPrivate *p = priv();
    QSignalSpy answered(m_controller, &KivoHomeEntryController::autoLoginResponse);
    // Refused: the registration's general failure.
    KivoRegisterPage *mail = mailRegistration(1, false);
    // A refused call fails on the spot, so the notice is there without deliver(). The scripted
    // errors below come only with the delivery.
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserBind, KivoAppDCScript::refused());
    p->registerAction->trigger();
    QCOMPARE(KivoUtilsTesting::notices("top_tip").value(0).text, kText_register_failed);
    QCOMPARE(KivoUtilsTesting::notices("top_tip").value(0).type, 3);

    // A backend error goes to the page's table.
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserBind, KivoAppDCScript::error(7));
    p->registerAction->trigger();
    deliver();
    // The notice of the refused call is still in the list, so the latest one is read.
    QCOMPARE(KivoUtilsTesting::noticeTexts("top_tip").last(), kText_mail_registered_already);

    // Bound, but the automatic sign-in is refused.
    KivoUtilsTesting::clearNotices();
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserBind, KivoAppDCScript::error(0));
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserLogin, KivoAppDCScript::refused());
    p->registerAction->trigger();
    // One delivery is enough: the binding's answer starts the sign-in, whose refusal is known at
    // once.
    deliver();
    QCOMPARE(KivoUtilsTesting::noticeTexts("top_tip"), QStringList{kText_login_failed});

    // The answer of a binding whose page is no longer current is dropped.
    KivoAppDCTesting::clearJournal();
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserBind, KivoAppDCScript::error(0));
    p->registerAction->trigger();
    // The page changes after the request was sent and before its answer arrives, which is the
    // moment this part tests.
    showPage(0);
    deliver();
    QCOMPARE(calls("kivo_appdc_user_auto_login"), 0);

    // The sign-in after a binding fails: the answer says so, nothing is shown.
    mail = mailRegistration(1, false);
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserBind, KivoAppDCScript::error(0));
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserLogin, answerWith(-10095));
    p->registerAction->trigger();
    deliver();
    deliver();
    // Of the five attempts only this one got an answer to its sign-in, so the spy holds a single
    // emission.
    QCOMPARE(answered.size(), 1);
    QCOMPARE(answered.at(0).at(0).toBool(), false);
    // The user stays on the filled page and can try again without typing everything anew.
    QCOMPARE(m_controller->currentPageType(), 4);
    QCOMPARE(edit(mail, "edit_user_password")->text(), QString("abc12345"));
}

// Presses the skip button of the phone binding page and checks that this alone runs the WeChat
// sign-up and logs both the finish and the skip.
void TestKivoRegistrationFlows::skippedPhoneBinding()
{
    KivoHomeEntryControllerPrivate *p = priv();
    // The WeChat sign-up runs (its use of the skip flag is the WeChat sign-in's test).
    QSignalSpy triggered(p->weChatRegisterAction, &QAction::triggered);
    auto *bind = page<KivoRegisterPage>(5);
    showPage(5);
    // Set to true first, so that the false found afterwards shows that the skip itself changed it.
    p->weChatRegisterAction->setProperty("account_activated", true);
    button(bind, "btn_skip_bind")->click();
    QCOMPARE(triggered.size(), 1);
    QCOMPARE(p->weChatRegisterAction->property("account_activated").toBool(), false);
    QVERIFY(m_log.contains(kTrack + "Sign_Up_Finish, pro: sign_up_type, value: wechat"));
    QVERIFY(m_log.contains(kTrack + "Login_Wechat_Skip"));
}

// The reset action checks equal passwords first, then the password rule, and the service then
// needs a pending code request. The test fails each in turn before it lets a request through, and
// then repeats the way on the activation page.
void TestKivoRegistrationFlows::newPassword()
{
    KivoHomeEntryControllerPrivate *p = priv();
    auto *reset = page<KivoResetPasswordPage>(6);
    showPage(6, 1);
    // Different passwords, then a password of digits only: nothing is sent.
    edit(reset, "edit_first_password")->setText("abc12345");
    edit(reset, "edit_user_password")->setText("abc12346");
    p->resetAction->trigger();
    QCOMPARE(tipOf(reset, "edit_first_password"), kText_pwd_inconsistent);
    QVERIFY(m_log.contains("[HOME ENTRY][KivoHomeEntryControllerPrivate::onResetPasswordTriggered] password is not equal"));
    // Equal this time, so the first check passes and the rule against digits alone is what stops
    // them.
    edit(reset, "edit_first_password")->setText("12345678");
    edit(reset, "edit_user_password")->setText("12345678");
    p->resetAction->trigger();
    QCOMPARE(tipOf(reset, "edit_first_password"), kText_pwd_format_error);
    QVERIFY(m_log.contains("[HOME ENTRY][KivoHomeEntryControllerPrivate::onResetPasswordTriggered] password is invalid"));
    // No pending code request: refused.
    edit(reset, "edit_first_password")->setText("abc12345");
    edit(reset, "edit_user_password")->setText("abc12345");
    p->resetAction->trigger();
    QCOMPARE(KivoUtilsTesting::notices("top_tip").last().text, kText_modify_failed);
    // Covers the three attempts so far: none of them reached the library.
    QCOMPARE(calls("kivo_appdc_user_reset_password"), 0);

    // Sent: busy, then the answer; a success restores the code actions and returns to sign-in.
    requestPhoneCode("13800000000");
    // Puts the code button and the countdown by hand into the state of a running wait, so that the
    // success has something to restore.
    p->phoneCodeAction->setEnabled(false);
    p->countdownTimer->start();
    KivoUtilsTesting::clearNotices();
    m_log.clear();
    // The flag is false, so the success ends on the sign-in page without an automatic sign-in.
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserResetPassword, answerWith(0, false));
    // Both fields still hold the valid password from the refused attempt.
    QTest::keyClick(edit(reset, "edit_user_password"), Qt::Key_Return);
    const QList<KivoAppDCCall> sent = KivoAppDCTesting::callsOf("kivo_appdc_user_reset_password");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).args.mid(1), (QVariantList{"", "abc12345"}));
    QCOMPARE(KivoUtilsTesting::noticeTexts("progress_hud"), QStringList{kText_saving});
    deliver();
    QCOMPARE(KivoUtilsTesting::noticeTexts("top_tip"), QStringList{kText_modify_succeeded});
    QVERIFY(!p->countdownTimer->isActive());
    QVERIFY(p->phoneCodeAction->isEnabled());
    QCOMPARE(p->phoneCodeAction->text(), kText_get_veri_code_p);
    QCOMPARE(m_controller->currentPageType(), 0);
    const QStringList lines = m_log.lines();
    const int finish = KivoLogCapture::indexOf(lines, kTrack + "Forgot_Password_Finish");
    const int result = KivoLogCapture::indexOf(lines, kTrack + "Forgot_Password_Result, pro: error_code, value: 0");
    QVERIFY(finish >= 0);
    // As finish is at least 0, this also proves that the result line exists, since it has to come
    // later.
    QVERIFY(result > finish);

    // The activation page's fields serve pages 8 and 9; the answer's error goes to its table,
    // the reports follow also then; with the can-sign-in flag the automatic sign-in follows.
    requestPhoneCode("13800000000");
    auto *activation = page<KivoAccountActivePage>(9);
    showPage(9);
    edit(activation, "edit_first_password")->setText("abc12345");
    // One character short of the first password, so the comparison fails and the tip appears at
    // the first field.
    edit(activation, "edit_user_password")->setText("abc1234");
    p->resetAction->trigger();
    QCOMPARE(tipOf(activation, "edit_first_password"), kText_pwd_inconsistent);
    edit(activation, "edit_user_password")->setText("abc12345");
    m_log.clear();
    // The error goes to page 9's table, which shows this code as a top tip, and the page stays
    // open for another try.
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserResetPassword, answerWith(10008));
    p->resetAction->trigger();
    deliver();
    QCOMPARE(KivoUtilsTesting::notices("top_tip").last().text, kText_verification_code_error);
    QVERIFY(m_log.contains(kTrack + "Forgot_Password_Finish"));
    QVERIFY(m_log.contains(kTrack + "Forgot_Password_Result, pro: error_code, value: 10008"));
    // No new code is requested here: the failed answer leaves the earlier request usable for the
    // next attempt.
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserResetPassword, answerWith(0, true));
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserLogin, KivoAppDCScript::never());
    p->resetAction->trigger();
    deliver();
    // Counted over the whole test: the earlier success without the flag started no sign-in.
    QCOMPARE(calls("kivo_appdc_user_auto_login"), 1);
}

void TestKivoRegistrationFlows::newPasswordButtonAndTip()
{
    // The reset button and the format tip agree with the fields as the user types: the button
    // waits for both fields, also after the bound action changed; the tip stays while a field
    // holds no valid password yet, goes with a valid one, and shows all of its text.
    auto *reset = page<KivoResetPasswordPage>(6);
    showPage(6, 1);
    QApplication::setActiveWindow(m_host);
    KivoToolButton *ensure = button(reset, "btn_ensure_reset_pwd");
    QVERIFY(ensure);
    QVERIFY(!ensure->isEnabled());
    // Changing the text makes the action report a change while its enabled state stays as it is.
    // The button must not take that state over while its fields are empty.
    priv()->resetAction->setText(priv()->resetAction->text() + " ");
    QVERIFY(!ensure->isEnabled());

    QLineEdit *first = edit(reset, "edit_first_password");
    QLineEdit *second = edit(reset, "edit_user_password");
    // Keys are used and not setText(), because only typed input makes QLineEdit emit textEdited.
    QTest::keyClicks(first, "abc");
    QCOMPARE(tipOf(reset, "edit_first_password"), kText_pwd_format_error);
    QVERIFY(!ensure->isEnabled());
    // Completes the text to abc12345, which is valid, so the tip goes. The button still waits for
    // the second field.
    QTest::keyClicks(first, "12345");
    QCOMPARE(tipOf(reset, "edit_first_password"), QString());
    QVERIFY(!ensure->isEnabled());
    QTest::keyClicks(second, "abc1");
    QCOMPARE(tipOf(reset, "edit_user_password"), kText_pwd_format_error);
    // The second field holds only abc1, yet the button is on: it asks for text in both fields,
    // while the tip judges the password.
    QVERIFY(ensure->isEnabled());

    // The whole tip is shown within the field's width, on as many lines as it needs.
    auto *field = reset->findChild<KivoLineEdit *>("edit_user_password");
    auto *tip = field->findChild<QLabel *>("error_tips");
    const QFontMetrics metrics(tip->font());
    QString longTip = kText_pwd_format_error;
    // The text grows until it no longer fits the field on one line, whatever font the machine
    // uses.
    while (metrics.horizontalAdvance(longTip) <= field->width())
        longTip += " " + kText_pwd_format_error;
    field->showErrorTips(true, longTip, true);
    QTRY_VERIFY(tip->isVisible());
    // There are two ways to show the whole text: a wrapped label must be as high as its text needs
    // at that width, and an unwrapped one must be wide enough for the line.
    QTRY_VERIFY(tip->wordWrap() ? tip->height() >= tip->heightForWidth(tip->width())
                                : metrics.horizontalAdvance(tip->text()) <= tip->width());
    QVERIFY(tip->width() <= field->width());
    // bottom() is the last row inside the label, so it may be at most one less than the field's
    // height.
    QVERIFY(tip->geometry().bottom() < field->height());

    // Completes the second password to abc12345. This must also take away the tip that was put
    // there by hand.
    QTest::keyClicks(second, "2345");
    QCOMPARE(tipOf(reset, "edit_user_password"), QString());
    QVERIFY(ensure->isEnabled());
    // Leaves abc1234, which breaks the rule again: seven characters fail where eight passed.
    QTest::keyClick(second, Qt::Key_Backspace);
    QCOMPARE(tipOf(reset, "edit_user_password"), kText_pwd_format_error);
    second->clear();
    first->clear();
    // An empty field shows no tip, although it holds no valid password; the button goes off with
    // it.
    QCOMPARE(tipOf(reset, "edit_first_password"), QString());
    QVERIFY(!ensure->isEnabled());
}

QTEST_MAIN(TestKivoRegistrationFlows)
#include "tst_kivoregistrationflows.moc"
