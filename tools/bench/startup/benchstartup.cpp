// Start-up benchmark (run by hand): starts the client and the empty widgets program in turn,
// offscreen or on the X server of DISPLAY (-x: the first window is then really mapped and
// exposed), in a home folder of their own in which the client has already run once (a warm
// start: the store exists), and prints for each the median and the minimum of the time from exec
// to the first window shown, the CPU time the process had used by then, and the client's ratio
// to the empty program. The client switches Qt's GL integration off itself
// (QT_XCB_GL_INTEGRATION=none), so the empty program runs twice in each round: with that same
// setting ("empty", the baseline of the ratios) and with Qt's default ("empty+gl", Mesa's GL
// driver loaded on X11); the ratios to both are printed. A fourth run of the empty program,
// "empty+text", shows one line of text (RILO_EMPTY_TEXT set): the floor of any window that draws
// text (fontconfig's configuration, the font database and a font engine), printed beside the
// others and with the client's ratio to it. Then the shared objects loaded before the first window and the dynamic
// symbols that the program and the libraries of its own build folder export
// (nm -D --defined-only). A third program, an earlier build of the client (a copy of its bin/
// and lib/ folders), runs in the same rounds and is compared the same way. Each program runs
// with the lib/ folder beside its bin/ folder first in LD_LIBRARY_PATH. The third program may be
// another build of the same sources instead, e.g. the release build the packages ship; -l names
// it in the output. For each client the build type and compiler flags of its build folder (the
// folder that holds its bin/) are printed, so every figure says which build it is.
//
//   benchstartup [-n runs] [-x] [-l name] <client program> <empty program> [<third client program>]

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <climits>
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
    double libraries = 0;
    std::vector<std::string> paths;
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

// The lib/ folder beside the program's bin/ folder, or "" when there is none.
std::string libFolderOf(const std::string &program)
{
    char resolved[PATH_MAX];
    if (!realpath(program.c_str(), resolved))
        return std::string();
    std::string dir(resolved);
    dir.erase(dir.find_last_of('/'));
    const size_t slash = dir.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    const std::string lib = dir.substr(0, slash) + "/lib";
    struct stat info {};
    return stat(lib.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? lib : std::string();
}

// Runs the program once; false when it did not report a shown window within the time limit.
// glIntegration, when not null, is set as QT_XCB_GL_INTEGRATION; otherwise it is left unset.
// withText sets RILO_EMPTY_TEXT (the empty program then shows a line of text).
bool runOnce(const std::string &program, const char *glIntegration, bool withText, const std::string &root,
             Sample *sample)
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
        if (glIntegration)
            setenv("QT_XCB_GL_INTEGRATION", glIntegration, 1);
        else
            unsetenv("QT_XCB_GL_INTEGRATION");
        if (withText)
            setenv("RILO_EMPTY_TEXT", "1", 1);
        else
            unsetenv("RILO_EMPTY_TEXT");
        const std::string libDir = libFolderOf(program);
        if (!libDir.empty())
            setenv("LD_LIBRARY_PATH", libDir.c_str(), 1);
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
    // Everything the probe writes: until it closes its end.
    for (;;) {
        const long long left = (deadline - monotonicNs()) / 1000000;
        if (left <= 0 || poll(&waitFor, 1, static_cast<int>(left)) <= 0)
            break;
        char chunk[128];
        const ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n <= 0)
            break;
        line.append(chunk, static_cast<size_t>(n));
        // The probe ends with "end"; an older one writes its first line only.
        const size_t first = line.find('\n');
        if (line.find("\nend\n") != std::string::npos
            || (first != std::string::npos && std::count(line.begin(), line.begin() + first, ' ') < 3))
            break;
    }
    close(fds[0]);
    long long shownNs = 0;
    long cpuMs = 0;
    long libraries = 0;
    const int fields = std::sscanf(line.c_str(), "shown %lld %ld %ld", &shownNs, &cpuMs, &libraries);
    const bool shown = fields >= 2;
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
    sample->libraries = static_cast<double>(libraries);
    sample->paths.clear();
    size_t at = 0;
    while ((at = line.find("\nso ", at)) != std::string::npos) {
        at += 4;
        const size_t end = line.find('\n', at);
        sample->paths.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    }
    return true;
}

// Defined dynamic symbols of one file (nm -D --defined-only).
long exportedSymbols(const std::string &file)
{
    const std::string command = "nm -D --defined-only '" + file + "' 2>/dev/null | wc -l";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return 0;
    long count = 0;
    if (std::fscanf(pipe, "%ld", &count) != 1)
        count = 0;
    pclose(pipe);
    return count;
}

