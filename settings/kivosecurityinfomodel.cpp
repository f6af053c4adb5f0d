#include "settings/kivosecurityinfomodel.h"

KivoSecurityInfoModel::KivoSecurityInfoModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void KivoSecurityInfoModel::setLocalDeviceCheck(LocalDeviceCheck check)
{
    m_localDeviceCheck = std::move(check);
}

bool KivoSecurityInfoModel::isLocalDevice(const QString &deviceId) const
{
    return m_localDeviceCheck ? m_localDeviceCheck(deviceId) : false;
}

int KivoSecurityInfoModel::rowCount(const QModelIndex &parent) const
{
    // No rows are held yet.
    Q_UNUSED(parent);
    return 0;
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
