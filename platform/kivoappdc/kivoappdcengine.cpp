/*
 * Queues backend requests, runs their handlers and delivers the answers to registered callbacks or
 * a context's outlet. request() gives each call a number and puts a Work into a queue ordered by
 * due time; the worker thread, or pump() in deterministic mode, takes it out, and process() runs
 * it and passes the answer to deliver(). m_mutex guards the shared state and is released before
 * handlers and callbacks run, because they may call back in. Each Work carries the generation it
 * was made in; a stop raises m_generation, so older work is dropped.
 */
#include "platform/kivoappdc/kivoappdcengine.h"

#include "platform/kivoappdc/kivoappdccalls.h"
#include "platform/kivoappdc/kivoappdcerrors.h"
#include "platform/kivoappdc/kivoappdcinvoker.h"
#include "platform/kivoappdc/kivoappdclogger.h"
#include "platform/kivoappdc/kivoappdcremote.h"
#include "platform/kivoappdc/kivoappdcstoregate.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "platform/oscompat/kivocrashhandler.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>

// Lets request() block until its answer has been delivered or dropped. The waiting caller and the
// queued Work share it, so it lives until both are through with it.
struct KivoAppDCDone
{
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;

    void signal()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        cv.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The flag covers a signal() that came before this wait, as well as spurious wake-ups.
        cv.wait(lock, [this] { return done; });
    }
};

namespace {

std::atomic<bool> &servedRequestLines()
{
    static std::atomic<bool> on{true};
    return on;
}

// Above zero while this thread runs receivers' callbacks. Waits for deliveries check it, so a
// callback does not wait for itself.
thread_local int t_callbackDepth = 0;
thread_local KivoSeq t_handlerSeq = 0;
thread_local int t_handlerDepth = 0; // handlers and tasks running on this thread
// How long the end of the process waits for a handler still at work.
constexpr int kExitWaitMs = 10000;
// Threads of the pool offloaded work runs on.
constexpr int kLeastPoolThreads = 2;
constexpr int kMostPoolThreads = 4;

int indexOf(KivoAppDCReply kind)
{
    return static_cast<int>(kind);
}

bool validKind(KivoAppDCReply kind)
{
    // The kind is used as an index into m_receivers and m_inFlight, so both bounds matter; Count
    // itself is refused.
    return indexOf(kind) >= 0 && indexOf(kind) < indexOf(KivoAppDCReply::Count);
}
} // namespace

void KivoAppDCEngine::setServedRequestLines(bool on)
{
    servedRequestLines() = on;
}

KivoAppDCEngine &KivoAppDCEngine::instance()
{
    // Never destroyed: the worker thread may outlive static destruction.
    static KivoAppDCEngine *engine = new KivoAppDCEngine;
    return *engine;
}

KivoAppDCEngine::KivoAppDCEngine() = default;

KivoSeq KivoAppDCEngine::handlerSeq()
{
    return t_handlerSeq;
}

bool KivoAppDCEngine::inCallback()
{
    return t_callbackDepth > 0;
}

