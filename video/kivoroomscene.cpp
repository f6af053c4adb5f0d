/*
 * Gives the meeting scenes their common behaviour: notices and dialogs over the first view, full
 * screen on a double click, and a background that spares the video. Clicks arrive either through
 * the graphics items or, for a page laid over the viewport, through a watcher on that page, and
 * both ways share one timer for the first press. The graphics views inside embedded widgets are
 * looked up once and cached. Both the background painting and the bottom cover read that cache.
 * Event filters on the same widgets drop it when children come or go, and schedule a new cover
 * pass when something moves.
 */
#include "video/kivoroomscene.h"

#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "video/kivovideosourceplayersurface.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QRegion>
#include <QStyleHints>

#include <cmath>

// Derives the id from the object's address, padded to the full pointer width. With 64-bit
// pointers, address 0x1f40 gives "0x0000000000001f40_hud". Showing and hiding compute the same id,
// so it need not be stored, and two living objects cannot share one.
QString kivoHudId(const void *object)
{
    const QString address = QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(object),
                                                       int(sizeof(void *) * 2), 16, QLatin1Char('0'));
    return QStringLiteral("%1_hud").arg(address);
}

KivoRoomScene::KivoRoomScene(QObject *parent)
    : QGraphicsScene(parent)
{
    // The covered band is measured up from the bottom of the scene rectangle, so a new rectangle
    // shifts it for every seat.
    connect(this, &QGraphicsScene::sceneRectChanged, this, &KivoRoomScene::scheduleBottomCover);
}

// Takes back the event filters and the destroyed handlers while the cache they reach into still
// exists.
KivoRoomScene::~KivoRoomScene()
{
    // The embedded widgets go with the graphics scene, after this part of the scene.
    forgetNestedViews();
}

QString KivoRoomScene::hudId() const
{
    return kivoHudId(this);
}

// Null as long as no view shows the scene. The notices and dialogs below then do nothing.
QWidget *KivoRoomScene::firstView() const
{
    const QList<QGraphicsView *> all = views();
    return all.isEmpty() ? nullptr : all.first();
}

namespace {

// Watches every widget of a page (and those that come into it later) for the presses and double
// clicks that reach them, each where it arrives first (a parent also gets the copy its child
// left).
class PageMouseWatch : public QObject
{
public:
    using Handler = std::function<void(QWidget *page, QMouseEvent *event)>;

    // The watcher is a child of the page and dies with it. setHostView also reads the parent to
    // tell whether the watcher belongs to the current page.
    PageMouseWatch(QWidget *page, Handler handler)
        : QObject(page)
        , m_page(page)
        , m_handler(std::move(handler))
    {
        watch(page);
    }

protected:
    // Only observes: it returns false for every event, so the widgets get their clicks as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        // (a widget made with a parent does not always say so as it comes; each says so once
        // polished, before it is first shown, with every widget inside it by then)
        case QEvent::ChildAdded:
        case QEvent::ChildPolished:
            if (QObject *child = static_cast<QChildEvent *>(event)->child(); child->isWidgetType())
                watch(static_cast<QWidget *>(child));
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto *widget = static_cast<QWidget *>(watched);
            auto *mouse = static_cast<QMouseEvent *>(event);
            // A press on a label inside the page is reported for the label, which has no child at
            // that spot. If the label ignores it, the copy that reaches the page finds the label
            // there and is not reported again.
            if (!widget->childAt(mouse->pos()))
                m_handler(m_page, mouse);
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    // May run more than once for the same widget, as when a child is both added and polished. Qt
    // then moves the installed filter to the front instead of adding a second one, so a click is
    // still reported once.
    void watch(QWidget *widget)
    {
        widget->installEventFilter(this);
        for (QWidget *inner : widget->findChildren<QWidget *>())
            inner->installEventFilter(this);
    }

    QWidget *m_page;
    Handler m_handler;
};

} // namespace