// The program and the libraries of its own build folder among those it had loaded.
void printExports(const char *name, const std::string &program, const std::vector<std::string> &paths)
{
    const std::string lib = libFolderOf(program);
    long total = exportedSymbols(program);
    int own = 0;
    for (const std::string &path : paths) {
        if (lib.empty() || path.compare(0, lib.size() + 1, lib + "/") != 0)
            continue;
        total += exportedSymbols(path);
        ++own;
    }
    std::printf("%-8s exported symbols of the program and its %d own libraries loaded: %ld\n", name, own, total);
}

// Whole text of a file ("" when it cannot be read).
std::string readText(const std::string &path)
{
    std::string text;
    std::FILE *file = std::fopen(path.c_str(), "r");
    if (!file)
        return text;
    char chunk[65536];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, n);
    std::fclose(file);
    return text;
}

// "Release, -O3 -DNDEBUG": the build type of the build folder that holds the program's bin/
// folder (its CMakeCache.txt) and the optimisation and debug flags its main() was compiled with
// (its compile_commands.json); "unknown" for a copy without them.
std::string buildTypeOf(const std::string &program)
{
    const std::string lib = libFolderOf(program);
    if (lib.empty())
        return "unknown";
    const std::string folder = lib.substr(0, lib.size() - 4);
    const std::string cache = readText(folder + "/CMakeCache.txt");
    const std::string key = "\nCMAKE_BUILD_TYPE:STRING=";
    const size_t at = cache.find(key);
    std::string type = "unknown";
    if (at != std::string::npos) {
        const size_t from = at + key.size();
        type = cache.substr(from, cache.find('\n', from) - from);
        if (type.empty())
            type = "no build type";
    }
    const std::string commands = readText(folder + "/compile_commands.json");
    const size_t file = commands.find("/app/main.cpp\"");
    const std::string commandKey = "\"command\": \"";
    const size_t command = file == std::string::npos ? file : commands.rfind(commandKey, file);
    if (command == std::string::npos)
        return type;
    const size_t from = command + commandKey.size();
    std::string flags;
    size_t word = from;
    const size_t end = commands.find('"', from);
    while (word < end) {
        size_t next = commands.find(' ', word);
        if (next == std::string::npos || next > end)
            next = end;
        const std::string token = commands.substr(word, next - word);
        if (token.compare(0, 2, "-O") == 0 || token.compare(0, 2, "-g") == 0 || token == "-DNDEBUG"
            || token.compare(0, 5, "-flto") == 0)
            flags += (flags.empty() ? "" : " ") + token;
        word = next + 1;
    }
    return type + ", " + (flags.empty() ? std::string("no -O/-g flags") : flags);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Summary
{
    double wallMedian, wallMin, cpuMedian, cpuMin, libraries;
};

Summary summarize(const std::vector<Sample> &samples)
{
    std::vector<double> wall, cpu, libraries;
    for (const Sample &s : samples) {
        wall.push_back(s.wallMs);
        cpu.push_back(s.cpuMs);
        libraries.push_back(s.libraries);
    }
    return {median(wall), *std::min_element(wall.begin(), wall.end()), median(cpu),
            *std::min_element(cpu.begin(), cpu.end()), median(libraries)};
}

} // namespace

