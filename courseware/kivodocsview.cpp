/*
 * Places a document's tiles in one column and keeps the document's current page and the scroll
 * position in step with each other. Layout turns page sizes into page and tile rectangles, the
 * scroll bars supply the visible rectangle, and painting draws the tiles that cross it from the
 * cache or requests them from the document. Image callbacks run directly on the thread that emits
 * them, store their result under a mutex, and emit a signal whose queued connection brings the
 * repaint to the view's own thread. Painting and page tracking read the rectangles left by the
 * last layout, so a change to a size, margin or mode has to be followed by a new layout.
 */
#include "courseware/kivodocsview.h"

#include "courseware/kivodocsdocument.h"
#include "platform/oscompat/kivolog.h"

#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QMutexLocker>
#include <QPaintEvent>
#include <QSet>
#include <QPainter>
#include <QRecursiveMutex>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QScroller>

#include <cmath>

namespace {
const char *const kViewModule = "DocsView";
} // namespace

// Holds the view's state and does its geometry. Page and tile rectangles are in document
// coordinates, with the origin at the top left of the whole column, so they do not change when the
// user scrolls.
class KivoDocsViewPrivate
{
public:
    // A cached tile image together with the layout width it was made for, which lets painting
    // notice that the tile has since been laid out at another size.
    struct CachedImage
    {
        QImage image;
        // Width of the tile's rectangle when the image arrived, not the image's pixel width. An
        // image read from a path is entered with 1.
        int width = 0;
    };

    explicit KivoDocsViewPrivate(KivoDocsView *view)
        : q(view)
    {
    }

    QSize displaySize(int page) const;
    void layout();
    void setScrollRanges();
    void trackViewport();
    void updateCurrentPage(bool silent);
    void onStatusChanged();
    void onCurrentPageChanged(int page);
    void bind(KivoDocsDocument *document);
    void unbind();
    void storeKey(int tileId);

    KivoDocsView *q;
    KivoDocsDocument *document = nullptr;
    QList<QMetaObject::Connection> connections;
    KivoDocsView::PageMode pageMode = KivoDocsView::SinglePage;
    KivoDocsView::ZoomMode zoomMode = KivoDocsView::CustomZoom;
    double zoomFactor = 1.0;
    int pageSpacing = 0;
    QMargins margins{6, 6, 6, 6};
    QBrush background;
    // Screen pixels per page unit, derived from the primary screen's logical dpi; it stays 1.0
    // when there is no screen.
    double resolution = 1.0;
    // The visible part of the document: its position comes from the scroll bar values and its size
    // from the viewport widget.
    QRect viewport;
    QSize documentSize;
    QHash<int, QRect> pageGeometries;
    QHash<int, QRect> tileGeometries;
    // True while updateCurrentPage() reports a page found by scrolling, so that the change signal
    // it causes does not scroll the view to the top of that page.
    bool blockPageScrolling = false;
    std::function<QSizeF(QSizeF)> contentSize = [](QSizeF size) { return size; };
    QHash<int, CachedImage> cache;
    // Tile ids in order of arrival, oldest first. storeKey() evicts from the front; a tile that
    // arrives again keeps its old place.
    QList<int> keys;
    int cacheLimit = 3;
    // The image last painted for a tile, shown in place of a tile whose image is on its way
    // (a page turned to), so that the old page stays until the new one is drawn.
    int lastShownTile = -1;
    QImage lastShown;
    // Neighbours of the shown tiles asked for ahead of a page turn (not cached yet).
    QSet<int> prefetched;
    // Cleared when the first cached tile is painted and not set again, so renderReady_doc() is
    // emitted once in the life of a view.
    bool renderReadyPending = true;
    int lastVisualPage = 0;
    // The document's type as of the last Ready status. Painting tests this copy to decide whether
    // an image of another width must be requested again.
    int cachedKind = 0;
    // Recursive because painting calls requestTileImage() for neighbours with the lock held: if an
    // image were delivered during that call on the same thread, the directly connected slot would
    // lock it a second time.
    mutable QRecursiveMutex cacheMutex;
};

