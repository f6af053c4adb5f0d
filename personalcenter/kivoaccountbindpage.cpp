/*
 * Assembles two form steps in a QStackedLayout and turns clicks on their buttons into request
 * signals; replies come back through onVerifyCodeVerified and showError. setPasswordSet picks the
 * path: with a password, the second step leaves the stack and the first button emits bindRequest;
 * without one, that button emits verifyCodeVerifyRequest and a reply of 0 opens the second step.
 * Both steps stay children of the page even while one is out of the stack, so lookups by object
 * name still find their fields. Step changes run through the stack's currentChanged signal, which
 * updates title and focus.
 */
#include "personalcenter/kivoaccountbindpage.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivomessagebox.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "signin/kivocountrycodecombobox.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Preference bit that lets the user pick another country code.
constexpr int kFeatureCountryCode = 64;

// A missing service or preference object counts as not selectable, so the picker ends up locked in
// that case.
bool countryCodeSelectable()
{
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    KivoPreference *preference = misc ? misc->preference() : nullptr;
    return preference && preference->isFeatureEnabled(kFeatureCountryCode);
}

QVBoxLayout *stepLayout(QWidget *step)
{
    auto *layout = new QVBoxLayout(step);
    layout->setSpacing(0);
    layout->setContentsMargins(40, 26, 40, 26);
    return layout;
}

