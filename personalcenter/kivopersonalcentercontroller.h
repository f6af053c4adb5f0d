#pragma once
// The account-bound controller "personal_center": owns the personal-centre window while a user
// is signed in, turns its requests into account-service requests (display name, organisation
// membership, verification codes, mobile and mail binding, password change and reset), checks
// input first, shows progress and results in the window, and runs the 60-second resend
// countdown of the two verification-code buttons.

#include "home/kivoaccountcontroller.h"

class KivoPersonalCenterControllerPrivate;

class KivoPersonalCenterController : public KivoAccountController
{
    Q_OBJECT

public:
    explicit KivoPersonalCenterController(QObject *parent = nullptr);
    ~KivoPersonalCenterController() override;

    // Selects the security tab and shows the bind-mobile page, when the window exists.
    // Callers show the main view first.
    void showBindMobilePage();

protected slots:
    void onInitView() override;
    void loadConfig() override;
    void viewDidInit() override;
    void loadView(int reason, int errorCode) override;

private:
    friend class KivoPersonalCenterControllerPrivate;
    KivoPersonalCenterControllerPrivate *d;
};
