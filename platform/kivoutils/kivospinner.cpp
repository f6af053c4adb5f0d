/*
 * A timer advances the index of the leading line and asks for a repaint, and the paint handler
 * works out each line's opacity from its distance behind that index. Setters that change the
 * geometry refit and recentre the widget, those that change the line count or speed recompute the
 * timer interval, and the rest only repaint or store a flag. An event filter on the parent keeps
 * the spinner centred when the parent is resized.
 */
#include "platform/kivoutils/kivospinner.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QtMath>

KIVO_UTILS_BEGIN_NAMESPACE

KivoSpinner::KivoSpinner(QWidget *parent, bool centerOnParent, bool disableParentWhenSpinning)
    : QWidget(parent)
    , m_center(centerOnParent)
    , m_disableParent(disableParentWhenSpinning)
{
    setObjectName(QStringLiteral("spinner"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, [this]() {
        m_current = (m_current + 1) % qMax(1, m_lines);
        update();
    });
    // The timer must exist before updateTimer() sets its interval.
    updateSize();
    updateTimer();
    if (parent)
        parent->installEventFilter(this);
    // An explicit hide keeps the spinner out of sight when the parent is shown; only start()
    // reveals it.
    hide();
}

KivoSpinner::~KivoSpinner() = default;

void KivoSpinner::setLineWidth(int width) { m_lineWidth = width; updateSize(); }
void KivoSpinner::setLineLength(int length) { m_lineLength = length; updateSize(); }
void KivoSpinner::setInnerRadius(int radius) { m_innerRadius = radius; updateSize(); }
void KivoSpinner::setRoundness(qreal roundness) { m_roundness = qBound(0.0, roundness, 100.0); update(); }
// The index restarts at 0 because the old one may lie beyond a smaller line count.
void KivoSpinner::setNumberOfLines(int lines) { m_lines = qMax(1, lines); m_current = 0; updateTimer(); update(); }
void KivoSpinner::setMinimumTrailOpacity(qreal opacity) { m_minTrail = opacity; update(); }
void KivoSpinner::setTrailFadePercentage(qreal percentage) { m_trailFade = percentage; update(); }
void KivoSpinner::setRevolutionsPerSecond(qreal rps) { m_rps = rps > 0 ? rps : 1.0; updateTimer(); }
void KivoSpinner::setColor(const QColor &color) { m_color = color; update(); }
void KivoSpinner::setDisableParentWhenSpinning(bool disable) { m_disableParent = disable; }
void KivoSpinner::setCenterOnParent(bool center) { m_center = center; updatePosition(); }

bool KivoSpinner::isSpinning() const
{
    return m_spinning;
}

void KivoSpinner::start()
{
    updatePosition();
    m_spinning = true;
    show();
    raise();
    if (parentWidget() && m_disableParent)
        parentWidget()->setEnabled(false);
    m_timer->start();
    m_current = 0;
}

void KivoSpinner::stop()
{
    m_spinning = false;
    hide();
    if (parentWidget() && m_disableParent)
        parentWidget()->setEnabled(true);
    m_timer->stop();
    m_current = 0;
}

void KivoSpinner::updateSize()
{
    // Lines reach inner radius plus length from the centre: (8 + 8) * 2 gives a 32 pixel square by
    // default.
    const int size = (m_innerRadius + m_lineLength) * 2;
    setFixedSize(size, size);
    updatePosition();
    update();
}

void KivoSpinner::updateTimer()
{
    // One tick moves one line, so 12 lines at 1.2 revolutions give 1000 / 14.4, cut to 69 ms. The
    // 10 ms floor limits very fast settings.
    m_timer->setInterval(qMax(10, int(1000 / (m_lines * m_rps))));
}

void KivoSpinner::updatePosition()
{
    if (parentWidget() && m_center)
        move((parentWidget()->width() - width()) / 2, (parentWidget()->height() - height()) / 2);
}

void KivoSpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const qreal cx = width() / 2.0, cy = height() / 2.0;
    for (int i = 0; i < m_lines; ++i) {
        p.save();
        p.translate(cx, cy);
        p.rotate(360.0 * i / m_lines);
        p.translate(m_innerRadius, 0);
        int distance = m_current - i;
        if (distance < 0)
            distance += m_lines;
        // the line just passed is brightest; older lines fade down to the minimum opacity
        const qreal fadeLines = qMax(1.0, m_lines * m_trailFade / 100.0);
        qreal alpha = 1.0;
        if (distance > 0) {
            // With the defaults the fade spans 8.4 lines: distance 3 gives about 0.70, and from
            // distance 9 on the opacity stays at 0.15.
            alpha = distance >= fadeLines ? m_minTrail / 100.0
                                          : 1.0 - (1.0 - m_minTrail / 100.0) * (distance / fadeLines);
        }
        QColor c = m_color;
        c.setAlphaF(qBound(0.0, alpha, 1.0) * m_color.alphaF());
        p.setBrush(c);
        const qreal r = m_lineWidth / 2.0 * m_roundness / 100.0;
        p.drawRoundedRect(QRectF(0, -m_lineWidth / 2.0, m_lineLength, m_lineWidth), r, r);
        p.restore();
    }
}

bool KivoSpinner::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange) {
        if (parentWidget())
            parentWidget()->installEventFilter(this);
        updatePosition();
    }
    return QWidget::event(event);
}

bool KivoSpinner::eventFilter(QObject *watched, QEvent *event)
{
    // A former parent keeps the filter after a reparent, so the comparison ignores its resizes.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        updatePosition();
    return QWidget::eventFilter(watched, event);
}

KIVO_UTILS_END_NAMESPACE