qint64 KivoAppDCEngine::nowMs()
{
    using namespace std::chrono;
    // A steady clock, so setting the system time neither delays nor hurries queued work.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The caller holds m_mutex. Zero is skipped because it stands for "no number", and a number still
// in use is skipped because its insert fails: with 5 outstanding and m_nextSeq at 5, the first
// pass finds 5 taken and the second returns 6.
KivoSeq KivoAppDCEngine::allocateSeqLocked()
{
    for (;;) {
        const KivoSeq seq = m_nextSeq++;
        if (m_nextSeq == 0)
            m_nextSeq = 1;
        if (seq != 0 && m_outstanding.insert(seq).second)
            return seq;
    }
}

void KivoAppDCEngine::journalCall(const char *function, const QVariantList &args)
{
    KivoAppDCCall call;
    call.function = QString::fromLatin1(function);
    call.args = args;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Reported under m_mutex, as in request() and registerCallback(), so these reports reach the
    // interceptor one at a time. The mutex is not recursive, so called() must not come back into a
    // method that locks it.
    KivoAppDCInterceptor::current()->called(call);
}

// Returns the request's number, or 0 when it is refused. The choices are made in order: a stopped
// engine refuses, then a script may refuse or supply the answer, then the server is used if it
// serves the function, and only then is the handler queued.
KivoSeq KivoAppDCEngine::request(const char *function, const QVariantList &args, KivoAppDCReply kind,
                                 KivoAppDCHandler handler)
{
    // The client's own requests go to the backend server when one is in use; a server's
    // connections (contexts of their own) always run the handlers.
    bool remote = false;
    if (KivoAppDCContext::current()->isEmbedded() && KivoAppDCRemote::active()) {
        const KivoAppDCCalls::Served served = KivoAppDCCalls::servedBy(QLatin1String(function));
        // Functions served in any other way keep their local handler even while a server is in
        // use.
        remote = served == KivoAppDCCalls::Served::Open || served == KivoAppDCCalls::Served::Member;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    KivoAppDCCall call;
    call.function = QString::fromLatin1(function);
    call.args = args;

    KivoAppDCInterceptor *interceptor = KivoAppDCInterceptor::current();
    if (m_stopped) {
        interceptor->called(call);
        lock.unlock();
        KIVO_APPDC_WARN("%s refused: the library is not running", function);
        return 0;
    }

    KivoAppDCScript script;
    const bool scripted = validKind(kind) && interceptor->answer(kind, &script);
    if (scripted && script.refuse) {
        interceptor->called(call);
        lock.unlock();
        KIVO_APPDC_LOG("%s refused", function);
        return 0;
    }

    std::shared_ptr<KivoAppDCContext> context = KivoAppDCContext::currentShared();
    const KivoSeq forced = context->takeRequestNumber();
    // A forced number is not entered in m_outstanding, so keeping it distinct is up to whoever set
    // it.
    const KivoSeq seq = forced != 0 ? forced : allocateSeqLocked();
    call.seq = seq;
    interceptor->called(call);

    Work work;
    work.context = std::move(context);
    work.kind = kind;
    // A script may answer under another number, while releaseSeq keeps the real one. If 12 was
    // allocated and answerSeq is 99, receivers see 99 and 12 is freed.
    work.seq = (scripted && script.answerSeq != 0) ? script.answerSeq : seq;
    work.releaseSeq = seq;
    work.generation = m_generation;
    int delay = 0;
    if (scripted) {
        // An allocated number stays in m_outstanding until stop() clears the set, so no later
        // request gets it meanwhile.
        if (script.when == KivoAppDCScript::When::Never) {
            lock.unlock();
            KIVO_APPDC_LOG("%s seq: %u (never answered)", function, seq);
            return seq;
        }
        work.hasAnswer = true;
        work.answer = script.answer;
        // Out-of-range script values are raised to the least useful ones: copies 0 becomes 1, and
        // a delayMs of -5 becomes 0.
        work.copies = qMax(1, script.copies);
        delay = qMax(0, script.delayMs);
    } else if (remote) {
        // answerRemote() queues the work that frees the number; a request without a reply kind
        // expects no answer, so its number is freed here.
        if (kind == KivoAppDCReply::None)
            m_outstanding.erase(seq);
        lock.unlock();
        KIVO_APPDC_LOG("%s seq: %u (server)", function, seq);
        // Sent without the lock, since answerRemote() takes m_mutex itself.
        KivoAppDCRemote::send(kind, seq, call.function, args);
        return seq;
    } else {
        work.handler = std::move(handler);
    }

    const bool beforeReturn = scripted && script.when == KivoAppDCScript::When::BeforeReturn;
    if (beforeReturn && (m_deterministic || std::this_thread::get_id() == m_workerId)) {
        // Nobody else can deliver it: answer here, before the call returns.
        ++m_busy;
        // process() and deliver() lock m_mutex themselves, so it cannot be held across them. The
        // raised m_busy keeps waitIdle() from reporting idle meanwhile.
        lock.unlock();
        KIVO_APPDC_LOG("%s seq: %u", function, seq);
        process(std::move(work));
        lock.lock();
        --m_busy;
        lock.unlock();
        m_idleCv.notify_all();
        return seq;
    }

    std::shared_ptr<KivoAppDCDone> done;
    if (beforeReturn) {
        done = std::make_shared<KivoAppDCDone>();
        work.done = done;
    }
    // Read before the move below, which leaves work.context empty.
    const bool told = work.context->isEmbedded() || servedRequestLines().load();
    enqueueLocked(std::move(work), nowMs() + delay);
    lock.unlock();
    if (told)
        KIVO_APPDC_LOG("%s seq: %u", function, seq);
    // Ends when process() signals after the delivery, or when a stop drops the work. A scripted
    // delay is waited out too.
    if (done)
        done->wait();
    return seq;
}

// The caller holds m_mutex. The key pairs the due time with a rising m_order, so work due in the
// same millisecond keeps its queuing order: (500, 7) runs before (500, 8), and (400, 9) before
// both.
void KivoAppDCEngine::enqueueLocked(Work work, qint64 dueMs)
{
    m_queue.emplace(Key(dueMs, m_order++), std::move(work));
    // In deterministic mode no thread is started; the work stays queued until pump() takes it.
    if (!m_deterministic)
        ensureWorkerLocked();
    m_workCv.notify_all();
}

void KivoAppDCEngine::ensureWorkerLocked()
{
    if (m_workerStarted)
        return;
    m_workerStarted = true;
    std::thread worker([this] {
        KivoCrashHandler::prepareThread();
        workerLoop();
    });
    // The caller holds m_mutex, on which workerLoop() blocks first, so the id is stored before the
    // worker takes any work.
    m_workerId = worker.get_id();
    // The worker lives as long as the process; the program stops deliveries with uninit. A
    // program that ends without uninit still lets a running handler finish before the static
    // objects (the SQL connections among them) go away.
    worker.detach();
    // Deliveries post to objects of the GUI thread, whose event dispatcher goes with the
    // application object: they end there, or when the process ends if there is none.
    if (QCoreApplication::instance())
        qAddPostRoutine([] { KivoAppDCEngine::instance().stopAtExit(); });
    std::atexit([] { KivoAppDCEngine::instance().stopAtExit(); });
}

// Like stop(), but gives up after kExitWaitMs, so a handler that never returns cannot keep the
// process from ending.
void KivoAppDCEngine::stopAtExit()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    haltLocked();
    // Handlers and deliveries under way finish; nothing new starts.
    m_idleCv.wait_for(lock, std::chrono::milliseconds(kExitWaitMs), [this] {
        // Handlers on this very thread cannot finish while it waits, so they are discounted. With
        // one here and one on the worker, 2 > 1 keeps waiting until the worker's has ended.
        if (m_handling > t_handlerDepth || m_offloaded != 0)
            return false;
        for (int i = 0; i < indexOf(KivoAppDCReply::Count); ++i) {
            // A delivery under way is accepted only if this thread is inside a callback, which
            // could not return while waiting here.
            if (m_inFlight[i] != 0)
                return inCallback();
        }
        return true;
    });
}

// The caller holds m_mutex. This only marks the stop and drops queued work; waiting for what
// already runs is left to stop() and stopAtExit().
void KivoAppDCEngine::haltLocked()
{
    m_stopped = true;
    ++m_generation;
    // A request waiting for the store's open goes (its answer is dropped with the rest).
    KivoAppDCStoreGate::instance().end();
    // Held offloaded work goes (its answer is dropped): a stop never waits on a test's hold.
    m_offloadHeld = false;
    m_offloadCv.notify_all();
    // Queued work no longer reaches process(), so callers blocked in request() are released here;
    // otherwise they would wait forever.
    for (auto &entry : m_queue) {
        if (entry.second.done)
            entry.second.done->signal();
    }
    m_queue.clear();
}

void KivoAppDCEngine::workerLoop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // In deterministic mode the worker sleeps even with work queued, leaving it to pump().
        if (m_deterministic || m_queue.empty()) {
            m_workCv.wait(lock);
            continue;
        }
        auto it = m_queue.begin();
        const qint64 now = nowMs();
        if (it->first.first > now) {
            // Newly queued work, hurry() and a mode change notify m_workCv and end this sleep
            // early. The loop then looks at the front of the queue afresh instead of trusting the
            // old iterator.
            m_workCv.wait_for(lock, std::chrono::milliseconds(it->first.first - now));
            continue;
        }
        Work work = std::move(it->second);
        m_queue.erase(it);
        // Raised under the same lock that removed the entry, so waitIdle() cannot see an empty
        // queue while this work is still uncounted.
        ++m_busy;
        lock.unlock();
        process(std::move(work));
        lock.lock();
        --m_busy;
        m_idleCv.notify_all();
    }
}

