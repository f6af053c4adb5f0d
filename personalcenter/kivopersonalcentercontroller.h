#pragma once
// The account-bound controller of the personal centre ("personal_center"). This form holds only
// what the service plans use of it: its main view and the request to show the bind-mobile page.

#include "home/kivoaccountcontroller.h"

class KivoPersonalCenterController : public KivoAccountController
{
    Q_OBJECT

public:
    explicit KivoPersonalCenterController(QObject *parent = nullptr);
    ~KivoPersonalCenterController() override;

    // Shows the bind-mobile page when the window exists; callers show the main view first.
    void showBindMobilePage();
};
