/*
 * Turns one element of the device list into a record, converting each value by its key.
 */
#include "settings/kivosecuritydevicemodel.h"

bool KivoSecurityDeviceModel::fromMap(const QVariantMap &map)
{
    valid = false;
    id = map.value(QStringLiteral("id")).toUInt();
    deviceId = map.value(QStringLiteral("device_id")).toString();
    deviceName = map.value(QStringLiteral("device_name")).toString();
    // Goes through a string, so 1 and "1" both give 1; a missing or unreadable value gives 0.
    deviceClassify = map.value(QStringLiteral("device_classify")).toString().toInt(nullptr, 10);
    platform = map.value(QStringLiteral("platform")).toInt();
    systemVersion = map.value(QStringLiteral("system_version")).toString();
    // The value is in milliseconds. A missing one counts as 0 and gives the start of 1970 in local
    // time, not an invalid date.
    loginTime = QDateTime::fromMSecsSinceEpoch(map.value(QStringLiteral("login_time")).toLongLong()).toLocalTime();
    loginStatus = map.value(QStringLiteral("login_status")).toInt();
    // Set for any map, even an empty one: it tells that the record was filled, not that the keys
    // were there.
    valid = true;
    return true;
}
