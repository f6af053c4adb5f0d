#pragma once
// Settings page for video quality level, resolution, bitrate and frame rate. For now the page has its id and title only; its widgets come
// with the page's own work.

#include "settings/kivosettingspage.h"

class KivoSettingsVideoQualityPage : public KivoSettingsPage
{
    Q_OBJECT

public:
    explicit KivoSettingsVideoQualityPage(QWidget *parent);
    ~KivoSettingsVideoQualityPage() override;

    void retranslate() override;
};