// Computes the size in pixels at which a page is laid out. Types other than 16 and 1 follow the
// zoom mode; those two ignore it and are fitted to the viewport by their shape. A document must be
// bound, since it is used without a check.
QSize KivoDocsViewPrivate::displaySize(int page) const
{
    const QSizeF s = document->pageSize(page);
    // Leaving here for an empty size also keeps the divisions by width and height further down
    // away from zero.
    if (!s.isValid() || s.width() <= 0 || s.height() <= 0)
        return QSize();
    const int kind = document->docsType();
    const double r = resolution;
    if (kind != 16 && kind != 1) {
        const QSize scaled = (s * r).toSize();
        switch (zoomMode) {
        case KivoDocsView::CustomZoom:
            return (s * r * zoomFactor).toSize();
        case KivoDocsView::FitToWidth: {
            // The widest page sets the factor, so narrower pages keep their proportion to it. With
            // a viewport of 812, margins of 6 and 6 and a widest page of 1600 pixels the factor is
            // 0.5, and a page of 1200 by 800 becomes 600 by 400.
            const double widest = r * document->fileSize().width();
            if (widest <= 0)
                return scaled;
            return (QSizeF(scaled) * ((viewport.width() - margins.left() - margins.right()) / widest)).toSize();
        }
        case KivoDocsView::FitInView:
            return scaled.scaled(viewport.width() - margins.left() - margins.right(), viewport.height() - pageSpacing,
                                 Qt::KeepAspectRatio);
        }
        return scaled;
    }
    const QSize rounded = s.toSize();
    // A tall image takes the full viewport width and may run far below it: 500 by 5000 in a
    // viewport 1000 wide gives 1000 by 10000.
    if (KivoDocsDocument::isTallSize(rounded, viewport.size()))
        return QSizeF(viewport.width(), viewport.width() * s.height() / s.width()).toSize();
    if (document->isSmallImage(page)) {
        // The limit 1.6 is 640 / 400, so the result always fits a box of 640 by 400. A 100 by 100
        // image becomes 400 by 400, and a 200 by 100 image becomes 640 by 320. The owner's
        // contentSize function may then change that size.
        QSizeF size = s.width() / s.height() <= 1.6 ? QSizeF(s.width() * 400 / s.height(), 400)
                                                     : QSizeF(640, s.height() * 640 / s.width());
        return contentSize(size).toSize();
    }
    // Other images fill the viewport height and take their width from the aspect ratio: 1600 by
    // 900 at a height of 450 gives 800 by 450, even if that is wider than the viewport.
    return QSizeF(viewport.height() * s.width() / s.height(), viewport.height()).toSize();
}

