#include "platform/FreeMemory.h"

#include <cstdlib>  // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__)
#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string_view>
#endif

namespace kestrovan {

void returnFreeMemory() {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

#if defined(__GLIBC__)
namespace {

// Whether the loader wrote into the object's read-only segments to relocate
// them (text relocations): their pages are then copies, not the file's.
bool relocatesText(const dl_phdr_info& object) {
    for (int i = 0; i < object.dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = object.dlpi_phdr[i];
        if (header.p_type != PT_DYNAMIC) {
            continue;
        }
        const auto* entry = reinterpret_cast<const ElfW(Dyn)*>(object.dlpi_addr + header.p_vaddr);
        for (; entry->d_tag != DT_NULL; ++entry) {
            if (entry->d_tag == DT_TEXTREL || (entry->d_tag == DT_FLAGS && (entry->d_un.d_val & DF_TEXTREL) != 0)) {
                return true;
            }
        }
    }
    return false;
}

// Called for each loaded object while the loader holds its lock, so that no
// object is unloaded meanwhile.
int returnObjectCodePages(dl_phdr_info* object, std::size_t /*size*/, void* /*data*/) {
    const std::string_view name = object->dlpi_name != nullptr ? object->dlpi_name : "";
    if (name.starts_with("linux-vdso") || name.starts_with("linux-gate") || relocatesText(*object)) {
        return 0;
    }
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    for (int i = 0; i < object->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = object->dlpi_phdr[i];
        if (header.p_type != PT_LOAD || (header.p_flags & PF_W) != 0) {
            continue;
        }
        // Whole pages only: a page the segment shares with its neighbour stays.
        const std::uintptr_t start = object->dlpi_addr + header.p_vaddr;
        const std::uintptr_t first = (start + page - 1) / page * page;
        const std::uintptr_t last = (start + header.p_filesz) / page * page;
        if (first < last) {
            ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
        }
    }
    return 0;
}

}  // namespace
#endif

void returnCodePages() {
#if defined(__GLIBC__)
    ::dl_iterate_phdr(returnObjectCodePages, nullptr);
#endif
}

}  // namespace kestrovan
