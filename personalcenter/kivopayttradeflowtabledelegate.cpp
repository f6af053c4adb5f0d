/*
 * Paints the cells of an order-history row from string lists instead of plain text. Column 0
 * expects a title and a second line, column 1 the minutes and a type number that picks their
 * colour. paint measures each text, places it by fixed offsets meant for the 62-pixel height that
 * sizeHint asks for, and ends the cell with a separator.
 */
#include "personalcenter/kivopayttradeflowtabledelegate.h"

#include "app/kivouitexts.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace {

QFont pixelFont(int pixelSize)
{
    QFont font;
    font.setPixelSize(pixelSize);
    return font;
}

void drawSeparator(QPainter *painter, const QRect &cell)
{
    // Replaces the painter's pen, so the separator comes after the texts and before the restore.
    painter->setPen(QColor(QStringLiteral("#f5f5f5")));
    painter->drawLine(cell.bottomLeft(), cell.bottomRight());
}

} // namespace

KivoPaytTradeFlowTableDelegate::KivoPaytTradeFlowTableDelegate(QObject *parent)
    : QItemDelegate(parent)
{
}

QColor KivoPaytTradeFlowTableDelegate::minutesColor(int type)
{
    // Type 0 falls on the dark side, and so does a type that is not a number, since toInt turns it
    // into 0.
    return QColor(type >= 1 && type <= 3 ? QStringLiteral("#2953FF") : QStringLiteral("#0F0F0F"));
}

QString KivoPaytTradeFlowTableDelegate::elidedTitle(const QString &title)
{
    // Must use the same 14-pixel font as paint, or the 400-pixel limit would not hold for the
    // drawn title.
    return QFontMetrics(pixelFont(14)).elidedText(title, Qt::ElideRight, 400);
}

void KivoPaytTradeFlowTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    // The base draws the background. A list of two or more strings does not convert to a single
    // string, so it adds no text beneath the painting below; a shorter list gets this step alone,
    // without a separator.
    QItemDelegate::paint(painter, option, index);
    const QRect cell = option.rect;
    const QStringList texts = index.data(Qt::DisplayRole).toStringList();
    if (index.column() == 0 && texts.size() >= 2) {
        painter->save();
        QFont font = pixelFont(14);
        const QString title = elidedTitle(texts.at(0));
        painter->setFont(font);
        painter->setPen(QColor(QStringLiteral("#0F0F0F")));
        painter->drawText(QRect(cell.topLeft() + QPoint(16, 13), QSize(QFontMetrics(font).horizontalAdvance(title), 15)),
                          Qt::AlignCenter, title);
        font = pixelFont(12);
        painter->setFont(font);
        painter->setPen(QColor(QStringLiteral("#999999")));
        painter->drawText(QRect(cell.topLeft() + QPoint(16, 38), QSize(QFontMetrics(font).horizontalAdvance(texts.at(1)), 12)),
                          Qt::AlignCenter, texts.at(1));
        drawSeparator(painter, cell);
        painter->restore();
    } else if (index.column() == 1 && texts.size() >= 2) {
        const QString minutes = texts.at(0);
        const QColor color = minutesColor(texts.at(1).toInt());
        painter->save();
        const QString unit = kText_minute_p;
        QFont font = pixelFont(12);
        const int u = QFontMetrics(font).horizontalAdvance(unit);
        painter->setFont(font);
        painter->setPen(color);
        // Placed from the right edge: with u = 24 and m = 20 the unit starts 40 pixels before it
        // and the number 62, leaving 16 at the edge and 2 between them.
        painter->drawText(QRect(cell.topRight() + QPoint(-(u + 16), 25), QSize(u, 12)), Qt::AlignCenter, unit);
        font = pixelFont(16);
        const int m = QFontMetrics(font).horizontalAdvance(minutes);
        painter->setFont(font);
        painter->drawText(QRect(cell.topRight() + QPoint(-(m + u + 18), 22), QSize(m, 16)), Qt::AlignCenter, minutes);
        drawSeparator(painter, cell);
        painter->restore();
    }
}

QSize KivoPaytTradeFlowTableDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QItemDelegate::sizeHint(option, index);
    size.setHeight(62);
    return size;
}
