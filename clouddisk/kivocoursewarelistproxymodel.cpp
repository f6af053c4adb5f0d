#include "clouddisk/kivocoursewarelistproxymodel.h"

#include "clouddisk/kivocoursewarelistmodel.h"

KivoCoursewareListProxyModel::KivoCoursewareListProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

KivoCoursewareListProxyModel::~KivoCoursewareListProxyModel() = default;

bool KivoCoursewareListProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (!left.isValid() || !right.isValid() || !sourceModel())
        return false;

    const bool leftFolder = left.data(KivoCoursewareListModel::TypeRole).toInt() == KivoDocumentModelQt::TypeFolder;
    const bool rightFolder = right.data(KivoCoursewareListModel::TypeRole).toInt() == KivoDocumentModelQt::TypeFolder;
    if (leftFolder != rightFolder)
        return leftFolder;

    if (left.column() != KivoCoursewareListModel::SizeColumn)
        return QSortFilterProxyModel::lessThan(left, right);
    if (leftFolder)
        return left.data(KivoCoursewareListModel::TimestampRole).toULongLong()
            > right.data(KivoCoursewareListModel::TimestampRole).toULongLong();
    return left.data(KivoCoursewareListModel::SizeRole).toLongLong()
        < right.data(KivoCoursewareListModel::SizeRole).toLongLong();
}
