#pragma once
// The account-bound controllers of the account service, as the services see them. The home layer
// implements it (KivoAccountControllerManager) and makes it through the home parts
// (services/ikivohomeparts.h); the account service owns the one it got, tells it about sign-in
// answers and sign-outs and reads its signed-in flag; the core service has it follow the
// preference. Deleting it uninitialises its controllers. GUI thread only.

class KivoAccountControllerManager;
class KivoPreference;

class IKivoAccountControllers
{
public:
    virtual ~IKivoAccountControllers() = default;

    // The home layer's manager behind this face (the same object), for the home layer's callers
    // of KivoAccountService::controllerManager().
    virtual KivoAccountControllerManager *controllerManager() = 0;
    // Signed in: set by a successful sign-in, cleared by a failed one and a completed sign-out.
    virtual bool isLogin() const = 0;
    virtual void onAccountLoginSucceed() = 0;
    virtual void onAccountLoginFailed(int errorCode) = 0;
    virtual void onAccountWillLogout() = 0;
    virtual void onAccountLogout() = 0;
    // From now on told (queued) about every update of preference.
    virtual void followPreference(KivoPreference *preference) = 0;
};
