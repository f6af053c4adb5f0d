/*
 * Holds one process-wide set of values behind one mutex: start-up data, device and guest identity,
 * preferences and server configuration. The constructor and reset() both fill in the defaults, and
 * setters then replace single values. Device and guest identity are made on first request and
 * cached, the guest's from the device id. Getters that return const char * point into the stored
 * byte arrays, so a caller copies a text that must outlive the next set or reset. The mutex is not
 * recursive: a method that needs another locking method calls it before taking the lock.
 */
#include "platform/kivoappdc/kivoappdcstate.h"

#include "platform/oscompat/kivodeployment.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QSysInfo>
#include <QUuid>

// Seeded banners of the preference value "advertising" (kivoappdcpreference.cpp).
QByteArray kivoAppDCSeededAdvertising(const QString &site);

KivoAppDCState &KivoAppDCState::instance()
{
    // Created on the first call and never deleted, so code still running at program exit does not
    // meet a destroyed object.
    static KivoAppDCState *state = new KivoAppDCState;
    return *state;
}

KivoAppDCState::KivoAppDCState()
{
    // No lock is needed here: during the static's initialisation no other thread can reach the
    // object.
    fillDefaultsLocked();
}

// Name, number and folder from setStarted() are kept; the identity, preferences and server
// configuration go back to their defaults under one lock.
void KivoAppDCState::reset()
{
    QMutexLocker lock(&mutex);
    firstInstance = true;
    distribution = 1;
    sdkVersion.clear();
    engineVersion.clear();
    initDelayMs = 0;
    m_deviceId.clear();
    // Clearing the flag is enough: the next guestId() overwrites id, name and role, using a device
    // id that is computed again because m_deviceId is now empty.
    m_guestSet = false;
    appInfo.clear();
    roomId.clear();
    userId.clear();
    userName.clear();
    companyId = 0;
    companyName.clear();
    appId = 0;
    ct1.clear();
    ct2.clear();
    threshold = 0;
    featureBits = 0xFFFFFFFFu;
    fillDefaultsLocked();
}

// The caller holds the mutex (or is the constructor); locking here would deadlock reset().
void KivoAppDCState::fillDefaultsLocked()
{
    // Web addresses of the deployment; pages below the site.
    QString site = kivoDeploymentText(QStringLiteral("appdc_website"));
    if (site.isEmpty())
        site = QStringLiteral("https://rilo.invalid");
    QString inviteDomain = kivoDeploymentText(QStringLiteral("appdc_invite_domain"));
    if (inviteDomain.isEmpty())
        inviteDomain = QStringLiteral("meeting.invalid");
    // Starting from an empty table also drops keys that setConfig() added, not just changed
    // defaults.
    m_config.clear();
    m_config.insert("copyright_en_string", "Copyright (c) Rilo. All rights reserved.");
    m_config.insert("app_offical_website", site.toUtf8());
    m_config.insert("privacy_policy_link", (site + QStringLiteral("/privacy")).toUtf8());
    m_config.insert("service_protocol_link", (site + QStringLiteral("/terms")).toUtf8());
    m_config.insert("pricing_link", (site + QStringLiteral("/pricing")).toUtf8());
    m_config.insert("purchase_question_link", (site + QStringLiteral("/purchase-help")).toUtf8());
    m_config.insert("invite_domain", inviteDomain.toLatin1());
    m_config.insert("advertising", kivoAppDCSeededAdvertising(site));

    QJsonObject server;
    server.insert(QStringLiteral("show_company_cell_phone"), 1);
    server.insert(QStringLiteral("allow_use_camera"), 1);
    server.insert(QStringLiteral("allow_use_mic"), 1);
    server.insert(QStringLiteral("enable_employee_download_company_file"), 1);
    server.insert(QStringLiteral("enable_analytics_data_upload"), 1);
    server.insert(QStringLiteral("conference_begin_time_threshold"), 30);
    m_serverConfig = QJsonDocument(server).toJson(QJsonDocument::Compact);
}

