/*
 * Scripts the base's init result and forwards the other test calls to the KivoMeetingRoomBase
 * instance. Code, delay and the never flag are remembered here because the base takes all three in
 * one call, so each setter resends the values it does not change.
 */
#include "platform/kivomeetingroom/kivomeetingroomtesting.h"

#include "platform/kivomeetingroom/kivomeetingroombase.h"

namespace {
int g_code = 0;
int g_delay = 20;
bool g_never = false;
} // namespace

void KivoMeetingRoomTesting::reset()
{
    // Without going back to the defaults here, a later setInitNever would resend the code and
    // delay of an earlier test.
    g_code = 0;
    g_delay = 20;
    g_never = false;
    KivoMeetingRoomBase::instance().resetForTest();
}

void KivoMeetingRoomTesting::setInitResult(int code, int delayMs)
{
    g_code = code;
    g_delay = delayMs;
    KivoMeetingRoomBase::instance().setInitResult(g_code, g_delay, g_never);
}

void KivoMeetingRoomTesting::setInitNever(bool never)
{
    g_never = never;
    // After setInitResult(5, 100), setInitNever(true) passes 5, 100 and true.
    KivoMeetingRoomBase::instance().setInitResult(g_code, g_delay, g_never);
}

void KivoMeetingRoomTesting::setVersions(const QString &sdk, const QString &engine)
{
    KivoMeetingRoomBase::instance().setVersions(sdk, engine);
}

void KivoMeetingRoomTesting::forceNotInitialised(bool on) { KivoMeetingRoomBase::instance().setForcedNotInitialised(on); }
int KivoMeetingRoomTesting::businessType() { return KivoMeetingRoomBase::instance().businessType(); }
bool KivoMeetingRoomTesting::externalRenderEnabled() { return KivoMeetingRoomBase::instance().externalRender(); }
int KivoMeetingRoomTesting::startCount() { return KivoMeetingRoomBase::instance().startCount(); }
bool KivoMeetingRoomTesting::waitIdle(int timeoutMs) { return KivoMeetingRoomBase::instance().waitIdle(timeoutMs); }
QStringList KivoMeetingRoomTesting::journal() { return KivoMeetingRoomBase::instance().journal(); }
void KivoMeetingRoomTesting::clearJournal() { KivoMeetingRoomBase::instance().clearJournal(); }
