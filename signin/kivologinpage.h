#pragma once
// The sign-in page of the entry window: mode 0 password sign-in by phone number or mail
// address, mode 1 sign-in by SMS verification code, mode 2 the account verification a password
// sign-in can be answered with. flags is the mask of the sign-in options the page offers.
//
// Holds for now what the entry controller calls: the account it is given (phone numbers only),
// the request signals and the page base; the fields, buttons and error table come with the
// sign-in pages.

#include "signin/ikivohomepage.h"

class KivoLoginPage : public IKivoHomePage
{
    Q_OBJECT

public:
    KivoLoginPage(int mode, int flags, QWidget *parent = nullptr);
    ~KivoLoginPage() override;

    int mode() const;
    int flags() const;

    void attachLoginAction(QAction *action);
    void attachWeiXinLoginAction(QAction *action);
    void attachVerificationCodeRequestAction(QAction *action);
    // Takes the account only when it is a phone number (1 to 20 digits).
    void setAccount(const QString &account);
    QString account() const;
    QString password() const;
    // 0 phone number, otherwise a mail address.
    int accountKind() const;
    bool isPhoneAccount() const;
    void enableSwitch(bool enable);
    bool isSwitchEnabled() const;
    // Mode 0 only: the page takes mail addresses.
    void switchToMail();
    void setSourceDisplay(const QString &account);

    void onEnter() override;
    QString verificationCodeSource() override;
    QString verificationCode() override;
    void onVerificationCodeSent(bool sent) override;

signals:
    void verificationCodeLoginRequest();
    void forgetPasswordRequest();
    void registerRequest();
    void accountLoginRequest();
    void mailLoginRequest();

private:
    int m_mode = 0;
    int m_flags = 0;
    int m_accountKind = 0;
    bool m_switchEnabled = true;
    QString m_account;
};
