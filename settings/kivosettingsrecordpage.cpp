#include "settings/kivosettingsrecordpage.h"

#include "app/kivosettingskeys.h"
#include "app/kivouitexts.h"

KivoSettingsRecordPage::KivoSettingsRecordPage(QWidget *parent)
    : KivoSettingsPage(kKivoSettingsPageRecord, parent)
{
}

KivoSettingsRecordPage::~KivoSettingsRecordPage() = default;

void KivoSettingsRecordPage::retranslate()
{
    setTitle(kText_record_settings);
}
