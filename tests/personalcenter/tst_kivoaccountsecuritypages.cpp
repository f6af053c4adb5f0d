// The account-security pages: input rules of their fields, the field-error routing, the bind
// page's two steps and its leave check, and the requests the pages emit.

#include "app/kivouitexts.h"
#include "personalcenter/kivoaccountbindpage.h"
#include "personalcenter/kivochangepasswordpage.h"
#include "personalcenter/kivoforgetpasswordpage.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "signin/kivocountrycodecombobox.h"
#include "tests/support/kivoteststart.h"

#include <QAction>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Looks the field up by object name, the same names the pages' error routing is checked against;
// null when the page has none.
KivoLineEdit *field(QWidget *page, const QString &name)
{
    return page->findChild<KivoLineEdit *>(name);
}

KivoToolButton *button(QWidget *page, const QString &name)
{
    return page->findChild<KivoToolButton *>(name);
}

// Types text key by key, as the user would (the validator refuses what does not fit).
void type(KivoLineEdit *edit, const QString &text)
{
    QTest::keyClicks(edit->lineEdit(), text);
}

// The repetition field of the change and reset pages: the one that keeps the library's name.
KivoLineEdit *repetition(QWidget *page)
{
    // Null unless exactly one field has that name, so a second unnamed field on a page fails the
    // tests' QVERIFY instead of being typed into by chance.
    const QList<KivoLineEdit *> fields = page->findChildren<KivoLineEdit *>(QStringLiteral("line_edit"));
    return fields.size() == 1 ? fields.first() : nullptr;
}

// Any other kind, such as "reset", gives the reset page. The argument 0 selects the mobile form of
// the bind and reset pages; 1 is their mail form.
std::unique_ptr<IKivoAccountSecurityPage> makePage(const QString &kind)
{
    if (kind == "bind")
        return std::make_unique<KivoAccountBindPage>(0);
    if (kind == "change")
        return std::make_unique<KivoChangePasswordPage>();
    return std::make_unique<KivoForgetPasswordPage>(0);
}

} // namespace

// The pages are tested without their controller: the tests type into the fields, click the
// buttons, and watch the request signals that a controller would answer. Its answers are given by
// calling onVerifyCodeVerified(), showError() and the setters directly, and the next state of the
// page is then checked. Message boxes are scripted, so the leave check returns without a user.
class TestKivoAccountSecurityPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void fieldRules_data();
    void fieldRules();
    void passwordFieldHintToggleAndClear();
    void fieldTextKeepsClearOfTheFrame_data();
    void fieldTextKeepsClearOfTheFrame();
    void showErrorRouting_data();
    void showErrorRouting();
    void bindPageSteps();
    void bindPageLeaveCheck_data();
    void bindPageLeaveCheck();
    void bindPageCountryCodeAndAction();
    void changePageRequest();
    void resetPageAccount();
};

void TestKivoAccountSecurityPages::initTestCase()
{
    initUiTexts();
    QVERIFY(KivoTestStart::startAppMiscService());
}

void TestKivoAccountSecurityPages::init()
{
    // Reset comes first, so the scripted boxes set next stay in force and the notices start empty.
    KivoUtilsTesting::reset();
    KivoUtilsTesting::setScriptedMessageBoxes(true);
    // Sets the whole mask before every test, because one test clears a bit to lock the
    // country-code picker.
    KivoAppDCTesting::setFeatureBits(0xFFFFFFFFu);
}

