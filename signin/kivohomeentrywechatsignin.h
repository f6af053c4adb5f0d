#pragma once
// WeChat sign-in of the entry window, a part of the entry controller's private object
// (KivoHomeEntryControllerPrivate): the authorisation window (centred over the entry window)
// loads the QR-connect page with a new random state on every load; the code it brings back
// signs in with WeChat; an account without a bound phone goes to the bind-phone page, whose
// registration action signs the WeChat user up. Answers go to the page that asked while it
// still exists. Its log lines carry the names of the private object's operations.
// GUI thread only.

#include <QPointer>
#include <QString>
#include <QVariantMap>

class IKivoHomePage;
class KivoHomeEntryControllerPrivate;

class KivoHomeEntryWeChatSignIn
{
public:
    explicit KivoHomeEntryWeChatSignIn(KivoHomeEntryControllerPrivate *owner);

    // The QR-connect address with the app id, the redirect to the service's web site and a new
    // state; empty when WeChat sign-in is not configured.
    QString authorizationUrl() const;
    // Opens (centred over the entry window) and loads, or closes, the WeChat window.
    void showWindow(const QString &url, bool show);
    void onLoginTriggered();
    void onRefreshRequested();
    void onAuthorizeFinished(const QString &code);
    // The registration action of the bind-phone page.
    void onRegisterTriggered();

private:
    void onLoginFinished(int errorCode, const QString &name, const QVariantMap &values);
    void onSignUpFinished(QPointer<IKivoHomePage> page, int errorCode, bool canLogin);

    KivoHomeEntryControllerPrivate *w = nullptr;
};
