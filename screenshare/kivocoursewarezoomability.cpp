/*
 * Places the courseware widget in a scroll area and turns scene events, hot keys and direct calls
 * into changes of one shared zoom state. A changed scale reaches the screen through applyScale(),
 * which either resizes the content or scales the watched item, depending on the scroll mode.
 * Resizing the frame works in two stages: the event filter sets the plain size at once, and a
 * queued slot applies the scale afterwards. Scroll positions are restored by one-shot handlers on
 * the range changes of the scroll bars.
 */
#include "screenshare/kivocoursewarezoomability.h"

#include "courseware/kivocoursewarecanvasview.h"
#include "courseware/kivocoursewaremodel.h"
#include "courseware/kivocoursewarewidget.h"
#include "platform/kivoutils/kivofloatscrollbar.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivowindowwatermark.h"
#include "platform/oscompat/kivolog.h"

#include <QEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
constexpr const char *kCoursewareZoomModule = "Courseware";
} // namespace

KivoCoursewareZoomAbility::KivoCoursewareZoomAbility(bool watermark)
    : QWidget(nullptr)
{
    setObjectName(QStringLiteral("zoom_widget"));
    // The widget filters its own events too, so eventFilter() sees a Resize before the normal
    // handler does.
    installEventFilter(this);
    QString style;
    if (KivoThemer::instance()->queryStyleSheet(objectName(), style))
        setStyleSheet(style);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_area = new QScrollArea(this);
    m_area->setWidgetResizable(true);
    layout->addWidget(m_area);

    m_content = new KivoCoursewareWidget(m_area);
    m_area->setWidget(m_content);
    connect(m_content, &KivoCoursewareWidget::zoomRestoreRequested, this, &KivoCoursewareZoomAbility::reset,
            Qt::UniqueConnection);

    if (watermark) {
        m_watermark = new KivoWindowWatermark(this);
        m_watermark->setMaxRowWidth(380);
        m_watermark->setRotateAngle(-10);
        m_watermark->setSpacing(320, 280);
    }
}

KivoCoursewareZoomAbility::~KivoCoursewareZoomAbility()
{
    KIVO_LOG(kCoursewareZoomModule, "[%s][%s] entry");
    // The item can be destroyed before this widget; the QPointer is then null and there is no
    // filter to remove.
    if (m_item)
        m_item->removeEventFilter(this);
}

void KivoCoursewareZoomAbility::attachContentItem(QObject *item)
{
    // Passing null just detaches the old item. The current scale is not applied to a new item
    // here; that waits for the next applyScale() or resize.
    if (m_item == item)
        return;
    if (m_item)
        m_item->removeEventFilter(this);
    m_item = item;
    if (item)
        item->installEventFilter(this);
}

QObject *KivoCoursewareZoomAbility::contentItem() const
{
    return m_item;
}

KivoCoursewareWidget *KivoCoursewareZoomAbility::contentWidget() const
{
    return m_content;
}

QScrollArea *KivoCoursewareZoomAbility::scrollArea() const
{
    return m_area;
}

KivoWindowWatermark *KivoCoursewareZoomAbility::watermark() const
{
    return m_watermark;
}

void KivoCoursewareZoomAbility::enableZoom(bool enable)
{
    // Gates only the hot keys and the item's events. The current scale stays, and zoomIn(),
    // zoomOut(), jumpToScale() and reset() still work when called directly.
    m_zoomEnabled = enable;
}

bool KivoCoursewareZoomAbility::isZoomEnabled() const
{
    return m_zoomEnabled;
}

void KivoCoursewareZoomAbility::setPanEnabledChecker(const PanChecker &checker)
{
    m_panChecker = checker;
}

void KivoCoursewareZoomAbility::registerContentSizeFunc(const ContentSizeFunc &func)
{
    m_contentSizeFunc = func;
    // With an empty function registered, the size passes through unchanged.
    m_content->setContentSizeFunction([this](QSizeF size) {
        return m_contentSizeFunc ? m_contentSizeFunc(size) : size;
    });
}

double KivoCoursewareZoomAbility::scale() const
{
    return m_state.scale;
}

bool KivoCoursewareZoomAbility::isZoomed() const
{
    return m_state.isZoomed();
}

bool KivoCoursewareZoomAbility::handleHotKey(const QString &key)
{
    if (!m_zoomEnabled)
        return false;
    // The key counts as handled even if the scale is already at its limit and zoomIn() changes
    // nothing.
    if (key == QLatin1String("Ctrl++") || key == QLatin1String("Ctrl+=")) {
        // The anchor has to be set before the step, because zoomIn() applies the new scale right
        // away.
        m_state.anchorAtSceneCentre(m_item);
        zoomIn();
        return true;
    }
    if (key == QLatin1String("Ctrl+-")) {
        m_state.anchorAtSceneCentre(m_item);
        zoomOut();
        return true;
    }
    if (key == QLatin1String("Ctrl+0")) {
        reset();
        return true;
    }
    return false;
}