// Replaces the click watcher when the view goes away or the page has changed. A page that stays
// keeps its watcher, since a second one would report each press twice.
void KivoRoomScene::setHostView(QGraphicsView *view)
{
    m_hostView = view;
    QWidget *page = overlaidPage();
    if (m_pageWatch && (!view || !page || m_pageWatch->parent() != page))
        delete m_pageWatch.data();
    if (view && page && !m_pageWatch)
        m_pageWatch = new PageMouseWatch(page, [this](QWidget *pressed, QMouseEvent *event) {
            onPageMouseEvent(pressed, event);
        });
    scheduleBottomCover();
}

QGraphicsView *KivoRoomScene::hostView() const
{
    return m_hostView;
}

// Null means that no page lies over the viewport, which switches off the page branches in
// mouseDoubleClickEvent and applyBottomCover. A scene with such a page overrides this.
QWidget *KivoRoomScene::overlaidPage() const
{
    return nullptr;
}

void KivoRoomScene::detachCameraMenu()
{
}

void KivoRoomScene::onViewResize()
{
}

void KivoRoomScene::showTextHUD(QString text, bool isErrorStyle)
{
    if (QWidget *view = firstView())
        KivoIndicatorWrapper::showTextHUD(view, text, QPoint(0, 0), isErrorStyle);
}

void KivoRoomScene::showProgressHUD(QString text)
{
    if (QWidget *view = firstView())
        KivoIndicatorWrapper::showProgressHUD(view, text, hudId());
}

void KivoRoomScene::hideHUD()
{
    KivoIndicatorWrapper::hideHUD(hudId());
}

// Returns null when no view shows the scene. No dialog appears then and the callback is never
// called, so a caller must not wait for it.
QWidget *KivoRoomScene::showDialog(const QString &text, const QStringList &buttons, const QString &title,
                                   const QString &subText, const QString &optionText, const DialogCallback &callback,
                                   bool optionChecked, const QVariantList &buttonGroups)
{
    QWidget *view = firstView();
    if (!view)
        return nullptr;
    KivoIndicatorWrapper::DialogParam param;
    param.titleText = title;
    param.text1 = subText;
    param.checkBoxText = optionText;
    param.optionChecked = optionChecked;
    param.list = buttonGroups;
    return KivoIndicatorWrapper::showDialog(view, text, buttons, callback, param);
}

void KivoRoomScene::hideDialog(QString id)
{
    if (QWidget *view = firstView())
        KivoIndicatorWrapper::hideDialog(view, id);
}

bool KivoRoomScene::handleHotKeyEvent(QString keyString)
{
    Q_UNUSED(keyString);
    return false;
}

void KivoRoomScene::pinchGestureEvent(QPoint centre, double scale, bool finished)
{
    Q_UNUSED(centre);
    Q_UNUSED(scale);
    Q_UNUSED(finished);
}

void KivoRoomScene::swipeGestureEvent(int mouseEvent, int direction, int touchCount, QPoint endPoint)
{
    Q_UNUSED(mouseEvent);
    Q_UNUSED(direction);
    Q_UNUSED(touchCount);
    Q_UNUSED(endPoint);
}

void KivoRoomScene::handleWheelEvent(Qt::KeyboardModifiers modifiers, int delta, QPoint position)
{
    Q_UNUSED(modifiers);
    Q_UNUSED(delta);
    Q_UNUSED(position);
}

// Both double-click paths ask this last, just before they emit fullScreenStateRequest.
bool KivoRoomScene::isFullScreenRequestBlocked()
{
    return false;
}

namespace {

// Whether a graphics view inside the embedded widget shows a proxy widget (an embedded control)
// under the screen position.
bool landsOnNestedControl(QWidget *embedded, const QPoint &screenPos)
{
    // Lets buttons and other controls drawn inside a nested view take quick double clicks without
    // switching to full screen. Only the topmost item under the pointer counts, and views without
    // a scene are passed over.
    const QList<QGraphicsView *> nested = embedded->findChildren<QGraphicsView *>();
    for (QGraphicsView *view : nested) {
        if (!view->scene())
            continue;
        const QPoint local = view->viewport()->mapFromGlobal(screenPos);
        if (qgraphicsitem_cast<QGraphicsProxyWidget *>(view->itemAt(local)))
            return true;
    }
    return false;
}

} // namespace

void KivoRoomScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Starts the timer that the double click is measured against. Presses with other buttons leave
    // it running as it was.
    if (event->button() == Qt::LeftButton)
        m_leftPress.start();
    QGraphicsScene::mousePressEvent(event);
}

void KivoRoomScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    // The first press of the pair went elsewhere (a window that closed under the pointer).
    const bool pressedHere = m_leftPress.isValid()
        && m_leftPress.elapsed() <= qint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    // One press serves one double click. The next one needs a new left press first, whether this
    // one led to full screen or not.
    m_leftPress.invalidate();
    // The page laid over the viewport lies above every item: a double click its widgets left
    // came through it, and was seen where it reached the page.
    QWidget *page = overlaidPage();
    QWidget *port = event->widget();
    if (page && port && page->parentWidget() == port && page->isVisible()
        && page->geometry().contains(port->mapFromGlobal(event->screenPos()))) {
        // onPageMouseEvent has already judged this click, so requesting full screen here as well
        // would send the request twice.
        QGraphicsScene::mouseDoubleClickEvent(event);
        return;
    }
    auto *proxy = qgraphicsitem_cast<QGraphicsProxyWidget *>(itemAt(event->scenePos(), QTransform()));
    QWidget *embedded = proxy ? proxy->widget() : nullptr;
    // A double click that does not hit an embedded widget as the topmost item, or that uses
    // another button, ends here and is not passed on to the items.
    if (!embedded || event->button() != Qt::LeftButton)
        return;
    const QString name = embedded->objectName();
    if ((name == QLatin1String("zoom_widget") || name == QLatin1String("video_seats_view"))
        && pressedHere && !landsOnNestedControl(embedded, event->screenPos()) && !isFullScreenRequestBlocked())
        emit fullScreenStateRequest();
    QGraphicsScene::mouseDoubleClickEvent(event);
}

// The counterpart of the two mouse handlers above for a page that is no graphics item. It receives
// both presses and double clicks from the watcher and uses the same timer.
void KivoRoomScene::onPageMouseEvent(QWidget *page, QMouseEvent *event)
{
    // A watcher may still belong to a page that is no longer the current one; its clicks are
    // ignored.
    if (page != overlaidPage())
        return;
    if (event->type() == QEvent::MouseButtonPress)
        emit pagePressed();
    if (event->button() != Qt::LeftButton)
        return;
    if (event->type() == QEvent::MouseButtonPress) {
        m_leftPress.start();
        return;
    }
    // With a double-click interval of 400 ms, a left press 250 ms ago counts as the first of the
    // pair and one 600 ms ago does not.
    const bool pressedHere = m_leftPress.isValid()
        && m_leftPress.elapsed() <= qint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    m_leftPress.invalidate();
    const QString name = page->objectName();
    if ((name == QLatin1String("zoom_widget") || name == QLatin1String("video_seats_view")) && pressedHere
        && !landsOnNestedControl(page, event->globalPos()) && !isFullScreenRequestBlocked())
        emit fullScreenStateRequest();
}

