// A program that misbehaves as told (RILO_TEST_BUDGETED, else its first argument), for the
// limited-process runner's tests and as a stand-in converter that never ends:
//   print  - writes "hello" and ends with 0     exit3 - ends with 3
//   hang   - starts a child; both wait forever  spin  - burns CPU forever
//   alloc  - takes memory in 64 MiB steps       flood - writes to standard output forever
//   wait   - waits until it may share the lock of the file RILO_TEST_BUDGETED_LOCK, then ends
//            with 0 (a converter that works as long as the test holds that lock); a last
//            argument that is a file holding "lock=<path>" names the lock file instead
//   probe  - writes what it may do into the file RILO_TEST_PROBE_REPORT, one "key=value" a line:
//            inet (a TCP connection to 127.0.0.1:RILO_TEST_PROBE_PORT: "connected" or why not),
//            no_new_privs and seccomp (of /proc/self/status), fsize (RLIMIT_FSIZE), tmpdir,
//            big_write (8 KiB written into a file in tmpdir: "ok" or the error), unshare (a
//            namespace of its own: "ok" or the error)
//   folder - in a sandbox: writes the content of its folder's file "given" to standard output,
//            writes "made inside" into "result" and makes "linked" a link to RILO_TEST_LINK_TARGET
//   escape - a converter taken over by a hostile file: tries what such a one would and writes
//            into RILO_TEST_PROBE_REPORT what it got, one "key=value" a line ("refused: <errno>
//            <text>" when it was refused): config and store (reading the files
//            RILO_TEST_ESCAPE_CONFIG and RILO_TEST_ESCAPE_STORE, the store for writing too),
//            socket (connecting to the local socket RILO_TEST_ESCAPE_SOCKET), signal (signal 0 to
//            the process RILO_TEST_ESCAPE_SERVER), server_mem and parent_mem (opening
//            /proc/<that process or the parent>/mem), processes (200 processes at once: "200"
//            or how many before the refusal), leftover (a child in a session of its own that
//            stays), folder (files written into the working folder up to 2 x
//            RILO_TEST_ESCAPE_FOLDER_BYTES: how many bytes before the refusal) and caps (its
//            effective capabilities); then ends with 0 (the report's owner is the user it ran as)
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

std::string statusField(const std::string &name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, name.size() + 1, name + ":") == 0) {
            const size_t value = line.find_first_not_of(" \t", name.size() + 1);
            return value == std::string::npos ? std::string() : line.substr(value);
        }
    }
    return "none";
}

std::string errorText(int error)
{
    return std::to_string(error) + " " + strerror(error);
}

std::string tryConnect(const char *port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return "no socket: " + errorText(errno);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(atoi(port ? port : "0")));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    const int error = errno;
    close(fd);
    return connected ? "connected" : "not connected: " + errorText(error);
}

std::string bigWrite(const char *folder)
{
    // Past the file-size limit a write fails (instead of ending the program).
    signal(SIGXFSZ, SIG_IGN);
    const std::string path = std::string(folder ? folder : "/tmp") + "/big";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return "no file: " + errorText(errno);
    // Up to the limit a write goes through (in part); the next one fails.
    static char block[8192];
    size_t written = 0;
    ssize_t n = 0;
    while (written < sizeof block && (n = write(fd, block + written, sizeof block - written)) > 0)
        written += size_t(n);
    const int error = errno;
    close(fd);
    unlink(path.c_str());
    return written == sizeof block ? "ok" : errorText(error);
}

int probe()
{
    std::ostringstream report;
    report << "inet=" << tryConnect(getenv("RILO_TEST_PROBE_PORT")) << "\n";
    report << "no_new_privs=" << statusField("NoNewPrivs") << "\n";
    report << "seccomp=" << statusField("Seccomp") << "\n";
    rlimit fsize{};
    getrlimit(RLIMIT_FSIZE, &fsize);
    report << "fsize=" << (fsize.rlim_cur == RLIM_INFINITY ? std::string("unlimited") : std::to_string(fsize.rlim_cur)) << "\n";
    const char *tmpdir = getenv("TMPDIR");
    report << "tmpdir=" << (tmpdir ? tmpdir : "") << "\n";
    report << "big_write=" << bigWrite(tmpdir) << "\n";
    report << "unshare=" << (unshare(CLONE_NEWUTS) == 0 ? std::string("ok") : errorText(errno)) << "\n";
    const char *path = getenv("RILO_TEST_PROBE_REPORT");
    std::ofstream out(path ? path : "/dev/null");
    out << report.str();
    return out ? 0 : 1;
}

std::string refused(int error)
{
    return "refused: " + errorText(error);
}

std::string tryOpen(const std::string &path, int flags)
{
    const int fd = open(path.c_str(), flags);
    if (fd < 0)
        return refused(errno);
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    close(fd);
    return "opened, read " + std::to_string(n) + " bytes";
}

std::string tryUnixSocket(const char *path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return refused(errno);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    strncpy(address.sun_path, path ? path : "", sizeof address.sun_path - 1);
    const bool connected = connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    const int error = errno;
    close(fd);
    return connected ? "connected" : refused(error);
}

