/*
 * Hands a list of device records to a view by resetting it whole: the records and the check live
 * in the private object, and rows carry no text, so a painter fetches a record with device().
 */
#include "settings/kivosecurityinfomodel.h"

#include "settings/kivosecurityinfomodelprivate.h"

KivoSecurityInfoModel::KivoSecurityInfoModel(QObject *parent)
    : QAbstractTableModel(parent)
    , d(new KivoSecurityInfoModelPrivate(this))
{
}

// The private object is a QObject child of the model, so the QObject destructor frees it.
KivoSecurityInfoModel::~KivoSecurityInfoModel() = default;

void KivoSecurityInfoModel::setDevices(const QVector<KivoSecurityDeviceModel> &devices)
{
    beginResetModel();
    // A list that still shares its data with the stored one is not assigned again; the reset and
    // dataUpdated go out even then.
    if (!d->devices.isSharedWith(devices))
        d->devices = devices;
    endResetModel();
    emit dataUpdated();
}

QVector<KivoSecurityDeviceModel> KivoSecurityInfoModel::devices() const
{
    return d->devices;
}

KivoSecurityDeviceModel KivoSecurityInfoModel::device(int row) const
{
    return row >= 0 && row < d->devices.size() ? d->devices.at(row) : KivoSecurityDeviceModel();
}

void KivoSecurityInfoModel::setLocalDeviceCheck(LocalDeviceCheck check)
{
    d->localDeviceCheck = std::move(check);
}

bool KivoSecurityInfoModel::hasLocalDeviceCheck() const
{
    return bool(d->localDeviceCheck);
}

bool KivoSecurityInfoModel::isLocalDevice(const QString &deviceId) const
{
    return d->localDeviceCheck ? d->localDeviceCheck(deviceId) : false;
}

// A flat table: items have no children.
int KivoSecurityInfoModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : d->devices.size();
}

int KivoSecurityInfoModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant KivoSecurityInfoModel::data(const QModelIndex &index, int role) const
{
    if (index.isValid() && role == Qt::TextAlignmentRole)
        return int(Qt::AlignHCenter | Qt::AlignVCenter);
    return QVariant();
}
