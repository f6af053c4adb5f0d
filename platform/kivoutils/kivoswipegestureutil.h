#pragma once
// Reads the direction of a swipe gesture.

#include <QSwipeGesture>

class KivoSwipeGestureUtil
{
public:
    static QSwipeGesture::SwipeDirection horizontalDirection(const QGesture *gesture);
    static QSwipeGesture::SwipeDirection verticalDirection(const QGesture *gesture);
};
