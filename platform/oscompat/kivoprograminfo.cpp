/*
 * Answers the information options by scanning the arguments from left to right; the first one
 * recognised decides, so "--help --version" prints only the usage.
 */
#include "platform/oscompat/kivoprograminfo.h"

#include <cstdio>
#include <cstring>

const char *kivoProgramVersion()
{
    return RILO_VERSION;
}

bool kivoAnswerInfoOption(int argc, char **argv, const char *program, const char *usage)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", program, kivoProgramVersion());
            std::fflush(stdout);
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            // Printed through %s, so percent signs in the usage text stay plain text.
            std::printf("%s", usage);
            std::fflush(stdout);
            return true;
        }
    }
    return false;
}