// Collects, in scene coordinates, the areas that nested viewports paint completely by themselves.
// drawBackground leaves them out, so an area may be listed only if nothing of the background can
// show through it.
QRegion KivoRoomScene::opaqueVideoArea() const
{
    QRegion area;
    const QList<QGraphicsItem *> all = items();
    for (QGraphicsItem *item : all) {
        auto *proxy = qgraphicsitem_cast<QGraphicsProxyWidget *>(item);
        // Only a whole-pixel placement at full opacity, without effects, keeps the embedded pixels
        // as painted.
        if (!proxy || !proxy->widget() || !proxy->isVisible() || proxy->effectiveOpacity() < 1.0
            || proxy->graphicsEffect() || proxy->widget()->graphicsEffect())
            continue;
        // A scaled or rotated proxy is skipped, and so is one at a fraction of a pixel: an offset
        // of 120 qualifies, 120.5 does not, because the edges would then be blended with the
        // background.
        const QTransform placement = proxy->sceneTransform();
        if (placement.type() > QTransform::TxTranslate || placement.dx() != std::floor(placement.dx())
            || placement.dy() != std::floor(placement.dy()))
            continue;
        QWidget *embedded = proxy->widget();
        const QPoint offset(int(placement.dx()), int(placement.dy()));
        const QList<QGraphicsView *> nested = nestedViews(embedded);
        for (QGraphicsView *view : nested) {
            QWidget *port = view->viewport();
            // With this attribute the widget promises to paint all of its pixels. Without it the
            // background may be visible through the viewport and has to be drawn.
            if (!port->testAttribute(Qt::WA_OpaquePaintEvent) || !port->isVisible())
                continue;
            // The viewport's rectangle, clipped by its parents up to the embedded widget; none of
            // them blends it with what lies beneath.
            QRect visible = port->rect();
            bool blended = false;
            // Each round moves the rectangle into the parent's coordinates and cuts it to the
            // parent. A viewport of 400 x 300 in a view at (350, 20) inside an embedded widget of
            // 640 x 480 is left with 290 x 300 at (350, 20). The proxy's offset is added
            // afterwards.
            for (QWidget *inner = port; inner != embedded && inner->parentWidget(); inner = inner->parentWidget()) {
                blended = blended || inner->graphicsEffect();
                visible.translate(inner->pos());
                visible &= inner->parentWidget()->rect();
            }
            if (!blended)
                area += visible.translated(offset);
        }
    }
    return area;
}

QList<QGraphicsView *> KivoRoomScene::nestedViews(QWidget *embedded) const
{
    // A missing entry is created empty here and so fails the comparison below, which fills it. The
    // search through all children thus happens once per embedded widget until forgetNestedViews
    // clears the cache.
    NestedViews &known = m_nestedViews[embedded];
    if (known.embedded != embedded) {
        // Every widget inside tells when a widget comes into it or leaves it.
        auto *watcher = const_cast<KivoRoomScene *>(this);
        known.embedded = embedded;
        known.views.clear();
        known.watched.clear();
        embedded->installEventFilter(watcher);
        known.watched.append(embedded);
        for (QWidget *inner : embedded->findChildren<QWidget *>()) {
            inner->installEventFilter(watcher);
            known.watched.append(inner);
            if (auto *view = qobject_cast<QGraphicsView *>(inner))
                known.views.append(view);
        }
        // A widget that goes takes its entry along (its address may come back for another one).
        QObject::disconnect(known.gone);
        known.gone = connect(embedded, &QObject::destroyed, watcher, [watcher, embedded] {
            watcher->m_nestedViews.remove(embedded);
        });
    }
    // Views deleted since the lookup read as null and are left out, so callers get living views
    // only.
    QList<QGraphicsView *> views;
    for (const QPointer<QGraphicsView> &view : qAsConst(known.views)) {
        if (view)
            views.append(view.data());
    }
    return views;
}

bool KivoRoomScene::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
        // A child that comes or goes may bring or take a nested view, so the whole cache is
        // dropped, filters included. The next call of nestedViews searches again and installs them
        // anew.
        if (static_cast<QChildEvent *>(event)->child()->isWidgetType()) {
            forgetNestedViews();
            scheduleBottomCover();
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        scheduleBottomCover();
        break;
    default:
        break;
    }
    return QGraphicsScene::eventFilter(watched, event);
}

// Negative heights count as 0, and an unchanged height does nothing. A new height is applied at
// once, while changes of geometry go through scheduleBottomCover.
void KivoRoomScene::setBottomCover(int height)
{
    height = qMax(0, height);
    if (height == m_bottomCover)
        return;
    m_bottomCover = height;
    applyBottomCover();
}

int KivoRoomScene::bottomCover() const
{
    return m_bottomCover;
}

void KivoRoomScene::scheduleBottomCover()
{
    // Nothing needs computing while a pass is already waiting, or while there is no band and no
    // seat is still covered by one.
    if (m_bottomCoverScheduled || (m_bottomCover == 0 && !m_seatsCovered))
        return;
    m_bottomCoverScheduled = true;
    // A layout change can send many move and resize events in a row. The queued call merges them
    // into one pass that runs when the new positions are in place.
    QMetaObject::invokeMethod(this, &KivoRoomScene::applyBottomCover, Qt::QueuedConnection);
}

