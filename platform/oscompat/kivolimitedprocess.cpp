#include "platform/oscompat/kivolimitedprocess.h"

#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivosandboxfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include <errno.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <stddef.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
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
// A sandbox that could not be made: followed by the step and the error number (a byte each).
constexpr unsigned char kSandboxFailed = 2;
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
    // No input forged on a terminal.
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, quint32(SYS_ioctl), 0, 5));
    f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[1])));
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, quint32(TIOCSTI), 1, 0));
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, quint32(TIOCLINUX), 0, 1));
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

// What the child of a sandboxed run needs, made before the fork. The child keeps its error pipe
// as descriptor 3 and `fds` (the socket to the caller first, then what bwrap binds) as 4, 5, ...;
// the seccomp filter goes to bwrap on the next one (filterFd).
struct SandboxPlan
{
    bool on = false;
    bool dropToNobody = false; // started as root: the sandbox runs as nobody
    uid_t uid = 0;
    gid_t gid = 0;
    QByteArray uidMap;
    QByteArray gidMap;
    QByteArray tmpfsOptions;
    QByteArray mountPoint;
    rlim_t processes = 0;
    std::vector<int> fds;
    int filterFd = -1;
    QByteArray filterBytes;
};

// Where the child mounts the sandbox's folder in a mount namespace of its own (the first of
// these folders there is), before bwrap shows it to the program at the caller's folder's path
// (the program's /tmp is ".tmp" in it). What lies below it is hidden from bwrap, which finds
// everything it shows by its path: nothing of the system, nor of what a caller shows.
const char *const kSandboxMounts[] = {"/dev/shm", "/mnt", "/media", "/tmp"};
const char kSandboxTmp[] = ".tmp";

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

// In the child: keeps only the error pipe (as 3) and `fds` (as 4, 5, ...) of its descriptors.
bool keepOnly(int errFd, const std::vector<int> &fds)
{
    int sources[64];
    const int n = 1 + int(fds.size());
    if (n > 64)
        return false;
    sources[0] = errFd;
    for (int i = 1; i < n; ++i)
        sources[i] = fds[size_t(i - 1)];
    // Sources in the way of the targets move above them first.
    for (int i = 0; i < n; ++i) {
        if (sources[i] >= 3 && sources[i] < 3 + n) {
            sources[i] = fcntl(sources[i], F_DUPFD, 3 + n);
            if (sources[i] < 0)
                return false;
        }
    }
    for (int i = 0; i < n; ++i) {
        if (dup2(sources[i], 3 + i) < 0)
            return false;
    }
    const long maxFd = sysconf(_SC_OPEN_MAX);
    for (long fd = 3 + n; fd < (maxFd > 0 && maxFd < 65536 ? maxFd : 65536); ++fd)
        close(int(fd));
    // The error pipe and the socket close when bwrap runs; the rest is bwrap's.
    return fcntl(3, F_SETFD, FD_CLOEXEC) == 0 && fcntl(4, F_SETFD, FD_CLOEXEC) == 0;
}

[[noreturn]] void sandboxFailed(int errFd, unsigned char step)
{
    const unsigned char note[3] = {kSandboxFailed, step, static_cast<unsigned char>(errno & 0xff)};
    (void)!write(errFd, note, sizeof note);
    _exit(127);
}

bool sendDescriptor(int socketFd, int fd)
{
    char byte = 'd';
    struct iovec io = {&byte, 1};
    union {
        char buffer[CMSG_SPACE(sizeof(int))];
        struct cmsghdr align;
    } control;
    memset(&control, 0, sizeof control);
    struct msghdr message = {};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control.buffer;
    message.msg_controllen = sizeof control.buffer;
    struct cmsghdr *header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    memcpy(CMSG_DATA(header), &fd, sizeof(int));
    return sendmsg(socketFd, &message, MSG_NOSIGNAL) == 1;
}

