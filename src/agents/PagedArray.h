#pragma once

// A growable array of trivially copyable values whose large storage comes
// straight from the system, in a mapping of whole large pages (LargePages.h)
// whose pages about to be filled are put in place a few dozen at a time
// before they are written: a pass that counts tens of thousands of new
// records would otherwise pay a first touch for each of thousands of
// ordinary pages. A part of the mapping the array fills a whole large page
// of at once, as a very large array grows, takes a large page; the rest
// takes ordinary ones, so that an array of a megabyte holds a megabyte and
// not a large page. Growing beyond the mapping copies the values into a
// larger one (a copied page costs a fraction of a fresh one's first touch),
// growing within it costs nothing, and shrinking gives the pages at its end
// back. Small arrays live on the heap like any other.

#include "agents/LargePages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace kestrovan {

template <class T>
class PagedArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    PagedArray() = default;
    // A copy holds no more than its values: it is made to be kept, not grown.
    PagedArray(const PagedArray& other) {
        append(other.data_, other.size_);
        shrink_to_fit();
    }
    PagedArray(PagedArray&& other) noexcept { swap(other); }
    PagedArray& operator=(const PagedArray& other) {
        if (this != &other) {
            PagedArray copy(other);
            swap(copy);
        }
        return *this;
    }
    PagedArray& operator=(PagedArray&& other) noexcept {
        PagedArray taken(std::move(other));
        swap(taken);
        return *this;
    }
    ~PagedArray() { release(); }

    void swap(PagedArray& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        std::swap(ready_, other.ready_);
        std::swap(mappedBytes_, other.mappedBytes_);
    }

    T* data() { return data_; }
    const T* data() const { return data_; }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T& back() { return data_[size_ - 1]; }
    const T& back() const { return data_[size_ - 1]; }

    void push_back(const T& value) {
        if (size_ == capacity_ || (size_ + 1) * sizeof(T) > ready_) {
            makeRoom(1);
        }
        data_[size_++] = value;
    }
    void append(const T* values, std::size_t count) {
        if (count == 0) {
            return;
        }
        if (count > capacity_ - size_ || (size_ + count) * sizeof(T) > ready_) {
            makeRoom(count);
        }
        std::memcpy(data_ + size_, values, count * sizeof(T));
        size_ += count;
    }
    // `count` zeroed values, replacing the content.
    void assignZeros(std::size_t count) {
        clear();
        if (count == 0) {
            return;
        }
        const std::size_t bytes = count * sizeof(T);
        if (bytes >= mappedFromBytes) {
            // Fresh pages are zeros already: nothing of the old content is
            // moved, and nothing is written. The mapping's own pages, when
            // it is large enough, cost less to clear than fresh ones.
            const bool fresh = !mapped() || bytes > mappedBytes_;
            if (fresh) {
                release();
                reallocate(count);
            }
            if (bytes > ready_) {
                populate(ready_, roundToPages(bytes));
            }
            if (!fresh) {
                std::memset(data_, 0, bytes);
            }
            size_ = count;
            return;
        }
        makeRoom(count);
        std::memset(data_, 0, count * sizeof(T));
        size_ = count;
    }
    void reserve(std::size_t count) {
        if (count > capacity_) {
            reallocate(count);
        }
    }
    void clear() { size_ = 0; }
    // Gives back the storage beyond the content (whole pages for large storage).
    void shrink_to_fit() {
        if (size_ == 0) {
            release();
        } else if (size_ < capacity_) {
            reallocate(size_);
        }
    }

    // Storage from the heap moves to a fresh block of the calling thread's
    // heap; mapped storage belongs to no heap and stays as it is.
    void moveToThisHeap() {
        if (!mapped() && data_ != nullptr) {
            PagedArray moved(*this);
            swap(moved);
        }
    }

    // From this many bytes on, storage is mapped pages.
    static constexpr std::size_t mappedFromBytes = std::size_t{64} << 10;

