// The sign-in page base: input rules, the shared line-edit builders, keys, busy state and tips.

#include "app/kivouitexts.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "signin/ikivohomepage.h"
#include "signin/kivocountrycodecombobox.h"
#include "tests/support/kivoteststart.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Checks the static field builders and input rules of the sign-in page base, mostly on plain
// parent widgets, and the page's own behaviour through a small subclass that fills in the virtual
// methods and counts onEnter() calls. The builders return a KivoLineEdit whose inner line edit,
// buttons and validator are then inspected, partly by object name. Notices and feature bits are
// process-wide test state, so init() resets them ahead of each slot and data row. Indicators and
// tips are read back from the recorded notices instead of from the screen.
class TestPage : public IKivoHomePage
{
public:
    using IKivoHomePage::IKivoHomePage;
    void onEnter() override { ++enters; }
    QString verificationCodeSource() override { return QString(); }
    QString verificationCode() override { return QString(); }
    void onVerificationCodeSent(bool) override {}
    int enters = 0;
};

// What the field's validator makes of a typed text.
QValidator::State check(KivoLineEdit *edit, QString text)
{
    // validate() takes both arguments by non-const reference and may change them, so it gets a
    // local position and the by-value copy of the text.
    int pos = 0;
    return edit->lineEdit()->validator()->validate(text, pos);
}

} // namespace

class TestIKivoHomePage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void inputRules_data();
    void inputRules();
    void phoneAccountEdit();
    void lockedCountryCode();
    void mailAccountEdits_data();
    void mailAccountEdits();
    void passwordEdits_data();
    void passwordEdits();
    void passwordToggleAndFormatTip();
    void verificationCodeEdit();
    void clearButtonFollowsTextAndFocus();
    void frameKeepsTheEditsHeight();
    void returnAndEnterCallOnEnter();
    void busyStateAndTips();
    void focusOnlyInLineEdits();
};

void TestIKivoHomePage::initTestCase()
{
    // Qt Test runs this slot before any _data function, so the texts are set up before the data
    // rows copy the kText_ strings.
    initUiTexts();
    QVERIFY(KivoTestStart::startAppMiscService());
}

void TestIKivoHomePage::init()
{
    KivoUtilsTesting::clearNotices();
    // All bits are set again here because lockedCountryCode() clears one, and the other slots
    // expect an unlocked picker.
    KivoAppDCTesting::setFeatureBits(0xFFFFFFFFu);
}

void TestIKivoHomePage::inputRules_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("match");
    QTest::newRow("0 letters and digits") << 0 << "abcd1234" << true;
    // Rule 0 takes 8 to 16 characters: this text has 7, and the next row has 8 letters and 9
    // digits, 17 in all.
    QTest::newRow("0 too short") << 0 << "abc1234" << false;
    QTest::newRow("0 too long") << 0 << "abcdefgh123456789" << false;
    // Nine characters is a valid length, so only the underscore can make this one fail.
    QTest::newRow("0 other character") << 0 << "abcd_1234" << false;
    // Rule 1 wants letters and digits together: eight of one kind fail, while three letters with
    // five digits pass.
    QTest::newRow("1 all digits") << 1 << "12345678" << false;
    QTest::newRow("1 all letters") << 1 << "abcdefgh" << false;
    QTest::newRow("1 mixed") << 1 << "abc12345" << true;
    // Three letters and fourteen digits make 17, one above the limit, although the mixture itself
    // is fine.
    QTest::newRow("1 mixed, 17") << 1 << "abc12345678901234" << false;
    QTest::newRow("2 ten digits") << 2 << "1234567890" << true;
    QTest::newRow("2 eleven digits") << 2 << "12345678901" << false;
    QTest::newRow("2 letter") << 2 << "12a" << false;
    QTest::newRow("3 twenty digits") << 3 << QString(20, '9') << true;
    QTest::newRow("3 twenty-one digits") << 3 << QString(21, '9') << false;
    // Eight characters are well within the limit of 20, so the blank alone is the reason for the
    // refusal.
    QTest::newRow("3 blank inside") << 3 << "138 0000" << false;
    QTest::newRow("4 address") << 4 << "demo@rilo.invalid" << true;
    QTest::newRow("4 no domain dot") << 4 << "demo@rilo" << false;
    // Rule 5 accepts either a phone number or a mail address, but neither an empty text nor a
    // plain word.
    QTest::newRow("5 phone") << 5 << "13800000000" << true;
    QTest::newRow("5 mail") << 5 << "Sam.Smith+x@mail.example.com" << true;
    QTest::newRow("5 empty") << 5 << "" << false;
    QTest::newRow("5 word") << 5 << "hello" << false;
    // An empty pattern would match an empty text exactly, so an unknown rule number must yield an
    // expression that refuses even that.
    QTest::newRow("unknown rule, empty") << 6 << "" << false;
    QTest::newRow("unknown rule, text") << -1 << "x" << false;
}

