/*
 * Draws a switch whose knob slides between two ends and whose track colour blends with the knob's
 * place. A click or the Space key goes through userToggle, which flips the state at once, lets the
 * animation move the knob and emits the signal; setChecked jumps to the end position without
 * either. Both the animation and the painting work on m_knob.
 */
#include "platform/kivoutils/kivoswitchbutton.h"

#include "platform/kivoutils/kivothemer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

KivoSwitchButton::KivoSwitchButton(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("switch_button"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // The name must match the declared property, since the animation moves the knob through its
    // setter.
    m_anim = new QPropertyAnimation(this, "knobPosition", this);
    m_anim->setDuration(120);
}

KivoSwitchButton::~KivoSwitchButton() = default;

bool KivoSwitchButton::isChecked() const
{
    return m_checked;
}

void KivoSwitchButton::setChecked(bool checked)
{
    // A running animation would otherwise overwrite the knob position set below.
    m_anim->stop();
    m_checked = checked;
    m_knob = checked ? 1.0 : 0.0;
    update();
}

QSize KivoSwitchButton::sizeHint() const
{
    return QSize(36, 20);
}

qreal KivoSwitchButton::knobPosition() const
{
    return m_knob;
}

void KivoSwitchButton::setKnobPosition(qreal pos)
{
    m_knob = pos;
    update();
}

void KivoSwitchButton::userToggle()
{
    if (!isEnabled())
        return;
    m_checked = !m_checked;
    m_anim->stop();
    // Starting from the present position keeps the knob from jumping when it is toggled again
    // halfway.
    m_anim->setStartValue(m_knob);
    m_anim->setEndValue(m_checked ? 1.0 : 0.0);
    m_anim->start();
    emit checkedChanged(m_checked);
}

void KivoSwitchButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = r.height() / 2;
    QColor on = KivoThemer::instance()->themeColor(QStringLiteral("$clr_dominant"), QColor(0x2F, 0x7D, 0xF6));
    QColor off(0xC9, 0xD1, 0xDC);
    if (!isEnabled()) {
        on = on.lighter(150);
        off = off.lighter(115);
    }
    QColor track;
    track.setRgbF(off.redF() + (on.redF() - off.redF()) * m_knob, off.greenF() + (on.greenF() - off.greenF()) * m_knob,
                  off.blueF() + (on.blueF() - off.blueF()) * m_knob);
    p.setPen(Qt::NoPen);
    p.setBrush(track);
    p.drawRoundedRect(r, radius, radius);
    const qreal d = r.height() - 4;
    // At 36 by 20 the track is 34 by 18 and the knob 14 wide, so x runs from 3 (off) to 19 (on),
    // leaving a gap of 2 at each end.
    const qreal x = r.left() + 2 + (r.width() - d - 4) * m_knob;
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, r.top() + 2, d, d));
}

void KivoSwitchButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go outside the widget leaves the state as it was.
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
        userToggle();
    event->accept();
}

void KivoSwitchButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space) {
        userToggle();
        return;
    }
    QWidget::keyPressEvent(event);
}
