/*
 * Turns hot keys, scale jumps and Ctrl with the wheel into changes of a KivoZoomState and then
 * shows the result through applyScale. In scroll mode applyScale resizes the zoomed widget, and
 * one-shot handlers on the scroll bars' range changes put the bars back at the stored ratios;
 * otherwise it scales the watched graphics item. One event filter serves both the window, whose
 * resizes refit the content through a queued call, and the item, whose mouse events pan the bars.
 * Anchors must be set before the scale is applied, because the restore reads them.
 */
#include "screenshare/kivowindowzoomabilityimpl.h"

#include "platform/kivoutils/kivowindow.h"

#include <QEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

KivoWindowZoomAbilityImpl::KivoWindowZoomAbilityImpl(KivoWindow *window, const WidgetFactory &factory)
    : QObject(window)
    , m_window(window)
{
    m_area = new QScrollArea(window);
    m_area->setWidgetResizable(true);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (factory) {
        // Without a factory, or when it returns null, m_widget stays null and the later resizing
        // steps are skipped.
        if (KivoWindow *zoomed = factory(m_area)) {
            m_area->setWidget(zoomed);
            m_widget = zoomed;
        }
    }
    if (window) {
        window->setupCentralWidget(m_area, true);
        window->installEventFilter(this);
    }
    // Queued, so the window is resized or moved from the event loop and not inside the code that
    // emits the signal.
    connect(this, &KivoWindowZoomAbilityImpl::sizeSync, this, &KivoWindowZoomAbilityImpl::onSizeSync,
            Qt::QueuedConnection);
    connect(this, &KivoWindowZoomAbilityImpl::posSync, this, &KivoWindowZoomAbilityImpl::onPosSync,
            Qt::QueuedConnection);
    updateScrollBarPolicy();
}

KivoWindowZoomAbilityImpl::~KivoWindowZoomAbilityImpl()
{
    if (m_item)
        m_item->removeEventFilter(this);
}

void KivoWindowZoomAbilityImpl::attachWidget(QObject *item)
{
    if (m_item == item)
        return;
    // The old item must lose the filter, or its events would go on passing through this object
    // after another item is attached.
    if (m_item)
        m_item->removeEventFilter(this);
    m_item = item;
    if (item)
        item->installEventFilter(this);
}

QObject *KivoWindowZoomAbilityImpl::attachedItem() const
{
    return m_item;
}

QWidget *KivoWindowZoomAbilityImpl::widget() const
{
    return m_widget;
}

QScrollArea *KivoWindowZoomAbilityImpl::scrollArea() const
{
    return m_area;
}

void KivoWindowZoomAbilityImpl::setScrollMode(bool on)
{
    if (m_scrollMode == on)
        return;
    // Leaving scroll mode takes the zoom out of the widget's size, so 960 pixels at scale 1.5 go
    // back to 640. Entering it puts the item back to 1.0, since from then on the widget's size
    // carries the zoom. The scale itself is kept, and applyScale hands it to the new mode.
    if (!on) {
        if (m_widget)
            m_widget->setFixedSize(qRound(m_widget->width() / m_state.scale),
                                   qRound(m_widget->height() / m_state.scale));
    } else {
        m_state.scaleItem(m_item, KivoZoomState::Minimum);
    }
    m_scrollMode = on;
    applyScale();
}

bool KivoWindowZoomAbilityImpl::isScrollMode() const
{
    return m_scrollMode;
}

