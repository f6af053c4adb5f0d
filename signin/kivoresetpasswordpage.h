#pragma once
// The password reset page of the entry window in two stages (verify a code, set a new
// password twice): mode 0 by phone number, mode 1 by mail address.
//
// The entry controller binds its get-code, verify and reset actions, reads the fields, checks
// the two passwords with passwordsMatch and reports back through onVerificationChecked and
// showError. The new-password stage is shared with the account activation page.

#include "signin/ikivohomepage.h"

class QEvent;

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

    // The new-password stage of a page: "edit_first_password", "edit_user_password" and the
    // button "btn_ensure_reset_pwd", enabled while both fields hold text.
    static QWidget *buildNewPasswordStage(IKivoHomePage *page, QWidget *parent);
    // Enables the page's "btn_ensure_reset_pwd" exactly while both password fields hold text.
    static void updateResetButton(QWidget *page);
    // Binds the page's "btn_ensure_reset_pwd" to the action; the button keeps the fields' rule
    // above through every change of the action.
    static void bindResetAction(QWidget *page, QAction *action);
    // Both password fields of the page exist and hold the same text.
    static bool newPasswordsMatch(const QWidget *page);
    // Empties the code field and both password fields of the page.
    static void clearSecrets(QWidget *page);
    // Clicks the named button of the page when it is enabled; false without that button.
    static bool clickIfEnabled(QWidget *page, const QString &buttonName);

public slots:
    void onCurrentPageChanged(int stage);

signals:
    void mobileResetRequest();
    void mailResetRequest();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildVerifyStage();
    int currentStage() const;
    void setStage(int stage);

    QWidget *m_stages = nullptr;
    int m_mode = 0;
};
