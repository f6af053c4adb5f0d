#pragma once
// The registration page of the entry window in stages: mode 0 phone registration, mode 1 mail
// registration (with a bind-phone stage), mode 2 binding a phone after a WeChat sign-in.
//
// Holds for now what the entry controller calls: the agreement links, the attached actions,
// stage stepping (one stage so far) and the request signals; the stages come with the
// registration pages.

#include "signin/ikivohomepage.h"

class KivoRegisterPage : public IKivoHomePage
{
    Q_OBJECT

public:
    KivoRegisterPage(int mode, QWidget *parent = nullptr);
    ~KivoRegisterPage() override;

    int mode() const;
    void setServiceProtocolLink(const QString &link);
    void setPrivacyPolicyLink(const QString &link);
    QString serviceProtocolLink() const;
    QString privacyPolicyLink() const;

    void attachVerificationCodeRequestAction(QAction *action);
    void attachVerificationCodeVerifyAction(QAction *action);
    void attachRegisterAction(QAction *action);
    void attachBindPhoneVerifyCodeRequestAction(QAction *action);
    void attachBindPhoneConfirmAction(QAction *action);
    // One stage back; false at the first stage.
    bool goBack();
    int currentStage() const;
    // The terms of service and privacy policy were accepted.
    bool isAgreementChecked() const;

    void onEnter() override;
    QString verificationCodeSource() override;
    QString verificationCode() override;
    void onVerificationCodeSent(bool sent) override;

signals:
    void bindRequest(QString pwd, QString name);
    void skipBindMobile(bool clicked);

private:
    int m_mode = 0;
    QString m_serviceProtocolLink;
    QString m_privacyPolicyLink;
};
