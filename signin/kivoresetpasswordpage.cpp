/*
 * Leads a password reset through two stacked stages: an account with its verification code, then a
 * new password typed twice. A stage change goes through setStage; the stacked layout then signals
 * onCurrentPageChanged, which announces the titles. Fields and buttons are not kept as members but
 * looked up by object name, so the names tie the builders to the accessors. The static helpers
 * take the page as an argument, which lets another page reuse the second stage. The reset button
 * asks for no more than text in both fields, so whoever handles its action has to compare the
 * passwords through passwordsMatch.
 */
#include "signin/kivoresetpasswordpage.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivolog.h"
#include "services/kivoanalytics.h"
#include "services/kivocoreservice.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
const char *const kModule = "HOME_ENTRY";
// These strings are the object names that findChild searches for. If one differs from the name set
// on the widget, the lookup returns null and the code behind it does nothing or just logs.
const QString kSourceEdit = QStringLiteral("edit_verification_code_source");
const QString kCodeEdit = QStringLiteral("edit_verification_code");
const QString kFirstPasswordEdit = QStringLiteral("edit_first_password");
const QString kPasswordEdit = QStringLiteral("edit_user_password");
const QString kVerifyButton = QStringLiteral("btn_verify");
const QString kResetButton = QStringLiteral("btn_ensure_reset_pwd");

// A missing field reads as empty text, so updateResetButton treats "not built" and "not filled in"
// alike.
QString textOf(const QWidget *page, const QString &name)
{
    auto *edit = page->findChild<KivoLineEdit *>(name);
    return edit ? edit->lineEdit()->text() : QString();
}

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
} // namespace

KivoResetPasswordPage::KivoResetPasswordPage(int mode, QWidget *parent)
    : IKivoHomePage(parent)
    , m_mode(mode)
{
    setObjectName(QStringLiteral("home_rest_password_page"));
    // Must exist before the stage builders run, because both stages are created as its children.
    m_stages = new QWidget(this);
    auto *pageLayout = new QHBoxLayout(this);
    pageLayout->setSpacing(0);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(m_stages);
    installEventFilter(this);

    // The order of the addWidget calls fixes the stage numbers, 0 for verifying and 1 for the new
    // password; goBack, onEnter and onVerificationChecked count on them.
    auto *stack = new QStackedLayout(m_stages);
    stack->addWidget(buildVerifyStage());
    stack->addWidget(buildNewPasswordStage(this, m_stages));
    stack->setCurrentIndex(0);
    // Connected after both stages are in place, so building the page announces no titles.
    connect(stack, &QStackedLayout::currentChanged, this, &KivoResetPasswordPage::onCurrentPageChanged);
    restrictFocusToEdits(parent);
}

KivoResetPasswordPage::~KivoResetPasswordPage() = default;

QWidget *KivoResetPasswordPage::buildVerifyStage()
{
    auto *stage = new QWidget(m_stages);
    QVBoxLayout *layout = stageLayout(stage);
    KivoLineEdit *account = createAccountEdit(stage, m_mode == 1 ? 1 : 0);
    account->setObjectName(kSourceEdit);
    // editingFinished fires on Return as well as on loss of focus, so the same account can be
    // reported more than once.
    connect(account->lineEdit(), &QLineEdit::editingFinished, this, [this, account]() {
        if (currentStage() != 0)
            return;
        KivoAnalytics *analytics = KivoCoreService::instance()->analytics();
        if (!analytics)
            return;
        // The placeholder, not m_mode, picks the event. The typed account is not part of it: a
        // phone field reports Fill_Phone_Number with the page name cellphone_find_pwd.
        if (account->lineEdit()->placeholderText() == kText_input_phone)
            analytics->trackEventWithText(QStringLiteral("Fill_Phone_Number"), QStringLiteral("current_page"),
                                          QStringLiteral("cellphone_find_pwd"));
        else
            analytics->trackEventWithText(QStringLiteral("Fill_Email"), QStringLiteral("current_page"),
                                          QStringLiteral("email_find_pwd"));
    });
    KivoLineEdit *code = createVerificationCodeEdit(stage);
    KivoToolButton *verify = stageButton(kVerifyButton, stage);
    // The verify button follows the code field alone: one character enables it and an emptied
    // field disables it again. The account is not looked at here.
    connect(code->lineEdit(), &QLineEdit::textChanged, this, [this](const QString &text) {
        if (auto *button = findChild<KivoToolButton *>(kVerifyButton))
            button->setEnabled(!text.isEmpty());
    });

    layout->addWidget(account);
    layout->addWidget(code);
    layout->addSpacing(14);
    layout->addWidget(verify);
    layout->addStretch();
    setTabOrder(account->lineEdit(), code->lineEdit());
    setTabOrder(code->lineEdit(), account->lineEdit());
    return stage;
}

