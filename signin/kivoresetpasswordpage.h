#pragma once
// The password reset page of the entry window in two stages (verify a code, set a new
// password): mode 0 by phone number, mode 1 by mail address.
//
// Holds for now what the entry controller calls: the attached actions and stage stepping (one
// stage so far); the stages come with the password reset pages.

#include "signin/ikivohomepage.h"

class KivoResetPasswordPage : public IKivoHomePage
{
    Q_OBJECT

public:
    KivoResetPasswordPage(int mode, QWidget *parent = nullptr);
    ~KivoResetPasswordPage() override;

    int mode() const;
    void attachVerificationCodeRequestAction(QAction *action);
    void attachVerificationCodeVerifyAction(QAction *action);
    void attachResetAction(QAction *action);
    // One stage back; false at the first stage.
    bool goBack();

    void onEnter() override;
    QString verificationCodeSource() override;
    QString verificationCode() override;
    void onVerificationCodeSent(bool sent) override;

private:
    int m_mode = 0;
};
