/*
 * Carries process signals into the event loop through a non-blocking socket pair. The constructor
 * makes the pair and the notifier before it installs the handlers, and the destructor goes the
 * opposite way, because onSignal may write to g_fds as long as it is installed.
 */
#include "platform/oscompat/kivoterminationsignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// [0]: written by the handler, [1]: read by the notifier.
int g_fds[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT};

void onSignal(int number)
{
    // write() can change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const char byte = static_cast<char>(number);
    const ssize_t n = ::write(g_fds[0], &byte, 1);
    (void)n;
    errno = savedErrno;
}

void setHandler(void (*handler)(int))
{
    struct sigaction sa = {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (const int number : kSignals)
        ::sigaction(number, &sa, nullptr);
}

} // namespace

KivoTerminationSignals::KivoTerminationSignals(QObject *parent)
    : QObject(parent)
{
    if (g_fds[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_fds) != 0) {
        g_fds[0] = g_fds[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &KivoTerminationSignals::onReadable);
    setHandler(onSignal);
}

KivoTerminationSignals::~KivoTerminationSignals()
{
    // A watch that installed nothing must leave the handlers and descriptors of the active one
    // alone.
    if (!m_notifier)
        return;
    setHandler(SIG_DFL);
    delete m_notifier;
    m_notifier = nullptr;
    for (int &fd : g_fds) {
        ::close(fd);
        fd = -1;
    }
}

void KivoTerminationSignals::onReadable()
{
    char byte = 0;
    // Emits once for each byte waiting; the non-blocking read fails when none is left, which ends
    // the loop.
    while (::read(g_fds[1], &byte, 1) == 1)
        emit terminateRequested(static_cast<unsigned char>(byte));
}
