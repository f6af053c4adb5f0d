#pragma once
// A command for the login state machine, posted to its QStateMachine.
//
// Commands: 1 start entering, 2 entering succeeded, 3 entering failed (argument: error),
// 4 disconnected (argument: error), 5 removed from the room (argument: reason), 6 left the
// room, 7 settle after a successful entry.

#include <QEvent>

class KivoLoginCommandEvent : public QEvent
{
public:
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(1001);

    enum Command {
        StartLogin = 1,
        LoginSucceeded = 2,
        LoginFailed = 3,
        Disconnected = 4,
        KickedOut = 5,
        LoggedOut = 6,
        Settle = 7,
    };

    KivoLoginCommandEvent(int command, int argument);
    ~KivoLoginCommandEvent() override;

    int command() const;
    int argument() const;

private:
    int m_command = 0;
    int m_argument = 0;
};
