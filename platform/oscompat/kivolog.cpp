#include "platform/oscompat/kivolog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

struct LogState
{
    std::mutex mutex;
    KivoLogSink sinks[3] = {nullptr, nullptr, nullptr};
    // Held while the observer runs, so that removing it waits for calls in flight on other
    // threads (the observer's owner may go away right after). Recursive: an observer may log.
    std::recursive_mutex observerMutex;
    KivoLogObserver observer;
    std::atomic<bool> toStderr{std::getenv("RILO_LOG_STDERR") != nullptr};
};

LogState &state()
{
    static LogState s;
    return s;
}

const char *prefixOf(KivoLogLevel level)
{
    switch (level) {
    case KivoLogLevel::Warn:
        return "[WARN]";
    case KivoLogLevel::Error:
        return "[ERROR]";
    default:
        return "";
    }
}

} // namespace

void kivoSetLogSinks(KivoLogSink notice, KivoLogSink warn, KivoLogSink error)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().sinks[0] = notice;
    state().sinks[1] = warn;
    state().sinks[2] = error;
}

void kivoSetLogObserver(KivoLogObserver observer)
{
    std::lock_guard<std::recursive_mutex> lock(state().observerMutex);
    state().observer = std::move(observer);
}

void kivoSetLogToStderr(bool on)
{
    state().toStderr = on;
}

std::string kivoQualifiedFunctionName(const char *prettyFunction)
{
    if (!prettyFunction)
        return std::string();
    const std::string text(prettyFunction);
    // The name ends at the parameter list: the first '(' outside template brackets.
    int depth = 0;
    std::size_t end = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<')
            ++depth;
        else if (c == '>' && depth > 0)
            --depth;
        else if (c == '(' && depth == 0) {
            end = i;
            break;
        }
    }
    // It starts after the last space outside template brackets (return type, "static", ...).
    std::size_t begin = 0;
    depth = 0;
    for (std::size_t i = 0; i < end; ++i) {
        const char c = text[i];
        if (c == '<')
            ++depth;
        else if (c == '>' && depth > 0)
            --depth;
        else if (c == ' ' && depth == 0)
            begin = i + 1;
    }
    while (begin < end && (text[begin] == '*' || text[begin] == '&'))
        ++begin;
    return text.substr(begin, end - begin);
}

void kivoLogWrite(KivoLogLevel level, const char *format, ...)
{
    char buffer[kKivoLogBufferSize];
    std::memset(buffer, 0, sizeof(buffer));

    int used = 0;
    const char *prefix = prefixOf(level);
    const std::size_t prefixLength = std::strlen(prefix);
    if (prefixLength > 0 && std::strncmp(format, prefix, prefixLength) != 0) {
        std::memcpy(buffer, prefix, prefixLength);
        used = static_cast<int>(prefixLength);
    }

    va_list args;
    va_start(args, format);
    // vsnprintf writes at most size-1 characters, so the line holds at most 8196.
    std::vsnprintf(buffer + used, static_cast<std::size_t>(kKivoLogMaxChars - used + 1), format, args);
    va_end(args);
    buffer[kKivoLogMaxChars] = '\0';

    KivoLogSink sink = nullptr;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        sink = state().sinks[static_cast<int>(level)];
    }
    if (sink)
        sink(buffer);
    {
        std::lock_guard<std::recursive_mutex> lock(state().observerMutex);
        if (state().observer)
            state().observer(level, buffer);
    }
    if (state().toStderr)
        std::fprintf(stderr, "%s\n", buffer);
}
