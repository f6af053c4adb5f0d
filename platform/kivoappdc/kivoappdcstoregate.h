#pragma once
// The store's open left for later (kivo_appdc_open_store_later): the program's first window
// comes up without the store, whose open then waits for the program to ask for it
// (kivo_appdc_open_store). Until then a request that needs the store waits for it on the
// library thread, once the start-up has been answered (what the program does before that answer
// must never wait for an open that follows its first window); any other thread that needs the
// store opens it at once. The wait ends with the open, with the end of the library (the request
// is then dropped without opening it), or after kLongestHoldMs, when the request opens the
// store itself.

#include <condition_variable>
#include <mutex>

class KivoAppDCStoreGate
{
public:
    static KivoAppDCStoreGate &instance();

    static constexpr int kLongestHoldMs = 10000;

    // Asked for before kivo_appdc_init; taken by it (true: the open waits).
    void setLater(bool later);
    bool takeLater();
    // The start-up answer is being delivered: requests from now on wait for the open.
    void noteStartUpAnswered();
    // The store was opened (wherever): requests wait no more.
    void release();
    // The library stops (uninit, the end of the program): requests wait no more, and those
    // that waited do not open the store.
    void end();
    // A request handler that needs the store: waits while the open is held for the program.
    // False when the library stopped meanwhile.
    bool waitWhileHeld();
    // Nothing asked for, nothing held (the test face's reset).
    void reset();

private:
    KivoAppDCStoreGate() = default;

    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_later = false;
    bool m_held = false;
    bool m_answered = false;
    bool m_ended = false;
};
