#pragma once

// A growable array of trivially copyable values whose large storage comes
// straight from the system as whole pages. Growing it moves the pages rather
// than copying them (mremap), shrinking it gives the pages at its end back,
// and the pages it is about to fill are put in place a few dozen at a time
// before they are written, instead of one fault for each page on its first
// touch: on a virtual machine a fault costs tens of microseconds, and a pass
// that counts tens of thousands of new records would pay thousands of them.
// Small arrays live on the heap like any other.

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
    PagedArray(const PagedArray& other) { append(other.data_, other.size_); }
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
        if (count * sizeof(T) >= mappedFromBytes) {
            // Fresh pages are zeros already: nothing of the old content is
            // moved, and nothing is written.
            release();
            reallocate(count);
            populate(0, heldBytes(count));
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
    bool mapped() const { return capacity_ * sizeof(T) >= mappedFromBytes; }
    // Bytes held for a capacity, as the storage for it holds them.
    static std::size_t heldBytes(std::size_t count) {
        const std::size_t bytes = count * sizeof(T);
        return bytes >= mappedFromBytes ? roundToPages(bytes) : bytes;
    }

    // Room for `count` more values, with the pages they go to in place.
    void makeRoom(std::size_t count) {
        if (count > capacity_ - size_) {
            // Mapped storage grows fourfold: its pages are put in place as
            // they are filled, and each move of the mapping costs the
            // processor's translations of it.
            const std::size_t factor = mapped() ? 4 : 2;
            reallocate(std::max(size_ + count, std::max<std::size_t>(capacity_ * factor, 16)));
        }
        const std::size_t needed = (size_ + count) * sizeof(T);
        if (needed > ready_) {
            // The next pages ahead, an eighth of what is filled and at least 64 KiB.
            const std::size_t held = heldBytes(capacity_);
            const std::size_t target = std::min(held, std::max(needed, ready_ + std::max(mappedFromBytes, needed / 8)));
            populate(ready_, roundToPages(target));
        }
    }

    // Puts the pages of bytes [from, to) of the mapped storage in place; the
    // heap's storage is taken as it is.
    void populate(std::size_t from, std::size_t to) {
        if (!mapped()) {
            ready_ = heldBytes(capacity_);
            return;
        }
#ifdef MADV_POPULATE_WRITE
        const std::size_t start = from / pageSize() * pageSize();
        if (to > start) {
            // A kernel without it leaves the pages to be faulted in one by one.
            ::madvise(reinterpret_cast<char*>(data_) + start, to - start, MADV_POPULATE_WRITE);
        }
#endif
        ready_ = to;
    }

    void reallocate(std::size_t count) {
        const std::size_t newBytes = count * sizeof(T);
        const std::size_t oldHeld = heldBytes(capacity_);
        T* grown = nullptr;
        if (newBytes < mappedFromBytes) {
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
                std::memcpy(grown, data_, std::min(size_, count) * sizeof(T));
                freeStorage();
            }
            data_ = grown;
            capacity_ = count;
            size_ = std::min(size_, count);
            ready_ = newBytes;
            return;
        }
        const std::size_t newHeld = roundToPages(newBytes);
        if (mapped()) {
            // The pages move to their new place, or stay; none is copied.
            void* moved = ::mremap(data_, oldHeld, newHeld, MREMAP_MAYMOVE);
            if (moved == MAP_FAILED) {
                throw std::bad_alloc();
            }
            grown = static_cast<T*>(moved);
            ready_ = std::min(ready_, newHeld);
        } else {
            void* fresh = ::mmap(nullptr, newHeld, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (fresh == MAP_FAILED) {
                throw std::bad_alloc();
            }
            grown = static_cast<T*>(fresh);
            const std::size_t kept = std::min(size_, count) * sizeof(T);
            if (kept > 0) {
#ifdef MADV_POPULATE_WRITE
                ::madvise(fresh, roundToPages(kept), MADV_POPULATE_WRITE);
#endif
                std::memcpy(grown, data_, kept);
            }
            freeStorage();
            ready_ = roundToPages(kept);
        }
        data_ = grown;
        capacity_ = count;
        size_ = std::min(size_, count);
    }

    void freeStorage() {
        if (data_ == nullptr) {
            return;
        }
        if (mapped()) {
            ::munmap(data_, heldBytes(capacity_));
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
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::size_t ready_ = 0;  // bytes from the start whose pages are in place
};

}  // namespace kestrovan
