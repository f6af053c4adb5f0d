#pragma once
// What every fuzz entry shares: its input as bytes, and a broken rule reported and turned into a
// crash the fuzzer keeps.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

class KivoFuzzRule
{
public:
    // The input as bytes (empty for no input).
    static QByteArray bytes(const uint8_t *data, size_t size);
    // Prints the rule and (the start of) the input that broke it, then aborts.
    [[noreturn]] static void broken(const char *rule, const QString &detail);

    KivoFuzzRule() = delete;
};
