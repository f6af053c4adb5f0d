/*
 * Turns left-button press, move and release into moves of a window. The events come from the
 * filter on the handle or straight from a caller of handleMouseEvent(), and both paths share one
 * drag state. A press records the cursor and window positions, moves are measured from these, and
 * the release reports the result.
 */
#include "platform/kivoutils/kivomovableability.h"

#include <QCursor>
#include <QMouseEvent>
#include <QWidget>

KIVO_UTILS_BEGIN_NAMESPACE

KivoMovableAbility::KivoMovableAbility(QWidget *handle, QWidget *window)
    : QObject(handle)
    , m_handle(handle)
    , m_window(window)
{
    if (handle)
        handle->installEventFilter(this);
}

KivoMovableAbility::~KivoMovableAbility() = default;

void KivoMovableAbility::enableMove(bool enable)
{
    // Disabling in the middle of a drag ends it where the window stands, without a dragMoved
    // signal.
    m_enabled = enable;
    if (!enable)
        m_pressed = false;
}

bool KivoMovableAbility::isMoveEnabled() const
{
    return m_enabled;
}

void KivoMovableAbility::setPressed(bool pressed)
{
    // A start is refused while moving is disabled or the window is gone.
    m_pressed = pressed && m_enabled && m_window;
    m_moved = false;
    if (m_pressed) {
        m_pressGlobal = QCursor::pos();
        m_startPos = m_window->pos();
    }
}

bool KivoMovableAbility::isPressed() const
{
    return m_pressed;
}

QWidget *KivoMovableAbility::handle() const
{
    return m_handle.data();
}

QWidget *KivoMovableAbility::window() const
{
    return m_window.data();
}

bool KivoMovableAbility::handleMouseEvent(QMouseEvent *event)
{
    if (!m_window || !m_enabled)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (event->button() != Qt::LeftButton)
            return false;
        if (m_window->isMaximized() || m_window->isFullScreen())
            return false;
        m_pressed = true;
        m_moved = false;
        m_pressGlobal = event->globalPos();
        m_startPos = m_window->pos();
        // The press is only noted, not consumed, so the handle still reacts to it.
        return false;
    case QEvent::MouseMove:
        if (!m_pressed)
            return false;
        {
            // Measured from the press, not from the last move, so no error adds up: pressed at
            // (100, 100) with the window at (300, 200), a cursor at (130, 90) gives (330, 190).
            const QPoint delta = event->globalPos() - m_pressGlobal;
            // A jitter of one pixel still counts as a click. Once the drag has begun the limit no
            // longer applies, so the window can return to its exact start.
            if (!m_moved && delta.manhattanLength() < 2)
                return false;
            m_moved = true;
            const QPoint target = m_startPos + delta;
            m_window->move(target);
            emit dragMoving(target);
        }
        return true;
    case QEvent::MouseButtonRelease:
        if (!m_pressed || event->button() != Qt::LeftButton)
            return false;
        m_pressed = false;
        // Only the release of a real drag is reported and consumed; that of a plain click goes on
        // to the handle.
        if (m_moved) {
            m_moved = false;
            emit dragMoved(m_window->pos(), m_startPos, m_window->pos() == m_startPos);
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool KivoMovableAbility::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_handle) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            if (handleMouseEvent(static_cast<QMouseEvent *>(event)))
                return true;
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

KIVO_UTILS_END_NAMESPACE