void KivoCoursewareZoomAbility::jumpToScale(double value)
{
    if (!KivoZoomState::isInRange(value))
        return;
    // Unlike the step methods, this goes on to applyScale() even if the value equals the current
    // scale, so scaleValueChanged() is emitted then as well.
    m_state.anchorAtSceneCentre(m_item);
    m_state.setScale(value);
    applyScale();
}

void KivoCoursewareZoomAbility::zoomIn()
{
    // When the state reports no step, nothing is resized and no signal goes out.
    if (m_state.stepIn())
        applyScale();
}

void KivoCoursewareZoomAbility::zoomOut()
{
    if (m_state.stepOut())
        applyScale();
}

void KivoCoursewareZoomAbility::reset()
{
    if (m_state.toMinimum())
        applyScale();
}

void KivoCoursewareZoomAbility::saveScrollRatio()
{
    m_state.saveScrollRatio(m_area);
}

void KivoCoursewareZoomAbility::setScrollMode(bool on)
{
    if (m_scrollMode == on)
        return;
    if (!on) {
        // Divides the zoom back out of the content: 1600x900 at scale 2.0 becomes 800x450. From
        // here on the item carries the magnification instead.
        const QSize size(qRound(m_content->width() / m_state.scale), qRound(m_content->height() / m_state.scale));
        m_area->setFixedSize(size);
        m_content->setFixedSize(size);
    } else {
        // Puts the item back to 1.0 first; otherwise its scale and the enlarged content would
        // multiply.
        m_state.scaleItem(m_item, KivoZoomState::Minimum);
    }
    // Has to change before applyScale(), which picks its branch by this flag.
    m_scrollMode = on;
    applyScale();
}

bool KivoCoursewareZoomAbility::isScrollMode() const
{
    return m_scrollMode;
}

void KivoCoursewareZoomAbility::applyScale()
{
    // Our own resizing scrolls the courseware: that must not reach the room as a member's scroll.
    m_content->suspendLocalScrollSync();
    updateScrollBarPolicy();
    // Receivers run before the content or item has its new size, and while the local scroll sync
    // is still suspended.
    emit scaleValueChanged(m_state.scale);
    if (m_scrollMode) {
        // Connected before the resize, since the resize is what makes the scroll ranges change.
        connectScrollRestore();
        m_content->setFixedSize(m_state.rescaled(m_content->size()));
    } else {
        m_state.scaleItem(m_item, m_state.scale);
    }
    // Pairs with the suspend call above; an early return added in between would leave the sync
    // suspended.
    m_content->resumeLocalScrollSync();
}

void KivoCoursewareZoomAbility::updateScrollBarPolicy()
{
    if (m_scrollMode)
        m_state.applyScrollBarPolicy(m_area);
}

void KivoCoursewareZoomAbility::connectScrollRestore()
{
    // Unique, so several zoom steps before a range change still leave one handler per bar.
    connect(m_area->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            &KivoCoursewareZoomAbility::onHoriScrollRangeChanged, Qt::UniqueConnection);
    connect(m_area->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &KivoCoursewareZoomAbility::onVeriScrollRangeChanged, Qt::UniqueConnection);
}

void KivoCoursewareZoomAbility::onHoriScrollRangeChanged(int min, int max)
{
    Q_UNUSED(min)
    QScrollBar *bar = m_area->horizontalScrollBar();
    // Works once per connection: later range changes must not pull the bar back to the saved
    // position until a zoom or resize connects it again.
    disconnect(bar, &QScrollBar::rangeChanged, this, &KivoCoursewareZoomAbility::onHoriScrollRangeChanged);
    m_state.restoreBar(bar, max, Qt::Horizontal);
}

void KivoCoursewareZoomAbility::onVeriScrollRangeChanged(int min, int max)
{
    Q_UNUSED(min)
    QScrollBar *bar = m_area->verticalScrollBar();
    disconnect(bar, &QScrollBar::rangeChanged, this, &KivoCoursewareZoomAbility::onVeriScrollRangeChanged);
    m_state.restoreBar(bar, max, Qt::Vertical);
}

void KivoCoursewareZoomAbility::onUpdateAfterResize()
{
    // The next Resize event makes this connection again.
    disconnect(this, &KivoCoursewareZoomAbility::updateAfterResize, this,
               &KivoCoursewareZoomAbility::onUpdateAfterResize);
    if (m_scrollMode) {
        connectScrollRestore();
        // Starts from the frame's own size, not the content's, so rounding does not build up over
        // repeated resizes. The product is cut to whole pixels: a width of 801 at 1.25 gives 1001.
        const QSize scaled(int(width() * m_state.scale), int(height() * m_state.scale));
        // While zoomed, the area keeps the frame's size and the larger content scrolls in it: an
        // 800x600 frame at 1.5 holds a 1200x900 content.
        if (!isZoomed())
            m_area->setFixedSize(scaled);
        m_content->setFixedSize(scaled);
    } else {
        m_state.scaleItem(m_item, m_state.scale);
    }
    const QScrollBar *horizontal = m_area->horizontalScrollBar();
    const QScrollBar *vertical = m_area->verticalScrollBar();
    // Called directly because rangeChanged does not come if the range stayed the same. The calls
    // also drop the connections made above if they are still waiting.
    onHoriScrollRangeChanged(horizontal->minimum(), horizontal->maximum());
    onVeriScrollRangeChanged(vertical->minimum(), vertical->maximum());
}

