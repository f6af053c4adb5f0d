#pragma once
// Settings page for recording area, format, folder and open-folder choice. For now the page has its id and title only; its widgets come
// with the page's own work.

#include "settings/kivosettingspage.h"

class KivoSettingsRecordPage : public KivoSettingsPage
{
    Q_OBJECT

public:
    explicit KivoSettingsRecordPage(QWidget *parent);
    ~KivoSettingsRecordPage() override;

    void retranslate() override;
};
