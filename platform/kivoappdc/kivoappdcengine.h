#pragma once
// The library's request framework: request numbers, reply-callback registrations and the reply
// queue with its worker thread. Every call passes the library's seam (KivoAppDCInterceptor),
// which may answer a request in place of its handler.
//
// Rules it keeps: an accepted request gets a non-zero number unique among the outstanding
// ones and at most one answer (unless a test scripts duplicates); answers run on the worker
// thread (or inside pump() in deterministic mode), in the context they were asked in
// (KivoAppDCContext); no lock is held while a client callback
// runs; after a registration change returns, no callback of the old registration is still
// running (except when the change is made from inside a callback); uninit drops queued answers.
// Deliveries either run on the worker thread, or, while held, only when pump() drains them on
// the calling thread (the test face's deterministic mode).
// A handler that wrote to a store that has failed for good (KivoLocalBackend::failStore: the
// store refused the write) answers the store's error (KIVO_APPDC_ERR_STORE), also when it did
// not look at what the store said: nothing it did is kept (answerKept).

#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoappdc/kivoappdccontext.h"
#include "platform/kivoappdc/kivoappdcinterceptor.h"

#include <QVariant>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

class QThreadPool;

// What a request handler hands back.
struct KivoAppDCResult
{
    KivoAppDCAnswer answer;
    int delayMs = 0;      // answer later (on the worker thread)
    bool noReply = false; // nothing is delivered

    static KivoAppDCResult error(int code)
    {
        KivoAppDCResult r;
        r.answer.error = code;
        return r;
    }
    static KivoAppDCResult text(const QByteArray &text, int error = 0)
    {
        KivoAppDCResult r;
        r.answer.text = text;
        r.answer.error = error;
        return r;
    }
    static KivoAppDCResult none()
    {
        KivoAppDCResult r;
        r.noReply = true;
        return r;
    }
};

using KivoAppDCHandler = std::function<KivoAppDCResult()>;

class KivoAppDCEngine
{
public:
    static KivoAppDCEngine &instance();

    // A request: passes the call to the seam, takes the seam's answer or queues the handler.
    // kind None: the request has no reply (the handler still runs).
    KivoSeq request(const char *function, const QVariantList &args, KivoAppDCReply kind,
                    KivoAppDCHandler handler);
    // A call that is not a request (setters, registrations): passed to the seam only.
    void journalCall(const char *function, const QVariantList &args);

    // Registrations. Single kinds keep one receiver: (cb, ud) replaces, a null callback removes.
    // The local-data kind keeps one receiver per user data: (null, null) clears all.
    void registerCallback(const char *function, KivoAppDCReply kind, void *callback, void *userData);
    bool hasReceiver(KivoAppDCReply kind);

    // The answer of a request a server served (the remote face): delivered like a handler's,
    // and the request's number is free again after it.
    void answerRemote(KivoAppDCReply kind, KivoSeq seq, const KivoAppDCAnswer &answer);
    // Queue an answer without a request (notices, init result, injections).
    void post(KivoAppDCReply kind, KivoSeq seq, const KivoAppDCAnswer &answer, int delayMs = 0);
    // Run a task on the library thread (no reply).
    void postTask(std::function<void()> task, int delayMs = 0);
    // Work that needs neither the store nor the session and would hold every other request up
    // (hashing a password): `work` runs on a small pool of threads of its own, several at a
    // time; `then` runs afterwards as a task on the library thread, in the context the call was
    // made in, unless the library stopped meanwhile. stop() waits for work still on the pool.
    void offload(std::function<void()> work, std::function<void()> then);
    // Runs a handler, or what a handler left for later (see offload): an answer of no error
    // whose writes the failed store refused is the store's error.
    static KivoAppDCResult answerKept(const KivoAppDCHandler &handler);
    // Queued answers of the kind are delivered now instead of at their due time.
    void hurry(KivoAppDCReply kind);
    // Whether the requests of a server's clients (contexts other than the embedded one) get a
    // line each in the library's log (on unless a server turns it off; the embedded default's
    // requests always do).
    static void setServedRequestLines(bool on);

