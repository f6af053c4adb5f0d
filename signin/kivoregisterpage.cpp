/*
 * Runs a sign-up form as three stacked stages: account and code, name and password, and a phone to
 * bind. The mode given at construction decides which stages are passed and in what order. The
 * builders give each control an object name, and later methods find it again by that name instead
 * of a stored pointer. Actions attached from outside do the work behind the buttons; the result
 * comes back through onVerificationChecked, which picks the next stage, or through showError. A
 * change of stage travels through the stack's currentChanged signal to onCurrentPageChanged, which
 * asks for matching titles.
 */
#include "signin/kivoregisterpage.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivowindowing.h"
#include "services/kivoanalytics.h"
#include "services/kivocoreservice.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const char *const kModule = "HOME_ENTRY";
// Object names are the keys of the findChild lookups below, so a control must carry its name
// before anything searches for it. The bind-phone fields have names of their own because findChild
// returns a single match, and two fields with one name could not be told apart.
const QString kSourceEdit = QStringLiteral("edit_verification_code_source");
const QString kCodeEdit = QStringLiteral("edit_verification_code");
const QString kNameEdit = QStringLiteral("edit_user_name");
const QString kPasswordEdit = QStringLiteral("edit_user_password");
const QString kBindSourceEdit = QStringLiteral("edit_verification_code_source_bindphone");
const QString kBindCodeEdit = QStringLiteral("edit_verification_code_bindphone");
const QString kVerifyButton = QStringLiteral("btn_verify");
const QString kFinishButton = QStringLiteral("btn_finish_register");
const QString kConfirmButton = QStringLiteral("btn_confirm_bindphone");
const QString kSkipButton = QStringLiteral("btn_skip_bind");
const QString kAgreementBox = QStringLiteral("checkbox_agreement");
const QString kAgreementLabel = QStringLiteral("agree_label");

// The values are indexes into the stacked layout and into the per-stage arrays in clearInput and
// onEnter, so all of these must keep the same order. The numbers are not the order of the steps:
// mode 1 goes 0, 2, 1.
enum Stage { VerifyStage = 0, InformationStage = 1, BindPhoneStage = 2 };

// Does nothing while the core service has no analytics object, so callers need no check of their
// own.
void track(const QString &event, const QString &key, const QString &value)
{
    if (KivoAnalytics *analytics = KivoCoreService::instance()->analytics())
        analytics->trackEventWithText(event, key, value);
}

// Passing the stage to the constructor installs the layout on it and makes the stage its owner.
QVBoxLayout *stageLayout(QWidget *stage)
{
    auto *layout = new QVBoxLayout(stage);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

KivoToolButton *stageButton(const QString &name, QWidget *parent)
{
    auto *button = new KivoToolButton(QString(), parent);
    button->setObjectName(name);
    button->setFixedHeight(36);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setTextAlignment(Qt::AlignCenter);
    return button;
}

// A link of the agreement text; the address is outside text and is escaped as an attribute.
QString agreementLink(const QString &link, const QString &text)
{
    // The three values go into one arg() call, which fills the markers in a single pass. With
    // chained calls, an address holding "%2F" would have its "%2" taken for a marker.
    return QStringLiteral("<a href=\"%1\"><span style = \"text-decoration: none; color:%2; \">%3</span></a>")
        .arg(link.toHtmlEscaped(), QStringLiteral("#0f0f0f"), text.toHtmlEscaped());
}

// A missing field counts as empty. The text is not trimmed, so a single space counts as filled.
bool hasText(QWidget *page, const QString &name)
{
    auto *edit = page->findChild<KivoLineEdit *>(name);
    return edit && !edit->lineEdit()->text().isEmpty();
}

// Keeps a button's enabled state in step with two edits that must both hold text.
void enableWhenFilled(QWidget *page, KivoLineEdit *first, KivoLineEdit *second, const QString &buttonName)
{
    // The names are copied here, once. Both edits must therefore have their final object names
    // before this function is called; a later rename would make the lookups miss and leave the
    // button disabled.
    const QString firstName = first->objectName();
    const QString secondName = second->objectName();
    auto update = [page, firstName, secondName, buttonName]() {
        if (auto *button = page->findChild<KivoToolButton *>(buttonName))
            button->setEnabled(hasText(page, firstName) && hasText(page, secondName));
    };
    // Only changes of text run the update, not this call itself, which is why the builders disable
    // the button beforehand. With the page as context, the connections end when it is destroyed.
    QObject::connect(first->lineEdit(), &QLineEdit::textChanged, page, update);
    QObject::connect(second->lineEdit(), &QLineEdit::textChanged, page, update);
}

// After every change of the bound action the button shows its own text and the action's
// enabled state.
void followAction(KivoToolButton *button, QAction *action, const QString &text)
{
    button->setText(text);
    // The raw pointers stay valid inside the lambda: the action is the sender and the button the
    // context, so the connection ends as soon as either is destroyed.
    QObject::connect(action, &QAction::changed, button, [button, action, text]() {
        button->setText(text);
        if (button->isEnabled() != action->isEnabled())
            button->setEnabled(action->isEnabled());
    });
}
} // namespace

