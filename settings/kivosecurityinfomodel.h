#pragma once
// The table of devices on which the signed-in account is signed in (one column; the delegate
// paints the rows), with the check that marks this computer's row.
//
// Least form for now: it holds no rows yet; it keeps the local-device check the settings
// controller installs and announces kick-out requests.

#include <QAbstractTableModel>

#include <functional>

class KivoSecurityInfoModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using LocalDeviceCheck = std::function<bool(const QString &deviceId)>;

    explicit KivoSecurityInfoModel(QObject *parent = nullptr);

    // Replaces the check that tells whether a device id is this installation's.
    void setLocalDeviceCheck(LocalDeviceCheck check);
    // False while no check is installed.
    bool isLocalDevice(const QString &deviceId) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

signals:
    void dataUpdated();
    void kickoutDevice(QString deviceId);

private:
    LocalDeviceCheck m_localDeviceCheck;
};
