/*
 * Shows a scene under two floating bars and keeps its area fitted to the view. Resizes and the
 * content setters end in resizeInner(), which takes the area from contentSize(), gives it to the
 * view and the scene, and then may ask for scroll positions to be published. The press,
 * double-click and focus-out handlers between them arm a click replay and save positions; the next
 * mouse release carries it out with a synthetic press and release. A function that callWhenReady()
 * cannot run yet is kept for resizeEvent().
 */
#include "courseware/kivocoursewarecanvasview.h"

#include "platform/kivoutils/kivofloatscrollbar.h"
#include "platform/kivowhiteboard/kivowhiteboardcanvas.h"
#include "platform/oscompat/kivolog.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace {

const char *const kModule = "Canvas";
constexpr int kBarThickness = 6;
// Both sides must be larger than this: 101 x 101 is enough, 100 x 500 is not.
constexpr int kReadySide = 100;

// The first eligible inner resize of any canvas view in the program publishes both positions.
bool s_firstSync = true;

// The event is handled before this returns, so it can live on the stack and its effects are in
// place for the next call.
void sendMouse(QWidget *target, QEvent::Type type, const QPointF &local, const QPointF &window, const QPointF &screen,
               Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, local, window, screen, button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

KivoCoursewareCanvasView::KivoCoursewareCanvasView(QWidget *parent)
    : QGraphicsView(parent)
{
    setObjectName(QStringLiteral("canvas"));
    setStyleSheet(QStringLiteral("#canvas { background: transparent; border: none; }"));
    setAttribute(Qt::WA_TranslucentBackground);
    setContextMenuPolicy(Qt::NoContextMenu);
    // The floating bars stand in for the view's own, which scroll the content underneath.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content's corner is the view's corner, whatever the sizes: a drawing shows where it
    // was drawn.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Creates both bars, disabled; the zeros set neither range nor page step. resizeInner() uses
    // the two pointers without a null check once sync is on, so they must exist from here on.
    enableScrollBar(Qt::Vertical, false, 0, 0, 0);
    enableScrollBar(Qt::Horizontal, false, 0, 0, 0);
}

KivoCoursewareCanvasView::~KivoCoursewareCanvasView()
{
    m_savedPositions.clear();
    m_pendingReady = nullptr;
}

void KivoCoursewareCanvasView::enableScrollBar(Qt::Orientation orient, bool enable, int min, int max, int pageStep)
{
    const bool vertical = orient == Qt::Vertical;
    // A reference to the member pointer, so that a bar created below lands in the right field.
    // Later calls find it set and only change the existing bar.
    KivoFloatScrollBar *&bar = vertical ? m_verticalBar : m_horizontalBar;
    if (!bar) {
        bar = new KivoFloatScrollBar(orient, this, QStringLiteral("floatscrollbar_room"));
        bar->installEventFilter(this);
        if (vertical)
            bar->setFixedWidth(kBarThickness);
        else
            bar->setFixedHeight(kBarThickness);
    }
    bar->setOrientation(orient);
    (vertical ? m_verticalEnabled : m_horizontalEnabled) = enable;
    bar->enableScroll(enable);
    // Nothing connected to the bar hears of the changes made here. The former blocking state is
    // put back afterwards, so a caller's own blocking survives.
    const bool blocked = bar->blockSignals(true);
    // (0, 1200) is taken, while (0, 0) and also (-50, 0) leave the former range in place.
    if (max != 0 && max != min)
        bar->setRange(min, max);
    if (pageStep != 0)
        bar->setPageStep(pageStep);
    bar->blockSignals(blocked);
    if (vertical)
        KIVO_LOG(kModule, "[%s][%s] orient: vertical, enable: %d, max: %d, step: %d", int(enable), max, pageStep);
    else
        KIVO_LOG(kModule, "[%s][%s] orient: horizontal, enable: %d, max: %d, step: %d", int(enable), max, pageStep);
}

bool KivoCoursewareCanvasView::isScrollBarEnabled(Qt::Orientation orient) const
{
    return orient == Qt::Vertical ? m_verticalEnabled : m_horizontalEnabled;
}

KivoFloatScrollBar *KivoCoursewareCanvasView::scrollBar(Qt::Orientation orient) const
{
    return orient == Qt::Vertical ? m_verticalBar : m_horizontalBar;
}

void KivoCoursewareCanvasView::enableScrollSync(bool on)
{
    m_syncEnabled = on;
}

// Emits nothing while sync is off, even when onlyIfEnabled is false.
void KivoCoursewareCanvasView::syncScrollValue(Qt::Orientation orient, bool onlyIfEnabled)
{
    if (!m_syncEnabled || (onlyIfEnabled && !isScrollBarEnabled(orient)))
        return;
    emit scrollValueSyncRequest(orient);
}

// One orientation is remembered: a second call replaces the first.
void KivoCoursewareCanvasView::forceScrollValueSync(Qt::Orientation orient)
{
    m_forcedSync = true;
    m_forcedOrientation = orient;
}

void KivoCoursewareCanvasView::adjustContentSize()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    resizeInner(false);
}

