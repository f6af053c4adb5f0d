#include "video/kivosurfacemenumodel.h"

KivoSurfaceMenuModel::KivoSurfaceMenuModel(QObject *parent)
    : QStringListModel(parent)
{
}

void KivoSurfaceMenuModel::setMenuItems(const QVector<MenuItem> &items)
{
    beginResetModel();
    m_items = items;
    endResetModel();
}

QVector<KivoSurfaceMenuModel::MenuItem> KivoSurfaceMenuModel::menuItems() const
{
    return m_items;
}

int KivoSurfaceMenuModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_items.size();
}

QVariant KivoSurfaceMenuModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size() || index.column() != 0)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_items.at(index.row()).second;
    case kIdRole:
        return m_items.at(index.row()).first;
    default:
        return QStringListModel::data(index, role);
    }
}
