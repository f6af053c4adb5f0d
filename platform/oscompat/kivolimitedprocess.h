#pragma once
// Running a helper program on untrusted input under a budget: the program starts as program +
// argument list (never through a shell) in a process group of its own, with CPU-time, memory
// and open-file limits set in the child before it runs, standard input from /dev/null and
// standard output collected (up to a cap). When the wall-clock limit passes, the output grows
// over the cap or the caller cancels, the whole group is killed (SIGKILL); when the program
// ends, whatever it left running in its group is killed too, so nothing of it stays behind.
//
// A confined run (for programs that read files from strangers) further takes from the program:
//  - the network: it runs in a network namespace of its own (nothing but a loopback that is
//    down), made where the system lets this user make one (as root, or in a user namespace of
//    its own that maps only this user), and a seccomp filter refuses it every socket but local
//    (AF_UNIX) ones in any case;
//  - privileges: PR_SET_NO_NEW_PRIVS (no set-id program gives it more), and the seccomp filter
//    refuses ptrace, other processes' memory, mounts, new namespaces, the kernel's keyrings,
//    BPF, performance counters, io_uring and module loading (EPERM);
//  - the shared temporary folder: TMPDIR (TMP, TEMP) name a folder of its own, owner-only,
//    removed after the run, unless the environment given names TMPDIR itself;
//  - big files: RLIMIT_FSIZE (fileBytes; a write past it ends it with SIGXFSZ).
// Where the system refuses a part (no namespaces allowed, no seccomp), the program runs without
// it and a warning says so, once per part and process.
//
// A sandboxed run (runSandboxed(), for converters of strangers' files) is a confined run that
// further sees nothing of this machine but what it needs, through Debian's bubblewrap (bwrap):
//  - its own user namespace (no capabilities outside it), made by a user without privileges: a
//    program started as root runs as "nobody" instead;
//  - a mount namespace showing only the system's programs and libraries (/usr and its links, a
//    few read-only files of /etc: fonts, libraries, LibreOffice's), a /proc and /dev of its own,
//    the program itself, its folder and what the caller shows it: no configuration, no store, no
//    sockets of other programs;
//  - a PID namespace in which the program is the first process: it sees no other process and
//    whatever it leaves running ends with it; RLIMIT_NPROC (processes) counts only its own;
//  - its folder is a file system of its own at the caller's folder's path, of at most folderBytes
//    (all it writes together, /tmp included): the caller's folder's content and the listed
//    input files (read with the caller's rights, so the program needs none to their place) are
//    copied in before the run, and the listed results (regular files only, no link followed) are
//    copied back after;
//  - no cgroup namespace (it would hide only the names of the control groups, which show
//    nothing of the server): a service unit need not allow that kind for the sandbox;
//  - no terminal input forged (TIOCSTI refused), besides the confined run's parts.
// Nothing of it is left out: where bwrap is missing or the system refuses a namespace, the run
// fails to start and the log says why.
//
// run() blocks the calling thread until the program and its group are gone; it is safe from
// any thread and holds no lock.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <atomic>

struct KivoProcessLimits
{
    int wallMs = 30000;            // whole run, start to end
    int cpuSeconds = 20;           // RLIMIT_CPU (SIGXCPU, then SIGKILL)
    qint64 memoryBytes = 0;        // RLIMIT_AS; 0: none
    qint64 outputBytes = 64 << 20; // standard output kept; more ends the run
    qint64 fileBytes = 0;          // RLIMIT_FSIZE; 0: none
    bool confined = false;         // see above
    qint64 folderBytes = 64 << 20; // a sandboxed run's folder, all it writes together
    int processes = 64;            // a sandboxed run's processes and threads together (RLIMIT_NPROC)
};

// What a sandboxed run's program sees besides the system.
struct KivoSandbox
{
    QString folder;            // the caller's folder (absolute): the program's folder and working folder
    QStringList results;       // files of the program's folder (relative) copied back into folder
    // Files of the caller's copied into the program's folder before the run: (path outside, name
    // inside), and files of the program's folder copied back to places of the caller's: (name
    // inside, path outside).
    QList<QPair<QString, QString>> inputs;
    QList<QPair<QString, QString>> resultFiles;
    // Further files or folders it sees read-only at their place, and writable ones (tests use
    // them for reports): bwrap finds them by their path, as the user the sandbox runs as.
    QStringList shown;
    QStringList shownWritable;
};

class KivoLimitedProcess
{
public:
    enum class End {
        Exited,        // ended on its own: exitCode
        Signalled,     // killed by a signal it got (CPU or memory limit, a crash): signal
        TimedOut,      // over the wall-clock limit: killed
        OutputTooLarge,
        Cancelled,
        FailedToStart  // no such program, not executable, or the system refused
    };

    struct Result
    {
        End end = End::FailedToStart;
        int exitCode = -1;
        int signal = 0;
        qint64 elapsedMs = 0;
        qint64 processId = 0; // also the id of its group
        QByteArray output;

        bool succeeded() const { return end == End::Exited && exitCode == 0; }
        // A short text for log lines: "exit 0", "signal 24", "time limit 2000 ms", ...
        QString describe(const KivoProcessLimits &limits) const;
    };

    // The program must be an absolute path. The environment is the whole environment of the
    // child (empty: this process's). workDir "" keeps ours.
    static Result run(const QString &program, const QStringList &arguments, const KivoProcessLimits &limits,
                      const QProcessEnvironment &environment = QProcessEnvironment(),
                      const QString &workDir = QString(), const std::atomic_bool *cancelled = nullptr);

    // The same run in a sandbox (see above); limits.confined is implied.
    static Result runSandboxed(const QString &program, const QStringList &arguments, const KivoProcessLimits &limits,
                               const KivoSandbox &sandbox, const QProcessEnvironment &environment = QProcessEnvironment(),
                               const std::atomic_bool *cancelled = nullptr);
    // The bubblewrap program sandboxed runs need; empty when it is not installed.
    static QString sandboxProgram();

    // Whether a process group still has a living member (zombies do not count).
    static bool groupAlive(qint64 groupId);
    // Whether memoryBytes is applied: not in builds with a sanitizer, whose shadow memory an
    // address-space limit breaks.
    static bool memoryLimitUsable();
    // Whether a confined run may ptrace: only in builds with a sanitizer, whose leak check at
    // the program's end traces its threads.
    static bool tracingAllowed();

private:
    static Result runWith(const QString &program, const QStringList &arguments, const KivoProcessLimits &limits,
                          const QProcessEnvironment &environment, const QString &workDir,
                          const std::atomic_bool *cancelled, const KivoSandbox *sandbox);
};
