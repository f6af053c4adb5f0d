#pragma once
// What the transitions of the login state machine report: one call per kind of transition.

class IKivoLoginDelegate
{
public:
    virtual ~IKivoLoginDelegate() = default;

    virtual void onLoginStarted() = 0;
    virtual void onLoginSucceeded() = 0;
    virtual void onLoginFailed(int error) = 0;
    virtual void onDisconnected(int error) = 0;
    virtual void onKickedOut(int error) = 0;
    virtual void onLoggedOut() = 0;
};
