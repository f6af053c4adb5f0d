#include "sharing/kivocurrentsharingmodulelistmodel.h"

KivoCurrentSharingModuleListModel::KivoCurrentSharingModuleListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

KivoCurrentSharingModuleListModel::~KivoCurrentSharingModuleListModel() = default;

int KivoCurrentSharingModuleListModel::rowCount(const QModelIndex &parent) const
{
    Q_UNUSED(parent)
    return 0;
}

int KivoCurrentSharingModuleListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant KivoCurrentSharingModuleListModel::data(const QModelIndex &index, int role) const
{
    Q_UNUSED(index)
    Q_UNUSED(role)
    return QVariant();
}

void KivoCurrentSharingModuleListModel::refresh()
{
    beginResetModel();
    endResetModel();
    emit refreshRequest();
}
