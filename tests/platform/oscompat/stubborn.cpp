// Test helper: a process that ignores SIGTERM and sleeps until it is killed.
#include <csignal>
#include <unistd.h>

int main()
{
    std::signal(SIGTERM, SIG_IGN);
    for (int i = 0; i < 600; ++i)
        ::sleep(1);
    return 0;
}
