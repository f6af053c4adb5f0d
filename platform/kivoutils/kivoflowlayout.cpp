/*
 * Lays items out left to right in rows and starts a new row when the next item no longer fits. One
 * routine, doLayout, does the work twice over: heightForWidth runs it as a dry run to learn the
 * height, and setGeometry runs it again to place the items, so both use the same wrapping rule.
 * The layout owns its QLayoutItem objects, but not the widgets they hold.
 */
#include "platform/kivoutils/kivoflowlayout.h"

#include <QWidget>

KivoFlowlayout::KivoFlowlayout(QWidget *parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent)
    , m_hSpace(hSpacing)
    , m_vSpace(vSpacing)
{
    if (margin >= 0)
        setContentsMargins(margin, margin, margin, margin);
}

KivoFlowlayout::KivoFlowlayout(int margin, int hSpacing, int vSpacing)
    : m_hSpace(hSpacing)
    , m_vSpace(vSpacing)
{
    if (margin >= 0)
        setContentsMargins(margin, margin, margin, margin);
}

KivoFlowlayout::~KivoFlowlayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void KivoFlowlayout::addItem(QLayoutItem *item) { m_items.append(item); }
int KivoFlowlayout::count() const { return m_items.size(); }
QLayoutItem *KivoFlowlayout::itemAt(int index) const { return m_items.value(index); }

QLayoutItem *KivoFlowlayout::takeAt(int index)
{
    if (index >= 0 && index < m_items.size())
        return m_items.takeAt(index);
    return nullptr;
}

void KivoFlowlayout::clear()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
    invalidate();
}

int KivoFlowlayout::horizontalSpacing() const
{
    // A negative spacing, the constructor default, means ask the parent widget or layout; zero is
    // a real value and leaves no gap.
    return m_hSpace >= 0 ? m_hSpace : smartSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int KivoFlowlayout::verticalSpacing() const
{
    return m_vSpace >= 0 ? m_vSpace : smartSpacing(QStyle::PM_LayoutVerticalSpacing);
}

Qt::Orientations KivoFlowlayout::expandingDirections() const { return {}; }
bool KivoFlowlayout::hasHeightForWidth() const { return true; }
int KivoFlowlayout::heightForWidth(int width) const { return doLayout(QRect(0, 0, width, 0), true); }

void KivoFlowlayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, false);
}

QSize KivoFlowlayout::sizeHint() const { return minimumSize(); }

QSize KivoFlowlayout::minimumSize() const
{
    QSize size;
    for (QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    size += QSize(m.left() + m.right(), m.top() + m.bottom());
    return size;
}

int KivoFlowlayout::doLayout(const QRect &rect, bool testOnly) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem *item : m_items) {
        if (item->widget() && item->widget()->isHidden())
            continue;
        const QSize hint = item->sizeHint();
        int nextX = x + hint.width() + horizontalSpacing();
        // area.right() + 1 is the first x past the area, so an item that ends exactly at the edge
        // stays. With 100 pixels, gaps of 10 and items 45 wide, two items end at 100 and the
        // third, which would end at 155, wraps. The lineHeight test keeps an item wider than the
        // area from leaving an empty row above it.
        if (nextX - horizontalSpacing() > area.right() + 1 && lineHeight > 0) {
            x = area.x();
            y = y + lineHeight + verticalSpacing();
            nextX = x + hint.width() + horizontalSpacing();
            lineHeight = 0;
        }
        if (!testOnly)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x = nextX;
        lineHeight = qMax(lineHeight, hint.height());
    }
    // y already includes the top margin, so only the bottom one is added here.
    return y + lineHeight - rect.y() + m.bottom();
}

int KivoFlowlayout::smartSpacing(QStyle::PixelMetric pm) const
{
    QObject *p = parent();
    if (!p)
        return 6;
    if (p->isWidgetType()) {
        auto *pw = static_cast<QWidget *>(p);
        return pw->style()->pixelMetric(pm, nullptr, pw);
    }
    return static_cast<QLayout *>(p)->spacing();
}
