/*
 * Draws a row in two passes: first the background brush from the model over the full rectangle,
 * then the style's item drawing in a shifted one. Filling first matters, as the shift would leave
 * the left 10 pixels without background.
 */
#include "signin/kivocountrycodeitemdetegate.h"

#include "app/kivouitexts.h"

#include <QApplication>
#include <QPainter>

KivoCountryCodeItemDetegate::KivoCountryCodeItemDetegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

KivoCountryCodeItemDetegate::~KivoCountryCodeItemDetegate() = default;

void KivoCountryCodeItemDetegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(item.backgroundBrush);
    painter->drawRect(item.rect.adjusted(0, 0, 6, 0));
    painter->restore();
    if (item.text == kText_conference_search_noresult) {
        item.displayAlignment = Qt::AlignCenter;
    } else {
        // setLeft is absolute, so the text starts at x = 10 in the viewport whatever the row's own
        // left edge was.
        item.rect.setLeft(10);
        item.rect.adjust(0, 0, 10, 0);
    }
    QStyle *style = item.widget ? item.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
}
