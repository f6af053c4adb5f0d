// Test helper: a process that ignores SIGTERM and sleeps until it is killed. It writes one line
// once SIGTERM is ignored.
#include <csignal>
#include <cstdio>
#include <unistd.h>

int main()
{
    std::signal(SIGTERM, SIG_IGN);
    std::puts("ready");
    std::fflush(stdout);
    for (int i = 0; i < 600; ++i)
        ::sleep(1);
    return 0;
}
