#include "settings/kivosettingsstatisticspage.h"

#include "app/kivosettingskeys.h"
#include "app/kivouitexts.h"
#include "platform/oscompat/kivolog.h"

KivoSettingsStatisticsPage::KivoSettingsStatisticsPage(QWidget *parent)
    : KivoSettingsPage(kKivoSettingsPageStatistics, parent)
{
}

KivoSettingsStatisticsPage::~KivoSettingsStatisticsPage()
{
    KIVO_LOG("Settings", "[%s][%s] [destruct] network statistics page");
}

void KivoSettingsStatisticsPage::retranslate()
{
    setTitle(kText_statistics);
}

void KivoSettingsStatisticsPage::setAppName(const QString &name)
{
    m_appName = name;
}

void KivoSettingsStatisticsPage::setStreamInfoModel(QAbstractItemModel *model)
{
    m_streamInfoModel = model;
}