// When everything is in place, fn runs inside this call. Otherwise it is stored, so an empty fn
// given then cancels the one waiting.
void KivoCoursewareCanvasView::callWhenReady(std::function<void(QGraphicsScene *)> fn)
{
    if (scene() && m_ready && !isHidden()) {
        if (fn)
            fn(scene());
        return;
    }
    m_pendingReady = std::move(fn);
}

bool KivoCoursewareCanvasView::isReady() const
{
    return m_ready;
}

// Also false when there is no scene or the scene is not a KivoWhiteboardCanvas.
bool KivoCoursewareCanvasView::isDrawingText() const
{
    auto *canvas = qobject_cast<KivoWhiteboardCanvas *>(scene());
    return canvas && canvas->isDrawingText();
}

void KivoCoursewareCanvasView::handClearDragRect()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    viewport()->setFocus(Qt::OtherFocusReason);
    // Lets events that are already queued run before the release is sent.
    QCoreApplication::processEvents();
    const QPointF at(1, 1);
    // Sent to the viewport, this release passes through mouseReleaseEvent() too, where a pending
    // click replay is carried out as well.
    sendMouse(viewport(), QEvent::MouseButtonRelease, at, at, at, Qt::NoButton, Qt::NoButton);
}

// The viewport is a widget of its own, so the attribute is set on both it and the view.
void KivoCoursewareCanvasView::setTextEditing(bool editing)
{
    m_textEditing = editing;
    setAttribute(Qt::WA_InputMethodEnabled, editing);
    viewport()->setAttribute(Qt::WA_InputMethodEnabled, editing);
}

bool KivoCoursewareCanvasView::isTextEditing() const
{
    return m_textEditing;
}

// Pending makes the next release replay a click; armed makes a later loss of focus set pending
// again. Calling this with false is the only way armed is cleared.
void KivoCoursewareCanvasView::enableSimulateClick(bool on)
{
    m_clickReplayArmed = on;
    m_clickReplayPending = on;
}

// ignoreSync holds back only the one-time first publication; a forced one still goes out.
void KivoCoursewareCanvasView::resizeInner(bool ignoreSync)
{
    KIVO_LOG(kModule, "[%s][%s] ignore sync: %d, vertical: %d, horizontal: %d, size: (%d * %d)", int(ignoreSync),
             int(m_verticalEnabled), int(m_horizontalEnabled), width(), height());
    // With sync on, the floating bars stay silent while the area changes, so that a new layout is
    // not reported as scrolling.
    const bool verticalBlocked = m_syncEnabled ? m_verticalBar->blockSignals(true) : false;
    const bool horizontalBlocked = m_syncEnabled ? m_horizontalBar->blockSignals(true) : false;
    const QRect area(QPoint(0, 0), contentSize());
    // The view scrolls over its own area: a canvas shown by another view too (another window
    // of the same courseware) gets that view's area as well, which must not move this one's
    // drawings (a smaller area would be centred here, a larger one scrolled).
    setSceneRect(area);
    if (auto *canvas = qobject_cast<KivoWhiteboardCanvas *>(scene())) {
        canvas->setSceneRect(area);
        canvas->setViewSize(size());
    } else if (scene()) {
        scene()->setSceneRect(area);
    }
    if (m_syncEnabled) {
        m_verticalBar->blockSignals(verticalBlocked);
        m_horizontalBar->blockSignals(horizontalBlocked);
    }

    if (!ignoreSync && m_syncEnabled && s_firstSync) {
        // Cleared before the signals go out, so a slot that resizes the view again does not enter
        // this branch a second time.
        s_firstSync = false;
        if (m_verticalEnabled)
            emit scrollValueSyncRequest(Qt::Vertical);
        if (m_horizontalEnabled)
            emit scrollValueSyncRequest(Qt::Horizontal);
    } else if (m_forcedSync) {
        // Depends on neither m_syncEnabled nor ignoreSync.
        emit scrollValueSyncRequest(m_forcedOrientation);
    }
}

void KivoCoursewareCanvasView::setContentPages(Qt::Orientation orient, int pages)
{
    (orient == Qt::Vertical ? m_verticalPages : m_horizontalPages) = qMax(0, pages);
    // Passing true saves the one-time publication for a resize of the view or adjustContentSize().
    resizeInner(true);
}

void KivoCoursewareCanvasView::setContentExtent(Qt::Orientation orient, int pixels)
{
    (orient == Qt::Vertical ? m_verticalExtent : m_horizontalExtent) = qMax(0, pixels);
    resizeInner(true);
}

