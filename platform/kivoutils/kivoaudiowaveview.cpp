#include "platform/kivoutils/kivoaudiowaveview.h"

#include <QPainter>
#include <QTimer>

KivoAudioWaveView::KivoAudioWaveView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("audio_wave_view"));
    m_timer = new QTimer(this);
    m_timer->setInterval(60);
    connect(m_timer, &QTimer::timeout, this, [this]() {
        m_shown += (m_level - m_shown) * 0.35;
        ++m_phase;
        if (qAbs(m_shown - m_level) < 0.5 && m_level == 0)
            m_timer->stop();
        update();
    });
}

KivoAudioWaveView::~KivoAudioWaveView() = default;

void KivoAudioWaveView::setLevel(int level)
{
    m_level = qBound(0, level, 100);
    if (!m_timer->isActive())
        m_timer->start();
}

int KivoAudioWaveView::level() const { return m_level; }
void KivoAudioWaveView::setBarCount(int count) { m_bars = qMax(1, count); update(); }
void KivoAudioWaveView::setColor(const QColor &color) { m_color = color; update(); }
QSize KivoAudioWaveView::sizeHint() const { return QSize(m_bars * 5, 16); }

void KivoAudioWaveView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    const qreal slot = qreal(width()) / m_bars;
    const qreal bw = qMax(2.0, slot * 0.6);
    static const qreal shape[] = {0.55, 0.85, 1.0, 0.8, 0.6, 0.9, 0.7};
    for (int i = 0; i < m_bars; ++i) {
        const qreal f = shape[(i + m_phase / 3) % 7];
        const qreal h = qMax(2.0, height() * (m_shown / 100.0) * f);
        p.drawRoundedRect(QRectF(i * slot + (slot - bw) / 2, (height() - h) / 2, bw, h), bw / 2, bw / 2);
    }
}
