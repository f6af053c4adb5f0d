#pragma once
// Recognises a swipe made by dragging the mouse (or one finger) across a widget. The gesture
// is a QSwipeGesture carrying the dynamic properties "screen_points" (QVariantList of QPoint),
// "mouse_event" (bool), "touch_count" (int) and "end_point" (QPoint, global).
//   Qt::GestureType type = QGestureRecognizer::registerRecognizer(new KivoSwipeGestureRecognizer);
//   widget->grabGesture(type);

#include <QGestureRecognizer>

class KivoSwipeGestureRecognizer : public QGestureRecognizer
{
public:
    KivoSwipeGestureRecognizer();
    ~KivoSwipeGestureRecognizer() override;

    // While ignoring, no event starts or continues a swipe.
    void ignore(bool ignore);
    bool isIgnoring() const;
    // Distance in pixels a drag must cover to count as a swipe (default 60).
    void setMinimumDistance(int pixels);

    QGesture *create(QObject *target) override;
    Result recognize(QGesture *gesture, QObject *watched, QEvent *event) override;
    void reset(QGesture *gesture) override;

private:
    bool m_ignore = false;
    int m_minimumDistance = 60;
};