// Rebuilds the page and tile rectangles in three passes: measure the pages and find the widest,
// place them from top to bottom, then cut each page into its tiles. Without a Ready document the
// maps end up empty and the size invalid, which brings the scroll ranges to 0.
void KivoDocsViewPrivate::layout()
{
    tileGeometries.clear();
    QHash<int, QRect> pages;
    QSize size;
    if (document && document->status() == KivoDocsDocument::Ready) {
        int first = 1;
        int last = document->pageCount();
        if (pageMode == KivoDocsView::SinglePage)
            first = last = document->currentPage();
        int totalWidth = 0;
        // The test for page > 0 covers single-page mode with no current page yet: first and last
        // are then both 0 and nothing is laid out.
        for (int page = first; page <= last && page > 0; ++page) {
            pages.insert(page, QRect(QPoint(0, 0), displaySize(page)));
            totalWidth = qMax(totalWidth, pages.value(page).width());
        }
        totalWidth += margins.left() + margins.right();
        const int kind = document->docsType();
        double y = margins.top();
        for (int page = first; page <= last && page > 0; ++page) {
            QRect &geometry = pages[page];
            const int height = geometry.height();
            int x = 0;
            int top = int(y);
            if (kind != 16) {
                if (last == 1 && viewport.height() - height > 0)
                    y += (viewport.height() - height) * 0.5;
                // Pages are centred on the wider of column and viewport. If the widest page is
                // 1000 and the margins are 6 and 6, the column is 1012 and that page starts at x =
                // 6 in a narrower viewport.
                x = (qMax(totalWidth, viewport.width()) - geometry.width()) / 2;
                top = int(y);
            } else {
                // A small image gets a slot as high as the viewport and sits in its middle. With a
                // viewport of 600 and a height of 400 the offset is 100: the image starts 100
                // below y, and y moves on by 200 + 400 plus the spacing.
                const double offset = document->isSmallImage(page) ? (viewport.height() - height) * 0.5 : 0.0;
                x = (viewport.width() - geometry.width()) / 2;
                top = int(y + offset);
                if (document->isSmallImage(page))
                    y += 2 * offset;
            }
            geometry.moveTo(x, top);
            y += height + pageSpacing;
        }
        y += margins.bottom();
        size = QSize(totalWidth, int(y));
        for (auto it = pages.constBegin(); it != pages.constEnd(); ++it) {
            const QRect r = it.value();
            const QList<int> tiles = document->pageTiles(it.key());
            if (tiles.isEmpty())
                continue;
            const QSizeF firstTile = document->tileSize(tiles.first());
            if (document->pageTileDirection(it.key()) == 0) {
                // The first tile's width fixes the scale for the whole page. A page laid out 800
                // wide whose first tile is 400 wide has scale 2, so a tile 300 high takes 600
                // pixels.
                const double scale = firstTile.width() > 0 ? r.width() / firstTile.width() : 0.0;
                double t = r.y();
                for (int tile : tiles) {
                    const double h = document->tileSize(tile).height() * scale;
                    tileGeometries.insert(tile, QRect(r.x(), int(t), r.width(), int(h)));
                    // Dropping the fraction makes the next tile begin exactly where this one ends.
                    // With heights of 333.4 the tiles start at 0, 333 and 666 and are each 333
                    // high, so no gap or overlap shows.
                    t = std::trunc(t + h);
                }
            } else {
                const double scale = firstTile.height() > 0 ? r.height() / firstTile.height() : 0.0;
                double t = r.x();
                for (int tile : tiles) {
                    const double w = document->tileSize(tile).width() * scale;
                    tileGeometries.insert(tile, QRect(int(t), r.y(), int(w), r.height()));
                    t = std::trunc(t + w);
                }
            }
        }
    }
    documentSize = size;
    pageGeometries = pages;
    // Has to come after documentSize is stored, because the ranges are computed from it.
    setScrollRanges();
}

// Limits scrolling to the part of the document that does not fit: a height of 1500 in a viewport
// of 600 gives a range of 0 to 900. A document that fits gives 0 to 0.
void KivoDocsViewPrivate::setScrollRanges()
{
    const QSize area = q->viewport()->size();
    q->horizontalScrollBar()->setRange(0, qMax(0, documentSize.width() - area.width()));
    q->horizontalScrollBar()->setPageStep(area.width());
    q->verticalScrollBar()->setRange(0, qMax(0, documentSize.height() - area.height()));
    q->verticalScrollBar()->setPageStep(area.height());
}

// Takes over the scroll position and widget size after a scroll or resize. A changed size needs a
// new layout because fitted sizes and centring depend on it; a changed position only needs the
// current page worked out again.
void KivoDocsViewPrivate::trackViewport()
{
    const QRect rect(q->horizontalScrollBar()->value(), q->verticalScrollBar()->value(), q->viewport()->width(),
                     q->viewport()->height());
    if (rect == viewport)
        return;
    const bool resized = rect.size() != viewport.size();
    // Stored before layout() runs. New scroll ranges can clamp a scroll bar value, which leads
    // back here through scrollContentsBy(); by then the size matches, so that inner call does not
    // lay out again.
    viewport = rect;
    if (resized) {
        layout();
        if (zoomMode != KivoDocsView::CustomZoom)
            q->viewport()->update();
    }
    updateCurrentPage(false);
}

