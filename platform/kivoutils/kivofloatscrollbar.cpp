/*
 * Draws a thin scroll bar floating over its target widget and keeps it in step with the scroll
 * area's own bar, which is switched off but still holds range and value. Changes run both ways:
 * the setters write to that bar, and its signals bring the state back through syncFromSource. When
 * the target is no scroll area, the range, page and value kept here stand alone. Event filters on
 * the target and its viewport handle placing and the wheel.
 */
#include "platform/kivoutils/kivofloatscrollbar.h"

#include "platform/kivoutils/kivothemer.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

KivoFloatScrollBar::KivoFloatScrollBar(Qt::Orientation orientation, QWidget *target, const QString &styleName)
    : QWidget(target)
    , m_orientation(orientation)
    , m_target(target)
    , m_area(qobject_cast<QAbstractScrollArea *>(target))
{
    setObjectName(styleName);
    QString sheet;
    if (KivoThemer::instance()->queryStyleSheet(styleName, sheet))
        setStyleSheet(sheet);
    if (styleName == QLatin1String("floatscrollbar_minor"))
        m_thickness = 4;
    else if (styleName == QLatin1String("floatscrollbar_room"))
        m_thickness = 8;
    setAttribute(Qt::WA_Hover);
    if (m_area) {
        // Only the policy of the bar being replaced changes; the other axis keeps its own.
        m_area->setHorizontalScrollBarPolicy(orientation == Qt::Horizontal ? Qt::ScrollBarAlwaysOff : m_area->horizontalScrollBarPolicy());
        m_area->setVerticalScrollBarPolicy(orientation == Qt::Vertical ? Qt::ScrollBarAlwaysOff : m_area->verticalScrollBarPolicy());
        QScrollBar *bar = sourceBar();
        connect(bar, &QScrollBar::rangeChanged, this, &KivoFloatScrollBar::syncFromSource);
        connect(bar, &QScrollBar::valueChanged, this, &KivoFloatScrollBar::syncFromSource);
        m_viewport = m_area->viewport();
        m_viewport->installEventFilter(this);
    }
    if (target)
        target->installEventFilter(this);
    // The signals report later changes only, so the present state is fetched once here.
    syncFromSource();
    place();
}

KivoFloatScrollBar::~KivoFloatScrollBar() = default;

QScrollBar *KivoFloatScrollBar::sourceBar() const
{
    if (!m_area)
        return nullptr;
    return m_orientation == Qt::Vertical ? m_area->verticalScrollBar() : m_area->horizontalScrollBar();
}

Qt::Orientation KivoFloatScrollBar::orientation() const { return m_orientation; }
void KivoFloatScrollBar::setPosOffset(const QPoint &offset) { m_offset = offset; place(); }
bool KivoFloatScrollBar::isScrollEnabled() const { return m_enabled; }
int KivoFloatScrollBar::minimum() const { return m_min; }
int KivoFloatScrollBar::maximum() const { return m_max; }
int KivoFloatScrollBar::pageStep() const { return m_page; }
int KivoFloatScrollBar::value() const { return m_value; }
// A factor of zero or less falls back to 1.0, at which eventFilter leaves the wheel to the scroll
// area.
void KivoFloatScrollBar::setScrollSpeedFactor(qreal factor) { m_speed = factor > 0 ? factor : 1.0; }
qreal KivoFloatScrollBar::scrollSpeedFactor() const { return m_speed; }
void KivoFloatScrollBar::setThickness(int pixels) { m_thickness = qBound(4, pixels, 10); place(); }

void KivoFloatScrollBar::setOrientation(Qt::Orientation orientation)
{
    m_orientation = orientation;
    syncFromSource();
    place();
}

void KivoFloatScrollBar::enableScroll(bool enable)
{
    m_enabled = enable;
    // Enabling alone does not show the bar: it stays hidden while there is nothing to scroll.
    setVisible(enable && m_max > m_min);
}

void KivoFloatScrollBar::setRange(int minimum, int maximum)
{
    m_min = minimum;
    // A maximum below the minimum collapses to an empty range, which hides the bar.
    m_max = qMax(minimum, maximum);
    if (QScrollBar *bar = sourceBar())
        bar->setRange(m_min, m_max);
    // Brings the value into the new range: a value of 80 becomes 50 when the range shrinks to
    // 0..50.
    setValue(m_value);
    setVisible(m_enabled && m_max > m_min);
    update();
}

void KivoFloatScrollBar::setPageStep(int step)
{
    m_page = qMax(1, step);
    if (QScrollBar *bar = sourceBar())
        bar->setPageStep(m_page);
    update();
}

void KivoFloatScrollBar::setValue(int value)
{
    const int v = qBound(m_min, value, m_max);
    // A connected bar calls syncFromSource before this returns, which stores the value and sends
    // valueChanged; the comparison below then finds no difference, so the signal goes out once.
    // Without a scroll area the code below does both.
    if (QScrollBar *bar = sourceBar())
        bar->setValue(v);
    if (v != m_value) {
        m_value = v;
        emit valueChanged(v);
    }
    update();
}

