#include "signin/kivoregisterpage.h"

KivoRegisterPage::KivoRegisterPage(int mode, QWidget *parent)
    : IKivoHomePage(parent)
    , m_mode(mode)
{
    setObjectName(QStringLiteral("register_page"));
}

KivoRegisterPage::~KivoRegisterPage() = default;

int KivoRegisterPage::mode() const { return m_mode; }
void KivoRegisterPage::setServiceProtocolLink(const QString &link) { m_serviceProtocolLink = link; }
void KivoRegisterPage::setPrivacyPolicyLink(const QString &link) { m_privacyPolicyLink = link; }
QString KivoRegisterPage::serviceProtocolLink() const { return m_serviceProtocolLink; }
QString KivoRegisterPage::privacyPolicyLink() const { return m_privacyPolicyLink; }
void KivoRegisterPage::attachVerificationCodeRequestAction(QAction *) {}
void KivoRegisterPage::attachVerificationCodeVerifyAction(QAction *) {}
void KivoRegisterPage::attachRegisterAction(QAction *) {}
void KivoRegisterPage::attachBindPhoneVerifyCodeRequestAction(QAction *) {}
void KivoRegisterPage::attachBindPhoneConfirmAction(QAction *) {}
bool KivoRegisterPage::goBack() { return false; }
int KivoRegisterPage::currentStage() const { return 0; }
// Nothing to accept yet: the agreement box comes with the registration stages.
bool KivoRegisterPage::isAgreementChecked() const { return false; }
void KivoRegisterPage::onEnter() {}
QString KivoRegisterPage::verificationCodeSource() { return QString(); }
QString KivoRegisterPage::verificationCode() { return QString(); }
void KivoRegisterPage::onVerificationCodeSent(bool) {}