// Derives the current page from the scroll position in multi-page mode. In single-page mode it
// just picks page 1 when the document has none. The silent flag is handed on to the document.
void KivoDocsViewPrivate::updateCurrentPage(bool silent)
{
    if (!document)
        return;
    if (pageMode == KivoDocsView::MultiPage) {
        // The page lying under a strip 2 pixels high, 40 % down the viewport, counts as current.
        // With the viewport at y = 1000 and 500 high the strip is at 1200. If no page touches it,
        // current stays 0.
        const QRect probe(viewport.x(), viewport.y() + int(viewport.height() * 0.4), viewport.width(), 2);
        int current = 0;
        for (auto it = pageGeometries.constBegin(); it != pageGeometries.constEnd(); ++it) {
            if (it.value().intersects(probe)) {
                current = it.key();
                break;
            }
        }
        if (current != document->currentPage()) {
            blockPageScrolling = true;
            document->setCurrentPage(current, silent);
            blockPageScrolling = false;
        }
    } else if (document->currentPage() == 0) {
        document->setCurrentPage(1, silent);
    }
}

void KivoDocsViewPrivate::onStatusChanged()
{
    // Runs first so that the size and scroll values announced below belong to the new layout.
    layout();
    if (document && document->status() == KivoDocsDocument::Ready) {
        emit q->sizeChanged_doc(q->geometry(), documentSize, q->verticalScrollBar()->minimum(),
                                q->verticalScrollBar()->maximum(), q->verticalScrollBar()->pageStep());
        cachedKind = document->docsType();
    }
    QMutexLocker locker(&cacheMutex);
    q->viewport()->update();
}

void KivoDocsViewPrivate::onCurrentPageChanged(int page)
{
    if (blockPageScrolling)
        return;
    // In single-page mode the rectangles still belong to the page being left, so pageTop() returns
    // 0 for the new one and the view goes to the top before the new page is laid out.
    q->verticalScrollBar()->setValue(int(q->pageTop(page)));
    if (pageMode == KivoDocsView::SinglePage) {
        layout();
        q->viewport()->update();
    }
}

// Drops the connections and the pointer to the document, which is not deleted here. The connection
// from viewUpdate() to onViewUpdate() is among them, so image arrivals cause no repaint until
// bind() makes it again.
void KivoDocsViewPrivate::unbind()
{
    for (const QMetaObject::Connection &connection : qAsConst(connections))
        QObject::disconnect(connection);
    connections.clear();
    document = nullptr;
    // Another document's page is no stand-in.
    lastShownTile = -1;
    lastShown = QImage();
    prefetched.clear();
}

// Replaces the bound document; null just unbinds. The two image signals are connected directly so
// that their slots run while the emitter's data is still valid, and viewUpdate() is queued to move
// the repaint to the view's thread.
void KivoDocsViewPrivate::bind(KivoDocsDocument *doc)
{
    unbind();
    document = doc;
    if (!doc)
        return;
    emit q->documentChanged_doc(doc);
    connections << QObject::connect(doc, &KivoDocsDocument::statusChanged_doc, q, [this]() { onStatusChanged(); })
                << QObject::connect(doc, &KivoDocsDocument::getPageImageFinsh, q, &KivoDocsView::setPageImageCache,
                                    Qt::DirectConnection)
                << QObject::connect(doc, &KivoDocsDocument::getImagePathFinsh, q, &KivoDocsView::setImageCache,
                                    Qt::DirectConnection)
                << QObject::connect(doc, &QObject::destroyed, q, &KivoDocsView::onDocDestoryed)
                << QObject::connect(doc, &KivoDocsDocument::pageCountChanged_doc, q,
                                    [this]() { updateCurrentPage(true); })
                << QObject::connect(doc, &KivoDocsDocument::currentPageChanged_doc, q,
                                    [this](int page) { onCurrentPageChanged(page); })
                << QObject::connect(q, &KivoDocsView::viewUpdate, q, &KivoDocsView::onViewUpdate,
                                    Qt::QueuedConnection);
    // The document may have become Ready before it was bound, in which case no status signal would
    // follow, so its state is taken over at once.
    onStatusChanged();
}

