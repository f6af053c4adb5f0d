// Stands in for the upgrade installer in tests: writes its arguments, one per line, to the
// file named by RILO_FAKE_INSTALLER_OUT, and exits.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char *argv[])
{
    const char *out = std::getenv("RILO_FAKE_INSTALLER_OUT");
    if (!out || !*out)
        return 2;
    // Written aside and renamed, so a reader never sees half a file.
    const std::string part = std::string(out) + ".part";
    std::FILE *file = std::fopen(part.c_str(), "w");
    if (!file)
        return 3;
    for (int i = 1; i < argc; ++i)
        std::fprintf(file, "%s\n", argv[i]);
    std::fclose(file);
    return std::rename(part.c_str(), out) == 0 ? 0 : 4;
}
