#include "tools/fuzz/kivofuzzglibquarks.h"

#include <glib.h>
#include <sanitizer/allocator_interface.h>
#include <sanitizer/lsan_interface.h>

#include <cstdint>

namespace {

// glib's quark block (G_QUARK_BLOCK_SIZE in gquark.c): the array grows by this many names.
constexpr size_t kBlock = 2048;

// Every allocation: the array glib makes when its last block is full has room for the quarks
// there are and one block more, and at that moment quark count-1 has a name and count none.
void onAllocation(const volatile void *p, size_t size)
{
    if (size < 2 * kBlock * sizeof(char *) || size % (kBlock * sizeof(char *)) != 0)
        return;
    const size_t count = size / sizeof(char *) - kBlock;
    if (count > G_MAXUINT || !g_quark_to_string(GQuark(count - 1)) || g_quark_to_string(GQuark(count)))
        return;
    __lsan_ignore_object(const_cast<const void *>(p));
}

// Freeing needs nothing (the hooks are installed in pairs).
void onFree(const volatile void *)
{
}

} // namespace

bool KivoFuzzGlibQuarks::keepOutOfLeakReports()
{
    static const bool kept = __sanitizer_install_malloc_and_free_hooks(&onAllocation, &onFree) != 0;
    return kept;
}