// Runs queued work on the calling thread in queue order without waiting for due times, including
// work queued by what it runs. The result counts requests and answers, not bare tasks.
int KivoAppDCEngine::pump()
{
    int delivered = 0;
    // The bound ends the loop if work keeps queuing more work.
    for (int guard = 0; guard < 100000; ++guard) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_queue.empty())
            break;
        auto it = m_queue.begin();
        Work work = std::move(it->second);
        m_queue.erase(it);
        ++m_busy;
        lock.unlock();
        // Read before the move, which empties work.task.
        const bool hasReply = work.kind != KivoAppDCReply::None || !work.task;
        process(std::move(work));
        if (hasReply)
            ++delivered;
        lock.lock();
        --m_busy;
        m_idleCv.notify_all();
    }
    return delivered;
}

// After true, the caller must call endHandling() on the same thread, because t_handlerDepth is
// counted per thread. After false, it must not.
bool KivoAppDCEngine::beginHandling(unsigned generation)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Checked and counted in one step: once stop() has bumped the generation, no handler of
    // the old one starts, and stop() waits for those already counted.
    if (generation != m_generation)
        return false;
    ++m_handling;
    ++t_handlerDepth;
    return true;
}

void KivoAppDCEngine::endHandling()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_handling;
        --t_handlerDepth;
    }
    m_idleCv.notify_all();
}

