#pragma once
// Room login handler: follows the room manager's enter, leave and connection results and
// tells the room's controllers about them.
//
// Least form for now: a plain state (logged out, logged in, logging out) instead of the login
// state machine; the meeting room core replaces it.

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

class KivoUserModelQt;

class KivoRoomLoginHandler : public QObject
{
    Q_OBJECT

public:
    explicit KivoRoomLoginHandler(QObject *parent);
    ~KivoRoomLoginHandler() override;

    // True only while the room login has completed (logged-in state, reason 0).
    bool isLoggedIn() const;
    // Leaves the room when logged in and a room service exists; otherwise only warns.
    void logout();

public slots:
    void onLogin(int errorCode, QString roomId, QSharedPointer<KivoUserModelQt> self, QVariantMap extraInfo);
    void onLogout(int errorCode, QString roomId);
    void onDisconnect(int errorCode, bool temporaryBroken);
    void onReconnect(int errorCode);
    void onKickout(int reason, QString customReason);
    void onConferenceEndding(QString roomId, QString info);

signals:
    void loginSucceed();
    void loginFailed(int errorCode);
    void willLogout();
    void networkBroken(int errorCode);
    void reconnect(int errorCode);
    void disconnect(int errorCode);
    void kickout(int errorCode);
    void conferenceEndding(QString info);

private:
    enum State { LoggedOut = 0, LoggedIn = 3 };

    State m_state = LoggedOut;
    int m_reason = 0;
    bool m_logouting = false;
};
