/*
 * Builds a single form for the current password, the new one and its repetition, and emits the
 * three texts in changeRequest when the finish button is clicked. The button's state follows the
 * fields through watchTexts and allFilled, and the texts go out as typed, without comparing the
 * two new entries. Error codes come back through showError, which reaches a field by the object
 * name the constructor gave it.
 */
#include "personalcenter/kivochangepasswordpage.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivotoolbutton.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

KivoChangePasswordPage::KivoChangePasswordPage(QWidget *parent)
    : IKivoAccountSecurityPage(parent)
{
    // The empty hint leaves this field without the format text that the two new-password fields
    // show while they hold text.
    KivoLineEdit *origin = createPasswordEdit(this, QString());
    origin->setObjectName(QStringLiteral("edit_origin_password"));
    origin->lineEdit()->setPlaceholderText(kText_modify_pwd_input_old_pwd_plz);
    KivoLineEdit *password = createPasswordEdit(this, kText_pwd_format_error);
    password->setObjectName(QStringLiteral("edit_password"));
    password->lineEdit()->setPlaceholderText(kText_new_pwd_correct_format);
    // This field gets no object name, as no branch of showError addresses it.
    KivoLineEdit *once = createPasswordEdit(this, kText_pwd_format_error);
    once->lineEdit()->setPlaceholderText(kText_again_input_p);

    const QString labelName = QStringLiteral("label_page_title");
    QFormLayout *form = createFormLayout();
    form->addRow(createFormLabel(kText_origin_password, this, 90, labelName), origin);
    form->addRow(createFormLabel(kText_new_password, this, 90, labelName), password);
    form->addRow(createFormLabel(kText_again_input_p, this, 90, labelName), once);

    KivoToolButton *finish = createFinishButton(QStringLiteral("btn_finish"), kText_confirm, this);
    const QList<KivoLineEdit *> required{origin, password, once};
    watchTexts(required, finish, [finish, required]() { finish->setEnabled(allFilled(required)); });
    connect(finish, &QAbstractButton::clicked, this, [this, origin, password, once]() {
        emit changeRequest(origin->lineEdit()->text(), password->lineEdit()->text(), once->lineEdit()->text());
    });

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(40, 26, 40, 26);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(createButtonRow(finish));
}

KivoChangePasswordPage::~KivoChangePasswordPage() = default;

void KivoChangePasswordPage::showError(int code, QString text)
{
    // Codes 4 and 100013 go under the current password, 100010 to 100012 under the new one.
    // Renaming a field in the constructor means changing its name here too.
    switch (code) {
    case 4:
    case 100013:
        showFieldError(QStringLiteral("edit_origin_password"), text);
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
