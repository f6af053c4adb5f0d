/*
 * Simulates time with a map of armings sorted by due time and then by arming number. Each timer
 * start or delayed call adds an entry, and fireNext() takes out the first live one, sets the clock
 * to its time and runs it. A ClockTimer remembers the number of its current arming, 0 when idle,
 * to cancel it or to tell that it is armed.
 */
#include "server/testing/rilotimerstesting.h"

#include "server/rilotimer.h"

#include <QtGlobal>

namespace {

// A timer of the test's clock.
class ClockTimer : public RiloTimer
{
public:
    ClockTimer(RiloTimersTesting *clock, QObject *parent)
        : RiloTimer(parent)
        , m_clock(clock)
    {
    }
    ~ClockTimer() override { disarm(); }

protected:
    void arm(int ms, bool singleShot) override
    {
        disarm();
        m_arming = m_clock->arm(ms, this, [this, ms, singleShot] {
            m_arming = 0;
            // Armed again before timeout() goes out, so a slot that calls stop() cancels the next
            // round, and a slot that deletes the timer leaves nothing to touch afterwards.
            if (!singleShot)
                arm(ms, false);
            emit timeout();
        });
    }
    void disarm() override
    {
        if (m_arming)
            m_clock->disarm(std::exchange(m_arming, 0));
    }
    bool armed() const override { return m_arming != 0; }

private:
    RiloTimersTesting *m_clock;
    quint64 m_arming = 0;
};

} // namespace

RiloTimersTesting::RiloTimersTesting() = default;

RiloTimersTesting::~RiloTimersTesting() = default;

RiloTimer *RiloTimersTesting::newTimer(QObject *parent)
{
    return new ClockTimer(this, parent);
}

void RiloTimersTesting::singleShot(int ms, QObject *context, std::function<void()> fire)
{
    arm(ms, context, std::move(fire));
}

qint64 RiloTimersTesting::now() const
{
    return m_now;
}

quint64 RiloTimersTesting::arm(int ms, QObject *owner, std::function<void()> fire)
{
    const quint64 arming = m_nextArming++;
    // At clock 100, arming for 50 ms gives the key (150, number); a negative delay counts as 0.
    m_due.emplace(std::make_pair(m_now + qMax(0, ms), arming), Entry{owner, std::move(fire)});
    return arming;
}

void RiloTimersTesting::disarm(quint64 arming)
{
    for (auto it = m_due.begin(); it != m_due.end(); ++it) {
        if (it->first.second == arming) {
            m_due.erase(it);
            return;
        }
    }
}

std::map<std::pair<qint64, quint64>, RiloTimersTesting::Entry>::iterator RiloTimersTesting::firstLive()
{
    auto it = m_due.begin();
    while (it != m_due.end() && !it->second.owner)
        it = m_due.erase(it);
    return it;
}

qint64 RiloTimersTesting::nextDue()
{
    const auto it = firstLive();
    return it == m_due.end() ? -1 : it->first.first;
}

bool RiloTimersTesting::fireNext(qint64 untilMs)
{
    const auto it = firstLive();
    if (it == m_due.end() || it->first.first > untilMs)
        return false;
    m_now = qMax(m_now, it->first.first);
    // Moved out and erased first, because the call may arm, stop or destroy timers and so change
    // the map.
    const std::function<void()> fire = std::move(it->second.fire);
    m_due.erase(it);
    fire();
    return true;
}
