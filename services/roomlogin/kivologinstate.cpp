/*
 * Publishes its number on entry, after the base class handling, which lets the login machine
 * follow its current state.
 */
#include "services/roomlogin/kivologinstate.h"

KivoLoginState::KivoLoginState(int number, QState *parent)
    : QState(parent)
    , m_number(number)
{
}

KivoLoginState::~KivoLoginState() = default;

int KivoLoginState::number() const
{
    return m_number;
}

void KivoLoginState::onEntry(QEvent *event)
{
    QState::onEntry(event);
    emit sigStateChanged(m_number);
}
