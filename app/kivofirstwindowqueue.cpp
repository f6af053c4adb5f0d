/*
 * Tasks collect in a list until the queue opens, then run in one batch from a call posted to the
 * event loop. It opens through a window already exposed at construction, an expose event caught by
 * a filter on the application object, or a timer started by the first task added. Once open it
 * stays open, and add posts the run itself.
 */
#include "app/kivofirstwindowqueue.h"

#include "platform/oscompat/kivotimescale.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimerEvent>
#include <QWindow>

namespace {
bool anyWindowExposed()
{
    // Without a QGuiApplication there are no windows to ask about; the queue then opens by its
    // timer.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        if (window->isExposed())
            return true;
    }
    return false;
}
} // namespace

KivoFirstWindowQueue::KivoFirstWindowQueue(QObject *parent)
    : QObject(parent)
{
    if (anyWindowExposed())
        m_open = true;
    else if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

void KivoFirstWindowQueue::add(QObject *context, std::function<void()> task)
{
    m_tasks.append(Task{context, std::move(task)});
    if (m_open)
        schedule();
    else if (!m_waitTimerId)
        m_waitTimerId = startTimer(kivoScaledMs(kLongestWaitMs));
}

bool KivoFirstWindowQueue::isOpen() const
{
    return m_open;
}

bool KivoFirstWindowQueue::eventFilter(QObject *watched, QEvent *event)
{
    // Expose events also come when a window stops being exposed, hence the isExposed test below;
    // child windows do not count.
    if (!m_open && event->type() == QEvent::Expose) {
        auto *window = qobject_cast<QWindow *>(watched);
        // The filter sees the event before the window paints: the work waits for the next turn.
        if (window && !window->parent() && window->isExposed())
            open();
    }
    return false;
}

void KivoFirstWindowQueue::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_waitTimerId)
        return QObject::timerEvent(event);
    open();
}

void KivoFirstWindowQueue::open()
{
    m_open = true;
    // A QObject timer repeats until it is killed.
    if (m_waitTimerId)
        killTimer(m_waitTimerId);
    m_waitTimerId = 0;
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
    if (!m_tasks.isEmpty())
        schedule();
}

void KivoFirstWindowQueue::schedule()
{
    // Several additions in one turn share a single posted run.
    if (m_scheduled)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &KivoFirstWindowQueue::runQueued, Qt::QueuedConnection);
}

void KivoFirstWindowQueue::runQueued()
{
    // Reset before the tasks run: otherwise a task that calls add would find a run still marked as
    // pending, and its work would be left waiting.
    m_scheduled = false;
    // Work added by a task runs on a later turn.
    const QList<Task> tasks = m_tasks;
    m_tasks.clear();
    for (const Task &task : tasks) {
        // A task added with a null context is skipped as well.
        if (task.context)
            task.run();
    }
}
