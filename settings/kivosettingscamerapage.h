#pragma once
// Settings page for camera preview, mirror, fill mode and camera-off-on-join. For now the page has its id and title only; its widgets come
// with the page's own work.

#include "settings/kivosettingspage.h"

class KivoSettingsCameraPage : public KivoSettingsPage
{
    Q_OBJECT

public:
    explicit KivoSettingsCameraPage(QWidget *parent);
    ~KivoSettingsCameraPage() override;

    void retranslate() override;
};
