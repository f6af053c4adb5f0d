/*
 * Builds a sign-in form whose fields depend on the mode, then reads and drives it through the
 * object names given during construction. The constructor creates the controls; later methods look
 * them up, and a control the mode doesn't have comes back as null. Each text change runs
 * updateLoginButton, which enables the sign-in button and its attached action together. The user's
 * wishes leave by signals or by attached actions, and results come back through showError. In mode
 * 0 the placeholder of the account edit also records whether a phone number or a mail address is
 * expected.
 */
#include "signin/kivologinpage.h"

#include "app/kivoiconnames.h"
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivolog.h"
#include "services/kivoanalytics.h"
#include "services/kivocoreservice.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegExpValidator>
#include <QVBoxLayout>

namespace {
const char *const kModule = "HOME_ENTRY";
const QString kAccountEdit = QStringLiteral("edit_user_name");
const QString kPasswordEdit = QStringLiteral("edit_user_password");
const QString kSourceEdit = QStringLiteral("edit_verification_code_source");
const QString kCodeEdit = QStringLiteral("edit_verification_code");
const QString kSourceLabel = QStringLiteral("label_source_display");
const QString kSwitchButton = QStringLiteral("btn_page_switch");
const QString kLoginButton = QStringLiteral("btn_login");
const QString kPhoneOrMailButton = QStringLiteral("btn_phone_or_mail_login");
const QString kWeiXinButton = QStringLiteral("btn_weixin_login");

// Bits of one mask: flags 5 asks for the registration row and the WeiXin button, but not for the
// switch. Mode 1 builds its switch whatever the mask says.
constexpr int kFlagRegister = 1;
constexpr int kFlagSwitch = 2;
constexpr int kFlagWeiXin = 4;
// Left text margin in phone mode, when the country code widgets are shown; mail mode sets it back
// to 0.
constexpr int kPhoneTextMargin = 92;

// Without an analytics service the event is dropped, so callers need no check of their own.
void track(const QString &event, const QString &key, const QString &value)
{
    if (KivoAnalytics *analytics = KivoCoreService::instance()->analytics())
        analytics->trackEventWithText(event, key, value);
}

// Works on its own copy, so the caller's text stays as it was. Tabs and line breaks go as well as
// blanks: "12 34" becomes "1234".
QString withoutWhitespace(QString text)
{
    return text.remove(QRegExp(QStringLiteral("\\s")));
}

void setLeftTextMargin(QLineEdit *edit, int left)
{
    // Starts from the present margins so that the other three sides keep their values.
    QMargins margins = edit->textMargins();
    margins.setLeft(left);
    edit->setTextMargins(margins);
}

KivoToolButton *linkButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new KivoToolButton(QString(), parent);
    button->setObjectName(name);
    button->setFixedHeight(16);
    button->setCursor(Qt::PointingHandCursor);
    button->setText(text);
    return button;
}
} // namespace

