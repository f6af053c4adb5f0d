/*
 * Ends the bench's process tree on a termination request by reading parent links from /proc, then
 * raises the same signal again. install() hooks stop() to the application's event loop, while
 * watch() and forget() keep the shared folder list that stop() empties. Processes go before
 * folders, so that nothing killed is still writing where files are being removed.
 */
#include "tools/bench/media/kivobenchinterrupt.h"

#include "platform/oscompat/kivoterminationsignals.h"
#include "tools/bench/media/kivobenchprocess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QHash>
#include <QList>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>

#include <unistd.h>

namespace {
// Borrowed pointers: a folder destroyed while still listed would leave stop() with a dangling one.
QList<QTemporaryDir *> g_folders;
KivoTerminationSignals *g_watch = nullptr;
constexpr int kEndedWithinMs = 3000;

// Live processes (not yet ended) by their parent.
QMultiHash<qint64, qint64> liveChildrenByParent()
{
    QMultiHash<qint64, qint64> children;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        // A process that vanished after the listing yields no fields and is skipped. Zombies are
        // left out too: a killed child stays one until reaped, and would keep stop() looping to
        // its deadline.
        const QList<QByteArray> fields = number ? KivoBenchProcess::statFields(pid) : QList<QByteArray>();
        if (fields.size() >= 2 && fields.at(0) != "Z")
            children.insert(fields.at(1).toLongLong(), pid);
    }
    return children;
}

// This process's children, theirs, and so on.
QList<qint64> liveDescendants()
{
    const QMultiHash<qint64, qint64> children = liveChildrenByParent();
    QList<qint64> found = children.values(::getpid());
    // Walked by index because the list grows underway: with 200 started by the bench and 300 by
    // 200, it goes from [200] to [200, 300].
    for (int i = 0; i < found.size(); ++i)
        found += children.values(found.at(i));
    return found;
}

void stop(int signal)
{
    std::fprintf(stderr, "bench: stopped by signal %d, ending what it started\n", signal);
    // Each round catches what was started while the last one was ended.
    QDeadlineTimer ended(kEndedWithinMs);
    for (QList<qint64> left = liveDescendants(); !left.isEmpty() && !ended.hasExpired(); left = liveDescendants()) {
        for (qint64 pid : left)
            ::kill(pid_t(pid), SIGKILL);
        QThread::msleep(20);
    }
    for (QTemporaryDir *folder : qAsConst(g_folders)) {
        if (folder->autoRemove())
            folder->remove();
    }
    g_folders.clear();
    std::fflush(stdout);
    std::fflush(stderr);
    delete g_watch; // back to the default handling
    g_watch = nullptr;
    ::raise(signal);
}
} // namespace

void KivoBenchInterrupt::install()
{
    if (g_watch)
        return;
    g_watch = new KivoTerminationSignals(QCoreApplication::instance());
    // Queued: the stop deletes the watch, which is then no longer emitting.
    QObject::connect(g_watch, &KivoTerminationSignals::terminateRequested, QCoreApplication::instance(), &stop,
                     Qt::QueuedConnection);
}

void KivoBenchInterrupt::watch(QTemporaryDir *folder)
{
    if (folder && !g_folders.contains(folder))
        g_folders << folder;
}

void KivoBenchInterrupt::forget(QTemporaryDir *folder)
{
    g_folders.removeAll(folder);
}