// Records the arrival of a tile and makes room for it. The caller must hold cacheMutex. Eviction
// starts when more than cacheLimit keys are present before the new one is added: with a limit of
// 3, the fifth distinct tile removes the first.
void KivoDocsViewPrivate::storeKey(int tileId)
{
    if (keys.contains(tileId))
        return;
    if (keys.size() > cacheLimit)
        cache.remove(keys.takeFirst());
    keys.append(tileId);
}

KivoDocsView::KivoDocsView(QWidget *parent)
    : QAbstractScrollArea(parent)
    , d(new KivoDocsViewPrivate(this))
{
    d->background = palette().brush(QPalette::Dark);
    // Converts units of 1/72 inch to logical pixels: at 96 dpi the factor is 1.333, so a page 612
    // wide is laid out 816 wide at zoom 1.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        d->resolution = screen->logicalDotsPerInch() / 72.0;
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
    QScroller::grabGesture(this, QScroller::TouchGesture);
    d->trackViewport();
}

KivoDocsView::~KivoDocsView()
{
    // Waits for an image slot that is storing at this moment on another thread. The lock is
    // released at the end of this body, before the member d and the mutex in it are destroyed.
    QMutexLocker locker(&d->cacheMutex);
    d->unbind();
}

void KivoDocsView::setDocsDocument(KivoDocsDocument *document)
{
    if (d->document == document)
        return;
    d->bind(document);
}

KivoDocsDocument *KivoDocsView::document() const
{
    return d->document;
}

KivoDocsView::PageMode KivoDocsView::pageMode() const
{
    return d->pageMode;
}

KivoDocsView::ZoomMode KivoDocsView::zoomMode() const
{
    return d->zoomMode;
}

double KivoDocsView::zoomFactor() const
{
    return d->zoomFactor;
}

int KivoDocsView::pageSpacing() const
{
    return d->pageSpacing;
}

QMargins KivoDocsView::documentMargins() const
{
    return d->margins;
}

// Stores a changed layout setting, lays out again, repaints and announces the new value.
#define KIVO_DOCS_VIEW_SETTER(member, value, changedSignal)                                                            \
    if (d->member == (value))                                                                                          \
        return;                                                                                                        \
    d->member = (value);                                                                                               \
    d->layout();                                                                                                       \
    {                                                                                                                  \
        QMutexLocker locker(&d->cacheMutex);                                                                           \
        viewport()->update();                                                                                          \
    }                                                                                                                  \
    emit changedSignal(value);

void KivoDocsView::setPageMode(KivoDocsView::PageMode mode)
{
    KIVO_DOCS_VIEW_SETTER(pageMode, mode, pageModeChanged_doc)
}

void KivoDocsView::setZoomMode(KivoDocsView::ZoomMode mode)
{
    KIVO_DOCS_VIEW_SETTER(zoomMode, mode, zoomModeChanged_doc)
}

// The factor has an effect in CustomZoom only, and not for types 16 and 1. In the fitting modes it
// is still stored and announced, and applies once the mode changes.
void KivoDocsView::setZoomFactor(double factor)
{
    KIVO_DOCS_VIEW_SETTER(zoomFactor, factor, zoomFactorChanged_doc)
}

void KivoDocsView::setPageSpacing(int spacing)
{
    KIVO_DOCS_VIEW_SETTER(pageSpacing, spacing, pageSpacingChanged_doc)
}

