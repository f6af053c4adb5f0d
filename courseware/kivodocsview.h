#pragma once
// A scroll area that lays the pages of a document's current sub-file out in one column, paints
// the tile images it has (white placeholders for the others, which it requests at the scale they
// are shown; the first of them shows the page painted before instead, so that a page turned to
// replaces the old one only once it is drawn), asks for the neighbours of the tiles in view
// ahead, keeps a small first-in first-out image cache (room for those neighbours too), and tells its owner the page the
// user looks at and how large the content is. Images arrive on the document library's thread
// and are stored under the cache lock; repaints go through the GUI thread.

#include <QAbstractScrollArea>
#include <QBrush>
#include <QImage>
#include <QMargins>
#include <QRect>
#include <QScopedPointer>
#include <QSizeF>

#include <functional>

class KivoDocsDocument;
class KivoDocsViewPrivate;

class KivoDocsView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    enum PageMode { SinglePage = 0, MultiPage = 1 };
    Q_ENUM(PageMode)
    enum ZoomMode { CustomZoom = 0, FitToWidth = 1, FitInView = 2 };
    Q_ENUM(ZoomMode)

    explicit KivoDocsView(QWidget *parent = nullptr);
    ~KivoDocsView() override;

    void setDocsDocument(KivoDocsDocument *document);
    KivoDocsDocument *document() const;
    PageMode pageMode() const;
    ZoomMode zoomMode() const;
    double zoomFactor() const;
    int pageSpacing() const;
    QMargins documentMargins() const;
    void setPageSpacing(int spacing);
    void setDocumentMargins(QMargins margins);
    void setBackground(const QBrush &brush);
    void setContentSizeFunction(const std::function<QSizeF(QSizeF)> &function);
    void clearImageCache();
    QSizeF sourceContentSize() const;
    QSizeF naturalContentSize() const;
    double pageTop(int page) const;
    int visualPage(bool first) const;

    // Layout and cache state, for the owner and for checks.
    QSize documentSize() const;
    QRect pageGeometry(int page) const;
    QRect tileGeometry(int tileId) const;
    // The cached image of a tile; null when none.
    QImage cachedImage(int tileId) const;
    int cacheLimit() const;

public slots:
    void setPageMode(KivoDocsView::PageMode mode);
    void setZoomMode(KivoDocsView::ZoomMode mode);
    void setZoomFactor(double factor);
    void setPageImageCache(QString docsId, uint virtualPageNumber, uint width, uint heigth, unsigned char *buffer);
    void setImageCache(QString docsId, uint virtualPageNumber, uint width, uint heigth, QString path, bool smallImage);
    void onViewUpdate();
    void onDocDestoryed();

signals:
    void documentChanged_doc(KivoDocsDocument *document);
    void pageModeChanged_doc(KivoDocsView::PageMode mode);
    void zoomModeChanged_doc(KivoDocsView::ZoomMode mode);
    void zoomFactorChanged_doc(double factor);
    void pageSpacingChanged_doc(int spacing);
    void documentMarginsChanged_doc(QMargins margins);
    void renderReady_doc();
    void visualPageChanged_doc(int page);
    void viewUpdate();
    void sizeChanged_doc(QRect viewRect, QSize contentSize, int scrollMin, int scrollMax, int scrollStep);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class KivoDocsViewPrivate;
    QScopedPointer<KivoDocsViewPrivate> d;
};
