/*
 * Paints a month grid cell by cell: Qt calls paintCell for a date, which draws the selected day
 * and the other weekend days itself and leaves the rest to QCalendarWidget, then passes the same
 * painter on through requestPaintHint.
 */
#include "home/kivocalendarwidget.h"

#include <QPainter>

KivoCalendarWidget::KivoCalendarWidget(QWidget *parent)
    : QCalendarWidget(parent)
{
}

KivoCalendarWidget::~KivoCalendarWidget() = default;

void KivoCalendarWidget::paintCell(QPainter *painter, const QRect &rect, const QDate &date) const
{
    const QDate selected = selectedDate();
    const QString day = QString::number(date.day());
    // Tested before the weekend case, so a selected Saturday or Sunday gets the circle too.
    if (date == selected) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->fillRect(rect, QColor(QStringLiteral("#FFFFFF")));
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(QStringLiteral("#2953FF")));
        // The shorter side keeps the circle round and inside the cell: 29 x 23 gives a diameter of
        // 23.
        const int diameter = qMin(rect.width(), rect.height());
        QRect circle(0, 0, diameter, diameter);
        circle.moveCenter(rect.center());
        painter->drawEllipse(circle);
        painter->setPen(QColor(QStringLiteral("#FFFFFF")));
        painter->drawText(rect, Qt::AlignCenter, day);
        painter->restore();
    } else if (date.dayOfWeek() == Qt::Saturday || date.dayOfWeek() == Qt::Sunday) {
        painter->save();
        const bool sameMonth = date.month() == selected.month();
        painter->setPen(QColor(sameMonth ? QStringLiteral("#0F0F0F") : QStringLiteral("#BFC1C8")));
        painter->drawText(rect, Qt::AlignCenter, day);
        painter->restore();
    } else {
        QCalendarWidget::paintCell(painter, rect, date);
    }
    // Emitted last so that a hint lies on top of the day. The painter is valid only during this
    // call, so receivers must be connected directly.
    emit const_cast<KivoCalendarWidget *>(this)->requestPaintHint(0, painter, rect, date, selected);
}