void KivoFloatScrollBar::syncFromSource()
{
    // Without a scroll area there is nothing to copy, and the values set through the setters stay.
    QScrollBar *bar = sourceBar();
    if (!bar)
        return;
    m_min = bar->minimum();
    m_max = bar->maximum();
    m_page = qMax(1, bar->pageStep());
    if (m_value != bar->value()) {
        m_value = bar->value();
        emit valueChanged(m_value);
    }
    setVisible(m_enabled && m_max > m_min);
    raise();
    update();
}

void KivoFloatScrollBar::place()
{
    if (!m_target)
        return;
    const QRect r = m_target->rect();
    // In a target 200 pixels wide, a thickness of 8 puts the bar at x = 199 - 8 - 1 = 190, leaving
    // 2 pixels free at the edge. An offset along the bar shortens it by the same amount, so its
    // far end stays put.
    if (m_orientation == Qt::Vertical)
        setGeometry(r.right() - m_thickness - 1 + m_offset.x(), m_offset.y(), m_thickness, r.height() - m_offset.y());
    else
        setGeometry(m_offset.x(), r.bottom() - m_thickness - 1 + m_offset.y(), r.width() - m_offset.x(), m_thickness);
    raise();
}

QRect KivoFloatScrollBar::handleRect() const
{
    const int length = m_orientation == Qt::Vertical ? height() : width();
    // The handle takes the page's share of the whole content. For a length of 200, range 0..300
    // and page 100 it is 200 * 100 / 400 = 50; that leaves a travel of 150, and value 150 puts it
    // at 75. The handle is at least 20 pixels, so it can still be grabbed over very long content,
    // and since travel is taken from the final size, the maximum value still meets the end of the
    // track.
    const int total = m_max - m_min + m_page;
    const int handle = qMax(20, total > 0 ? length * m_page / total : length);
    const int travel = length - handle;
    const int pos = m_max > m_min ? travel * (m_value - m_min) / (m_max - m_min) : 0;
    return m_orientation == Qt::Vertical ? QRect(0, pos, width(), handle) : QRect(pos, 0, handle, height());
}

void KivoFloatScrollBar::paintEvent(QPaintEvent *)
{
    if (m_max <= m_min)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, m_hover || m_dragging ? 110 : 60));
    const QRectF h = QRectF(handleRect()).adjusted(1, 1, -1, -1);
    // Half the shorter side as radius gives the handle fully round ends.
    const qreal radius = qMin(h.width(), h.height()) / 2;
    p.drawRoundedRect(h, radius, radius);
}

void KivoFloatScrollBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_enabled)
        return;
    const int pos = m_orientation == Qt::Vertical ? event->pos().y() : event->pos().x();
    // A press beside the handle moves one page towards the pointer and starts no drag; setValue
    // keeps the result in range.
    if (!handleRect().contains(event->pos())) {
        setValue(m_value + (pos < (m_orientation == Qt::Vertical ? handleRect().top() : handleRect().left()) ? -m_page : m_page));
        return;
    }
    m_dragging = true;
    m_dragStartPos = pos;
    m_dragStartValue = m_value;
}

void KivoFloatScrollBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const int pos = m_orientation == Qt::Vertical ? event->pos().y() : event->pos().x();
    const int length = m_orientation == Qt::Vertical ? height() : width();
    const QRect h = handleRect();
    const int travel = length - (m_orientation == Qt::Vertical ? h.height() : h.width());
    // Measured from where the drag began, not from the last move, so rounding errors do not add
    // up. With a travel of 150 and a range of 300, moving 30 pixels changes the value by 60. The
    // check on travel also avoids a division by zero.
    if (travel > 0)
        setValue(m_dragStartValue + (pos - m_dragStartPos) * (m_max - m_min) / travel);
}

void KivoFloatScrollBar::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
    update();
}

void KivoFloatScrollBar::enterEvent(QEvent *)
{
    m_hover = true;
    emit hoverEntered();
    update();
}

void KivoFloatScrollBar::leaveEvent(QEvent *)
{
    m_hover = false;
    emit hoverLeft();
    update();
}

bool KivoFloatScrollBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        place();
    // The viewport is compared as it was when the filter was installed: events still arrive
    // while the scroll area is being destroyed, when it is no scroll area any more.
    if (event->type() == QEvent::Wheel && m_viewport && watched == m_viewport) {
        // While scrolling is disabled the wheel event is swallowed, so the scroll area does not
        // move either.
        if (!m_enabled)
            return true;
        if (m_speed != 1.0) {
            auto *we = static_cast<QWheelEvent *>(event);
            // A wheel notch is 120 units, positive when turned away from the user, hence the
            // subtraction below. One notch towards the user with a single step of 20 and a factor
            // of 0.5 adds 20 * 3 * 0.5 = 30.
            const int steps = we->angleDelta().y() / 120;
            if (QScrollBar *bar = sourceBar())
                setValue(m_value - int(steps * bar->singleStep() * 3 * m_speed));
            // Consumed, or the scroll area would scroll a second time at its own speed.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
