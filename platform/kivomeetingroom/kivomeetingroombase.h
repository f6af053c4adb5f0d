#pragma once
// Process-wide state of the meeting-room base (application id, business type, init
// callback), shared by the C functions and the room engine. Starts are answered as the seam
// (KivoMeetingRoomInterceptor) says.

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include "platform/kivomeetingroom/kivomeetingroom.h"

class KivoMeetingRoomBase
{
public:
    static KivoMeetingRoomBase &instance();

    // Starts the base: the init callback fires later with the result on the library thread (one
    // thread of this library, started on first use, which times the answers).
    // appId 0 keeps the id already set.
    int start(uint32_t appId, const QByteArray &sign);
    void stop();
    uint32_t appId() const;
    int businessType() const;
    void setBusinessType(int type);
    // Also waits for a callback running on another thread, so that its user data may go away
    // once this returns.
    void setInitCallback(kivo_base_init_callback callback, void *userData);
    bool externalRender() const;
    void setExternalRender(bool on);

    QByteArray sdkVersion() const;
    QByteArray engineVersion() const;
    // Back to the state at process start (not initialised, no callback).
    void reset();
    // Waits until every start issued so far has finished with its callback (false on time-out).
    bool waitIdle(int timeoutMs);

private:
    KivoMeetingRoomBase();
    // Gives a start's result to the init callback (on the library thread).
    void answer(int code);

    mutable QMutex m_mutex;
    uint32_t m_appId = 0;
    bool m_initialised = false;
    int m_businessType = 0;
    bool m_externalRender = false;
    kivo_base_init_callback m_callback = nullptr;
    void *m_userData = nullptr;
    int m_running = 0; // starts whose callback has not finished
    int m_calling = 0; // callbacks running right now
    QWaitCondition m_idle;
};
