#include "signin/kivoresetpasswordpage.h"

KivoResetPasswordPage::KivoResetPasswordPage(int mode, QWidget *parent)
    : IKivoHomePage(parent)
    , m_mode(mode)
{
    setObjectName(QStringLiteral("reset_password_page"));
}

KivoResetPasswordPage::~KivoResetPasswordPage() = default;

int KivoResetPasswordPage::mode() const { return m_mode; }
void KivoResetPasswordPage::attachVerificationCodeRequestAction(QAction *) {}
void KivoResetPasswordPage::attachVerificationCodeVerifyAction(QAction *) {}
void KivoResetPasswordPage::attachResetAction(QAction *) {}
bool KivoResetPasswordPage::goBack() { return false; }
void KivoResetPasswordPage::onEnter() {}
QString KivoResetPasswordPage::verificationCodeSource() { return QString(); }
QString KivoResetPasswordPage::verificationCode() { return QString(); }
void KivoResetPasswordPage::onVerificationCodeSent(bool) {}
