#include "signin/kivoaccountactivepage.h"

KivoAccountActivePage::KivoAccountActivePage(int mode, QWidget *parent)
    : IKivoHomePage(parent)
    , m_mode(mode)
{
    setObjectName(QStringLiteral("account_active_page"));
}

KivoAccountActivePage::~KivoAccountActivePage() = default;

int KivoAccountActivePage::mode() const { return m_mode; }
void KivoAccountActivePage::attachVerificationCodeRequestAction(QAction *) {}
void KivoAccountActivePage::attachVerificationCodeVerifyAction(QAction *) {}
void KivoAccountActivePage::attachResetAction(QAction *) {}
bool KivoAccountActivePage::goBack() { return false; }
void KivoAccountActivePage::onEnter() {}
QString KivoAccountActivePage::verificationCodeSource() { return m_source; }

void KivoAccountActivePage::setVerificationCodeSource(const QString &account, const QString &countryCode)
{
    m_source = account;
    m_countryCode = countryCode;
}
QString KivoAccountActivePage::verificationCode() { return QString(); }
void KivoAccountActivePage::onVerificationCodeSent(bool) {}