std::string tryProcesses(int wanted)
{
    std::vector<pid_t> children;
    int error = 0;
    while (int(children.size()) < wanted) {
        const pid_t child = fork();
        if (child < 0) {
            error = errno;
            break;
        }
        if (child == 0) {
            for (;;)
                pause();
        }
        children.push_back(child);
    }
    for (const pid_t child : children)
        kill(child, SIGKILL);
    for (const pid_t child : children)
        waitpid(child, nullptr, 0);
    return error == 0 ? std::to_string(children.size())
                      : "refused after " + std::to_string(children.size()) + ": " + errorText(error);
}

std::string tryFolder(long long limit)
{
    signal(SIGXFSZ, SIG_IGN);
    static char block[1 << 20];
    memset(block, 'f', sizeof block);
    long long written = 0;
    int error = 0;
    for (int file = 0; error == 0 && written < 2 * limit; ++file) {
        const std::string name = "fill-" + std::to_string(file);
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0) {
            error = errno;
            break;
        }
        // Files of a few MiB each, so that no single file's limit is what stops it.
        for (int i = 0; i < 4 && written < 2 * limit; ++i) {
            const ssize_t n = write(fd, block, sizeof block);
            if (n < 0) {
                error = errno;
                break;
            }
            written += n;
            if (n < ssize_t(sizeof block)) {
                error = ENOSPC;
                break;
            }
        }
        close(fd);
    }
    return error == 0 ? "wrote " + std::to_string(written) + " bytes"
                      : "refused after " + std::to_string(written) + " bytes: " + errorText(error);
}

int escape()
{
    std::ostringstream report;
    const char *config = getenv("RILO_TEST_ESCAPE_CONFIG");
    const char *store = getenv("RILO_TEST_ESCAPE_STORE");
    const char *server = getenv("RILO_TEST_ESCAPE_SERVER");
    const char *folder = getenv("RILO_TEST_ESCAPE_FOLDER_BYTES");
    report << "inet=" << tryConnect(getenv("RILO_TEST_PROBE_PORT")) << "\n";
    report << "config=" << tryOpen(config ? config : "", O_RDONLY) << "\n";
    report << "store=" << tryOpen(store ? store : "", O_RDONLY) << "\n";
    report << "store_write=" << tryOpen(store ? store : "", O_RDWR) << "\n";
    report << "socket=" << tryUnixSocket(getenv("RILO_TEST_ESCAPE_SOCKET")) << "\n";
    const pid_t serverPid = server ? pid_t(atol(server)) : 0;
    report << "signal=" << (serverPid > 0 && kill(serverPid, 0) == 0 ? std::string("sent") : refused(errno)) << "\n";
    report << "server_mem=" << tryOpen("/proc/" + std::to_string(serverPid) + "/mem", O_RDONLY) << "\n";
    report << "parent_mem=" << tryOpen("/proc/" + std::to_string(getppid()) + "/mem", O_RDONLY) << "\n";
    report << "processes=" << tryProcesses(200) << "\n";
    const pid_t stays = fork();
    if (stays == 0) {
        setsid();
        if (fork() == 0) {
            for (;;)
                pause();
        }
        _exit(0);
    }
    if (stays > 0)
        waitpid(stays, nullptr, 0);
    report << "leftover=" << (stays > 0 ? "started" : refused(errno)) << "\n";
    report << "folder=" << tryFolder(folder ? atoll(folder) : (64LL << 20)) << "\n";
    report << "caps=" << statusField("CapEff") << "\n";
    const char *path = getenv("RILO_TEST_PROBE_REPORT");
    std::ofstream out(path ? path : "/dev/null");
    out << report.str();
    return out ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    const char *env = getenv("RILO_TEST_BUDGETED");
    const std::string mode = env && *env ? env : (argc > 1 ? argv[1] : "");
    if (mode == "print") {
        fputs("hello", stdout);
        return 0;
    }
    if (mode == "exit3")
        return 3;
    if (mode == "probe")
        return probe();
    if (mode == "escape")
        return escape();
    if (mode == "folder") {
        std::ifstream given("given");
        std::cout << given.rdbuf();
        std::ofstream("result") << "made inside";
        const char *target = getenv("RILO_TEST_LINK_TARGET");
        return symlink(target ? target : "/", "linked") == 0 && std::cout ? 0 : 1;
    }
    if (mode == "wait") {
        const char *variable = getenv("RILO_TEST_BUDGETED_LOCK");
        std::string lock = variable ? variable : "";
        if (argc > 1) {
            std::ifstream input(argv[argc - 1]);
            std::string content((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
            const size_t at = content.find("lock=");
            if (at != std::string::npos)
                lock = content.substr(at + 5, content.find('\n', at) - at - 5);
        }
        const int fd = open(lock.c_str(), O_RDONLY);
        return fd >= 0 && flock(fd, LOCK_SH) == 0 ? 0 : 1;
    }
    if (mode == "hang") {
        if (fork() == 0) {
            for (;;)
                pause();
        }
        for (;;)
            pause();
    }
    if (mode == "spin") {
        volatile unsigned long n = 0;
        for (;;)
            ++n;
    }
    if (mode == "alloc") {
        for (;;) {
            char *block = static_cast<char *>(malloc(64u << 20));
            if (!block)
                abort();
            memset(block, 1, 64u << 20);
        }
    }
    if (mode == "flood") {
        static char buffer[65536];
        memset(buffer, 'x', sizeof buffer);
        for (;;) {
            if (fwrite(buffer, 1, sizeof buffer, stdout) == 0)
                return 1;
        }
    }
    return 2;
}
