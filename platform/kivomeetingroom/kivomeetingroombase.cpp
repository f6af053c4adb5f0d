#include "platform/kivomeetingroom/kivomeetingroombase.h"

#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivotimescale.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QThread>
#include <QThreadPool>

namespace {

constexpr const char *kSdkVersion = "2.9.1.1";
constexpr const char *kEngineVersion = "1.4.0";

} // namespace

KivoMeetingRoomBase &KivoMeetingRoomBase::instance()
{
    static KivoMeetingRoomBase base;
    return base;
}

KivoMeetingRoomBase::KivoMeetingRoomBase()
    : m_sdkVersion(kSdkVersion)
    , m_engineVersion(kEngineVersion)
{
}

int KivoMeetingRoomBase::start(uint32_t appId, const QByteArray &sign)
{
    Q_UNUSED(sign)
    int code = 0;
    int delay = 0;
    bool never = false;
    {
        QMutexLocker lock(&m_mutex);
        if (appId != 0)
            m_appId = appId;
        m_initialised = true;
        ++m_starts;
        code = m_initResult;
        delay = m_initDelayMs;
        never = m_never;
    }
    KIVO_LOG("MeetingRoom", "[%s][%s] start, app id: %u", unsigned(appId));
    if (never)
        return 0;
    {
        QMutexLocker lock(&m_mutex);
        ++m_running;
    }
    QThreadPool::globalInstance()->start([this, code, delay]() {
        QThread::msleep(ulong(kivoScaledMs(delay)));
        kivo_base_init_callback callback = nullptr;
        void *userData = nullptr;
        {
            QMutexLocker lock(&m_mutex);
            callback = m_callback;
            userData = m_userData;
        }
        // No lock is held while the client's callback runs.
        if (callback)
            callback(code, userData);
        QMutexLocker lock(&m_mutex);
        if (--m_running == 0)
            m_idle.wakeAll();
    });
    return 0;
}

void KivoMeetingRoomBase::stop()
{
    QMutexLocker lock(&m_mutex);
    m_initialised = false;
}

uint32_t KivoMeetingRoomBase::appId() const
{
    QMutexLocker lock(&m_mutex);
    return (m_initialised && !m_forcedNotInitialised) ? m_appId : 0;
}

int KivoMeetingRoomBase::businessType() const
{
    QMutexLocker lock(&m_mutex);
    return m_businessType;
}

void KivoMeetingRoomBase::setBusinessType(int type)
{
    QMutexLocker lock(&m_mutex);
    m_businessType = type;
}

void KivoMeetingRoomBase::setInitCallback(kivo_base_init_callback callback, void *userData)
{
    QMutexLocker lock(&m_mutex);
    m_callback = callback;
    m_userData = callback ? userData : nullptr;
}

bool KivoMeetingRoomBase::externalRender() const
{
    QMutexLocker lock(&m_mutex);
    return m_externalRender;
}

void KivoMeetingRoomBase::setExternalRender(bool on)
{
    QMutexLocker lock(&m_mutex);
    m_externalRender = on;
}

void KivoMeetingRoomBase::setInitResult(int code, int delayMs, bool never)
{
    QMutexLocker lock(&m_mutex);
    m_initResult = code;
    m_initDelayMs = delayMs;
    m_never = never;
}

void KivoMeetingRoomBase::setForcedNotInitialised(bool on)
{
    QMutexLocker lock(&m_mutex);
    m_forcedNotInitialised = on;
}

void KivoMeetingRoomBase::setVersions(const QString &sdk, const QString &engine)
{
    QMutexLocker lock(&m_mutex);
    m_sdkVersion = sdk.toUtf8();
    m_engineVersion = engine.toUtf8();
}

QByteArray KivoMeetingRoomBase::sdkVersion() const
{
    QMutexLocker lock(&m_mutex);
    return m_sdkVersion;
}

QByteArray KivoMeetingRoomBase::engineVersion() const
{
    QMutexLocker lock(&m_mutex);
    return m_engineVersion;
}

void KivoMeetingRoomBase::record(const QString &call)
{
    QMutexLocker lock(&m_mutex);
    m_journal.append(call);
}

QStringList KivoMeetingRoomBase::journal() const
{
    QMutexLocker lock(&m_mutex);
    return m_journal;
}

void KivoMeetingRoomBase::clearJournal()
{
    QMutexLocker lock(&m_mutex);
    m_journal.clear();
}

bool KivoMeetingRoomBase::waitIdle(int timeoutMs)
{
    QMutexLocker lock(&m_mutex);
    QDeadlineTimer deadline(timeoutMs);
    while (m_running > 0) {
        if (!m_idle.wait(&m_mutex, deadline))
            return false;
    }
    return true;
}

void KivoMeetingRoomBase::resetForTest()
{
    QMutexLocker lock(&m_mutex);
    m_appId = 0;
    m_initialised = false;
    m_businessType = 0;
    m_externalRender = false;
    m_callback = nullptr;
    m_userData = nullptr;
    m_initResult = 0;
    m_initDelayMs = 20;
    m_never = false;
    m_forcedNotInitialised = false;
    m_sdkVersion = kSdkVersion;
    m_engineVersion = kEngineVersion;
    m_journal.clear();
    m_starts = 0;
}

int KivoMeetingRoomBase::startCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_starts;
}
