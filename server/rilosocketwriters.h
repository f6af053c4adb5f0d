#pragma once
// A few threads that help the server's event loop write one pass's frames to many sockets: a
// socket write on loopback or a LAN runs the network stack's sending (and on loopback the
// receiving) path in the writer's own time, so the writes of one event to hundreds of members
// take a few microseconds each, one after another on one thread. run() spreads the items of one
// pass over the helper threads and the calling thread (each takes the next few as it gets to
// them, so a helper that is late to get a CPU takes none) and returns once every item is done.
// The work given must touch only what is safe from any thread (the sockets' descriptors and the
// frames' bytes, never a Qt object of the event loop's thread).

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class RiloSocketWriters
{
public:
    // `helpers` threads beside the caller's (0: run() works on the caller's thread alone).
    explicit RiloSocketWriters(int helpers);
    ~RiloSocketWriters();
    RiloSocketWriters(const RiloSocketWriters &) = delete;
    RiloSocketWriters &operator=(const RiloSocketWriters &) = delete;

    int helpers() const { return int(m_threads.size()); }
    // Calls work(i) once for every i below count, on this thread and the helpers; returns when
    // every call has returned. One run at a time (from one thread).
    void run(size_t count, const std::function<void(size_t)> &work);
    // Helpers for a process that may run on `cores` cores: one fewer, at most three.
    static int helpersFor(int cores);
    // The cores this process may run on (its affinity).
    static int coresOfProcess();

private:
    void helper();
    // Takes the next items of run `generation` into [*begin, *end); false when none is left.
    bool take(std::uint64_t generation, size_t *begin, size_t *end, const std::function<void(size_t)> **work);
    void done(size_t items);
    void drain(std::uint64_t generation);

    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    std::uint64_t m_generation = 0;
    const std::function<void(size_t)> *m_work = nullptr;
    size_t m_count = 0;
    size_t m_next = 0;
    size_t m_step = 1;
    size_t m_done = 0;
    bool m_stop = false;
};
