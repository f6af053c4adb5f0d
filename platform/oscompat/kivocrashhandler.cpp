#include "platform/oscompat/kivocrashhandler.h"

#include "platform/oscompat/kivopaths.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kSignalCount = sizeof(kFatalSignals) / sizeof(kFatalSignals[0]);

constexpr size_t kPathSize = 4096;
constexpr size_t kArgTextSize = 32768;
constexpr int kMaxArgs = 63; // plus the program and the terminating null
constexpr int kMaxFrames = 128;

// One prepared command line: the strings one after another, argv pointing into them.
struct ReporterSlot
{
    char text[kArgTextSize];
    char *argv[kMaxArgs + 2];
    bool ready;
};

// Two slots: the one a crash reads and the one setReporter() fills; the index flips when the
// new one is complete, so a crash on another thread never sees a half-built vector.
ReporterSlot g_slots[2];
std::atomic<int> g_activeSlot{-1};

char g_dumpPath[kPathSize];
std::atomic_flag g_ownFlag = ATOMIC_FLAG_INIT;
std::atomic<std::atomic_flag *> g_reported{nullptr};
std::atomic<bool> g_handoverDone{false};
bool g_installed = false;
int g_maxFd = 1024; // highest descriptor the reporter's process closes
void *g_altStack = nullptr;
std::terminate_handler g_previousTerminate = nullptr;

// Program and arguments as given, for reporterProgram()/reporterArguments().
QMutex g_textMutex;
QString g_program;
QStringList g_arguments;
QString g_dumpFile;

// ---- async-signal-safe helpers ----------------------------------------------------------

size_t textLength(const char *s)
{
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

void writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

void writeText(int fd, const char *s)
{
    writeAll(fd, s, textLength(s));
}

// Unsigned number in base 10 or 16 (with "0x").
void writeNumber(int fd, unsigned long long value, int base)
{
    char buffer[32];
    int pos = sizeof(buffer);
    buffer[--pos] = '\0';
    do {
        const int digit = static_cast<int>(value % static_cast<unsigned>(base));
        buffer[--pos] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
        value /= static_cast<unsigned>(base);
    } while (value && pos > 2);
    if (base == 16) {
        buffer[--pos] = 'x';
        buffer[--pos] = '0';
    }
    writeText(fd, buffer + pos);
}

bool writeDump(int signalNumber, const void *address)
{
    if (g_dumpPath[0] == '\0')
        return false;
    const int fd = ::open(g_dumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    writeText(fd, "signal: ");
    writeNumber(fd, static_cast<unsigned long long>(signalNumber), 10);
    writeText(fd, "\naddress: ");
    writeNumber(fd, reinterpret_cast<unsigned long long>(address), 16);
    writeText(fd, "\nthread: ");
    writeNumber(fd, static_cast<unsigned long long>(::syscall(SYS_gettid)), 10);
    writeText(fd, "\nbacktrace:\n");
    void *frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    ::backtrace_symbols_fd(frames, count, fd);
    ::close(fd);
    return true;
}

pid_t forkProcess()
{
#ifdef SYS_fork
    // The raw call skips the library's fork handlers, which may take locks a crashed thread holds.
    return static_cast<pid_t>(::syscall(SYS_fork));
#else
    return ::fork();
#endif
}

// The child of the raw fork runs in here, so AddressSanitizer leaves it alone: its build
// prepares every call of a function that does not return (_exit) by looking up the calling
// thread's stack through the C library, which after the raw fork still describes the parent's
// thread, and fails.
__attribute__((no_sanitize("address"))) void startReporter()
{
    const int index = g_activeSlot.load();
    if (index < 0 || !g_slots[index].ready || !g_slots[index].argv[0])
        return;
    ReporterSlot &slot = g_slots[index];
    const pid_t pid = forkProcess();
    if (pid != 0)
        return; // the parent goes on ending; the reporter lives on by itself
    ::setsid();
    // The reporter gets no descriptors of the crashed client besides the standard three.
    for (int fd = 3; fd < g_maxFd; ++fd)
        ::close(fd);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execv(slot.argv[0], slot.argv);
    // The reporter could not start: the child ends at once with the kernel's own call rather than
    // the C library's _exit, which a sanitizer wraps with its exit checks (nothing of the
    // parent's threads or locks that they count on exists after the raw fork).
#ifdef SYS_exit_group
    ::syscall(SYS_exit_group, 127);
#endif
    ::_exit(127);
}

void pauseMs(long ms)
{
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// The one crash report of the process: dump, then the reporter. A later report (another
// thread, or the abort that follows std::terminate) waits briefly for the first to finish.
void reportCrash(int signalNumber, const void *address)
{
    std::atomic_flag *flag = g_reported.load();
    if (flag->test_and_set()) {
        for (int i = 0; i < 300 && !g_handoverDone.load(); ++i)
            pauseMs(10);
        return;
    }
    const int savedErrno = errno;
    writeDump(signalNumber, address);
    startReporter();
    g_handoverDone.store(true);
    errno = savedErrno;
}

void onFatalSignal(int signalNumber, siginfo_t *info, void *)
{
    reportCrash(signalNumber, info ? info->si_addr : nullptr);
    // Let the default action end the process: re-raised now, delivered when the handler returns
    // (a fault is simply hit again).
    struct sigaction action;
    ::memset(&action, 0, sizeof(action));
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signalNumber, &action, nullptr);
    ::raise(signalNumber);
}

void onTerminate()
{
    reportCrash(SIGABRT, nullptr);
    std::abort();
}

bool copyInto(char *&cursor, char *end, const QByteArray &bytes, char **target)
{
    const size_t size = static_cast<size_t>(bytes.size()) + 1;
    if (cursor + size > end)
        return false;
    ::memcpy(cursor, bytes.constData(), size - 1);
    cursor[size - 1] = '\0';
    *target = cursor;
    cursor += size;
    return true;
}

size_t altStackSize()
{
    return std::max<size_t>(static_cast<size_t>(SIGSTKSZ), 256 * 1024);
}

bool hasAltStack()
{
    stack_t current;
    ::memset(&current, 0, sizeof(current));
    return ::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE);
}

bool useAltStack(void *memory)
{
    stack_t stack;
    ::memset(&stack, 0, sizeof(stack));
    stack.ss_sp = memory;
    stack.ss_size = altStackSize();
    return ::sigaltstack(&stack, nullptr) == 0;
}

// The alternate stack of a thread other than the one that installed the handler; given back
// when the thread ends.
struct ThreadAltStack
{
    void *memory = nullptr;
    ~ThreadAltStack()
    {
        if (!memory)
            return;
        stack_t off;
        ::memset(&off, 0, sizeof(off));
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        ::free(memory);
    }
};
thread_local ThreadAltStack t_altStack;

} // namespace

