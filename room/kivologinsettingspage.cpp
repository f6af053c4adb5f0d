/*
 * Shows the stored application id and signature in two masked fields and checks them on confirm.
 * Each time the page is shown, showEvent refills the fields from the preference, so edits left
 * over from an earlier visit are overwritten wherever a stored value exists. Confirm and cancel
 * both end in sigBack, which the login window uses to turn the card; confirm gets there only when
 * both fields pass.
 */
#include "room/kivologinsettingspage.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

constexpr int kMaxAppIdLength = 11;

QVBoxLayout *fieldColumn(QLabel *label, QLineEdit *edit)
{
    auto *column = new QVBoxLayout();
    column->setSpacing(4);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(label);
    column->addWidget(edit);
    return column;
}

} // namespace

KivoLoginSettingsPage::KivoLoginSettingsPage(QWidget *parent)
    : KivoWidget(QStringLiteral("login_settings_page"), parent)
{
    m_idLabel = new QLabel(this);
    m_idEdit = new QLineEdit(this);
    m_idEdit->setObjectName(QStringLiteral("app_id_edit"));
    // The digits are readable only while the field is being edited and are masked otherwise.
    m_idEdit->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    // Restricts typing to digits but sets no upper length; onConfirm checks that.
    m_idEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d+")), m_idEdit));
    m_signLabel = new QLabel(this);
    m_signEdit = new QLineEdit(this);
    m_signEdit->setObjectName(QStringLiteral("app_sign_edit"));
    // The signature is a secret: it is never shown in the clear, not even while edited.
    m_signEdit->setEchoMode(QLineEdit::Password);

    m_confirmButton = new KivoToolButton(QString(), this);
    m_confirmButton->setObjectName(QStringLiteral("confirm_button"));
    m_cancelButton = new KivoToolButton(QString(), this);
    m_cancelButton->setObjectName(QStringLiteral("cancel_button"));
    for (KivoToolButton *button : {m_confirmButton, m_cancelButton}) {
        button->setTextAlignment(Qt::AlignCenter);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    connect(m_confirmButton, &KivoToolButton::clicked, this, &KivoLoginSettingsPage::onConfirm);
    connect(m_cancelButton, &KivoToolButton::clicked, this, &KivoLoginSettingsPage::onCancel);

    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(12);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(m_confirmButton);
    buttons->addWidget(m_cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(18, 48, 18, 28);
    layout->addLayout(fieldColumn(m_idLabel, m_idEdit));
    layout->addSpacing(15);
    layout->addLayout(fieldColumn(m_signLabel, m_signEdit));
    layout->addSpacing(26);
    layout->addStretch();
    layout->addLayout(buttons);

    // The labels and buttons are created without text, so this call gives them their first one.
    // Inside a constructor the call reaches this class's own version, not an override further
    // down.
    retranslateUi();
}

KivoLoginSettingsPage::~KivoLoginSettingsPage() = default;

void KivoLoginSettingsPage::retranslateUi()
{
    m_idLabel->setText(QStringLiteral("APP ID"));
    m_signLabel->setText(QStringLiteral("APP Sign"));
    m_confirmButton->setText(kText_confirm);
    m_cancelButton->setText(kText_cancel);
}

void KivoLoginSettingsPage::showEvent(QShowEvent *event)
{
    KivoWidget::showEvent(event);
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    KivoPreference *preference = misc ? misc->preference() : nullptr;
    if (!preference)
        return;
    // An id of 0 counts as not set and leaves the field as it was.
    if (const unsigned int appId = preference->appId())
        m_idEdit->setText(QString::number(appId));
    m_signEdit->setText(preference->appSign());
}

void KivoLoginSettingsPage::onConfirm()
{
    QString notice;
    const QString id = m_idEdit->text();
    // The id is checked first, so only one notice appears even if both fields are wrong. Eleven
    // digits pass and twelve are refused; the largest 32-bit id, 4294967295, has ten.
    if (id.isEmpty() || id.size() > kMaxAppIdLength)
        notice = kText_invalid + QStringLiteral("APP ID");
    else if (m_signEdit->text().isEmpty())
        notice = kText_invalid + QStringLiteral("APP Signature");
    if (!notice.isEmpty()) {
        // The page stays open with the fields untouched, so the user can correct them.
        KivoIndicatorWrapper::showTextHUD(this, notice);
        return;
    }
    // Nothing is written to the preference: the edited values are dropped and the next showEvent
    // loads the stored ones.
    emit sigBack();
}

void KivoLoginSettingsPage::onCancel()
{
    emit sigBack();
}
