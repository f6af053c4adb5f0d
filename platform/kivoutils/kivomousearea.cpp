/*
 * Handles a widget's events in two stages. An installed handler sees pointer events first and ends
 * the processing by returning true. What it leaves updates the hover and press state, runs the
 * matching callback and then emits the signal; presses and releases stop here, while the rest goes
 * on to QWidget.
 */
#include "platform/kivoutils/kivomousearea.h"

#include <QMouseEvent>

KivoMouseArea::KivoMouseArea(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mouse_area"));
    // Hover events have no case of their own in event(); they are requested for the handler.
    setAttribute(Qt::WA_Hover);
    // Without tracking, moves would arrive only while a button is held.
    setMouseTracking(true);
}

KivoMouseArea::~KivoMouseArea() = default;

void KivoMouseArea::setEnterCallback(const Callback &callback) { m_enter = callback; }
void KivoMouseArea::setLeaveCallback(const Callback &callback) { m_leave = callback; }
void KivoMouseArea::setPressCallback(const MouseCallback &callback) { m_press = callback; }
void KivoMouseArea::setReleaseCallback(const MouseCallback &callback) { m_release = callback; }
void KivoMouseArea::setEventHandler(const EventHandler &handler) { m_handler = handler; }
bool KivoMouseArea::isHovered() const { return m_hovered; }

bool KivoMouseArea::isPointerEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return true;
    default:
        return false;
    }
}

bool KivoMouseArea::event(QEvent *event)
{
    // An Enter, Leave or press consumed here never reaches the switch, so m_hovered and m_pressed
    // keep their values and no callback runs.
    if (m_handler && isPointerEvent(event->type()) && m_handler(event))
        return true;
    switch (event->type()) {
    case QEvent::Enter:
        m_hovered = true;
        if (m_enter)
            m_enter();
        emit entered();
        break;
    case QEvent::Leave:
        m_hovered = false;
        if (m_leave)
            m_leave();
        emit left();
        break;
    case QEvent::MouseButtonPress:
        m_pressed = true;
        if (m_press)
            m_press(static_cast<QMouseEvent *>(event));
        event->accept();
        return true;
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (m_release)
            m_release(me);
        // A click needs press and release on this widget: after a press inside and a release
        // outside, the release callback has run but clicked() is not emitted.
        if (m_pressed && rect().contains(me->pos()))
            emit clicked();
        m_pressed = false;
        event->accept();
        return true;
    }
    default:
        break;
    }
    return QWidget::event(event);
}
