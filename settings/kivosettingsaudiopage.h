#pragma once
// Settings page for microphone and speaker choice, volumes, level meters and gain control. For now the page has its id and title only; its widgets come
// with the page's own work.

#include "settings/kivosettingspage.h"

class KivoSettingsAudioPage : public KivoSettingsPage
{
    Q_OBJECT

public:
    explicit KivoSettingsAudioPage(QWidget *parent);
    ~KivoSettingsAudioPage() override;

    void retranslate() override;
};
