#include "settings/kivosettingsaboutpage.h"

#include "app/kivosettingskeys.h"
#include "app/kivouitexts.h"
#include "platform/oscompat/kivolog.h"

#include <QAction>

KivoSettingsAboutPage::KivoSettingsAboutPage(QWidget *parent)
    : KivoSettingsPage(kKivoSettingsPageAbout, parent)
{
}

KivoSettingsAboutPage::~KivoSettingsAboutPage()
{
    KIVO_LOG("Settings", "[%s][%s] [destruct] about page");
}

void KivoSettingsAboutPage::retranslate()
{
    setTitle(kText_toolbar_about);
}

void KivoSettingsAboutPage::attachNewVersionAction(const QSharedPointer<QAction> &action)
{
    m_newVersionAction = action;
}

QSharedPointer<QAction> KivoSettingsAboutPage::newVersionAction() const
{
    return m_newVersionAction;
}

void KivoSettingsAboutPage::setPrivacyUrl(const QString &url)
{
    m_privacyUrl = url;
}

void KivoSettingsAboutPage::setTermsUrl(const QString &url)
{
    m_termsUrl = url;
}

void KivoSettingsAboutPage::setVersionInfo(const QString &version, const QString &legalNotice)
{
    m_version = version;
    m_legalNotice = legalNotice;
}