KivoLoginPage::KivoLoginPage(int mode, int flags, QWidget *parent)
    : IKivoHomePage(parent)
    , m_mode(mode)
{
    setObjectName(QStringLiteral("home_login_page"));
    auto *form = new QWidget(this);
    auto *formLayout = new QVBoxLayout(form);
    formLayout->setSpacing(0);
    formLayout->setContentsMargins(0, 0, 0, 0);
    auto *pageLayout = new QHBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(form);

    // A field the mode doesn't build stays null. The loop that connects textChanged and the call
    // to buildMoreLoginWays rely on that instead of testing the mode again.
    KivoLineEdit *account = nullptr;
    KivoLineEdit *password = nullptr;
    KivoLineEdit *code = nullptr;
    if (mode == 0) {
        account = createAccountEdit(form, 0);
        account->setObjectName(kAccountEdit);
        // The same edit serves phone numbers and mail addresses, so the event is chosen when
        // editing ends, not when the page is built.
        connect(account->lineEdit(), &QLineEdit::editingFinished, this, [this]() {
            if (isPhonePlaceholder())
                track(QStringLiteral("Fill_Phone_Number"), QStringLiteral("current_page"),
                      QStringLiteral("cellphone_pwd_login"));
            else
                track(QStringLiteral("Fill_Email"), QStringLiteral("current_page"), QStringLiteral("email_login"));
        });
        password = createPasswordEdit(form, 1);
        password->setObjectName(kPasswordEdit);
        if (KivoToolButton *forgot = password->normalButton()) {
            // a link, not the field's clear button
            forgot->setProperty("use_clear", false);
            forgot->setIconName(QString());
            forgot->setText(kText_forget_passwd_p);
            // in the skin's small size, and wider where a language's text is longer: the field
            // keeps room for its placeholder
            KivoThemer::setTextRole(forgot, QStringLiteral("small"));
            forgot->setFixedWidthAtLeast(84);
            forgot->show();
            connect(forgot, &QAbstractButton::clicked, this, [this]() {
                track(QStringLiteral("Forgot_Password"), QStringLiteral("current_page"),
                      isPhonePlaceholder() ? QStringLiteral("cellphone_pwd_login") : QStringLiteral("email_login"));
                emit forgetPasswordRequest();
            });
        }
        formLayout->addWidget(account);
        formLayout->addWidget(password);
    } else if (mode == 1) {
        account = createAccountEdit(form, 0);
        // Under this name accountEdit() still finds the edit, while setAccountKindMail and
        // accountKind, which ask for kAccountEdit alone, leave it out: mode 1 takes phone numbers
        // only.
        account->setObjectName(kSourceEdit);
        connect(account->lineEdit(), &QLineEdit::editingFinished, this, []() {
            track(QStringLiteral("Fill_Phone_Number"), QStringLiteral("current_page"),
                  QStringLiteral("cellphone_code_login"));
        });
        code = createVerificationCodeEdit(form);
        formLayout->addWidget(account);
        formLayout->addWidget(code);
    } else {
        code = createVerificationCodeEdit(form);
        auto *source = new QLabel(form);
        source->setObjectName(kSourceLabel);
        // The label later shows an account, and plain text keeps characters such as < from being
        // read as markup.
        source->setTextFormat(Qt::PlainText);
        formLayout->addWidget(source);
        formLayout->addSpacing(18);
        formLayout->addWidget(code);
    }

    if (mode == 0 || mode == 1) {
        // Lets eventFilter see the paste key before the edit does. Account is set in both modes
        // that reach this point.
        account->lineEdit()->installEventFilter(this);
        auto *row = new QWidget(form);
        row->setFixedHeight(16);
        row->setContentsMargins(2, 0, 0, 0);
        // The row joins the layout even when it stays empty: its fixed height of 16 keeps the
        // sign-in button at the same place with and without the switch.
        if (mode == 1 || (flags & kFlagSwitch))
            buildSwitchRow(row);
        formLayout->addWidget(row);
    }

    auto *login = new KivoToolButton(QString(), form);
    login->setObjectName(kLoginButton);
    login->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    login->setFixedHeight(36);
    login->setTextAlignment(Qt::AlignCenter);
    // Every field that exists counts for the button, so a change in any of them must start a new
    // check.
    for (KivoLineEdit *edit : {account, password, code}) {
        if (edit)
            connect(edit->lineEdit(), &QLineEdit::textChanged, this, &KivoLoginPage::updateLoginButton);
    }
    formLayout->addSpacing(34);
    formLayout->addWidget(login);
    formLayout->addSpacing(32);

    auto *more = new QWidget(form);
    auto *moreLayout = new QVBoxLayout(more);
    moreLayout->setSpacing(0);
    moreLayout->setContentsMargins(0, 0, 0, 0);
    moreLayout->addSpacing(90);
    // The account button comes with the account edit, thus in modes 0 and 1. The masked flag is 0
    // or 4 and becomes false or true in the call.
    moreLayout->addWidget(buildMoreLoginWays(more, account != nullptr, flags & kFlagWeiXin));
    formLayout->addWidget(more);
    formLayout->addStretch();
    // Added after the stretch, so the row sits at the bottom of the form while the rest stays at
    // the top.
    if (flags & kFlagRegister)
        formLayout->addLayout(buildRegisterRow(form));

    if (mode == 0) {
        setTabOrder(account->lineEdit(), password->lineEdit());
        setTabOrder(password->lineEdit(), account->lineEdit());
    } else if (mode == 1) {
        setTabOrder(account->lineEdit(), code->lineEdit());
    }
    restrictFocusToEdits(parent);
}

KivoLoginPage::~KivoLoginPage() = default;

int KivoLoginPage::mode() const
{
    return m_mode;
}

