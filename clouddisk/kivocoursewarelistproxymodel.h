#pragma once
// Sort order of a document list: folders before files; by the size column, folders newest
// first and files smallest first; any other column by its display value.

#include <QSortFilterProxyModel>

class KivoCoursewareListProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit KivoCoursewareListProxyModel(QObject *parent = nullptr);
    ~KivoCoursewareListProxyModel() override;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};
