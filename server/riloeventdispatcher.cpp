/*
 * Runs one turn of a thread's event loop per processEvents() call: posted events go out first,
 * then a single epoll_wait covers the sockets and the wake-up eventfd, then ready notifiers are
 * told, then due timers fire. m_watches holds the notifiers by descriptor, and watch() keeps the
 * epoll set in step with them. A timer is held twice, in m_timers by id and in m_due by time, and
 * both must change together. Handlers may add or remove notifiers and timers, so entries are
 * looked up again around a delivery. wakeUp() and interrupt() touch only atomics and the eventfd,
 * so other threads can call them.
 */
#include "server/riloeventdispatcher.h"

#include "platform/oscompat/kivolog.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimerEvent>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

// Qt's count of the events posted to any thread and not sent yet.
Q_CORE_EXPORT uint qGlobalPostedEventsCount();

namespace {

// The most descriptors taken from one epoll_wait. When more are ready, the rest stay ready
// (level-triggered) and come with a later wait.
constexpr int kReadyAtOnce = 256;

} // namespace

RiloEventDispatcher::RiloEventDispatcher(QObject *parent)
    : QAbstractEventDispatcher(parent)
{
    m_clock.start();
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_epoll < 0 || m_wake < 0)
        qFatal("rilo-server: the event loop cannot be made (epoll, eventfd): %s", std::strerror(errno));
    epoll_event wake = {};
    wake.events = EPOLLIN;
    // Stored like any watched descriptor, so processEvents() tells the wake-up from a socket by
    // comparing the number.
    wake.data.fd = m_wake;
    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &wake);
}

RiloEventDispatcher::~RiloEventDispatcher()
{
    ::close(m_wake);
    ::close(m_epoll);
}

bool RiloEventDispatcher::hasPendingEvents()
{
    // Looks at posted events alone, and at those of every thread; ready sockets and due timers do
    // not count here.
    return qGlobalPostedEventsCount() > 0;
}

void RiloEventDispatcher::registerSocketNotifier(QSocketNotifier *notifier)
{
    const int fd = int(notifier->socket());
    // Asked before operator[] below creates the entry; afterwards the descriptor would look known
    // and be modified instead of added.
    const bool added = !m_watches.contains(fd);
    Watch &w = m_watches[fd];
    switch (notifier->type()) {
    case QSocketNotifier::Read:
        w.read = notifier;
        break;
    case QSocketNotifier::Write:
        w.write = notifier;
        break;
    case QSocketNotifier::Exception:
        w.exception = notifier;
        break;
    }
    watch(fd, w, added);
}

void RiloEventDispatcher::unregisterSocketNotifier(QSocketNotifier *notifier)
{
    const int fd = int(notifier->socket());
    const auto it = m_watches.find(fd);
    if (it == m_watches.end())
        return;
    for (QSocketNotifier *Watch::*kind : {&Watch::read, &Watch::write, &Watch::exception}) {
        if ((*it).*kind == notifier)
            (*it).*kind = nullptr;
    }
    watch(fd, *it, false);
}

void RiloEventDispatcher::watch(int fd, Watch &w, bool added)
{
    // A read and a write notifier together give EPOLLIN | EPOLLOUT. Errors and hang-ups need no
    // bit: epoll reports them unasked.
    const uint32_t events = (w.read ? uint32_t(EPOLLIN) : 0u) | (w.write ? uint32_t(EPOLLOUT) : 0u)
        | (w.exception ? uint32_t(EPOLLPRI) : 0u);
    if (events == 0) {
        // A file closed before its notifiers went is out of the set already.
        if (w.always)
            --m_always;
        else
            ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
        // w refers into m_watches and is dead after this, hence the immediate return; callers must
        // not use their reference or iterator after watch() either.
        m_watches.remove(fd);
        return;
    }
    if (w.always)
        return;
    epoll_event event = {};
    event.events = events;
    event.data.fd = fd;
    if (::epoll_ctl(m_epoll, added ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, fd, &event) == 0)
        return;
    // A number of a file closed and opened anew (it left the set as it closed), or one in the
    // set already.
    if (errno == ENOENT && ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) == 0)
        return;
    if (errno == EEXIST && ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, fd, &event) == 0)
        return;
    // errno is that of the last call tried, so a retry that failed with EPERM lands here too.
    // While m_always is above zero, processEvents() never blocks.
    if (errno == EPERM) {
        w.always = true;
        ++m_always;
        return;
    }
    KIVO_LOG_WARN("RiloServer", "[WARN][%s][%s] socket %d cannot be watched: %s", fd, std::strerror(errno));
}

