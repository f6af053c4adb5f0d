// Entry of an executable that holds several test programs: the first argument names the program
// to run. Its own main then runs with the remaining arguments, as if it were the executable
// "<folder of this executable>/<name>" (Qt takes the application name from that).

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {
struct TestEntry
{
    int (*withArguments)(int, char **) = nullptr;
    int (*plain)() = nullptr;
};

std::map<std::string, TestEntry> &registry()
{
    static std::map<std::string, TestEntry> entries;
    return entries;
}
} // namespace

int riloRegisterTest(const char *name, int (*main)(int, char **))
{
    registry()[name].withArguments = main;
    return 0;
}

int riloRegisterTest(const char *name, int (*main)())
{
    registry()[name].plain = main;
    return 0;
}

int main(int argc, char **argv)
{
    const auto found = argc > 1 ? registry().find(argv[1]) : registry().end();
    if (found == registry().end()) {
        std::fprintf(stderr, "usage: %s <test> [test arguments]\ntests:\n", argc > 0 ? argv[0] : "");
        for (const auto &entry : registry())
            std::fprintf(stderr, "  %s\n", entry.first.c_str());
        return 2;
    }
    const std::string self = argv[0];
    const std::string::size_type slash = self.rfind('/');
    std::string program = (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + argv[1];
    std::vector<char *> arguments{&program[0]};
    for (int i = 2; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    if (found->second.withArguments)
        return found->second.withArguments(static_cast<int>(arguments.size()) - 1, arguments.data());
    return found->second.plain();
}
