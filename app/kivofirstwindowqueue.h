#pragma once
// Start-up work the first window does not need. Queued here, it runs once a top-level window has
// been exposed and painted, so that the window comes up without waiting for it; once that has
// happened, added work runs on the next turn of the event loop. When no window is exposed within
// a few seconds (all windows hidden or minimised), the work runs anyway.

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class KivoFirstWindowQueue : public QObject
{
    Q_OBJECT
public:
    explicit KivoFirstWindowQueue(QObject *parent = nullptr);

    // `task` runs in the order added, unless `context` is gone by then.
    void add(QObject *context, std::function<void()> task);
    // True once a top-level window has been exposed (or the wait gave up).
    bool isOpen() const;

    // The longest wait for the first window (before time scaling).
    static const int kLongestWaitMs = 3000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    struct Task
    {
        QPointer<QObject> context;
        std::function<void()> run;
    };

    void open();
    void schedule();
    void runQueued();

    QList<Task> m_tasks;
    bool m_open = false;
    bool m_scheduled = false;
    int m_waitTimerId = 0;
};
