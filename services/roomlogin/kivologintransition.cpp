/*
 * Matches queued login commands to transitions and turns a taken transition into a delegate call.
 * eventTest() compares the command number; onTransition() then picks the call from the numbers of
 * the source and target states. The state machine runs it before the target is entered, so the
 * delegate can prepare the reason that the entry publishes.
 */
#include "services/roomlogin/kivologintransition.h"

#include "services/roomlogin/ikivologindelegate.h"
#include "services/roomlogin/kivologincommandevent.h"
#include "services/roomlogin/kivologinstate.h"

#include <QFinalState>

namespace {

const KivoLoginCommandEvent *commandEvent(QEvent *event)
{
    if (!event || event->type() != KivoLoginCommandEvent::kType)
        return nullptr;
    // The type number alone does not prove the class, so the cast is checked and gives null for a
    // foreign event.
    return dynamic_cast<const KivoLoginCommandEvent *>(event);
}

} // namespace

KivoLoginTransition::KivoLoginTransition(int command, IKivoLoginDelegate *delegate)
    : QAbstractTransition(nullptr)
    , m_command(command)
    , m_delegate(delegate)
{
}

KivoLoginTransition::~KivoLoginTransition() = default;

bool KivoLoginTransition::eventTest(QEvent *event)
{
    const KivoLoginCommandEvent *command = commandEvent(event);
    return command && command->command() == m_command;
}

void KivoLoginTransition::onTransition(QEvent *event)
{
    const KivoLoginCommandEvent *command = commandEvent(event);
    if (!m_delegate || !command)
        return;
    const auto *source = qobject_cast<KivoLoginState *>(sourceState());
    if (!source)
        return;
    QAbstractState *target = targetState();
    // Moving to the final state only ends the run; the delegate hears nothing of it.
    if (qobject_cast<QFinalState *>(target))
        return;
    const auto *next = qobject_cast<KivoLoginState *>(target);
    if (!next)
        return;

    const int from = source->number();
    const int to = next->number();
    if (from == 1 && to == 2) {
        m_delegate->onLoginStarted();
    } else if (from == 2 && to == 3) {
        m_delegate->onLoginSucceeded();
    } else if (from == 2 && to == 1) {
        m_delegate->onLoginFailed(command->argument());
    } else if (from == 3 && to == 1) {
        // Three commands lead from logged in to idle, so the state numbers cannot tell them apart.
        // Disconnected with argument 5 becomes onDisconnected(5); a leave carries no error.
        switch (command->command()) {
        case KivoLoginCommandEvent::Disconnected:
            m_delegate->onDisconnected(command->argument());
            break;
        case KivoLoginCommandEvent::KickedOut:
            m_delegate->onKickedOut(command->argument());
            break;
        case KivoLoginCommandEvent::LoggedOut:
            m_delegate->onLoggedOut();
            break;
        default:
            break;
        }
    }
}
