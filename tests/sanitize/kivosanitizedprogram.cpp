// Linked into every program of a sanitized build (make test-sanitize): glib's first quark
// array is marked for the leak checker when the program starts.
//
// glib keeps the names of its quarks in one array; when a quark no longer fits (the 2049th) it
// copies the array into a larger one and drops the old one on purpose (readers without a lock
// may still hold it). The later arrays are made inside the quark calls, which the suppressions
// name (tests/sanitize/lsan.supp); the first is made by glib's own library constructor, whose
// frames carry no name in Debian's glib, so that only the loader's frame could name it, and that
// frame is under every library constructor, the project's own too. Marked here, that first
// array needs no suppression. glib is looked up at run time: a program without it does nothing.
#include <dlfcn.h>
#include <link.h>
#include <sanitizer/allocator_interface.h>
#include <sanitizer/lsan_interface.h>

#include <cstdint>
#include <cstring>

namespace {

using QuarkToString = const char *(*)(unsigned int);
using QuarkFromStaticString = unsigned int (*)(const char *);

struct Search
{
    QuarkToString toString = nullptr;
    const char *const *found = nullptr;
};

// Whether p is the start of an allocation that holds the quark names as they are now.
bool holdsQuarks(uintptr_t p, QuarkToString toString)
{
    if (p == 0 || p % alignof(char *) != 0 || !__sanitizer_get_ownership(reinterpret_cast<const void *>(p)))
        return false;
    const auto *names = reinterpret_cast<const char *const *>(p);
    if (__sanitizer_get_allocated_size(names) < 3 * sizeof(char *))
        return false;
    return names[0] == nullptr && names[1] == toString(1) && names[2] == toString(2);
}

// glib's pointer to the array, among glib's own writable data.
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
            if (holdsQuarks(value, search->toString)) {
                search->found = reinterpret_cast<const char *const *>(value);
                break;
            }
        }
    }
    return 1;
}

__attribute__((constructor)) void markGlibQuarks()
{
    Search search;
    search.toString = reinterpret_cast<QuarkToString>(dlsym(RTLD_DEFAULT, "g_quark_to_string"));
    const auto fromStatic = reinterpret_cast<QuarkFromStaticString>(dlsym(RTLD_DEFAULT, "g_quark_from_static_string"));
    if (!search.toString || !fromStatic)
        return;
    // Two quarks at least, so that the array can be told by them.
    fromStatic("rilo-sanitized-1");
    fromStatic("rilo-sanitized-2");
    dl_iterate_phdr(&searchGlib, &search);
    if (search.found)
        __lsan_ignore_object(search.found);
}

} // namespace
