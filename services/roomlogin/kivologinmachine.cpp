/*
 * Tracks a room login with a Qt state machine and keeps the state, reason and error that callers
 * read. post() queues a command; the matching transition calls back into this object to set the
 * reason, and entering the target state then publishes state and reason together. A successful
 * entry posts Settle, which ends the run while m_currentState stays LoggedIn. Later commands that
 * end the login must therefore restart the machine or, for a leave, bypass it.
 */
#include "services/roomlogin/kivologinmachine.h"

#include "services/roomlogin/kivologincommandevent.h"
#include "services/roomlogin/kivologinstate.h"
#include "services/roomlogin/kivologintransition.h"

#include <QFinalState>
#include <QStateMachine>

#include <memory>

namespace {

void addTransition(KivoLoginState *source, int command, QAbstractState *target, IKivoLoginDelegate *delegate)
{
    auto *transition = new KivoLoginTransition(command, delegate);
    // The source state owns the transition once it is added, so nothing here deletes it.
    transition->setTargetState(target);
    source->addTransition(transition);
}

} // namespace

KivoLoginMachine::KivoLoginMachine(QObject *parent)
    : QObject(parent)
{
    m_machine = new QStateMachine(this);
    auto *finalState = new QFinalState(m_machine);
    m_idleState = new KivoLoginState(Idle, m_machine);
    auto *loggingIn = new KivoLoginState(LoggingIn, m_machine);
    m_loggedInState = new KivoLoginState(LoggedIn, m_machine);

    addTransition(m_idleState, KivoLoginCommandEvent::StartLogin, loggingIn, this);
    addTransition(loggingIn, KivoLoginCommandEvent::LoginSucceeded, m_loggedInState, this);
    addTransition(loggingIn, KivoLoginCommandEvent::LoginFailed, m_idleState, this);
    addTransition(m_loggedInState, KivoLoginCommandEvent::Disconnected, m_idleState, this);
    addTransition(m_loggedInState, KivoLoginCommandEvent::KickedOut, m_idleState, this);
    addTransition(m_loggedInState, KivoLoginCommandEvent::LoggedOut, m_idleState, this);
    // The final state is no KivoLoginState and reports no number, so settling leaves the published
    // state at LoggedIn.
    addTransition(m_loggedInState, KivoLoginCommandEvent::Settle, finalState, this);

    m_machine->setInitialState(m_idleState);
    m_starting = true;
    // start() only schedules the run, so the connections made below still catch its started
    // signal.
    m_machine->start();

    connect(m_machine, &QStateMachine::started, this, [this]() {
        m_starting = false;
        m_startingUp = false;
        emit machineAvailable(true);
    });
    connect(m_machine, &QStateMachine::stopped, this, [this]() { emit machineAvailable(false); });
    connect(m_machine, &QStateMachine::finished, this, &KivoLoginMachine::onFinished);
    for (KivoLoginState *state : {m_idleState, loggingIn, m_loggedInState})
        connect(state, &KivoLoginState::sigStateChanged, this, &KivoLoginMachine::onStateChanged);
}

KivoLoginMachine::~KivoLoginMachine() = default;

// True means the command was accepted, not that it changed the state: a command for which the
// current state has no transition is dropped by the machine.
bool KivoLoginMachine::post(int command, int argument)
{
    if (!m_machine->isRunning()) {
        // Only commands that end a login may wake a stopped machine; StartLogin and the entry
        // results are refused.
        const bool restarting = command == KivoLoginCommandEvent::Disconnected
            || command == KivoLoginCommandEvent::KickedOut || command == KivoLoginCommandEvent::LoggedOut;
        if (!restarting)
            return false;
        if (m_currentState == LoggedIn && command == KivoLoginCommandEvent::LoggedOut) {
            m_currentState = Idle;
            // Left for good: a later restart must not claim the room again.
            m_machine->setInitialState(m_idleState);
            // The reason is still NoReason from the successful entry, so listeners see a plain
            // leave and no failure.
            emit sigCurrentStateChanged(Idle, m_reason);
            onLoggedOut();
            return true;
        }
        // The command waits for the run to begin (it begins in the state it finished in).
        postWhenStarted(command, argument);
        // A second command arriving before the run begins only adds its own waiting post; the run
        // is started once.
        if (!m_starting) {
            m_starting = true;
            m_machine->start();
        }
        return true;
    }
    m_machine->postEvent(new KivoLoginCommandEvent(command, argument), QStateMachine::NormalPriority);
    return true;
}

bool KivoLoginMachine::isStartingUp() const
{
    return m_startingUp;
}

void KivoLoginMachine::postWhenStarted(int command, int argument)
{
    // The lambda needs its own connection to cut it on first use; otherwise the command would be
    // posted again at each later start.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(m_machine, &QStateMachine::started, this, [this, connection, command, argument]() {
        QObject::disconnect(*connection);
        m_machine->postEvent(new KivoLoginCommandEvent(command, argument), QStateMachine::NormalPriority);
    });
}

int KivoLoginMachine::currentState() const
{
    return m_currentState;
}

int KivoLoginMachine::currentReason() const
{
    return m_reason;
}

int KivoLoginMachine::lastError() const
{
    return m_lastError;
}

// Called from the transitions, before the target state is entered, so that the state signal
// already carries the new reason.
void KivoLoginMachine::setReason(int reason, int error)
{
    m_reason = reason;
    m_lastError = error;
}

void KivoLoginMachine::onLoginStarted()
{
    setReason(NoReason, 0);
}

void KivoLoginMachine::onLoginSucceeded()
{
    // Settle is only queued here: LoggedIn is entered and published first, then the machine takes
    // Settle and finishes.
    post(KivoLoginCommandEvent::Settle, 0);
    setReason(NoReason, 0);
}

void KivoLoginMachine::onLoginFailed(int error)
{
    setReason(LoginFailedReason, error);
}

void KivoLoginMachine::onDisconnected(int error)
{
    setReason(DisconnectedReason, error);
}

void KivoLoginMachine::onKickedOut(int error)
{
    setReason(KickedOutReason, error);
}

void KivoLoginMachine::onLoggedOut()
{
    setReason(NoReason, 0);
}

void KivoLoginMachine::onFinished()
{
    // The run ended in the final state: the machine takes no command until it is restarted,
    // and a restart resumes in the logged-in state.
    m_machine->setInitialState(m_loggedInState);
    emit machineAvailable(false);
}

void KivoLoginMachine::onStateChanged(int state)
{
    // A restart after a settled login enters LoggedIn again; dropping the repeat keeps listeners
    // from seeing a second successful login.
    if (state == m_currentState)
        return;
    m_currentState = state;
    emit sigCurrentStateChanged(state, m_reason);
}