void KivoLoginPage::buildSwitchRow(QWidget *row)
{
    auto *layout = new QHBoxLayout(row);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    KivoToolButton *button =
        linkButton(kSwitchButton, m_mode == 0 ? kText_phone_veri_login_p : kText_login_via_account_pwd, row);
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    button->setTextAlignment(Qt::AlignRight | Qt::AlignHCenter);
    layout->addWidget(button);
    // The click only sends a request. The mode is fixed at construction, so changing it takes
    // another page, which is left to the receiver of the signal.
    connect(button, &QAbstractButton::clicked, this, [this, button]() {
        track(QStringLiteral("Click_Login_Type"), QStringLiteral("login_operation"),
              button->text() == kText_phone_veri_login_p ? QStringLiteral("click_login_sms_code")
                                                         : QStringLiteral("click_login_cellphone"));
        if (m_mode == 0)
            emit verificationCodeLoginRequest();
        else
            emit accountLoginRequest();
    });
}

QWidget *KivoLoginPage::buildMoreLoginWays(QWidget *parent, bool hasAccountEdit, bool withWeiXin)
{
    auto *ways = new QWidget(parent);
    ways->setObjectName(QStringLiteral("container_more_login_ways"));
    auto *layout = new QHBoxLayout(ways);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    if (hasAccountEdit) {
        auto *more = new KivoToolButton(kKivoIconMailLogin, ways);
        // The mode decides the name because isPhoneAccount, switchToMail and setAccountKindMail
        // look for kPhoneOrMailButton; in mode 1 they must not find this button.
        more->setObjectName(m_mode == 0 ? kPhoneOrMailButton : QStringLiteral("btn_mail_login"));
        more->setFixedSize(32, 32);
        more->setCheckable(true);
        more->setCursor(Qt::PointingHandCursor);
        // In mode 0 the checked state is the kind of account, unchecked for phone and checked for
        // mail. Listening to toggled makes setChecked in switchToMail take the same path as a
        // click. In mode 1 the button merely asks for the mail page, so clicked is enough.
        if (m_mode == 0)
            connect(more, &QAbstractButton::toggled, this, &KivoLoginPage::setAccountKindMail);
        else
            connect(more, &QAbstractButton::clicked, this, &KivoLoginPage::mailLoginRequest);
        layout->addWidget(more);
        layout->addSpacing(20);
    }
    // No click handler is set here: the button gets its work from attachWeiXinLoginAction.
    if (withWeiXin) {
        auto *weixin = new KivoToolButton(kKivoIconWeixinLogin, ways);
        weixin->setObjectName(kWeiXinButton);
        weixin->setFixedSize(32, 32);
        weixin->setCursor(Qt::PointingHandCursor);
        layout->addWidget(weixin);
    }
    layout->addStretch();
    return ways;
}

QLayout *KivoLoginPage::buildRegisterRow(QWidget *form)
{
    // Created without a parent, so the caller has to add it to a layout, which then owns it.
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addSpacing(5);
    auto *tips = new QLabel(kText_no_account, form);
    tips->setObjectName(QStringLiteral("label_register_tips"));
    // 16 high, or the font's line where it is higher (on a scaled screen), so that no
    // descender is cut
    tips->ensurePolished();
    // The metrics are read after polishing, when the style's font is in place. A line of 19 gives
    // a height of 19, a line of 13 gives 16.
    tips->setFixedHeight(qMax(16, tips->fontMetrics().height()));
    row->addWidget(tips);
    // A small gap before the link, or a Latin question mark runs into it ("yet?Sign up").
    row->addSpacing(4);
    KivoToolButton *toRegister = linkButton(QStringLiteral("btn_to_register"), kText_register, form);
    connect(toRegister, &QAbstractButton::clicked, this, &KivoLoginPage::registerRequest);
    row->addWidget(toRegister);
    row->addStretch();
    return row;
}

// At most one of the two exists: mode 0 builds the first, mode 1 the second. Mode 2 has neither
// and gets null, which callers must check.
KivoLineEdit *KivoLoginPage::accountEdit() const
{
    if (auto *edit = findChild<KivoLineEdit *>(kAccountEdit))
        return edit;
    return findChild<KivoLineEdit *>(kSourceEdit);
}

bool KivoLoginPage::isPhonePlaceholder() const
{
    KivoLineEdit *edit = accountEdit();
    // setAccountKindMail writes this same text for phone mode. A different placeholder for phone
    // numbers would have to be changed in both places and in accountKind.
    return edit && edit->lineEdit()->placeholderText() == kText_input_phone;
}

