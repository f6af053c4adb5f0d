#pragma once
// The account-bound controller behind the service-plan window ("personal_pay"): it builds the
// window inside its main view and is the only code that talks to the backend for it: remaining
// minutes, the plans, the purchase by QR code and its result, the order history page by page,
// and the rotating account banner. An account signed in with WeChat but without a mobile number
// is sent to the personal centre's bind-mobile page instead of buying.

#include "home/kivoaccountcontroller.h"

class KivoPayControllerPrivate;

class KivoPayController : public KivoAccountController
{
    Q_OBJECT

public:
    explicit KivoPayController(QObject *parent = nullptr);
    ~KivoPayController() override;

protected slots:
    void onInitView() override;
    void loadConfig() override;
    void viewDidInit() override;
    void viewDidUnload(int reason, int errorCode) override;

private:
    friend class KivoPayControllerPrivate;
    KivoPayControllerPrivate *d;
};
