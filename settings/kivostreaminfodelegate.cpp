#include "settings/kivostreaminfodelegate.h"

KivoStreamInfoDelegate::KivoStreamInfoDelegate(QObject *parent)
    : QItemDelegate(parent)
{
}

void KivoStreamInfoDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    QItemDelegate::paint(painter, option, index);
}
