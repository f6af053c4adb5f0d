// Stand-in error reporter of the crash tests: appends its arguments (one a line) and a line
// "--end--" to the file named by RILO_FAKE_REPORTER_OUT.
#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    const char *out = std::getenv("RILO_FAKE_REPORTER_OUT");
    if (!out)
        return 2;
    std::FILE *file = std::fopen(out, "a");
    if (!file)
        return 3;
    for (int i = 1; i < argc; ++i)
        std::fprintf(file, "%s\n", argv[i]);
    std::fprintf(file, "--end--\n");
    std::fclose(file);
    return 0;
}
