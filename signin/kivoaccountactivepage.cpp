/*
 * Leads the user through verifying an account and setting a new password, as stages of a stack
 * inside one page; mode 0 has both stages, another mode only the password stage. Requesting a
 * code, checking it and resetting are actions attached from outside. The result of the check comes
 * back through onVerificationChecked, which moves the stack on, and a stage change asks for a new
 * title. The password stage is built and read by static helpers of KivoResetPasswordPage, which
 * receive this page as an argument.
 */
#include "signin/kivoaccountactivepage.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivolog.h"
#include "signin/kivoresetpasswordpage.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
const char *const kModule = "HOME_ENTRY";
const QString kSourceLabel = QStringLiteral("label_source_display");
const QString kCodeEdit = QStringLiteral("edit_verification_code");
const QString kFirstPasswordEdit = QStringLiteral("edit_first_password");
const QString kPasswordEdit = QStringLiteral("edit_user_password");
const QString kVerifyButton = QStringLiteral("btn_verify");
const QString kResetButton = QStringLiteral("btn_ensure_reset_pwd");
} // namespace

KivoAccountActivePage::KivoAccountActivePage(int mode, QWidget *parent)
    : IKivoHomePage(parent)
    , m_mode(mode)
{
    setObjectName(QStringLiteral("home_rest_password_page"));
    m_stages = new QWidget(this);
    auto *pageLayout = new QHBoxLayout(this);
    pageLayout->setSpacing(0);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(m_stages);
    installEventFilter(this);
    auto *stack = new QStackedLayout(m_stages);

    if (mode == 0) {
        auto *stage = new QWidget(m_stages);
        auto *layout = new QVBoxLayout(stage);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *source = new QLabel(stage);
        source->setObjectName(kSourceLabel);
        source->setTextFormat(Qt::PlainText);
        KivoLineEdit *code = createVerificationCodeEdit(stage);
        auto *verify = new KivoToolButton(QString(), stage);
        verify->setObjectName(kVerifyButton);
        verify->setFixedHeight(36);
        verify->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        verify->setTextAlignment(Qt::AlignCenter);
        // The field's validator already limits the text to digits, so a single character is enough
        // to enable the button.
        connect(code->lineEdit(), &QLineEdit::textChanged, this, [this](const QString &text) {
            if (auto *button = findChild<KivoToolButton *>(kVerifyButton))
                button->setEnabled(!text.isEmpty());
        });
        layout->addWidget(source);
        layout->addSpacing(18);
        layout->addWidget(code);
        layout->addSpacing(34);
        layout->addWidget(verify);
        layout->addStretch();
        // The count before the insertion is the index the stage will get: 0 here and 1 for the
        // password stage after it. In another mode the password stage gets 0, so code must compare
        // with the stored indexes, not with fixed numbers.
        m_verifyStage = stack->count();
        stack->addWidget(stage);
    }
    m_passwordStage = stack->count();
    stack->addWidget(KivoResetPasswordPage::buildNewPasswordStage(this, m_stages));
    stack->setCurrentIndex(0);
    // Adding the first stage already makes it current. Connecting only after the stack is filled
    // keeps onCurrentPageChanged from running while the page is being built.
    connect(stack, &QStackedLayout::currentChanged, this, &KivoAccountActivePage::onCurrentPageChanged);
    // The search starts at the parent, so this page and whatever else already lies below that
    // parent are covered; without a parent the call does nothing.
    restrictFocusToEdits(parent);
}

KivoAccountActivePage::~KivoAccountActivePage() = default;

int KivoAccountActivePage::mode() const
{
    return m_mode;
}

int KivoAccountActivePage::currentIndex() const
{
    auto *stack = m_stages ? qobject_cast<QStackedLayout *>(m_stages->layout()) : nullptr;
    return stack ? stack->currentIndex() : 0;
}

void KivoAccountActivePage::setCurrentIndex(int index)
{
    if (auto *stack = m_stages ? qobject_cast<QStackedLayout *>(m_stages->layout()) : nullptr)
        stack->setCurrentIndex(index);
}

void KivoAccountActivePage::attachVerificationCodeRequestAction(QAction *action)
{
    auto *code = findChild<KivoLineEdit *>(kCodeEdit);
    if (!code) {
        KIVO_LOG(kModule, "[%s][%s] control is null");
        return;
    }
    code->attachNormalButtonAction(action);
}

void KivoAccountActivePage::attachVerificationCodeVerifyAction(QAction *action)
{
    auto *verify = findChild<KivoToolButton *>(kVerifyButton);
    if (!verify) {
        KIVO_LOG(kModule, "[%s][%s] control is null");
        return;
    }
    // The button takes the action's text and, on every change of the action, its enabled state.
    verify->attachAction(action, nullptr);
}

void KivoAccountActivePage::attachResetAction(QAction *action)
{
    KivoResetPasswordPage::bindResetAction(this, action);
}