void TestIKivoHomePage::inputRules()
{
    QFETCH(int, rule);
    QFETCH(QString, text);
    QFETCH(bool, match);
    QRegExp rx = IKivoHomePage::inputRule(rule);
    // exactMatch() demands that the whole text fits, so a valid part inside a longer text does not
    // count.
    QCOMPARE(rx.exactMatch(text), match);
}

void TestIKivoHomePage::phoneAccountEdit()
{
    QWidget parent;
    KivoLineEdit *edit = IKivoHomePage::createAccountEdit(&parent, 0);
    QCOMPARE(edit->parentWidget(), &parent);
    QCOMPARE(edit->height(), 61);
    QCOMPARE(edit->lineEdit()->maximumHeight(), 42);
    QLineEdit *line = edit->lineEdit();
    // The left margin keeps typed text clear of the picker: 79 px of picker leave 13 px for the
    // separator and the gap.
    QCOMPARE(line->textMargins().left(), 92);
    QCOMPARE(line->textMargins().right(), 14);
    // picker, separator, then the library's own content
    auto *row = qobject_cast<QHBoxLayout *>(line->layout());
    // The picker sits in the layout of the inner QLineEdit itself, so a null row here means that
    // the field was built without one.
    QVERIFY(row);
    auto *picker = qobject_cast<KivoCountryCodeComboBox *>(row->itemAt(0)->widget());
    QVERIFY(picker);
    QCOMPARE(picker->objectName(), QString("country_code"));
    QCOMPARE(picker->size(), QSize(79, 40));
    QVERIFY(!picker->isLocked());
    QCOMPARE(row->itemAt(1)->widget()->objectName(), QString("country_code_line"));
    QCOMPARE(line->maxLength(), 20);
    QCOMPARE(line->placeholderText(), kText_input_phone);
    QCOMPARE(check(edit, QString(20, '1')), QValidator::Acceptable);
    QCOMPARE(check(edit, "138a"), QValidator::Invalid);
    // The country code comes from the picker, so the field takes digits only and refuses even a
    // leading plus sign.
    QCOMPARE(check(edit, "+86"), QValidator::Invalid);
    QAction *isPhone = edit->findChild<QAction *>("is_phone");
    QVERIFY(isPhone);
    // The marker action is both a descendant of the field and in the inner edit's action list, so
    // it can be found from either side.
    QVERIFY(line->actions().contains(isPhone));
    QCOMPARE(isPhone->data(), QVariant(true));

    TestPage page;
    // A page without a phone field reports no country code. Once a kind 0 field is built on it,
    // the page gives the same code as the picker under the unrelated parent above.
    QCOMPARE(page.countryCode(), QString());
    IKivoHomePage::createAccountEdit(&page, 0);
    QCOMPARE(page.countryCode(), picker->currentCountryCode());
    QVERIFY(!page.countryCode().isEmpty());
}

void TestIKivoHomePage::lockedCountryCode()
{
    // ~64u clears bit 6 and leaves the other bits set, before the field is built; the picker then
    // comes up locked.
    KivoAppDCTesting::setFeatureBits(~64u);
    QWidget parent;
    KivoLineEdit *edit = IKivoHomePage::createAccountEdit(&parent, 0);
    auto *picker = edit->findChild<KivoCountryCodeComboBox *>("country_code");
    QVERIFY(picker);
    QVERIFY(picker->isLocked());
}

void TestIKivoHomePage::mailAccountEdits_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("placeholder");
    QTest::newRow("mail") << 1 << kText_input_mail;
    QTest::newRow("phone or mail") << 2 << kText_input_phone_or_mail;
}