void KivoAppDCState::setStarted(const QString &name, quint32 number, const QString &folder)
{
    QMutexLocker lock(&mutex);
    m_name = name;
    m_number = number;
    m_folder = folder;
}

QString KivoAppDCState::name() const
{
    // The mutex member is not mutable, hence the cast in const getters. The returned string is a
    // copy and needs no lock afterwards.
    QMutexLocker lock(const_cast<QMutex *>(&mutex));
    return m_name;
}

quint32 KivoAppDCState::versionNumber() const
{
    QMutexLocker lock(const_cast<QMutex *>(&mutex));
    return m_number;
}

QString KivoAppDCState::folder() const
{
    QMutexLocker lock(const_cast<QMutex *>(&mutex));
    return m_folder;
}

const char *KivoAppDCState::deviceId()
{
    QMutexLocker lock(&mutex);
    // Empty means not computed yet, so setting an empty id brings the machine's own back. SHA-256
    // gives 64 hex digits, of which the first 32 are kept.
    if (m_deviceId.isEmpty()) {
        QByteArray machine = QSysInfo::machineUniqueId();
        // With this fallback the id changes when the host name or kernel version does.
        if (machine.isEmpty())
            machine = QSysInfo::machineHostName().toUtf8() + QSysInfo::kernelVersion().toUtf8();
        // A hash, so the machine id itself never leaves the device.
        m_deviceId = QCryptographicHash::hash("rilo-device:" + machine, QCryptographicHash::Sha256).toHex().left(32);
    }
    return m_deviceId.constData();
}

void KivoAppDCState::setDeviceId(const QString &id)
{
    QMutexLocker lock(&mutex);
    m_deviceId = id.toUtf8();
}

const char *KivoAppDCState::guestId()
{
    // Called before locking, since deviceId() takes the same mutex.
    const QByteArray device = deviceId();
    QMutexLocker lock(&mutex);
    if (!m_guestSet) {
        // A device id starting "ab12cd34ef56" gives "guest_ab12cd34ef56" and "Guest AB12". A later
        // setDeviceId() does not change a guest already made.
        m_guestId = "guest_" + device.left(12);
        m_guestName = "Guest " + device.left(4).toUpper();
        m_guestRole = 1;
        m_guestSet = true;
    }
    return m_guestId.constData();
}

const char *KivoAppDCState::guestName()
{
    // Makes sure the guest exists; it locks by itself, so it has to come before the lock below.
    guestId();
    QMutexLocker lock(&mutex);
    return m_guestName.constData();
}

int KivoAppDCState::guestRole()
{
    guestId();
    QMutexLocker lock(&mutex);
    return m_guestRole;
}

void KivoAppDCState::setGuest(const QString &id, const QString &name, int role)
{
    QMutexLocker lock(&mutex);
    m_guestId = id.toUtf8();
    m_guestName = name.toUtf8();
    m_guestRole = role;
    // Keeps guestId() from replacing these values with the derived ones.
    m_guestSet = true;
}

const char *KivoAppDCState::config(const QByteArray &key)
{
    QMutexLocker lock(&mutex);
    auto it = m_config.constFind(key);
    if (it == m_config.constEnd())
        return nullptr;
    return it.value().constData();
}

void KivoAppDCState::setConfig(const QString &key, const QByteArray &value)
{
    QMutexLocker lock(&mutex);
    // Null and empty differ: QByteArray() removes the key, so config() returns nullptr, while
    // QByteArray("") is stored and config() returns an empty text.
    if (value.isNull())
        m_config.remove(key.toUtf8());
    else
        m_config.insert(key.toUtf8(), value);
}

QByteArray KivoAppDCState::serverConfig() const
{
    QMutexLocker lock(const_cast<QMutex *>(&mutex));
    return m_serverConfig;
}

void KivoAppDCState::setServerConfig(const QByteArray &json)
{
    QMutexLocker lock(&mutex);
    m_serverConfig = json;
}
