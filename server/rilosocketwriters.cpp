#include "server/rilosocketwriters.h"

#include <algorithm>

#include <sched.h>

namespace {
// Items taken at a time, at most: few enough that the threads share a pass evenly, enough that
// the lock is taken seldom.
constexpr size_t kItemsAtOnce = 8;
} // namespace

RiloSocketWriters::RiloSocketWriters(int helpers)
{
    for (int i = 0; i < helpers; ++i)
        m_threads.emplace_back([this] { helper(); });
}

RiloSocketWriters::~RiloSocketWriters()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread &t : m_threads)
        t.join();
}

int RiloSocketWriters::helpersFor(int cores)
{
    return std::clamp(cores - 1, 0, 3);
}

int RiloSocketWriters::coresOfProcess()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return 1;
    return std::max(1, CPU_COUNT(&set));
}

void RiloSocketWriters::run(size_t count, const std::function<void(size_t)> &work)
{
    if (count == 0)
        return;
    std::uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        generation = ++m_generation;
        m_work = &work;
        m_count = count;
        m_next = 0;
        m_done = 0;
        // A few takes for each thread at least.
        m_step = std::clamp<size_t>(count / (4 * (m_threads.size() + 1)), 1, kItemsAtOnce);
    }
    if (!m_threads.empty())
        m_wake.notify_all();
    drain(generation);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_finished.wait(lock, [this] { return m_done == m_count; });
    // A helper that wakes late finds nothing left of this run.
    m_work = nullptr;
}

void RiloSocketWriters::helper()
{
    std::uint64_t seen = 0;
    for (;;) {
        std::uint64_t generation = 0;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stop || m_generation != seen; });
            if (m_stop)
                return;
            generation = seen = m_generation;
        }
        drain(generation);
    }
}

bool RiloSocketWriters::take(std::uint64_t generation, size_t *begin, size_t *end, const std::function<void(size_t)> **work)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (generation != m_generation || m_next >= m_count)
        return false;
    *begin = m_next;
    m_next = std::min(m_count, m_next + m_step);
    *end = m_next;
    *work = m_work;
    return true;
}

void RiloSocketWriters::done(size_t items)
{
    bool all = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done += items;
        all = m_done == m_count;
    }
    if (all)
        m_finished.notify_all();
}

void RiloSocketWriters::drain(std::uint64_t generation)
{
    size_t begin = 0;
    size_t end = 0;
    const std::function<void(size_t)> *work = nullptr;
    // The run cannot end (and its work go) while items taken are not done.
    while (take(generation, &begin, &end, &work)) {
        for (size_t i = begin; i < end; ++i)
            (*work)(i);
        done(end - begin);
    }
}
