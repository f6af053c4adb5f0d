#pragma once
// How every request of the room engine is answered.
//
// A request passes the engine's seam (KivoRoomEngineInterceptor), which sees the call and says
// how it is answered. Unless it is refused, its finish function runs later on the GUI thread,
// exactly once, never inside the call that made the request, delivered through the seam (after
// the default delay or the one the seam gives). A refused request returns false/0 and never
// finishes; a request answered "never" finishes never.
//
// The finish function gets the answer: error 0 and no value means "do what the engine does";
// a value from the seam replaces the engine's own value; an error from it is the request's error.
//
// A call is one of the table of the engine's operations (KivoRoomOperations::Call, built by the
// operation's helper there). A call whose fields differ from those its operation declares is
// refused (start returns 0, record shows nothing) and logged: nobody sees it, nothing is sent.

#include "platform/kivoroomengine/kivoroomoperations.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>

struct KivoEngineAnswer
{
    uint seq = 0;
    int error = 0;
    QVariant value;
    bool scriptedValue = false;
    // The answer came from the room service where the room lives at a server (its forwarder took
    // the request): the room decided there. Otherwise the engine's own room core decides.
    bool roomService = false;

    // The request's outcome: the room service's answer where it decided (nothing this client
    // holds can overturn it); otherwise the seam's error or, without one, what `local` decides.
    template<typename Local>
    int verdict(Local local) const
    {
        return roomService || error != 0 ? error : local();
    }
};

class KivoEngineCalls
{
public:
    using Finish = std::function<void(const KivoEngineAnswer &answer)>;

    // Starts a request. context: the answer is dropped when it is gone before the answer is due.
    // Returns the request's sequence number (never 0 nor all ones), 0 when refused.
    static uint start(QObject *context, const KivoRoomOperations::Call &call, Finish finish, int defaultDelayMs = 0);
    // A call that has no answer (shown to the seam only).
    static void record(const KivoRoomOperations::Call &call);
    // A call refused before it was made: shown to the seam, never carried to a room kept
    // elsewhere (the caller is told it failed).
    static void refused(const KivoRoomOperations::Call &call);
    // Runs fn later on the GUI thread, delivered through the seam; used for the events that
    // follow a request (signals of the room after its effect).
    static void post(QObject *context, std::function<void()> fn, int delayMs = 0);
    // The next sequence number: 1, 2, ...; skips 0 and all ones.
    static uint nextSeq();

    // Where the room is kept elsewhere (a server), requests the seam leaves to the engine go to
    // a forwarder, which says what becomes of each: Taken, it calls finish exactly once later on
    // the GUI thread with that seq and the answer it got (or never, when the context is gone);
    // Local, the engine does it here (an operation of this client, or one the forwarder answers
    // as the engine would); Unrouted, the operation has no way to the room: the request is
    // answered with KivoRoomOperations::kUnroutedError, the log names it, and nothing is done
    // here. Calls without an answer (record) are shown to it too, with seq 0 and no finish (an
    // unrouted one is logged). One forwarder at a time; null removes it.
    enum class Route { Local, Taken, Unrouted };
    using Forwarder = std::function<Route(QObject *context, const KivoRoomOperations::Call &call, uint seq, Finish finish)>;
    static void setForwarder(Forwarder forwarder);
    // Whether a forwarder is set: the room is kept elsewhere and decides every intent itself, so
    // the engine refuses none before it is asked.
    static bool forwarding();
};