// In the child of a sandboxed run, its descriptors in place: the user it runs as, a user and a
// mount namespace of its own with the folder's file system (handed to the caller, who fills it),
// then bwrap with the limits that count inside the namespace.
[[noreturn]] void startSandbox(const SandboxPlan &plan, const char *bwrap, char *const *argv, char *const *envp)
{
    const int errFd = 3;
    const int socketFd = 4;
    if (plan.dropToNobody
        && (setgroups(0, nullptr) != 0 || setresgid(plan.gid, plan.gid, plan.gid) != 0
            || setresuid(plan.uid, plan.uid, plan.uid) != 0))
        sandboxFailed(errFd, 1);
    // Its own /proc/self files, so that it may map itself into its user namespace.
    prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        sandboxFailed(errFd, 2);
    if (!writeWhole("/proc/self/setgroups", "deny", 4)
        || !writeWhole("/proc/self/uid_map", plan.uidMap.constData(), size_t(plan.uidMap.size()))
        || !writeWhole("/proc/self/gid_map", plan.gidMap.constData(), size_t(plan.gidMap.size())))
        sandboxFailed(errFd, 3);
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || mount("tmpfs", plan.mountPoint.constData(), "tmpfs", MS_NOSUID | MS_NODEV, plan.tmpfsOptions.constData()) != 0)
        sandboxFailed(errFd, 4);
    const int folder = open(plan.mountPoint.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || mkdirat(folder, kSandboxTmp, 0700) != 0
        || !sendDescriptor(socketFd, folder))
        sandboxFailed(errFd, 5);
    close(folder);
    // The caller has filled the folder.
    char go = 0;
    while (read(socketFd, &go, 1) < 0 && errno == EINTR) {
    }
    if (go != 'g')
        _exit(127);
    if (plan.processes > 0)
        setLimit(RLIMIT_NPROC, plan.processes);
    int filter[2];
    if (pipe(filter) != 0 || filter[0] != plan.filterFd)
        sandboxFailed(errFd, 6);
    const bool written = write(filter[1], plan.filterBytes.constData(), size_t(plan.filterBytes.size()))
                         == ssize_t(plan.filterBytes.size());
    close(filter[1]);
    if (!written)
        sandboxFailed(errFd, 6);
    execve(bwrap, argv, envp);
    sandboxFailed(errFd, 7);
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void startChild(const char *program, char *const *argv, char *const *envp, const char *workDir,
                             int outFd, int errFd, const KivoProcessLimits &limits, const Confinement &confinement,
                             const SandboxPlan &sandbox)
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
    if (sandbox.on) {
        if (!keepOnly(errFd, sandbox.fds)) {
            (void)!write(errFd, &failed, 1);
            _exit(127);
        }
    } else {
        const long maxFd = sysconf(_SC_OPEN_MAX);
        for (long fd = 3; fd < (maxFd > 0 && maxFd < 65536 ? maxFd : 65536); ++fd) {
            if (fd != errFd)
                close(int(fd));
        }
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
    if (sandbox.on)
        startSandbox(sandbox, program, argv, envp);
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

namespace {

// The system folders a sandbox shows (read-only), besides /usr.
const char *const kSandboxRootLinks[] = {"bin", "sbin", "lib", "lib32", "lib64", "libx32"};
const char *const kSandboxEtc[] = {"/etc/fonts", "/etc/ld.so.cache", "/etc/ld.so.conf", "/etc/ld.so.conf.d",
                                   "/etc/libreoffice", "/etc/alternatives", "/etc/localtime", "/etc/timezone"};
constexpr int kSandboxSetupMs = 10000;

// The user a sandbox started by root runs as.
bool nobody(uid_t *uid, gid_t *gid)
{
    struct passwd entry;
    struct passwd *found = nullptr;
    char buffer[4096];
    if (getpwnam_r("nobody", &entry, buffer, sizeof buffer, &found) == 0 && found) {
        *uid = found->pw_uid;
        *gid = found->pw_gid;
    } else {
        *uid = 65534;
        *gid = 65534;
    }
    return *uid != 0;
}

void warnSandbox(const QString &why)
{
    static std::atomic_bool told{false};
    if (!told.exchange(true))
        KIVO_LOG_ERROR("OSCompat", "[ERROR][%s][%s] %s: programs that read strangers' files do not run",
                       qUtf8Printable(why));
}

// Waits for the descriptor the child sends; -1 when it sends none in time.
int receiveDescriptor(int socketFd, int timeoutMs)
{
    struct pollfd p;
    p.fd = socketFd;
    p.events = POLLIN;
    p.revents = 0;
    int ready = 0;
    do {
        ready = poll(&p, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0)
        return -1;
    char byte = 0;
    struct iovec io = {&byte, 1};
    union {
        char buffer[CMSG_SPACE(sizeof(int))];
        struct cmsghdr align;
    } control;
    struct msghdr message = {};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control.buffer;
    message.msg_controllen = sizeof control.buffer;
    if (recvmsg(socketFd, &message, MSG_CMSG_CLOEXEC) != 1)
        return -1;
    struct cmsghdr *header = CMSG_FIRSTHDR(&message);
    if (!header || header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS
        || header->cmsg_len != CMSG_LEN(sizeof(int)))
        return -1;
    int fd = -1;
    memcpy(&fd, CMSG_DATA(header), sizeof(int));
    return fd;
}

// Descriptors the parent holds for a sandboxed run, closed when it is done.
struct SandboxHandles
{
    int socket[2] = {-1, -1};
    int folder = -1;
    std::vector<int> shown;
    ~SandboxHandles()
    {
        for (int fd : {socket[0], socket[1], folder})
            if (fd >= 0)
                close(fd);
        for (int fd : shown)
            close(fd);
    }
};

// bwrap's arguments and the child's plan: false (logged) when the sandbox cannot be made.
bool planSandbox(const QString &program, const QStringList &arguments, const KivoProcessLimits &limits,
                 const KivoSandbox &sandbox, SandboxPlan *plan, SandboxHandles *handles, QStringList *bwrapArguments)
{
    const QString folder = QDir::cleanPath(sandbox.folder);
    if (!QDir::isAbsolutePath(folder) || !QFileInfo(folder).isDir()) {
        KIVO_LOG_ERROR("OSCompat", "[ERROR][%s][%s] a sandbox's folder is no folder: %s", qUtf8Printable(folder));
        return false;
    }
    plan->on = true;
    plan->uid = getuid();
    plan->gid = getgid();
    if (geteuid() == 0) {
        plan->dropToNobody = nobody(&plan->uid, &plan->gid);
        if (!plan->dropToNobody) {
            warnSandbox(QStringLiteral("no user without privileges (nobody) to run a sandbox as"));
            return false;
        }
    }
    plan->uidMap = QByteArray::number(plan->uid) + ' ' + QByteArray::number(plan->uid) + " 1";
    plan->gidMap = QByteArray::number(plan->gid) + ' ' + QByteArray::number(plan->gid) + " 1";
    plan->tmpfsOptions = "size=" + QByteArray::number(qMax<qint64>(limits.folderBytes, 1 << 20))
                         + ",nr_inodes=16384,mode=0700";
    plan->processes = rlim_t(qMax(limits.processes, 0));
    // A place that hides nothing bwrap is to show.
    const QStringList found = QStringList{program} + sandbox.shown + sandbox.shownWritable;
    for (const char *path : kSandboxMounts) {
        const QFileInfo place{QString::fromLatin1(path)};
        const QString below = QLatin1String(path) + QLatin1Char('/');
        const bool hides = std::any_of(found.begin(), found.end(), [&below](const QString &shown) {
            return QDir::cleanPath(shown).startsWith(below);
        });
        if (place.isDir() && !place.isSymLink() && !hides) {
            plan->mountPoint = QByteArray(path);
            break;
        }
    }
    if (plan->mountPoint.isEmpty()) {
        warnSandbox(QStringLiteral("no folder to mount a sandbox's folder on"));
        return false;
    }
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, handles->socket) != 0)
        return false;
    plan->fds.push_back(handles->socket[1]);

    QStringList a{QStringLiteral("--unshare-user"), QStringLiteral("--unshare-ipc"), QStringLiteral("--unshare-pid"),
                  QStringLiteral("--unshare-net"), QStringLiteral("--unshare-uts"), QStringLiteral("--die-with-parent"),
                  QStringLiteral("--as-pid-1"), QStringLiteral("--ro-bind"), QStringLiteral("/usr"),
                  QStringLiteral("/usr")};
    for (const char *name : kSandboxRootLinks) {
        const QString path = QLatin1Char('/') + QLatin1String(name);
        const QFileInfo info(path);
        if (info.isSymLink())
            a << QStringLiteral("--symlink") << info.symLinkTarget() << path;
        else if (info.isDir())
            a << QStringLiteral("--ro-bind") << path << path;
    }
    for (const char *path : kSandboxEtc)
        a << QStringLiteral("--ro-bind-try") << QLatin1String(path) << QLatin1String(path);
    a << QStringLiteral("--proc") << QStringLiteral("/proc") << QStringLiteral("--dev") << QStringLiteral("/dev");
    const QString mountPoint = QString::fromLatin1(plan->mountPoint);
    a << QStringLiteral("--bind") << mountPoint + QLatin1Char('/') + QLatin1String(kSandboxTmp) << QStringLiteral("/tmp");
    a << QStringLiteral("--bind") << mountPoint << folder;
    // What lies outside the system is bound through descriptors opened here, so that neither the
    // folders on the way nor the sandbox's own mount hide it.
    const auto bindDescriptor = [&](const QString &path, bool writable) {
        const int fd = open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC);
        if (fd < 0) {
            KIVO_LOG_ERROR("OSCompat", "[ERROR][%s][%s] a sandbox cannot show %s: %s", qUtf8Printable(path),
                           strerror(errno));
            return false;
        }
        handles->shown.push_back(fd);
        plan->fds.push_back(fd);
        a << (writable ? QStringLiteral("--bind-fd") : QStringLiteral("--ro-bind-fd"))
          << QString::number(3 + int(plan->fds.size())) << QDir::cleanPath(path);
        return true;
    };
    if (!program.startsWith(QStringLiteral("/usr/")) && !bindDescriptor(program, false))
        return false;
    for (const QString &path : sandbox.shown)
        if (!bindDescriptor(path, false))
            return false;
    for (const QString &path : sandbox.shownWritable)
        if (!bindDescriptor(path, true))
            return false;
    plan->filterFd = 4 + int(plan->fds.size());
    const std::vector<sock_filter> filter = syscallFilter();
    if (filter.empty()) {
        warnSandbox(QStringLiteral("no seccomp filter for this machine"));
        return false;
    }
    plan->filterBytes = QByteArray(reinterpret_cast<const char *>(filter.data()), int(filter.size() * sizeof(sock_filter)));
    a << QStringLiteral("--remount-ro") << QStringLiteral("/") << QStringLiteral("--chdir") << folder
      << QStringLiteral("--seccomp") << QString::number(plan->filterFd) << QStringLiteral("--") << program << arguments;
    *bwrapArguments = a;
    return true;
}