// The page is both the context of the connections and the root of the later name lookups. The
// parent therefore has to be the page or a widget inside it, or updateResetButton would not find
// the fields and the button.
QWidget *KivoResetPasswordPage::buildNewPasswordStage(IKivoHomePage *page, QWidget *parent)
{
    auto *stage = new QWidget(parent);
    QVBoxLayout *layout = stageLayout(stage);
    KivoLineEdit *first = createPasswordEdit(stage, 0);
    first->setObjectName(kFirstPasswordEdit);
    first->lineEdit()->setPlaceholderText(kText_new_pwd_correct_format);
    KivoLineEdit *second = createPasswordEdit(stage, 0);
    second->setObjectName(kPasswordEdit);
    second->lineEdit()->setPlaceholderText(kText_again_input_p);
    KivoToolButton *reset = stageButton(kResetButton, stage);
    // The fields start empty and no textChanged has fired yet, so the first state is set by hand.
    reset->setEnabled(false);
    auto update = [page]() { updateResetButton(page); };
    QObject::connect(first->lineEdit(), &QLineEdit::textChanged, page, update);
    QObject::connect(second->lineEdit(), &QLineEdit::textChanged, page, update);

    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(reset);
    layout->addStretch();
    page->setTabOrder(first->lineEdit(), second->lineEdit());
    page->setTabOrder(second->lineEdit(), first->lineEdit());
    return stage;
}

// The raw text counts: "abc" and an empty repetition leave the button disabled, while "abc" and
// "abd" enable it although they differ. Finding that difference is left to newPasswordsMatch.
void KivoResetPasswordPage::updateResetButton(QWidget *page)
{
    if (auto *button = page->findChild<KivoToolButton *>(kResetButton))
        button->setEnabled(!textOf(page, kFirstPasswordEdit).isEmpty() && !textOf(page, kPasswordEdit).isEmpty());
}

void KivoResetPasswordPage::bindResetAction(QWidget *page, QAction *action)
{
    auto *reset = page->findChild<KivoToolButton *>(kResetButton);
    if (!reset) {
        KIVO_LOG(kModule, "[%s][%s] control is null");
        return;
    }
    // The button takes the action's text, and with every change of the action its enabled
    // state too: the fields' rule is applied again after each, so the button never offers a
    // reset with a field empty.
    reset->attachAction(action);
    updateResetButton(page);
    // Connected after attachAction on purpose: Qt calls slots in the order of their connection, so
    // the fields' rule runs after the button has taken over the action's state and has the last
    // word.
    if (action)
        QObject::connect(action, &QAction::changed, page, [page]() { updateResetButton(page); });
}

// Compares exactly, including case and spaces. Two empty fields match as well, so true does not
// prove that a password was entered; a missing field gives false.
bool KivoResetPasswordPage::newPasswordsMatch(const QWidget *page)
{
    auto *first = page->findChild<KivoLineEdit *>(kFirstPasswordEdit);
    auto *second = page->findChild<KivoLineEdit *>(kPasswordEdit);
    return first && second && first->lineEdit()->text() == second->lineEdit()->text();
}

