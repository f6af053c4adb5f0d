// Entry of an executable that holds several test programs. Each test program is a hard link to
// it named after the test: started under such a name, it runs that test's main with the arguments
// as given. Started under its own name, the first argument names the test, whose main then runs
// with the remaining arguments as if started as "<folder of this executable>/<name>".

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

namespace {
int runTest(const TestEntry &entry, int argc, char **argv)
{
    if (entry.withArguments)
        return entry.withArguments(argc, argv);
    return entry.plain();
}

std::string baseName(const std::string &path)
{
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

int main(int argc, char **argv)
{
    const std::string self = argc > 0 ? argv[0] : "";
    const auto named = registry().find(baseName(self));
    if (named != registry().end())
        return runTest(named->second, argc, argv);

    const auto found = argc > 1 ? registry().find(argv[1]) : registry().end();
    if (found == registry().end()) {
        std::fprintf(stderr, "usage: %s <test> [test arguments]\ntests:\n", self.c_str());
        for (const auto &entry : registry())
            std::fprintf(stderr, "  %s\n", entry.first.c_str());
        return 2;
    }
    std::string program = self.substr(0, self.size() - baseName(self).size()) + argv[1];
    std::vector<char *> arguments{&program[0]};
    for (int i = 2; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    return runTest(found->second, static_cast<int>(arguments.size()) - 1, arguments.data());
}
