#pragma once
// The document library's delivery framework: operation numbers, notification registrations and
// the work queue with its worker thread.
//
// Rules it keeps: an accepted operation gets a non-zero number unique in the process run; work
// runs on the worker thread (or inside pump() in deterministic mode), never inside the call
// that queued it; no lock is held while a client notification runs; after a registration
// change returns, no notification of the old registration is still running (except when the
// change is made from inside a notification); stop() drops queued work and waits for the work
// under way.
//
// Heavy work (converting a file, drawing pages: each runs a child process under limits) goes to
// helper threads instead, in two lanes (conversions; page drawing), each at most kHelperThreads
// at once with the rest queued in order, so that one slow document never holds up the others
// and slow conversions never hold up pages; it hands its notifications back to the worker
// thread with post(). In deterministic mode it queues like other work.
//
// The threads end with the application object (or with the process when there is none), while
// the libraries their work used are all still there: what a thread keeps for itself (the local
// store's prepared statements, say) is freed when it ends, which after Qt's own static objects
// have gone it could no longer be.

#include "platform/kivodocs/kivodocs.h"

#include <condition_variable>
#include <deque>
#include <vector>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

enum class KivoDocsNotify : int {
    Uploading = 0,
    CancelUpload,
    ConvertStatus,
    Load,
    GetPageImage,
    DownloadCache,
    CancelCache,
    FileSaveAs,
    Downloading,
    CacheExist,
    QueryFileInfo,
    Count
};

class KivoDocsEngine
{
public:
    static KivoDocsEngine &instance();

    KivoDocsSeq allocateSeq();

    static constexpr int kHelperThreads = 2;
    enum Lane { ConvertLane = 0, DrawLane = 1, LaneCount = 2 };

    // Queues work for the worker thread (after delayMs, scaled by the caller).
    void post(std::function<void()> task, int delayMs = 0);
    // Queues heavy work for a helper thread of the lane (deterministic mode: like post()).
    void postHeavy(Lane lane, std::function<void()> task);

    // Registration of one notification kind: a null function clears it.
    void setReceiver(KivoDocsNotify kind, void *function, void *context);

    // Calls the registered function of the kind with the arguments followed by the context.
    // Nothing happens without a registration or while deliveries are stopped.
    template <typename Function, typename... Args>
    void notify(KivoDocsNotify kind, Args... args)
    {
        void *function = nullptr;
        void *context = nullptr;
        if (!beginNotify(kind, &function, &context))
            return;
        reinterpret_cast<Function>(function)(args..., context);
        endNotify(kind);
    }

    // Deliveries on (at init) and off (uninit: drops the queue, waits for the work under way
    // unless called from it).
    void start();
    void stop();
    bool running() const;

    // True while queued work waits for the test face's pump.
    bool deterministic() const;
    // Worker mode: waits until no work is queued or running (false on time-out).
    bool waitIdle(int timeoutMs);
    int pendingCount() const;
    std::thread::id workerId() const;
    // Back to the state at process start, keeping the registrations: worker mode, empty queue.
    void reset();

private:
    // ---- seam of the test face (KivoDocsTesting) ----
    // Deterministic mode: queued work waits until pump() runs it on the calling thread, in order
    // of due time (delays ignored), including work queued meanwhile. Returns the tasks run.
    void setDeterministic(bool on);
    int pump();
    friend class KivoDocsTesting;

    KivoDocsEngine();
    ~KivoDocsEngine();
    bool beginNotify(KivoDocsNotify kind, void **function, void **context);
    void endNotify(KivoDocsNotify kind);
    // Ends the worker and the helpers, dropping the queued work after the work under way; work
    // queued later starts new ones.
    void endThreads();
    void endWithApplicationLocked();
    void ensureWorkerLocked();
    void ensureHelpersLocked(Lane lane);
    void workerLoop();
    void helperLoop(Lane lane);
    bool heavyQueuesEmptyLocked() const;
    void runTask(std::function<void()> &task);
    static long long nowMs();

    struct Receiver
    {
        void *function = nullptr;
        void *context = nullptr;
    };
    using Key = std::pair<long long, unsigned long long>; // due time, order

    mutable std::mutex m_mutex;
    std::condition_variable m_workCv;
    std::condition_variable m_idleCv;
    Receiver m_receivers[static_cast<int>(KivoDocsNotify::Count)];
    int m_inFlight[static_cast<int>(KivoDocsNotify::Count)] = {};
    std::multimap<Key, std::function<void()>> m_queue;
    std::deque<std::function<void()>> m_heavyQueue[LaneCount];
    std::condition_variable m_heavyCv[LaneCount];
    std::vector<std::thread> m_helpers[LaneCount];
    unsigned long long m_order = 0;
    KivoDocsSeq m_nextSeq = 1;
    int m_busy = 0;
    bool m_running = true;
    bool m_deterministic = false;
    bool m_quit = false;
    bool m_endsWithApplication = false;
    std::thread m_worker;
    std::thread::id m_workerId;
};
