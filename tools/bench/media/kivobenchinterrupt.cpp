#include "tools/bench/media/kivobenchinterrupt.h"
#include "tools/bench/media/kivobenchprocess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QList>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {
int g_pipe[2] = {-1, -1};
QList<QTemporaryDir *> g_folders;
const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kChildGraceMs = 3000;

void onSignal(int signal)
{
    const int saved = errno;
    const char byte = char(signal);
    // A second signal while the first is handled finds the pipe full or the handler reset.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

// The state letter and parent of a process.
bool statOf(qint64 pid, char *state, qint64 *parent)
{
    const QList<QByteArray> fields = KivoBenchProcess::statFields(pid);
    if (fields.size() < 2 || fields.at(0).isEmpty())
        return false;
    *state = fields.at(0).at(0);
    *parent = fields.at(1).toLongLong();
    return true;
}

QList<qint64> ownChildren()
{
    QList<qint64> children;
    const qint64 self = ::getpid();
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        char state = 0;
        qint64 parent = 0;
        if (number && statOf(pid, &state, &parent) && parent == self && state != 'Z')
            children << pid;
    }
    return children;
}

bool allGone(const QList<qint64> &pids)
{
    for (qint64 pid : pids) {
        char state = 0;
        qint64 parent = 0;
        // Gone, ended and not yet reaped, or another process now under that number.
        if (statOf(pid, &state, &parent) && state != 'Z' && parent == ::getpid())
            return false;
    }
    return true;
}

void stop(int signal)
{
    std::fprintf(stderr, "bench: stopped by signal %d, ending what it started\n", signal);
    const QList<qint64> children = ownChildren();
    for (qint64 pid : children)
        ::kill(pid_t(pid), SIGTERM);
    QDeadlineTimer grace(kChildGraceMs);
    while (!allGone(children) && !grace.hasExpired())
        QThread::msleep(20);
    for (qint64 pid : children) {
        if (!allGone({pid}))
            ::kill(pid_t(pid), SIGKILL);
    }
    QDeadlineTimer reaped(kChildGraceMs);
    while (!allGone(children) && !reaped.hasExpired())
        QThread::msleep(20);
    for (QTemporaryDir *folder : qAsConst(g_folders)) {
        if (folder->autoRemove())
            folder->remove();
    }
    g_folders.clear();
    std::signal(signal, SIG_DFL);
    ::raise(signal);
}
} // namespace

void KivoBenchInterrupt::install()
{
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        char byte = 0;
        if (::read(g_pipe[0], &byte, 1) != 1)
            return;
        notifier->setEnabled(false);
        stop(int(byte));
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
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
