#include "settings/kivosettingssecuritypage.h"

#include "app/kivouitexts.h"

KivoSettingsSecurityPage::KivoSettingsSecurityPage(QWidget *parent)
    : KivoSettingsPage(QStringLiteral("security"), parent)
{
    setTitle(kText_account_security_settings);
}

KivoSettingsSecurityPage::~KivoSettingsSecurityPage() = default;

void KivoSettingsSecurityPage::retranslate()
{
    setTitle(kText_account_security_settings);
}

void KivoSettingsSecurityPage::setSecurityInfoModel(QAbstractItemModel *model)
{
    m_securityInfoModel = model;
}
