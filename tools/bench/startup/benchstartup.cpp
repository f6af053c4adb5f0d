// Start-up benchmark (run by hand): starts the client and the empty widgets program in turn,
// offscreen or on the X server of DISPLAY (-x: the first window is then really mapped and
// exposed), in a home folder of their own in which the client has already run once (a warm
// start: the store exists), and prints for each the median and the minimum of the time from exec
// to the first window shown, the CPU time the process had used by then, and the client's ratio
// to the empty program.
//
//   benchstartup [-n runs] [-x] <client program> <empty program>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

struct Sample
{
    double wallMs = 0;
    double cpuMs = 0;
};

volatile pid_t g_child = 0;
// Offscreen, or the X server named by DISPLAY.
bool g_x11 = false;

void killChild(int)
{
    if (g_child > 0)
        kill(g_child, SIGKILL);
}

long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

std::string makeHome()
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/rilo-bench.XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    const std::string root = buffer.data();
    for (const char *sub : {"/home", "/data", "/config", "/cache", "/runtime"})
        mkdir((root + sub).c_str(), 0700);
    return root;
}

// Runs the program once; false when it did not report a shown window within the time limit.
bool runOnce(const std::string &program, const std::string &root, Sample *sample)
{
    int fds[2];
    if (pipe(fds) != 0) {
        std::perror("pipe");
        return false;
    }
    const long long start = monotonicNs();
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        setenv("HOME", (root + "/home").c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
        setenv("QT_QPA_PLATFORM", g_x11 ? "xcb" : "offscreen", 1);
        setenv("RILO_STARTUP_PROBE_FD", std::to_string(fds[1]).c_str(), 1);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
        execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string line;
    pollfd waitFor{fds[0], POLLIN, 0};
    const long long deadline = start + 60LL * 1000000000LL;
    while (line.find('\n') == std::string::npos) {
        const long long left = (deadline - monotonicNs()) / 1000000;
        if (left <= 0 || poll(&waitFor, 1, static_cast<int>(left)) <= 0)
            break;
        char chunk[128];
        const ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n <= 0)
            break;
        line.append(chunk, static_cast<size_t>(n));
    }
    close(fds[0]);
    long long shownNs = 0;
    long cpuMs = 0;
    const bool shown = std::sscanf(line.c_str(), "shown %lld %ld", &shownNs, &cpuMs) == 2;
    if (!shown)
        kill(pid, SIGKILL);
    // The program quits by itself once it has reported; one that does not shut down within
    // 15 s is killed.
    g_child = pid;
    alarm(15);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    alarm(0);
    g_child = 0;
    if (!shown)
        return false;
    sample->wallMs = (shownNs - start) / 1e6;
    sample->cpuMs = static_cast<double>(cpuMs);
    return true;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Summary
{
    double wallMedian, wallMin, cpuMedian, cpuMin;
};

Summary summarize(const std::vector<Sample> &samples)
{
    std::vector<double> wall, cpu;
    for (const Sample &s : samples) {
        wall.push_back(s.wallMs);
        cpu.push_back(s.cpuMs);
    }
    return {median(wall), *std::min_element(wall.begin(), wall.end()), median(cpu),
            *std::min_element(cpu.begin(), cpu.end())};
}

} // namespace

int main(int argc, char *argv[])
{
    int runs = 10;
    int arg = 1;
    while (arg < argc && argv[arg][0] == '-') {
        if (arg + 1 < argc && std::strcmp(argv[arg], "-n") == 0) {
            runs = std::max(1, std::atoi(argv[arg + 1]));
            arg += 2;
        } else if (std::strcmp(argv[arg], "-x") == 0) {
            g_x11 = true;
            ++arg;
        } else {
            break;
        }
    }
    if (argc - arg != 2) {
        std::fprintf(stderr, "usage: %s [-n runs] [-x] <client program> <empty program>\n", argv[0]);
        return 2;
    }
    if (g_x11 && !std::getenv("DISPLAY")) {
        std::fprintf(stderr, "-x needs DISPLAY\n");
        return 2;
    }
    struct sigaction onAlarm {};
    onAlarm.sa_handler = killChild;
    sigaction(SIGALRM, &onAlarm, nullptr);

    const std::string programs[2] = {argv[arg], argv[arg + 1]};
    const char *names[2] = {"client", "empty"};
    const std::string roots[2] = {makeHome(), makeHome()};

    // A first run of each, not counted: the client creates its store, both fill the caches.
    for (int p = 0; p < 2; ++p) {
        Sample warm;
        if (!runOnce(programs[p], roots[p], &warm)) {
            std::fprintf(stderr, "%s (%s) did not report its first window\n", names[p], programs[p].c_str());
            return 1;
        }
    }
    std::vector<Sample> samples[2];
    for (int i = 0; i < runs; ++i) {
        for (int p = 0; p < 2; ++p) {    // alternating, so both see the same machine load
            Sample s;
            if (!runOnce(programs[p], roots[p], &s)) {
                std::fprintf(stderr, "%s did not report its first window (run %d)\n", names[p], i + 1);
                return 1;
            }
            samples[p].push_back(s);
        }
    }
    const Summary client = summarize(samples[0]);
    const Summary empty = summarize(samples[1]);
    std::printf("exec to first window, %s, %d runs each (ms)\n", g_x11 ? "X11" : "offscreen", runs);
    std::printf("%-8s wall median %7.1f  min %7.1f   cpu median %7.1f  min %7.1f\n", "client",
                client.wallMedian, client.wallMin, client.cpuMedian, client.cpuMin);
    std::printf("%-8s wall median %7.1f  min %7.1f   cpu median %7.1f  min %7.1f\n", "empty",
                empty.wallMedian, empty.wallMin, empty.cpuMedian, empty.cpuMin);
    std::printf("ratio    wall median %7.2f  min %7.2f   cpu median %7.2f  min %7.2f\n",
                client.wallMedian / empty.wallMedian, client.wallMin / empty.wallMin,
                client.cpuMedian / empty.cpuMedian, client.cpuMin / empty.cpuMin);
    for (const std::string &root : roots)
        std::system(("rm -rf '" + root + "'").c_str());
    return 0;
}
