/*
 * Runs queued work off the caller's thread and guards the calls into client code. Ordinary work
 * waits in one map ordered by due time and is taken by a single worker, or by pump() in
 * deterministic mode; heavy work waits in a queue per lane with its own helpers. One mutex guards
 * the queues, registrations, counters and flags, and is released while a task or a client function
 * runs. m_busy counts tasks under way and m_inFlight counts running notifications per kind, so
 * stop(), waitIdle() and setReceiver() can wait on m_idleCv for them to fall to zero.
 */
#include "platform/kivodocs/kivodocsengine.h"

#include "platform/oscompat/kivothread.h"

#include <QCoreApplication>

#include <chrono>

namespace {
// True on a thread while it runs a client notification.
thread_local int t_notifying = 0;
// True on a thread while it runs queued work.
thread_local bool t_inTask = false;
} // namespace

KivoDocsEngine &KivoDocsEngine::instance()
{
    static KivoDocsEngine engine;
    return engine;
}

KivoDocsEngine::KivoDocsEngine() = default;

KivoDocsEngine::~KivoDocsEngine()
{
    // A std::thread destroyed while still joinable terminates the process, so the threads are
    // joined here if the application's end has not done it.
    endThreads();
}

// The thread objects are moved out under the lock but joined without it, because a finishing task
// and both loops need m_mutex to get to their exit. While m_quit is set, post() and postHeavy()
// drop what they are given, so a last task cannot start a new thread.
void KivoDocsEngine::endThreads()
{
    std::thread worker;
    std::vector<std::thread> helpers[LaneCount];
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
        m_queue.clear();
        for (auto &queue : m_heavyQueue)
            queue.clear();
        worker = std::move(m_worker);
        for (int lane = 0; lane < LaneCount; ++lane)
            helpers[lane].swap(m_helpers[lane]);
    }
    m_workCv.notify_all();
    for (auto &cv : m_heavyCv)
        cv.notify_all();
    if (worker.joinable())
        worker.join();
    for (auto &lane : helpers) {
        for (std::thread &helper : lane)
            helper.join();
    }
    // Work queued later starts new threads.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_quit = false;
    m_workerId = std::thread::id();
    // The post routine has been used up, so the next thread started must register another.
    m_endsWithApplication = false;
}

void KivoDocsEngine::endWithApplicationLocked()
{
    if (m_endsWithApplication || !QCoreApplication::instance())
        return;
    m_endsWithApplication = true;
    // Qt runs post routines while the application object is being destroyed. They are plain
    // function pointers, hence a lambda without captures that goes through instance().
    qAddPostRoutine([] { instance().endThreads(); });
}

long long KivoDocsEngine::nowMs()
{
    // A steady clock keeps due times right when the system time is changed.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

KivoDocsSeq KivoDocsEngine::allocateSeq()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const KivoDocsSeq seq = m_nextSeq++;
    // Zero means that an operation did not start, so after 4294967295 the count goes on at 1.
    if (m_nextSeq == 0)
        m_nextSeq = 1;
    return seq;
}

void KivoDocsEngine::post(std::function<void()> task, int delayMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_quit)
        return;
    // The running order number breaks ties: two tasks due in the same millisecond run in the order
    // they were posted.
    m_queue.emplace(Key(nowMs() + (delayMs > 0 ? delayMs : 0), m_order++), std::move(task));
    if (!m_deterministic)
        ensureWorkerLocked();
    m_workCv.notify_all();
}

void KivoDocsEngine::postHeavy(Lane lane, std::function<void()> task)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_quit)
        return;
    if (m_deterministic) {
        m_queue.emplace(Key(nowMs(), m_order++), std::move(task));
        return;
    }
    m_heavyQueue[lane].push_back(std::move(task));
    ensureHelpersLocked(lane);
    m_heavyCv[lane].notify_one();
}

bool KivoDocsEngine::heavyQueuesEmptyLocked() const
{
    for (const auto &queue : m_heavyQueue) {
        if (!queue.empty())
            return false;
    }
    return true;
}

void KivoDocsEngine::setReceiver(KivoDocsNotify kind, void *function, void *context)
{
    const int k = static_cast<int>(kind);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_receivers[k] = Receiver{function, function ? context : nullptr};
    // Inside a notification the caller's own call may be among those counted, and waiting for it
    // here would never end.
    if (t_notifying)
        return;
    m_idleCv.wait(lock, [this, k] { return m_inFlight[k] == 0; });
}

bool KivoDocsEngine::beginNotify(KivoDocsNotify kind, void **function, void **context)
{
    const int k = static_cast<int>(kind);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_running || !m_receivers[k].function)
        return false;
    *function = m_receivers[k].function;
    *context = m_receivers[k].context;
    // Counted under the same lock that read the registration: setReceiver() either sees this call
    // and waits for it, or has already replaced the pair read here.
    ++m_inFlight[k];
    ++t_notifying;
    return true;
}

