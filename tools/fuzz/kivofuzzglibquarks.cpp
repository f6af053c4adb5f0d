#include "tools/fuzz/kivofuzzglibquarks.h"

#include <glib.h>
#include <link.h>
#include <sanitizer/allocator_interface.h>
#include <sanitizer/lsan_interface.h>

#include <cstdint>
#include <cstring>

namespace {

// glib's quark block (G_QUARK_BLOCK_SIZE in gquark.c): the array grows by this many names.
constexpr size_t kBlock = 2048;

struct Search
{
    const char *const *found = nullptr;
};

// Whether p is the start of an allocation that holds the quark names as they are now.
bool holdsQuarks(uintptr_t p)
{
    if (p == 0 || p % alignof(char *) != 0 || !__sanitizer_get_ownership(reinterpret_cast<const void *>(p)))
        return false;
    const auto *names = reinterpret_cast<const char *const *>(p);
    if (__sanitizer_get_allocated_size(names) < 3 * sizeof(char *))
        return false;
    return names[0] == nullptr && names[1] == g_quark_to_string(1) && names[2] == g_quark_to_string(2);
}

int searchGlib(struct dl_phdr_info *info, size_t, void *data)
{
    auto *search = static_cast<Search *>(data);
    if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libglib-2.0.so"))
        return 0;
    for (int i = 0; i < info->dlpi_phnum && !search->found; ++i) {
        const ElfW(Phdr) &segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_W))
            continue;
        const uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
        const uintptr_t end = begin + segment.p_memsz;
        for (uintptr_t at = (begin + sizeof(uintptr_t) - 1) / sizeof(uintptr_t) * sizeof(uintptr_t);
             at + sizeof(uintptr_t) <= end; at += sizeof(uintptr_t)) {
            const uintptr_t value = *reinterpret_cast<const uintptr_t *>(at);
            if (holdsQuarks(value)) {
                search->found = reinterpret_cast<const char *const *>(value);
                break;
            }
        }
    }
    return 1;
}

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
    static const bool kept = [] {
        // Two quarks at least, so that the array can be told by them (a Qt program has many).
        g_quark_from_static_string("rilo-fuzz-1");
        g_quark_from_static_string("rilo-fuzz-2");
        Search search;
        dl_iterate_phdr(&searchGlib, &search);
        if (!search.found)
            return false;
        __lsan_ignore_object(search.found);
        return __sanitizer_install_malloc_and_free_hooks(&onAllocation, &onFree) != 0;
    }();
    return kept;
}
