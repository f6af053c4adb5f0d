/*
 * Builds one form holding a locked account field, a verification code and the new password typed
 * twice, and emits the last three in request. The owner fills the account through setAccount and
 * hooks the code button up through setVerifyCodeAction. In mode 0 the displayed account can differ
 * from the stored number, so accountText and countryCode answer from members there, while in mode
 * 1 the field itself is the source.
 */
#include "personalcenter/kivoforgetpasswordpage.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivotoolbutton.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

KivoForgetPasswordPage::KivoForgetPasswordPage(int mode, QWidget *parent)
    : IKivoAccountSecurityPage(parent)
    , m_mode(mode)
{
    KivoLineEdit *account = createAccountEdit(this, mode == 0, false);
    account->setObjectName(QStringLiteral("edit_account"));
    // Disabling blocks typing but not setText, which is how setAccount fills the field.
    account->lineEdit()->setEnabled(false);

    KivoLineEdit *code = nullptr;
    KivoToolButton *requestButton = nullptr;
    QWidget *codeRow = createCodeRow(this, &code, &requestButton, false, 1);

    KivoLineEdit *password = createPasswordEdit(this, kText_pwd_format_error);
    password->setObjectName(QStringLiteral("edit_password"));
    password->lineEdit()->setPlaceholderText(kText_new_pwd_correct_format);
    KivoLineEdit *once = createPasswordEdit(this, kText_pwd_format_error);
    once->lineEdit()->setPlaceholderText(kText_again_input_p);

    const QString labelName = QStringLiteral("label_page_title");
    QFormLayout *form = createFormLayout();
    form->addRow(createFormLabel(mode == 0 ? kText_user_center_cellphone : kText_user_center_email, this, 70, labelName),
                 account);
    form->addRow(createFormLabel(kText_verify_code, this, 70, labelName), codeRow);
    form->addRow(createFormLabel(kText_new_password, this, 70, labelName), password);
    form->addRow(createFormLabel(kText_again_input_p, this, 70, labelName), once);

    KivoToolButton *finish = createFinishButton(QStringLiteral("btn_finish"), kText_confirm, this);
    // The account counts as required although the user can't type it: filling it through
    // setAccount changes its text and so runs the same update as typing in the other fields.
    const QList<KivoLineEdit *> required{account, code, password, once};
    watchTexts(required, finish, [finish, required]() { finish->setEnabled(allFilled(required)); });
    connect(finish, &QAbstractButton::clicked, this, [this, code, password, once]() {
        // The account is left out of the signal; a receiver can get it from accountText() and
        // countryCode().
        emit request(code->lineEdit()->text(), password->lineEdit()->text(), once->lineEdit()->text());
    });

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(40, 26, 40, 26);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(createButtonRow(finish));
}

KivoForgetPasswordPage::~KivoForgetPasswordPage() = default;

void KivoForgetPasswordPage::setVerifyCodeAction(QAction *action)
{
    if (auto *button = findChild<KivoToolButton *>(QStringLiteral("btn_verify_code_request")))
        button->attachAction(action);
}

QString KivoForgetPasswordPage::countryCode() const
{
    return m_mode == 0 ? m_countryCode : QString();
}

QString KivoForgetPasswordPage::accountText() const
{
    // The field may show the country code in front of the number, so its text can't serve as the
    // account in this mode.
    if (m_mode == 0)
        return m_account;
    auto *account = findChild<KivoLineEdit *>(QStringLiteral("edit_account"));
    return account ? account->lineEdit()->text() : QString();
}

void KivoForgetPasswordPage::setAccount(const QString &account, const QString &countryCode)
{
    auto *field = findChild<KivoLineEdit *>(QStringLiteral("edit_account"));
    if (!field)
        return;
    // In mode 0, account "5550100" with countryCode "44" is displayed as "44-5550100", while
    // accountText() still returns "5550100". An empty countryCode shows the bare number. Mode 1
    // ignores countryCode and stores nothing besides the field's text.
    if (m_mode == 0) {
        m_account = account;
        if (!countryCode.isEmpty()) {
            m_countryCode = countryCode;
            field->lineEdit()->setText(countryCode + QLatin1Char('-') + account);
        } else {
            field->lineEdit()->setText(account);
        }
    } else {
        field->lineEdit()->setText(account);
    }
}

void KivoForgetPasswordPage::showError(int code, QString text)
{
    // Codes 8 and 9 join 100001 and 100003 under the account field. The repeated password has no
    // object name and no code of its own.
    switch (code) {
    case 8:
    case 9:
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
