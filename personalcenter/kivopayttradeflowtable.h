#pragma once
// The order-history table: no headers, grid or selection, a floating vertical scroll bar.

#include <QTableView>

class KivoPaytTradeFlowTable : public QTableView
{
    Q_OBJECT

public:
    explicit KivoPaytTradeFlowTable(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
};