// The mode must be set in the initialiser list because the stage builders called below already
// read it. Mode 0 registers a phone, mode 1 a mail address, and mode 2 binds a phone.
KivoRegisterPage::KivoRegisterPage(int mode, QWidget *parent)
    : IKivoHomePage(parent)
    , m_mode(mode)
{
    setObjectName(QStringLiteral("home_register_page"));
    m_stages = new QWidget(this);
    auto *pageLayout = new QHBoxLayout(this);
    pageLayout->setSpacing(0);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(m_stages);
    // The page filters its own events too, so that eventFilter sees the change of stacking order
    // when the page is raised.
    installEventFilter(this);

    auto *stack = new QStackedLayout(m_stages);
    // The order of these three calls gives each stage its index and must match the Stage enum.
    stack->addWidget(buildVerifyStage());
    stack->addWidget(buildInformationStage());
    stack->addWidget(buildBindPhoneStage());
    stack->setCurrentIndex(VerifyStage);
    // Connected last, since adding the first widget already makes the stack emit currentChanged,
    // before anyone outside can listen for the title signals.
    connect(stack, &QStackedLayout::currentChanged, this, &KivoRegisterPage::onCurrentPageChanged);
}

KivoRegisterPage::~KivoRegisterPage() = default;

QWidget *KivoRegisterPage::buildVerifyStage()
{
    auto *stage = new QWidget(m_stages);
    QVBoxLayout *layout = stageLayout(stage);

    // Mode 1 alone asks for kind 1, the mail field. Mode 2 binds a phone and so shares kind 0 with
    // phone registration.
    KivoLineEdit *account = createAccountEdit(stage, m_mode == 1 ? 1 : 0);
    account->setObjectName(kSourceEdit);
    // The filter sits on the inner line edit because that is the widget receiving the key presses;
    // eventFilter tidies pasted text there.
    account->lineEdit()->installEventFilter(this);
    // editingFinished comes on Return and also on loss of focus, so the stage check drops a signal
    // that arrives once another stage is current.
    connect(account->lineEdit(), &QLineEdit::editingFinished, this, [this, account]() {
        if (currentStage() != VerifyStage)
            return;
        if (account->lineEdit()->placeholderText() == kText_input_phone)
            track(QStringLiteral("Fill_Phone_Number"), QStringLiteral("current_page"), QStringLiteral("cellphone_signup"));
        else
            track(QStringLiteral("Fill_Email"), QStringLiteral("current_page"), QStringLiteral("email_signup"));
    });
    // No name is set here, yet the lookups of kCodeEdit, including the one that enables the verify
    // button, depend on the field having that name from the helper.
    KivoLineEdit *code = createVerificationCodeEdit(stage);

    auto *agreement = new QWidget(stage);
    agreement->setObjectName(QStringLiteral("container_protocol"));
    agreement->setFixedHeight(32);
    auto *agreementLayout = new QHBoxLayout(agreement);
    agreementLayout->setSpacing(0);
    agreementLayout->setContentsMargins(0, 0, 0, 0);
    auto *box = new QCheckBox(agreement);
    box->setObjectName(kAgreementBox);
    box->setFixedHeight(16);
    box->setChecked(false);
    auto *label = new QLabel(agreement);
    label->setObjectName(kAgreementLabel);
    label->setWordWrap(true);
    // QLabel emits linkActivated only while it does not open links itself, and the handler
    // connected below needs that signal.
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                   | Qt::LinksAccessibleByKeyboard);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Two lines of the agreement fit the row's 32 px in this type.
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
    // Until a link is set, the agreement is plain text with nothing to click; updateAgreementText
    // switches the label to rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(QStringLiteral("%1 %2 %3 %4").arg(kText_agreement_read_and_agree, kText_about_terms, kText_and,
                                                     kText_about_privacy));
    // Only web links with a host leave the program (to the desktop's browser).
    connect(label, &QLabel::linkActivated, this,
            [](const QString &link) { kivoOpenExternalUrl(QUrl(link, QUrl::TolerantMode)); });
    agreementLayout->addWidget(box);
    agreementLayout->addSpacing(3);
    agreementLayout->addWidget(label);

    KivoToolButton *verify = stageButton(kVerifyButton, stage);
    verify->setText(kText_register);
    verify->setEnabled(false);
    enableWhenFilled(this, account, code, kVerifyButton);

    layout->addWidget(account);
    layout->addWidget(code);
    layout->addSpacing(1);
    layout->addWidget(agreement);
    layout->addSpacing(23);
    layout->addWidget(verify);
    // The skip row exists in mode 2 alone, so in other modes the lookup in enableSkipBind finds no
    // button.
    if (m_mode == 2) {
        layout->addSpacing(28);
        auto *skipRow = new QWidget(stage);
        auto *skipLayout = new QHBoxLayout(skipRow);
        skipLayout->setSpacing(0);
        skipLayout->setContentsMargins(0, 0, 0, 0);
        auto *skip = new KivoToolButton(QString(), skipRow);
        skip->setObjectName(kSkipButton);
        skip->setText(kText_skip);
        // True stands for a skip chosen by the user; onVerificationChecked emits the same signal
        // with false when the account is already activated.
        connect(skip, &QAbstractButton::clicked, this, [this]() { emit skipBindMobile(true); });
        skipLayout->addStretch();
        skipLayout->addWidget(skip);
        skipLayout->addStretch();
        layout->addWidget(skipRow);
    }
    layout->addStretch();
    setTabOrder(account->lineEdit(), code->lineEdit());
    setTabOrder(code->lineEdit(), account->lineEdit());
    return stage;
}