void RiloEventDispatcher::registerTimer(int timerId, int interval, Qt::TimerType timerType, QObject *object)
{
    // An id set anew must first lose its old entry in m_due, which would otherwise stay behind
    // under the old time.
    unregisterTimer(timerId);
    Timer &t = m_timers[timerId];
    t.interval = std::max(0, interval);
    t.type = timerType;
    t.object = object;
    t.dueMs = m_clock.elapsed() + t.interval;
    // Unique for each arming, so it both orders timers due in the same millisecond and lets
    // fireTimers() see that a timer was set anew.
    t.setAt = ++m_timersSet;
    t.firing = false;
    m_due.insert({t.dueMs, t.setAt, timerId});
}

bool RiloEventDispatcher::unregisterTimer(int timerId)
{
    const auto it = m_timers.find(timerId);
    if (it == m_timers.end())
        return false;
    // m_due finds an entry by time and setAt, so it has to be erased with the values it was
    // inserted with, before the timer itself goes.
    m_due.erase({it->dueMs, it->setAt, timerId});
    m_timers.erase(it);
    return true;
}

bool RiloEventDispatcher::unregisterTimers(QObject *object)
{
    bool any = false;
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (it->object == object) {
            m_due.erase({it->dueMs, it->setAt, it.key()});
            it = m_timers.erase(it);
            any = true;
        } else {
            ++it;
        }
    }
    return any;
}

QList<QAbstractEventDispatcher::TimerInfo> RiloEventDispatcher::registeredTimers(QObject *object) const
{
    QList<TimerInfo> timers;
    for (auto it = m_timers.cbegin(); it != m_timers.cend(); ++it) {
        if (it->object == object)
            timers.append(TimerInfo(it.key(), it->interval, it->type));
    }
    return timers;
}

int RiloEventDispatcher::remainingTime(int timerId)
{
    const auto it = m_timers.constFind(timerId);
    if (it == m_timers.cend())
        return -1;
    // An overdue timer gives 0; -1 is kept for an id that is not registered.
    return int(std::max<qint64>(0, it->dueMs - m_clock.elapsed()));
}

void RiloEventDispatcher::wakeUp()
{
    // One write until the loop has seen it.
    if (m_woken.testAndSetAcquire(0, 1)) {
        const quint64 one = 1;
        (void)!::write(m_wake, &one, sizeof one);
    }
}

void RiloEventDispatcher::interrupt()
{
    // Raised before the wake-up, so that a loop woken by the write finds the flag set.
    m_interrupted.storeRelease(1);
    wakeUp();
}

void RiloEventDispatcher::flush() {}

int RiloEventDispatcher::nextTimerMs() const
{
    // Those firing now (their handler runs a loop of its own) wait until it is over.
    for (const Due &due : m_due) {
        if (m_timers.value(due.id).firing)
            continue;
        // m_due is sorted, so the first timer not firing is the earliest. Due at 1500 with the
        // clock at 1200 gives 300; an overdue one gives 0, which means no wait.
        const qint64 in = std::max<qint64>(0, due.ms - m_clock.elapsed());
        return int(std::min<qint64>(in, std::numeric_limits<int>::max()));
    }
    return -1;
}

