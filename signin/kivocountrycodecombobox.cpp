#include "signin/kivocountrycodecombobox.h"

#include "platform/kivoutils/kivotoolbutton.h"
#include "services/kivoaccountservice.h"
#include "services/kivocoreservice.h"

#include <QHBoxLayout>

KivoCountryCodeComboBox::KivoCountryCodeComboBox(QWidget *parent)
    : QFrame(parent)
{
    m_codeButton = new KivoToolButton(QString(), this);
    m_codeButton->setObjectName(QStringLiteral("country_code_btn"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_codeButton);
    if (KivoAccountService *account = KivoCoreService::instance()->accountService())
        m_codeButton->attachAction(account->countryCodeAction());
    else
        m_codeButton->setText(QStringLiteral("+86"));
}

KivoCountryCodeComboBox::~KivoCountryCodeComboBox() = default;

QString KivoCountryCodeComboBox::currentCountryCode() const
{
    return m_codeButton->text();
}

void KivoCountryCodeComboBox::setFixedSize(int width, int height)
{
    m_codeButton->setFixedSize(width, height);
    QFrame::setFixedSize(width, height);
}

void KivoCountryCodeComboBox::setPopupWidth(int)
{
}

void KivoCountryCodeComboBox::setLocked(bool locked)
{
    m_locked = locked;
}

bool KivoCountryCodeComboBox::isLocked() const
{
    return m_locked;
}
