/*
 * Paints each item as one line of text, taken from the user role, over a fill for hover or
 * selection. The hover fill can be switched off, and paint() reads that flag on each call.
 */
#include "scheduling/kivoconferenceroomdelegate.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

KivoConferenceRoomDelegate::KivoConferenceRoomDelegate(QObject *parent)
    : QItemDelegate(parent)
{
}

void KivoConferenceRoomDelegate::setHoverHighlight(bool hover)
{
    m_hover = hover;
}

void KivoConferenceRoomDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    QItemDelegate::paint(painter, option, index);
    const bool selected = option.state & QStyle::State_Selected;
    // Hover is tested first, so a selected row under the pointer turns grey but keeps its blue
    // text. Either fill covers what the base class drew, so the text has to follow it.
    if ((option.state & QStyle::State_MouseOver) && m_hover)
        painter->fillRect(option.rect, QColor("#F0F0F0"));
    else if (selected)
        painter->fillRect(option.rect, QColor("#FFFFFF"));

    const QString text = index.data(Qt::UserRole).toString();
    painter->save();
    QFont font;
    font.setPixelSize(14);
    painter->setFont(font);
    painter->setPen(QColor(selected ? "#2953FF" : "#0F0F0F"));
    const QRect box(option.rect.left() + 14, option.rect.top(),
                    QFontMetrics(font).horizontalAdvance(text), 34);
    painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}
