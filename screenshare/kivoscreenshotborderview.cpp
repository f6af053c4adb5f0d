/*
 * Draws a hollow frame: a label's style sheet paints the border, and every resize cuts the
 * window's mask to match it.
 */
#include "screenshare/kivoscreenshotborderview.h"

#include <QLabel>
#include <QRegion>
#include <QResizeEvent>
#include <QVBoxLayout>

KivoScreenshotBorderView::KivoScreenshotBorderView(QWidget *parent)
    : QWidget(parent)
{
    // Callers add flags to these (stay on top), they do not replace them.
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    auto *frame = new QLabel(this);
    frame->setStyleSheet(QStringLiteral("background: transparent; border: %1px solid #0a84fe;").arg(kEdge));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(frame);
}

KivoScreenshotBorderView::~KivoScreenshotBorderView() = default;

void KivoScreenshotBorderView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QRect all(QPoint(0, 0), event->size());
    // The mask must follow each resize, or the cut-out keeps its old size. At 100 by 50 the inner
    // 92 by 42 at (4, 4) is removed; at 8 pixels or less either way nothing is.
    setMask(QRegion(all).subtracted(QRegion(all.adjusted(kEdge, kEdge, -kEdge, -kEdge))));
}
