#pragma once
// The recording indicator at the right end of a meeting window's title bar: a pulsing red
// record symbol (a disabled button) and the elapsed recording time, "mm:ss" for the first hour
// and "hh:mm:ss" from then on. The meeting window controller shows, starts, stops and hides it
// as the recorder reports its state. GUI thread only.

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QTime>

class KivoToolButton;
class QLabel;
class QPropertyAnimation;
class QTimer;

class KivoRecordView : public QFrame
{
    Q_OBJECT

public:
    explicit KivoRecordView(QWidget *parent);
    ~KivoRecordView() override;

    // Running state: the label shows text (zero time when empty), the time counts every second
    // and the symbol pulses while the frame is visible.
    void start(QString text);
    // Idle state: label hidden, counting and pulse stopped, symbol unchecked (still disabled).
    void stop();
    // The label's current text.
    QString text() const;
    bool isRecording() const;
    // Seconds counted since the last start; decides the label's format.
    int tickCount() const;

private slots:
    void onTimeOut();

private:
    void fadeOut();
    void cancelFadeOut();

    bool m_recording = false;
    KivoToolButton *m_symbol = nullptr;
    QLabel *m_timeLabel = nullptr;
    QTime m_elapsed;
    QTimer *m_timer = nullptr;
    int m_tickCount = 0;
    QPointer<QPropertyAnimation> m_pulse;
};
