#pragma once
// The one log helper: every log line of the programs is made here.
//
// A line is formatted into a zeroed 8197-byte buffer, at most 8196 characters, from a
// format whose first two "%s" are the module word and the qualified function name:
//   KIVO_LOG("CoreService", "[%s][%s] entry");
//   KIVO_LOG_WARN("Conference", "[WARN][%s][%s] CALLBACK IS NOT VALID!!! caller is nullptr");
// Warnings start with "[WARN]" and errors with "[ERROR]" (added when the format lacks it).
// The finished line goes to the sink of its level (the data-collection library's logger).
// Secrets are masked by the caller with kivoMask()/kivoMaskUrl()/kivoMaskJson().
// A line is one line: control characters that outside text brings into it (a link's line
// feed, a terminal's escape) are written as "\xNN", and the C1 controls and the line and
// paragraph separators of UTF-8 as "\uNNNN", so that nobody can forge a line of the log.

#include <functional>
#include <string>

// Debug lines (a line per request of a server, ...) go only to a debug sink, when one is set.
enum class KivoLogLevel { Notice = 0, Warn = 1, Error = 2, Debug = 3 };

using KivoLogSink = void (*)(const char *line);
using KivoLogObserver = std::function<void(KivoLogLevel level, const char *line)>;

constexpr int kKivoLogBufferSize = 8197;
constexpr int kKivoLogMaxChars = 8196;

// Where finished lines go; null sinks drop the line. Safe to call at any time.
void kivoSetLogSinks(KivoLogSink notice, KivoLogSink warn, KivoLogSink error);
// Where debug lines go (null, the default: nowhere).
void kivoSetDebugLogSink(KivoLogSink debug);
// Sees every finished line as well (tests and diagnostics); pass {} to remove.
void kivoSetLogObserver(KivoLogObserver observer);
// Also writes every line to standard error (RILO_LOG_STDERR=1 turns it on at start).
void kivoSetLogToStderr(bool on);

// The line as it is written: control characters escaped (see above), at most `most` bytes
// (an escape is never cut).
std::string kivoLogEscaped(const char *line, std::size_t most = kKivoLogMaxChars);

// "void Foo::bar(int) const" -> "Foo::bar"
std::string kivoQualifiedFunctionName(const char *prettyFunction);

void kivoLogWrite(KivoLogLevel level, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

#define KIVO_LOG_AT(level, module, format, ...) \
    kivoLogWrite(level, format, module, kivoQualifiedFunctionName(__PRETTY_FUNCTION__).c_str(), ##__VA_ARGS__)
// A line written on behalf of a named operation (a part of a class doing the work of one of its
// operations): the function field is the given qualified name, e.g. "Foo::bar".
#define KIVO_LOG_FOR(level, module, function, format, ...) \
    kivoLogWrite(level, format, module, function, ##__VA_ARGS__)
#define KIVO_LOG(module, format, ...) KIVO_LOG_AT(KivoLogLevel::Notice, module, format, ##__VA_ARGS__)
#define KIVO_LOG_WARN(module, format, ...) KIVO_LOG_AT(KivoLogLevel::Warn, module, format, ##__VA_ARGS__)
#define KIVO_LOG_ERROR(module, format, ...) KIVO_LOG_AT(KivoLogLevel::Error, module, format, ##__VA_ARGS__)
#define KIVO_LOG_DEBUG(module, format, ...) KIVO_LOG_AT(KivoLogLevel::Debug, module, format, ##__VA_ARGS__)
