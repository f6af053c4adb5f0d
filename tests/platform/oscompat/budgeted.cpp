// A program that misbehaves as told (RILO_TEST_BUDGETED, else its first argument), for the
// limited-process runner's tests and as a stand-in converter that never ends:
//   print  - writes "hello" and ends with 0     exit3 - ends with 3
//   hang   - starts a child; both wait forever  spin  - burns CPU forever
//   alloc  - takes memory in 64 MiB steps       flood - writes to standard output forever
//   wait   - waits until it may share the lock of the file RILO_TEST_BUDGETED_LOCK, then ends
//            with 0 (a converter that works as long as the test holds that lock)
//   probe  - writes what it may do into the file RILO_TEST_PROBE_REPORT, one "key=value" a line:
//            inet (a TCP connection to 127.0.0.1:RILO_TEST_PROBE_PORT: "connected" or why not),
//            no_new_privs and seccomp (of /proc/self/status), fsize (RLIMIT_FSIZE), tmpdir,
//            big_write (8 KiB written into a file in tmpdir: "ok" or the error), unshare (a
//            namespace of its own: "ok" or the error)
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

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
    if (mode == "wait") {
        const char *lock = getenv("RILO_TEST_BUDGETED_LOCK");
        const int fd = open(lock ? lock : "", O_RDONLY);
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