bool KivoCoursewareZoomAbility::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this) {
        if (event->type() == QEvent::Resize) {
            const QSize newSize = static_cast<QResizeEvent *>(event)->size();
            // Area and content first get the unscaled size; the queued slot then enlarges the
            // content or rescales the item.
            m_area->setFixedSize(newSize);
            m_content->setFixedSize(newSize);
            // Queued, so the scaling runs only after the current resize has been handled; unique,
            // so a burst of resizes does not stack connections.
            connect(this, &KivoCoursewareZoomAbility::updateAfterResize, this,
                    &KivoCoursewareZoomAbility::onUpdateAfterResize,
                    Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
            emit updateAfterResize(QPrivateSignal());
        }
        return QWidget::eventFilter(watched, event);
    }
    // With zoom off, the item's events pass through untouched.
    if (watched == m_item && m_item && m_zoomEnabled && filterItemEvent(event))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool KivoCoursewareZoomAbility::filterItemEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
        // At 1.0 there is nothing to drag, so cursor and start point stay as they are. The press
        // is still passed on, so the courseware gets its clicks.
        if (m_state.scale > KivoZoomState::Minimum) {
            m_savedCursor = cursor();
            setCursor(Qt::OpenHandCursor);
            m_state.dragStart = static_cast<QGraphicsSceneMouseEvent *>(event)->pos();
        }
        return false;
    case QEvent::GraphicsSceneMouseRelease:
        if (m_state.scale > KivoZoomState::Minimum) {
            // Drops the start point of the finished drag before the cursor from before the press
            // returns.
            m_state.dragStart = QPointF(-1, -1);
            setCursor(m_savedCursor);
        }
        return false;
    case QEvent::GraphicsSceneMouseMove: {
        if (!m_panChecker || !m_panChecker())
            return false;
        QPointF delta;
        // Pans only when the state accepts the move and fills in the delta; the move itself still
        // goes on to the item.
        if (m_state.dragTo(static_cast<QGraphicsSceneMouseEvent *>(event)->pos(), width(), height(), &delta))
            panBy(delta);
        return false;
    }
    case QEvent::GraphicsSceneWheel: {
        auto *wheel = static_cast<QGraphicsSceneWheelEvent *>(event);
        // An exact match: Ctrl together with Shift does not zoom, and the wheel event goes to the
        // item as usual.
        if (wheel->modifiers() != Qt::ControlModifier)
            return false;
        // The origin is in item coordinates, the anchor in scene coordinates. Both are set before
        // the step, which applies the scale at once.
        m_state.transformOrigin = wheel->pos();
        m_state.anchorAt(m_item, wheel->scenePos());
        // Only the sign counts: a delta of -120 or -240 is one step out, and zero or more is one
        // step in.
        if (wheel->delta() < 0)
            zoomOut();
        else
            zoomIn();
        // Returning true keeps the event from the item, while ignore() leaves it marked as not
        // accepted.
        wheel->ignore();
        return true;
    }
    default:
        return false;
    }
}

void KivoCoursewareZoomAbility::panBy(const QPointF &delta)
{
    // Each axis is decided separately: the courseware's own scroll bar takes the movement if it
    // can, otherwise the surrounding scroll area does. One drag can therefore move both.
    bool horizontalTaken = false;
    bool verticalTaken = false;
    const CoursewareModel courseware = m_content->courseware();
    KivoCoursewareCanvasView *canvas = m_content->canvasView();
    if (courseware && courseware->isEnabled() && canvas) {
        // The mode is a bit mask, so both directions can be on together.
        const int mode = courseware->scrollMode();
        if ((mode & KivoCoursewareModel::ScrollModeHorizontal) && canvas->isScrollBarEnabled(Qt::Horizontal)) {
            if (KivoFloatScrollBar *bar = canvas->scrollBar(Qt::Horizontal)) {
                // The sum is cut to an integer: 100 with a delta of -2.5 gives 97.
                bar->setValue(int(bar->value() + delta.x()));
                // Set even if the bar is already at its end, so the outer area does not start
                // moving in its place.
                horizontalTaken = true;
            }
        }
        if ((mode & KivoCoursewareModel::ScrollModeVertical) && canvas->isScrollBarEnabled(Qt::Vertical)) {
            if (KivoFloatScrollBar *bar = canvas->scrollBar(Qt::Vertical)) {
                bar->setValue(int(bar->value() + delta.y()));
                verticalTaken = true;
            }
        }
    }
    // Also the path for both axes when there is no enabled courseware or no canvas.
    if (!horizontalTaken)
        KivoZoomState::panBar(m_area->horizontalScrollBar(), delta.x(), width());
    if (!verticalTaken)
        KivoZoomState::panBar(m_area->verticalScrollBar(), delta.y(), height());
}