void KivoDocsEngine::endNotify(KivoDocsNotify kind)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    --m_inFlight[static_cast<int>(kind)];
    --t_notifying;
    m_idleCv.notify_all();
}

void KivoDocsEngine::start()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running = true;
}

void KivoDocsEngine::stop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_running = false;
    m_queue.clear();
    for (auto &queue : m_heavyQueue)
        queue.clear();
    // A task that calls stop() is itself counted in m_busy, so the count could not reach zero
    // before it returns.
    if (t_inTask)
        return;
    m_idleCv.wait_for(lock, std::chrono::seconds(10), [this] { return m_busy == 0; });
}

bool KivoDocsEngine::running() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running;
}

void KivoDocsEngine::setDeterministic(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deterministic = on;
    // Work posted in deterministic mode started no worker, so leaving that mode with tasks queued
    // has to start one.
    if (!on && !m_queue.empty())
        ensureWorkerLocked();
    m_workCv.notify_all();
}

bool KivoDocsEngine::deterministic() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_deterministic;
}

int KivoDocsEngine::pump()
{
    int ran = 0;
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_deterministic || m_queue.empty())
                return ran;
            auto first = m_queue.begin();
            task = std::move(first->second);
            m_queue.erase(first);
            // Raised under the lock that removes the task, so waitIdle() cannot find the queue
            // empty and nothing busy while a task is in hand. runTask() lowers it again.
            ++m_busy;
        }
        runTask(task);
        ++ran;
    }
}

void KivoDocsEngine::runTask(std::function<void()> &task)
{
    t_inTask = true;
    task();
    t_inTask = false;
    std::lock_guard<std::mutex> lock(m_mutex);
    --m_busy;
    m_idleCv.notify_all();
}

bool KivoDocsEngine::waitIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_idleCv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] {
        // In deterministic mode ordinary tasks stay queued until pump() is called, so they do not
        // count as unfinished here.
        return m_busy == 0 && heavyQueuesEmptyLocked() && (m_queue.empty() || m_deterministic);
    });
}

int KivoDocsEngine::pendingCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::size_t count = m_queue.size();
    for (const auto &queue : m_heavyQueue)
        count += queue.size();
    return static_cast<int>(count);
}

std::thread::id KivoDocsEngine::workerId() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_workerId;
}

void KivoDocsEngine::reset()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_queue.clear();
    for (auto &queue : m_heavyQueue)
        queue.clear();
    m_deterministic = false;
    m_running = true;
    m_idleCv.wait_for(lock, std::chrono::seconds(10), [this] { return m_busy == 0; });
}

void KivoDocsEngine::ensureWorkerLocked()
{
    // The worker stays joinable until endThreads() moves it out, so at most one exists at a time.
    if (m_worker.joinable())
        return;
    endWithApplicationLocked();
    m_worker = KivoThread::startThread([this] { workerLoop(); });
    // The new thread first has to take m_mutex, which the caller holds, so the id is stored before
    // any task runs.
    m_workerId = m_worker.get_id();
}

void KivoDocsEngine::ensureHelpersLocked(Lane lane)
{
    if (!m_helpers[lane].empty())
        return;
    endWithApplicationLocked();
    for (int i = 0; i < kHelperThreads; ++i)
        m_helpers[lane].push_back(KivoThread::startThread([this, lane] { helperLoop(lane); }));
}

void KivoDocsEngine::helperLoop(Lane lane)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (m_quit)
            return;
        // The queue is tested again after each wake-up, since the other helper of the lane may
        // have taken the task or the wake-up may be spurious.
        if (m_heavyQueue[lane].empty()) {
            m_heavyCv[lane].wait(lock);
            continue;
        }
        std::function<void()> task = std::move(m_heavyQueue[lane].front());
        m_heavyQueue[lane].pop_front();
        ++m_busy;
        lock.unlock();
        runTask(task);
        lock.lock();
    }
}

void KivoDocsEngine::workerLoop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (m_quit)
            return;
        if (m_deterministic || m_queue.empty()) {
            m_workCv.wait(lock);
            continue;
        }
        auto first = m_queue.begin();
        const long long wait = first->first.first - nowMs();
        if (wait > 0) {
            // Sleeps until the earliest task is due, but a post() ends the wait early. With the
            // head due in 500 ms, a task posted without delay sorts before it and runs first. The
            // head is looked up afresh on each pass because the map can change while the lock is
            // released.
            m_workCv.wait_for(lock, std::chrono::milliseconds(wait));
            continue;
        }
        std::function<void()> task = std::move(first->second);
        m_queue.erase(first);
        ++m_busy;
        lock.unlock();
        runTask(task);
        lock.lock();
    }
}
