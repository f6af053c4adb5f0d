#include "settings/kivosettingsfeedbackpage.h"

#include "app/kivosettingskeys.h"
#include "app/kivouitexts.h"
#include "platform/oscompat/kivolog.h"

KivoSettingsFeedbackPage::KivoSettingsFeedbackPage(QWidget *parent)
    : KivoSettingsPage(kKivoSettingsPageFeedback, parent)
{
}

KivoSettingsFeedbackPage::~KivoSettingsFeedbackPage()
{
    KIVO_LOG("Settings", "[%s][%s] [destruct] feedback page");
}

void KivoSettingsFeedbackPage::retranslate()
{
    setTitle(kText_feedback);
}

void KivoSettingsFeedbackPage::setQuestionTypeModel(QAbstractItemModel *model)
{
    m_questionTypeModel = model;
}

void KivoSettingsFeedbackPage::clearInput()
{
}
