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

void KivoSettingsAudioPage::attachMicrophoneTestAction(QAction *action)
{
    Q_UNUSED(action);
}

void KivoSettingsAudioPage::attachSpeakerTestAction(QAction *action)
{
    Q_UNUSED(action);
}

void KivoSettingsAudioPage::setMicrophoneVolumeRange(int minimum, int maximum, int step)
{
    Q_UNUSED(minimum);
    Q_UNUSED(maximum);
    Q_UNUSED(step);
}

void KivoSettingsAudioPage::setSpeakerVolumeRange(int minimum, int maximum, int step)
{
    Q_UNUSED(minimum);
    Q_UNUSED(maximum);
    Q_UNUSED(step);
}

void KivoSettingsAudioPage::updateTestButtonTexts()
{
}

void KivoSettingsAudioPage::setMicrophoneDeviceVolume(int volume)
{
    Q_UNUSED(volume);
}

void KivoSettingsAudioPage::setMicrophoneCaptureVolumeWave(int volume)
{
    Q_UNUSED(volume);
}

void KivoSettingsAudioPage::enableMicrophoneAGC(bool enable)
{
    Q_UNUSED(enable);
}

void KivoSettingsAudioPage::attachAutoMutedEnterRoomAction(QAction *action)
{
    Q_UNUSED(action);
}

void KivoSettingsAudioPage::setSpeakerDeviceVolume(int volume)
{
    Q_UNUSED(volume);
}

void KivoSettingsAudioPage::setSpeakerCaptureVolumeWave(int volume)
{
    Q_UNUSED(volume);
}
