/*
 * Moves the content by a fixed number of single steps per wheel event, however large the event's
 * delta is, and can snap both scroll bars to whole steps. Value changes of either bar come out
 * through the one signal scrolled.
 */
#include "platform/kivoutils/kivostepscrollarea.h"

#include <QScrollBar>
#include <QWheelEvent>

KivoStepScrollArea::KivoStepScrollArea(QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("step_scroll_area"));
    setFrameShape(QFrame::NoFrame);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &KivoStepScrollArea::scrolled);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &KivoStepScrollArea::scrolled);
}

KivoStepScrollArea::~KivoStepScrollArea() = default;

void KivoStepScrollArea::setSingleStep(int step)
{
    verticalScrollBar()->setSingleStep(qMax(1, step));
    horizontalScrollBar()->setSingleStep(qMax(1, step));
}

int KivoStepScrollArea::singleStep() const { return verticalScrollBar()->singleStep(); }
void KivoStepScrollArea::setCountPerScroll(int count) { m_count = qMax(1, count); }
int KivoStepScrollArea::countPerScroll() const { return m_count; }

void KivoStepScrollArea::alignPage()
{
    for (QScrollBar *bar : {verticalScrollBar(), horizontalScrollBar()}) {
        const int step = qMax(1, bar->singleStep());
        // With step 30, value 50 rounds to 60; if the maximum is 55 the bound leaves it at 55, off
        // the grid.
        const int aligned = qRound(double(bar->value()) / step) * step;
        bar->setValue(qBound(bar->minimum(), aligned, bar->maximum()));
    }
}

void KivoStepScrollArea::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    // With no vertical range, an ordinary vertical wheel scrolls sideways, using delta y when x is
    // 0.
    const bool horizontal = verticalScrollBar()->maximum() <= 0 || qAbs(delta.x()) > qAbs(delta.y());
    QScrollBar *bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
    const int d = horizontal && delta.x() != 0 ? delta.x() : delta.y();
    if (d == 0) {
        event->ignore();
        return;
    }
    // Only the sign of the delta counts; a positive one moves towards the start.
    const int notches = d > 0 ? -1 : 1;
    bar->setValue(bar->value() + notches * bar->singleStep() * m_count);
    event->accept();
}
