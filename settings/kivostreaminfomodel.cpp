#include "settings/kivostreaminfomodel.h"

#include "app/kivouitexts.h"

namespace {
constexpr int kColumnCount = 7;
const int kColumnWidths[kColumnCount] = {52, 52, 42, 38, 46, 42, 38};
} // namespace

KivoStreamInfoModel::KivoStreamInfoModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void KivoStreamInfoModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_rows.append(QStringList{kText_name, kText_channel_name, kText_resolution_sel, kText_frame_rate, kText_code_rate,
                              kText_packet_loss_rate, kText_col_delay});
    m_rows.append(QStringList(QVector<QString>(kColumnCount, QStringLiteral("-")).toList()));
    endResetModel();
}

int KivoStreamInfoModel::columnWidth(int column)
{
    return column >= 0 && column < kColumnCount ? kColumnWidths[column] : 0;
}

int KivoStreamInfoModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int KivoStreamInfoModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant KivoStreamInfoModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role == Qt::DisplayRole)
        return m_rows.at(index.row()).value(index.column());
    return QVariant();
}
