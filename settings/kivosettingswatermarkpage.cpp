#include "settings/kivosettingswatermarkpage.h"

#include "app/kivosettingskeys.h"
#include "app/kivouitexts.h"

KivoSettingsWatermarkPage::KivoSettingsWatermarkPage(QWidget *parent)
    : KivoSettingsPage(kKivoSettingsPageWatermark, parent)
{
}

KivoSettingsWatermarkPage::~KivoSettingsWatermarkPage() = default;

void KivoSettingsWatermarkPage::retranslate()
{
    setTitle(kText_watermark_settings);
}