// The account field is left alone, so the user need not type it again. A field the page lacks is
// skipped. Clearing a filled field fires textChanged, which also disables the button that depends
// on it.
void KivoResetPasswordPage::clearSecrets(QWidget *page)
{
    for (const QString &name : {kCodeEdit, kFirstPasswordEdit, kPasswordEdit}) {
        if (auto *edit = page->findChild<KivoLineEdit *>(name))
            edit->lineEdit()->clear();
    }
}

// The result tells whether the button exists, not whether it was clicked: a disabled button gives
// true without a click. onEnter relies on this to log a missing button but not a disabled one.
bool KivoResetPasswordPage::clickIfEnabled(QWidget *page, const QString &buttonName)
{
    auto *button = page->findChild<KivoToolButton *>(buttonName);
    if (!button)
        return false;
    if (button->isEnabled())
        button->click();
    return true;
}

int KivoResetPasswordPage::mode() const
{
    return m_mode;
}

// Falls back to 0 without a stacked layout, which also makes goBack return false.
int KivoResetPasswordPage::currentStage() const
{
    auto *stack = m_stages ? qobject_cast<QStackedLayout *>(m_stages->layout()) : nullptr;
    return stack ? stack->currentIndex() : 0;
}

// Setting the stage that is already current emits no currentChanged, so no titles are announced in
// that case.
void KivoResetPasswordPage::setStage(int stage)
{
    if (auto *stack = m_stages ? qobject_cast<QStackedLayout *>(m_stages->layout()) : nullptr)
        stack->setCurrentIndex(stage);
}

void KivoResetPasswordPage::attachVerificationCodeRequestAction(QAction *action)
{
    auto *code = findChild<KivoLineEdit *>(kCodeEdit);
    if (!code) {
        KIVO_LOG(kModule, "[%s][%s] control is null");
        return;
    }
    code->attachNormalButtonAction(action);
}

void KivoResetPasswordPage::attachVerificationCodeVerifyAction(QAction *action)
{
    auto *verify = findChild<KivoToolButton *>(kVerifyButton);
    if (!verify) {
        KIVO_LOG(kModule, "[%s][%s] control is null");
        return;
    }
    // The button takes the action's text and, on every change of the action, its enabled state.
    verify->attachAction(action, nullptr);
}

void KivoResetPasswordPage::attachResetAction(QAction *action)
{
    bindResetAction(this, action);
}

// Reads the repetition, not the first field, so it is the agreed password only once passwordsMatch
// has returned true.
QString KivoResetPasswordPage::password() const
{
    auto *edit = findChild<KivoLineEdit *>(kPasswordEdit);
    if (!edit) {
        KIVO_LOG(kModule, "[%s][%s] control is null");
        return QString();
    }
    return edit->lineEdit()->text();
}

bool KivoResetPasswordPage::passwordsMatch() const
{
    return newPasswordsMatch(this);
}

// Nothing is cleared on the way: going from stage 1 to stage 0 shows the account and code as they
// were left, and the typed passwords stay in their fields.
bool KivoResetPasswordPage::goBack()
{
    const int stage = currentStage();
    if (stage <= 0)
        return false;
    setStage(stage - 1);
    return true;
}

void KivoResetPasswordPage::clearInput()
{
    clearSecrets(this);
}

// The stage is switched before the focus is set, because a field on a hidden stage cannot take the
// keyboard yet.
void KivoResetPasswordPage::onActivated()
{
    setStage(0);
    if (auto *account = findChild<KivoLineEdit *>(kSourceEdit))
        account->lineEdit()->setFocus(Qt::OtherFocusReason);
}

void KivoResetPasswordPage::onDeactivated()
{
    clearSecrets(this);
}

// Enter goes through the same enabled check as the mouse, so it cannot start a step whose button
// is disabled.
void KivoResetPasswordPage::onEnter()
{
    if (!clickIfEnabled(this, currentStage() == 0 ? kVerifyButton : kResetButton))
        KIVO_LOG(kModule, "[%s][%s] control is null");
}

