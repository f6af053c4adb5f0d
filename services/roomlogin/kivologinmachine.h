#pragma once
// The login state machine of a room: states 1 idle, 2 logging in, 3 logged in and a final
// state, driven by posted command events (see KivoLoginCommandEvent).
//
// The machine runs from construction until a successful entry settles (command 7 moves it to
// the final state and it stops, resuming in state 3 when restarted). Its first run begins on
// the next turn of the event loop (machineAvailable(true)); until then a login is refused like
// at any time the machine is not running. A disconnect, removal or leave that arrives while it is
// stopped restarts it, or, for a leave, is applied at once.
// Reason of the last state change: 0 none, 1 entering failed, 2 disconnected, 3 removed.
// GUI thread only.

#include "services/roomlogin/ikivologindelegate.h"

#include <QObject>

class KivoLoginState;
class QStateMachine;

class KivoLoginMachine : public QObject, public IKivoLoginDelegate
{
    Q_OBJECT

public:
    enum State { Idle = 1, LoggingIn = 2, LoggedIn = 3 };
    enum Reason { NoReason = 0, LoginFailedReason = 1, DisconnectedReason = 2, KickedOutReason = 3 };

    explicit KivoLoginMachine(QObject *parent);
    ~KivoLoginMachine() override;

    // Delivers a command; false when the state machine is not running and cannot take it.
    bool post(int command, int argument);
    // True from construction until the first run begins (machineAvailable(true) ends it).
    bool isStartingUp() const;

    int currentState() const;
    int currentReason() const;
    int lastError() const;

    void onLoginStarted() override;
    void onLoginSucceeded() override;
    void onLoginFailed(int error) override;
    void onDisconnected(int error) override;
    void onKickedOut(int error) override;
    void onLoggedOut() override;

signals:
    void sigCurrentStateChanged(int state, int reason);
    void machineAvailable(bool available);

public slots:
    void onFinished();
    void onStateChanged(int state);

private:
    void setReason(int reason, int error);
    // Posts the command as soon as the coming run has begun.
    void postWhenStarted(int command, int argument);

    int m_currentState = Idle;
    int m_reason = NoReason;
    int m_lastError = 0;
    QStateMachine *m_machine = nullptr;
    KivoLoginState *m_idleState = nullptr;
    KivoLoginState *m_loggedInState = nullptr;
    // start() was called and the run has not begun yet.
    bool m_starting = false;
    bool m_startingUp = true;
};
