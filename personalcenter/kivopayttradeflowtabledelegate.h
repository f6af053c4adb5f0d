#pragma once
// Paints an order-history row: the title and time on the left, the signed minutes and the unit
// on the right (blue for gifts and purchases), a light separator under both; rows are 62 high.

#include <QItemDelegate>

class KivoPaytTradeFlowTableDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit KivoPaytTradeFlowTableDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The colour of the minutes of a change of that kind.
    static QColor minutesColor(int type);
    // The title as painted: elided at the right to at most 400 px at 14 px.
    static QString elidedTitle(const QString &title);
};
