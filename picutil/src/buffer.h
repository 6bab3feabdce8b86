// The byte buffer of the large arrays of a conversion (file data, colour indices, canvas).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace orvo::gif {

// Memory for count bytes; large blocks are placed for the kernel's huge pages. Throws std::bad_alloc.
void* allocateBuffer(std::size_t count);
void releaseBuffer(void* p) noexcept;

// Growing a buffer leaves the new bytes as they are: the buffers of a conversion are written in full
// before they are used, and zeroing tens of megabytes first would cost as much as the writing.
template <class T> struct BufferAllocator {
    using value_type = T;
    BufferAllocator() = default;
    template <class U> BufferAllocator(const BufferAllocator<U>&) {}

    T* allocate(std::size_t n) { return static_cast<T*>(allocateBuffer(n * sizeof(T))); }
    void deallocate(T* p, std::size_t) noexcept { releaseBuffer(p); }
    template <class U> void construct(U* p) { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U> bool operator==(const BufferAllocator<U>&) const { return true; }
};
using Buffer = std::vector<std::uint8_t, BufferAllocator<std::uint8_t>>;

} // namespace orvo::gif