private:
    static std::size_t pageSize() {
        static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        return size;
    }
    static std::size_t roundToPages(std::size_t bytes) {
        const std::size_t page = pageSize();
        return (bytes + page - 1) / page * page;
    }
    bool mapped() const { return mappedBytes_ > 0; }
    // Bytes the storage holds.
    std::size_t heldBytes() const { return mapped() ? mappedBytes_ : capacity_ * sizeof(T); }

    // Room for `count` more values, with the pages they go to in place.
    void makeRoom(std::size_t count) {
        if (count > capacity_ - size_) {
            reallocate(std::max(size_ + count, std::max<std::size_t>(capacity_ * 2, 16)));
        }
        const std::size_t needed = (size_ + count) * sizeof(T);
        if (needed > ready_) {
            // The next pages ahead, an eighth of what is filled and at least
            // 64 KiB; once the array fills four large pages, up to the end of
            // one, so that it grows in large pages and holds at most a
            // quarter more than it fills.
            std::size_t target = std::max(needed, ready_ + std::max(mappedFromBytes, needed / 8));
            if (needed >= 4 * large_pages::size) {
                target = large_pages::roundUp(target);
            }
            populate(ready_, roundToPages(std::min(heldBytes(), target)));
        }
    }

    // Puts the pages of bytes [from, to) of the mapped storage in place; the
    // heap's storage is taken as it is.
    void populate(std::size_t from, std::size_t to) {
        if (!mapped()) {
            ready_ = heldBytes();
            return;
        }
        putInPlace(reinterpret_cast<char*>(data_), from, to);
        ready_ = to;
    }
    // Puts the pages of bytes [from, to) of a mapping in place. A large page
    // goes only where the range covers one whole, nothing of it in place yet:
    // a large page half filled would hold a megabyte for nothing, and a pass
    // over tens of thousands of files has several arrays of about that size.
    static void putInPlace(char* data, std::size_t from, std::size_t to) {
        const std::size_t start = from / pageSize() * pageSize();
        if (to <= start) {
            return;
        }
        const std::size_t firstWhole = large_pages::roundUp(start);
        const std::size_t endWhole = to / large_pages::size * large_pages::size;
        if (endWhole > firstWhole) {
            large_pages::useLarge(data + firstWhole, endWhole - firstWhole);
        }
        large_pages::populate(data + start, to - start);
    }

    void reallocate(std::size_t count) {
        const std::size_t newBytes = count * sizeof(T);
        const std::size_t kept = std::min(size_, count) * sizeof(T);
        if (newBytes < mappedFromBytes) {
            T* grown = nullptr;
            if (!mapped()) {
                grown = static_cast<T*>(std::realloc(data_, newBytes));
                if (grown == nullptr) {
                    throw std::bad_alloc();
                }
            } else {
                grown = static_cast<T*>(std::malloc(newBytes));
                if (grown == nullptr) {
                    throw std::bad_alloc();
                }
                std::memcpy(grown, data_, kept);
                freeStorage();
            }
            data_ = grown;
            mappedBytes_ = 0;
            capacity_ = count;
            size_ = std::min(size_, count);
            ready_ = newBytes;
            return;
        }
        if (mapped() && newBytes <= mappedBytes_) {
            // Smaller: the whole pages beyond the new end go back.
            const std::size_t held = roundToPages(newBytes);
            if (held < mappedBytes_) {
                ::munmap(reinterpret_cast<char*>(data_) + held, mappedBytes_ - held);
                mappedBytes_ = held;
            }
            capacity_ = mappedBytes_ / sizeof(T);
            size_ = std::min(size_, count);
            ready_ = std::min(ready_, mappedBytes_);
            return;
        }
        const std::size_t size = large_pages::roundUp(newBytes);
        T* grown = reinterpret_cast<T*>(large_pages::map(newBytes, large_pages::Pages::ordinary));
        if (kept > 0) {
            // In place before the copy writes them, rather than a fault for each page.
            putInPlace(reinterpret_cast<char*>(grown), 0, roundToPages(kept));
            std::memcpy(grown, data_, kept);
        }
        freeStorage();
        data_ = grown;
        mappedBytes_ = size;
        // All of the mapping is room to grow into.
        capacity_ = size / sizeof(T);
        size_ = std::min(size_, count);
        ready_ = roundToPages(kept);
    }

    void freeStorage() {
        if (data_ == nullptr) {
            return;
        }
        if (mapped()) {
            ::munmap(data_, mappedBytes_);
        } else {
            std::free(data_);
        }
    }
    void release() {
        freeStorage();
        data_ = nullptr;
        size_ = 0;
        capacity_ = 0;
        ready_ = 0;
        mappedBytes_ = 0;
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::size_t ready_ = 0;        // bytes from the start whose pages are in place
    std::size_t mappedBytes_ = 0;  // bytes of the mapped storage; 0 for the heap's
};

}  // namespace kestrovan
