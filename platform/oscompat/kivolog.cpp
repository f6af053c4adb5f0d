#include "platform/oscompat/kivolog.h"

#include <algorithm>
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
    KivoLogSink sinks[4] = {nullptr, nullptr, nullptr, nullptr};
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

void kivoSetDebugLogSink(KivoLogSink debug)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().sinks[3] = debug;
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

namespace {

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether text holds the keyword "operator" at i.
bool operatorAt(const std::string &text, std::size_t i)
{
    static const char kOperator[] = "operator";
    const std::size_t length = sizeof(kOperator) - 1;
    return text.compare(i, length, kOperator) == 0 && (i == 0 || !isNameChar(text[i - 1]))
        && (i + length >= text.size() || !isNameChar(text[i + length]));
}

} // namespace

std::string kivoQualifiedFunctionName(const char *prettyFunction)
{
    if (!prettyFunction)
        return std::string();
    std::string text(prettyFunction);
    // clang spells the anonymous namespace "(anonymous namespace)", GCC "{anonymous}": one
    // spelling whatever the compiler, and no parenthesis that looks like a parameter list.
    static const std::string kClangAnonymous = "(anonymous namespace)";
    for (std::size_t at = text.find(kClangAnonymous); at != std::string::npos; at = text.find(kClangAnonymous, at))
        text.replace(at, kClangAnonymous.size(), "{anonymous}");

    // The name ends at the parameter list: the first '(' outside template brackets that follows
    // a name or a template's closing '>'. Other parentheses (a function-pointer return type,
    // clang's "(lambda at ...)" or "(anonymous class)") come after "::", a space or the start.
    // An operator's own symbols ("operator()", "operator<") belong to the name.
    int depth = 0;
    std::size_t end = text.size();
    std::size_t scopeEnd = std::string::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (operatorAt(text, i)) {
            std::size_t j = i + 8;
            while (j < text.size() && text[j] == ' ')
                ++j;
            if (text.compare(j, 2, "()") == 0)
                j += 2;
            while (j < text.size() && text[j] != '(')
                ++j;
            scopeEnd = i;
            end = j;
            break;
        }
        const char c = text[i];
        if (c == '<')
            ++depth;
        else if (c == '>' && depth > 0)
            --depth;
        else if (c == '(' && depth == 0 && i > 0 && (isNameChar(text[i - 1]) || text[i - 1] == '>')) {
            end = i;
            break;
        }
    }
    // It starts where the qualified name does, walking back over names, "::" and bracketed
    // template arguments: before it stand the return type, "static" and the like.
    std::size_t begin = scopeEnd == std::string::npos ? end : scopeEnd;
    while (begin > 0) {
        const char c = text[begin - 1];
        if (isNameChar(c) || c == ':' || c == '~' || c == '{' || c == '}') {
            --begin;
            continue;
        }
        if (c != '>' && c != ')')
            break;
        const char open = c == '>' ? '<' : '(';
        int nested = 0;
        std::size_t at = begin - 1;
        for (;;) {
            if (text[at] == c)
                ++nested;
            else if (text[at] == open && --nested == 0)
                break;
            if (at == 0)
                break;
            --at;
        }
        if (nested != 0)
            break;
        begin = at;
    }
    return text.substr(begin, end - begin);
}

std::string kivoLogEscaped(const char *line, std::size_t most)
{
    std::string out;
    if (!line)
        return out;
    const auto *p = reinterpret_cast<const unsigned char *>(line);
    char escape[8];
    for (; *p; ++p) {
        int skip = 0;
        if (*p < 0x20 || *p == 0x7f)
            std::snprintf(escape, sizeof escape, "\\x%02x", *p);
        else if (p[0] == 0xc2 && p[1] >= 0x80 && p[1] <= 0x9f)
            std::snprintf(escape, sizeof escape, "\\u%04x", p[1]), skip = 1;
        else if (p[0] == 0xe2 && p[1] == 0x80 && (p[2] == 0xa8 || p[2] == 0xa9))
            std::snprintf(escape, sizeof escape, "\\u%04x", 0x2000 + (p[2] - 0xa8) + 0x28), skip = 2;
        else
            escape[0] = '\0';
        const std::size_t length = escape[0] ? std::strlen(escape) : 1;
        if (out.size() + length > most)
            break;
        if (escape[0])
            out += escape;
        else
            out += static_cast<char>(*p);
        p += skip;
    }
    return out;
}

void kivoLogWrite(KivoLogLevel level, const char *format, ...)
{
    // Only what is written is read (up to its terminator): the buffer is not cleared first.
    char buffer[kKivoLogBufferSize];

    int used = 0;
    const char *prefix = prefixOf(level);
    const std::size_t prefixLength = std::strlen(prefix);
    if (prefixLength > 0 && std::strncmp(format, prefix, prefixLength) != 0) {
        std::memcpy(buffer, prefix, prefixLength);
        used = static_cast<int>(prefixLength);
    }

    buffer[used] = '\0';
    va_list args;
    va_start(args, format);
    // vsnprintf writes at most size-1 characters, so the line holds at most 8196.
    std::vsnprintf(buffer + used, static_cast<std::size_t>(kKivoLogMaxChars - used + 1), format, args);
    va_end(args);
    buffer[kKivoLogMaxChars] = '\0';
    // Outside text in the line stays in it (see kivoLogEscaped).
    bool controls = false;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(buffer); *p && !controls; ++p)
        controls = *p < 0x20 || *p == 0x7f || *p == 0xc2 || *p == 0xe2;
    if (controls) {
        const std::string escaped = kivoLogEscaped(buffer);
        const std::size_t size = std::min(escaped.size(), sizeof(buffer) - 1);
        std::memcpy(buffer, escaped.data(), size);
        buffer[size] = '\0';
    }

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
    if (state().toStderr && (sink || level != KivoLogLevel::Debug))
        std::fprintf(stderr, "%s\n", buffer);
}