QWidget *KivoRegisterPage::buildInformationStage()
{
    auto *stage = new QWidget(m_stages);
    QVBoxLayout *layout = stageLayout(stage);

    KivoLineEdit *name = createPlainEdit(stage);
    name->setObjectName(kNameEdit);
    name->lineEdit()->setPlaceholderText(kText_input_user_name);
    // The limit holds for setText as well: a longer name given to setUserName is cut to 40
    // characters in the field, while m_userName keeps it whole.
    name->lineEdit()->setMaxLength(40);
    connect(name->lineEdit(), &QLineEdit::editingFinished, this, []() {
        track(QStringLiteral("Fill_Sign_Up_Info"), QStringLiteral("fill_info_operation"), QStringLiteral("input_name"));
    });
    KivoLineEdit *password = createPasswordEdit(stage, 0);
    password->setObjectName(kPasswordEdit);
    connect(password->lineEdit(), &QLineEdit::editingFinished, this, []() {
        track(QStringLiteral("Fill_Sign_Up_Info"), QStringLiteral("fill_info_operation"),
              QStringLiteral("input_passwords"));
    });
    KivoToolButton *finish = stageButton(kFinishButton, stage);
    finish->setEnabled(false);
    enableWhenFilled(this, name, password, kFinishButton);

    layout->addWidget(name);
    layout->addWidget(password);
    layout->addWidget(finish);
    layout->addStretch();
    setTabOrder(name->lineEdit(), password->lineEdit());
    setTabOrder(password->lineEdit(), name->lineEdit());
    return stage;
}

