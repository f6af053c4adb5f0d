/*
 * Stands in for the library's answers in tests. The static methods write scripts and flags into
 * the one KivoWhiteboardFace behind face(), and the library reads them when it calls the face's
 * overrides. In deterministic mode answers gather in a queue that pump() empties in order; the
 * inject methods go straight to the manager instead. State lasts between tests until reset().
 */
#include "platform/kivowhiteboard/testing/kivowhiteboardtesting.h"

#include "platform/kivowhiteboard/kivowhiteboardinterceptor.h"
#include "platform/kivowhiteboard/kivowhiteboardmanager.h"

#include <QMap>
#include <QObject>
#include <QPointer>

#include <deque>

namespace {

// The test face's side of the library's seam.
class KivoWhiteboardFace : public KivoWhiteboardInterceptor
{
public:
    void called(const QString &call) override { journal.append(call); }
    KivoWhiteboardInit initializing(const KivoWhiteboardInit &) override { return init; }
    KivoWhiteboardReply answering(const QString &request, const KivoWhiteboardReply &reply) override
    {
        // A request without a script keeps the reply passed in.
        return scripts.value(request, reply);
    }
    void deliver(QObject *context, std::function<void()> run, int delayMs) override
    {
        if (!deterministic) {
            KivoWhiteboardInterceptor::deliver(context, std::move(run), delayMs);
            return;
        }
        // The delay is ignored here, only the order counts. If the context is destroyed before
        // pump(), the answer is skipped, though pump() still counts it.
        QPointer<QObject> guard(context);
        queue.push_back([guard, run]() {
            if (guard)
                run();
        });
    }

    QStringList journal;
    KivoWhiteboardInit init;
    QMap<QString, KivoWhiteboardReply> scripts;
    bool deterministic = false;
    std::deque<std::function<void()>> queue;
};

KivoWhiteboardFace *face()
{
    static KivoWhiteboardFace *installed = nullptr;
    if (!installed) {
        installed = new KivoWhiteboardFace();
        KivoWhiteboardInterceptor::install(installed);
    }
    return installed;
}

void scriptMode(const QString &request, KivoWhiteboardReply::Mode mode, int error)
{
    KivoWhiteboardReply reply;
    reply.mode = mode;
    reply.error = error;
    // Replaces an earlier script of the same request: replyNever() after replyError() leaves only
    // Never.
    face()->scripts.insert(request, reply);
}

} // namespace

void KivoWhiteboardTesting::reset()
{
    KivoWhiteboardFace *f = face();
    f->journal.clear();
    f->init = KivoWhiteboardInit();
    f->scripts.clear();
    f->deterministic = false;
    // Answers still held are dropped without running.
    f->queue.clear();
}

void KivoWhiteboardTesting::setInitResult(int error, int delayMs)
{
    face()->init.error = error;
    face()->init.delayMs = delayMs;
}

void KivoWhiteboardTesting::setInitNever(bool never)
{
    face()->init.never = never;
}

QStringList KivoWhiteboardTesting::journal()
{
    return face()->journal;
}

void KivoWhiteboardTesting::clearJournal()
{
    face()->journal.clear();
}

void KivoWhiteboardTesting::replyError(const QString &request, int error)
{
    scriptMode(request, KivoWhiteboardReply::Error, error);
}

void KivoWhiteboardTesting::replyNever(const QString &request)
{
    scriptMode(request, KivoWhiteboardReply::Never, 0);
}

void KivoWhiteboardTesting::refuse(const QString &request)
{
    scriptMode(request, KivoWhiteboardReply::Refuse, 0);
}

void KivoWhiteboardTesting::clearScript(const QString &request)
{
    face()->scripts.remove(request);
}

void KivoWhiteboardTesting::setDeterministic(bool on)
{
    // Switching off does not run what is already held: it waits for pump(), and newer answers may
    // overtake it.
    face()->deterministic = on;
}

int KivoWhiteboardTesting::pump()
{
    int ran = 0;
    KivoWhiteboardFace *f = face();
    while (!f->queue.empty()) {
        // Taken off the queue before it runs, since it may queue more or pump again: two held
        // answers, the first queuing another, give 3.
        std::function<void()> run = std::move(f->queue.front());
        f->queue.pop_front();
        run();
        ++ran;
    }
    return ran;
}

bool KivoWhiteboardTesting::injectCanvas(const QString &name, const QSize &size, bool blank)
{
    // Called to install the seam before the manager acts, even if this is the test's first call.
    face();
    return !KivoWhiteboardManager::instance()->addRemoteCanvas(name, size, blank).isNull();
}

bool KivoWhiteboardTesting::injectCanvasRemoved(const QString &name)
{
    face();
    return KivoWhiteboardManager::instance()->removeRemoteCanvas(name);
}