void TestIKivoHomePage::mailAccountEdits()
{
    QFETCH(int, kind);
    QFETCH(QString, placeholder);
    QWidget parent;
    KivoLineEdit *edit = IKivoHomePage::createAccountEdit(&parent, kind);
    QVERIFY(!edit->findChild<KivoCountryCodeComboBox *>());
    QCOMPARE(edit->lineEdit()->placeholderText(), placeholder);
    QCOMPARE(edit->lineEdit()->maxLength(), 50);
    QCOMPARE(edit->lineEdit()->textMargins().right(), 14);
    // A capital S is an ordinary letter of an address; "/", blanks and ideographs are not.
    QCOMPARE(check(edit, "Sam.Smith@example.com"), QValidator::Acceptable);
    // Even the mail kind accepts bare digits while typing. The validator only filters characters;
    // whether the text is a complete address is the business of inputRule().
    QCOMPARE(check(edit, "13800000000"), QValidator::Acceptable);
    QCOMPARE(check(edit, "a/b@example.com"), QValidator::Invalid);
    QCOMPARE(check(edit, "a b@example.com"), QValidator::Invalid);
    QCOMPARE(check(edit, "a\tb"), QValidator::Invalid);
    QCOMPARE(check(edit, QString::fromUtf8("\xe4\xb8\xad@example.com")), QValidator::Invalid);
    QCOMPARE(check(edit, QString::fromUtf8("\xe9\xbe\xa5")), QValidator::Invalid); // U+9FA5
    // The refused ideographs end at U+9FA5, so the very next code point already gets through. The
    // two checks pin down that upper edge.
    QCOMPARE(check(edit, QString::fromUtf8("\xe9\xbe\xa6")), QValidator::Acceptable); // U+9FA6
}

void TestIKivoHomePage::passwordEdits_data()
{
    // toggle and clear hold object names of buttons; passwordEdits() skips the checks of a button
    // whose name is empty.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("toggle");
    QTest::addColumn<QString>("clear");
    QTest::addColumn<QString>("placeholder");
    QTest::newRow("new password") << 0 << 9 << "btn_normal" << "btn_extra_1" << kText_pwd_correct_format;
    // The same object name changes its role with the kind: btn_extra_1 is the clear button of a
    // new password but the show/hide toggle here.
    QTest::newRow("sign-in password") << 1 << 29 << "btn_extra_1" << "btn_extra_2" << kText_input_pwd;
    QTest::newRow("meeting password") << 2 << 1 << "" << "btn_normal" << kText_pwd_correct_format;
    // Kind 7 stands for any number without a case of its own; it keeps style 1 and the format
    // placeholder.
    QTest::newRow("other") << 7 << 1 << "" << "" << kText_pwd_correct_format;
}

void TestIKivoHomePage::passwordEdits()
{
    QFETCH(int, kind);
    QFETCH(int, style);
    QFETCH(QString, toggle);
    QFETCH(QString, clear);
    QFETCH(QString, placeholder);
    QWidget window;
    KivoLineEdit *edit = IKivoHomePage::createPasswordEdit(&window, kind);
    // Qt counts a child that was never shown as hidden until its parent is shown, so the
    // isHidden() checks below need the window up first.
    window.show();
    QLineEdit *line = edit->lineEdit();
    QCOMPARE(edit->style(), style);
    QCOMPARE(line->echoMode(), QLineEdit::Password);
    QCOMPARE(line->maxLength(), 16);
    QCOMPARE(line->placeholderText(), placeholder);
    QVERIFY(line->inputMethodHints() & Qt::ImhSensitiveData);
    QVERIFY(line->inputMethodHints() & Qt::ImhHiddenText);
    QCOMPARE(check(edit, "abcd1234"), QValidator::Acceptable);
    // A short text of allowed characters may still grow into a password, but the exclamation mark
    // can never become valid, hence Invalid.
    QCOMPARE(check(edit, "abc!"), QValidator::Invalid);
    if (!toggle.isEmpty()) {
        auto *button = edit->findChild<KivoToolButton *>(toggle);
        QVERIFY(button->isCheckable());
        QCOMPARE(button->size(), QSize(16, 16));
        QCOMPARE(button->iconName(), QString("pwd_hidden"));
        QVERIFY(!button->isHidden());
    }
    if (!clear.isEmpty()) {
        auto *button = edit->findChild<KivoToolButton *>(clear);
        QVERIFY(button->property("use_clear").toBool());
        QCOMPARE(button->iconName(), QString("list_editor_close"));
        // The clear button goes through a full cycle: hidden while empty, shown by setText(), and
        // hidden again once its own click has emptied the field.
        QVERIFY(button->isHidden());
        line->setText("abcd1234");
        QVERIFY(!button->isHidden());
        button->click();
        QVERIFY(line->text().isEmpty());
        QVERIFY(button->isHidden());
    }
}

