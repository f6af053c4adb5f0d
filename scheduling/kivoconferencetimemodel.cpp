/*
 * Holds the rows of a time list as a flat table of one column, replaced as a whole by setItems.
 * One item serves several readers: the display role carries text and enabled mark together, the
 * user role the text that may be chosen, and flags blocks a disabled row.
 */
#include "scheduling/kivoconferencetimemodel.h"

#include <QColor>
#include <QStringList>

KivoConferenceTimeModel::KivoConferenceTimeModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void KivoConferenceTimeModel::setItems(const QVector<KivoConferenceTimeItem> &items)
{
    // The reset invalidates indexes taken earlier, so callers must look their rows up again
    // afterwards.
    beginResetModel();
    m_items = items;
    endResetModel();
}

int KivoConferenceTimeModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_items.size();
}

int KivoConferenceTimeModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant KivoConferenceTimeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_items.size())
        return QVariant();
    const KivoConferenceTimeItem &item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // KivoConferenceTimeDelegate::paint reads these entries by position, so their order and
        // the "1" must match it.
        return QStringList{item.text, item.enabled ? QStringLiteral("1") : QStringLiteral("0")};
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::BackgroundRole:
        return QColor(QStringLiteral("#FFFFFF"));
    case Qt::UserRole:
        return item.enabled ? item.text : QString();
    default:
        return QVariant();
    }
}

Qt::ItemFlags KivoConferenceTimeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_items.size() || !m_items.at(index.row()).enabled)
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}