// isVisibleTo(step) asks whether a field would show once the step does, so the search also works
// while the page itself is still hidden. Disabled fields are passed over, and a step without a
// usable field leaves the focus where it was.
void focusFirstEdit(QWidget *step)
{
    const QList<QLineEdit *> edits = step->findChildren<QLineEdit *>();
    for (QLineEdit *edit : edits) {
        if (edit->isVisibleTo(step) && edit->isEnabled()) {
            edit->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

} // namespace

KivoAccountBindPage::KivoAccountBindPage(int mode, QWidget *parent)
    : IKivoAccountSecurityPage(parent)
    , m_mode(mode)
{
    // The steps must exist before the stack takes them, and in this order: onStepChanged treats
    // index 0 as verification and index 1 as password. The signal is connected last, so filling
    // the stack emits no titleChanged from the constructor.
    buildVerificationStep();
    buildPasswordStep();
    m_stack = new QStackedLayout(this);
    m_stack->setSpacing(0);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_verificationStep);
    m_stack->addWidget(m_passwordStep);
    connect(m_stack, &QStackedLayout::currentChanged, this, &KivoAccountBindPage::onStepChanged);
}

KivoAccountBindPage::~KivoAccountBindPage()
{
    KivoMessageBox::closeInstance(this);
}

void KivoAccountBindPage::buildVerificationStep()
{
    m_verificationStep = new QWidget(this);
    QWidget *step = m_verificationStep;

    KivoLineEdit *account = createAccountEdit(step, m_mode == 0, true);
    account->setObjectName(QStringLiteral("edit_account"));
    QLineEdit *accountLine = account->lineEdit();
    // Mode 0 places the country-code picker and a 1 px separator inside the line edit's own
    // layout, ahead of what it already holds. If that layout is not a QHBoxLayout, m_countryCode
    // stays null and countryCode() returns an empty string.
    if (m_mode == 0) {
        if (auto *box = qobject_cast<QHBoxLayout *>(accountLine->layout())) {
            m_countryCode = new KivoCountryCodeComboBox(accountLine);
            m_countryCode->setObjectName(QStringLiteral("country_code"));
            auto *separator = new QFrame(accountLine);
            separator->setObjectName(QStringLiteral("country_code_line"));
            separator->setFrameShape(QFrame::VLine);
            separator->setFrameShadow(QFrame::Plain);
            separator->setFixedSize(1, 20);
            box->insertWidget(0, m_countryCode, 0, Qt::AlignLeft);
            box->insertWidget(1, separator, 0, Qt::AlignLeft);
            m_countryCode->setFixedSize(79, 32);
            if (!countryCodeSelectable())
                m_countryCode->setLocked(true);
            if (auto *button = m_countryCode->findChild<KivoToolButton *>(QStringLiteral("country_code_btn")))
                button->setContentsMargins(10, 0, 20, 0);
            if (auto *search = m_countryCode->findChild<QLineEdit *>(QStringLiteral("country_code_search_edit")))
                search->setTextMargins(0, 0, 0, 0);
            m_countryCode->setPopupWidth(286);
        }
        // Widgets in the line edit's layout don't push its text aside, so the left text margin has
        // to reserve the room taken by the 79 px wide picker. The other three margins are kept.
        const QMargins margins = accountLine->textMargins();
        accountLine->setTextMargins(78, margins.top(), margins.right(), margins.bottom());
    }

    KivoLineEdit *code = nullptr;
    KivoToolButton *request = nullptr;
    QWidget *codeRow = createCodeRow(step, &code, &request, true, 0);

    QFormLayout *form = createFormLayout();
    form->addRow(createFormLabel(m_mode == 0 ? kText_user_center_cellphone_num : kText_user_center_email, step, 70,
                                 QStringLiteral("label_page_title")),
                 account);
    form->addRow(createFormLabel(kText_verify_code, step, 70, QStringLiteral("label_page_title")), codeRow);

    KivoToolButton *next = createFinishButton(QStringLiteral("btn_verify"), QString(), step);
    const QList<KivoLineEdit *> required{account, code};
    watchTexts(required, next, [next, required]() { next->setEnabled(allFilled(required)); });
    // m_passwordSet is read at the click, not when the step is built, so this one connection
    // serves both paths even though setPasswordSet is called later.
    connect(next, &QAbstractButton::clicked, this, [this, code]() {
        const QString text = code->lineEdit()->text();
        if (m_passwordSet)
            emit bindRequest(text);
        else
            emit verifyCodeVerifyRequest(text);
    });

    QVBoxLayout *layout = stepLayout(step);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(createButtonRow(next));
}

void KivoAccountBindPage::buildPasswordStep()
{
    // setPasswordSet(false) calls this method again; the guard keeps the step built by the
    // constructor, along with its fields and connections.
    if (m_passwordStep)
        return;
    m_passwordStep = new QWidget(this);
    QWidget *step = m_passwordStep;

    auto *notice = new QLabel(kText_modify_login_pwd_first, step);
    notice->setObjectName(QStringLiteral("label_password_not_set"));
    notice->setFixedHeight(34);

    KivoLineEdit *password = createPasswordEdit(step, kText_pwd_format_error);
    password->setObjectName(QStringLiteral("edit_password"));
    KivoLineEdit *once = createPasswordEdit(step, kText_pwd_format_error);
    once->setObjectName(QStringLiteral("edit_once_password"));

    QFormLayout *form = createFormLayout();
    form->addRow(createFormLabel(kText_new_password, step, 70, QStringLiteral("label_createtitle")), password);
    form->addRow(createFormLabel(kText_again_input_p, step, 70, QStringLiteral("label_createtitle")), once);

    KivoToolButton *finish = createFinishButton(QStringLiteral("btn_finish"), kText_confirm, step);
    const QList<KivoLineEdit *> required{password, once};
    watchTexts(required, finish, [finish, required]() { finish->setEnabled(allFilled(required)); });
    connect(finish, &QAbstractButton::clicked, this, [this, password, once]() {
        // Both entries go out as typed; they are not compared here.
        emit bindWithPasswordRequest(password->lineEdit()->text(), once->lineEdit()->text());
    });

    QVBoxLayout *layout = stepLayout(step);
    layout->addWidget(notice);
    layout->addSpacing(20);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(createButtonRow(finish));
}

void KivoAccountBindPage::onStepChanged(int index)
{
    if (index == 0)
        emit titleChanged(m_mode == 0 ? kText_bind_phone_alert_title : kText_user_center_bind_mail, QString());
    else if (index == 1)
        emit titleChanged(kText_setting_pwd, QString());
    // The stack reports index -1 when it has no current widget; widget(-1) is null, so nothing is
    // focused then.
    if (QWidget *step = m_stack->widget(index))
        focusFirstEdit(step);
}

void KivoAccountBindPage::setVerifyCodeAction(QAction *action)
{
    // The page keeps no pointer to this button and finds it by the name createCodeRow gives it.
    if (auto *button = findChild<KivoToolButton *>(QStringLiteral("btn_verify_code_request")))
        button->attachAction(action);
}

QString KivoAccountBindPage::countryCode() const
{
    return m_countryCode ? m_countryCode->currentCountryCode() : QString();
}

QString KivoAccountBindPage::accountText() const
{
    auto *account = findChild<KivoLineEdit *>(QStringLiteral("edit_account"));
    return account ? account->lineEdit()->text() : QString();
}

void KivoAccountBindPage::setPasswordSet(bool set)
{
    m_passwordSet = set;
    if (auto *next = findChild<KivoToolButton *>(QStringLiteral("btn_verify")))
        next->setText(set ? kText_confirm : kText_next_step);
    if (set) {
        // removeWidget neither deletes nor hides the step, so it is hidden explicitly and its
        // pointer kept for a later call with false.
        if (m_passwordStep && m_stack->indexOf(m_passwordStep) >= 0) {
            m_stack->removeWidget(m_passwordStep);
            m_passwordStep->hide();
        }
        return;
    }
    buildPasswordStep();
    // indexOf gives -1 for a step outside the stack, so repeated calls with false don't add it
    // twice. Appended behind the verification step, it gets index 1 again.
    if (m_stack->indexOf(m_passwordStep) < 0) {
        m_stack->addWidget(m_passwordStep);
        m_stack->setCurrentIndex(0);
    }
}

bool KivoAccountBindPage::passwordSet() const
{
    return m_passwordSet;
}

int KivoAccountBindPage::currentStep() const
{
    return m_stack->currentIndex();
}

void KivoAccountBindPage::pageLeft()
{
    // Rewinds without clearing any field; if the password step was current, onStepChanged also
    // restores the title of the verification step.
    m_stack->setCurrentIndex(0);
}

// Leaving needs the answer 0 from the message box. From the password step, agreeing goes back one
// step and keeps the page, so leaving altogether takes another request, with its own question,
// from the verification step.
bool KivoAccountBindPage::canLeavePage()
{
    const int answer = KivoIndicatorWrapper::showMessageBox(this, kText_bind_unfinished_alert_title, QString(),
                                                            QString(), false);
    if (answer != 0)
        return false;
    if (QWidget *step = m_stack->currentWidget()) {
        // Clears the current step alone: agreeing on the password step wipes both passwords but
        // leaves the account and code fields as they were.
        const QList<QLineEdit *> edits = step->findChildren<QLineEdit *>();
        for (QLineEdit *edit : edits)
            edit->clear();
    }
    m_passwordSet = false;
    if (m_stack->currentWidget() == m_passwordStep) {
        m_stack->setCurrentIndex(0);
        return false;
    }
    return true;
}

// The names must match those set when the fields are built. Codes 100010 to 100012 all land under
// the first password field, and no code leads to edit_once_password.
void KivoAccountBindPage::showError(int code, QString text)
{
    switch (code) {
    case 100001:
    case 100003:
        showFieldError(QStringLiteral("edit_account"), text);
        break;
    case 100002:
        showFieldError(QStringLiteral("edit_verify_code"), text);
        break;
    case 100010:
    case 100011:
    case 100012:
        showFieldError(QStringLiteral("edit_password"), text);
        break;
    default:
        break;
    }
}

void KivoAccountBindPage::onVerifyCodeSent(int error)
{
    Q_UNUSED(error)
}

void KivoAccountBindPage::onVerifyCodeVerified(int error)
{
    // With a password set, the step is outside the stack and a successful check changes nothing
    // here. A non-zero error keeps the verification step.
    if (error == 0 && m_passwordStep && m_stack->indexOf(m_passwordStep) >= 0)
        m_stack->setCurrentWidget(m_passwordStep);
}
