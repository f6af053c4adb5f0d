/*
 * Holds the process-wide pointer to the interceptor in use and the pass-through defaults, which
 * leave the base's start answer, versions and id as they are.
 */
#include "platform/kivomeetingroom/kivomeetingroominterceptor.h"

#include <atomic>

namespace {
KivoMeetingRoomInterceptor g_embedded;
std::atomic<KivoMeetingRoomInterceptor *> g_current{&g_embedded};
} // namespace

KivoMeetingRoomInterceptor::~KivoMeetingRoomInterceptor() = default;

KivoMeetingRoomInterceptor *KivoMeetingRoomInterceptor::current()
{
    return g_current.load(std::memory_order_acquire);
}

void KivoMeetingRoomInterceptor::install(KivoMeetingRoomInterceptor *interceptor)
{
    // Release pairs with the acquire in current(), so a thread that gets the new pointer sees a
    // fully built object. Threads still using the previous one are not waited for.
    g_current.store(interceptor ? interceptor : &g_embedded, std::memory_order_release);
}

void KivoMeetingRoomInterceptor::called(const QString &)
{
}

KivoMeetingRoomStart KivoMeetingRoomInterceptor::started(const KivoMeetingRoomStart &start)
{
    return start;
}

void KivoMeetingRoomInterceptor::versions(QByteArray *, QByteArray *)
{
}

uint32_t KivoMeetingRoomInterceptor::appId(uint32_t appId)
{
    return appId;
}

bool KivoMeetingRoomInterceptor::audioCaptureRuns(int, int, int)
{
    return true;
}
