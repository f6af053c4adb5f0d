/*
 * Copies raw fuzz input into a byte array, and ends the process with a line on stderr when a rule
 * fails.
 */
#include "tools/fuzz/kivofuzzrule.h"

#include <cstdio>
#include <cstdlib>

QByteArray KivoFuzzRule::bytes(const uint8_t *data, size_t size)
{
    return size == 0 ? QByteArray() : QByteArray(reinterpret_cast<const char *>(data), static_cast<int>(size));
}

void KivoFuzzRule::broken(const char *rule, const QString &detail)
{
    std::fprintf(stderr, "fuzz rule broken: %s: %s\n", rule, detail.left(400).toUtf8().constData());
    std::abort();
}