void TestIKivoHomePage::passwordToggleAndFormatTip()
{
    QWidget window;
    KivoLineEdit *edit = IKivoHomePage::createPasswordEdit(&window, 0);
    window.show();
    QLineEdit *line = edit->lineEdit();
    auto *toggle = edit->findChild<KivoToolButton *>("btn_normal");
    line->setText("abcd1234");
    // The toggle shows and hides the text; it never clears it and stays visible.
    toggle->click();
    QCOMPARE(line->echoMode(), QLineEdit::Normal);
    QCOMPARE(toggle->iconName(), QString("pwd_show"));
    QCOMPARE(line->text(), QString("abcd1234"));
    toggle->click();
    QCOMPARE(line->echoMode(), QLineEdit::Password);
    QCOMPARE(toggle->iconName(), QString("pwd_hidden"));

    // The format tip shows while the text is no valid password yet, and goes with a valid one.
    QVERIFY(!edit->isErrorTipsVisible());
    line->setText("abcd");
    QVERIFY(edit->isErrorTipsVisible());
    QCOMPARE(edit->errorTipsText(), kText_pwd_format_error);
    // An empty text is no valid password either, yet it takes the tip away: the tip is for
    // something typed wrongly, such as the four letters above.
    line->clear();
    QVERIFY(!edit->isErrorTipsVisible());
    QVERIFY(!toggle->isHidden());
}

void TestIKivoHomePage::verificationCodeEdit()
{
    QWidget window;
    KivoLineEdit *edit = IKivoHomePage::createVerificationCodeEdit(&window);
    QCOMPARE(edit->objectName(), QString("edit_verification_code"));
    QCOMPARE(edit->style(), 13);
    QCOMPARE(edit->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    // Ten is also the longest text that input rule 2 accepts, so the length limit and the rule
    // have to change together.
    QCOMPARE(edit->lineEdit()->maxLength(), 10);
    QCOMPARE(edit->lineEdit()->placeholderText(), kText_input_verification_code);
    QCOMPARE(edit->findChild<KivoToolButton *>("btn_normal")->width(), 116);
    QCOMPARE(check(edit, "1234567890"), QValidator::Acceptable);
    QCOMPARE(check(edit, "12a"), QValidator::Invalid);
    // The get-code button is the page's; the clear button is the extra one.
    QAction code("code");
    // The normal button gets the page's own action here, so clearing has to live on extra button
    // 1. A click there empties the text and must leave the get-code button visible.
    edit->attachNormalButtonAction(&code);
    window.show();
    edit->lineEdit()->setText("1234");
    QVERIFY(!edit->normalButton()->isHidden());
    QVERIFY(!edit->extraButton(1)->isHidden());
    edit->extraButton(1)->click();
    QVERIFY(edit->lineEdit()->text().isEmpty());
    QVERIFY(!edit->normalButton()->isHidden());
}

void TestIKivoHomePage::clearButtonFollowsTextAndFocus()
{
    QWidget window;
    KivoLineEdit *edit = IKivoHomePage::createPlainEdit(&window);
    window.show();
    // In a plain field the normal button is itself the clear button, unlike in the verification
    // code field.
    KivoToolButton *clear = edit->normalButton();
    QCOMPARE(clear->size(), QSize(14, 14));
    QVERIFY(clear->isHidden());
    edit->lineEdit()->setText("x");
    QVERIFY(!clear->isHidden());
    // The signal is emitted by hand, so the result does not depend on whether the test window
    // really gets the keyboard focus.
    emit edit->focusChanged(false);
    QVERIFY(clear->isHidden());
    emit edit->focusChanged(true);
    QVERIFY(!clear->isHidden());
    edit->lineEdit()->clear();
    // Focus alone is not enough: the button needs both text and focus, and the text is gone.
    emit edit->focusChanged(true);
    QVERIFY(clear->isHidden());
}

// A field is 61 px high and its edit 42: the frame drawn around the edit is the edit's height,
// with the room below it for an error tip, so that two fields one under the other stand apart
// and a tip that comes leaves the frame as it was.
void TestIKivoHomePage::frameKeepsTheEditsHeight()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    KivoLineEdit *edit = IKivoHomePage::createPlainEdit(&window);
    layout->addWidget(edit);
    window.show();
    // The geometry checks need the layout to have run, so the test waits until the window is on
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget *frame = edit->findChild<QWidget *>(QStringLiteral("edit_frame"));
    QVERIFY(frame);
    QCOMPARE(edit->height(), 61);
    QCOMPARE(frame->geometry(), QRect(0, 0, edit->width(), 42));
    edit->showErrorTips(true, QStringLiteral("tip"), true);
    // The macro keeps the event loop running until the tip is visible, so a tip that appears with
    // a delay passes too.
    QTRY_VERIFY(edit->isErrorTipsVisible());
    QCOMPARE(frame->geometry(), QRect(0, 0, edit->width(), 42));
    QLabel *tip = edit->findChild<QLabel *>(QStringLiteral("error_tips"));
    // QRect::bottom() is top + height - 1, here 0 + 42 - 1 = 41. The tip must therefore start at
    // 42 or lower and, by the next check, end at 60 or higher up.
    QVERIFY(tip && tip->geometry().top() > frame->geometry().bottom());
    QVERIFY(tip->geometry().bottom() < edit->height());
}

