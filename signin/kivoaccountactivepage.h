#pragma once
// The account activation page of the entry window: mode 0 verifies a code, then sets a
// password; mode 1 only sets a password.
//
// Holds for now what the entry controller calls: the attached actions and stage stepping (one
// stage so far); the stages come with the activation pages.

#include "signin/ikivohomepage.h"

class KivoAccountActivePage : public IKivoHomePage
{
    Q_OBJECT

public:
    KivoAccountActivePage(int mode, QWidget *parent = nullptr);
    ~KivoAccountActivePage() override;

    int mode() const;
    void attachVerificationCodeRequestAction(QAction *action);
    void attachVerificationCodeVerifyAction(QAction *action);
    void attachResetAction(QAction *action);
    // The account the code goes to (phone number or mail address) and its country code.
    void setVerificationCodeSource(const QString &account, const QString &countryCode);
    // One stage back; false at the first stage.
    bool goBack();

    void onEnter() override;
    QString verificationCodeSource() override;
    QString verificationCode() override;
    void onVerificationCodeSent(bool sent) override;

private:
    int m_mode = 0;
    QString m_source;
    QString m_countryCode;
};