void KivoLoginPage::updateLoginButton()
{
    auto *login = findChild<KivoToolButton *>(kLoginButton);
    if (!login)
        return;
    // Starts true and is only ever lowered, so absent fields don't count. In mode 0 an account of
    // "123" with an empty password gives false; with both filled it gives true.
    bool filled = true;
    for (const QString &name : {kAccountEdit, kSourceEdit, kPasswordEdit, kCodeEdit}) {
        if (auto *edit = findChild<KivoLineEdit *>(name))
            filled = filled && !edit->lineEdit()->text().isEmpty();
    }
    // The button follows its action: the action is what the input enables.
    if (QAction *action = login->defaultAction())
        action->setEnabled(filled);
    // Set directly as well, so that the button is right even while no action is attached.
    login->setEnabled(filled);
}

void KivoLoginPage::attachLoginAction(QAction *action)
{
    auto *login = findChild<KivoToolButton *>(kLoginButton);
    if (!login) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] control is null");
        return;
    }
    login->attachAction(action);
    if (m_mode == 2 && action) {
        // The button shows the action's state with a text of its own.
        login->setText(kText_immediately_verify);
        // The action also reports a change when updateLoginButton enables or disables it, so the
        // text has to be set again each time and not just once. With the button as the context
        // object the connection ends when the button goes, even if the action lives on.
        connect(action, &QAction::changed, login, [login]() { login->setText(kText_immediately_verify); });
    }
}

void KivoLoginPage::attachWeiXinLoginAction(QAction *action)
{
    auto *weixin = findChild<KivoToolButton *>(kWeiXinButton);
    if (!weixin) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] control is null");
        return;
    }
    weixin->attachAction(action);
}

void KivoLoginPage::attachVerificationCodeRequestAction(QAction *action)
{
    // Only modes 1 and 2 have a code edit; in mode 0 the call logs a warning and attaches nothing.
    auto *code = findChild<KivoLineEdit *>(kCodeEdit);
    if (!code) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] control is null");
        return;
    }
    code->attachNormalButtonAction(action);
}

QString KivoLoginPage::account() const
{
    KivoLineEdit *edit = accountEdit();
    if (!edit) {
        KIVO_LOG(kModule, "[%s][%s] control is null");
        return QString();
    }
    return withoutWhitespace(edit->lineEdit()->text());
}

QString KivoLoginPage::password() const
{
    auto *edit = findChild<KivoLineEdit *>(kPasswordEdit);
    if (!edit) {
        KIVO_LOG(kModule, "[%s][%s] control is null");
        return QString();
    }
    // Returned exactly as typed, since blanks can belong to a password; account() in contrast
    // strips them.
    return edit->lineEdit()->text();
}

int KivoLoginPage::accountKind() const
{
    // Asks for kAccountEdit directly, so mode 1 gets its 0 from the missing edit and not from the
    // placeholder.
    auto *edit = findChild<KivoLineEdit *>(kAccountEdit);
    if (!edit)
        return 0;
    const QString placeholder = edit->lineEdit()->placeholderText();
    if (placeholder == kText_input_phone)
        return 0;
    return placeholder == kText_input_mail ? 1 : 2;
}

// Reads the toggle rather than the placeholder. Modes 1 and 2 give false, even though mode 1 also
// takes a phone number.
bool KivoLoginPage::isPhoneAccount() const
{
    if (m_mode != 0)
        return false;
    auto *toggle = findChild<KivoToolButton *>(kPhoneOrMailButton);
    return toggle && !toggle->isChecked();
}

void KivoLoginPage::switchToMail()
{
    if (m_mode != 0)
        return;
    if (auto *toggle = findChild<KivoToolButton *>(kPhoneOrMailButton))
        toggle->setChecked(true);
}

void KivoLoginPage::setAccount(const QString &account)
{
    KivoLineEdit *edit = accountEdit();
    if (!edit) {
        KIVO_LOG(kModule, "[%s][%s] control is null");
        return;
    }
    // Checked here because setText doesn't refuse what a validator would. A text that fails the
    // rule leaves the present input untouched.
    if (inputRule(3).exactMatch(account))
        edit->lineEdit()->setText(account);
}

void KivoLoginPage::setSourceDisplay(const QString &account)
{
    if (auto *label = findChild<QLabel *>(kSourceLabel))
        label->setText(QStringLiteral("%1 %2").arg(kText_verify_code_had_send, account));
}

