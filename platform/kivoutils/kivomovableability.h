#pragma once
// Makes a handle widget drag a window: pressing the left button on the handle and moving the
// mouse moves the window by the same distance.

#include "platform/kivoutils/kivoutilsnamespace.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

class QWidget;
class QMouseEvent;

KIVO_UTILS_BEGIN_NAMESPACE

class KivoMovableAbility : public QObject
{
    Q_OBJECT
public:
    KivoMovableAbility(QWidget *handle, QWidget *window);
    ~KivoMovableAbility() override;

    void enableMove(bool enable);
    bool isMoveEnabled() const;
    // Marks the drag as started (or ended) from code, at the current cursor position.
    void setPressed(bool pressed);
    bool isPressed() const;
    QWidget *handle() const;
    QWidget *window() const;

    // Lets a caller feed mouse events of another widget (a window dragged by its body).
    bool handleMouseEvent(QMouseEvent *event);

signals:
    void dragMoving(const QPoint &pos);
    // unchanged: the move ended where it began (nothing to report).
    void dragMoved(const QPoint &newPos, const QPoint &oldPos, bool unchanged);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_handle;
    QPointer<QWidget> m_window;
    bool m_enabled = true;
    bool m_pressed = false;
    bool m_moved = false;
    QPoint m_pressGlobal;
    QPoint m_startPos;
};

KIVO_UTILS_END_NAMESPACE