// White space is dropped anywhere in the text, not just at the ends: "12 34 56" is returned as
// "123456". The same holds for a mail address.
QString KivoResetPasswordPage::verificationCodeSource()
{
    auto *edit = findChild<KivoLineEdit *>(kSourceEdit);
    if (!edit) {
        KIVO_LOG(kModule, "[%s][%s] control is null");
        return QString();
    }
    return edit->lineEdit()->text().remove(QRegExp(QStringLiteral("\\s")));
}

QString KivoResetPasswordPage::verificationCode()
{
    auto *edit = findChild<KivoLineEdit *>(kCodeEdit);
    if (!edit) {
        KIVO_LOG(kModule, "[%s][%s] control is null");
        return QString();
    }
    return edit->lineEdit()->text();
}

// The stage check drops a late or repeated positive answer, which would otherwise pull the focus
// back to the first password while the user is typing the second.
void KivoResetPasswordPage::onVerificationChecked(bool passed)
{
    if (!passed || currentStage() != 0)
        return;
    setStage(1);
    if (auto *first = findChild<KivoLineEdit *>(kFirstPasswordEdit))
        first->lineEdit()->setFocus(Qt::OtherFocusReason);
}

void KivoResetPasswordPage::onVerificationCodeSent(bool)
{
}

void KivoResetPasswordPage::showError(int code, int)
{
    // Built once, on the first call. The rows hold the addresses of the texts, so the texts must
    // outlive the table. Several codes may share a row's target: 3, 10006 and 10008 all mark the
    // code field with the same text.
    static const ErrorEntry table[] = {
        {3, kCodeEdit, &kText_verification_code_error},
        {10006, kCodeEdit, &kText_verification_code_error},
        {10008, kCodeEdit, &kText_verification_code_error},
        {4, kSourceEdit, &kText_phone_format_error},
        {100001, kSourceEdit, &kText_phone_format_error},
        {5, QString(), nullptr},
        {8, kTopTip, &kText_phone_unregistered},
        {9, kTopTip, &kText_mail_unregistered},
        {30001, kTopTip, &kText_operation_too_frequent},
        {-10001, kTopTip, &kText_operation_too_frequent},
        {30002, kTextHud, &kText_verification_code_sent_failed},
        {-102, kTextHud, &kText_network_failure},
        {100003, kSourceEdit, &kText_mail_format_error},
        {100006, kSourceEdit, &kText_mail_is_empty},
        {100007, kSourceEdit, &kText_phone_empty},
        {100010, kFirstPasswordEdit, &kText_pwd_format_error},
        {100011, kFirstPasswordEdit, &kText_pwd_inconsistent},
    };
    // The row count is computed from the array, 17 at present, so a new row needs no change here.
    showErrorFromTable(table, sizeof(table) / sizeof(table[0]), code, kText_modify_failed);
}

// At stage 0 the title names the channel of this mode and the misc text the other one: mode 1
// announces the mail title with the phone text. Stage 1 empties the misc text, so the choice is
// not offered after the check.
void KivoResetPasswordPage::onCurrentPageChanged(int stage)
{
    if (stage == 0) {
        emit pageTitleChangeRequest(m_mode == 1 ? kText_validation_email : kText_verify_the_phone);
        emit pageMiscTextChangeRequest(m_mode == 1 ? kText_back_password_phone_p : kText_back_password_email_p);
        return;
    }
    emit pageTitleChangeRequest(kText_reset_password);
    emit pageMiscTextChangeRequest(QString());
}

// Raising the page among its siblings sends it ZOrderChange. The titles are announced again then,
// because a page that comes back at an unchanged stage gets no currentChanged.
bool KivoResetPasswordPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::ZOrderChange)
        onCurrentPageChanged(currentStage());
    return IKivoHomePage::eventFilter(watched, event);
}
