#pragma once
// Changes the password of the signed-in account with the current one.

#include "personalcenter/ikivoaccountsecuritypage.h"

class KivoChangePasswordPage : public IKivoAccountSecurityPage
{
    Q_OBJECT

public:
    explicit KivoChangePasswordPage(QWidget *parent = nullptr);
    ~KivoChangePasswordPage() override;

signals:
    void changeRequest(QString origin, QString password, QString once);

public slots:
    void showError(int code, QString text) override;
};