void TestKivoAccountSecurityPages::fieldRules_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("mobile digits") << "mobile" << "13800000000" << "13800000000";
    // Keys are refused one at a time and the rest is kept: "+", the blank and "a" drop out of "+86
    // 138a", leaving "86138".
    QTest::newRow("mobile letters and signs refused") << "mobile" << "+86 138a" << "86138";
    // 24 digits are typed; the last four find the field full.
    QTest::newRow("mobile stops at 20 digits") << "mobile" << QString(24, '1') << QString(20, '1');
    QTest::newRow("mail address") << "mail" << "sam.smith+x@mail.example.com" << "sam.smith+x@mail.example.com";
    QTest::newRow("mail refuses blanks and slashes") << "mail" << "a b/c@x.io" << "abc@x.io";
    QTest::newRow("mail stops at 50") << "mail" << QString(60, 'a') << QString(50, 'a');
    QTest::newRow("password letters and digits") << "password" << "abc12345" << "abc12345";
    QTest::newRow("password refuses signs") << "password" << "ab_c-1!2" << "abc12";
    QTest::newRow("password stops at 16") << "password" << QString(20, 'x') << QString(16, 'x');
    QTest::newRow("code digits up to 10") << "code" << "12345678901234" << "1234567890";
    QTest::newRow("code refuses letters") << "code" << "12ab3" << "123";
}

void TestKivoAccountSecurityPages::fieldRules()
{
    QFETCH(QString, kind);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QWidget parent;
    KivoLineEdit *edit = nullptr;
    // Both flags true give the mobile field and both false the mail field, which differ in the
    // characters and the length they accept.
    if (kind == "mobile")
        edit = IKivoAccountSecurityPage::createAccountEdit(&parent, true, true);
    else if (kind == "mail")
        edit = IKivoAccountSecurityPage::createAccountEdit(&parent, false, false);
    else if (kind == "password")
        edit = IKivoAccountSecurityPage::createPasswordEdit(&parent, QString());
    else
        edit = IKivoAccountSecurityPage::createVerifyCodeEdit(&parent);
    // The parent owns the field, so it goes with the local widget at the end of the test.
    QCOMPARE(edit->parentWidget(), &parent);
    type(edit, typed);
    QCOMPARE(edit->lineEdit()->text(), kept);
    // The code field is narrower than the others, 192 px against 278.
    QCOMPARE(edit->size(), kind == "code" ? QSize(192, 52) : QSize(278, 52));
}

void TestKivoAccountSecurityPages::passwordFieldHintToggleAndClear()
{
    QWidget parent;
    KivoLineEdit *edit = IKivoAccountSecurityPage::createPasswordEdit(&parent, kText_pwd_format_error);
    // The fields must be on screen for the visibility and focus checks that follow.
    parent.show();
    QLineEdit *line = edit->lineEdit();
    QCOMPARE(line->echoMode(), QLineEdit::Password);

    // The hint shows from the first character and goes when the field is emptied.
    type(edit, "a");
    QVERIFY(edit->isErrorTipsVisible());
    QCOMPARE(edit->errorTipsText(), kText_pwd_format_error);
    line->clear();
    QVERIFY(!edit->isErrorTipsVisible());

    // Show / hide.
    KivoToolButton *toggle = edit->normalButton();
    QVERIFY(toggle->isCheckable());
    // The toggle switches the echo mode from hidden to plain text, and a second click switches it
    // back.
    toggle->click();
    QCOMPARE(line->echoMode(), QLineEdit::Normal);
    toggle->click();
    QCOMPARE(line->echoMode(), QLineEdit::Password);

    // The second button clears, and shows only while the focused field holds text.
    KivoToolButton *clear = edit->extraButton(1);
    QVERIFY(clear->property("use_clear").toBool());
    // Focus comes first because the clear button depends on it as well as on the text.
    line->setFocus();
    QTRY_VERIFY(line->hasFocus());
    type(edit, "abc123");
    QVERIFY(clear->isVisible());
    // Clearing leaves the field empty, and with that the button has to hide itself.
    clear->click();
    QVERIFY(line->text().isEmpty());
    QVERIFY(!clear->isVisible());

    // Without a hint nothing shows while typing.
    KivoLineEdit *plain = IKivoAccountSecurityPage::createPasswordEdit(&parent, QString());
    type(plain, "abc");
    QVERIFY(!plain->isErrorTipsVisible());
}

