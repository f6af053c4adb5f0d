#include "platform/kivomeetingroom/kivomeetingroombase.h"

#include "platform/kivomeetingroom/kivomeetingroominterceptor.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivothread.h"
#include "platform/oscompat/kivotimescale.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QTimer>

namespace {

constexpr const char *kSdkVersion = "2.9.1.1";
constexpr const char *kEngineVersion = "1.4.0";

// Set on the library thread while it runs the client's init callback.
thread_local bool t_inCallback = false;

// How long the end of the program waits for an init callback that still runs.
constexpr int kExitWaitMs = 5000;

// The library thread, started on first use and ended with the application object; the anchor
// lives on it and owns the timers of the starts.
QMutex s_threadMutex;
QThread *s_thread = nullptr;
QObject *s_anchor = nullptr;

void endLibraryThread()
{
    QThread *thread = nullptr;
    QObject *anchor = nullptr;
    {
        QMutexLocker lock(&s_threadMutex);
        thread = s_thread;
        anchor = s_anchor;
        s_thread = nullptr;
        s_anchor = nullptr;
    }
    if (!thread)
        return;
    // Starts not yet answered are dropped with their timers; a callback that never returns is
    // left to the end of the process.
    thread->quit();
    if (!thread->wait(kExitWaitMs)) {
        KIVO_LOG_WARN("MeetingRoom", "[WARN][%s][%s] an init callback still runs at the end");
        return;
    }
    delete anchor;
    delete thread;
}

QObject *libraryAnchor()
{
    QMutexLocker lock(&s_threadMutex);
    if (!s_thread) {
        s_thread = new KivoThread;
        s_thread->setObjectName(QStringLiteral("KivoMeetingRoomBase"));
        s_anchor = new QObject;
        s_anchor->moveToThread(s_thread);
        s_thread->start();
        qAddPostRoutine(endLibraryThread);
    }
    return s_anchor;
}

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
    // The answer is timed on the library thread and given there: no thread waits for it.
    QObject *anchor = libraryAnchor();
    const int delayMs = kivoScaledMs(delay);
    QMetaObject::invokeMethod(anchor, [this, anchor, code, delayMs] {
        QTimer::singleShot(delayMs, anchor, [this, code] { this->answer(code); });
    }, Qt::QueuedConnection);
    return 0;
}

void KivoMeetingRoomBase::answer(int code)
{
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

