/*
 * Turns a press, move and release sequence, from the left mouse button or from touch, into a
 * QSwipeGesture. The press stores its point in the gesture's dynamic properties; later moves and
 * the release read the first stored point back and measure from it. The swipe triggers once the
 * drag reaches the minimum distance, and the release then finishes or cancels it. Progress lives
 * in the gesture object, while the recognizer itself holds just its two settings.
 */
#include "platform/kivoutils/kivoswipegesturerecognizer.h"

#include <QMouseEvent>
#include <QSwipeGesture>
#include <QTouchEvent>
#include <QVariant>
#include <QWidget>
#include <QtMath>

KivoSwipeGestureRecognizer::KivoSwipeGestureRecognizer() = default;
KivoSwipeGestureRecognizer::~KivoSwipeGestureRecognizer() = default;

void KivoSwipeGestureRecognizer::ignore(bool ignore)
{
    m_ignore = ignore;
}

bool KivoSwipeGestureRecognizer::isIgnoring() const
{
    return m_ignore;
}

void KivoSwipeGestureRecognizer::setMinimumDistance(int pixels)
{
    // At least 1, because with 0 a move that stays on the press point would already trigger.
    m_minimumDistance = qMax(1, pixels);
}

QGesture *KivoSwipeGestureRecognizer::create(QObject *target)
{
    // Qt delivers touch events only to widgets with this attribute. A null target fails the cast
    // and still gets a gesture.
    if (auto *w = qobject_cast<QWidget *>(target))
        w->setAttribute(Qt::WA_AcceptTouchEvents);
    return new QSwipeGesture();
}

static void addPoint(QGesture *g, const QPoint &p)
{
    QVariantList points = g->property("screen_points").toList();
    points.append(p);
    g->setProperty("screen_points", points);
}

QGestureRecognizer::Result KivoSwipeGestureRecognizer::recognize(QGesture *gesture, QObject *, QEvent *event)
{
    auto *swipe = static_cast<QSwipeGesture *>(gesture);
    if (m_ignore) {
        // A swipe already triggered has to be cancelled so that its receivers see it end; one that
        // has not started is just ignored.
        return gesture->state() == Qt::NoGesture ? Ignore : CancelGesture;
    }
    QPoint point;
    bool press = false, move = false, release = false, mouse = false;
    int touches = 0;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        // A touch can arrive a second time as a synthesized mouse event, which would record the
        // same drag twice.
        if (me->source() != Qt::MouseEventNotSynthesized)
            return Ignore; // touch already handled
        point = me->globalPos();
        mouse = true;
        touches = 1;
        press = event->type() == QEvent::MouseButtonPress && me->button() == Qt::LeftButton;
        move = event->type() == QEvent::MouseMove;
        release = event->type() == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton;
        break;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto *te = static_cast<QTouchEvent *>(event);
        if (te->touchPoints().isEmpty())
            return Ignore;
        point = te->touchPoints().first().screenPos().toPoint();
        touches = te->touchPoints().size();
        press = event->type() == QEvent::TouchBegin;
        move = event->type() == QEvent::TouchUpdate;
        release = event->type() == QEvent::TouchEnd;
        break;
    }
    default:
        return Ignore;
    }

    if (press) {
        // A new list replaces the points of an earlier drag, so the first entry is the start of
        // this one.
        gesture->setProperty("screen_points", QVariantList{point});
        gesture->setProperty("mouse_event", mouse);
        gesture->setProperty("touch_count", touches);
        gesture->setProperty("end_point", point);
        gesture->setHotSpot(point);
        return MayBeGesture;
    }
    const QVariantList points = gesture->property("screen_points").toList();
    // No press has been recorded, as when the mouse merely hovers, so there is nothing to measure
    // from.
    if (points.isEmpty())
        return Ignore;
    const QPoint start = points.first().toPoint();
    if (move) {
        addPoint(gesture, point);
        gesture->setProperty("end_point", point);
        // Keeps the highest number of fingers seen during the drag, even after some are lifted.
        gesture->setProperty("touch_count", qMax(touches, gesture->property("touch_count").toInt()));
        const QPoint d = point - start;
        // The length is the horizontal plus the vertical distance: 30 right and 30 down gives 60
        // and reaches the default.
        if (d.manhattanLength() >= m_minimumDistance) {
            // Screen y grows downwards, so it is negated to make up 90 degrees; down comes out as
            // -90 and is shifted to 270.
            swipe->setSwipeAngle(qRadiansToDegrees(qAtan2(-d.y(), d.x())) < 0 ? qRadiansToDegrees(qAtan2(-d.y(), d.x())) + 360
                                                                              : qRadiansToDegrees(qAtan2(-d.y(), d.x())));
            return TriggerGesture;
        }
        // Once triggered, the swipe goes on even if the pointer returns to within the minimum
        // distance of its start.
        return gesture->state() == Qt::NoGesture ? MayBeGesture : TriggerGesture;
    }
    if (release) {
        addPoint(gesture, point);
        gesture->setProperty("end_point", point);
        const QPoint d = point - start;
        // The release is measured afresh, so a triggered swipe dragged back near its start ends as
        // cancelled.
        if (d.manhattanLength() >= m_minimumDistance) {
            qreal angle = qRadiansToDegrees(qAtan2(-d.y(), d.x()));
            if (angle < 0)
                angle += 360;
            swipe->setSwipeAngle(angle);
            return FinishGesture;
        }
        return CancelGesture;
    }
    return Ignore;
}

void KivoSwipeGestureRecognizer::reset(QGesture *gesture)
{
    // With the list empty, moves are ignored until the next press.
    gesture->setProperty("screen_points", QVariantList());
    gesture->setProperty("touch_count", 0);
    static_cast<QSwipeGesture *>(gesture)->setSwipeAngle(0);
    QGestureRecognizer::reset(gesture);
}
