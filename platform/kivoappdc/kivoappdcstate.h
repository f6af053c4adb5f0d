#pragma once
// What the library knows about the program and the device: start-up values, identity,
// preferences and server configuration. Getters that hand out C
// texts keep them here, so the pointers stay valid until the value is set again.

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

class KivoAppDCState
{
public:
    static KivoAppDCState &instance();

    void reset();

    // Start-up
    void setStarted(const QString &name, quint32 number, const QString &folder);
    QString name() const;
    quint32 versionNumber() const;
    QString folder() const; // the library's folder (the client's "misc")
    bool firstInstance = true;
    int distribution = 1;
    QByteArray sdkVersion;
    QByteArray engineVersion;
    // How long the start-up answer waits after kivo_appdc_init. The store is open when the call
    // returns, so the answer follows at once (the program's first window waits for it).
    int initDelayMs = 0;

    // Identity
    const char *deviceId();
    const char *guestId();
    const char *guestName();
    int guestRole();
    void setGuest(const QString &id, const QString &name, int role);
    QByteArray appInfo;
    QByteArray roomId;
    QByteArray userId;
    QByteArray userName;
    quint32 companyId = 0;
    QByteArray companyName;
    quint32 appId = 0;
    QByteArray ct1;
    QByteArray ct2;
    quint32 threshold = 0;

    // Preferences
    const char *config(const QByteArray &key);
    void setConfig(const QString &key, const QByteArray &value);
    QByteArray serverConfig() const;
    quint32 featureBits = 0xFFFFFFFFu;

    QMutex mutex; // guards the plain fields above when touched off the GUI thread

private:
    friend class KivoAppDCTesting;
    KivoAppDCState();
    // ---- seam of the test face ----
    void setDeviceId(const QString &id);
    void setServerConfig(const QByteArray &json);
    void fillDefaultsLocked();

    QString m_name;
    quint32 m_number = 0;
    QString m_folder;
    QByteArray m_deviceId;
    QByteArray m_guestId;
    QByteArray m_guestName;
    int m_guestRole = 1;
    bool m_guestSet = false;
    QHash<QByteArray, QByteArray> m_config;
    QByteArray m_serverConfig;
};
