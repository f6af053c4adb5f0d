#pragma once
// The sign-in page of the entry window: mode 0 sign-in by account (phone number or mail
// address) and password, mode 1 sign-in by phone number and SMS verification code, mode 2 the
// verification by code that a password sign-in can be answered with. flags is the mask of the
// sign-in options the page offers: 1 the registration row, 2 the switch to code sign-in (mode
// 0), 4 the WeChat button.
//
// The page tidies input, keeps its sign-in button in step with it, switches between phone and
// mail accounts, shows error texts at the right field and tells the entry controller what the
// user asked for by signals and by the actions the controller attaches. It finds its controls
// by object name; an operation whose control is missing does nothing.

#include "signin/ikivohomepage.h"

class KivoLoginPage : public IKivoHomePage
{
    Q_OBJECT

public:
    KivoLoginPage(int mode, int flags, QWidget *parent = nullptr);
    ~KivoLoginPage() override;

    int mode() const;

    void attachLoginAction(QAction *action);
    void attachWeiXinLoginAction(QAction *action);
    void attachVerificationCodeRequestAction(QAction *action);

    // The account edit's text without any whitespace.
    QString account() const;
    QString password() const;
    // 0 phone number, 1 mail address, 2 another account (by the account edit's placeholder);
    // 0 without an account edit.
    int accountKind() const;
    // Mode 0 in phone mode.
    bool isPhoneAccount() const;
    // Takes the account only when it is a phone number (1 to 20 digits).
    void setAccount(const QString &account);
    // Mode 2: where the code was sent.
    void setSourceDisplay(const QString &account);
    // Shows or hides the switch to the other sign-in mode.
    void enableSwitch(bool enable);
    // Mode 0 only: the page takes mail addresses.
    void switchToMail();

    void clearInput() override;
    void onActivated() override;
    void onEnter() override;
    QString verificationCodeSource() override;
    QString verificationCode() override;
    void onVerificationCodeSent(bool sent) override;
    void showError(int code, int secondary) override;

signals:
    void verificationCodeLoginRequest();
    void forgetPasswordRequest();
    void registerRequest();
    void accountLoginRequest();
    void mailLoginRequest();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildSwitchRow(QWidget *row);
    QWidget *buildMoreLoginWays(QWidget *parent, bool hasAccountEdit, bool withWeiXin);
    QLayout *buildRegisterRow(QWidget *form);
    void updateLoginButton();
    void setAccountKindMail(bool mail);
    // "edit_user_name", else "edit_verification_code_source".
    class KivoLineEdit *accountEdit() const;
    bool isPhonePlaceholder() const;

    int m_mode = 0;
};
