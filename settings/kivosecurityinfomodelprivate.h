/*
 * Keeps the device list and the local-device check apart from the model class, whose methods read
 * and write both directly; the model owns the object as its QObject parent.
 */
#pragma once
// State of the signed-in devices model.

#include "settings/kivosecuritydevicemodel.h"

#include <QObject>
#include <QVector>

#include <functional>

class KivoSecurityInfoModel;

class KivoSecurityInfoModelPrivate : public QObject
{
    Q_OBJECT

public:
    explicit KivoSecurityInfoModelPrivate(KivoSecurityInfoModel *model);
    ~KivoSecurityInfoModelPrivate() override;

    QVector<KivoSecurityDeviceModel> devices;
    std::function<bool(const QString &deviceId)> localDeviceCheck;
    KivoSecurityInfoModel *q = nullptr;
};