// Compares the count of refused writes before and after the handler. If it goes from 3 to 4, a
// success becomes KIVO_APPDC_ERR_STORE; an error the handler reported itself is kept.
KivoAppDCResult KivoAppDCEngine::answerKept(const KivoAppDCHandler &handler)
{
    const quint64 refusedBefore = KivoLocalBackend::writesRefused();
    KivoAppDCResult result = handler();
    // What it wrote to a store that has failed is not kept, whatever it answers.
    if (KivoLocalBackend::writesRefused() != refusedBefore && result.answer.error == 0)
        result.answer.error = KIVO_APPDC_ERR_STORE;
    return result;
}

// Takes one Work to its end: a task, a handler or a ready answer. Each path that ends it signals
// done if someone waits; the one path that queues it again is taken only when nobody does.
void KivoAppDCEngine::process(Work work)
{
    const KivoAppDCContext::Scope scope(work.context.get());
    std::shared_ptr<KivoAppDCDone> done = work.done;
    const bool runs = work.task || (!work.hasAnswer && work.handler);
    // Work that runs code is counted by beginHandling(), which stop() waits on; a ready answer
    // only needs its generation checked.
    if (runs ? !beginHandling(work.generation) : generationChanged(work.generation)) {
        if (done)
            done->signal();
        return;
    }
    if (work.task) {
        work.task();
        endHandling();
        if (done)
            done->signal();
        return;
    }
    if (!work.hasAnswer) {
        KivoAppDCResult result;
        if (work.handler) {
            // Lets handlerSeq() name the request while its handler runs on this thread.
            t_handlerSeq = work.releaseSeq;
            result = answerKept(work.handler);
            t_handlerSeq = 0;
            endHandling();
        }
        else
            result.noReply = true;
        if (result.noReply || work.kind == KivoAppDCReply::None) {
            std::lock_guard<std::mutex> lock(m_mutex);
            // deliver() is not reached on this path, so the number is freed here.
            m_outstanding.erase(work.releaseSeq);
            if (done)
                done->signal();
            return;
        }
        work.answer = result.answer;
        work.hasAnswer = true;
        // The work is queued again with its answer filled in, so the second pass skips the handler
        // and goes straight to delivery. The delay is ignored when a caller waits on done and in
        // deterministic mode.
        if (result.delayMs > 0 && !done) {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_deterministic) {
                enqueueLocked(std::move(work), nowMs() + result.delayMs);
                return;
            }
        }
    }
    for (int i = 0; i < work.copies; ++i)
        deliver(work.kind, work.seq, work.answer, work.generation, work.context.get());
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Freed only after the last copy, so no new request is given this number while its answer
        // is still being delivered.
        if (work.releaseSeq != 0)
            m_outstanding.erase(work.releaseSeq);
    }
    if (done)
        done->signal();
}

