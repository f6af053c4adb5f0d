/*
 * Places all items in one centred row of equal cells. The cell height comes from the strip ratio
 * applied to the reference widget's width, and the cell width from the item ratio. cellRects also
 * stores the cell size and visible counts in inherited members, so those are only as fresh as its
 * last call.
 */
#include "platform/kivoutils/kivogallerylayout.h"

#include <QWidget>

KivoGalleryLayout::KivoGalleryLayout(QWidget *parent)
    : KivoLayout(parent)
{
}

KivoGalleryLayout::~KivoGalleryLayout() = default;

void KivoGalleryLayout::setAspectRatio(const QSize &stripRatio, const QSize &itemRatio, int maxVisible)
{
    m_stripRatio = stripRatio;
    m_itemRatio = itemRatio;
    m_maxVisible = qMax(1, maxVisible);
    invalidate();
}

void KivoGalleryLayout::setReferenceWidget(QWidget *widget)
{
    m_reference = widget;
    invalidate();
}

QVector<QRect> KivoGalleryLayout::cellRects(const QRect &rect) const
{
    QVector<QRect> cells;
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int refWidth = m_reference ? m_reference->width() : area.width();
    const int sp = qMax(0, spacing());
    int h = area.height();
    // isEmpty is true when either side is zero or less, so the divisor here is positive.
    if (!m_stripRatio.isEmpty() && refWidth > 0)
        h = qMin(h, refWidth * m_stripRatio.height() / m_stripRatio.width());
    int w = m_itemRatio.isEmpty() ? h : h * m_itemRatio.width() / m_itemRatio.height();
    auto *self = const_cast<KivoGalleryLayout *>(this);
    self->m_itemSize = QSize(w, h);
    self->m_visibleRows = 1;
    // One gap is added to both sides of the division because n cells have n - 1 gaps. At width
    // 1280 with the default ratios and no spacing, h is 83 and w is 147, so 8 columns count as
    // visible.
    self->m_visibleColumns = w + sp > 0 ? qMin(m_maxVisible, qMax(1, (refWidth + sp) / (w + sp))) : 0;
    const int n = count();
    const int total = n * w + qMax(0, n - 1) * sp;
    // A row wider than the area starts at its left edge and runs on past the right.
    int x = area.x() + qMax(0, (area.width() - total) / 2);
    for (int i = 0; i < n; ++i) {
        cells.append(QRect(x, area.y() + (area.height() - h) / 2, w, h));
        x += w + sp;
    }
    return cells;
}

QSize KivoGalleryLayout::sizeHint() const
{
    const QMargins m = contentsMargins();
    const int refWidth = m_reference ? m_reference->width() : geometry().width();
    const int h = m_stripRatio.isEmpty() ? 80 : qMax(1, refWidth * m_stripRatio.height() / qMax(1, m_stripRatio.width()));
    const int w = m_itemRatio.isEmpty() ? h : h * m_itemRatio.width() / qMax(1, m_itemRatio.height());
    const int n = count();
    return QSize(n * w + qMax(0, n - 1) * qMax(0, spacing()) + m.left() + m.right(), h + m.top() + m.bottom());
}
