#pragma once
// The view in which a courseware's whiteboard canvas is shown, drawn on and scrolled. It keeps
// the canvas's scene rectangle equal to the content (its own size, or the pages or document
// length it is given) and the canvas's view size equal to its own size, and scrolls over that
// area of its own with the content's corner at its corner (another view of the same canvas, of
// another size, moves nothing here), carries two floating scroll
// bars whose hover it reports, decides when a scroll position must be published, defers work
// until it has a usable size, and repairs a drawing state that a right click, a text edit or a
// lost focus leaves behind by replaying a left click.

#include <QGraphicsView>
#include <QPointF>
#include <QSize>
#include <QVector>

#include <functional>

class KivoFloatScrollBar;

class KivoCoursewareCanvasView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit KivoCoursewareCanvasView(QWidget *parent = nullptr);
    ~KivoCoursewareCanvasView() override;

    // Enables or disables the floating bar of that orientation; a range is taken when max is
    // not 0 and differs from min, a page step when it is not 0.
    void enableScrollBar(Qt::Orientation orient, bool enable, int min, int max, int pageStep);
    bool isScrollBarEnabled(Qt::Orientation orient) const;
    KivoFloatScrollBar *scrollBar(Qt::Orientation orient) const;
    void enableScrollSync(bool on);
    // Asks for the scroll position to be published (with onlyIfEnabled, only for an enabled bar).
    void syncScrollValue(Qt::Orientation orient, bool onlyIfEnabled);
    // From now on every inner resize asks for that orientation's position to be published.
    void forceScrollValueSync(Qt::Orientation orient);
    void adjustContentSize();
    // The canvas's content beyond the view: a number of view-sized pages, or a length in pixels
    // (a shown document's), in that direction; the canvas scrolls over it with the bars, so that
    // each page or part of the document keeps its own drawings. 0 pages and 0 pixels: the view.
    void setContentPages(Qt::Orientation orient, int pages);
    void setContentExtent(Qt::Orientation orient, int pixels);
    QSize contentSize() const;
    // Runs fn with the scene once the view has a scene, a usable size and is not hidden; a later
    // call replaces a function still waiting.
    void callWhenReady(std::function<void(QGraphicsScene *)> fn);
    bool isReady() const;
    // A text item of the canvas is being edited.
    bool isDrawingText() const;
    // Ends a selection rectangle the canvas may still be dragging.
    void handClearDragRect();
    // Arms (or disarms) the left-click replay after the next release.
    void enableSimulateClick(bool on);
    void resizeInner(bool ignoreSync);
    // Text may be typed into the canvas (input methods reach the view).
    void setTextEditing(bool editing);
    bool isTextEditing() const;

signals:
    void scrollValueSyncRequest(Qt::Orientation orient);
    void scrollBarHoverStateChanged(Qt::Orientation orient, bool hover);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void savePositions(const QMouseEvent *event);

    bool m_verticalEnabled = false;
    bool m_horizontalEnabled = false;
    bool m_syncEnabled = false;
    bool m_forcedSync = false;
    Qt::Orientation m_forcedOrientation = Qt::Vertical;
    std::function<void(QGraphicsScene *)> m_pendingReady;
    bool m_ready = false;
    KivoFloatScrollBar *m_horizontalBar = nullptr;
    KivoFloatScrollBar *m_verticalBar = nullptr;
    bool m_clickReplayArmed = false;
    bool m_clickReplayPending = false;
    QVector<QPointF> m_savedPositions;
    bool m_textEditing = false;
    int m_horizontalPages = 0;
    int m_verticalPages = 0;
    int m_horizontalExtent = 0;
    int m_verticalExtent = 0;
};
