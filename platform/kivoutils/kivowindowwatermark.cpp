/*
 * Covers the parent with a see-through child widget and tiles a rotated text over it. An event
 * filter on the parent keeps the overlay in place: when the parent is resized, the overlay is
 * refitted and raised above its siblings. Setters store a value and schedule a repaint, and
 * paintEvent works out the layout from the current values.
 */
#include "platform/kivoutils/kivowindowwatermark.h"

#include <QEvent>
#include <QPainter>

KivoWindowWatermark::KivoWindowWatermark(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("window_watermark"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
}

KivoWindowWatermark::~KivoWindowWatermark() = default;

void KivoWindowWatermark::setText(const QString &text, bool multiLine)
{
    m_text = text;
    m_multiLine = multiLine;
    update();
}

QString KivoWindowWatermark::text() const { return m_text; }
void KivoWindowWatermark::setMaxRowWidth(int width) { m_maxRowWidth = qMax(20, width); update(); }
void KivoWindowWatermark::setRotateAngle(int degrees) { m_angle = degrees; update(); }
// Both stay at 1 or more because paintEvent steps its loops by them; a step of 0 would never end.
void KivoWindowWatermark::setSpacing(int horizontal, int vertical) { m_hSpacing = qMax(1, horizontal); m_vSpacing = qMax(1, vertical); update(); }
void KivoWindowWatermark::setTextColor(const QColor &color) { m_color = color; update(); }

void KivoWindowWatermark::paintEvent(QPaintEvent *)
{
    if (m_text.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f = font();
    f.setPixelSize(16);
    p.setFont(f);
    p.setPen(m_color);
    const int flags = Qt::AlignCenter | (m_multiLine ? Qt::TextWordWrap : 0);
    // Centred on the origin, so after the translation each text turns about the middle of its own
    // tile.
    const QRect cell(-m_maxRowWidth / 2, -60, m_maxRowWidth, 120);
    const QString shown = m_multiLine ? m_text : p.fontMetrics().elidedText(m_text, Qt::ElideRight, m_maxRowWidth);
    // Both loops run up to one spacing past the edge, so tilted text centred outside can still
    // reach in. A width of 800 with spacing 320 gives centres at 160, 480 and 800.
    for (int y = m_vSpacing / 2; y < height() + m_vSpacing; y += m_vSpacing) {
        for (int x = m_hSpacing / 2; x < width() + m_hSpacing; x += m_hSpacing) {
            p.save();
            p.translate(x, y);
            p.rotate(m_angle);
            p.drawText(cell, flags, shown);
            p.restore();
        }
    }
}

bool KivoWindowWatermark::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

bool KivoWindowWatermark::event(QEvent *event)
{
    // Attaches the overlay to a parent given after construction. A former parent keeps the filter,
    // but eventFilter ignores it because it no longer matches parentWidget().
    if (event->type() == QEvent::ParentChange && parentWidget()) {
        parentWidget()->installEventFilter(this);
        setGeometry(parentWidget()->rect());
    }
    return QWidget::event(event);
}
