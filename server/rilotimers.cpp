/*
 * Supplies real-time timers and delayed calls straight from Qt, keeping no state, so the one
 * instance from real() can serve every caller.
 */
#include "server/rilotimers.h"

#include "server/rilotimer.h"

#include <QTimer>

RiloTimers::RiloTimers() = default;

RiloTimers::~RiloTimers() = default;

RiloTimers *RiloTimers::real()
{
    static RiloTimers timers;
    return &timers;
}

RiloTimer *RiloTimers::newTimer(QObject *parent)
{
    return new RiloTimer(parent);
}

void RiloTimers::singleShot(int ms, QObject *context, std::function<void()> fire)
{
    QTimer::singleShot(ms, context, std::move(fire));
}