QWidget *KivoRegisterPage::buildBindPhoneStage()
{
    auto *stage = new QWidget(m_stages);
    QVBoxLayout *layout = stageLayout(stage);

    KivoLineEdit *phone = createAccountEdit(stage, 0);
    phone->setObjectName(kBindSourceEdit);
    phone->lineEdit()->installEventFilter(this);
    KivoLineEdit *code = createVerificationCodeEdit(stage);
    // Replaces the name given by the helper, so that a lookup of kCodeEdit finds the verify
    // stage's field and not this one. It has to happen before enableWhenFilled copies the names.
    code->setObjectName(kBindCodeEdit);
    KivoToolButton *confirm = stageButton(kConfirmButton, stage);
    confirm->setText(kText_register);
    confirm->setEnabled(false);
    enableWhenFilled(this, phone, code, kConfirmButton);

    layout->addWidget(phone);
    layout->addWidget(code);
    layout->addSpacing(10);
    layout->addWidget(confirm);
    layout->addStretch();
    setTabOrder(phone->lineEdit(), code->lineEdit());
    setTabOrder(code->lineEdit(), phone->lineEdit());
    return stage;
}

int KivoRegisterPage::mode() const
{
    return m_mode;
}

// The two links may be set in either order, as each setter rebuilds the whole label from both
// stored values.
void KivoRegisterPage::setServiceProtocolLink(const QString &link)
{
    m_serviceProtocolLink = link;
    updateAgreementText();
}

void KivoRegisterPage::setPrivacyPolicyLink(const QString &link)
{
    m_privacyPolicyLink = link;
    updateAgreementText();
}

QString KivoRegisterPage::serviceProtocolLink() const
{
    return m_serviceProtocolLink;
}

QString KivoRegisterPage::privacyPolicyLink() const
{
    return m_privacyPolicyLink;
}

void KivoRegisterPage::updateAgreementText()
{
    auto *label = findChild<QLabel *>(kAgreementLabel);
    if (!label)
        return;
    label->setTextFormat(Qt::RichText);
    label->setText(QStringLiteral("<html><head/><body>%1 %2 %3 %4</body></html>")
                       .arg(kText_agreement_read_and_agree.toHtmlEscaped(),
                            agreementLink(m_serviceProtocolLink, kText_about_terms), kText_and.toHtmlEscaped(),
                            agreementLink(m_privacyPolicyLink, kText_about_privacy)));
}

void KivoRegisterPage::attachVerificationCodeRequestAction(QAction *action)
{
    auto *code = findChild<KivoLineEdit *>(kCodeEdit);
    if (!code) {
        KIVO_LOG(kModule, "[%s][%s] control is null");
        return;
    }
    code->attachNormalButtonAction(action);
}

void KivoRegisterPage::attachBindPhoneVerifyCodeRequestAction(QAction *action)
{
    auto *code = findChild<KivoLineEdit *>(kBindCodeEdit);
    if (!code) {
        KIVO_LOG(kModule, "[%s][%s] control is null");
        return;
    }
    code->attachNormalButtonAction(action);
}

// Attaching an action also settles the button's text: in mode 2 it changes from the register text
// set by the builder to the confirm text. A null action is still passed on to the button, but
// followAction is skipped because it connects to the action.
void KivoRegisterPage::attachVerificationCodeVerifyAction(QAction *action)
{
    auto *verify = findChild<KivoToolButton *>(kVerifyButton);
    if (!verify) {
        KIVO_LOG(kModule, "[%s][%s] control is null");
        return;
    }
    verify->attachAction(action, nullptr);
    if (action)
        followAction(verify, action, m_mode == 2 ? kText_confirm : kText_register);
}

void KivoRegisterPage::attachRegisterAction(QAction *action)
{
    auto *finish = findChild<KivoToolButton *>(kFinishButton);
    if (!finish) {
        KIVO_LOG(kModule, "[%s][%s] control is null");
        return;
    }
    // Unlike the verify and confirm buttons, this one gets no text of its own from the page.
    finish->attachAction(action);
}