bool KivoWindowZoomAbilityImpl::handleHotKey(const QString &key)
{
    // The hot keys act whether or not zooming by the wheel is allowed.
    if (key == QLatin1String("Ctrl++") || key == QLatin1String("Ctrl+=")) {
        // The anchor is stored first because zoomIn may apply the scale at once. The key counts as
        // handled even when the scale is already at its bound and nothing changes.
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

void KivoWindowZoomAbilityImpl::jumpToScale(double value)
{
    // Values inside the range are taken as they are, not snapped to the 0.25 steps: after a jump
    // to 2.1 the next step in gives 2.35.
    if (!KivoZoomState::isInRange(value))
        return;
    m_state.anchorAtSceneCentre(m_item);
    m_state.setScale(value);
    applyScale();
}

void KivoWindowZoomAbilityImpl::zoomIn()
{
    // At the bound stepIn answers false, so nothing is resized and scaleValueChanged is not
    // emitted.
    if (m_state.stepIn())
        applyScale();
}

void KivoWindowZoomAbilityImpl::zoomOut()
{
    if (m_state.stepOut())
        applyScale();
}

void KivoWindowZoomAbilityImpl::reset()
{
    if (m_state.toMinimum())
        applyScale();
}

double KivoWindowZoomAbilityImpl::scale() const
{
    return m_state.scale;
}

bool KivoWindowZoomAbilityImpl::isZoomed() const
{
    return m_state.isZoomed();
}

void KivoWindowZoomAbilityImpl::saveScrollRatio()
{
    m_state.saveScrollRatio(m_area);
}

void KivoWindowZoomAbilityImpl::applyScale()
{
    updateScrollBarPolicy();
    if (m_scrollMode) {
        // The restore handlers must be connected before the widget is resized, because the range
        // change that the resize causes is what triggers them.
        connectScrollRestore();
        if (m_widget)
            m_widget->setFixedSize(m_state.rescaled(m_widget->size()));
    } else {
        m_state.scaleItem(m_item, m_state.scale);
    }
    // Reported once the screen has its new size.
    emit scaleValueChanged(m_state.scale);
}

void KivoWindowZoomAbilityImpl::updateScrollBarPolicy()
{
    if (m_scrollMode)
        m_state.applyScrollBarPolicy(m_area);
}

void KivoWindowZoomAbilityImpl::connectScrollRestore()
{
    // UniqueConnection keeps repeated zooms from stacking handlers while an earlier one still
    // waits for its range change.
    connect(m_area->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            &KivoWindowZoomAbilityImpl::onHoriScrollRangeChanged, Qt::UniqueConnection);
    connect(m_area->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &KivoWindowZoomAbilityImpl::onVeriScrollRangeChanged, Qt::UniqueConnection);
}

void KivoWindowZoomAbilityImpl::onHoriScrollRangeChanged(int min, int max)
{
    Q_UNUSED(min)
    QScrollBar *bar = m_area->horizontalScrollBar();
    // One-shot: after this restore, later range changes leave the bar alone until
    // connectScrollRestore runs again. Disconnecting before setValue also holds when
    // onUpdateAfterResize calls the handler directly.
    disconnect(bar, &QScrollBar::rangeChanged, this, &KivoWindowZoomAbilityImpl::onHoriScrollRangeChanged);
    m_state.restoreBar(bar, max, Qt::Horizontal);
}

void KivoWindowZoomAbilityImpl::onVeriScrollRangeChanged(int min, int max)
{
    Q_UNUSED(min)
    QScrollBar *bar = m_area->verticalScrollBar();
    disconnect(bar, &QScrollBar::rangeChanged, this, &KivoWindowZoomAbilityImpl::onVeriScrollRangeChanged);
    m_state.restoreBar(bar, max, Qt::Vertical);
}

void KivoWindowZoomAbilityImpl::onUpdateAfterResize()
{
    // The next resize of the window makes this connection again in eventFilter.
    disconnect(this, &KivoWindowZoomAbilityImpl::updateAfterResize, this,
               &KivoWindowZoomAbilityImpl::onUpdateAfterResize);
    if (m_scrollMode) {
        connectScrollRestore();
        if (m_window && m_widget) {
            // The size is taken from the window, not from the widget, which eventFilter has just
            // set to the unscaled size. A window of 800x600 at scale 1.5 gives a widget of
            // 1200x900.
            const QSize s = m_window->size();
            m_widget->setFixedSize(int(s.width() * m_state.scale), int(s.height() * m_state.scale));
        }
    } else {
        m_state.scaleItem(m_item, m_state.scale);
    }
    // A bar whose range did not change emits no rangeChanged, so both are restored by hand here.
    // These calls also drop the one-shot connections made above.
    const QScrollBar *horizontal = m_area->horizontalScrollBar();
    const QScrollBar *vertical = m_area->verticalScrollBar();
    onHoriScrollRangeChanged(horizontal->minimum(), horizontal->maximum());
    onVeriScrollRangeChanged(vertical->minimum(), vertical->maximum());
}

void KivoWindowZoomAbilityImpl::onSizeSync(QSize size)
{
    if (m_window && m_window->size() != size)
        m_window->resize(size);
}

void KivoWindowZoomAbilityImpl::onPosSync(QPoint pos)
{
    if (m_window && m_window->pos() != pos)
        m_window->move(pos);
}

bool KivoWindowZoomAbilityImpl::eventFilter(QObject *watched, QEvent *event)
{
    // The window being destroyed is no KivoWindow any more (it still gets events as it dies):
    // it is only compared once it is known to be one.
    auto *window = qobject_cast<KivoWindow *>(watched);
    if (window && window == m_window) {
        if (event->type() == QEvent::Resize) {
            if (m_widget)
                m_widget->setFixedSize(static_cast<QResizeEvent *>(event)->size());
            // The filter sees the resize before the window does, so the scaling waits in a queued
            // call until the window has handled the event.
            connect(this, &KivoWindowZoomAbilityImpl::updateAfterResize, this,
                    &KivoWindowZoomAbilityImpl::onUpdateAfterResize,
                    Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
            emit updateAfterResize(QPrivateSignal());
        }
        return QObject::eventFilter(watched, event);
    }
    // Only a wheel event with Ctrl makes filterItemEvent answer true and is kept from the item;
    // mouse events still reach it.
    if (watched == m_item && m_item && m_zoomEnabled && filterItemEvent(event))
        return true;
    return QObject::eventFilter(watched, event);
}

bool KivoWindowZoomAbilityImpl::filterItemEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
        // At scale 1.0 there is nothing to pan, so a press neither changes the cursor nor starts a
        // drag.
        if (m_state.scale > KivoZoomState::Minimum && m_window) {
            m_savedCursor = m_window->cursor();
            m_window->setCursor(Qt::OpenHandCursor);
            m_state.dragStart = static_cast<QGraphicsSceneMouseEvent *>(event)->pos();
        }
        return false;
    case QEvent::GraphicsSceneMouseRelease:
        if (m_state.scale > KivoZoomState::Minimum && m_window) {
            // The (-1, -1) mark makes dragTo refuse further moves until the next press.
            m_state.dragStart = QPointF(-1, -1);
            m_window->setCursor(m_savedCursor);
        }
        return false;
    case QEvent::GraphicsSceneMouseMove: {
        if (!m_window)
            return false;
        QPointF delta;
        if (m_state.dragTo(static_cast<QGraphicsSceneMouseEvent *>(event)->pos(), m_window->width(),
                           m_window->height(), &delta)) {
            // The delta is start minus position, so the content follows the pointer: dragging 100
            // pixels left in a window 800 wide moves a bar with maximum 1600 forward by 200.
            KivoZoomState::panBar(m_area->horizontalScrollBar(), delta.x(), m_window->width());
            KivoZoomState::panBar(m_area->verticalScrollBar(), delta.y(), m_window->height());
        }
        return false;
    }
    case QEvent::GraphicsSceneWheel: {
        auto *wheel = static_cast<QGraphicsSceneWheelEvent *>(event);
        // The comparison is exact: Ctrl together with Shift does not zoom.
        if (wheel->modifiers() != Qt::ControlModifier)
            return false;
        // Both anchors are needed before zooming: the origin, in item coordinates, serves
        // scaleItem, and the scene position becomes the ratios for the scroll bars.
        m_state.transformOrigin = wheel->pos();
        m_state.anchorAt(m_item, wheel->scenePos());
        if (wheel->delta() < 0)
            zoomOut();
        else
            zoomIn();
        wheel->ignore();
        return true;
    }
    default:
        return false;
    }
}