int main(int argc, char *argv[])
{
    int runs = 10;
    const char *thirdName = "earlier";
    int arg = 1;
    while (arg < argc && argv[arg][0] == '-') {
        if (arg + 1 < argc && std::strcmp(argv[arg], "-n") == 0) {
            runs = std::max(1, std::atoi(argv[arg + 1]));
            arg += 2;
        } else if (arg + 1 < argc && std::strcmp(argv[arg], "-l") == 0) {
            thirdName = argv[arg + 1];
            arg += 2;
        } else if (std::strcmp(argv[arg], "-x") == 0) {
            g_x11 = true;
            ++arg;
        } else {
            break;
        }
    }
    const int count = argc - arg;
    if (count != 2 && count != 3) {
        std::fprintf(stderr, "usage: %s [-n runs] [-x] [-l name] <client program> <empty program> [<third client>]\n",
                     argv[0]);
        return 2;
    }
    if (g_x11 && !std::getenv("DISPLAY")) {
        std::fprintf(stderr, "-x needs DISPLAY\n");
        return 2;
    }
    struct sigaction onAlarm {};
    onAlarm.sa_handler = killChild;
    sigaction(SIGALRM, &onAlarm, nullptr);

    // The empty program without GL (as the client runs) is the baseline; the same program with
    // Qt's default GL integration and, without GL, with a line of text run beside it.
    std::vector<std::string> programs = {argv[arg], argv[arg + 1], argv[arg + 1], argv[arg + 1]};
    std::vector<const char *> names = {"client", "empty", "empty+gl", "empty+text"};
    std::vector<const char *> gl = {nullptr, "none", nullptr, "none"};
    std::vector<bool> text = {false, false, false, true};
    if (count == 3) {
        programs.push_back(argv[arg + 2]);
        names.push_back(thirdName);
        gl.push_back(nullptr);
        text.push_back(false);
    }
    // The clients: the first program and the third one.
    auto isClient = [](size_t p) { return p == 0 || p > 3; };
    std::vector<std::string> roots;
    for (size_t p = 0; p < programs.size(); ++p)
        roots.push_back(makeHome());

    // A first run of each, not counted: the client creates its store, both fill the caches.
    for (size_t p = 0; p < programs.size(); ++p) {
        Sample warm;
        if (!runOnce(programs[p], gl[p], text[p], roots[p], &warm)) {
            std::fprintf(stderr, "%s (%s) did not report its first window\n", names[p], programs[p].c_str());
            return 1;
        }
    }
    std::vector<std::vector<Sample>> samples(programs.size());
    for (int i = 0; i < runs; ++i) {
        for (size_t p = 0; p < programs.size(); ++p) {    // alternating, so all see the same machine load
            Sample s;
            if (!runOnce(programs[p], gl[p], text[p], roots[p], &s)) {
                std::fprintf(stderr, "%s did not report its first window (run %d)\n", names[p], i + 1);
                return 1;
            }
            samples[p].push_back(s);
        }
    }
    std::vector<Summary> summaries;
    for (const std::vector<Sample> &list : samples)
        summaries.push_back(summarize(list));
    const Summary &empty = summaries[1];
    const Summary &emptyGl = summaries[2];
    const Summary &emptyText = summaries[3];
    std::printf("exec to first window, %s, %d runs each (ms); empty: QT_XCB_GL_INTEGRATION=none as the client,"
                " empty+gl: Qt's default, empty+text: as empty with a line of text\n",
                g_x11 ? "X11" : "offscreen", runs);
    for (size_t p = 0; p < programs.size(); ++p) {
        const Summary &s = summaries[p];
        std::printf("%-10s wall median %7.1f  min %7.1f   cpu median %7.1f  min %7.1f   libraries %4.0f\n", names[p],
                    s.wallMedian, s.wallMin, s.cpuMedian, s.cpuMin, s.libraries);
    }
    for (size_t p = 0; p < programs.size(); ++p) {
        if (!isClient(p))
            continue;
        const Summary &s = summaries[p];
        std::printf("%-8s ratio to empty:      wall median %5.2f  min %5.2f   cpu median %5.2f  min %5.2f\n", names[p],
                    s.wallMedian / empty.wallMedian, s.wallMin / empty.wallMin, s.cpuMedian / empty.cpuMedian,
                    s.cpuMin / empty.cpuMin);
        std::printf("%-8s ratio to empty+gl:   wall median %5.2f  min %5.2f   cpu median %5.2f  min %5.2f\n", names[p],
                    s.wallMedian / emptyGl.wallMedian, s.wallMin / emptyGl.wallMin,
                    s.cpuMedian / emptyGl.cpuMedian, s.cpuMin / emptyGl.cpuMin);
        std::printf("%-8s ratio to empty+text: wall median %5.2f  min %5.2f   cpu median %5.2f  min %5.2f\n", names[p],
                    s.wallMedian / emptyText.wallMedian, s.wallMin / emptyText.wallMin,
                    s.cpuMedian / emptyText.cpuMedian, s.cpuMin / emptyText.cpuMin);
    }
    for (size_t p = 0; p < programs.size(); ++p) {
        if (isClient(p) || p == 1)
            printExports(names[p], programs[p], samples[p].back().paths);
    }
    for (size_t p = 0; p < programs.size(); ++p) {
        if (isClient(p))
            std::printf("%-8s build: %s\n", names[p], buildTypeOf(programs[p]).c_str());
    }
    for (const std::string &root : roots)
        std::system(("rm -rf '" + root + "'").c_str());
    return 0;
}
