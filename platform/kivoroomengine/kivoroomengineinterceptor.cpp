/*
 * Holds the process-wide pointer to the interceptor in use, along with the base class's default
 * behaviour. That pointer starts at a static object and falls back to it on null, so callers of
 * current() need no null check. The defaults ignore notifications, leave replies to the engine and
 * run answers through a timer.
 */
#include "platform/kivoroomengine/kivoroomengineinterceptor.h"

#include "platform/oscompat/kivotimescale.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>

namespace {
KivoRoomEngineInterceptor g_embedded;
std::atomic<KivoRoomEngineInterceptor *> g_current{&g_embedded};
} // namespace

KivoRoomEngineInterceptor::~KivoRoomEngineInterceptor() = default;

KivoRoomEngineInterceptor *KivoRoomEngineInterceptor::current()
{
    return g_current.load(std::memory_order_acquire);
}

void KivoRoomEngineInterceptor::install(KivoRoomEngineInterceptor *interceptor)
{
    // The release store pairs with the acquire load in current(): a thread that sees the new
    // pointer also sees the object as built before. The replaced object is not deleted.
    g_current.store(interceptor ? interceptor : &g_embedded, std::memory_order_release);
}

void KivoRoomEngineInterceptor::engineCreated(KivoRoomEngine *)
{
}

void KivoRoomEngineInterceptor::called(const KivoRoomOperations::Call &)
{
}

KivoScriptedReply KivoRoomEngineInterceptor::reply(KivoRoomOperations::Operation)
{
    return KivoScriptedReply();
}

void KivoRoomEngineInterceptor::deliver(QObject *context, std::function<void()> run, int delayMs)
{
    // The GUI thread's event loop runs the answer, never the caller's stack.
    QObject *receiver = context ? context : QCoreApplication::instance();
    // Zero or negative delays become 0, unscaled. If the receiver is destroyed first, Qt drops the
    // call.
    QTimer::singleShot(delayMs > 0 ? kivoScaledMs(delayMs) : 0, receiver, std::move(run));
}

void KivoRoomEngineInterceptor::prepareEntry(KivoRoomEntryPlan *)
{
}

void KivoRoomEngineInterceptor::completeEntry(KivoRoomEntryPlan *plan)
{
    // The local backend's limit of assistants, which its set-assistant answer enforces.
    if (plan && !plan->config.contains(QStringLiteral("max_assistant_moderator_count")))
        plan->config.insert(QStringLiteral("max_assistant_moderator_count"), KIVO_APPDC_MAX_ASSISTANTS);
}

void KivoRoomEngineInterceptor::reported(const KivoEngineClientReport &)
{
}

void KivoRoomEngineInterceptor::mediaCalled(const QString &, const QVariantList &)
{
}