void KivoDocsView::setDocumentMargins(QMargins margins)
{
    KIVO_DOCS_VIEW_SETTER(margins, margins, documentMarginsChanged_doc)
}

#undef KIVO_DOCS_VIEW_SETTER

void KivoDocsView::setBackground(const QBrush &brush)
{
    d->background = brush;
    viewport()->update();
}

// An empty function is replaced by one that returns its argument, because displaySize() calls it
// without a check and calling an empty std::function throws. No layout is started, so the new
// function counts from the next one.
void KivoDocsView::setContentSizeFunction(const std::function<QSizeF(QSizeF)> &function)
{
    d->contentSize = function ? function : [](QSizeF size) { return size; };
}

// Keys and images go together so that the eviction order matches the cache. Clearing the prefetch
// marks lets the neighbours be requested again; the raised cache limit and the last shown image
// stay.
void KivoDocsView::clearImageCache()
{
    QMutexLocker locker(&d->cacheMutex);
    d->keys.clear();
    d->cache.clear();
    d->prefetched.clear();
    viewport()->update();
}

QSizeF KivoDocsView::sourceContentSize() const
{
    if (!d->document || d->document->status() != KivoDocsDocument::Ready)
        return QSizeF();
    return QSizeF(d->document->fileSize());
}

// Size of the column with all pages at the present zoom, whichever page mode is set. The spacing
// is also counted after the last page: two pages of 800 by 600 with margins of 6 and spacing 10
// give 812 by 1232.
QSizeF KivoDocsView::naturalContentSize() const
{
    if (!d->document || d->document->status() != KivoDocsDocument::Ready)
        return QSizeF();
    int widest = 0;
    int height = d->margins.top() + d->margins.bottom();
    const int count = d->document->pageCount();
    for (int page = 1; page <= count; ++page) {
        const QSize size = d->displaySize(page);
        widest = qMax(widest, size.width());
        height += size.height() + d->pageSpacing;
    }
    return QSizeF(d->margins.left() + widest + d->margins.right(), height);
}

double KivoDocsView::pageTop(int page) const
{
    const auto found = d->pageGeometries.constFind(page);
    return found == d->pageGeometries.constEnd() ? 0.0 : found->top();
}

// Tells which page the user is looking at. In multi-page mode this is the topmost visible page, or
// the one after it once no more than half of the viewport is left to the topmost; page 1 is the
// answer when none is visible.
int KivoDocsView::visualPage(bool first) const
{
    if (d->pageMode == SinglePage)
        return d->document ? d->document->currentPage() : 0;
    if (first)
        return 1;
    const QRect &vp = d->viewport;
    int lowest = 0;
    int result = 1;
    for (auto it = d->pageGeometries.constBegin(); it != d->pageGeometries.constEnd(); ++it) {
        const QRect r = it.value();
        if (!r.intersects(vp) || vp.height() <= 0)
            continue;
        int candidate = it.key();
        // With spacing 10, a page from 0 to 1000 and a viewport 600 high at y = 800, the rest is
        // 205 / 600 = 0.34, so the next page counts. At y = 600 it is 0.675 and the page itself
        // counts.
        if (d->pageGeometries.size() > 1
            && (d->pageSpacing * 0.5 + r.y() + r.height() - vp.y()) / vp.height() <= 0.5)
            candidate = it.key() + 1;
        // The hash has no order, so the lowest visible page number is tracked instead of taking
        // the first hit.
        if (lowest == 0 || it.key() < lowest) {
            lowest = it.key();
            result = candidate;
        }
    }
    return result;
}

QSize KivoDocsView::documentSize() const
{
    return d->documentSize;
}

QRect KivoDocsView::pageGeometry(int page) const
{
    return d->pageGeometries.value(page);
}

QRect KivoDocsView::tileGeometry(int tileId) const
{
    return d->tileGeometries.value(tileId);
}

QImage KivoDocsView::cachedImage(int tileId) const
{
    QMutexLocker locker(&d->cacheMutex);
    return d->cache.value(tileId).image;
}

