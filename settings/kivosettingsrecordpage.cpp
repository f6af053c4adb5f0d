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

void KivoSettingsRecordPage::setAreaModel(QAbstractItemModel *model)
{
    Q_UNUSED(model);
}

void KivoSettingsRecordPage::setFormatModel(QAbstractItemModel *model)
{
    Q_UNUSED(model);
}

void KivoSettingsRecordPage::setAreaIndex(int index)
{
    Q_UNUSED(index);
}

void KivoSettingsRecordPage::setFormatIndex(int index)
{
    Q_UNUSED(index);
}

void KivoSettingsRecordPage::setSavedPath(const QString &path)
{
    Q_UNUSED(path);
}

void KivoSettingsRecordPage::setOpenFolderEnabled(bool enabled)
{
    Q_UNUSED(enabled);
}
