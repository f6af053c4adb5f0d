/*
 * Paints one row of the folder tree by itself, without calling the base class: background first,
 * then the icon for rows below the root, then the shortened name.
 */
#include "clouddisk/kivocoursewaremovetoviewdelegate.h"

#include "app/kivoiconnames.h"
#include "platform/kivoutils/kivothemer.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace {
const QColor kHighlightColor(QStringLiteral("#333638"));
const QColor kTextColor(QStringLiteral("#edf1fa"));
const int kTextShift = 26;

const QPixmap &folderPixmap()
{
    // Loaded on the first paint and shared by later ones, so a pixmap is not created before the
    // application object exists.
    static const QPixmap pixmap = KivoThemer::instance()->truncateIcon(kKivoIconFormatFolder, QIcon::Normal);
    return pixmap;
}
} // namespace

void KivoCoursewareMoveToViewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    painter->save();
    if (!(option.state & QStyle::State_Enabled))
        painter->setOpacity(0.5);
    else if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver))
        painter->fillRect(option.rect, kHighlightColor);

    int shift = 0;
    if (index.parent().isValid()) {
        const QRect iconRect = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignLeft | Qt::AlignVCenter, QSize(20, 16),
                                                   option.rect);
        painter->drawPixmap(iconRect, folderPixmap());
        shift = kTextShift;
    }

    // Both cases give the same width. In a 300 pixel cell the text rectangle is 280 wide, starting
    // at 0 for the root and at 26 beside an icon, and the name is elided to 260.
    const QRect textRect = option.rect.adjusted(shift, 0, shift - 20, 0);
    QFont font = painter->font();
    font.setPixelSize(14);
    painter->setFont(font);
    painter->setPen(kTextColor);
    const QString text = QFontMetrics(font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle,
                                                       textRect.width() - 20);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}