// The switch exists in mode 1, and in mode 0 when the flags ask for it. setAccountKindMail sets
// the same visibility, so the later of the two calls decides.
void KivoLoginPage::enableSwitch(bool enable)
{
    auto *button = findChild<KivoToolButton *>(kSwitchButton);
    if (!button) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] control is null");
        return;
    }
    button->setVisible(enable);
}

// Reached through the toggle's signal in mode 0. Validator, length, icon, placeholder, margin and
// the phone widgets all have to change together, because other methods read the kind from
// different ones of them.
void KivoLoginPage::setAccountKindMail(bool mail)
{
    auto *edit = findChild<KivoLineEdit *>(kAccountEdit);
    if (!edit)
        return;
    QLineEdit *line = edit->lineEdit();
    // The old input belongs to the other kind of account, so it goes before the new rule is set.
    // Clearing a filled field also fires textChanged, which disables the sign-in button.
    line->clear();
    if (auto *password = findChild<KivoLineEdit *>(kPasswordEdit))
        password->lineEdit()->clear();

    auto *toggle = findChild<KivoToolButton *>(kPhoneOrMailButton);
    if (mail) {
        line->setValidator(new QRegExpValidator(mailAccountRule(), line));
        line->setMaxLength(50);
        if (toggle)
            toggle->setIconName(kKivoIconPhoneLogin);
        track(QStringLiteral("Click_Login_Type"), QStringLiteral("login_operation"), QStringLiteral("click_login_email"));
    } else {
        line->setValidator(new QRegExpValidator(inputRule(3), line));
        line->setMaxLength(20);
        if (toggle)
            toggle->setIconName(kKivoIconMailLogin);
        track(QStringLiteral("Click_Login_Type"), QStringLiteral("login_operation"),
              QStringLiteral("click_login_cellphone"));
    }
    // From here on isPhonePlaceholder and accountKind report the new kind, as they compare this
    // text.
    line->setPlaceholderText(mail ? kText_input_mail : kText_input_phone);
    if (auto *isPhone = edit->findChild<QAction *>(QStringLiteral("is_phone")))
        isPhone->setData(!mail);
    setLeftTextMargin(line, mail ? 0 : kPhoneTextMargin);
    // These belong to phone sign-in only. The country code parts are searched inside the edit and
    // the switch in the whole page; one that was not built is null and is skipped.
    for (QWidget *widget : {static_cast<QWidget *>(edit->findChild<QWidget *>(QStringLiteral("country_code"))),
                            edit->findChild<QWidget *>(QStringLiteral("country_code_line")),
                            static_cast<QWidget *>(findChild<KivoToolButton *>(kSwitchButton))}) {
        if (widget)
            widget->setVisible(!mail);
    }
    line->setFocus(Qt::OtherFocusReason);
}

// Leaves the account in place, so that after a failed attempt only the secret part has to be typed
// again.
void KivoLoginPage::clearInput()
{
    for (const QString &name : {kPasswordEdit, kCodeEdit}) {
        if (auto *edit = findChild<KivoLineEdit *>(name))
            edit->lineEdit()->clear();
    }
}

void KivoLoginPage::onActivated()
{
    auto *code = findChild<KivoLineEdit *>(kCodeEdit);
    if (m_mode == 2) {
        if (code) {
            // setFocus does nothing on a widget that already has the focus; giving it up first
            // makes sure that the edit gets a fresh focus event.
            code->lineEdit()->clearFocus();
            code->lineEdit()->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    KivoLineEdit *account = accountEdit();
    if (!account)
        return;
    // With no account yet, typing has to start there. The base class's activation is skipped on
    // this path as well as in mode 2.
    if (account->lineEdit()->text().isEmpty()) {
        account->lineEdit()->setFocus(Qt::OtherFocusReason);
        return;
    }
    IKivoHomePage::onActivated();
    // The account edit takes the focus and gives it up again before the next field gets it, so its
    // own focus handling runs for the account already filled in.
    account->lineEdit()->setFocus(Qt::OtherFocusReason);
    account->lineEdit()->clearFocus();
    // The field after the account is the password in mode 0 and the code in mode 1.
    KivoLineEdit *second = m_mode == 0 ? findChild<KivoLineEdit *>(kPasswordEdit) : code;
    if (second) {
        second->lineEdit()->clearFocus();
        second->lineEdit()->setFocus(Qt::OtherFocusReason);
    }
}

void KivoLoginPage::onEnter()
{
    auto *login = findChild<KivoToolButton *>(kLoginButton);
    if (!login) {
        KIVO_LOG(kModule, "[%s][%s] control is null");
        return;
    }
    // Clicking the button makes Enter take the same way as the mouse, attached action included. A
    // form with an empty field has a disabled button and ignores the key.
    if (login->isEnabled())
        login->click();
}

QString KivoLoginPage::verificationCodeSource()
{
    // Only mode 1 has this edit; the other modes log a warning and return an empty text.
    auto *edit = findChild<KivoLineEdit *>(kSourceEdit);
    if (!edit) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] control is null");
        return QString();
    }
    return withoutWhitespace(edit->lineEdit()->text());
}

