#pragma once
// Fills the services' creators of the home layer (services/kivoservicecreators.h): the account
// service's manager of the account-bound controllers, told about sign-in answers and preference
// updates. Runs by itself when the home library is loaded; the program calls install() at start
// as well.

class KivoHomeCreators
{
public:
    // Idempotent.
    static void install();
};