bool RiloEventDispatcher::fireTimers()
{
    const qint64 now = m_clock.elapsed();
    // A copy of what is due at the start: timers set or re-armed by the handlers wait for the next
    // turn, so a zero-interval timer cannot keep this one from ending.
    std::vector<Due> due;
    for (const Due &d : m_due) {
        if (d.ms > now)
            break;
        due.push_back(d);
    }
    bool fired = false;
    for (const Due &d : due) {
        if (m_interrupted.loadAcquire())
            break;
        auto it = m_timers.find(d.id);
        // Stopped or set anew by a timer fired before it, or firing already.
        if (it == m_timers.end() || it->setAt != d.setAt || it->firing)
            continue;
        // The next time counts from this one's; one that fell behind counts from now.
        qint64 next = it->dueMs + it->interval;
        // With interval 100 and due time 1000, firing at 1030 sets the next to 1100, without
        // drift. Firing at 1250 finds 1100 already past and sets 1350, so missed firings are not
        // made up in a burst.
        if (next <= now && it->interval > 0)
            next = now + it->interval;
        // Re-armed before the handler is called, since the handler may stop this timer, set it
        // anew or run a nested loop that reads m_due.
        m_due.erase(d);
        it->dueMs = next;
        it->setAt = ++m_timersSet;
        it->firing = true;
        m_due.insert({it->dueMs, it->setAt, d.id});
        QObject *object = it->object;
        QTimerEvent event(d.id);
        QCoreApplication::sendEvent(object, &event);
        fired = true;
        // The handler may have changed m_timers, so the old iterator cannot be used.
        it = m_timers.find(d.id);
        if (it != m_timers.end())
            it->firing = false;
    }
    return fired;
}

bool RiloEventDispatcher::activate(int fd, QSocketNotifier *Watch::*kind)
{
    // Looked up anew for each: a notifier told before may have taken this one away.
    const auto it = m_watches.constFind(fd);
    if (it == m_watches.cend() || !((*it).*kind))
        return false;
    QEvent event(QEvent::SockAct);
    QCoreApplication::sendEvent((*it).*kind, &event);
    return true;
}

bool RiloEventDispatcher::processEvents(QEventLoop::ProcessEventsFlags flags)
{
    // Cleared at the start, so an interrupt() ends just the turn it arrives in.
    m_interrupted.storeRelease(0);
    emit awake();
    QCoreApplication::sendPostedEvents();
    if (m_interrupted.loadAcquire())
        return false;
    // Events posted from here on wake the wait (wakeUp).
    int timeout = 0;
    // Blocks only when asked to and when no file counts as always ready. With timers excluded the
    // wait has no limit (-1), as no timer could be fired after it.
    if ((flags & QEventLoop::WaitForMoreEvents) && m_always == 0)
        timeout = (flags & QEventLoop::X11ExcludeTimers) ? -1 : nextTimerMs();
    if (timeout != 0)
        emit aboutToBlock();
    epoll_event ready[kReadyAtOnce];
    int count = ::epoll_wait(m_epoll, ready, kReadyAtOnce, timeout);
    // A failed wait, such as one broken off by a signal, counts as nothing ready; the timers still
    // get their turn.
    if (count < 0)
        count = 0;
    if (timeout != 0)
        emit awake();
    bool told = false;
    const bool sockets = !(flags & QEventLoop::ExcludeSocketNotifiers);
    for (int i = 0; i < count && !m_interrupted.loadAcquire(); ++i) {
        const int fd = ready[i].data.fd;
        const uint32_t events = ready[i].events;
        if (fd == m_wake) {
            // Taken in before the next wake-up may write: one written between the two would be
            // read here with this one, and leave the flag set with nothing to wake the wait.
            quint64 wakes = 0;
            (void)!::read(m_wake, &wakes, sizeof wakes);
            m_woken.storeRelease(0);
            told = true;
            continue;
        }
        if (!sockets)
            continue;
        // A hang-up or error goes to the reader, whose next read finds the end or the error. An
        // error goes to the writer as well, so a socket with just a write notifier hears of it.
        if (events & (EPOLLIN | EPOLLHUP | EPOLLERR))
            told = activate(fd, &Watch::read) || told;
        if (events & (EPOLLOUT | EPOLLERR))
            told = activate(fd, &Watch::write) || told;
        if (events & EPOLLPRI)
            told = activate(fd, &Watch::exception) || told;
    }
    if (sockets && m_always > 0) {
        // Collected first, because a handler may add or remove entries of m_watches while they are
        // being told.
        std::vector<int> always;
        for (auto it = m_watches.cbegin(); it != m_watches.cend(); ++it) {
            if (it->always)
                always.push_back(it.key());
        }
        for (const int fd : always) {
            told = activate(fd, &Watch::read) || told;
            told = activate(fd, &Watch::write) || told;
        }
    }
    if (!(flags & QEventLoop::X11ExcludeTimers) && !m_interrupted.loadAcquire())
        told = fireTimers() || told;
    return told;
}
