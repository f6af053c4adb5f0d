/*
 * Keeps the interval and mode itself and hands them to arm(), so a subclass that overrides arm(),
 * disarm() and armed() replaces the QTimer while start(), stop() and isActive() stay the same.
 */
#include "server/rilotimer.h"

#include <QTimer>

RiloTimer::RiloTimer(QObject *parent)
    : QObject(parent)
{
}

RiloTimer::~RiloTimer() = default;

void RiloTimer::setInterval(int ms)
{
    // Just stored: a running timer keeps its old interval until the next start().
    m_interval = ms;
}

int RiloTimer::interval() const
{
    return m_interval;
}

void RiloTimer::setSingleShot(bool singleShot)
{
    m_singleShot = singleShot;
}

bool RiloTimer::isSingleShot() const
{
    return m_singleShot;
}

void RiloTimer::start()
{
    arm(m_interval, m_singleShot);
}

void RiloTimer::start(int ms)
{
    m_interval = ms;
    start();
}

void RiloTimer::stop()
{
    disarm();
}

bool RiloTimer::isActive() const
{
    return armed();
}

void RiloTimer::arm(int ms, bool singleShot)
{
    if (!m_timer) {
        m_timer = new QTimer(this);
        // Connected once, here, so that arming again doesn't make timeout() come twice.
        connect(m_timer, &QTimer::timeout, this, &RiloTimer::timeout);
    }
    m_timer->setSingleShot(singleShot);
    m_timer->start(ms);
}

void RiloTimer::disarm()
{
    if (m_timer)
        m_timer->stop();
}

bool RiloTimer::armed() const
{
    return m_timer && m_timer->isActive();
}
