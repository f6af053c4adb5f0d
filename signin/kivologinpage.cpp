#include "signin/kivologinpage.h"

KivoLoginPage::KivoLoginPage(int mode, int flags, QWidget *parent)
    : IKivoHomePage(parent)
    , m_mode(mode)
    , m_flags(flags)
{
    setObjectName(QStringLiteral("login_page"));
}

KivoLoginPage::~KivoLoginPage() = default;

int KivoLoginPage::mode() const { return m_mode; }
int KivoLoginPage::flags() const { return m_flags; }

void KivoLoginPage::attachLoginAction(QAction *) {}
void KivoLoginPage::attachWeiXinLoginAction(QAction *) {}
void KivoLoginPage::attachVerificationCodeRequestAction(QAction *) {}

void KivoLoginPage::setAccount(const QString &account)
{
    if (inputRule(3).exactMatch(account))
        m_account = account;
}

QString KivoLoginPage::account() const { return m_account; }
QString KivoLoginPage::password() const { return QString(); }
int KivoLoginPage::accountKind() const { return m_accountKind; }
bool KivoLoginPage::isPhoneAccount() const { return m_mode == 0 && m_accountKind == 0; }
void KivoLoginPage::enableSwitch(bool enable) { m_switchEnabled = enable; }
bool KivoLoginPage::isSwitchEnabled() const { return m_switchEnabled; }

void KivoLoginPage::switchToMail()
{
    if (m_mode == 0)
        m_accountKind = 1;
}

void KivoLoginPage::setSourceDisplay(const QString &) {}
void KivoLoginPage::onEnter() {}
QString KivoLoginPage::verificationCodeSource() { return m_mode == 1 ? m_account : QString(); }
QString KivoLoginPage::verificationCode() { return QString(); }
void KivoLoginPage::onVerificationCodeSent(bool) {}
