/*
 * Splits the items into pages of equal cells stacked downwards. gridOf picks the columns and rows
 * from the item count, referenceRect gives the size of one page, and cellRects and sizeHint both
 * build on these two. cellRects also refreshes the inherited cell size and visible counts,
 * although it is const.
 */
#include "platform/kivoutils/kivogridlayout.h"

#include <QtMath>

KivoGridLayout::KivoGridLayout(int mode, QWidget *parent)
    : KivoLayout(parent)
    , m_mode(mode)
{
    setSpacing(2);
}

KivoGridLayout::~KivoGridLayout() = default;

int KivoGridLayout::mode() const { return m_mode; }
int KivoGridLayout::maxRows() const { return m_maxRows; }
int KivoGridLayout::maxColumns() const { return m_maxColumns; }

void KivoGridLayout::setMaxRowColumnDisplayCountOfEqualMode(int rows, int columns)
{
    m_maxRows = qMax(1, rows);
    m_maxColumns = qMax(1, columns);
    invalidate();
}

void KivoGridLayout::registerReferenceGeometry(const std::function<QRect()> &func)
{
    // Called afresh for each layout and size hint, so whatever the function captures must stay
    // valid as long as the layout uses it.
    m_reference = func;
    invalidate();
}

QSize KivoGridLayout::gridOf(int n) const
{
    const int perPage = m_maxRows * m_maxColumns;
    const int shown = qBound(1, n, perPage);
    // Starts from the square root: 7 items give 3 columns and 3 rows. When the row limit leaves
    // too few cells, the loop below adds columns: with at most 2 rows and 5 columns, 10 items
    // start at 4 x 2 and end at 5 x 2. Zero items count as one, so neither side is ever 0.
    int cols = qMin(m_maxColumns, int(qCeil(qSqrt(double(shown)))));
    int rows = qMin(m_maxRows, int(qCeil(double(shown) / cols)));
    while (rows * cols < shown && cols < m_maxColumns)
        rows = qMin(m_maxRows, int(qCeil(double(shown) / ++cols)));
    return QSize(cols, rows);
}

QRect KivoGridLayout::referenceRect(const QRect &fallback) const
{
    if (m_reference) {
        const QRect r = m_reference();
        if (r.isValid() && !r.isEmpty())
            return r;
    }
    return fallback;
}

QVector<QRect> KivoGridLayout::cellRects(const QRect &rect) const
{
    QVector<QRect> cells;
    const int n = count();
    if (n == 0)
        return cells;
    const QRect area = rect.marginsRemoved(contentsMargins());
    // Only the size of the page is used below; the cells start at the layout's own area.
    const QRect page = referenceRect(area);
    const QSize grid = gridOf(n);
    const int sp = qMax(0, spacing());
    const int cw = qMax(1, (page.width() - sp * (grid.width() - 1)) / grid.width());
    const int ch = qMax(1, (page.height() - sp * (grid.height() - 1)) / grid.height());
    auto *self = const_cast<KivoGridLayout *>(this);
    self->m_itemSize = QSize(cw, ch);
    self->m_visibleColumns = grid.width();
    self->m_visibleRows = grid.height();
    const int perPage = grid.width() * grid.height();
    for (int i = 0; i < n; ++i) {
        const int pageIndex = i / perPage;
        const int inPage = i % perPage;
        const int pageCount = qMin(perPage, n - pageIndex * perPage);
        const int row = inPage / grid.width();
        const int col = inPage % grid.width();
        // the last row of a page is centred when it is not full
        const int rowItems = qMin(grid.width(), pageCount - row * grid.width());
        // With 7 items in a 3 x 3 grid the last row holds one, so it moves right by 2 * (cw + sp)
        // / 2, exactly one cell. pageOffsetY centres unused rows the same way: 30 items at 25 per
        // page leave one row of five on the second page, moved down by two rows.
        const int rowOffset = (grid.width() - rowItems) * (cw + sp) / 2;
        const int rowsUsed = (pageCount + grid.width() - 1) / grid.width();
        const int pageOffsetY = (grid.height() - rowsUsed) * (ch + sp) / 2;
        cells.append(QRect(area.x() + rowOffset + col * (cw + sp),
                           area.y() + pageIndex * page.height() + pageOffsetY + row * (ch + sp), cw, ch));
    }
    return cells;
}

QSize KivoGridLayout::sizeHint() const
{
    const int n = count();
    const QRect page = referenceRect(geometry());
    const QSize grid = gridOf(qMax(1, n));
    const int perPage = grid.width() * grid.height();
    const int pages = qMax(1, (n + perPage - 1) / perPage);
    return QSize(page.width(), page.height() * pages);
}
