#include "settings/kivosettingscamerapage.h"

#include "app/kivosettingskeys.h"
#include "app/kivouitexts.h"
#include "platform/oscompat/kivolog.h"

KivoSettingsCameraPage::KivoSettingsCameraPage(QWidget *parent)
    : KivoSettingsPage(kKivoSettingsPageCamera, parent)
{
}

KivoSettingsCameraPage::~KivoSettingsCameraPage()
{
    KIVO_LOG("Settings", "[%s][%s] [destruct] camera page");
}

void KivoSettingsCameraPage::retranslate()
{
    setTitle(kText_video_settings);
}