const char *sandboxStep(unsigned char step)
{
    switch (step) {
    case 1:
        return "becoming nobody";
    case 2:
        return "a user namespace";
    case 3:
        return "mapping the user";
    case 4:
        return "the folder's file system";
    case 5:
        return "handing the folder over";
    case 6:
        return "the system call filter";
    default:
        return "starting bwrap";
    }
}

} // namespace

KivoLimitedProcess::Result KivoLimitedProcess::run(const QString &program, const QStringList &arguments,
                                                   const KivoProcessLimits &limits,
                                                   const QProcessEnvironment &environment, const QString &workDir,
                                                   const std::atomic_bool *cancelled)
{
    return runWith(program, arguments, limits, environment, workDir, cancelled, nullptr);
}

KivoLimitedProcess::Result KivoLimitedProcess::runSandboxed(const QString &program, const QStringList &arguments,
                                                            const KivoProcessLimits &limits, const KivoSandbox &sandbox,
                                                            const QProcessEnvironment &environment,
                                                            const std::atomic_bool *cancelled)
{
    KivoProcessLimits confined = limits;
    confined.confined = true;
    return runWith(program, arguments, confined, environment, QString(), cancelled, &sandbox);
}

QString KivoLimitedProcess::sandboxProgram()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("bwrap"));
    if (!found.isEmpty())
        return found;
    return QFileInfo(QStringLiteral("/usr/bin/bwrap")).isExecutable() ? QStringLiteral("/usr/bin/bwrap") : QString();
}

