#pragma once
// Settings page for the meeting watermark. For now the page has its id and title only; its widgets come
// with the page's own work.

#include "settings/kivosettingspage.h"

class KivoSettingsWatermarkPage : public KivoSettingsPage
{
    Q_OBJECT

public:
    explicit KivoSettingsWatermarkPage(QWidget *parent);
    ~KivoSettingsWatermarkPage() override;

    void retranslate() override;
};
