#include "platform/oscompat/kivolimitedprocess.h"

#include "platform/oscompat/kivolog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <vector>

#include <errno.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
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

// What the child tells through its error pipe before it runs the program: a note (kNoteMark with
// the parts of a confined run it could not set up), and the byte kStartFailed when no program
// runs.
constexpr unsigned char kStartFailed = 1;
constexpr unsigned char kNoteMark = 0x80;
constexpr unsigned char kNoNetworkNamespace = 1;
constexpr unsigned char kNoNewPrivileges = 2;
constexpr unsigned char kNoSyscallFilter = 4;

#if defined(__x86_64__)
constexpr quint32 kFilterArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr quint32 kFilterArch = AUDIT_ARCH_AARCH64;
#else
constexpr quint32 kFilterArch = 0; // no filter on other machines
#endif

// The seccomp filter of a confined run (empty where there is none for this machine).
std::vector<sock_filter> syscallFilter()
{
    std::vector<sock_filter> f;
    if (kFilterArch == 0)
        return f;
    const auto ret = [&](quint32 value) { f.push_back(BPF_STMT(BPF_RET | BPF_K, value)); };
    const quint32 refuse = SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA);
    // Another calling convention (32-bit calls on a 64-bit system) ends the program.
    f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)));
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kFilterArch, 1, 0));
    ret(SECCOMP_RET_KILL_PROCESS);
    f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)));
#if defined(__x86_64__)
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0x40000000u, 0, 1)); // x32
    ret(SECCOMP_RET_KILL_PROCESS);
#endif
    const long refused[] = {
        SYS_process_vm_readv, SYS_process_vm_writev, SYS_mount, SYS_umount2, SYS_pivot_root, SYS_chroot,
        SYS_unshare, SYS_setns, SYS_bpf, SYS_perf_event_open, SYS_userfaultfd, SYS_keyctl, SYS_add_key,
        SYS_request_key, SYS_kexec_load, SYS_init_module, SYS_finit_module, SYS_delete_module, SYS_reboot,
        SYS_swapon, SYS_swapoff, SYS_acct, SYS_open_by_handle_at, SYS_name_to_handle_at,
#ifdef SYS_kexec_file_load
        SYS_kexec_file_load,
#endif
#ifdef SYS_io_uring_setup
        SYS_io_uring_setup, SYS_io_uring_enter, SYS_io_uring_register,
#endif
#ifdef SYS_fsopen
        SYS_fsopen, SYS_fsconfig, SYS_fsmount, SYS_fspick, SYS_move_mount, SYS_open_tree,
#endif
    };
    for (const long nr : refused) {
        f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, quint32(nr), 0, 1));
        ret(refuse);
    }
    if (!KivoLimitedProcess::tracingAllowed()) {
        f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, quint32(SYS_ptrace), 0, 1));
        ret(refuse);
    }
#ifdef SYS_clone3
    // clone3's flags lie in memory the filter cannot read: the C library falls back to clone.
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, quint32(SYS_clone3), 0, 1));
    ret(SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA));
#endif
    // Threads and processes, but no new namespaces.
    const quint32 namespaces = CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET | CLONE_NEWPID | CLONE_NEWIPC | CLONE_NEWUTS
                               | CLONE_NEWCGROUP;
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, quint32(SYS_clone), 0, 4));
    f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[0])));
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, namespaces, 0, 1));
    ret(refuse);
    ret(SECCOMP_RET_ALLOW);
    // Local sockets only.
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, quint32(SYS_socket), 0, 4));
    f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[0])));
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AF_UNIX, 0, 1));
    ret(SECCOMP_RET_ALLOW);
    ret(SECCOMP_RET_ERRNO | (EAFNOSUPPORT & SECCOMP_RET_DATA));
    ret(SECCOMP_RET_ALLOW);
    return f;
}

// What the child of a confined run needs, made before the fork.
struct Confinement
{
    bool on = false;
    QByteArray uidMap; // "<uid> <uid> 1": this user, and nobody else, in a user namespace of its own
    QByteArray gidMap;
    std::vector<sock_filter> filter;
    struct sock_fprog program = {};
};

// In the child (async-signal-safe).
bool writeWhole(const char *path, const char *text, size_t size)
{
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = write(fd, text, size) == ssize_t(size);
    close(fd);
    return ok;
}