void KivoRoomScene::applyBottomCover()
{
    // Cleared first, so that a change caused by this pass can schedule another one.
    m_bottomCoverScheduled = false;
    const qreal bandTop = sceneRect().bottom() - m_bottomCover;
    bool covered = false;
    // Each embedded widget (an item's, or the page over the host view's viewport) with whether it
    // is shown and how a rectangle of its pixels maps into the scene.
    struct Embedded
    {
        QWidget *widget;
        bool shown;
        std::function<QRectF(const QRectF &)> toScene;
    };
    QList<Embedded> embeddedWidgets;
    const QList<QGraphicsItem *> all = items();
    for (QGraphicsItem *item : all) {
        auto *proxy = qgraphicsitem_cast<QGraphicsProxyWidget *>(item);
        if (proxy && proxy->widget())
            embeddedWidgets.append({proxy->widget(), proxy->isVisible(),
                                    [proxy](const QRectF &rect) { return proxy->mapRectToScene(rect); }});
    }
    QWidget *page = overlaidPage();
    QGraphicsView *host = m_hostView;
    // The page's position is used as viewport coordinates below, which is right only while the
    // viewport is its direct parent.
    if (page && host && page->parentWidget() == host->viewport())
        embeddedWidgets.append({page, page->isVisible(), [page, host](const QRectF &rect) {
                                    return host->mapToScene(rect.translated(page->pos()).toAlignedRect()).boundingRect();
                                }});
    for (const Embedded &embedded : qAsConst(embeddedWidgets)) {
        // (the lookup also makes every widget inside tell when it moves, resizes, comes or goes)
        const QList<QGraphicsView *> nested = nestedViews(embedded.widget);
        for (QGraphicsView *view : nested) {
            auto *overlay = qobject_cast<KivoVideoSourcePlayerSurface *>(view->scene());
            if (!overlay)
                continue;
            qreal height = 0;
            // A hidden seat gets height 0. The test for a positive view height also keeps an empty
            // view out of the division below.
            if (m_bottomCover > 0 && embedded.shown && view->isVisibleTo(embedded.widget) && view->height() > 0) {
                // Example: the scene ends at 720 and the cover is 80, so the band starts at 640. A
                // view 400 pixels high that fills 500 to 700 in the scene reaches 60 into the
                // band, which is 60 * 400 / 200 = 120 of its own pixels. A view that ends at 630
                // gives -10, which is bounded to 0.
                const QRectF place =
                    embedded.toScene(QRectF(QPointF(view->mapTo(embedded.widget, QPoint())), QSizeF(view->size())));
                // in the view's own pixels
                height = qBound<qreal>(0, place.bottom() - bandTop, place.height()) * view->height() / place.height();
            }
            covered = covered || height > 0;
            // Called with 0 as well, so a seat that has moved out of the band loses its former
            // cover.
            overlay->setBottomCover(height);
        }
    }
    m_seatsCovered = covered;
}

// Undoes what nestedViews set up: the destroyed handler of each embedded widget and the filter on
// every widget that still exists. That includes widgets which have since moved elsewhere and
// should no longer report here.
void KivoRoomScene::forgetNestedViews() const
{
    auto *watcher = const_cast<KivoRoomScene *>(this);
    for (const NestedViews &known : qAsConst(m_nestedViews)) {
        QObject::disconnect(known.gone);
        for (const QPointer<QWidget> &widget : known.watched) {
            if (widget)
                widget->removeEventFilter(watcher);
        }
    }
    m_nestedViews.clear();
}

void KivoRoomScene::drawBackground(QPainter *painter, const QRectF &rect)
{
    const QBrush brush = backgroundBrush();
    if (brush.style() == Qt::NoBrush)
        return;
    // Rounded outwards to whole pixels, so partly exposed pixels at the edge are filled too. What
    // remains after the subtraction is painted piece by piece, and the video areas are not painted
    // over before their views draw them.
    QRegion uncovered(rect.toAlignedRect());
    // The views' pixels line up with the scene's only without scaling.
    if (painter->worldTransform().type() <= QTransform::TxTranslate)
        uncovered -= opaqueVideoArea();
    for (const QRect &part : uncovered)
        painter->fillRect(part, brush);
}
