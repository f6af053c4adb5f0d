/*
 * Decides row by row which source rows stay visible by searching the text of one cell with the
 * base class's regular expression. The setters start a new filtering pass only when their value
 * really changes.
 */
#include "signin/kivolistviewfilterproxymodel.h"

KivoListViewFilterProxyModel::KivoListViewFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // The base class starts with Qt::DisplayRole, so the member's default is handed over to keep
    // both in agreement.
    QSortFilterProxyModel::setFilterRole(m_filterRole);
}

KivoListViewFilterProxyModel::~KivoListViewFilterProxyModel() = default;

void KivoListViewFilterProxyModel::setFilterRole(int role)
{
    if (m_filterRole == role)
        return;
    m_filterRole = role;
    QSortFilterProxyModel::setFilterRole(role);
}

int KivoListViewFilterProxyModel::filterRole() const
{
    return m_filterRole;
}

void KivoListViewFilterProxyModel::setFilterColumn(int column)
{
    if (m_filterColumn == column)
        return;
    m_filterColumn = column;
    // The base class knows nothing of m_filterColumn, so the rows must be filtered again from
    // here.
    invalidateFilter();
}

int KivoListViewFilterProxyModel::filterColumn() const
{
    return m_filterColumn;
}

bool KivoListViewFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QRegExp expression = filterRegExp();
    if (expression.pattern().isEmpty())
        return true;
    const QAbstractItemModel *source = sourceModel();
    if (!source)
        return false;
    const QString text = source->data(source->index(sourceRow, m_filterColumn, sourceParent), m_filterRole).toString();
    // The match may start anywhere: the pattern 23 keeps a row with 1234, found at position 1.
    return expression.indexIn(text) != -1;
}
