#pragma once
// Binds a mobile number (mode 0) or a mail address (mode 1) to the signed-in account. Step 0
// takes the number or address and a verification code; for an account without a password,
// step 1 then sets one (the binding and the password go together).

#include "personalcenter/ikivoaccountsecuritypage.h"

class KivoCountryCodeComboBox;
class QAction;
class QStackedLayout;

class KivoAccountBindPage : public IKivoAccountSecurityPage
{
    Q_OBJECT

public:
    explicit KivoAccountBindPage(int mode, QWidget *parent = nullptr);
    ~KivoAccountBindPage() override;

    void setVerifyCodeAction(QAction *action);
    // The code shown by the country-code picker; empty on the mail page.
    QString countryCode() const;
    QString accountText() const;
    // Whether the account has a password: then the code alone binds ("confirm"); otherwise the
    // code is checked first and a password step follows ("next_step").
    void setPasswordSet(bool set);
    bool passwordSet() const;
    // 0 verification step, 1 password step.
    int currentStep() const;

signals:
    void verifyCodeVerifyRequest(QString verifyCode);
    void bindRequest(QString verifyCode);
    void bindWithPasswordRequest(QString password, QString oncePassword);

public slots:
    void pageLeft() override;
    bool canLeavePage() override;
    void showError(int code, QString text) override;
    void onVerifyCodeSent(int error);
    void onVerifyCodeVerified(int error);

private:
    void buildVerificationStep();
    void buildPasswordStep();
    void onStepChanged(int index);

    int m_mode = 0;
    bool m_passwordSet = false;
    QWidget *m_verificationStep = nullptr;
    QWidget *m_passwordStep = nullptr;
    QStackedLayout *m_stack = nullptr;
    KivoCountryCodeComboBox *m_countryCode = nullptr;
};