int KivoDocsView::cacheLimit() const
{
    QMutexLocker locker(&d->cacheMutex);
    return d->cacheLimit;
}

void KivoDocsView::setPageImageCache(QString docsId, uint virtualPageNumber, uint width, uint heigth,
                                     unsigned char *buffer)
{
    Q_UNUSED(docsId)
    const int tile = int(virtualPageNumber);
    {
        QMutexLocker locker(&d->cacheMutex);
        d->storeKey(tile);
        // This wraps the caller's buffer without owning it, four bytes per pixel. The copy() below
        // is what allows the buffer to be freed or reused after the slot returns.
        const QImage wrapped(buffer, int(width), int(heigth), QImage::Format_RGBA8888);
        if (buffer && !wrapped.isNull()) {
            d->cache.insert(tile, {wrapped.copy(), d->tileGeometries.value(tile).width()});
        } else {
            KIVO_LOG_ERROR(kViewModule, "[ERROR][%s][%s] get image failed , virtual_num:%u", virtualPageNumber);
        }
    }
    emit viewUpdate();
}

void KivoDocsView::setImageCache(QString docsId, uint virtualPageNumber, uint width, uint heigth, QString path,
                                 bool smallImage)
{
    Q_UNUSED(docsId)
    Q_UNUSED(width)
    Q_UNUSED(heigth)
    const int tile = int(virtualPageNumber);
    // Decoding happens before the lock is taken, so painting does not wait for it. The format is
    // judged from the content, which lets a file with a wrong suffix load.
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    {
        QMutexLocker locker(&d->cacheMutex);
        d->storeKey(tile);
        if (!image.isNull()) {
            // The recorded width of 1 differs from a normal tile width, so painting draws this
            // image and, unless the type is 16, requests one at the shown scale. An existing entry
            // keeps its width, and a small image does not replace it.
            auto cached = d->cache.find(tile);
            if (cached == d->cache.end())
                d->cache.insert(tile, {image, 1});
            else if (!smallImage)
                cached->image = image;
        } else {
            KIVO_LOG_ERROR(kViewModule, "[ERROR][%s][%s] image load falied... %s",
                           reader.errorString().toUtf8().constData());
        }
    }
    emit viewUpdate();
}

void KivoDocsView::onViewUpdate()
{
    viewport()->update();
}

void KivoDocsView::onDocDestoryed()
{
    // Called directly there is no sender and nothing happens. A late signal from a document that
    // has already been replaced must not unbind the present one.
    if (sender() && sender() == d->document)
        d->unbind();
}

