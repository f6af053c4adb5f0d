// One libFuzzer target: the entry named by RILO_FUZZ_TARGET, with the program's Qt set-up (a
// widget application for the client and the installer, a GUI one, as rilo-server's, for the
// server) and its log lines dropped (the fuzzer's own output is what counts).
#include "platform/oscompat/kivolog.h"
#include "tools/fuzz/kivofuzzglibquarks.h"
#if defined(RILO_FUZZ_INSTALLER)
#include "tools/fuzz/kivofuzzinstallerentries.h"
using Entries = KivoFuzzInstallerEntries;
#elif defined(RILO_FUZZ_SERVER)
#include "tools/fuzz/kivofuzzserverentries.h"
using Entries = KivoFuzzServerEntries;
#else
#include "tools/fuzz/kivofuzzentries.h"
using Entries = KivoFuzzEntries;
#endif

#if defined(RILO_FUZZ_SERVER)
#include <QGuiApplication>
using Application = QGuiApplication;
#else
#include <QApplication>
using Application = QApplication;
#endif

#include <cstdio>
#include <cstdlib>

namespace {
Entries::Entry g_entry = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Kept to the end and never destroyed: the process ends with exit(), after the statics the
    // application's clean-up would reach (the SQL connections' registry) are gone.
    static Application *application = new Application(*argc, *argv);
    static_cast<void>(application);
    kivoSetLogSinks(nullptr, nullptr, nullptr);
    // Stacks are taken the fast way: glib's quark arrays, which the suppressions cannot match
    // then, are marked for the leak checker instead.
    if (!KivoFuzzGlibQuarks::keepOutOfLeakReports())
        std::fputs("fuzz: no allocation hook for glib's quark table, its growth may be reported as a leak\n", stderr);
    g_entry = Entries::entry(QStringLiteral(RILO_FUZZ_TARGET));
    if (!g_entry)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return g_entry(data, size);
}
