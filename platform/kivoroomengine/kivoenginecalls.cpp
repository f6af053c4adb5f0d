#include "platform/kivoroomengine/kivoenginecalls.h"

#include "platform/kivoroomengine/kivoroomenginetesting.h"
#include "platform/oscompat/kivotimescale.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace {

QAtomicInteger<uint> g_seq(0);

void deliverLater(QObject *context, std::function<void()> fn, int delayMs)
{
    QPointer<QObject> guard(context);
    auto run = [guard, fn = std::move(fn)]() {
        if (guard)
            fn();
    };
    KivoRoomEngineTesting *testing = KivoRoomEngineTesting::active();
    if (testing && testing->isDeterministic()) {
        testing->enqueue(run);
        return;
    }
    // The GUI thread's event loop runs the answer, never the caller's stack.
    QObject *receiver = context ? context : QCoreApplication::instance();
    QTimer::singleShot(delayMs > 0 ? kivoScaledMs(delayMs) : 0, receiver, run);
}

} // namespace

uint KivoEngineCalls::nextSeq()
{
    uint seq = 0;
    do {
        seq = uint(g_seq.fetchAndAddOrdered(1)) + 1;
    } while (seq == 0 || seq == 0xFFFFFFFFu);
    return seq;
}

void KivoEngineCalls::record(const QString &operation, const QVariantList &args)
{
    if (KivoRoomEngineTesting *testing = KivoRoomEngineTesting::active())
        testing->recordCall(operation, args);
}

void KivoEngineCalls::post(QObject *context, std::function<void()> fn, int delayMs)
{
    deliverLater(context, std::move(fn), delayMs);
}

uint KivoEngineCalls::start(QObject *context, const QString &operation, const QVariantList &args,
                            Finish finish, int defaultDelayMs)
{
    KivoEngineAnswer answer;
    int delay = defaultDelayMs;
    if (KivoRoomEngineTesting *testing = KivoRoomEngineTesting::active()) {
        testing->recordCall(operation, args);
        const KivoScriptedReply script = testing->takeScript(operation);
        switch (script.mode) {
        case KivoScriptedReply::Refuse:
            return 0;
        case KivoScriptedReply::Never:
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
        if (script.delayMs >= 0)
            delay = script.delayMs;
    }
    const uint seq = nextSeq();
    answer.seq = seq;
    deliverLater(context, [finish = std::move(finish), answer]() {
        if (finish)
            finish(answer);
    }, delay);
    return seq;
}
