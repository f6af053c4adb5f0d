/*
 * Lists (id, text) pairs as a one-column string model for menus. setMenuItems stores the pairs and
 * copies their texts into the base class's string list, which supplies the rows; data then answers
 * texts and ids from the stored pairs and leaves other roles to the base.
 */
#include "video/kivosurfacemenumodel.h"

KivoSurfaceMenuModel::KivoSurfaceMenuModel(QObject *parent)
    : QStringListModel(parent)
{
}

void KivoSurfaceMenuModel::setMenuItems(const QVector<MenuItem> &items)
{
    QStringList texts;
    for (const MenuItem &item : items)
        texts << item.second;
    beginResetModel();
    m_items = items;
    {
        // The string list (rows, flags, siblings of the base) follows the pairs inside this reset.
        const QSignalBlocker blocker(this);
        setStringList(texts);
    }
    endResetModel();
}

QVector<KivoSurfaceMenuModel::MenuItem> KivoSurfaceMenuModel::menuItems() const
{
    return m_items;
}

QVariant KivoSurfaceMenuModel::data(const QModelIndex &index, int role) const
{
    // Rows at or past the end of m_items give an empty variant, so at() below stays in range.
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