void TestIKivoHomePage::returnAndEnterCallOnEnter()
{
    TestPage page;
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_A}) {
        // The Enter key of the number pad arrives with the keypad modifier, so the page must not
        // insist on an event without modifiers. Key_A is the counter-check that other keys do not
        // call onEnter().
        QKeyEvent press(QEvent::KeyPress, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QApplication::sendEvent(&page, &press);
        // the page does not consume the key
        QVERIFY(!press.isAccepted());
    }
    QCOMPARE(page.enters, 2);
}

void TestIKivoHomePage::busyStateAndTips()
{
    // page -> page container -> right container -> entry window
    QWidget window;
    // Recorded notices carry the object name of their target, and this name shows that a tip
    // reached the outermost widget, three parents above the page.
    window.setObjectName("entry");
    auto *right = new QWidget(&window);
    auto *container = new QWidget(right);
    auto *page = new TestPage(container);
    window.show();

    QSignalSpy loading(page, &IKivoHomePage::loadingChanged);
    page->startLoading("busy");
    QCOMPARE(loading.count(), 1);
    QCOMPARE(loading.at(0).at(0).toBool(), true);
    const auto progress = KivoUtilsTesting::notices("progress_hud");
    QCOMPARE(progress.size(), 1);
    // The progress indicator belongs to the page itself, while the tips below go to the entry
    // window.
    QCOMPARE(progress[0].target.data(), static_cast<QObject *>(page));
    QCOMPARE(progress[0].text, QString("busy"));
    QVERIFY(KivoIndicatorWrapper::hasIndicator(page));
    page->stopLoading();
    QCOMPARE(loading.at(1).at(0).toBool(), false);
    QVERIFY(!KivoIndicatorWrapper::hasIndicator(page));

    // The first flag picks a top tip or a text HUD, the second marks an error. An error top tip is
    // recorded as type 3, a plain one as type 0.
    page->showTip("top error", true, true);
    page->showTip("top", true, false);
    page->showTip("hud", false, true);
    const auto tops = KivoUtilsTesting::notices("top_tip");
    QCOMPARE(tops.size(), 2);
    QCOMPARE(tops[0].targetName, QString("entry"));
    QCOMPARE(tops[0].type, 3);
    QCOMPARE(tops[0].duration, 3000);
    QCOMPARE(tops[0].offset, QPoint(0, 52));
    QCOMPARE(tops[1].type, 0);
    const auto huds = KivoUtilsTesting::notices("text_hud");
    QCOMPARE(huds.size(), 1);
    QCOMPARE(huds[0].targetName, QString("entry"));
    QCOMPARE(huds[0].type, 0); // the error flag does not apply to a text HUD

    // A page not (yet) in a window shows nothing.
    KivoUtilsTesting::clearNotices();
    // This page has no parent, so there is no chain of containers to lead showTip() to an entry
    // window.
    TestPage loose;
    loose.showTip("lost", false, false);
    QVERIFY(KivoUtilsTesting::notices().isEmpty());
}

void TestIKivoHomePage::focusOnlyInLineEdits()
{
    QWidget root;
    auto *button = new QPushButton(&root);
    KivoLineEdit *edit = IKivoHomePage::createPlainEdit(&root);
    // The policy is read before the call, so the comparison below proves that line edits keep what
    // they had.
    const Qt::FocusPolicy editPolicy = edit->lineEdit()->focusPolicy();
    IKivoHomePage::restrictFocusToEdits(&root);
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QCOMPARE(edit->normalButton()->focusPolicy(), Qt::NoFocus);
    QCOMPARE(edit->lineEdit()->focusPolicy(), editPolicy);
    QVERIFY(editPolicy != Qt::NoFocus);
    // A null root must be accepted and do nothing; the test passes if the call returns.
    IKivoHomePage::restrictFocusToEdits(nullptr);
}

QTEST_MAIN(TestIKivoHomePage)
#include "tst_ikivohomepage.moc"
