#pragma once
// Test face of the server's timers: a source (RiloTimers) whose timers and delayed calls keep a
// clock of their own, which stands still until the test moves it on. fireNext() moves it to
// the next time something is due and fires that one thing; the loop's other work (queued
// answers, messages) is the test's to handle between two calls, so a time-out comes only once
// there is nothing else left to do, and never costs real time.
//
//   RiloTimersTesting timers;
//   RiloJanusRooms rooms(settings, link, &timers);
//   ... handle what the loop holds ...
//   while (!done() && timers.fireNext()) { ... handle what the loop holds ... }
//
// What is due at the same time fires in the order it was armed. A timer whose owner was
// destroyed, or that was stopped or armed again meanwhile, fires nothing. Only the thread that
// made the source uses it; the source outlives what took timers from it.

#include "server/rilotimers.h"

#include <QPointer>

#include <functional>
#include <limits>
#include <map>
#include <utility>

class RiloTimersTesting : public RiloTimers
{
public:
    RiloTimersTesting();
    ~RiloTimersTesting() override;

    RiloTimer *newTimer(QObject *parent) override;
    void singleShot(int ms, QObject *context, std::function<void()> fire) override;

    // The clock: milliseconds since the source was made, as far as the test moved it on.
    qint64 now() const;
    // When the next live timer is due; -1 with none.
    qint64 nextDue();
    // Moves the clock to the next live timer due no later than untilMs and fires it; false
    // (the clock unmoved) when there is none.
    bool fireNext(qint64 untilMs = std::numeric_limits<qint64>::max());

    // Used by the source's timers: arms `fire` for ms from now while `owner` lives; the
    // returned number tells this arming apart from the owner's others.
    quint64 arm(int ms, QObject *owner, std::function<void()> fire);
    void disarm(quint64 arming);

private:
    struct Entry
    {
        QPointer<QObject> owner;
        std::function<void()> fire;
    };
    // Prunes what fires nothing; the first live entry, or end().
    std::map<std::pair<qint64, quint64>, Entry>::iterator firstLive();

    qint64 m_now = 0;
    quint64 m_nextArming = 1;
    // (due, arming) -> what fires then
    std::map<std::pair<qint64, quint64>, Entry> m_due;
};
