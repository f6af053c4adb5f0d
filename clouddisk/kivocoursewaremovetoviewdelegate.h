#pragma once
// Row painter of the move-to picker's folder tree: folder icon and name elided in the middle,
// a highlight under selected and hovered rows, disabled folders at half opacity; the root row
// has no icon.

#include <QStyledItemDelegate>

class KivoCoursewareMoveToViewDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
