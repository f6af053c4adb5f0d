/*
 * Turns a request of the engine into an answer that arrives later through the interceptor. start()
 * checks the call's fields, shows the call to the interceptor and takes its scripted reply; only a
 * Default reply lets the forwarder see the call, and what the forwarder does not take is queued
 * with deliverLater(). The sequence counter and the single forwarder are shared by the whole
 * process.
 */
#include "platform/kivoroomengine/kivoenginecalls.h"

#include "platform/kivoroomengine/kivoroomengineinterceptor.h"
#include "platform/oscompat/kivolog.h"

#include <QAtomicInteger>

namespace {

QAtomicInteger<uint> g_seq(0);
// Set and used on the GUI thread.
KivoEngineCalls::Forwarder g_forwarder;

void deliverLater(QObject *context, std::function<void()> fn, int delayMs)
{
    // The guard is looked at when the delivery comes due, so fn is dropped once context is
    // destroyed. A null context gives a null guard, and fn then never runs.
    QPointer<QObject> guard(context);
    KivoRoomEngineInterceptor::current()->deliver(context, [guard, fn = std::move(fn)]() {
        if (guard)
            fn();
    }, delayMs);
}

// A call as its operation declares it; another is logged and goes no further.
bool fits(const KivoRoomOperations::Call &call)
{
    const QString misfit = KivoRoomOperations::misfit(call);
    if (misfit.isEmpty())
        return true;
    KIVO_LOG_WARN("RoomEngine", "[WARN][%s][%s] %s refused: %s", qUtf8Printable(KivoRoomOperations::name(call.operation)),
                  qUtf8Printable(misfit));
    return false;
}

} // namespace

uint KivoEngineCalls::nextSeq()
{
    uint seq = 0;
    do {
        // The fetch gives the value before the step, hence the + 1: the first call reads 0 and
        // returns 1. A counter at 0xFFFFFFFE yields all ones and the next try wraps to 0; both are
        // skipped and the third try returns 1.
        seq = uint(g_seq.fetchAndAddOrdered(1)) + 1;
    } while (seq == 0 || seq == 0xFFFFFFFFu);
    return seq;
}

void KivoEngineCalls::record(const KivoRoomOperations::Call &call)
{
    if (!fits(call))
        return;
    KivoRoomEngineInterceptor::current()->called(call);
    if (g_forwarder && g_forwarder(nullptr, call, 0, Finish()) == Route::Unrouted)
        KIVO_LOG_WARN("RoomEngine", "[WARN][%s][%s] %s has no way to the room service, not done",
                      qUtf8Printable(KivoRoomOperations::name(call.operation)));
}

void KivoEngineCalls::refused(const KivoRoomOperations::Call &call)
{
    if (fits(call))
        KivoRoomEngineInterceptor::current()->called(call);
}

void KivoEngineCalls::post(QObject *context, std::function<void()> fn, int delayMs)
{
    deliverLater(context, std::move(fn), delayMs);
}

void KivoEngineCalls::setForwarder(Forwarder forwarder)
{
    g_forwarder = std::move(forwarder);
}

bool KivoEngineCalls::forwarding()
{
    return bool(g_forwarder);
}

uint KivoEngineCalls::start(QObject *context, const KivoRoomOperations::Call &call, Finish finish, int defaultDelayMs)
{
    if (!fits(call))
        return 0;
    KivoEngineAnswer answer;
    int delay = defaultDelayMs;
    KivoRoomEngineInterceptor *interceptor = KivoRoomEngineInterceptor::current();
    interceptor->called(call);
    const KivoScriptedReply script = interceptor->reply(call.operation);
    switch (script.mode) {
    case KivoScriptedReply::Refuse:
        return 0;
    case KivoScriptedReply::Never:
        // A number is handed out, so the caller sees an accepted request, but finish is dropped
        // here and the forwarder is not asked.
        return nextSeq();
    case KivoScriptedReply::Error:
        answer.error = script.error;
        answer.value = script.value;
        answer.scriptedValue = script.value.isValid();
        break;
    case KivoScriptedReply::Value:
        answer.error = script.error;
        answer.value = script.value;
        answer.scriptedValue = true;
        break;
    case KivoScriptedReply::Default:
        break;
    }
    // A negative delay keeps the caller's default, while 0 counts as a delay of its own.
    if (script.delayMs >= 0)
        delay = script.delayMs;
    const uint seq = nextSeq();
    answer.seq = seq;
    if (script.mode == KivoScriptedReply::Default && g_forwarder) {
        Finish fromRoomService;
        if (finish) {
            // finish is copied, not moved, because a Local or Unrouted route still needs it for
            // the delivery below. The flag set on the copied answer makes verdict() return its
            // error without asking the local decision.
            fromRoomService = [finish](const KivoEngineAnswer &taken) {
                KivoEngineAnswer decided = taken;
                decided.roomService = true;
                finish(decided);
            };
        }
        const Route route = g_forwarder(context, call, seq, std::move(fromRoomService));
        if (route == Route::Taken)
            return seq;
        if (route == Route::Unrouted) {
            // Never done on this client alone: the member would see a change nobody else sees.
            KIVO_LOG_WARN("RoomEngine", "[WARN][%s][%s] %s has no way to the room service, answered with error %d",
                          qUtf8Printable(KivoRoomOperations::name(call.operation)), KivoRoomOperations::kUnroutedError);
            answer.error = KivoRoomOperations::kUnroutedError;
        }
    }
    deliverLater(context, [finish = std::move(finish), answer]() {
        if (finish)
            finish(answer);
    }, delay);
    return seq;
}