void KivoRegisterPage::attachBindPhoneConfirmAction(QAction *action)
{
    auto *confirm = findChild<KivoToolButton *>(kConfirmButton);
    if (!confirm)
        return;
    confirm->attachAction(action);
    if (action)
        followAction(confirm, action, kText_confirm);
}

// The answer is also true when the box is absent or not on screen. The stack hides the verify
// stage once another is current, so the later stages are not held up by a box the user can no
// longer reach.
bool KivoRegisterPage::isAgreementChecked() const
{
    auto *box = findChild<QCheckBox *>(kAgreementBox);
    if (!box || !box->isVisible())
        return true;
    return box->isChecked();
}

// The name is kept in m_userName besides the field, because onDeactivated empties the field and
// onVerificationChecked can then fill it again.
void KivoRegisterPage::setUserName(const QString &name)
{
    if (auto *edit = findChild<KivoLineEdit *>(kNameEdit))
        edit->lineEdit()->setText(name);
    m_userName = name;
}

QString KivoRegisterPage::name() const
{
    auto *edit = findChild<KivoLineEdit *>(kNameEdit);
    if (!edit) {
        KIVO_LOG(kModule, "[%s][%s] control is null");
        return QString();
    }
    return edit->lineEdit()->text();
}

QString KivoRegisterPage::password() const
{
    auto *edit = findChild<KivoLineEdit *>(kPasswordEdit);
    if (!edit) {
        KIVO_LOG(kModule, "[%s][%s] control is null");
        return QString();
    }
    return edit->lineEdit()->text();
}

QString KivoRegisterPage::mail() const
{
    return m_mode == 1 ? accountText() : QString();
}

// Without a stack the result is 0, the same value as VerifyStage.
int KivoRegisterPage::currentStage() const
{
    auto *stack = m_stages ? qobject_cast<QStackedLayout *>(m_stages->layout()) : nullptr;
    return stack ? stack->currentIndex() : 0;
}

// QStackedLayout ignores an index it has no widget for, so a value out of range leaves the stage
// as it is.
void KivoRegisterPage::setStage(int stage)
{
    if (auto *stack = m_stages ? qobject_cast<QStackedLayout *>(m_stages->layout()) : nullptr)
        stack->setCurrentIndex(stage);
}

void KivoRegisterPage::enableSkipBind(bool visible)
{
    if (auto *skip = findChild<KivoToolButton *>(kSkipButton))
        skip->setVisible(visible);
    adjustSize();
}

// Returns false when there is no earlier stage, leaving the caller to decide what going back means
// then. The fields are enabled again in either case, since that happens before the stage is looked
// at.
bool KivoRegisterPage::goBack()
{
    const QList<KivoLineEdit *> edits = findChildren<KivoLineEdit *>();
    for (KivoLineEdit *edit : edits)
        edit->setEnabled(true);
    auto *stack = m_stages ? qobject_cast<QStackedLayout *>(m_stages->layout()) : nullptr;
    if (!stack || stack->currentIndex() == VerifyStage)
        return false;
    const int stage = stack->currentIndex();
    // Mode 1 retraces its own order: from stage 1 back to 2, and from 2 back to 0. In the other
    // modes the previous stage is one lower, so 1 goes to 0.
    if (m_mode == 1)
        stack->setCurrentIndex(stage == InformationStage ? BindPhoneStage : VerifyStage);
    else
        stack->setCurrentIndex(stage - 1);
    return true;
}

// In mode 1 the account in use changes with the stage: it is the phone field while a phone is
// being bound and the mail field at the other two stages.
QString KivoRegisterPage::accountEditName() const
{
    return m_mode == 1 && currentStage() == BindPhoneStage ? kBindSourceEdit : kSourceEdit;
}

// Outside mode 2 only the current stage's code or password is emptied, so the user need not type
// the account or name again. At stage 1, for example, the password goes and the name stays.
void KivoRegisterPage::clearInput()
{
    if (m_mode == 2) {
        const QList<KivoLineEdit *> edits = findChildren<KivoLineEdit *>();
        for (KivoLineEdit *edit : edits)
            edit->lineEdit()->clear();
        return;
    }
    static const QString secrets[] = {kCodeEdit, kPasswordEdit, kBindCodeEdit};
    const int stage = currentStage();
    if (stage < 0 || stage > BindPhoneStage)
        return;
    if (auto *edit = findChild<KivoLineEdit *>(secrets[stage]))
        edit->lineEdit()->clear();
}

