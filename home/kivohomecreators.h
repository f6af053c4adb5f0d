#pragma once
// The home layer's parts as the services make them (services/ikivohomeparts.h): the account
// service's manager of the account-bound controllers. Registered by itself when the home library
// is loaded; the program calls install() at start as well.

#include "services/ikivohomeparts.h"

class KivoHomeCreators : public IKivoHomeParts
{
public:
    // Registers the one object of the layer. Idempotent.
    static void install();

    IKivoAccountControllers *createAccountControllers(KivoAccountService *owner) override;
};
