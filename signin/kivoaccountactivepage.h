#pragma once
// The account activation page of the entry window: an account without a password gets its
// first one. Mode 0 verifies a code sent to the account, then asks for the new password twice;
// mode 1 only asks for the new password.
//
// The entry controller tells the page where the code went, binds its get-code, verify and
// set-password actions, reads the fields, checks the two passwords with passwordsMatch and
// reports back through onVerificationChecked and showError.

#include "signin/ikivohomepage.h"

class QEvent;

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
    // The account the code went to (phone number or mail address) and its country code, shown
    // on the verify stage.
    void setVerificationCodeSource(const QString &account, const QString &countryCode);
    // The repeated new password.
    QString password() const;
    // The new password and its repetition are equal.
    bool passwordsMatch() const;
    // One stage back; false at the first stage.
    bool goBack();

    void clearInput() override;
    void onActivated() override;
    void onDeactivated() override;
    void onEnter() override;
    QString verificationCodeSource() override;
    QString verificationCode() override;
    void onVerificationChecked(bool passed) override;
    void onVerificationCodeSent(bool sent) override;
    void showError(int code, int secondary) override;

public slots:
    void onCurrentPageChanged(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int currentIndex() const;
    void setCurrentIndex(int index);

    int m_verifyStage = -1;
    int m_passwordStage = -1;
    QString m_source;
    QWidget *m_stages = nullptr;
    int m_mode = 0;
};