void KivoAppDCEngine::deliver(KivoAppDCReply kind, KivoSeq seq, const KivoAppDCAnswer &answer,
                              unsigned generation, KivoAppDCContext *context)
{
    if (!validKind(kind))
        return;
    // Noted before the checks below, so it counts even if no receiver is registered or a stop
    // drops the answer.
    if (kind == KivoAppDCReply::Init)
        KivoAppDCStoreGate::instance().noteStartUpAnswered();
    // A context of its own without an outlet falls through to the registered callbacks.
    if (context && !context->isEmbedded()) {
        const KivoAppDCContext::Outlet outlet = context->outlet();
        if (outlet) {
            if (!generationChanged(generation))
                outlet(kind, seq, answer);
            return;
        }
    }
    std::vector<Receiver> receivers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (generation != m_generation)
            return;
        // Copied so that a callback may change the registrations during the loop. The copy and the
        // m_inFlight count share one lock, so registerCallback() either changes the list before
        // the copy or waits for this delivery.
        receivers = m_receivers[indexOf(kind)];
        if (receivers.empty())
            return;
        ++m_inFlight[indexOf(kind)];
    }
    ++t_callbackDepth;
    for (const Receiver &r : receivers)
        kivoAppDCInvoke(kind, r.callback, r.userData, seq, answer);
    --t_callbackDepth;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_inFlight[indexOf(kind)];
    }
    m_idleCv.notify_all();
}

bool KivoAppDCEngine::generationChanged(unsigned generation)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return generation != m_generation;
}

void KivoAppDCEngine::waitNotHandlingLocked(std::unique_lock<std::mutex> &lock, int timeoutMs)
{
    // A handler that stops the library does not wait for itself.
    const auto idle = [this] { return m_handling <= t_handlerDepth; };
    // A negative timeout waits without limit. The wait releases the lock while it sleeps, so state
    // read earlier may have changed afterwards.
    if (timeoutMs < 0)
        m_idleCv.wait(lock, idle);
    else
        m_idleCv.wait_for(lock, std::chrono::milliseconds(timeoutMs), idle);
}

// The caller holds the lock. A negative kind waits for deliveries of every kind.
void KivoAppDCEngine::waitNotInFlightLocked(std::unique_lock<std::mutex> &lock, int kind)
{
    if (inCallback())
        return; // a callback changing registrations must not wait for itself
    m_idleCv.wait(lock, [&] {
        if (kind >= 0)
            return m_inFlight[kind] == 0;
        for (int i = 0; i < indexOf(KivoAppDCReply::Count); ++i) {
            if (m_inFlight[i] != 0)
                return false;
        }
        return true;
    });
}

