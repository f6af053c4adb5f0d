#include "platform/kivoroomengine/kivomediathread.h"

#include "platform/oscompat/kivocrashhandler.h"

#include <QCoreApplication>
#include <QMutex>

namespace {
QMutex s_mutex;
QThread *s_thread = nullptr;
// Lives on the media thread: the target of sync().
QObject *s_anchor = nullptr;

void endMediaThread()
{
    QThread *thread = nullptr;
    {
        QMutexLocker locker(&s_mutex);
        thread = s_thread;
        s_thread = nullptr;
    }
    if (thread) {
        QObject *anchor = s_anchor;
        s_anchor = nullptr;
        // The anchor is deleted on its thread before the thread is told to quit: a queued
        // deletion could still wait in the queue when the loop ends, and the anchor, its posted
        // events and the thread's data would then never be freed.
        if (thread->isRunning())
            QMetaObject::invokeMethod(anchor, [anchor] { delete anchor; }, Qt::BlockingQueuedConnection);
        else
            delete anchor;
        thread->quit();
        thread->wait();
        delete thread;
    }
}
} // namespace

QThread *KivoMediaThread::thread()
{
    QMutexLocker locker(&s_mutex);
    if (!s_thread) {
        s_thread = new QThread;
        s_thread->setObjectName(QStringLiteral("KivoMediaThread"));
        s_anchor = new QObject;
        s_anchor->moveToThread(s_thread);
        // Runs on the new thread before its event loop.
        QObject::connect(s_thread, &QThread::started, [] { KivoCrashHandler::prepareThread(); });
        s_thread->start();
        qAddPostRoutine(endMediaThread);
    }
    return s_thread;
}

bool KivoMediaThread::isRunning()
{
    QMutexLocker locker(&s_mutex);
    return s_thread && s_thread->isRunning();
}

void KivoMediaThread::sync()
{
    QThread *thread = nullptr;
    QObject *anchor = nullptr;
    {
        QMutexLocker locker(&s_mutex);
        thread = s_thread;
        anchor = s_anchor;
    }
    if (!thread || !anchor || !thread->isRunning() || QThread::currentThread() == thread)
        return;
    QMetaObject::invokeMethod(anchor, [] {}, Qt::BlockingQueuedConnection);
}

void KivoMediaThread::destroyObject(QObject *object)
{
    if (!object)
        return;
    if (object->thread() == QThread::currentThread() || !object->thread()
        || !object->thread()->isRunning()) {
        delete object;
        return;
    }
    QMetaObject::invokeMethod(object, [object] { delete object; }, Qt::BlockingQueuedConnection);
}

void KivoMediaThread::post(std::function<void()> function)
{
    thread();
    QObject *anchor = nullptr;
    {
        QMutexLocker locker(&s_mutex);
        anchor = s_anchor;
    }
    if (anchor)
        QMetaObject::invokeMethod(anchor, std::move(function), Qt::QueuedConnection);
}
