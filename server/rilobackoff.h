#pragma once
// The pauses of a run of retries at rilo-server (writing a room the store refused, taking rooms
// out of it, reading the kept rooms): from kFirstMs, doubled after each failure up to kLongestMs,
// scaled (kivoScaledMs). `pending` says a retry is on its way, so that a run is started once.

class RiloBackoff
{
public:
    static constexpr int kFirstMs = 2000;
    static constexpr int kLongestMs = 60000;

    // Starts (or goes on with) a run of retries: the pause before the next, scaled.
    int next();
    // The run is over (it succeeded): the next one starts at the first pause.
    void done() { *this = RiloBackoff(); }
    // A run is under way: started and not yet done.
    bool running() const { return ms != 0; }

    int ms = 0;
    bool pending = false; // a retry is on its way
};