void KivoAccountActivePage::setVerificationCodeSource(const QString &account, const QString &countryCode)
{
    // The bare account is stored before the label is looked up, so verificationCodeSource()
    // answers even in a mode without the label. The country code goes into the label only.
    m_source = account;
    auto *label = findChild<QLabel *>(kSourceLabel);
    if (!label)
        return;
    // Country code "44" and account "5551234" show as "44-5551234". Passing both texts to one
    // arg() call replaces them in a single pass, so a percent sign inside an account is not taken
    // for a placeholder.
    const QString shown = countryCode.isEmpty() ? account : QStringLiteral("%1-%2").arg(countryCode, account);
    label->setText(QStringLiteral("%1 %2").arg(kText_verify_code_had_send, shown));
}

QString KivoAccountActivePage::password() const
{
    auto *edit = findChild<KivoLineEdit *>(kPasswordEdit);
    if (!edit) {
        KIVO_LOG(kModule, "[%s][%s] control is null");
        return QString();
    }
    return edit->lineEdit()->text();
}

bool KivoAccountActivePage::passwordsMatch() const
{
    return KivoResetPasswordPage::newPasswordsMatch(this);
}

bool KivoAccountActivePage::goBack()
{
    const int index = currentIndex();
    // False tells the caller that there is no earlier stage in this page. From the password stage
    // in mode 0 the index goes from 1 to 0 and the answer is true.
    if (index <= 0)
        return false;
    setCurrentIndex(index - 1);
    return true;
}

void KivoAccountActivePage::clearInput()
{
    KivoResetPasswordPage::clearSecrets(this);
}

void KivoAccountActivePage::onActivated()
{
    // Each visit starts at the first stage again. If that stage is already current, the stack
    // emits nothing, and the title then depends on the event filter below.
    setCurrentIndex(0);
}

void KivoAccountActivePage::onDeactivated()
{
}

void KivoAccountActivePage::onEnter()
{
    const int index = currentIndex();
    // Enter goes through the button of the current stage, so the action attached to it does the
    // work and a disabled button is respected.
    const QString button = index == m_verifyStage ? kVerifyButton : kResetButton;
    if (!KivoResetPasswordPage::clickIfEnabled(this, button))
        KIVO_LOG(kModule, "[%s][%s] control is null");
}

QString KivoAccountActivePage::verificationCodeSource()
{
    return m_source;
}

QString KivoAccountActivePage::verificationCode()
{
    auto *edit = findChild<KivoLineEdit *>(kCodeEdit);
    if (!edit) {
        KIVO_LOG(kModule, "[%s][%s] control is null");
        return QString();
    }
    return edit->lineEdit()->text();
}

void KivoAccountActivePage::onVerificationChecked(bool passed)
{
    // Only a passed check moves on, and only from the verification stage. A late answer that
    // arrives when the password stage is already showing neither switches the stage nor takes the
    // focus.
    if (!passed || m_verifyStage < 0 || currentIndex() != m_verifyStage)
        return;
    // The switch comes first because an edit in a hidden stage cannot take the focus yet.
    setCurrentIndex(m_passwordStage);
    if (auto *first = findChild<KivoLineEdit *>(kFirstPasswordEdit))
        first->lineEdit()->setFocus(Qt::OtherFocusReason);
}

void KivoAccountActivePage::onVerificationCodeSent(bool)
{
}

void KivoAccountActivePage::showError(int code, int)
{
    // Being local to the function, the table is built at the first call, when the global target
    // strings it copies exist. At namespace scope it could copy them before they are constructed,
    // since the order between source files is not fixed. Codes 4 and 5 have neither target nor
    // text and show nothing.
    static const ErrorEntry table[] = {
        {3, kCodeEdit, &kText_verification_code_error},
        {10006, kCodeEdit, &kText_verification_code_error},
        {4, QString(), nullptr},
        {5, QString(), nullptr},
        {8, kTextHud, &kText_phone_unregistered},
        {9, kTextHud, &kText_mail_unregistered},
        {10008, kTopTipError, &kText_verification_code_error},
        {30001, kTextHud, &kText_operation_too_frequent},
        {-10001, kTextHud, &kText_operation_too_frequent},
        {30002, kTextHud, &kText_verification_code_sent_failed},
        {-102, kTextHud, &kText_network_failure},
        {100010, kFirstPasswordEdit, &kText_pwd_format_error},
        {100011, kFirstPasswordEdit, &kText_pwd_inconsistent},
    };
    // The row count comes from the array itself, so rows can be added without touching this call.
    showErrorFromTable(table, sizeof(table) / sizeof(table[0]), code, kText_modify_failed);
}

void KivoAccountActivePage::onCurrentPageChanged(int index)
{
    if (index == m_passwordStage)
        emit pageTitleChangeRequest(kText_reset_password);
    else if (index == m_verifyStage)
        emit pageTitleChangeRequest(kText_verify_account);
}

bool KivoAccountActivePage::eventFilter(QObject *watched, QEvent *event)
{
    // A widget gets ZOrderChange when it is raised or lowered among its siblings. Announcing the
    // title here covers a page that comes to the front with its stage unchanged, when
    // currentChanged is silent.
    if (watched == this && event->type() == QEvent::ZOrderChange)
        onCurrentPageChanged(currentIndex());
    return IKivoHomePage::eventFilter(watched, event);
}