void TestKivoAccountSecurityPages::fieldTextKeepsClearOfTheFrame_data()
{
    // The three page kinds cover the bind, change and reset pages; the test then visits all the
    // fields it finds on a page, whatever their names.
    QTest::addColumn<QString>("kind");
    for (const char *kind : {"bind", "change", "reset"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

// The fields' edits start at their frames' left edge; what the user types, and the place-holder,
// begin 10 px inside the frame, not on its line.
void TestKivoAccountSecurityPages::fieldTextKeepsClearOfTheFrame()
{
    QFETCH(QString, kind);
    std::unique_ptr<IKivoAccountSecurityPage> page = makePage(kind);
    page->show();
    // Positions are final once the page has been laid out and shown, so the measuring waits for
    // that.
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    const QList<KivoLineEdit *> fields = page->findChildren<KivoLineEdit *>();
    QVERIFY(!fields.isEmpty());
    for (KivoLineEdit *edit : fields) {
        QWidget *frame = edit->findChild<QWidget *>(QStringLiteral("edit_frame"));
        QVERIFY(frame);
        // Takes the point where the text margin ends inside the edit and maps it into the frame.
        // An edit at the frame's left edge with a 10 px margin gives 10; without the margin it
        // would give 0 and fail.
        const int start = edit->lineEdit()->mapTo(frame, QPoint(edit->lineEdit()->textMargins().left(), 0)).x();
        QVERIFY2(start >= 10, qPrintable(QStringLiteral("%1 starts its text %2 px inside").arg(edit->objectName()).arg(start)));
    }
}

void TestKivoAccountSecurityPages::showErrorRouting_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("target"); // empty: nothing shows
    // The same code can mean a field on one page and nothing on another: 100013 marks the current
    // password on the change page but is ignored by the bind and reset pages, and 4 likewise shows
    // on the change page and not on the bind page. A new code needs a row for each page that
    // handles it.
    const struct
    {
        const char *kind;
        int code;
        const char *target;
    } rows[] = {
        {"bind", 100001, "edit_account"},      {"bind", 100003, "edit_account"},
        {"bind", 100002, "edit_verify_code"},  {"bind", 100010, "edit_password"},
        {"bind", 100011, "edit_password"},     {"bind", 100012, "edit_password"},
        {"bind", 4, ""},                       {"bind", 100013, ""},
        {"change", 4, "edit_origin_password"}, {"change", 100013, "edit_origin_password"},
        {"change", 100011, "edit_password"},   {"change", 100002, ""},
        {"change", 100001, ""},                {"reset", 8, "edit_account"},
        {"reset", 9, "edit_account"},          {"reset", 100001, "edit_account"},
        {"reset", 100002, "edit_verify_code"}, {"reset", 100010, "edit_password"},
        {"reset", 10003, ""},                  {"reset", 100013, ""},
    };
    // Names the rows by page and code, as in "bind 100001", so a failure tells which route broke.
    for (const auto &row : rows)
        QTest::addRow("%s %d", row.kind, row.code) << row.kind << row.code << row.target;
}

void TestKivoAccountSecurityPages::showErrorRouting()
{
    QFETCH(QString, kind);
    QFETCH(int, code);
    QFETCH(QString, target);
    std::unique_ptr<IKivoAccountSecurityPage> page = makePage(kind);
    // An earlier error elsewhere is replaced by a routed one, and kept by an ignored one.
    const QList<KivoLineEdit *> fields = page->findChildren<KivoLineEdit *>();
    // The last field serves as the earlier error's place. If a row's target happens to be that
    // very field, the text check still tells the new error from the old.
    KivoLineEdit *earlier = fields.last();
    earlier->showErrorTips(true, "earlier", false);

    page->showError(code, "the text");
    for (KivoLineEdit *edit : fields) {
        // With a target, that field alone may show an error; without one, the earlier error must
        // be the one still showing. So "bind 100001" expects edit_account and "bind 4" expects the
        // earlier field.
        const bool expected = target.isEmpty() ? edit == earlier : edit->objectName() == target;
        QCOMPARE(edit->isErrorTipsVisible(), expected);
        if (expected)
            QCOMPARE(edit->errorTipsText(), target.isEmpty() ? QString("earlier") : QString("the text"));
    }
}

void TestKivoAccountSecurityPages::bindPageSteps()
{
    // The mail form, which explains the mail address typed below, the empty country code and the
    // bind-mail title at the end.
    KivoAccountBindPage page(1);
    QSignalSpy titles(&page, &IKivoAccountSecurityPage::titleChanged);
    QSignalSpy verify(&page, &KivoAccountBindPage::verifyCodeVerifyRequest);
    QSignalSpy bind(&page, &KivoAccountBindPage::bindRequest);
    QSignalSpy bindWithPassword(&page, &KivoAccountBindPage::bindWithPasswordRequest);
    KivoToolButton *next = button(&page, "btn_verify");

    // The button waits for both fields.
    page.setPasswordSet(true);
    QVERIFY(!next->isEnabled());
    type(field(&page, "edit_account"), "sam@rilo.invalid");
    QVERIFY(!next->isEnabled());
    type(field(&page, "edit_verify_code"), "123456");
    QVERIFY(next->isEnabled());
    QCOMPARE(page.accountText(), QString("sam@rilo.invalid"));
    QCOMPARE(page.countryCode(), QString());

    // With a password: "confirm" binds with the code alone.
    QCOMPARE(next->text(), kText_confirm);
    // The request carries the code alone; the account is read from the page through accountText().
    next->click();
    QCOMPARE(bind.count(), 1);
    QCOMPARE(bind.last().at(0).toString(), QString("123456"));
    QCOMPARE(verify.count(), 0);
    page.onVerifyCodeVerified(0); // no password step to go to
    QCOMPARE(page.currentStep(), 0);

    // Without a password: "next_step" checks the code first, then asks for a password.
    page.setPasswordSet(false);
    QCOMPARE(next->text(), kText_next_step);
    next->click();
    QCOMPARE(verify.count(), 1);
    QCOMPARE(verify.last().at(0).toString(), QString("123456"));
    // Still 1 from the earlier click: in this mode the button must not bind before a password has
    // been chosen.
    QCOMPARE(bind.count(), 1);
    // A code having been sent does not move the page, and neither does a check that comes back
    // non-zero; the step changes on a verification result of 0.
    page.onVerifyCodeSent(0);
    page.onVerifyCodeVerified(10008);
    QCOMPARE(page.currentStep(), 0);
    // Drops the titles emitted so far, so the single one counted next belongs to the move to step
    // 1.
    titles.clear();
    page.onVerifyCodeVerified(0);
    QCOMPARE(page.currentStep(), 1);
    QCOMPARE(titles.count(), 1);
    QCOMPARE(titles.last().at(0).toString(), kText_setting_pwd);
    QCOMPARE(titles.last().at(1).toString(), QString());

    KivoToolButton *finish = button(&page, "btn_finish");
    QCOMPARE(finish->text(), kText_confirm);
    type(field(&page, "edit_password"), "abc12345");
    QVERIFY(!finish->isEnabled());
    // Different on purpose. The page does not compare the two entries: it enables the button once
    // both are filled and passes both on, and a mismatch comes back as error 100011 on the
    // password field.
    type(field(&page, "edit_once_password"), "abc12346");
    QVERIFY(finish->isEnabled());
    finish->click();
    QCOMPARE(bindWithPassword.count(), 1);
    QCOMPARE(bindWithPassword.last(), (QList<QVariant>{"abc12345", "abc12346"}));
    page.showError(100011, "differs");
    QCOMPARE(field(&page, "edit_password")->errorTipsText(), QString("differs"));

    // Leaving the page returns to the first step with its title.
    page.pageLeft();
    QCOMPARE(page.currentStep(), 0);
    QCOMPARE(titles.last().at(0).toString(), kText_user_center_bind_mail);
}

// Answer 0 is the confirm button, 1 the decline button and 2 the box being closed, which counts as
// a refusal. Confirming clears the fields in both steps, but from step 1 it leads back to step 0
// instead of leaving the page, so canLeavePage() is still false there.
void TestKivoAccountSecurityPages::bindPageLeaveCheck_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("leaves");
    QTest::addColumn<int>("stepAfter");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("step 0, declined") << 0 << 1 << false << 0 << false;
    QTest::newRow("step 0, closed") << 0 << 2 << false << 0 << false;
    QTest::newRow("step 0, confirmed") << 0 << 0 << true << 0 << true;
    QTest::newRow("step 1, declined") << 1 << 1 << false << 1 << false;
    QTest::newRow("step 1, confirmed") << 1 << 0 << false << 0 << true;
}

void TestKivoAccountSecurityPages::bindPageLeaveCheck()
{
    QFETCH(int, step);
    QFETCH(int, answer);
    QFETCH(bool, leaves);
    QFETCH(int, stepAfter);
    QFETCH(bool, cleared);
    KivoAccountBindPage page(0);
    // No password is set, so that a verified code can lead to step 1.
    page.setPasswordSet(false);
    KivoLineEdit *typedField = field(&page, "edit_account");
    type(typedField, "13800000000");
    if (step == 1) {
        page.onVerifyCodeVerified(0);
        // From here the password field is the one watched, since the last check looks at the field
        // typed into in the step being left.
        typedField = field(&page, "edit_password");
        type(typedField, "abc12345");
    }
    // Queued beforehand, because canLeavePage() asks its question and uses the answer within the
    // call.
    KivoUtilsTesting::enqueueMessageBoxAnswer(answer);
    QCOMPARE(page.canLeavePage(), leaves);
    // Asked exactly once, whether the answer lets the user go or not.
    QCOMPARE(KivoUtilsTesting::noticeTexts("message_box"), QStringList{kText_bind_unfinished_alert_title});
    QCOMPARE(page.currentStep(), stepAfter);
    QCOMPARE(typedField->lineEdit()->text().isEmpty(), cleared);
}

void TestKivoAccountSecurityPages::bindPageCountryCodeAndAction()
{
    KivoAccountBindPage open(0);
    auto *picker = open.findChild<KivoCountryCodeComboBox *>("country_code");
    QVERIFY(picker);
    QVERIFY(!picker->isLocked());
    QCOMPARE(picker->size(), QSize(79, 32));
    QVERIFY(open.findChild<QWidget *>("country_code_line"));
    QCOMPARE(field(&open, "edit_account")->lineEdit()->textMargins().left(), 78);
    // The page reports what the picker holds, so a choice in the picker needs no copy kept in
    // step.
    QCOMPARE(open.countryCode(), picker->currentCountryCode());
    QVERIFY(!open.countryCode().isEmpty());

    // Clears the single bit of value 64 and leaves the others set. The page built after this gets
    // a locked picker, while the one built above had the bit and was unlocked; init() sets the bit
    // again for the next test.
    KivoAppDCTesting::setFeatureBits(0xFFFFFFFFu & ~64u);
    KivoAccountBindPage locked(0);
    QVERIFY(locked.findChild<KivoCountryCodeComboBox *>("country_code")->isLocked());
    // The mail form has no use for a country code, so no picker is created at all, not merely a
    // hidden one.
    KivoAccountBindPage mail(1);
    QVERIFY(!mail.findChild<KivoCountryCodeComboBox *>());

    // The request button follows the controller's action.
    QAction action("get_code");
    QSignalSpy triggered(&action, &QAction::triggered);
    open.setVerifyCodeAction(&action);
    KivoToolButton *request = button(&open, "btn_verify_code_request");
    QCOMPARE(request->text(), QString("get_code"));
    request->click();
    QCOMPARE(triggered.count(), 1);
    action.setText("59s");
    action.setEnabled(false);
    QCOMPARE(request->text(), QString("59s"));
    QVERIFY(!request->isEnabled());
}

void TestKivoAccountSecurityPages::changePageRequest()
{
    KivoChangePasswordPage page;
    QSignalSpy change(&page, &KivoChangePasswordPage::changeRequest);
    KivoToolButton *finish = button(&page, "btn_finish");
    KivoLineEdit *origin = field(&page, "edit_origin_password");
    type(origin, "old12345");
    QVERIFY(!origin->isErrorTipsVisible()); // no typing hint on the current password
    type(field(&page, "edit_password"), "new12345");
    QVERIFY(field(&page, "edit_password")->isErrorTipsVisible());
    // Two of the three fields are filled, which is not enough; the button is enabled once the
    // repetition is typed.
    QVERIFY(!finish->isEnabled());
    QVERIFY(repetition(&page));
    type(repetition(&page), "new12345");
    QVERIFY(finish->isEnabled());
    finish->click();
    QCOMPARE(change.count(), 1);
    // The order of the arguments is the current password, the new one, then its repetition.
    QCOMPARE(change.last(), (QList<QVariant>{"old12345", "new12345", "new12345"}));
}

void TestKivoAccountSecurityPages::resetPageAccount()
{
    KivoForgetPasswordPage mobile(0);
    QSignalSpy request(&mobile, &KivoForgetPasswordPage::request);
    KivoLineEdit *account = field(&mobile, "edit_account");
    // The account is shown here but not typed: the field is disabled and gets its text through
    // setAccount().
    QVERIFY(!account->lineEdit()->isEnabled());
    QVERIFY(mobile.findChild<KivoCountryCodeComboBox *>() == nullptr);

    // Without a number the account stays empty and the button disabled, whatever is typed.
    mobile.setAccount(QString(), QString());
    type(field(&mobile, "edit_verify_code"), "123456");
    type(field(&mobile, "edit_password"), "abc12345");
    QVERIFY(repetition(&mobile));
    type(repetition(&mobile), "abc12345");
    KivoToolButton *finish = button(&mobile, "btn_finish");
    QVERIFY(!finish->isEnabled());

    // The other three fields are already filled, so setting the account has to check the button
    // again by itself.
    mobile.setAccount("13800000000", "+86");
    // Code and number are joined with a dash for display, while accountText() and countryCode()
    // keep giving them apart.
    QCOMPARE(account->lineEdit()->text(), QString("+86-13800000000"));
    QCOMPARE(mobile.accountText(), QString("13800000000"));
    QCOMPARE(mobile.countryCode(), QString("+86"));
    QVERIFY(finish->isEnabled());
    finish->click();
    // The request carries the code, the password and its repetition; the account is not part of it
    // and is read from the page.
    QCOMPARE(request.last(), (QList<QVariant>{"123456", "abc12345", "abc12345"}));
    // A number without a code keeps the stored code and shows the number alone.
    mobile.setAccount("13900000000", QString());
    QCOMPARE(account->lineEdit()->text(), QString("13900000000"));
    QCOMPARE(mobile.countryCode(), QString("+86"));

    KivoForgetPasswordPage mail(1);
    // The mail form ignores a country code handed to it and reports an empty one.
    mail.setAccount("sam@rilo.invalid", "+86");
    QCOMPARE(mail.accountText(), QString("sam@rilo.invalid"));
    QCOMPARE(mail.countryCode(), QString());
}

QTEST_MAIN(TestKivoAccountSecurityPages)
#include "tst_kivoaccountsecuritypages.moc"
