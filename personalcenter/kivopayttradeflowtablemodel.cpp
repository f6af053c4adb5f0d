/*
 * Turns stored time changes into table cells whose values are string lists, so that one cell can
 * carry two texts for painting. Records enter through appendRecords and are kept in arrival order;
 * rowCount and data both read that list, so row 0 is the first one appended.
 */
#include "personalcenter/kivopayttradeflowtablemodel.h"

#include "app/kivouitexts.h"

#include <QStringList>

KivoPaytTradeFlowTableModel::KivoPaytTradeFlowTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

KivoPaytTradeFlowTableModel::~KivoPaytTradeFlowTableModel() = default;

int KivoPaytTradeFlowTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_records.size();
}

int KivoPaytTradeFlowTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant KivoPaytTradeFlowTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= m_records.size())
        return QVariant();
    const KivoTradeFlowRecord &record = m_records.at(index.row());
    switch (index.column()) {
    case 0: {
        QString title;
        switch (record.type) {
        case 1:
            title = QString(kText_tradeflow_register_gift).arg(record.delta_time);
            break;
        case 2:
            title = QString(kText_tradeflow_olduser_gift).arg(record.delta_time);
            break;
        case 3:
            title = kText_iap_charge;
            break;
        default:
            title = record.description;
            break;
        }
        return QStringList{title, record.create_time.toString(QStringLiteral("yyyy-MM-dd  hh:mm"))};
    }
    case 1: {
        // A change of 30 reads "+ 30"; zero and negative values take the plain number, so -12
        // reads "-12" with its own sign.
        const QString minutes = record.delta_time >= 1 ? QStringLiteral("+ %1").arg(record.delta_time)
                                                       : QString::number(record.delta_time);
        return QStringList{minutes, QString::number(record.type)};
    }
    default:
        return QStringList();
    }
}

void KivoPaytTradeFlowTableModel::appendRecords(QVector<KivoTradeFlowRecord> records)
{
    // The size must change between these two calls, or a view could keep counting the rows of the
    // old list.
    beginResetModel();
    m_records += records;
    endResetModel();
}
