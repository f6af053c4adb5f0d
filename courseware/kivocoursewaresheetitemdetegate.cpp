/*
 * Draws one row of the sheet list, with the colours taken from the model's background and
 * foreground roles and the name shortened by shownText, which measures a name once and then
 * answers from its cache.
 */
#include "courseware/kivocoursewaresheetitemdetegate.h"

#include "sharing/kivocurrentsharingmodulelistmodel.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>

namespace {
constexpr int kSheetTextWidth = 88;
} // namespace

KivoCoursewareSheetItemDetegate::KivoCoursewareSheetItemDetegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
    m_font.setPixelSize(12);
}

KivoCoursewareSheetItemDetegate::~KivoCoursewareSheetItemDetegate() = default;

QString KivoCoursewareSheetItemDetegate::shownText(const QString &text, const QFont &font) const
{
    // The key is the name alone, so the first font measured for a name settles its short form for
    // the life of the delegate.
    auto cached = m_elided.constFind(text);
    if (cached != m_elided.constEnd())
        return cached.value();
    QFont measured = font;
    // Measured at the 12 px that paint draws with, whatever size the view's font has.
    measured.setPixelSize(12);
    const QString shown = elidedFileName(text, QFontMetrics(measured), kSheetTextWidth);
    m_elided.insert(text, shown);
    return shown;
}

void KivoCoursewareSheetItemDetegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);

    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setFont(m_font);
    painter->fillRect(opt.rect.adjusted(-6, 0, 6, 0), index.data(Qt::BackgroundRole).value<QColor>());

    QRect textRect = opt.rect;
    // Moving the left edge narrows the rectangle and the next line gives the width back: a row
    // from 0 of width 102 shrinks to 90, then returns to 102.
    textRect.setLeft(12);
    textRect.setWidth(textRect.width() + 12);
    painter->setPen(QPen(index.data(Qt::ForegroundRole).value<QColor>(), 1));
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                      shownText(index.data(Qt::DisplayRole).toString(), opt.font));
    painter->restore();
}
