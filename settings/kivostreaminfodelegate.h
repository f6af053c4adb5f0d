#pragma once
// Item delegate of the stream statistics table; it paints the cells the way the base delegate does.

#include <QItemDelegate>

class KivoStreamInfoDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit KivoStreamInfoDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
