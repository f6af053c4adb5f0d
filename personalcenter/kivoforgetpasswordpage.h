#pragma once
// Resets the password of the signed-in account with a verification code sent to its mobile
// number (mode 0) or mail address (mode 1). The account is shown, not typed.

#include "personalcenter/ikivoaccountsecuritypage.h"

class QAction;

class KivoForgetPasswordPage : public IKivoAccountSecurityPage
{
    Q_OBJECT

public:
    explicit KivoForgetPasswordPage(int mode, QWidget *parent = nullptr);
    ~KivoForgetPasswordPage() override;

    void setVerifyCodeAction(QAction *action);
    // Mode 0: the stored country code and number; mode 1: no code and the shown address.
    QString countryCode() const;
    QString accountText() const;
    // Fills the read-only account field; mode 0 keeps the number and its country code.
    void setAccount(const QString &account, const QString &countryCode);

signals:
    void request(QString verifyCode, QString password, QString oncePassword);

public slots:
    void showError(int code, QString text) override;

private:
    int m_mode = 0;
    QString m_countryCode;
    QString m_account;
};
