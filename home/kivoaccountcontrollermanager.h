#pragma once
// Registry of the account-bound controllers. The account service creates the one manager (as
// its child), reports every account event to it and reads the signed-in flag back.
//
// Holds for now what the account service calls: the signed-in flag and the account events with
// their log lines. The controllers themselves and their phase fan-out come with the home screen.

#include <QObject>

class KivoAccountControllerManager : public QObject
{
    Q_OBJECT

public:
    explicit KivoAccountControllerManager(QObject *parent);

    // The signed-in flag: set by a successful sign-in, cleared by a failed one, a kick-out and
    // a completed sign-out.
    bool isLogin() const;

public slots:
    void onAccountLoginSucceed();
    void onAccountLoginFailed(int errorCode);
    void onAccountWillLogout();
    void onAccountLogout();
    void onAccountKickout(int reason);
    void onPreferenceUpdated(bool success);

private:
    bool m_login = false;
};
