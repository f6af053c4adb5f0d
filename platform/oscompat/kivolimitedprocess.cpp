#include "platform/oscompat/kivolimitedprocess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <vector>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Address-space limits break the sanitizers' shadow memory: sanitized builds run without one.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryLimitUsable = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kMemoryLimitUsable = false;
#else
constexpr bool kMemoryLimitUsable = true;
#endif
#else
constexpr bool kMemoryLimitUsable = true;
#endif

constexpr int kPollStepMs = 50;
constexpr int kGroupGoneMs = 2000;

void setLimit(int resource, rlim_t value)
{
    struct rlimit limit;
    limit.rlim_cur = value;
    limit.rlim_max = value;
    setrlimit(resource, &limit);
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void startChild(const char *program, char *const *argv, char *const *envp, const char *workDir,
                             int outFd, int errFd, const KivoProcessLimits &limits)
{
    setpgid(0, 0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s = 1; s < NSIG; ++s) {
        if (s != SIGKILL && s != SIGSTOP)
            signal(s, SIG_DFL);
    }
    const int devNull = open("/dev/null", O_RDWR);
    const char failed = 1;
    if (devNull < 0 || dup2(devNull, 0) < 0 || dup2(outFd, 1) < 0 || dup2(devNull, 2) < 0) {
        (void)!write(errFd, &failed, 1);
        _exit(127);
    }
    const long maxFd = sysconf(_SC_OPEN_MAX);
    for (long fd = 3; fd < (maxFd > 0 && maxFd < 65536 ? maxFd : 65536); ++fd) {
        if (fd != errFd)
            close(int(fd));
    }
    if (limits.cpuSeconds > 0) {
        struct rlimit cpu;
        cpu.rlim_cur = rlim_t(limits.cpuSeconds);
        cpu.rlim_max = rlim_t(limits.cpuSeconds) + 1;
        setrlimit(RLIMIT_CPU, &cpu);
    }
    if (kMemoryLimitUsable && limits.memoryBytes > 0)
        setLimit(RLIMIT_AS, rlim_t(limits.memoryBytes));
    setLimit(RLIMIT_CORE, 0);
    if (!(workDir && *workDir && chdir(workDir) != 0))
        execve(program, argv, envp);
    // The error pipe closes on a successful exec: a byte in it means that none happened.
    (void)!write(errFd, &failed, 1);
    _exit(127);
}

void killGroup(pid_t group)
{
    if (group > 0)
        kill(-group, SIGKILL);
}

} // namespace

QString KivoLimitedProcess::Result::describe(const KivoProcessLimits &limits) const
{
    switch (end) {
    case End::Exited:
        return QStringLiteral("exit %1").arg(exitCode);
    case End::Signalled:
        return signal == SIGXCPU || signal == SIGKILL
                   ? QStringLiteral("signal %1 (CPU limit %2 s or memory limit %3 bytes)")
                         .arg(signal)
                         .arg(limits.cpuSeconds)
                         .arg(limits.memoryBytes)
                   : QStringLiteral("signal %1").arg(signal);
    case End::TimedOut:
        return QStringLiteral("time limit %1 ms").arg(limits.wallMs);
    case End::OutputTooLarge:
        return QStringLiteral("output over %1 bytes").arg(limits.outputBytes);
    case End::Cancelled:
        return QStringLiteral("cancelled");
    case End::FailedToStart:
        break;
    }
    return QStringLiteral("could not start");
}