void KivoRegisterPage::onActivated()
{
    // The stage is switched first, because the account field belongs to the verify stage and
    // cannot take the focus while that stage is hidden.
    setStage(VerifyStage);
    if (auto *account = findChild<KivoLineEdit *>(kSourceEdit))
        account->lineEdit()->setFocus(Qt::OtherFocusReason);
}

// Empties the fields of all stages, not just the current one. Where text is removed, textChanged
// fires and enableWhenFilled disables the stage's button again.
void KivoRegisterPage::onDeactivated()
{
    const QList<KivoLineEdit *> edits = findChildren<KivoLineEdit *>();
    for (KivoLineEdit *edit : edits)
        edit->lineEdit()->clear();
}

// Treats the Enter key as a click on the current stage's main button; the array is indexed by
// Stage.
void KivoRegisterPage::onEnter()
{
    static const QString buttons[] = {kVerifyButton, kFinishButton, kConfirmButton};
    const int stage = currentStage();
    auto *button = stage >= 0 && stage <= BindPhoneStage ? findChild<KivoToolButton *>(buttons[stage]) : nullptr;
    if (!button) {
        KIVO_LOG(kModule, "[%s][%s] control is null");
        return;
    }
    if (button->isEnabled())
        button->click();
}

QString KivoRegisterPage::verificationCodeSource()
{
    return accountText();
}

QString KivoRegisterPage::accountText() const
{
    auto *edit = findChild<KivoLineEdit *>(accountEditName());
    if (!edit) {
        KIVO_LOG(kModule, "[%s][%s] control is null");
        return QString();
    }
    // Strips all whitespace from a copy, so "12 34" is returned as "1234" while the field keeps
    // what was typed.
    return edit->lineEdit()->text().remove(QRegExp(QStringLiteral("\\s")));
}

// Chooses the field by the same condition as accountEditName, so code and account come from the
// same stage. The code is returned as typed, with its spaces.
QString KivoRegisterPage::verificationCode()
{
    auto *edit =
        findChild<KivoLineEdit *>(m_mode == 1 && currentStage() == BindPhoneStage ? kBindCodeEdit : kCodeEdit);
    if (!edit) {
        KIVO_LOG(kModule, "[%s][%s] control is null");
        return QString();
    }
    return edit->lineEdit()->text();
}

// Moves on after a successful check; a failed one changes nothing here. Mode 0 goes from stage 0
// to 1, and mode 1 from 0 to 2 and, after a second check, to 1. Mode 2 goes from 0 to 1 unless the
// account is already activated.
void KivoRegisterPage::onVerificationChecked(bool passed)
{
    if (!passed)
        return;
    const int stage = currentStage();
    if (m_mode == 1) {
        if (stage == VerifyStage) {
            setStage(BindPhoneStage);
        } else if (stage == BindPhoneStage) {
            // Both values are dynamic properties set on the page from outside. If unset they read
            // as 0 and false, which leads to the information stage. With status 1 and an active
            // account, binding is requested at once with empty strings, as no name or password was
            // asked for.
            if (property("bind_status").toInt() == 1 && property("account_active").toBool())
                emit bindRequest(QString(), QString());
            else
                setStage(InformationStage);
        }
        return;
    }
    if (m_mode == 2) {
        auto *finish = findChild<KivoToolButton *>(kFinishButton);
        // The activation flag is read from the register action on the finish button. Without a
        // button or action it counts as not set, and the information stage follows.
        QAction *action = finish ? finish->defaultAction() : nullptr;
        if (action && action->property("account_activated").toBool()) {
            emit skipBindMobile(false);
            return;
        }
    }
    setStage(InformationStage);
    auto *name = findChild<KivoLineEdit *>(kNameEdit);
    // The stored name fills only an empty field, so a name the user has already typed is kept.
    // Mode 1 has returned before this point.
    if (name && name->lineEdit()->text().isEmpty())
        name->lineEdit()->setText(m_userName);
}

