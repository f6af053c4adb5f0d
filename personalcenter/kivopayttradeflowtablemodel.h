#pragma once
// The order-history rows, three columns: the title and time of a change, its signed minutes and
// kind, and an empty column. Rows are only appended, as a full reset.

#include "personalcenter/kivotradeflowrecord.h"

#include <QAbstractTableModel>

class KivoPaytTradeFlowTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit KivoPaytTradeFlowTableModel(QObject *parent = nullptr);
    ~KivoPaytTradeFlowTableModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // Display role only: column 0 {title, "yyyy-MM-dd  hh:mm"}, column 1 {signed minutes, type},
    // column 2 an empty list.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void appendRecords(QVector<KivoTradeFlowRecord> records);

private:
    QVector<KivoTradeFlowRecord> m_records;
};