KivoLimitedProcess::Result KivoLimitedProcess::run(const QString &program, const QStringList &arguments,
                                                   const KivoProcessLimits &limits,
                                                   const QProcessEnvironment &environment, const QString &workDir,
                                                   const std::atomic_bool *cancelled)
{
    Result result;
    QElapsedTimer clock;
    clock.start();
    const QFileInfo info(program);
    if (program.isEmpty() || !info.isAbsolute() || !info.isFile() || !info.isExecutable())
        return result;

    // Everything the child needs is made before the fork.
    const QByteArray programBytes = QFile::encodeName(program);
    std::vector<QByteArray> argBytes;
    argBytes.push_back(programBytes);
    for (const QString &a : arguments)
        argBytes.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const QStringList envList =
        (environment.isEmpty() ? QProcessEnvironment::systemEnvironment() : environment).toStringList();
    std::vector<QByteArray> envBytes;
    for (const QString &e : envList)
        envBytes.push_back(e.toLocal8Bit());
    std::vector<char *> envp;
    for (QByteArray &e : envBytes)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const QByteArray dirBytes = QFile::encodeName(workDir);

    int pipeFds[2];
    int errFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return result;
    if (pipe2(errFds, O_CLOEXEC) != 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return result;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        close(errFds[0]);
        close(errFds[1]);
        return result;
    }
    if (pid == 0) {
        close(pipeFds[0]);
        close(errFds[0]);
        startChild(programBytes.constData(), argv.data(), envp.data(), dirBytes.constData(), pipeFds[1], errFds[1],
                   limits);
    }
    // Both sides set the group, so that a kill right after the fork reaches it.
    setpgid(pid, pid);
    result.processId = pid;
    close(pipeFds[1]);
    close(errFds[1]);
    char startFailed = 0;
    ssize_t got;
    do {
        got = read(errFds[0], &startFailed, 1);
    } while (got < 0 && errno == EINTR);
    close(errFds[0]);
    if (got == 1) {
        close(pipeFds[0]);
        int ignored = 0;
        while (waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
        }
        result.elapsedMs = clock.elapsed();
        return result;
    }
    const int readFd = pipeFds[0];
    fcntl(readFd, F_SETFL, fcntl(readFd, F_GETFL) | O_NONBLOCK);

    End forced = End::Exited;
    bool pipeOpen = true;
    int status = 0;
    bool reaped = false;
    char buffer[65536];
    while (!reaped) {
        if (forced == End::Exited) {
            if (cancelled && cancelled->load())
                forced = End::Cancelled;
            else if (clock.elapsed() > limits.wallMs)
                forced = End::TimedOut;
            if (forced != End::Exited)
                killGroup(pid);
        }
        if (pipeOpen) {
            struct pollfd p;
            p.fd = readFd;
            p.events = POLLIN;
            p.revents = 0;
            const int ready = poll(&p, 1, kPollStepMs);
            if (ready > 0) {
                for (;;) {
                    const ssize_t n = read(readFd, buffer, sizeof buffer);
                    if (n > 0) {
                        if (forced == End::Exited) {
                            if (result.output.size() + n > limits.outputBytes) {
                                forced = End::OutputTooLarge;
                                killGroup(pid);
                            } else {
                                result.output.append(buffer, int(n));
                            }
                        }
                        continue;
                    }
                    if (n == 0)
                        pipeOpen = false;
                    break;
                }
            }
        } else {
            usleep(kPollStepMs * 1000);
        }
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno == ECHILD))
            reaped = true;
    }
    // What the program left running in its group goes with it, and is gone when the run returns
    // (a killed process takes a moment to die; bounded, in case one is stuck in the kernel).
    killGroup(pid);
    for (int waited = 0; waited < kGroupGoneMs && groupAlive(pid); waited += kPollStepMs)
        usleep(kPollStepMs * 1000);
    close(readFd);

    result.elapsedMs = clock.elapsed();
    if (forced != End::Exited) {
        result.end = forced;
        result.output.clear();
    } else if (WIFEXITED(status)) {
        result.end = End::Exited;
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.end = End::Signalled;
        result.signal = WTERMSIG(status);
    }
    return result;
}

bool KivoLimitedProcess::memoryLimitUsable()
{
    return kMemoryLimitUsable;
}

bool KivoLimitedProcess::groupAlive(qint64 groupId)
{
    if (groupId <= 0)
        return false;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const int close = line.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        // state, ppid, pgrp
        if (fields.size() > 2 && fields.at(2).toLongLong() == groupId && fields.at(0) != "Z")
            return true;
    }
    return false;
}