void KivoRegisterPage::onVerificationCodeSent(bool)
{
}

void KivoRegisterPage::showError(int code, int)
{
    const int stage = currentStage();
    // Error codes shared by both account stages must mark the visible field: code 3 marks
    // kBindCodeEdit at stage 2 and kCodeEdit at stage 0.
    const QString account = stage == BindPhoneStage ? kBindSourceEdit : kSourceEdit;
    const QString codeField = stage == BindPhoneStage ? kBindCodeEdit : kCodeEdit;
    // An expired code marks the code field at the verify stage and the password field at the
    // information stage; at the bind-phone stage it marks nothing.
    const QString expired = stage == VerifyStage ? kCodeEdit : stage == InformationStage ? kPasswordEdit : QString();
    // The table is built on each call because its field names depend on the current stage.
    const ErrorEntry table[] = {
        {3, codeField, &kText_verification_code_error},
        {10006, codeField, &kText_verification_code_error},
        {6, kTopTip, &kText_phone_registered_already},
        {7, kTopTip, &kText_mail_registered_already},
        {10008, expired, &kText_verificaion_code_timeout},
        {10015, account, &kText_phone_binded_already},
        {10017, account, &kText_phone_binded_already},
        {30001, kTopTip, &kText_operation_too_frequent},
        {-10001, kTopTip, &kText_operation_too_frequent},
        {30002, kTextHud, &kText_verification_code_sent_failed},
        {-102, kTextHud, &kText_network_failure},
        {100001, account, &kText_phone_format_error},
        {100003, account, &kText_mail_format_error},
        {100006, account, &kText_mail_is_empty},
        {100007, account, &kText_phone_empty},
        {100010, kPasswordEdit, &kText_pwd_format_error},
    };
    showErrorFromTable(table, sizeof(table) / sizeof(table[0]), code, kText_register_failed);
}

// Both signals are emitted at each change, even with empty text, so the hint to register the other
// way, shown at the verify stage in modes 0 and 1, is cleared when the stage changes.
void KivoRegisterPage::onCurrentPageChanged(int stage)
{
    QString title;
    QString misc;
    if (stage == VerifyStage) {
        switch (m_mode) {
        case 0:
            title = kText_register_phone;
            misc = kText_register_with_mail_p;
            break;
        case 1:
            title = kText_register_mail;
            misc = kText_register_with_phone_p;
            break;
        default:
            title = kText_bind_phone_alert_title;
            break;
        }
    } else if (stage == InformationStage) {
        title = kText_complete_info;
    } else if (stage == BindPhoneStage) {
        title = kText_bind_phone_alert_title;
    }
    emit pageTitleChangeRequest(title);
    emit pageMiscTextChangeRequest(misc);
}

bool KivoRegisterPage::eventFilter(QObject *watched, QEvent *event)
{
    // Raising the page, as a stacked layout does when showing it, announces the titles again. This
    // is needed because currentChanged stays silent when the page comes back at the stage it
    // already had.
    if (watched == this && event->type() == QEvent::ZOrderChange) {
        onCurrentPageChanged(currentStage());
        return false;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)) {
        const QString name = currentStage() == BindPhoneStage ? kBindSourceEdit : kSourceEdit;
        auto *edit = findChild<KivoLineEdit *>(name);
        const QString clipboard = QApplication::clipboard()->text();
        // Whitespace is cut at both ends, but inside the text only plain spaces are removed: " 12
        // 34" followed by a line break becomes "1234".
        const QString tidy = clipboard.trimmed().remove(QLatin1Char(' '));
        // Text that is already tidy takes the normal paste path, which inserts at the cursor.
        // Otherwise the tidied text replaces the field's whole content, and returning true stops
        // the normal paste from adding the raw text as well.
        if (edit && tidy != clipboard) {
            edit->lineEdit()->setText(tidy);
            return true;
        }
    }
    return IKivoHomePage::eventFilter(watched, event);
}