QString KivoLoginPage::verificationCode()
{
    auto *edit = findChild<KivoLineEdit *>(kCodeEdit);
    if (!edit) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] control is null");
        return QString();
    }
    return edit->lineEdit()->text();
}

void KivoLoginPage::onVerificationCodeSent(bool)
{
}

// Looks the code up in a table that gives a place and a text, then shows the text there. The
// second argument is not used.
void KivoLoginPage::showError(int code, int)
{
    enum Target { Account, Password, Code, TopTip, TextHud };
    struct Entry
    {
        int code;
        Target target;
        const QString *text;
    };
    // The table is built once but holds the addresses of the texts, so each call reads them as
    // they are at that moment. The codes are unique, and the search stops at the first hit.
    static const Entry table[] = {
        {8, Account, &kText_phone_unregistered},
        {9, Account, &kText_mail_unregistered},
        {10, Account, &kText_phone_unbind},
        {15, TopTip, &kText_version_disable_alert_title},
        {10003, Account, &kText_account_or_pwd_error},
        {3, Code, &kText_verification_code_error},
        {10006, Code, &kText_verification_code_error},
        {10008, Code, &kText_verification_code_error},
        {10011, Account, &kText_account_frozen},
        {30001, TextHud, &kText_operation_too_frequent},
        {-10001, TextHud, &kText_operation_too_frequent},
        {30002, TextHud, &kText_verification_code_sent_failed},
        {-10008, TextHud, &kText_conference_join_failed_other_company},
        {-10007, TextHud, &kText_bind_company_first},
        {-102, TextHud, &kText_network_failure},
        {100001, Account, &kText_phone_format_error},
        {100003, Account, &kText_mail_format_error},
        {100004, Account, &kText_account_format_error},
        {100006, Account, &kText_mail_is_empty},
        {100007, Account, &kText_phone_empty},
        {100010, Password, &kText_pwd_length_error},
    };
    // Holds for each code that is not in the table: the general failure text as a top tip. Code 9,
    // for example, replaces both values and ends at the account edit with the text for an
    // unregistered mail address.
    Target target = TopTip;
    QString text = kText_login_failed;
    for (const Entry &entry : table) {
        if (entry.code == code) {
            target = entry.target;
            text = *entry.text;
            break;
        }
    }
    KivoLineEdit *edit = nullptr;
    switch (target) {
    case TopTip:
        showTip(text, true, true);
        return;
    case TextHud:
        showTip(text, false, false);
        return;
    case Account:
        edit = accountEdit();
        break;
    case Password:
        edit = findChild<KivoLineEdit *>(kPasswordEdit);
        break;
    case Code:
        edit = findChild<KivoLineEdit *>(kCodeEdit);
        break;
    }
    // A code can name a field that the mode doesn't have: 100010 in mode 1 finds no password edit,
    // and nothing is shown.
    if (edit)
        edit->showErrorTips(true, text, false);
}

bool KivoLoginPage::eventFilter(QObject *watched, QEvent *event)
{
    // Matches the platform's paste shortcuts, not just one fixed key combination.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)) {
        KivoLineEdit *edit = accountEdit();
        if (edit && watched == edit->lineEdit()) {
            const QString clipboard = QApplication::clipboard()->text();
            // trimmed takes blanks, tabs and line breaks off both ends, and remove then takes the
            // blanks inside: " 12 34\n" becomes "1234".
            const QString tidy = clipboard.trimmed().remove(QLatin1Char(' '));
            // A clipboard that needs no tidying goes on to the edit's normal paste at the cursor.
            // Otherwise the tidy text replaces the whole input, and true stops the key so that the
            // raw text is not pasted after it.
            if (tidy != clipboard) {
                edit->lineEdit()->setText(tidy);
                return true;
            }
        }
    }
    return IKivoHomePage::eventFilter(watched, event);
}
