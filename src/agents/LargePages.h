#pragma once

// Storage taken from the system in whole large pages, aligned to them. A
// fresh page costs on its first touch, and on a virtual machine whose host
// fills in every page the guest maps it costs tens of microseconds whether or
// not it was put in place ahead; a large page pays that once for the room of
// 512 ordinary ones. Where the system gives no large pages, the mapping is
// made of ordinary ones and works the same.

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>

namespace kestrovan::large_pages {

// The size of a large page, on the processors this runs on.
inline constexpr std::size_t size = std::size_t{2} << 20;

// `bytes` rounded up to whole large pages.
inline std::size_t roundUp(std::size_t bytes) {
    return (bytes + size - 1) / size * size;
}

// Asks for large pages in [data, data + bytes), whole large pages from the
// start of one.
inline void useLarge([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    ::madvise(data, bytes, MADV_HUGEPAGE);
#endif
}

// The pages a fresh mapping takes: large ones, or ordinary ones except where
// useLarge asks for large ones later.
enum class Pages { large, ordinary };

// A mapping of `roundUp(bytes)` bytes that starts at a large page; nothing of
// it is in place yet. Give it back with munmap. Throws std::bad_alloc.
inline char* map(std::size_t bytes, Pages pages = Pages::large) {
    const std::size_t length = roundUp(bytes);
    void* data = ::mmap(nullptr, length + size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) {
        throw std::bad_alloc();
    }
    // Only the aligned part is kept.
    auto* const start = static_cast<char*>(data);
    const std::size_t head = (size - reinterpret_cast<std::uintptr_t>(start) % size) % size;
    if (head > 0) {
        ::munmap(start, head);
    }
    ::munmap(start + head + length, size - head);
    if (pages == Pages::large) {
        useLarge(start + head, length);
    } else {
#ifdef MADV_NOHUGEPAGE
        // Where the system puts large pages everywhere unasked.
        ::madvise(start + head, length, MADV_NOHUGEPAGE);
#endif
    }
    return start + head;
}

// Puts the pages of [data, data + bytes) in place before they are written,
// `data` at the start of a page: one by one, as writes first touch them,
// each would cost a fault of its own. A kernel without the request leaves
// them to be faulted in.
inline void populate([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    ::madvise(data, bytes, MADV_POPULATE_WRITE);
#endif
}

}  // namespace kestrovan::large_pages