KivoLimitedProcess::Result KivoLimitedProcess::runWith(const QString &program, const QStringList &arguments,
                                                       const KivoProcessLimits &limits,
                                                       const QProcessEnvironment &environment, const QString &workDir,
                                                       const std::atomic_bool *cancelled, const KivoSandbox *sandbox)
{
    Result result;
    QElapsedTimer clock;
    clock.start();
    const QFileInfo info(program);
    if (program.isEmpty() || !info.isAbsolute() || !info.isFile() || !info.isExecutable())
        return result;

    // A sandboxed run starts bwrap, which starts the program.
    SandboxPlan plan;
    SandboxHandles handles;
    QString started = program;
    QStringList startArguments = arguments;
    if (sandbox) {
        started = sandboxProgram();
        if (started.isEmpty()) {
            warnSandbox(QStringLiteral("bubblewrap (bwrap) is not installed"));
            return result;
        }
        if (!planSandbox(info.absoluteFilePath(), arguments, limits, *sandbox, &plan, &handles, &startArguments))
            return result;
    }

    // Everything the child needs is made before the fork.
    const QByteArray programBytes = QFile::encodeName(started);
    std::vector<QByteArray> argBytes;
    argBytes.push_back(programBytes);
    for (const QString &a : startArguments)
        argBytes.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    QProcessEnvironment childEnvironment = environment.isEmpty() ? QProcessEnvironment::systemEnvironment() : environment;
    Confinement confinement;
    // A confined program's temporary folder is its own (unless the caller gave it one); a
    // sandboxed one's is in its folder.
    std::unique_ptr<QTemporaryDir> temporary;
    if (limits.confined && sandbox) {
        const QString folder = QDir::cleanPath(sandbox->folder) + QLatin1Char('/');
        if (!environment.value(QStringLiteral("TMPDIR")).startsWith(folder)) {
            for (const char *name : {"TMPDIR", "TMP", "TEMP"})
                childEnvironment.insert(QLatin1String(name), QStringLiteral("/tmp"));
        }
    } else if (limits.confined) {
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
                   limits, confinement, plan);
    }
    // Both sides set the group, so that a kill right after the fork reaches it.
    setpgid(pid, pid);
    result.processId = pid;
    close(pipeFds[1]);
    close(errFds[1]);
    // A sandbox's folder comes from the child: it is filled before bwrap may start.
    bool filled = true;
    if (sandbox) {
        close(handles.socket[1]);
        handles.socket[1] = -1;
        handles.folder = receiveDescriptor(handles.socket[0], kSandboxSetupMs);
        filled = handles.folder >= 0
                 && KivoSandboxFiles::copyIn(QDir::cleanPath(sandbox->folder), handles.folder, plan.uid, plan.gid,
                                             plan.dropToNobody);
        for (const auto &input : sandbox->inputs) {
            filled = filled
                     && KivoSandboxFiles::copyFileIn(input.first, handles.folder, input.second, plan.uid, plan.gid,
                                                     plan.dropToNobody);
        }
        filled = filled && write(handles.socket[0], "g", 1) == 1;
        if (!filled) {
            if (handles.folder >= 0)
                KIVO_LOG_ERROR("OSCompat", "[ERROR][%s][%s] a sandbox's folder cannot be filled from %s",
                               qUtf8Printable(sandbox->folder));
            killGroup(pid);
        }
    }
    // The pipe closes when the program runs: before that come a note and, when none runs, the
    // failure.
    bool startFailed = !filled;
    for (;;) {
        unsigned char byte = 0;
        const ssize_t got = read(errFds[0], &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got != 1)
            break;
        if (byte & kNoteMark) {
            warnMissing(static_cast<unsigned char>(byte & ~kNoteMark));
        } else if (byte == kSandboxFailed) {
            unsigned char detail[2] = {0, 0};
            size_t have = 0;
            while (have < sizeof detail) {
                const ssize_t n = read(errFds[0], detail + have, sizeof detail - have);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                have += size_t(n);
            }
            warnSandbox(QStringLiteral("a sandbox cannot be made here (%1: %2)")
                            .arg(QLatin1String(sandboxStep(detail[0])), QString::fromLocal8Bit(strerror(detail[1]))));
            startFailed = true;
        } else {
            startFailed = true;
        }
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
    // A sandbox's results come back once nothing in it runs any more.
    if (sandbox) {
        const QString folder = QDir::cleanPath(sandbox->folder);
        for (const QString &relative : sandbox->results) {
            const QString target = folder + QLatin1Char('/') + relative;
            if (!KivoSandboxFiles::copyOut(handles.folder, relative, target))
                QFile::remove(target);
        }
        for (const auto &result : sandbox->resultFiles) {
            if (!KivoSandboxFiles::copyOut(handles.folder, result.first, result.second))
                QFile::remove(result.second);
        }
    }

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
