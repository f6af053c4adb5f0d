#pragma once
// Where the server's objects get their timers and delayed calls: this class is the real time
// the program runs on (RiloTimer's QTimer, QTimer::singleShot), real() the one instance every
// object takes unless it is handed another source. The test face (RiloTimersTesting, in the
// server's testing library) keeps a clock of its own that the test moves on, so that a time-out
// or a retry comes at once, in the order it is due, without real time passing.
//
// A source outlives the objects that took timers from it.

#include <QObject>

#include <functional>

class RiloTimer;

class RiloTimers
{
public:
    RiloTimers();
    virtual ~RiloTimers();
    RiloTimers(const RiloTimers &) = delete;
    RiloTimers &operator=(const RiloTimers &) = delete;

    // The real timers.
    static RiloTimers *real();

    // A new timer owned by parent.
    virtual RiloTimer *newTimer(QObject *parent);
    // Calls fire once after ms on the context's thread, unless the context is destroyed first.
    virtual void singleShot(int ms, QObject *context, std::function<void()> fire);
};
