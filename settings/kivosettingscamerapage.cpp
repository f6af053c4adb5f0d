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

void KivoSettingsCameraPage::attachPreviewSource(QSharedPointer<KivoVideoSourceModel> source)
{
    Q_UNUSED(source);
}

void KivoSettingsCameraPage::attachDisableCameraEnterRoomAction(QAction *action)
{
    Q_UNUSED(action);
}

void KivoSettingsCameraPage::setSharpnessListIndex(int index)
{
    Q_UNUSED(index);
}

void KivoSettingsCameraPage::enableFlip(bool enabled)
{
    Q_UNUSED(enabled);
}

void KivoSettingsCameraPage::enableVideoFillMode(bool enabled)
{
    Q_UNUSED(enabled);
}
