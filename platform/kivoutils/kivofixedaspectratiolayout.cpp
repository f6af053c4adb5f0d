/*
 * Fits one common rectangle of a given aspect ratio into the layout's area and gives it to the
 * items. setGeometry asks itemRect, which takes off the margins, lets contentRect narrow the area,
 * scales the aspect size into it and centres the result. Without a usable aspect size the items
 * fill the whole area.
 */
#include "platform/kivoutils/kivofixedaspectratiolayout.h"

KivoFixedAspectRatioLayout::KivoFixedAspectRatioLayout(const QSize &aspectRatio, int spacing, QWidget *parent)
    : QLayout(parent)
    , m_aspect(aspectRatio)
{
    // A negative spacing leaves the layout's default in place.
    if (spacing >= 0)
        setSpacing(spacing);
}

KivoFixedAspectRatioLayout::KivoFixedAspectRatioLayout(QWidget *parent)
    : KivoFixedAspectRatioLayout(QSize(), -1, parent)
{
}

KivoFixedAspectRatioLayout::~KivoFixedAspectRatioLayout()
{
    // takeAt returns null once the list is empty, which ends the loop. Deleting a layout item does
    // not delete the widget it manages.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void KivoFixedAspectRatioLayout::setAspectRatio(const QSize &aspectRatio)
{
    m_aspect = aspectRatio;
    invalidate();
}

QSize KivoFixedAspectRatioLayout::aspectRatio() const { return m_aspect; }

void KivoFixedAspectRatioLayout::enableFixedSizeRatio(bool enable, const QSizeF &ratio)
{
    m_fixedRatio = enable;
    m_ratio = ratio;
    invalidate();
}

bool KivoFixedAspectRatioLayout::isFixedSizeRatioEnabled() const { return m_fixedRatio; }

QSize KivoFixedAspectRatioLayout::calcuAspectSize(const QSize &widgetSize, const QSize &naturalSize, int left, int top,
                                                  int right, int bottom)
{
    const QSize room(qMax(0, widgetSize.width() - left - right), qMax(0, widgetSize.height() - top - bottom));
    if (naturalSize.isEmpty() || room.isEmpty())
        return room;
    // A natural size of 16x9 in a room of 400x300 gives 400x225: the width is the limit.
    return naturalSize.scaled(room, Qt::KeepAspectRatio);
}

QRect KivoFixedAspectRatioLayout::contentRect(const QRect &rect) const
{
    return rect;
}

QRect KivoFixedAspectRatioLayout::itemRect(const QRect &rect) const
{
    const QRect area = contentRect(rect.marginsRemoved(contentsMargins()));
    if (!m_aspect.isValid() || m_aspect.isEmpty())
        return area;
    QSize s = calcuAspectSize(area.size(), m_aspect);
    // With that 400x225, a ratio of 0.5 by 0.5 gives 200x113. A ratio of 1.2 gives 480x270, cut to
    // 400x270: each side is bounded on its own, so the aspect can change here.
    if (m_fixedRatio && m_ratio.width() > 0 && m_ratio.height() > 0) {
        s = QSize(qRound(s.width() * m_ratio.width()), qRound(s.height() * m_ratio.height()));
        s = s.boundedTo(area.size());
    }
    return QRect(area.x() + (area.width() - s.width()) / 2, area.y() + (area.height() - s.height()) / 2, s.width(), s.height());
}

void KivoFixedAspectRatioLayout::addItem(QLayoutItem *item) { m_items.append(item); }
int KivoFixedAspectRatioLayout::count() const { return m_items.size(); }
QLayoutItem *KivoFixedAspectRatioLayout::itemAt(int index) const { return m_items.value(index); }

QLayoutItem *KivoFixedAspectRatioLayout::takeAt(int index)
{
    return (index >= 0 && index < m_items.size()) ? m_items.takeAt(index) : nullptr;
}

void KivoFixedAspectRatioLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    // The items share one rectangle, so several of them lie on top of each other.
    const QRect r = itemRect(rect);
    for (QLayoutItem *item : qAsConst(m_items))
        item->setGeometry(r);
}

QSize KivoFixedAspectRatioLayout::sizeHint() const
{
    QSize s(0, 0);
    for (QLayoutItem *item : m_items)
        s = s.expandedTo(item->sizeHint());
    return s;
}

QSize KivoFixedAspectRatioLayout::minimumSize() const
{
    // A zero minimum lets the parent shrink the area below the items' size hints.
    return QSize(0, 0);
}

Qt::Orientations KivoFixedAspectRatioLayout::expandingDirections() const
{
    return Qt::Horizontal | Qt::Vertical;
}
