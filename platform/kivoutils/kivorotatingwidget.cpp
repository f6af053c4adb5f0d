/*
 * Flips between two pages by painting pictures of them instead of the pages themselves. rotate()
 * grabs both pages, hides the current one and starts the animation, whose steps store the progress
 * and repaint. In an animated turn the current index changes at the end, when the pictures are
 * dropped and finished() goes out.
 */
#include "platform/kivoutils/kivorotatingwidget.h"

#include "platform/oscompat/kivotimescale.h"

#include <QPainter>
#include <QTransform>
#include <QVariantAnimation>
#include <QtMath>

KivoRotatingWidget::KivoRotatingWidget(QWidget *parent)
    : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("rotating_widget"));
    m_anim = new QVariantAnimation(this);
    m_anim->setStartValue(0.0);
    m_anim->setEndValue(1.0);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toReal();
        update();
    });
    connect(m_anim, &QVariantAnimation::finished, this, [this]() {
        for (int i = 0; i < count(); ++i)
            widget(i)->setVisible(i == m_target);
        setCurrentIndex(m_target);
        currentWidget()->show();
        m_from = QPixmap();
        m_to = QPixmap();
        m_target = -1;
        update();
        emit finished();
    });
}

KivoRotatingWidget::~KivoRotatingWidget() = default;

void KivoRotatingWidget::setDuration(int ms)
{
    m_duration = qMax(1, ms);
}

bool KivoRotatingWidget::isRotating() const
{
    return m_anim->state() == QAbstractAnimation::Running;
}

void KivoRotatingWidget::rotate(int index)
{
    if (index < 0 || index >= count())
        return;
    // stop() before the end emits no finished(), so an interrupted turn goes unreported.
    if (isRotating())
        m_anim->stop();
    if (index == currentIndex() || !isVisible()) {
        setCurrentIndex(index);
        emit finished();
        return;
    }
    m_target = index;
    m_from = currentWidget()->grab();
    QWidget *next = widget(index);
    // A page not shown yet may have another size, so it takes the stack's before its picture is
    // taken.
    next->resize(size());
    m_to = next->grab();
    // A visible child would paint over what paintEvent() draws.
    currentWidget()->hide();
    m_progress = 0.0;
    m_anim->setDuration(kivoScaledMs(m_duration));
    m_anim->start();
}

void KivoRotatingWidget::paintEvent(QPaintEvent *event)
{
    if (!isRotating() || m_from.isNull()) {
        QStackedWidget::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const bool firstHalf = m_progress < 0.5;
    const QPixmap &pm = firstHalf ? m_from : m_to;
    // The angle runs from 0 to 90 degrees, then from -90 to 0: progress 0.25 gives 45, 0.75 gives
    // -45. The pictures change while edge-on.
    const qreal angle = firstHalf ? m_progress * 180.0 : (m_progress - 1.0) * 180.0;
    QTransform t;
    t.translate(width() / 2.0, 0);
    t.rotate(angle, Qt::YAxis);
    t.translate(-width() / 2.0, 0);
    p.setTransform(t);
    p.drawPixmap(0, 0, pm);
}