// Once this returns, no delivery to the former callback is under way, so the caller may let go of
// what it used. The exception is a call made from inside a callback, which does not wait.
void KivoAppDCEngine::registerCallback(const char *function, KivoAppDCReply kind, void *callback, void *userData)
{
    if (!validKind(kind))
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    {
        KivoAppDCCall call;
        call.function = QString::fromLatin1(function);
        call.args << (callback != nullptr) << QVariant::fromValue(reinterpret_cast<quintptr>(userData));
        KivoAppDCInterceptor::current()->called(call);
    }
    std::vector<Receiver> &list = m_receivers[indexOf(kind)];
    // LocalData can have several receivers, one per userData. The same userData again replaces its
    // callback, a null callback removes that entry, and null for both clears the list. Other kinds
    // hold a single receiver, which each registration replaces.
    if (kind == KivoAppDCReply::LocalData) {
        if (!callback && !userData) {
            list.clear();
        } else {
            auto it = std::find_if(list.begin(), list.end(), [&](const Receiver &r) { return r.userData == userData; });
            if (!callback) {
                if (it != list.end())
                    list.erase(it);
            } else if (it != list.end()) {
                it->callback = callback;
            } else {
                list.push_back(Receiver{callback, userData});
            }
        }
    } else {
        list.clear();
        if (callback)
            list.push_back(Receiver{callback, userData});
    }
    waitNotInFlightLocked(lock, indexOf(kind));
}

bool KivoAppDCEngine::hasReceiver(KivoAppDCReply kind)
{
    if (!validKind(kind))
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_receivers[indexOf(kind)].empty();
}

// Queues a ready answer for the calling thread's context, bypassing any handler. It is dropped
// silently while the engine is stopped, and a negative delay counts as none.
void KivoAppDCEngine::post(KivoAppDCReply kind, KivoSeq seq, const KivoAppDCAnswer &answer, int delayMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopped)
        return;
    Work work;
    work.context = KivoAppDCContext::currentShared();
    work.kind = kind;
    work.seq = seq;
    work.hasAnswer = true;
    work.answer = answer;
    work.generation = m_generation;
    enqueueLocked(std::move(work), nowMs() + qMax(0, delayMs));
}

void KivoAppDCEngine::answerRemote(KivoAppDCReply kind, KivoSeq seq, const KivoAppDCAnswer &answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopped)
        return;
    Work work;
    // Only the embedded context's requests go to the server, so it is named outright instead of
    // taking whatever context the calling thread happens to serve.
    work.context = KivoAppDCContext::embedded()->shared_from_this();
    work.kind = kind;
    work.seq = seq;
    // Frees the number that request() allocated once the answer has been delivered.
    work.releaseSeq = seq;
    work.hasAnswer = true;
    work.answer = answer;
    work.generation = m_generation;
    enqueueLocked(std::move(work), nowMs());
}

// Unlike post(), this accepts work while the engine is stopped; a later stop drops it if it is
// still queued.
void KivoAppDCEngine::postTask(std::function<void()> task, int delayMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Work work;
    work.context = KivoAppDCContext::currentShared();
    work.task = std::move(task);
    work.generation = m_generation;
    enqueueLocked(std::move(work), nowMs() + qMax(0, delayMs));
}

// work runs on a pool thread, and then is queued as a task that runs where handlers run, both in
// the caller's context. Neither runs if the engine is already stopped.
void KivoAppDCEngine::offload(std::function<void()> work, std::function<void()> then)
{
    std::shared_ptr<KivoAppDCContext> context = KivoAppDCContext::currentShared();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopped)
        return;
    if (!m_pool) {
        // Never destroyed, as the engine: its threads end when idle.
        m_pool = new QThreadPool;
        // Half the ideal thread count, kept between 2 and 4: 2 cores give 1, raised to 2; 6 give
        // 3; 16 give 8, cut to 4.
        m_pool->setMaxThreadCount(qBound(kLeastPoolThreads, QThread::idealThreadCount() / 2, kMostPoolThreads));
    }
    // Counted before the pool starts it, so stop() and waitIdle() see it even while it waits for a
    // thread.
    ++m_offloaded;
    const unsigned generation = m_generation;
    m_pool->start([this, work = std::move(work), then = std::move(then), context, generation]() mutable {
        KivoCrashHandler::prepareThread();
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_offloadCv.wait(lock, [this] { return !m_offloadHeld; });
        }
        {
            const KivoAppDCContext::Scope scope(context.get());
            work();
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The count falls and the follow-up is queued under one lock, so waitIdle() cannot
            // find the engine idle between the two.
            --m_offloaded;
            // A stop meanwhile drops what would follow.
            if (generation == m_generation) {
                Work task;
                task.context = std::move(context);
                task.task = std::move(then);
                task.generation = generation;
                enqueueLocked(std::move(task), nowMs());
            }
        }
        m_idleCv.notify_all();
    });
}

