#pragma once
// The filter of a drop-down list editor: keeps the source rows whose text in the filter role
// and filter column contains the filter expression; an empty expression keeps every row.

#include <QSortFilterProxyModel>

class KivoListViewFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit KivoListViewFilterProxyModel(QObject *parent = nullptr);
    ~KivoListViewFilterProxyModel() override;

    // The role and column whose text the expression is matched against (Qt::UserRole + 1, 0).
    void setFilterRole(int role);
    int filterRole() const;
    void setFilterColumn(int column);
    int filterColumn() const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    int m_filterRole = Qt::UserRole + 1;
    int m_filterColumn = 0;
};
