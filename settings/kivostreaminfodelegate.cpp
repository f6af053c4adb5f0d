#include "settings/kivostreaminfodelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

KivoStreamInfoDelegate::KivoStreamInfoDelegate(QObject *parent)
    : QItemDelegate(parent)
{
}

void KivoStreamInfoDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    // Row 0 holds the column titles, which wrap where their column is narrow; a stream's row keeps
    // to one line, shortened at its end, so that the table shows many streams at once.
    if (index.row() > 0) {
        QStyleOptionViewItem oneLine(option);
        oneLine.features &= ~QStyleOptionViewItem::WrapText;
        oneLine.textElideMode = Qt::ElideRight;
        QItemDelegate::paint(painter, oneLine, index);
        return;
    }
    QItemDelegate::paint(painter, option, index);
}

bool KivoStreamInfoDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    if (event && view && event->type() == QEvent::ToolTip && index.isValid()) {
        const QString text = index.data(Qt::DisplayRole).toString();
        // the room the base delegate leaves the text: the cell less its text margins
        const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
        if (!text.isEmpty() && option.fontMetrics.horizontalAdvance(text) > option.rect.width() - margin) {
            QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
            return true;
        }
    }
    return QItemDelegate::helpEvent(event, view, option, index);
}
