#include "platform/kivoroomengine/kivotestpicturesource.h"

#include "platform/kivoroomengine/kivomediathread.h"

#include <QFont>
#include <QPainter>
#include <QTimer>

KivoTestPictureSource::KivoTestPictureSource(const QString &label)
    : m_label(label)
{
    moveToThread(KivoMediaThread::thread());
}

KivoTestPictureSource::~KivoTestPictureSource() = default;

void KivoTestPictureSource::setLabel(const QString &label)
{
    QMetaObject::invokeMethod(this, [this, label] { m_label = label; }, Qt::QueuedConnection);
}

void KivoTestPictureSource::setResolution(const QSize &size)
{
    if (size.isEmpty())
        return;
    QMetaObject::invokeMethod(this, [this, size] { m_size = size; }, Qt::QueuedConnection);
}

void KivoTestPictureSource::setFramerate(int fps)
{
    if (fps <= 0)
        return;
    QMetaObject::invokeMethod(this, [this, fps] {
        m_fps = fps;
        applyTimer();
    }, Qt::QueuedConnection);
}

void KivoTestPictureSource::start()
{
    QMetaObject::invokeMethod(this, [this] {
        m_running = true;
        applyTimer();
    }, Qt::QueuedConnection);
}

void KivoTestPictureSource::stop()
{
    QMetaObject::invokeMethod(this, [this] {
        m_running = false;
        applyTimer();
    }, Qt::QueuedConnection);
}

void KivoTestPictureSource::applyTimer()
{
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setTimerType(Qt::PreciseTimer);
        connect(m_timer, &QTimer::timeout, this, &KivoTestPictureSource::tick);
    }
    if (!m_running) {
        m_timer->stop();
        return;
    }
    const int interval = qMax(1, 1000 / qMax(1, m_fps));
    if (!m_timer->isActive() || m_timer->interval() != interval)
        m_timer->start(interval);
}

void KivoTestPictureSource::tick()
{
    if (!m_running)
        return;
    emit frameReady(render(m_size, m_label, m_frameNumber++, QDateTime::currentDateTime()));
}

QImage KivoTestPictureSource::render(const QSize &size, const QString &label, quint64 frameNumber,
                                     const QDateTime &time)
{
    QImage image(size.isEmpty() ? QSize(640, 360) : size, QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();
    static const QColor bars[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green,
                                  Qt::magenta, Qt::red, Qt::blue, Qt::black};
    const int count = int(sizeof(bars) / sizeof(bars[0]));
    QPainter painter(&image);
    // Bars scroll by a few pixels per frame so that a still picture is easy to tell apart.
    const int barWidth = qMax(1, w / count);
    const int offset = int((frameNumber * 4) % quint64(qMax(1, w)));
    for (int i = -1; i <= count; ++i) {
        const int x = i * barWidth + offset % barWidth;
        painter.fillRect(QRect(x, 0, barWidth, h), bars[((i - offset / barWidth) % count + count) % count]);
    }
    const int band = qMax(12, h / 4);
    painter.fillRect(QRect(0, h - band, w, band), QColor(0, 0, 0, 180));
    QFont font = painter.font();
    font.setPixelSize(qMax(8, band / 3));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(band / 4, h - band, w - band / 2, band / 2), Qt::AlignLeft | Qt::AlignVCenter,
                     time.toString(QStringLiteral("HH:mm:ss.zzz")));
    painter.drawText(QRect(band / 4, h - band / 2, w - band / 2, band / 2), Qt::AlignLeft | Qt::AlignVCenter,
                     label);
    painter.end();
    return image;
}
