// A program that misbehaves as told (RILO_TEST_BUDGETED, else its first argument), for the
// limited-process runner's tests and as a stand-in converter that never ends:
//   print  - writes "hello" and ends with 0     exit3 - ends with 3
//   hang   - starts a child; both wait forever  spin  - burns CPU forever
//   alloc  - takes memory in 64 MiB steps       flood - writes to standard output forever
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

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
