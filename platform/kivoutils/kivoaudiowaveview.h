#pragma once
// A small sound-level view: bars whose height follows the level (0..100), decaying smoothly.

#include <QColor>
#include <QWidget>

class QTimer;

class KivoAudioWaveView : public QWidget
{
    Q_OBJECT
public:
    explicit KivoAudioWaveView(QWidget *parent = nullptr);
    ~KivoAudioWaveView() override;

    void setLevel(int level);
    int level() const;
    void setBarCount(int count);
    void setColor(const QColor &color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_level = 0;
    qreal m_shown = 0.0;
    int m_bars = 5;
    QColor m_color = QColor(0x1F, 0xA9, 0x7A);
    QTimer *m_timer = nullptr;
    int m_phase = 0;
};
