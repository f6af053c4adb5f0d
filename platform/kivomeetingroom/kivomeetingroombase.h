#pragma once
// Process-wide state of the meeting-room base (application id, business type, init
// callback), shared by the C functions, the room engine and the test face.

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

#include "platform/kivomeetingroom/kivomeetingroom.h"

class KivoMeetingRoomBase
{
public:
    static KivoMeetingRoomBase &instance();

    // Starts the base: the init callback fires later on a library thread with the result.
    // appId 0 keeps the id already set.
    int start(uint32_t appId, const QByteArray &sign);
    void stop();
    uint32_t appId() const;
    int businessType() const;
    void setBusinessType(int type);
    void setInitCallback(kivo_base_init_callback callback, void *userData);
    bool externalRender() const;
    void setExternalRender(bool on);

    // Test face
    void setInitResult(int code, int delayMs, bool never);
    void setForcedNotInitialised(bool on);
    void setVersions(const QString &sdk, const QString &engine);
    QByteArray sdkVersion() const;
    QByteArray engineVersion() const;
    void record(const QString &call);
    QStringList journal() const;
    void clearJournal();
    void resetForTest();
    // Starts issued so far (each fires the callback once unless scripted "never").
    int startCount() const;
    // Waits until every start issued so far has finished with its callback (false on time-out).
    bool waitIdle(int timeoutMs);

private:
    KivoMeetingRoomBase();

    mutable QMutex m_mutex;
    uint32_t m_appId = 0;
    bool m_initialised = false;
    int m_businessType = 0;
    bool m_externalRender = false;
    kivo_base_init_callback m_callback = nullptr;
    void *m_userData = nullptr;
    int m_initResult = 0;
    int m_initDelayMs = 20;
    bool m_never = false;
    bool m_forcedNotInitialised = false;
    QByteArray m_sdkVersion;
    QByteArray m_engineVersion;
    QStringList m_journal;
    int m_starts = 0;
    int m_running = 0; // starts whose callback has not finished
    QWaitCondition m_idle;
};
