#pragma once
// The table of devices on which the signed-in account is signed in (one column; the delegate
// paints the rows from the records), with the check that marks this computer's row.

#include "settings/kivosecuritydevicemodel.h"

#include <QAbstractTableModel>
#include <QVector>

#include <functional>

class KivoSecurityInfoModelPrivate;

class KivoSecurityInfoModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using LocalDeviceCheck = std::function<bool(const QString &deviceId)>;

    explicit KivoSecurityInfoModel(QObject *parent = nullptr);
    ~KivoSecurityInfoModel() override;

    // Resets the model to the list and emits dataUpdated.
    void setDevices(const QVector<KivoSecurityDeviceModel> &devices);
    QVector<KivoSecurityDeviceModel> devices() const;
    // The record of a row; an invalid record outside the list.
    KivoSecurityDeviceModel device(int row) const;
    // Replaces the check that tells whether a device id is this installation's.
    void setLocalDeviceCheck(LocalDeviceCheck check);
    bool hasLocalDeviceCheck() const;
    // False while no check is installed.
    bool isLocalDevice(const QString &deviceId) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

signals:
    void dataUpdated();
    void kickoutDevice(QString deviceId);

private:
    KivoSecurityInfoModelPrivate *d = nullptr;
};
