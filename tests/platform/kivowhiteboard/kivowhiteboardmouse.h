#pragma once
// Mouse input straight into a whiteboard canvas (its scene), as a view would hand it on.

#include "platform/kivowhiteboard/kivowhiteboardcanvas.h"

#include <QApplication>
#include <QGraphicsSceneMouseEvent>

inline void kivoCanvasMouse(KivoWhiteboardCanvas *canvas, QEvent::Type type, const QPointF &at)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(at);
    event.setButton(Qt::LeftButton);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    QApplication::sendEvent(canvas, &event);
}

// Press at `from`, a move half-way, release at `to`.
inline void kivoCanvasStroke(KivoWhiteboardCanvas *canvas, const QPointF &from, const QPointF &to)
{
    kivoCanvasMouse(canvas, QEvent::GraphicsSceneMousePress, from);
    kivoCanvasMouse(canvas, QEvent::GraphicsSceneMouseMove, (from + to) / 2);
    kivoCanvasMouse(canvas, QEvent::GraphicsSceneMouseRelease, to);
}
