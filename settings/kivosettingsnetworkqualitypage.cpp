#include "settings/kivosettingsnetworkqualitypage.h"

#include "app/kivosettingskeys.h"
#include "app/kivouitexts.h"
#include "platform/oscompat/kivolog.h"

KivoSettingsNetworkQualityPage::KivoSettingsNetworkQualityPage(QWidget *parent)
    : KivoSettingsPage(kKivoSettingsPageNetwork, parent)
{
}

KivoSettingsNetworkQualityPage::~KivoSettingsNetworkQualityPage()
{
    KIVO_LOG("Settings", "[%s][%s] [destruct] network quality page");
}

void KivoSettingsNetworkQualityPage::retranslate()
{
    setTitle(kText_network_quality);
}

void KivoSettingsNetworkQualityPage::setDetail(QVariantMap detail)
{
    m_detail = detail;
}
