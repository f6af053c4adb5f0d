#pragma once
// One device on which the account is signed in, as the backend's device list describes it.

#include <QDateTime>
#include <QString>
#include <QVariantMap>

class KivoSecurityDeviceModel
{
public:
    KivoSecurityDeviceModel() = default;
    KivoSecurityDeviceModel(const KivoSecurityDeviceModel &) = default;
    KivoSecurityDeviceModel &operator=(const KivoSecurityDeviceModel &) = default;
    virtual ~KivoSecurityDeviceModel() = default;

    // Fills every field from one element of the reply (missing keys give empty values).
    bool fromMap(const QVariantMap &map);

    bool valid = false;
    unsigned int id = 0;
    QString deviceId;
    QString deviceName;
    // 1: a mobile device.
    int deviceClassify = 0;
    // 2 macOS, 4 iOS, 8 Android, others Windows.
    int platform = 0;
    QString systemVersion;
    QDateTime loginTime;
    int loginStatus = 0;
};
