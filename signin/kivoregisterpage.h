#pragma once
// The registration page of the entry window in stages: mode 0 phone registration, mode 1 mail
// registration (with a bind-phone stage), mode 2 binding a phone after a WeChat sign-in.
//
// Stages (fixed indices, all built in every mode): 0 verify the account with a code, 1 name and
// password, 2 bind a phone number. The entry controller binds its actions to the buttons, reads
// the fields and reports back through onVerificationChecked and showError; the page moves its
// stages, enables its buttons and announces its titles.

#include "signin/ikivohomepage.h"

class QEvent;

class KivoRegisterPage : public IKivoHomePage
{
    Q_OBJECT

public:
    KivoRegisterPage(int mode, QWidget *parent = nullptr);
    ~KivoRegisterPage() override;

    int mode() const;
    // Links of the agreement text (server configuration); each rebuilds the text.
    void setServiceProtocolLink(const QString &link);
    void setPrivacyPolicyLink(const QString &link);
    QString serviceProtocolLink() const;
    QString privacyPolicyLink() const;

    void attachVerificationCodeRequestAction(QAction *action);
    void attachBindPhoneVerifyCodeRequestAction(QAction *action);
    void attachVerificationCodeVerifyAction(QAction *action);
    void attachRegisterAction(QAction *action);
    void attachBindPhoneConfirmAction(QAction *action);

    // The terms of service and privacy policy were accepted (true while the box is not shown).
    bool isAgreementChecked() const;
    // Fills the name field and remembers the name for an empty field of a later stage step.
    void setUserName(const QString &name);
    QString name() const;
    QString password() const;
    // The mail address of a mail registration; empty in the other modes.
    QString mail() const;
    int currentStage() const;
    void enableSkipBind(bool visible);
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
    void onCurrentPageChanged(int stage);

signals:
    void skipBindMobile(bool bClicked);
    void bindRequest(QString pwd, QString name);
    void mobileRegisterRequest();
    void mailRegisterRequest();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildVerifyStage();
    QWidget *buildInformationStage();
    QWidget *buildBindPhoneStage();
    void updateAgreementText();
    void setStage(int stage);
    // The account field of the current stage.
    QString accountEditName() const;
    // Its text without white space.
    QString accountText() const;

    QWidget *m_stages = nullptr;
    int m_mode = 0;
    QString m_serviceProtocolLink;
    QString m_privacyPolicyLink;
    QString m_userName;
};
