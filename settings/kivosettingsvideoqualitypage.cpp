#include "settings/kivosettingsvideoqualitypage.h"

#include "app/kivosettingskeys.h"
#include "app/kivouitexts.h"
#include "platform/oscompat/kivolog.h"

KivoSettingsVideoQualityPage::KivoSettingsVideoQualityPage(QWidget *parent)
    : KivoSettingsPage(kKivoSettingsPageVideoQuality, parent)
{
}

KivoSettingsVideoQualityPage::~KivoSettingsVideoQualityPage()
{
    KIVO_LOG("Settings", "[%s][%s] [destruct] video quality page");
}

void KivoSettingsVideoQualityPage::retranslate()
{
    setTitle(kText_video_quality);
}
