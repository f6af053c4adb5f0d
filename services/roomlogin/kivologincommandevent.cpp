/*
 * Carries a command number and one int argument, both fixed at construction, through the state
 * machine's event queue.
 */
#include "services/roomlogin/kivologincommandevent.h"

KivoLoginCommandEvent::KivoLoginCommandEvent(int command, int argument)
    : QEvent(kType)
    , m_command(command)
    , m_argument(argument)
{
}

KivoLoginCommandEvent::~KivoLoginCommandEvent() = default;

int KivoLoginCommandEvent::command() const
{
    return m_command;
}

int KivoLoginCommandEvent::argument() const
{
    return m_argument;
}