// Pages win over the pixel extent, and the result is never smaller than the view. For an 800 x 600
// view, 3 vertical pages give 800 x 1800; with 0 pages an extent of 1500 gives 800 x 1500, and one
// of 400 still gives 800 x 600.
QSize KivoCoursewareCanvasView::contentSize() const
{
    const int w = m_horizontalPages > 0 ? m_horizontalPages * width() : m_horizontalExtent;
    const int h = m_verticalPages > 0 ? m_verticalPages * height() : m_verticalExtent;
    return QSize(qMax(width(), w), qMax(height(), h));
}

// Sees the bars' events because enableScrollBar() installs it on them. Hover is only reported; the
// event then goes on to the base class.
bool KivoCoursewareCanvasView::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::HoverEnter || type == QEvent::HoverLeave) {
        const bool hover = type == QEvent::HoverEnter;
        if (watched == m_verticalBar)
            emit scrollBarHoverStateChanged(Qt::Vertical, hover);
        else if (watched == m_horizontalBar)
            emit scrollBarHoverStateChanged(Qt::Horizontal, hover);
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// mouseReleaseEvent() reads these by index, so the order local, window, screen must stay.
void KivoCoursewareCanvasView::savePositions(const QMouseEvent *event)
{
    m_savedPositions = {event->localPos(), event->windowPos(), event->screenPos()};
}

void KivoCoursewareCanvasView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base class goes first, so that isDrawingText() below already reflects this double click.
    QGraphicsView::mouseDoubleClickEvent(event);
    auto *canvas = qobject_cast<KivoWhiteboardCanvas *>(scene());
    if (canvas && canvas->isDrawingText()) {
        m_clickReplayArmed = true;
        m_clickReplayPending = true;
        savePositions(event);
    }
}

void KivoCoursewareCanvasView::mousePressEvent(QMouseEvent *event)
{
    QGraphicsView::mousePressEvent(event);
    // Tested before a right press arms the replay below, so such a press saves its own position
    // only if a replay was already pending.
    if (m_clickReplayPending)
        savePositions(event);
    if (event->button() == Qt::RightButton) {
        m_clickReplayArmed = true;
        m_clickReplayPending = true;
    }
}

void KivoCoursewareCanvasView::focusOutEvent(QFocusEvent *event)
{
    QGraphicsView::focusOutEvent(event);
    // Brings the replay back after an earlier release has used it up.
    if (m_clickReplayArmed)
        m_clickReplayPending = true;
}

void KivoCoursewareCanvasView::mouseReleaseEvent(QMouseEvent *event)
{
    QGraphicsView::mouseReleaseEvent(event);
    if (!m_clickReplayPending)
        return;
    // Cleared before anything is sent: the synthetic release comes back into this method and would
    // otherwise replay without end. The synthetic press also finds it cleared and leaves the saved
    // positions alone.
    m_clickReplayPending = false;
    // Without saved positions, the click is replayed where this release happened.
    const QPointF local = m_savedPositions.size() > 0 ? m_savedPositions.at(0) : event->localPos();
    const QPointF window = m_savedPositions.size() > 1 ? m_savedPositions.at(1) : event->windowPos();
    const QPointF screen = m_savedPositions.size() > 2 ? m_savedPositions.at(2) : event->screenPos();
    QWidget *target = viewport();
    target->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    sendMouse(target, QEvent::MouseButtonPress, local, window, screen, Qt::LeftButton, Qt::LeftButton);
    sendMouse(target, QEvent::MouseButtonRelease, local, window, screen, Qt::NoButton, Qt::NoButton);
}

void KivoCoursewareCanvasView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Ignored first, so that on the early return the key travels on to the parent widget
        // instead of scrolling this view. If an item has the focus, the base class passes the key
        // to it.
        event->ignore();
        if (scene() && !scene()->focusItem())
            return;
        break;
    default:
        break;
    }
    QGraphicsView::keyPressEvent(event);
}

void KivoCoursewareCanvasView::resizeEvent(QResizeEvent *event)
{
    // The new area is set first, so that the base class works out its scroll ranges from it.
    resizeInner(false);
    QGraphicsView::resizeEvent(event);
    if (width() > kReadySide && height() > kReadySide) {
        // Stays true from here on, even if the view shrinks again.
        m_ready = true;
        std::function<void(QGraphicsScene *)> pending;
        // Taken out of the member before it runs, so that a later resize does not run it again.
        std::swap(pending, m_pendingReady);
        if (pending && scene() && !isHidden())
            pending(scene());
    }
}

void KivoCoursewareCanvasView::showEvent(QShowEvent *event)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // On show the base view centres itself on the point it kept from an earlier layout, which
    // may lie pages away once the view was hidden behind another courseware; the content stays
    // where the bars (the room's position) had it.
    const int horizontal = horizontalScrollBar()->value();
    const int vertical = verticalScrollBar()->value();
    QGraphicsView::showEvent(event);
    if (!scene())
        return;
    horizontalScrollBar()->setValue(horizontal);
    verticalScrollBar()->setValue(vertical);
}