// Makes delayed work of one kind due at once. It is collected in due order and given fresh m_order
// values, so answers due in 100 and 200 ms keep their order.
void KivoAppDCEngine::hurry(KivoAppDCReply kind)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const qint64 now = nowMs();
    std::vector<Work> moved;
    for (auto it = m_queue.begin(); it != m_queue.end();) {
        if (it->second.kind == kind && it->first.first > now) {
            moved.push_back(std::move(it->second));
            it = m_queue.erase(it);
        } else {
            ++it;
        }
    }
    for (Work &w : moved)
        m_queue.emplace(Key(now, m_order++), std::move(w));
    m_workCv.notify_all();
}

void KivoAppDCEngine::start()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopped = false;
}

// Returns only when offloaded work, other threads' handlers and deliveries to callbacks have
// ended. It must not be called from offloaded work, whose own count would keep the first wait from
// ending.
void KivoAppDCEngine::stop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    haltLocked();
    m_outstanding.clear();
    // Nothing of the old run touches the store or the session once stop() returns.
    m_idleCv.wait(lock, [this] { return m_offloaded == 0; });
    waitNotHandlingLocked(lock, -1);
    waitNotInFlightLocked(lock, -1);
}

bool KivoAppDCEngine::stopped() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stopped;
}

void KivoAppDCEngine::reset()
{
    // stop() locks m_mutex itself, so it has to run before the lock below is taken.
    stop();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deterministic = false;
    m_stopped = false;
    m_workCv.notify_all();
}

void KivoAppDCEngine::setDeterministic(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deterministic = on;
    // Work queued in deterministic mode started no worker, so one may have to be started now to
    // take it over.
    if (!on && !m_queue.empty())
        ensureWorkerLocked();
    m_workCv.notify_all();
}

// While held, offloaded work is counted but does not begin. Turning the hold off or stopping the
// engine lets it go on.
void KivoAppDCEngine::holdOffloaded(bool on)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_offloadHeld = on;
    }
    m_offloadCv.notify_all();
}

int KivoAppDCEngine::offloadedCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_offloaded;
}

bool KivoAppDCEngine::deterministic() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_deterministic;
}

// Returns false if the time runs out first. In deterministic mode queued work is ignored, since
// only pump() would take it; otherwise the queue must be empty, delayed entries included.
bool KivoAppDCEngine::waitIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_idleCv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] {
        if (m_busy != 0 || m_offloaded != 0)
            return false;
        if (m_deterministic)
            return true;
        return m_queue.empty();
    });
}

int KivoAppDCEngine::pendingCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_queue.size());
}

// Counts only work due later than now: of three queued entries with one already due, it returns 2
// where pendingCount() returns 3.
int KivoAppDCEngine::scheduledCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const qint64 now = nowMs();
    return static_cast<int>(std::count_if(m_queue.begin(), m_queue.end(),
                                          [now](const auto &entry) { return entry.first.first > now; }));
}

// A default id, which matches no running thread, until the worker has been started.
std::thread::id KivoAppDCEngine::workerId() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_workerId;
}

void KivoAppDCEngine::setNextSeq(KivoSeq seq)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Zero is turned into 1 because request() returns 0 for a refusal. Numbers still outstanding
    // are skipped later, in allocateSeqLocked().
    m_nextSeq = seq == 0 ? 1 : seq;
}
