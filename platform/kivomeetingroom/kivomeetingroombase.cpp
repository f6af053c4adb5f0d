#include "platform/kivomeetingroom/kivomeetingroombase.h"

#include "platform/oscompat/kivocrashhandler.h"
#include "platform/kivomeetingroom/kivomeetingroominterceptor.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivotimescale.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QThread>
#include <QThreadPool>

namespace {

constexpr const char *kSdkVersion = "2.9.1.1";
constexpr const char *kEngineVersion = "1.4.0";

// Set on the library thread while it runs the client's init callback.
thread_local bool t_inCallback = false;

} // namespace

KivoMeetingRoomBase &KivoMeetingRoomBase::instance()
{
    static KivoMeetingRoomBase base;
    return base;
}

KivoMeetingRoomBase::KivoMeetingRoomBase() = default;

int KivoMeetingRoomBase::start(uint32_t appId, const QByteArray &sign)
{
    Q_UNUSED(sign)
    {
        QMutexLocker lock(&m_mutex);
        if (appId != 0)
            m_appId = appId;
        m_initialised = true;
    }
    const KivoMeetingRoomStart answer = KivoMeetingRoomInterceptor::current()->started(KivoMeetingRoomStart());
    const int code = answer.code;
    const int delay = answer.delayMs;
    KIVO_LOG("MeetingRoom", "[%s][%s] start, app id: %u", unsigned(appId));
    if (answer.never)
        return 0;
    {
        QMutexLocker lock(&m_mutex);
        ++m_running;
    }
    QThreadPool::globalInstance()->start([this, code, delay]() {
        KivoCrashHandler::prepareThread();
        QThread::msleep(ulong(kivoScaledMs(delay)));
        kivo_base_init_callback callback = nullptr;
        void *userData = nullptr;
        {
            QMutexLocker lock(&m_mutex);
            callback = m_callback;
            userData = m_userData;
            if (callback)
                ++m_calling;
        }
        // No lock is held while the client's callback runs.
        if (callback) {
            t_inCallback = true;
            callback(code, userData);
            t_inCallback = false;
        }
        QMutexLocker lock(&m_mutex);
        if (callback)
            --m_calling;
        --m_running;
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
    uint32_t id = 0;
    {
        QMutexLocker lock(&m_mutex);
        id = m_initialised ? m_appId : 0;
    }
    return KivoMeetingRoomInterceptor::current()->appId(id);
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
    // A callback may replace itself; any other thread waits until the running ones are done.
    while (m_calling > 0 && !t_inCallback)
        m_idle.wait(&m_mutex);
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




QByteArray KivoMeetingRoomBase::sdkVersion() const
{
    QByteArray sdk(kSdkVersion);
    QByteArray engine(kEngineVersion);
    KivoMeetingRoomInterceptor::current()->versions(&sdk, &engine);
    return sdk;
}

QByteArray KivoMeetingRoomBase::engineVersion() const
{
    QByteArray sdk(kSdkVersion);
    QByteArray engine(kEngineVersion);
    KivoMeetingRoomInterceptor::current()->versions(&sdk, &engine);
    return engine;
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

void KivoMeetingRoomBase::reset()
{
    QMutexLocker lock(&m_mutex);
    m_appId = 0;
    m_initialised = false;
    m_businessType = 0;
    m_externalRender = false;
    m_callback = nullptr;
    m_userData = nullptr;
}

