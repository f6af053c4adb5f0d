#pragma once
// Item delegate of the stream statistics table; it paints the cells the way the base delegate
// does, except that the cells of a stream's row (every row below the first, which holds the
// column titles) keep to one line and are shortened at their end where their column is too
// narrow. A cell whose text does not fit on one line of its column (wrapped or shortened) shows
// the whole text as its tool tip.

#include <QItemDelegate>

class KivoStreamInfoDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit KivoStreamInfoDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
};
