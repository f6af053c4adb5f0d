#pragma once
// One timer of the server's, as QTimer: start() (again) arms it, timeout() comes after the
// interval, once when single-shot, else at every interval until stop(). This class is the real
// timer the program runs on (a QTimer inside); a source of timers (RiloTimers) may hand out a
// subclass that keeps time another way: the test face's timers fire when the test moves its
// clock on, not when real time has passed.

#include <QObject>

class QTimer;

class RiloTimer : public QObject
{
    Q_OBJECT
public:
    explicit RiloTimer(QObject *parent = nullptr);
    ~RiloTimer() override;

    void setInterval(int ms);
    int interval() const;
    void setSingleShot(bool singleShot);
    bool isSingleShot() const;
    // Arms the timer with its interval (with ms: sets the interval first).
    void start();
    void start(int ms);
    void stop();
    bool isActive() const;

signals:
    void timeout();

protected:
    // How a timer is armed and disarmed: the real one starts and stops its QTimer.
    virtual void arm(int ms, bool singleShot);
    virtual void disarm();
    virtual bool armed() const;

private:
    QTimer *m_timer = nullptr; // made when first armed
    int m_interval = 0;
    bool m_singleShot = false;
};