void KivoCrashHandler::prepareThread()
{
    if (hasAltStack())
        return;
    void *memory = ::malloc(altStackSize());
    if (!memory)
        return;
    if (!useAltStack(memory)) {
        ::free(memory);
        return;
    }
    t_altStack.memory = memory;
}

bool KivoCrashHandler::install(const QString &dumpFolder, std::atomic_flag *reported)
{
    kivoMakePrivateFolder(dumpFolder);
    if (g_installed)
        return true;

    g_reported.store(reported ? reported : &g_ownFlag);
    const QString path = QDir(dumpFolder).absoluteFilePath(QUuid::createUuid().toString(QUuid::WithoutBraces)
                                                           + QStringLiteral(".dmp"));
    const QByteArray encoded = QFile::encodeName(path);
    const size_t length = std::min(static_cast<size_t>(encoded.size()), kPathSize - 1);
    ::memcpy(g_dumpPath, encoded.constData(), length);
    g_dumpPath[length] = '\0';
    {
        QMutexLocker lock(&g_textMutex);
        g_dumpFile = path;
    }

    const long openMax = ::sysconf(_SC_OPEN_MAX);
    if (openMax > 0)
        g_maxFd = static_cast<int>(std::min(openMax, 65536L));

    // backtrace() loads its unwinder on first use; do that now, not while crashing.
    void *frames[4];
    ::backtrace(frames, 4);

    if (!hasAltStack()) {
        g_altStack = ::malloc(altStackSize());
        if (g_altStack)
            useAltStack(g_altStack);
    }

    struct sigaction action;
    ::memset(&action, 0, sizeof(action));
    action.sa_sigaction = &onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kSignalCount; ++i)
        sigaddset(&action.sa_mask, kFatalSignals[i]);
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kFatalSignals[i], &action, nullptr);
    g_previousTerminate = std::set_terminate(&onTerminate);
    g_installed = true;
    return true;
}

bool KivoCrashHandler::isInstalled()
{
    return g_installed;
}

void KivoCrashHandler::releaseReportedFlag(std::atomic_flag *reported)
{
    if (!reported || g_reported.load() != reported)
        return;
    // A set flag stays set: test_and_set reads and keeps it.
    if (reported->test_and_set())
        g_ownFlag.test_and_set();
    else
        reported->clear();
    g_reported.store(&g_ownFlag);
}

QString KivoCrashHandler::dumpFilePath()
{
    QMutexLocker lock(&g_textMutex);
    return g_dumpFile;
}

void KivoCrashHandler::setReporter(const QString &program, const QStringList &arguments)
{
    QMutexLocker lock(&g_textMutex);
    g_program = program;
    g_arguments = arguments;

    const int current = g_activeSlot.load();
    const int next = current == 0 ? 1 : 0;
    ReporterSlot &slot = g_slots[next];
    slot.ready = false;
    ::memset(slot.argv, 0, sizeof(slot.argv));
    char *cursor = slot.text;
    char *const end = slot.text + kArgTextSize;
    if (program.isEmpty() || !copyInto(cursor, end, QFile::encodeName(program), &slot.argv[0])) {
        g_activeSlot.store(-1);
        return;
    }
    int n = 1;
    for (const QString &argument : arguments) {
        if (n > kMaxArgs || !copyInto(cursor, end, argument.toUtf8(), &slot.argv[n]))
            break;
        ++n;
    }
    slot.argv[n] = nullptr;
    slot.ready = true;
    g_activeSlot.store(next);
}

QString KivoCrashHandler::reporterProgram()
{
    QMutexLocker lock(&g_textMutex);
    return g_program;
}

QStringList KivoCrashHandler::reporterArguments()
{
    QMutexLocker lock(&g_textMutex);
    return g_arguments;
}