// In the child: the parts of a confined run; what could not be set up (kNo... bits). false when
// the child cannot go on (a user namespace it could not map itself into).
bool confine(const Confinement &c, unsigned char *missing)
{
    // As root a network namespace comes at once; a user needs one of its own first, mapping only
    // itself (and no groups to drop), so that its files stay its own.
    if (unshare(CLONE_NEWNET) != 0) {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            *missing |= kNoNetworkNamespace;
        else if (!writeWhole("/proc/self/setgroups", "deny", 4)
                 || !writeWhole("/proc/self/uid_map", c.uidMap.constData(), size_t(c.uidMap.size()))
                 || !writeWhole("/proc/self/gid_map", c.gidMap.constData(), size_t(c.gidMap.size())))
            return false;
    }
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        *missing |= kNoNewPrivileges | kNoSyscallFilter;
    else if (c.filter.empty() || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &c.program) != 0)
        *missing |= kNoSyscallFilter;
    return true;
}

// Says once per process what a confined run had to do without.
void warnMissing(unsigned char missing)
{
    static std::atomic<unsigned char> told{0};
    const unsigned char fresh = missing & ~told.fetch_or(missing);
    if (fresh & kNoNetworkNamespace)
        KIVO_LOG_WARN("OSCompat", "[WARN][%s][%s] no network namespace can be made here: helper programs that read "
                                  "strangers' files keep this machine's network (their sockets are local ones only)");
    if (fresh & kNoNewPrivileges)
        KIVO_LOG_WARN("OSCompat", "[WARN][%s][%s] no_new_privs cannot be set here: helper programs that read "
                                  "strangers' files run without it and without a system call filter");
    else if (fresh & kNoSyscallFilter)
        KIVO_LOG_WARN("OSCompat", "[WARN][%s][%s] no seccomp filter can be set here: helper programs that read "
                                  "strangers' files run without one");
}

void setLimit(int resource, rlim_t value)
{
    struct rlimit limit;
    limit.rlim_cur = value;
    limit.rlim_max = value;
    setrlimit(resource, &limit);
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void startChild(const char *program, char *const *argv, char *const *envp, const char *workDir,
                             int outFd, int errFd, const KivoProcessLimits &limits, const Confinement &confinement)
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
    const char failed = char(kStartFailed);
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
    if (limits.fileBytes > 0)
        setLimit(RLIMIT_FSIZE, rlim_t(limits.fileBytes));
    if (confinement.on) {
        unsigned char missing = 0;
        if (!confine(confinement, &missing)) {
            (void)!write(errFd, &failed, 1);
            _exit(127);
        }
        const char note = char(kNoteMark | missing);
        (void)!write(errFd, &note, 1);
    }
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
    QProcessEnvironment childEnvironment = environment.isEmpty() ? QProcessEnvironment::systemEnvironment() : environment;
    Confinement confinement;
    // A confined program's temporary folder is its own (unless the caller gave it one).
    std::unique_ptr<QTemporaryDir> temporary;
    if (limits.confined) {
        confinement.on = true;
        confinement.uidMap = QByteArray::number(getuid()) + ' ' + QByteArray::number(getuid()) + " 1";
        confinement.gidMap = QByteArray::number(getgid()) + ' ' + QByteArray::number(getgid()) + " 1";
        confinement.filter = syscallFilter();
        confinement.program.len = static_cast<unsigned short>(confinement.filter.size());
        confinement.program.filter = confinement.filter.data();
        if (!environment.contains(QStringLiteral("TMPDIR"))) {
            temporary = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kivo-confined-XXXXXX"));
            if (!temporary->isValid())
                return result;
            for (const char *name : {"TMPDIR", "TMP", "TEMP"})
                childEnvironment.insert(QLatin1String(name), temporary->path());
        }
    }
    const QStringList envList = childEnvironment.toStringList();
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
                   limits, confinement);
    }
    // Both sides set the group, so that a kill right after the fork reaches it.
    setpgid(pid, pid);
    result.processId = pid;
    close(pipeFds[1]);
    close(errFds[1]);
    // The pipe closes when the program runs: before that come a note and, when none runs, the
    // failure.
    bool startFailed = false;
    for (;;) {
        unsigned char byte = 0;
        const ssize_t got = read(errFds[0], &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got != 1)
            break;
        if (byte & kNoteMark)
            warnMissing(static_cast<unsigned char>(byte & ~kNoteMark));
        else
            startFailed = true;
    }
    close(errFds[0]);
    if (startFailed) {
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

bool KivoLimitedProcess::tracingAllowed()
{
    // The sanitizers' leak check is what forbids the address-space limit too.
    return !kMemoryLimitUsable;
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