void KivoDocsView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), d->background);
    painter.translate(-d->viewport.x(), -d->viewport.y());
    const int visual = visualPage(false);
    KivoDocsDocument *doc = d->document;
    if (!doc)
        return;
    int counted = 0;
    const qreal ratio = devicePixelRatioF();
    // The tiles in view, and the one that fills most of it.
    QList<int> shown;
    int mostVisible = -1;
    qint64 largest = 0;
    for (auto it = d->tileGeometries.constBegin(); it != d->tileGeometries.constEnd(); ++it) {
        const QRect visible = it.value() & d->viewport;
        if (visible.isEmpty())
            continue;
        shown.append(it.key());
        const qint64 area = qint64(visible.width()) * visible.height();
        if (area > largest) {
            largest = area;
            mostVisible = it.key();
        }
    }
    for (auto it = d->tileGeometries.constBegin(); it != d->tileGeometries.constEnd(); ++it) {
        const int tile = it.key();
        const QRect rect = it.value();
        if (!rect.intersects(d->viewport))
            continue;
        if (d->pageMode == SinglePage && tile != doc->currentPage())
            return;
        ++counted;
        painter.fillRect(rect, Qt::white);
        QImage image;
        int recordedWidth = 0;
        bool found = false;
        {
            // The lock covers just the lookup. The QImage copy shares its data, so it stays valid
            // if the entry is evicted while it is being drawn.
            QMutexLocker locker(&d->cacheMutex);
            const auto cached = d->cache.constFind(tile);
            if (cached != d->cache.constEnd()) {
                found = true;
                image = cached->image;
                recordedWidth = cached->width;
            }
        }
        const double sourceWidth = doc->tileSize(tile).width();
        // Device pixels per source unit: a tile 800 wide on a screen with ratio 2 and a source
        // width of 400 is requested at scale 4.
        const double scale = sourceWidth > 0 ? rect.width() * ratio / sourceWidth : 1.0;
        if (!found) {
            doc->requestTileImage(tile, scale);
            // Turned to a page whose image is on its way: the page shown before stays in its
            // place until it comes.
            if (tile == mostVisible && tile != d->lastShownTile && !d->lastShown.isNull())
                painter.drawImage(rect, d->lastShown);
        } else {
            if (tile == mostVisible) {
                d->lastShownTile = tile;
                d->lastShown = image;
            }
            if (d->renderReadyPending) {
                emit renderReady_doc();
                emit visualPageChanged_doc(visual);
                d->renderReadyPending = false;
            }
            painter.drawImage(rect, image);
            // After a zoom the old image is drawn stretched to the new rectangle while one for the
            // new width is requested.
            if (d->cachedKind != 16 && recordedWidth != rect.width())
                doc->requestTileImage(tile, scale);
        }
        const QRect page = d->pageGeometries.value(doc->pageOfTile(tile));
        painter.setPen(Qt::black);
        painter.drawLine(d->viewport.x(), page.bottom(), d->viewport.x() + d->viewport.width(), page.bottom());
    }
    // The neighbours of what is shown are asked for ahead, at the scale they will be shown, so
    // that a page turn finds them drawn; the cache holds them beside the tiles in view.
    QList<int> ahead;
    // Neighbours are the adjoining tile ids that have a rectangle in the present layout. If tiles
    // 4 and 5 are shown, 3 and 6 are asked for.
    for (const int tile : qAsConst(shown)) {
        for (const int next : {tile - 1, tile + 1}) {
            if (d->tileGeometries.contains(next) && !shown.contains(next) && !ahead.contains(next))
                ahead.append(next);
        }
    }
    {
        QMutexLocker locker(&d->cacheMutex);
        // The limit grows and does not shrink again. Two shown tiles and two neighbours raise it
        // from 3 to 4; without that, the neighbours could push out the tiles being shown, which
        // would then be requested again at each paint.
        if (counted + ahead.size() > d->cacheLimit)
            d->cacheLimit = counted + ahead.size();
        for (const int next : qAsConst(ahead)) {
            if (d->cache.contains(next)) {
                d->prefetched.remove(next);
                continue;
            }
            // Already requested but not arrived: without this mark, each repaint would send the
            // same request again.
            if (d->prefetched.contains(next))
                continue;
            d->prefetched.insert(next);
            const double sourceWidth = doc->tileSize(next).width();
            doc->requestTileImage(next, sourceWidth > 0 ? d->tileGeometries.value(next).width() * ratio / sourceWidth : 1.0);
        }
    }
    if (visual != d->lastVisualPage) {
        emit visualPageChanged_doc(visual);
        d->lastVisualPage = visual;
    }
}

// The size signal comes last, so that it carries the document size and scroll values of the new
// layout.
void KivoDocsView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    d->setScrollRanges();
    d->trackViewport();
    emit sizeChanged_doc(geometry(), d->documentSize, verticalScrollBar()->minimum(), verticalScrollBar()->maximum(),
                         verticalScrollBar()->pageStep());
}

// The distances are not needed, since trackViewport() reads the absolute scroll bar values.
void KivoDocsView::scrollContentsBy(int dx, int dy)
{
    Q_UNUSED(dx)
    Q_UNUSED(dy)
    d->trackViewport();
}
