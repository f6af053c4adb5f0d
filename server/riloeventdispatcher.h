#pragma once
// The event loop of rilo-server's main thread: Qt's own asks the kernel about every socket of
// the server at each turn (a poll over all of them), so that a server with hundreds of members,
// each sending now and then, spends most of its time asking about sockets with nothing to read.
// This one keeps the sockets in an epoll set and is told only of those ready. It serves what
// Qt's loop serves: the events posted to the thread (first in each turn), the socket notifiers
// (read, write, exception; level-triggered, as poll is: a socket still ready is told again at the
// next turn), and the timers (each at or after its time, from its start or its last firing;
// several due at once in the order they fell due; one whose handler runs an event loop of its own
// is not fired again inside it). wakeUp() (any thread) ends a wait; interrupt() ends the turn.
// Install it before the application object (QCoreApplication::setEventDispatcher); it serves the
// thread that made it. A notifier on a file that epoll does not take (a regular file) is told as
// ready at every turn, as poll tells it.

#include <QAbstractEventDispatcher>
#include <QAtomicInt>
#include <QElapsedTimer>
#include <QHash>

#include <set>
#include <vector>

class RiloEventDispatcher : public QAbstractEventDispatcher
{
    Q_OBJECT
public:
    explicit RiloEventDispatcher(QObject *parent = nullptr);
    ~RiloEventDispatcher() override;

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override;
    bool hasPendingEvents() override;

    void registerSocketNotifier(QSocketNotifier *notifier) override;
    void unregisterSocketNotifier(QSocketNotifier *notifier) override;

    void registerTimer(int timerId, int interval, Qt::TimerType timerType, QObject *object) override;
    bool unregisterTimer(int timerId) override;
    bool unregisterTimers(QObject *object) override;
    QList<TimerInfo> registeredTimers(QObject *object) const override;
    int remainingTime(int timerId) override;

    void wakeUp() override;
    void interrupt() override;
    void flush() override;

private:
    struct Watch
    {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
        QSocketNotifier *exception = nullptr;
        // Not in the epoll set (epoll refused the file): ready at every turn.
        bool always = false;
    };
    struct Timer
    {
        int interval = 0;
        Qt::TimerType type = Qt::CoarseTimer;
        QObject *object = nullptr;
        qint64 dueMs = 0;
        // Of those due at the same time, the one set first fires first.
        quint64 setAt = 0;
        bool firing = false;
    };
    // Sets the epoll set's interest in the file as its notifiers ask.
    void watch(int fd, Watch &w, bool added);
    // Milliseconds until the next timer is due (-1: none).
    int nextTimerMs() const;
    // Fires the timers due now; whether any fired.
    bool fireTimers();
    // Tells the file's notifier of the kind, if it still has one; whether it told.
    bool activate(int fd, QSocketNotifier *Watch::*kind);

    int m_epoll = -1;
    int m_wake = -1;
    QAtomicInt m_woken;
    QAtomicInt m_interrupted;
    QHash<int, Watch> m_watches;
    int m_always = 0;
    QHash<int, Timer> m_timers;
    // The timers by the time they are due (of those due at once, the one set first first).
    struct Due
    {
        qint64 ms;
        quint64 setAt;
        int id;
        bool operator<(const Due &other) const
        {
            return ms != other.ms ? ms < other.ms : setAt < other.setAt;
        }
    };
    std::set<Due> m_due;
    quint64 m_timersSet = 0;
    QElapsedTimer m_clock;
};
