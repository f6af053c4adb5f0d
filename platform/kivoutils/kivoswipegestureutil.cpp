/*
 * Tells which way a swipe runs along each axis by asking the gesture itself; null or another kind
 * of gesture gives NoDirection.
 */
#include "platform/kivoutils/kivoswipegestureutil.h"

QSwipeGesture::SwipeDirection KivoSwipeGestureUtil::horizontalDirection(const QGesture *gesture)
{
    const auto *swipe = qobject_cast<const QSwipeGesture *>(gesture);
    return swipe ? swipe->horizontalDirection() : QSwipeGesture::NoDirection;
}

QSwipeGesture::SwipeDirection KivoSwipeGestureUtil::verticalDirection(const QGesture *gesture)
{
    const auto *swipe = qobject_cast<const QSwipeGesture *>(gesture);
    return swipe ? swipe->verticalDirection() : QSwipeGesture::NoDirection;
}
