/*
 * Lets whiteboard calls pass unchanged and delivers answers through a timer; a process-wide
 * pointer that starts at a static default object picks the instance in use.
 */
#include "platform/kivowhiteboard/kivowhiteboardinterceptor.h"

#include "platform/oscompat/kivotimescale.h"

#include <QTimer>

namespace {
KivoWhiteboardInterceptor g_embedded;
KivoWhiteboardInterceptor *g_current = &g_embedded;
} // namespace

KivoWhiteboardInterceptor::~KivoWhiteboardInterceptor() = default;

KivoWhiteboardInterceptor *KivoWhiteboardInterceptor::current()
{
    return g_current;
}

void KivoWhiteboardInterceptor::install(KivoWhiteboardInterceptor *interceptor)
{
    g_current = interceptor ? interceptor : &g_embedded;
}

void KivoWhiteboardInterceptor::called(const QString &)
{
}

KivoWhiteboardInit KivoWhiteboardInterceptor::initializing(const KivoWhiteboardInit &init)
{
    return init;
}

KivoWhiteboardReply KivoWhiteboardInterceptor::answering(const QString &, const KivoWhiteboardReply &reply)
{
    return reply;
}

void KivoWhiteboardInterceptor::deliver(QObject *context, std::function<void()> run, int delayMs)
{
    // A negative delay, say -5, becomes 0 before scaling; the timer still waits for the event
    // loop, which keeps run out of the caller's stack.
    QTimer::singleShot(kivoScaledMs(qMax(0, delayMs)), context, std::move(run));
}
