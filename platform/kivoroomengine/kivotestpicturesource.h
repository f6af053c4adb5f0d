#pragma once
// A generated camera picture: moving colour bars, a clock and a name, painted on the media
// thread at the requested size and frame rate. Stands in for a camera where there is none.

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

class QTimer;

class KivoTestPictureSource : public QObject
{
    Q_OBJECT
public:
    // Lives on the media thread from the start; destroy it with KivoMediaThread::destroyObject.
    explicit KivoTestPictureSource(const QString &label);
    ~KivoTestPictureSource() override;

    // Callable from any thread; take effect on the media thread.
    void setLabel(const QString &label);
    void setResolution(const QSize &size);
    void setFramerate(int fps);
    void start();
    void stop();

    static QImage render(const QSize &size, const QString &label, quint64 frameNumber,
                         const QDateTime &time);

signals:
    // Emitted on the media thread.
    void frameReady(const QImage &frame);

private:
    void applyTimer();
    void tick();

    QTimer *m_timer = nullptr;
    QString m_label;
    QSize m_size{640, 360};
    int m_fps = 15;
    bool m_running = false;
    quint64 m_frameNumber = 0;
};
