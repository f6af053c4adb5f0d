/*
 * Does the arithmetic of zooming and applies it to the scroll bars and graphics items passed in,
 * owning none of them. A caller sets an anchor or saves the scroll ratios, changes the scale, then
 * resizes by rescaled() or scales the item, and finally restores the bars from the ratios. Every
 * scale change here goes through setScale, so previousScale belongs to the size that rescaled()
 * starts from.
 */
#include "screenshare/kivozoomstate.h"

#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace {
QGraphicsScene *zoomStateSceneOf(QObject *item)
{
    // A null item, or an object that is not a QGraphicsObject, gives no scene, and the anchors
    // then stay as they were.
    auto *object = qobject_cast<QGraphicsObject *>(item);
    return object ? object->scene() : nullptr;
}

// A bar value as a fraction of its maximum; a bar without range gives 0 (its minimum later).
double zoomStateBarRatio(const QScrollBar *bar)
{
    return bar->maximum() != 0 ? double(bar->value()) / bar->maximum() : 0.0;
}
} // namespace

bool KivoZoomState::isZoomed() const
{
    return std::fabs(scale - Minimum) > Tolerance;
}

bool KivoZoomState::isInRange(double value)
{
    return value >= Minimum && value <= Maximum;
}

bool KivoZoomState::stepIn()
{
    // The tolerance keeps a scale that rounding left just under 3.0 from taking one more step.
    if (scale >= Maximum - Tolerance)
        return false;
    setScale(scale + Step);
    return true;
}

bool KivoZoomState::stepOut()
{
    if (scale <= Minimum + Tolerance)
        return false;
    setScale(scale - Step);
    return true;
}

bool KivoZoomState::toMinimum()
{
    if (scale <= Minimum + Tolerance)
        return false;
    setScale(Minimum);
    return true;
}

void KivoZoomState::setScale(double value)
{
    previousScale = scale;
    scale = value;
}

void KivoZoomState::anchorAt(QObject *item, const QPointF &scenePos)
{
    QGraphicsScene *scene = zoomStateSceneOf(item);
    if (!scene)
        return;
    const QRectF rect = scene->sceneRect();
    // A point at x = 200 in a scene 800 wide gives 0.25; restoreBar then puts a bar with maximum
    // 1600 at 400.
    horizontalRatio = scenePos.x() > 0 && rect.width() > 0 ? scenePos.x() / rect.width() : 1.0;
    verticalRatio = scenePos.y() > 0 && rect.height() > 0 ? scenePos.y() / rect.height() : 1.0;
}

void KivoZoomState::anchorAtSceneCentre(QObject *item)
{
    if (QGraphicsScene *scene = zoomStateSceneOf(item))
        anchorAt(item, scene->sceneRect().center());
}

void KivoZoomState::saveScrollRatio(const QScrollArea *area)
{
    horizontalRatio = zoomStateBarRatio(area->horizontalScrollBar());
    verticalRatio = zoomStateBarRatio(area->verticalScrollBar());
}

void KivoZoomState::restoreBar(QScrollBar *bar, int maximum, Qt::Orientation orientation) const
{
    bar->setValue(int(maximum * (orientation == Qt::Horizontal ? horizontalRatio : verticalRatio)));
}

void KivoZoomState::applyScrollBarPolicy(QScrollArea *area) const
{
    const bool zoomed = isZoomed();
    const Qt::ScrollBarPolicy policy = zoomed ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    area->setHorizontalScrollBarPolicy(policy);
    area->setVerticalScrollBarPolicy(policy);
    area->horizontalScrollBar()->setEnabled(zoomed);
    area->verticalScrollBar()->setEnabled(zoomed);
}

void KivoZoomState::scaleItem(QObject *item, double value) const
{
    if (auto *object = qobject_cast<QGraphicsObject *>(item)) {
        object->setScale(value);
        object->setTransformOriginPoint(transformOrigin);
    }
}

QSize KivoZoomState::rescaled(const QSize &size) const
{
    // Goes back to the unscaled size first: 1250 pixels at a previous scale of 1.25 are 1000,
    // which a scale of 1.5 turns into 1500.
    const QSize base(qRound(size.width() / previousScale), qRound(size.height() / previousScale));
    return QSize(int(base.width() * scale), int(base.height() * scale));
}

bool KivoZoomState::dragTo(const QPointF &pos, int width, int height, QPointF *delta)
{
    if (scale <= Minimum || scale >= Maximum + 1e-4)
        return false;
    // Besides the idle mark (-1, -1), this also refuses a drag that started at a coordinate of 0.
    if (dragStart.x() <= 0 || dragStart.y() <= 0)
        return false;
    *delta = dragStart - pos;
    // Cleared before the bounds test, so a move to or past the width or height ends the drag and
    // coming back does not resume it.
    dragStart = QPointF(-1, -1);
    if (pos.x() >= width || pos.y() >= height)
        return false;
    // The start moves along with the pointer, so each delta covers only the latest move and the
    // pans add up.
    dragStart = pos;
    return true;
}

void KivoZoomState::panBar(QScrollBar *bar, double delta, int extent)
{
    // An extent of 0 leaves the bar alone and avoids a division by zero. QScrollBar clamps the new
    // value to its range.
    if (extent > 0)
        bar->setValue(int(bar->value() + bar->maximum() * delta / extent));
}
