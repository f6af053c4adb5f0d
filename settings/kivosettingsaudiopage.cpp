#include "settings/kivosettingsaudiopage.h"

#include "app/kivosettingskeys.h"
#include "app/kivouitexts.h"
#include "platform/oscompat/kivolog.h"

KivoSettingsAudioPage::KivoSettingsAudioPage(QWidget *parent)
    : KivoSettingsPage(kKivoSettingsPageAudio, parent)
{
}

KivoSettingsAudioPage::~KivoSettingsAudioPage()
{
    KIVO_LOG("Settings", "[%s][%s] [destruct] microphone page");
}

void KivoSettingsAudioPage::retranslate()
{
    setTitle(kText_audio_settings);
}
