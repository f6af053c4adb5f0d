#pragma once
// What the services make of the home layer, which builds on them: the account service's
// account-bound controllers. The home layer implements it (home/kivohomecreators) and registers
// its one object when its library is loaded; nothing registered (a test of the services alone):
// the account service goes without account-bound controllers. GUI thread only.

class IKivoAccountControllers;
class KivoAccountService;

class IKivoHomeParts
{
public:
    virtual ~IKivoHomeParts() = default;

    // The account-bound controllers of owner, a child of owner; the caller deletes them.
    virtual IKivoAccountControllers *createAccountControllers(KivoAccountService *owner) = 0;

    // The home layer's parts; null while none are registered.
    static IKivoHomeParts *registered();
    // Put in place by the home layer (null takes them out again). The object lives as long as
    // the program.
    static void setRegistered(IKivoHomeParts *parts);
};