    // Deliveries on/off: start() after a successful init, stop() at uninit (drops the queue,
    // waits for the handlers still at work and for running callbacks, except the handler or
    // callback that calls it). No handler of the stopped run starts after stop() returns.
    void start();
    void stop();
    bool stopped() const;

    // Stops and starts afresh with deliveries on the worker thread.
    void reset();
    // True while deliveries are held for the test face's pump.
    bool deterministic() const;
    // Worker thread: waits until no work is queued or running (false on time-out).
    bool waitIdle(int timeoutMs);
    // Queued work; of it, the work due later.
    int pendingCount() const;
    int scheduledCount() const;
    std::thread::id workerId() const;

    // True while the calling thread runs a client callback of the library.
    static bool inCallback();
    // Inside a request handler: the number of the request it answers.
    static KivoSeq handlerSeq();

private:
    // ---- seam of the test face (KivoAppDCTesting) ----
    // Held deliveries wait until pump() runs them, in order of due time (delays are ignored), on
    // the calling thread, including work queued by the callbacks it runs. pump() returns the
    // number of callbacks made.
    void setDeterministic(bool on);
    int pump();
    // While held, offloaded work waits before it starts (a stop lets it go); the offloaded work
    // not finished yet.
    void holdOffloaded(bool on);
    int offloadedCount() const;
    // The number the next accepted request gets (skipping numbers still outstanding).
    void setNextSeq(KivoSeq seq);
    friend class KivoAppDCTesting;

    struct Receiver
    {
        void *callback = nullptr;
        void *userData = nullptr;
    };
    struct Work
    {
        KivoAppDCReply kind = KivoAppDCReply::None;
        KivoSeq seq = 0;         // number the answer carries
        KivoSeq releaseSeq = 0;  // outstanding number freed after the last copy
        KivoAppDCHandler handler;
        std::function<void()> task;
        bool hasAnswer = false;
        KivoAppDCAnswer answer;
        int copies = 1;
        unsigned generation = 0;
        std::shared_ptr<struct KivoAppDCDone> done;
        // The context the work was made in: the handler and tasks run in it, answers go to its
        // outlet when it has one.
        std::shared_ptr<KivoAppDCContext> context;
    };
    using Key = std::pair<qint64, quint64>; // due time (ms, steady), order

    KivoAppDCEngine();
    KivoSeq allocateSeqLocked();
    void enqueueLocked(Work work, qint64 dueMs);
    void ensureWorkerLocked();
    void workerLoop();
    // Runs one piece of work on the calling thread (handler, then deliveries).
    void process(Work work);
    bool beginHandling(unsigned generation);
    void endHandling();
    bool generationChanged(unsigned generation);
    void waitNotHandlingLocked(std::unique_lock<std::mutex> &lock, int timeoutMs);
    // At the end of the application object or of the process: stops as stop() does, waiting a
    // bounded time for the work under way.
    void stopAtExit();
    // Deliveries off, queue dropped, work of the run made stale.
    void haltLocked();
    void deliver(KivoAppDCReply kind, KivoSeq seq, const KivoAppDCAnswer &answer, unsigned generation,
                 KivoAppDCContext *context);
    void waitNotInFlightLocked(std::unique_lock<std::mutex> &lock, int kind);
    static qint64 nowMs();

    mutable std::mutex m_mutex;
    std::condition_variable m_workCv;
    std::condition_variable m_idleCv;
    std::vector<Receiver> m_receivers[static_cast<int>(KivoAppDCReply::Count)];
    int m_inFlight[static_cast<int>(KivoAppDCReply::Count)] = {};
    int m_busy = 0; // works being processed
    int m_handling = 0; // handlers and tasks running (they may use the store)
    int m_offloaded = 0; // offloaded work on the pool
    bool m_offloadHeld = false;
    std::condition_variable m_offloadCv;
    QThreadPool *m_pool = nullptr;
    std::multimap<Key, Work> m_queue;
    quint64 m_order = 0;
    std::set<KivoSeq> m_outstanding;
    KivoSeq m_nextSeq = 1;
    bool m_deterministic = false;
    bool m_stopped = false;
    unsigned m_generation = 0; // bumped by stop(): work of an older generation is dropped
    bool m_workerStarted = false;
    std::thread::id m_workerId;
};
